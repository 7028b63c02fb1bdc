/*
 * Drives the timer nodes with simulated frames and reads back the global variables they write.
 * SetUp swaps in a recording log and a simulated wall clock, so errors can be counted and time
 * spent away can be staged through a saved stamp. Tests fill the globals before a node starts,
 * because it takes its starting state from them, then advance the runtime and compare. Nodes run
 * as bare routines, inside a trigger on an object, or straight to the end through RunToEnd.
 */
#include "GameFixture.h"

#include "game/nodes/TimerNodes.h"
#include "platform/app/Log.h"
#include "platform/runtime/WallClock.h"
#include "platform/scripting/BuiltinEvents.h"
#include "platform/scripting/ScriptTrigger.h"

#include <cmath>
#include <vector>

namespace vigil::game
{
namespace
{

using testing_support::CountRuns;

// Where the simulated wall clock starts. Saved stamps are written relative to it, so results do
// not depend on the machine's own clock.
constexpr double START = 1767225600.0;

struct Timers : testing_support::GameWorld
{
    RecordingLogSink log;
    void SetUp() override
    {
        runtime.GetLog().SetSink(&log);
        runtime.Service<WallClock>().UseSimulatedClock(START);
    }
    // The timer counts the global "timer" down and keeps its last update in the global "stamp".
    // The counter is handed over by address, so it must outlive the timer. m_Tick keeps its
    // default, which the tests below take to be one second.
    InstructionVariableTimerSimple Simple(int* ends)
    {
        InstructionVariableTimerSimple timer;
        timer.m_TimerVariable = GlobalNumberTarget("timer");
        timer.m_LastUpdateTime = GlobalNumberTarget("stamp");
        timer.m_OnTimerEndInstruction.Reset(std::make_unique<CountRuns>(ends));
        return timer;
    }
    // Frames of 1/8 s (exact in binary, so whole seconds land on frames); the timer's variable
    // sampled at each whole second of the run.
    std::vector<double> RunSampling(InstructionNode& node, double seconds, int* ends, std::vector<int>* endedAt)
    {
        std::vector<double> samples;
        const RoutineId id = runtime.GetRoutines().Start(node.Run(args), &self);
        // Frames count from 1 and are checked after their Advance, so frame 8 closes the first
        // second and a run of 7 seconds takes 56 frames.
        for (int frame = 1; frame <= static_cast<int>(seconds * 8); ++frame)
        {
            const int before = *ends;
            runtime.Advance(0.125);
            if (*ends != before && endedAt != nullptr)
                endedAt->push_back(frame);
            if (frame % 8 == 0)
                samples.push_back(Number("timer"));
        }
        (void)id;
        return samples;
    }
};

TEST_F(Timers, ASimpleTimerCountsDownAndEndsOneTickAfterZero)
{
    int ends = 0;
    SetGlobal("timer", 5.0);
    // A stamp of 0 stands for no earlier update. Taken as a time it would lie START seconds back
    // and use up all 5 seconds at once.
    SetGlobal("stamp", 0.0);
    InstructionVariableTimerSimple timer = Simple(&ends);
    std::vector<int> endedAt;
    const std::vector<double> samples = RunSampling(timer, 7, &ends, &endedAt);
    EXPECT_EQ(samples, (std::vector<double>{4, 3, 2, 1, 0, 0, 0}));
    ASSERT_EQ(endedAt.size(), 1u);
    EXPECT_EQ(endedAt[0], 48); // one second after the variable read 0
    EXPECT_DOUBLE_EQ(Number("stamp"), 0.0);
}

TEST_F(Timers, TimeThatPassedWhileClosedIsTakenOffAtOnce)
{
    int ends = 0;
    SetGlobal("timer", 30.0);
    // 100 seconds away exceed the 30 left, so the value stops at 0 rather than going to -70. The
    // end still waits for a tick, hence no end after the first frame.
    SetGlobal("stamp", START - 100);
    InstructionVariableTimerSimple timer = Simple(&ends);
    const RoutineId id = runtime.GetRoutines().Start(timer.Run(args), &self);
    runtime.Advance(0.1);
    EXPECT_DOUBLE_EQ(Number("timer"), 0.0);
    EXPECT_EQ(ends, 0);
    // Ten more frames bring the run to about 1.1 s, past the first one-second tick.
    for (int i = 0; i < 10; ++i)
        runtime.Advance(0.1);
    EXPECT_EQ(ends, 1);
    EXPECT_FALSE(runtime.GetRoutines().IsRunning(id));

    // Closed for 12 of 30 seconds: 18 left.
    SetGlobal("timer", 30.0);
    SetGlobal("stamp", START + 1 - 12); // the simulated clock has moved on a second
    InstructionVariableTimerSimple again = Simple(&ends);
    runtime.GetRoutines().Start(again.Run(args), &self);
    runtime.Advance(0.1);
    EXPECT_NEAR(Number("timer"), 18.0, 1.0);
}

TEST_F(Timers, ATimerFollowsItsVariableWhenOthersChangeIt)
{
    int ends = 0;
    SetGlobal("timer", 2.0);
    SetGlobal("stamp", 0.0);
    InstructionVariableTimerSimple timer = Simple(&ends);
    runtime.GetRoutines().Start(timer.Run(args), &self);
    for (int i = 0; i < 15; ++i)
        runtime.Advance(0.1);
    EXPECT_DOUBLE_EQ(Number("timer"), 1.0);
    // Written between ticks: after 1.5 s one tick has taken 2 to 1. The tick at 2 s reads the new
    // 10 and leaves 9, where a private count would have written 0.
    SetGlobal("timer", 10.0);
    for (int i = 0; i < 10; ++i)
        runtime.Advance(0.1);
    EXPECT_DOUBLE_EQ(Number("timer"), 9.0);
    EXPECT_EQ(ends, 0);
}

TEST_F(Timers, ATickThatIsNotAPositiveNumberEndsWithAnErrorAndChangesNothing)
{
    // Infinity is rejected too, although it is greater than zero.
    for (const float tick : {0.0f, -1.0f, NAN, INFINITY})
    {
        SCOPED_TRACE(tick);
        log.Clear();
        SetGlobal("timer", 5.0);
        SetGlobal("stamp", 0.0);
        int ends = 0;
        SceneObject& holder = runtime.GetScene().CreateObject("Holder");
        holder.AddConfiguredComponent<ScriptTrigger>([&](ScriptTrigger& t) {
            t.m_TriggerEvent.Reset(std::make_unique<EventOnStart>());
            auto timer = std::make_unique<InstructionVariableTimerSimple>(Simple(&ends));
            timer->m_Tick = tick;
            t.m_Instructions.Add(std::move(timer));
        });
        // About three seconds, enough for several default ticks, so a timer that ran after all
        // would show in the variable.
        for (int i = 0; i < 30; ++i)
            runtime.Advance(0.1);
        EXPECT_DOUBLE_EQ(Number("timer"), 5.0);
        EXPECT_DOUBLE_EQ(Number("stamp"), 0.0);
        EXPECT_EQ(ends, 0);
        EXPECT_EQ(log.Count(LogLevel::Error), 1u);
        EXPECT_TRUE(log.Contains("Variable Timer Simple on Holder")) << (log.Entries().empty() ? "" : log.Entries().back().text);
        // The trigger's counter points at this round's ends, so the holder goes before that
        // variable leaves scope.
        runtime.GetScene().Destroy(holder);
    }
}

TEST_F(Timers, AWaitResumesAnEarlierCount)
{
    struct Case
    {
        double remaining;
        double wait;
        int seconds; // until it completes
    };
    // With nothing remaining the wait starts from its full 3 seconds; with 7 remaining it takes
    // those 7 and ignores the 3.
    for (const Case c : {Case{0, 3, 3}, Case{7, 3, 7}})
    {
        SetGlobal("remaining", c.remaining);
        SetGlobal("wait", c.wait);
        InstructionWaitVariableTimer node;
        node.m_WaitTime = GlobalNumber("wait");
        node.m_RemainingVariable = GlobalNumberTarget("remaining");
        const RoutineId id = runtime.GetRoutines().Start(node.Run(args), &self);
        runtime.Advance(0.0625);
        EXPECT_DOUBLE_EQ(Number("remaining"), c.remaining > 0 ? c.remaining : c.wait);
        int frames = 0;
        // The frame limit turns a wait that does not finish into a failed check instead of an
        // endless loop.
        while (runtime.GetRoutines().IsRunning(id) && frames < 1000)
        {
            runtime.Advance(0.125);
            ++frames;
        }
        EXPECT_NEAR(frames / 8.0, c.seconds, 0.15) << c.remaining;
        EXPECT_DOUBLE_EQ(Number("remaining"), 0.0);
    }
}

TEST_F(Timers, ASetupTimerFiresOnceWhenItsValueReachesZero)
{
    int fired = 0;
    // Less than one frame of 0.1 s, so the first frame overshoots and the value must stop at 0,
    // not at -0.05.
    SetGlobal("countdown", 0.05);
    self.AddConfiguredComponent<ScriptTrigger>([&](ScriptTrigger& t) {
        auto event = std::make_unique<EventSetupTimer>();
        event->m_Set = GlobalNumberTarget("countdown");
        t.m_TriggerEvent.Reset(std::move(event));
        t.m_Instructions.Add(std::make_unique<CountRuns>(&fired));
    });
    runtime.Advance(0.1);
    EXPECT_DOUBLE_EQ(Number("countdown"), 0.0);
    EXPECT_EQ(fired, 1);
    runtime.Advance(0.1);
    runtime.Advance(0.1);
    EXPECT_EQ(fired, 1);
    // Raising the value above zero arms the event again; 0.25 runs out within the five frames.
    SetGlobal("countdown", 0.25);
    for (int i = 0; i < 5; ++i)
        runtime.Advance(0.1);
    EXPECT_EQ(fired, 2);
}

TEST_F(Timers, SecondsThatNoTimeStandsForEndTheConversionWithAnError)
{
    SetGlobal("text", std::string("kept"));
    self.AddConfiguredComponent<ScriptTrigger>([&](ScriptTrigger& t) {
        t.m_TriggerEvent.Reset(std::make_unique<EventOnStart>());
        auto convert = std::make_unique<InstructionTimeConvert>();
        convert->m_InputSeconds = ConstantNumber(NAN);
        convert->m_HHMMSSmm = GlobalTextTarget("text");
        t.m_Instructions.Add(std::move(convert));
    });
    runtime.Advance(0.1);
    EXPECT_EQ(Text("text"), "kept");
    EXPECT_EQ(log.Count(LogLevel::Error), 1u);

    InstructionTimeConvert convert;
    // 3725.5 is 3600 + 2 x 60 + 5.5, which gives 01:02:05 and 500 milliseconds.
    convert.m_InputSeconds = ConstantNumber(3725.5);
    convert.m_HHMMSSmm = GlobalTextTarget("text");
    ASSERT_TRUE(RunToEnd(convert));
    EXPECT_EQ(Text("text"), "01:02:05:500");
    EXPECT_EQ(convert.Title(), "Convert 3725.5 seconds into HH:MM:SS");
}

} // namespace
} // namespace vigil::game
