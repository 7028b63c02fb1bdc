/*
 * Schedules repeating callbacks on a Runtime and checks in which frames they fire. A test passes a
 * period, a clock and a callback, keeps the returned id, then advances the runtime frame by frame
 * while the callbacks note the frame count for comparison with values worked out by hand. Due
 * times lie on a grid fixed when the entry is scheduled, so a late frame does not shift the later
 * ones. The id serves to cancel an entry, and 0 stands for a refused one.
 */
#include "platform/runtime/Runtime.h"
#include "platform/tween/IntervalScheduler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace vigil
{
namespace
{

struct Intervals : testing::Test
{
    Runtime runtime{5};
    void Frames(int n, double dt = 0.1)
    {
        for (int i = 0; i < n; ++i)
            runtime.Advance(dt);
    }
    IntervalScheduler& Scheduler() { return runtime.Service<IntervalScheduler>(); }
    std::uint64_t Frame() const { return runtime.GetTime().GetFrameCount(); }
    // The callback keeps a reference to out, so the vector must live as long as the entry can
    // still fire.
    std::function<void()> RecordFrameIn(std::vector<std::uint64_t>& out)
    {
        return [this, &out] { out.push_back(Frame()); };
    }
};

TEST_F(Intervals, FiresOnEachDueTimeKeepingThePhase)
{
    for (ClockMode clock : {ClockMode::GameTime, ClockMode::UnscaledTime})
    {
        SCOPED_TRACE(clock == ClockMode::GameTime ? "game time" : "unscaled time");
        std::vector<std::uint64_t> fired;
        // Both clocks share one runtime, so the second pass starts at frame 10 and expects 13, 15,
        // 18 and 20.
        const std::uint64_t start = Frame();
        const IntervalId id = Scheduler().Schedule(0.25, clock, RecordFrameIn(fired));
        ASSERT_NE(id, 0u);
        Frames(10);
        // Due at 0.25, 0.5, 0.75 and 1.0 s: frames 3, 5, 8 and 10 of 0.1 s (not 3, 6, 9 from the last fire).
        EXPECT_EQ(fired, (std::vector<std::uint64_t>{start + 3, start + 5, start + 8, start + 10}));
        // Also stops the entry before fired, which it writes to, goes out of scope.
        EXPECT_TRUE(Scheduler().Cancel(id));
    }
}

TEST_F(Intervals, GameTimeEntriesPauseWithTheTimeScale)
{
    std::vector<std::uint64_t> game;
    std::vector<std::uint64_t> unscaled;
    Scheduler().Schedule(0.25, ClockMode::GameTime, RecordFrameIn(game));
    Scheduler().Schedule(0.25, ClockMode::UnscaledTime, RecordFrameIn(unscaled));
    runtime.GetTime().SetTimeScale(0.0);
    Frames(10);
    EXPECT_TRUE(game.empty());
    EXPECT_EQ(unscaled, (std::vector<std::uint64_t>{3, 5, 8, 10}));
    runtime.GetTime().SetTimeScale(1.0);
    Frames(3);
    // Game time stood at 0 for ten frames; three more bring it to 0.3, past 0.25, so the first
    // fire is in frame 13.
    EXPECT_EQ(game, (std::vector<std::uint64_t>{13}));
}

TEST_F(Intervals, ALongFrameFiresOnceAndSkipsTheMissedDueTimes)
{
    std::vector<std::uint64_t> fired;
    Scheduler().Schedule(0.25, ClockMode::GameTime, RecordFrameIn(fired));
    runtime.Advance(1.0); // 0.25, 0.5, 0.75 and 1.0 were all due
    EXPECT_EQ(fired, (std::vector<std::uint64_t>{1}));
    runtime.Advance(0.2); // 1.2: the next due time is 1.25, still on the original phase
    EXPECT_EQ(fired.size(), 1u);
    runtime.Advance(0.05);
    EXPECT_EQ(fired, (std::vector<std::uint64_t>{1, 3}));
    runtime.Advance(1.1); // 2.35: 1.5 ... 2.25 were due; fires once, next at 2.5
    runtime.Advance(0.1);
    // Frame 5 ends at 2.45, short of 2.5, so it adds nothing.
    EXPECT_EQ(fired, (std::vector<std::uint64_t>{1, 3, 4}));
    runtime.Advance(0.05);
    EXPECT_EQ(fired, (std::vector<std::uint64_t>{1, 3, 4, 6}));
}

TEST_F(Intervals, CallbacksMayCancelAndSchedule)
{
    std::vector<std::uint64_t> later;
    std::vector<std::uint64_t> victim;
    std::vector<std::uint64_t> added;
    int selfFires = 0;
    // Captured by reference, because Schedule returns the id after the callback has been built.
    IntervalId self = 0;
    IntervalId victimId = 0;
    self = Scheduler().Schedule(
        0.1, ClockMode::GameTime,
        [&]
        {
            ++selfFires;
            EXPECT_TRUE(Scheduler().Cancel(self));
            EXPECT_TRUE(Scheduler().Cancel(victimId)); // due this same frame, later in the list
            Scheduler().Schedule(0.1, ClockMode::GameTime, RecordFrameIn(added));
        });
    victimId = Scheduler().Schedule(0.1, ClockMode::GameTime, RecordFrameIn(victim));
    Scheduler().Schedule(0.1, ClockMode::GameTime, RecordFrameIn(later));
    Frames(3);
    EXPECT_EQ(selfFires, 1);
    EXPECT_TRUE(victim.empty());
    EXPECT_EQ(later, (std::vector<std::uint64_t>{1, 2, 3}));
    // Scheduled in frame 1 and due at 0.2, so it first fires in frame 2, not within the pass that
    // added it.
    EXPECT_EQ(added, (std::vector<std::uint64_t>{2, 3}));
    EXPECT_FALSE(Scheduler().IsScheduled(self));
    EXPECT_FALSE(Scheduler().Cancel(self));
    EXPECT_EQ(Scheduler().GetCount(), 2u);
}

TEST_F(Intervals, RefusesIntervalsThatCannotRepeat)
{
    RecordingLogSink sink;
    runtime.GetLog().SetSink(&sink);
    int fired = 0;
    for (double interval : {0.0, -1.0, std::nan(""), std::numeric_limits<double>::infinity()})
    {
        SCOPED_TRACE(interval);
        EXPECT_EQ(Scheduler().Schedule(interval, ClockMode::GameTime, [&] { ++fired; }), 0u);
    }
    EXPECT_EQ(Scheduler().Schedule(0.1, ClockMode::GameTime, {}), 0u);
    // Four bad intervals and one empty callback, with one warning for each refusal.
    EXPECT_EQ(sink.Count(LogLevel::Warning), 5u);
    Frames(3);
    EXPECT_EQ(fired, 0);
    EXPECT_EQ(Scheduler().GetCount(), 0u);
    EXPECT_FALSE(Scheduler().Cancel(0));
    // The sink dies with this test body while the runtime lives on in the fixture, so the log must
    // let go of it first.
    runtime.GetLog().SetSink(nullptr);
}

} // namespace
} // namespace vigil
