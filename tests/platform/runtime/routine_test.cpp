/*
 * Starts coroutines on the Runtime's scheduler, advances frames and checks when each one goes on.
 * The coroutines append to a shared log around their waits, often with the frame number, so the
 * log shows both the order and the frame of every resume that matters. Waits on frames, on either
 * clock and on a condition are covered, as are nested tasks and the ways a routine ends early: its
 * owner goes or is deactivated, it is stopped, or it throws.
 */
#include "platform/runtime/Runtime.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace vigil
{
namespace
{

struct Routines : testing::Test
{
    Runtime runtime{7};
    std::vector<std::string> log;
    // Frames of 0.1 s keep timed waits easy to count: after three of them 0.3 s have passed, after
    // four 0.4 s.
    void Frames(int n, double dt = 0.1)
    {
        for (int i = 0; i < n; ++i)
            runtime.Advance(dt);
    }
    RoutineScheduler& Scheduler() { return runtime.GetRoutines(); }
};

// The references are kept as references in the coroutine, so the log and the clock must outlive
// the routine. Here both belong to the fixture.
Task WaitFrames(std::vector<std::string>& log, int frames, const Time& time)
{
    log.push_back("begin@" + std::to_string(time.GetFrameCount()));
    for (int i = 0; i < frames; ++i)
        co_await NextFrame();
    log.push_back("end@" + std::to_string(time.GetFrameCount()));
}

TEST_F(Routines, RunAtOnceUntilTheFirstWaitThenOncePerFrame)
{
    const RoutineId id = Scheduler().Start(WaitFrames(log, 2, runtime.GetTime()));
    // Start runs the body up to its first wait before it returns, so the entry carries frame 0
    // although no frame has run.
    EXPECT_EQ(log, (std::vector<std::string>{"begin@0"}));
    EXPECT_TRUE(Scheduler().IsRunning(id));
    Frames(1);
    // The first frame ends only the first of the two waits, which logs nothing. The second frame
    // ends the other one.
    EXPECT_EQ(log.size(), 1u);
    Frames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"begin@0", "end@2"}));
    EXPECT_FALSE(Scheduler().IsRunning(id));
    EXPECT_EQ(Scheduler().GetRunningCount(), 0u);
}

Task WaitSeconds(std::vector<std::string>& log, double seconds, ClockMode clock, const Time& time)
{
    co_await Seconds(seconds, clock);
    log.push_back(clock == ClockMode::GameTime ? "game" : "unscaled");
    log.back() += "@" + std::to_string(time.GetFrameCount());
}

TEST_F(Routines, SecondsOnBothClocks)
{
    Scheduler().Start(WaitSeconds(log, 0.35, ClockMode::GameTime, runtime.GetTime()));
    Scheduler().Start(WaitSeconds(log, 0.35, ClockMode::UnscaledTime, runtime.GetTime()));
    Frames(3);
    EXPECT_TRUE(log.empty());
    Frames(1); // 0.4 s
    // Both waits end in the same frame, and the routines resume in the order in which they were
    // started.
    EXPECT_EQ(log, (std::vector<std::string>{"game@4", "unscaled@4"}));

    log.clear();
    runtime.GetTime().SetTimeScale(0.0);
    Scheduler().Start(WaitSeconds(log, 0.25, ClockMode::GameTime, runtime.GetTime()));
    Scheduler().Start(WaitSeconds(log, 0.25, ClockMode::UnscaledTime, runtime.GetTime()));
    Frames(5);
    // Started at frame 4, a wait of 0.25 s is over after three frames of 0.1 s, hence frame 7.
    EXPECT_EQ(log, (std::vector<std::string>{"unscaled@7"})); // game time is paused
    runtime.GetTime().SetTimeScale(1.0);
    Frames(3);
    // The pause lasted to frame 9. From there game time needs three more frames to pass 0.25 s,
    // which gives frame 12.
    EXPECT_EQ(log, (std::vector<std::string>{"unscaled@7", "game@12"}));
}

// The flag is taken by reference so that the condition sees the test change it later; a copy would
// keep the routine waiting forever.
Task WaitUntilFlag(std::vector<std::string>& log, const bool& flag)
{
    co_await Until([&] { return flag; });
    log.push_back("flag");
}

