/*
 * Runs whole triggers, from the event through the conditions to the instructions, and checks in
 * which frame things happen. Triggers are built on a holder object, the runtime is advanced in
 * fixed steps, and the outcome is read from a log of frame numbers or from global variables. The
 * tests cover waiting across frames, the two clocks, condition checks, interval timing, and what
 * becomes of a run when its object is switched off or its trigger is destroyed or copied.
 */
#include "platform/runtime/Runtime.h"
#include "platform/scripting/BuiltinEvents.h"
#include "platform/scripting/BuiltinNodes.h"
#include "platform/scripting/BuiltinSources.h"
#include "platform/scripting/ScriptTrigger.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vigil
{
namespace
{

// Appends its name to a log when it starts and when it ends, waiting a number of frames between.
class NoteInstruction : public Cloneable<NoteInstruction, InstructionNode>
{
public:
    NoteInstruction(std::vector<std::string>* log, std::string name, int frames) : m_Log(log), m_Name(std::move(name)), m_Frames(frames) {}
    VIGIL_NODE_INFO("Note", "Test/Note", "")
    Task Run(ScriptArgs args) override
    {
        // Reads the frame count anew at each call. It captures args by reference, which stays
        // valid across the waits because coroutine parameters live in the frame together with this
        // lambda.
        const auto frame = [&] { return std::to_string(args.GetRuntime()->GetTime().GetFrameCount()); };
        m_Log->push_back(m_Name + " start@" + frame());
        for (int i = 0; i < m_Frames; ++i)
            co_await NextFrame();
        m_Log->push_back(m_Name + " end@" + frame());
    }

private:
    std::vector<std::string>* m_Log;
    std::string m_Name;
    int m_Frames;
};

struct Graphs : testing::Test
{
    Runtime runtime{1};
    std::vector<std::string> log;
    SceneObject& holder = runtime.GetScene().CreateObject("Holder");

    // The event is put in place before build is called, so a test can still adjust it there, as
    // the interval test does.
    ScriptTrigger& Trigger(std::unique_ptr<EventNode> event, std::function<void(ScriptTrigger&)> build)
    {
        return holder.AddConfiguredComponent<ScriptTrigger>([&](ScriptTrigger& t) {
            t.m_TriggerEvent.Reset(std::move(event));
            build(t);
        });
    }
    // A name that has not been written reads as 0, which the tests use for "has not happened yet".
    double Global(const std::string& name) { return VariableAsNumber(runtime.Service<GlobalVariables>().Names().Get(name)); }
};

TEST_F(Graphs, ASequenceAwaitsEachInstructionAcrossFrames)
{
    ScriptTrigger& trigger = Trigger(std::make_unique<EventOnStart>(), [&](ScriptTrigger& t) {
        t.m_Instructions.Add(std::make_unique<NoteInstruction>(&log, "a", 2));
        t.m_Instructions.Add(std::make_unique<NoteInstruction>(&log, "b", 0));
        t.m_Instructions.Add(std::make_unique<NoteInstruction>(&log, "c", 1));
    });
    runtime.Advance(0.1); // the trigger starts before its first frame
    EXPECT_EQ(log, (std::vector<std::string>{"a start@1"}));
    EXPECT_TRUE(trigger.IsExecuting());
    runtime.Advance(0.1);
    runtime.Advance(0.1);
    // Step a starts in frame 1 and waits two frames, so it ends in frame 3. Step b does not wait,
    // so it starts and ends in that same frame and c starts there too: moving on to the next
    // instruction costs no frame.
    EXPECT_EQ(log, (std::vector<std::string>{"a start@1", "a end@3", "b start@3", "b end@3", "c start@3"}));
    runtime.Advance(0.1);
    EXPECT_EQ(log.back(), "c end@4");
    EXPECT_FALSE(trigger.IsExecuting());
}

TEST_F(Graphs, WaitSecondsFollowsItsClock)
{
    auto makeWait = [](ClockMode clock) {
        auto wait = std::make_unique<InstructionWait>();
        wait->m_Seconds = ConstantNumber(0.5);
        wait->m_Time = clock;
        return wait;
    };
    auto setFlag = [](const char* name) {
        auto set = std::make_unique<InstructionSetNumber>();
        set->m_Set = NumberTarget::Make<SetNumberGlobalName>(name);
        set->m_From = ConstantNumber(1.0);
        return set;
    };
    Trigger(std::make_unique<EventOnStart>(), [&](ScriptTrigger& t) {
        t.m_Instructions.Add(makeWait(ClockMode::GameTime));
        t.m_Instructions.Add(setFlag("game"));
    });
    // The second trigger sits on an object of its own; it differs from the first in its clock and
    // in the variable it sets.
    runtime.GetScene().CreateObject("Other").AddConfiguredComponent<ScriptTrigger>([&](ScriptTrigger& t) {
        t.m_TriggerEvent.Reset(std::make_unique<EventOnStart>());
        t.m_Instructions.Add(makeWait(ClockMode::UnscaledTime));
        t.m_Instructions.Add(setFlag("unscaled"));
    });
    // Set before the first frame, so game time stands still for the whole first second while the
    // unscaled wait of 0.5 runs out.
    runtime.GetTime().SetTimeScale(0.0);
    runtime.Simulate(1.0, 0.1);
    EXPECT_EQ(Global("game"), 0.0);
    EXPECT_EQ(Global("unscaled"), 1.0);
    runtime.GetTime().SetTimeScale(1.0);
    // The game clock gained nothing while it was stopped, so the full 0.5 seconds still have to
    // pass; 0.6 leaves one step to spare.
    runtime.Simulate(0.6, 0.1);
    EXPECT_EQ(Global("game"), 1.0);
}

TEST_F(Graphs, ConditionsGateTheRunAndAnEmptySetPasses)
{
    runtime.Service<GlobalVariables>().Names().Set("alarm", 0.0);
    auto count = [] {
        auto add = std::make_unique<InstructionAddNumber>();
        add->m_Set = NumberTarget::Make<SetNumberGlobalName>("runs");
        return add;
    };
    Trigger(std::make_unique<EventOnUpdate>(), [&](ScriptTrigger& t) {
        auto condition = std::make_unique<ConditionCompareNumber>();
        condition->m_Value = NumberSource::Make<GetDecimalGlobalName>("alarm");
        condition->m_Comparison = NumberComparison(Comparison::Greater, 0.5);
        EXPECT_EQ(condition->Summary(), "Global.alarm > 0.5");
        t.m_Conditions.Add(std::move(condition));
        // Adding a number does not wait, so a run ends in the frame it started and the trigger is
        // free again for the next update.
        t.m_Instructions.Add(count());
    });
    // 0.1 seconds in steps of 0.02 make five frames. The first five are blocked by the condition,
    // and the second five give the count of 5 below.
    runtime.Simulate(0.1, 0.02);
    EXPECT_EQ(Global("runs"), 0.0);
    runtime.Service<GlobalVariables>().Names().Set("alarm", 1.0);
    runtime.Simulate(0.1, 0.02);
    EXPECT_EQ(Global("runs"), 5.0); // every frame once the condition passes
    ConditionSet empty;
    EXPECT_TRUE(empty.Check(ScriptArgs(holder)));
}

TEST_F(Graphs, IntervalEventsKeepTheirPhase)
{
    Trigger(std::make_unique<EventOnInterval>(), [&](ScriptTrigger& t) {
        // The cast relies on the fixture having stored the EventOnInterval in the trigger already.
        static_cast<EventOnInterval&>(*t.m_TriggerEvent).m_Interval = ConstantNumber(0.25);
        auto add = std::make_unique<InstructionAddNumber>();
        add->m_Set = NumberTarget::Make<SetNumberGlobalName>("ticks");
        t.m_Instructions.Add(std::move(add));
    });
    runtime.Simulate(1.0, 0.1); // due at 0.25, 0.5, 0.75, 1.0: seen at 0.3, 0.5, 0.8, 1.0
    // If each interval were counted from the frame that noticed the last one, the ticks would come
    // at 0.3, 0.6 and 0.9 and there would be three. Four shows that the due times stay multiples
    // of 0.25.
    EXPECT_EQ(Global("ticks"), 4.0);
}

TEST_F(Graphs, ARunningTriggerIgnoresFiringAndStopsWithItsObject)
{
    ScriptTrigger& trigger = Trigger(std::make_unique<EventOnUpdate>(), [&](ScriptTrigger& t) {
        // Ten frames of waiting outlast the five frames below, so the later updates all fire while
        // the first run is still going.
        t.m_Instructions.Add(std::make_unique<NoteInstruction>(&log, "long", 10));
    });
    runtime.Simulate(0.05, 0.01);
    EXPECT_EQ(log.size(), 1u);
    // A direct call is refused as well while a run is going, and the return value says so.
    EXPECT_FALSE(trigger.Execute());
    holder.SetActive(false);
    // Twenty frames would be more than enough for the rest of the wait, so a log still holding one
    // entry proves that the run ended.
    runtime.Simulate(0.2, 0.01);
    EXPECT_EQ(log.size(), 1u); // stopped with its object; never resumed
}

} // namespace
} // namespace vigil

namespace vigil
{
namespace
{

TEST_F(Graphs, DestroyingARunningTriggerEndsItsRunAndCopiesStartFresh)
{
    ScriptTrigger& trigger = Trigger(std::make_unique<EventOnStart>(), [&](ScriptTrigger& t) {
        // The copied instruction keeps the same log pointer, so the original and the copy write to
        // one list.
        t.m_Instructions.Add(std::make_unique<NoteInstruction>(&log, "slow", 5));
    });
    runtime.Advance(0.1);
    ASSERT_TRUE(trigger.IsExecuting());
    SceneObject& copy = runtime.GetScene().Instantiate(holder); // copied mid-run: the copy runs on its own
    runtime.GetScene().Destroy(trigger);
    runtime.Simulate(1.0, 0.1);
    // The original starts in frame 1 and is destroyed before it can end. The copy starts in frame
    // 2, waits its own five frames and ends in frame 7; a single "end" shows that the first run is
    // gone and that the copy did not take over its progress.
    EXPECT_EQ(log, (std::vector<std::string>{"slow start@1", "slow start@2", "slow end@7"}));
    EXPECT_NE(copy.GetComponent<ScriptTrigger>(), nullptr);
}

} // namespace
} // namespace vigil
