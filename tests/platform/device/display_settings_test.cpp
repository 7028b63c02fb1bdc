// The frame rate and quality level a game asks for: kept, clamped and traced.
#include "platform/app/Log.h"
#include "platform/camera/Screen.h"
#include "platform/device/DisplaySettings.h"
#include "platform/runtime/Runtime.h"
#include "platform/runtime/Trace.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vigil::test
{
namespace
{

class DisplaySettingsTest : public ::testing::Test
{
protected:
    DisplaySettingsTest()
    {
        runtime.GetLog().SetSink(&log);
        // Turns an entry into one line, "Event name=value name=value". A variant holds one type at
        // a time, so at most one of the three get_if tests adds a value; a field of another type
        // shows as "name=" with nothing after it.
        runtime.Service<Trace>().EventRecord.Add([this](const TraceEntry& e) {
            std::string line = e.event;
            for (const auto& [name, value] : e.fields)
            {
                line += " " + name + "=";
                if (const auto* i = std::get_if<std::int64_t>(&value)) line += std::to_string(*i);
                if (const auto* text = std::get_if<std::string>(&value)) line += *text;
                if (const auto* b = std::get_if<bool>(&value)) line += *b ? "true" : "false";
            }
            trace.push_back(line);
        });
    }
    // The log is declared after the runtime and so is destroyed before it. Taking the sink away
    // first keeps the runtime from holding a pointer to a dead object while it shuts down.
    ~DisplaySettingsTest() override { runtime.GetLog().SetSink(nullptr); }

    Runtime runtime{1};
    RecordingLogSink log;
    std::vector<std::string> trace;
    // Initialized before the constructor body adds the trace listener, so anything traced while
    // the service is set up is not in the list.
    DisplaySettings& display = runtime.Service<DisplaySettings>();
};

TEST_F(DisplaySettingsTest, AFrameRateOfZeroOrLessIsThePlatformDefault)
{
    EXPECT_EQ(display.TargetFrameRate(), DisplaySettings::PLATFORM_DEFAULT_FRAME_RATE);
    EXPECT_FALSE(display.TargetFrameSeconds());
    display.SetTargetFrameRate(30);
    ASSERT_TRUE(display.TargetFrameSeconds());
    EXPECT_DOUBLE_EQ(*display.TargetFrameSeconds(), 1.0 / 30.0);
    display.SetTargetFrameRate(30); // unchanged: not traced again
    display.SetTargetFrameRate(0);
    EXPECT_EQ(display.TargetFrameRate(), 0);
    EXPECT_FALSE(display.TargetFrameSeconds());
    // A negative rate is kept and traced as given, fps=-5, not turned into 0; only
    // TargetFrameSeconds treats the two alike, by being empty.
    display.SetTargetFrameRate(-5);
    EXPECT_FALSE(display.TargetFrameSeconds());
    EXPECT_EQ(trace, (std::vector<std::string>{"EventFrameRate fps=30", "EventFrameRate fps=0", "EventFrameRate fps=-5"}));
}

TEST_F(DisplaySettingsTest, AQualityLevelOutsideTheNamesIsClampedWithAWarning)
{
    ASSERT_EQ(display.QualityNames(), DisplaySettings::DefaultQualityNames());
    // The starting level is the last of the names, which is also the upper bound that 6 and 1000
    // are clamped to below.
    EXPECT_EQ(display.QualityLevel(), 5);
    EXPECT_EQ(display.QualityName(), "Ultra");
    struct Case
    {
        int asked;
        int kept;
        bool warned;
    };
    for (const Case c : {Case{2, 2, false}, Case{0, 0, false}, Case{-1, 0, true}, Case{6, 5, true}, Case{1000, 5, true}})
    {
        SCOPED_TRACE("asked " + std::to_string(c.asked));
        // Cleared in each round so that the count covers this one call and not the warnings of
        // earlier cases.
        log.Clear();
        display.SetQualityLevel(c.asked, false);
        EXPECT_EQ(display.QualityLevel(), c.kept);
        EXPECT_EQ(log.Count(LogLevel::Warning), c.warned ? 1u : 0u);
    }
    // The trace carries the index that was kept, 5, and not the 6 or 1000 that was asked for.
    EXPECT_EQ(trace.back(), "EventQualityLevel index=5 name=Ultra applyExpensiveChanges=false");

    // An empty list is refused, since no index could be valid in it. Two names then pull the level
    // from 5 down to the new last index, 1, and asking for 7 is clamped to that same index.
    EXPECT_FALSE(display.SetQualityNames({}));
    ASSERT_TRUE(display.SetQualityNames({"Fast", "Fancy"}));
    EXPECT_EQ(display.QualityLevel(), 1);
    display.SetQualityLevel(7, true);
    EXPECT_EQ(trace.back(), "EventQualityLevel index=1 name=Fancy applyExpensiveChanges=true");
}

TEST_F(DisplaySettingsTest, TheScreenSizeIsTheScreenServices)
{
    // The size is set on one service and read through the other, so the two must agree without any
    // call to pass it on.
    ASSERT_TRUE(runtime.Service<Screen>().SetSize(320, 200));
    EXPECT_EQ(display.ScreenWidth(), 320);
    EXPECT_EQ(display.ScreenHeight(), 200);
}

} // namespace
} // namespace vigil::test