TEST_F(Routines, UntilChecksNowThenEveryFrame)
{
    bool flag = true;
    Scheduler().Start(WaitUntilFlag(log, flag));
    EXPECT_EQ(log, (std::vector<std::string>{"flag"})); // already true: no wait at all

    log.clear();
    flag = false;
    Scheduler().Start(WaitUntilFlag(log, flag));
    Frames(3);
    EXPECT_TRUE(log.empty());
    flag = true;
    Frames(1);
    EXPECT_EQ(log, (std::vector<std::string>{"flag"}));
}

Task Inner(std::vector<std::string>& log, int n)
{
    log.push_back("inner" + std::to_string(n) + " start");
    co_await NextFrame();
    log.push_back("inner" + std::to_string(n) + " end");
}

// Finishes without waiting, so the task that awaits it goes on within the same frame.
Task Immediate(std::vector<std::string>& log)
{
    log.push_back("immediate");
    co_return;
}

Task Outer(std::vector<std::string>& log)
{
    co_await Inner(log, 1);
    co_await Immediate(log);
    co_await Inner(log, 2);
    log.push_back("outer end");
}

TEST_F(Routines, NestedTasksRunInSequenceInsideOneRoutine)
{
    bool finished = false;
    Scheduler().Start(Outer(log), nullptr, [&] { finished = true; });
    EXPECT_EQ(log, (std::vector<std::string>{"inner1 start"}));
    Frames(1);
    // One resume carries the routine through the end of the first inner task, the whole immediate
    // one and the start of the second, up to the next wait.
    EXPECT_EQ(log, (std::vector<std::string>{"inner1 start", "inner1 end", "immediate", "inner2 start"}));
    EXPECT_FALSE(finished);
    Frames(1);
    EXPECT_EQ(log.back(), "outer end");
    EXPECT_TRUE(finished);
}

TEST_F(Routines, OwnerDestroyedOrDeactivatedEndsTheRoutineSilently)
{
    SceneObject& owner = runtime.GetScene().CreateObject("owner");
    SceneObject& sleeper = runtime.GetScene().CreateObject("sleeper");
    bool finished = false;
    // The owner ties the routine to that object's life. The completion callback must stay silent
    // when the routine is cut off rather than finished.
    const RoutineId a = Scheduler().Start(WaitFrames(log, 3, runtime.GetTime()), &owner, [&] { finished = true; });
    const RoutineId b = Scheduler().Start(WaitFrames(log, 3, runtime.GetTime()), &sleeper);
    runtime.GetScene().Destroy(owner);
    sleeper.SetActive(false);
    Frames(5);
    EXPECT_FALSE(Scheduler().IsRunning(a));
    EXPECT_FALSE(Scheduler().IsRunning(b));
    EXPECT_FALSE(finished);
    // Only the entries written by Start itself are there, as both owners were gone or inactive
    // before the first frame.
    EXPECT_EQ(log, (std::vector<std::string>{"begin@0", "begin@0"}));
}

TEST_F(Routines, StopEndsARoutineWithoutResumingIt)
{
    const RoutineId id = Scheduler().Start(WaitFrames(log, 1, runtime.GetTime()));
    Scheduler().Stop(id);
    Frames(2);
    EXPECT_EQ(log, (std::vector<std::string>{"begin@0"}));
}

Task Throws()
{
    // Waiting first moves the throw out of Start and into a later Advance, where the scheduler has
    // to catch it.
    co_await NextFrame();
    throw std::runtime_error("boom");
}

TEST_F(Routines, AnErrorInsideARoutineIsLoggedNotThrown)
{
    RecordingLogSink sink;
    runtime.GetLog().SetSink(&sink);
    Scheduler().Start(Throws());
    EXPECT_NO_THROW(Frames(1));
    EXPECT_TRUE(sink.Contains("boom"));
    EXPECT_EQ(sink.Count(LogLevel::Error), 1u);
    runtime.GetLog().SetSink(nullptr);
}

} // namespace
} // namespace vigil
