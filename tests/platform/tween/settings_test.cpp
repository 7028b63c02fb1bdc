#include "platform/tween/EditorList.h"
#include "platform/tween/SceneCallback.h"
#include "platform/tween/SmoothedFloat.h"
#include "platform/tween/TransitionOptions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vigil
{
namespace
{

// Lists the fields a Describable offers, with their types and addresses.
class FieldRecorder final : public FieldVisitor
{
public:
    struct Field
    {
        std::string name;
        FieldType type;
        void* address;
    };
    std::vector<Field> fields;
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (const Field& f : fields)
            names.push_back(f.name);
        return names;
    }

protected:
    void Visit(std::string_view name, FieldType type, void* value) override
    {
        fields.push_back({std::string(name), type, value});
    }
};

TEST(TransitionOptions, WaitsOnlyForAChangeThatTakesTime)
{
    struct Case
    {
        double duration;
        bool waitFlag;
        bool waits;
    };
    const Case cases[] = {
        {0.0, true, false},
        {-1.0, true, false},
        {static_cast<double>(FLOAT_EPSILON), true, false},
        {static_cast<double>(FLOAT_EPSILON) * 2.0, true, true},
        {0.5, true, true},
        {0.5, false, false},
        {0.0, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "duration " << c.duration << ", flag " << c.waitFlag);
        TransitionOptions options;
        options.m_Duration = c.duration;
        options.m_WaitToComplete = c.waitFlag;
        EXPECT_EQ(options.WaitsToComplete(), c.waits);
    }
}

TEST(TransitionOptions, DefaultsAndDescribedFields)
{
    TransitionOptions options;
    EXPECT_EQ(options.m_Duration, 0.0);
    EXPECT_EQ(options.m_Easing, EasingCurve::QuadInOut);
    EXPECT_EQ(options.m_Time, ClockMode::GameTime);
    EXPECT_TRUE(options.m_WaitToComplete);

    FieldRecorder recorder;
    options.Describe(recorder);
    ASSERT_EQ(recorder.Names(),
              (std::vector<std::string>{"m_Duration", "m_Easing", "m_Time", "m_WaitToComplete"}));
    EXPECT_EQ(recorder.fields[0].type, FieldTypeOf<double>());
    EXPECT_EQ(recorder.fields[1].type, FieldTypeOf<EasingCurve>());
    EXPECT_EQ(recorder.fields[2].type, FieldTypeOf<ClockMode>());
    EXPECT_EQ(recorder.fields[3].type, FieldTypeOf<bool>());
    // A reader writes through the visited addresses.
    *static_cast<double*>(recorder.fields[0].address) = 2.5;
    *static_cast<ClockMode*>(recorder.fields[2].address) = ClockMode::UnscaledTime;
    EXPECT_EQ(options.m_Duration, 2.5);
    EXPECT_EQ(options.m_Time, ClockMode::UnscaledTime);
}

TEST(SmoothedFloat, DescribesItsSettings)
{
    SmoothedFloat s;
    FieldRecorder recorder;
    s.Describe(recorder);
    EXPECT_EQ(recorder.Names(), (std::vector<std::string>{"m_SmoothTime", "m_MaxSpeed"}));
    EXPECT_EQ(recorder.fields[0].address, &s.m_SmoothTime);
}

struct Alarm final : EditorListItem
{
    Rgba Color() const override { return Rgba::Red(); }
    std::string Title() const override { return "Sound the alarm"; }
};

TEST(EditorList, ItemDefaultsFieldsAndOverrides)
{
    EditorListItem plain;
    EXPECT_TRUE(plain.IsEnabled);
    EXPECT_FALSE(plain.Breakpoint);
    EXPECT_EQ(plain.Color(), Rgba::White());
    EXPECT_EQ(plain.Title(), "Item");

    Alarm alarm;
    const EditorListItem& item = alarm;
    EXPECT_EQ(item.Color(), Rgba::Red());
    EXPECT_EQ(item.Title(), "Sound the alarm");

    FieldRecorder recorder;
    alarm.Describe(recorder);
    ASSERT_EQ(recorder.Names(), (std::vector<std::string>{"IsEnabled", "Breakpoint"}));
    EXPECT_EQ(recorder.fields[0].address, &alarm.IsEnabled);
    EXPECT_EQ(recorder.fields[1].address, &alarm.Breakpoint);
    EXPECT_EQ(recorder.fields[1].type, FieldTypeOf<bool>());

    const EditorList empty;
    EXPECT_EQ(empty.Length(), 0u);
}

TEST(SceneCallback, InvokesListenersAndCopiesStartEmpty)
{
    SceneCallback callback;
    std::vector<std::string> log;
    EventConnection once = 0;
    once = callback.Add(
        [&]
        {
            log.push_back("once");
            callback.Remove(once);
        });
    const EventConnection always = callback.Add([&] { log.push_back("always"); });
    callback.Invoke();
    callback.Invoke();
    EXPECT_EQ(log, (std::vector<std::string>{"once", "always", "always"}));

    SceneCallback copy = callback;
    EXPECT_FALSE(copy.HasListeners());
    copy.Invoke();
    EXPECT_EQ(log.size(), 3u);
    copy = callback;
    EXPECT_FALSE(copy.HasListeners());

    EXPECT_TRUE(callback.Remove(always));
    EXPECT_FALSE(callback.Remove(always));
    EXPECT_FALSE(callback.HasListeners());
    callback.Invoke();
    EXPECT_EQ(log.size(), 3u);
}

} // namespace
} // namespace vigil
