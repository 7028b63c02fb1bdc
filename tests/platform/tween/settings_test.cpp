/*
 * Checks the settings types of the tween code: their defaults, the fields they describe and the
 * rule for waiting. Describe hands the name, type and address of each field to a FieldRecorder,
 * and the tests compare these with the real members, order included.
 */
#include "platform/tween/SmoothedFloat.h"
#include "platform/tween/TransitionOptions.h"
#include "support/FieldRecorder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vigil
{
namespace
{

using testing_support::FieldRecorder;

TEST(TransitionOptions, WaitsOnlyForAChangeThatTakesTime)
{
    struct Case
    {
        double duration;
        bool waitFlag;
        bool waits;
    };
    // The limit is strict: a duration of exactly FLOAT_EPSILON counts as instant, twice that does
    // not. A duration that takes time still needs the flag, as 0.5 with false shows.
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
    // Has to be an ASSERT: the lines below index fields 0 to 3 and would read past the end of a
    // shorter list.
    ASSERT_EQ(recorder.Names(),
              (std::vector<std::string>{"m_Duration", "m_Easing", "m_Time", "m_WaitToComplete"}));
    // The casts further down rely on these types, since address carries no type of its own.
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
    // The address must be that of the live member, not of a copy, or a write through it would be
    // lost.
    EXPECT_EQ(recorder.fields[0].address, &s.m_SmoothTime);
}

} // namespace
} // namespace vigil
