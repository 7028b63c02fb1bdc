/*
 * Tests what happens when an instruction of a ScriptTrigger fails: the run stops there, one error
 * line names the instruction and its object, and nothing is thrown out of Execute or Advance.
 * Small instructions write their start and end into a shared log, so a test can compare how far a
 * run got with the errors in the recording sink and with the count of ended runs. Failures are
 * placed before, during and after waits, inside nested instructions and in a routine outside any
 * graph. Time moves only when a test calls Advance, one frame per call.
 */
#include "platform/runtime/Runtime.h"
#include "platform/scripting/ScriptError.h"
#include "platform/scripting/ScriptTrigger.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

namespace vigil
{
namespace
{

// Ways for a Step to finish. The failing ones differ in where the exception starts, since each
// reaches the sequence along another path.
enum class Ending
{
    Normal,
    Fails,         // FailInstruction in the coroutine body
    FailsInHelper, // FailInstruction in a plain function the body calls
    Throws,        // some other exception from the instruction's own code
    FailsAtCall,   // Run is not a coroutine and fails before returning its Task
};

// Throws from an ordinary function, so the error has to unwind through this call before it reaches
// the coroutine that made it.
void CheckAmmo(int ammo)
{
    if (ammo <= 0)
        FailInstruction("no ammo");
}

// The name is taken by value because the coroutine can outlive the call that made it; the log is a
// bare pointer and must outlive the run. The start is noted before any wait and the end only after
// a normal finish, so a "start" without an "end" in the log marks a step that failed or is still
// waiting. With frames at 0 it runs through without suspending.
Task Note(std::vector<std::string>* log, std::string name, int frames, Ending ending)
{
    log->push_back(name + " start");
    for (int i = 0; i < frames; ++i)
        co_await NextFrame();
    if (ending == Ending::Fails)
        FailInstruction(name + " failed");
    if (ending == Ending::FailsInHelper)
        CheckAmmo(0);
    if (ending == Ending::Throws)
        throw std::out_of_range(name + " out of range");
    log->push_back(name + " end");
}

// Notes its start and end in a log, waiting some frames between, and ends as told.
class Step : public Cloneable<Step, InstructionNode>
{
public:
    Step(std::vector<std::string>* log, std::string name, int frames = 0, Ending ending = Ending::Normal)
        : m_Log(log), m_Name(std::move(name)), m_Frames(frames), m_Ending(ending)
    {
    }
    VIGIL_NODE_INFO("Step", "Test/Step", "")
    std::string Title() const override { return "Step " + m_Name; }
    // Contains no co_await and so is an ordinary function that hands on the Task from Note.
    // FailInstruction therefore throws at the call itself, before there is a Task to await, and
    // "start" is never logged.
    Task Run(ScriptArgs args) override
    {
        (void)args;
        if (m_Ending == Ending::FailsAtCall)
            FailInstruction(m_Name + " refused");
        return Note(m_Log, m_Name, m_Frames, m_Ending);
    }

private:
    std::vector<std::string>* m_Log;
    std::string m_Name;
    int m_Frames;
    Ending m_Ending;
};

// A step whose line in a running game shows some of the runtime's state.
class FrameStep : public Cloneable<FrameStep, Step>
{
public:
    using Cloneable::Cloneable;
    // Reads the frame count at the moment it is asked, so the text reveals when the title was
    // taken.
    std::string TitleIn(Runtime& runtime) const override
    {
        return Title() + " in frame " + std::to_string(runtime.GetTime().GetFrameCount());
    }
};

// Awaits another instruction, or a sequence of its own, and notes when it carries on after it.
class Nest : public Cloneable<Nest, InstructionNode>
{
public:
    // The type of the pointer picks the constructor, and exactly one of the two members gets set;
    // Run relies on that, as it uses the sequence whenever m_Inner is null.
    Nest(std::vector<std::string>* log, std::shared_ptr<InstructionNode> inner) : m_Log(log), m_Inner(std::move(inner)) {}
    Nest(std::vector<std::string>* log, std::shared_ptr<InstructionSequence> inner) : m_Log(log), m_Sequence(std::move(inner)) {}
    VIGIL_NODE_INFO("Nest", "Test/Nest", "")
    Task Run(ScriptArgs args) override
    {
        // A failure of the inner work is rethrown at the co_await and leaves this coroutine too,
        // so "nest end" is logged only after a success.
        if (m_Inner)
            co_await m_Inner->Run(args);
        else
            co_await m_Sequence->Run(args);
        m_Log->push_back("nest end");
    }

private:
    std::vector<std::string>* m_Log;
    std::shared_ptr<InstructionNode> m_Inner;
    std::shared_ptr<InstructionSequence> m_Sequence;
};

// Members are destroyed in reverse order, so the sink and the log go before the runtime that uses
// them. The destructor body runs ahead of that and takes the sink away from the runtime's log in
// time.
struct ScriptErrors : testing::Test
{
    Runtime runtime{1};
    RecordingLogSink sink;
    std::vector<std::string> log;
    SceneObject& guard = runtime.GetScene().CreateObject("Guard");
    int ends = 0;

    ScriptErrors() { runtime.GetLog().SetSink(&sink); }
    ~ScriptErrors() override { runtime.GetLog().SetSink(nullptr); }

    // Adds a new trigger to the guard on each call and moves the steps into it while it is being
    // configured. The ends counter belongs to the fixture, so it adds up over all triggers and
    // runs of a test unless reset.
    ScriptTrigger& Trigger(std::vector<std::unique_ptr<InstructionNode>> steps)
    {
        ScriptTrigger& trigger = guard.AddConfiguredComponent<ScriptTrigger>([&](ScriptTrigger& t) {
            for (auto& step : steps)
                t.m_Instructions.Add(std::move(step));
        });
        trigger.EventEndRunning.Add([this] { ++ends; });
        return trigger;
    }
    // Builds the list by pushing, because a braced initializer list would have to copy its
    // elements and unique_ptr cannot be copied. The fold keeps the order of the arguments and
    // turns each pointer into one to InstructionNode.
    template <typename... S>
    static std::vector<std::unique_ptr<InstructionNode>> Steps(std::unique_ptr<S>... steps)
    {
        std::vector<std::unique_ptr<InstructionNode>> list;
        (list.push_back(std::move(steps)), ...);
        return list;
    }
    // Returns the texts of error entries alone, in the order they were logged, so entries of other
    // levels do not disturb a comparison.
    std::vector<std::string> Errors() const
    {
        std::vector<std::string> lines;
        for (const auto& entry : sink.Entries())
            if (entry.level == LogLevel::Error)
                lines.push_back(entry.text);
        return lines;
    }
};

TEST_F(ScriptErrors, ASequenceStopsAtTheFailingInstructionAndLogsItOnce)
{
    struct Case
    {
        const char* name;
        Ending ending;
        std::string line;
    };
    const Case cases[] = {
        {"in its body", Ending::Fails, "Step b on Guard: b failed"},
        {"in a plain function", Ending::FailsInHelper, "Step b on Guard: no ammo"},
        {"from another exception", Ending::Throws, "Step b on Guard: b out of range"},
        {"before its task exists", Ending::FailsAtCall, "Step b on Guard: b refused"},
    };
    // One fixture serves all cases, so the log, the sink and the counter are reset at the start of
    // each.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        log.clear();
        sink.Clear();
        ends = 0;
        ScriptTrigger& trigger = Trigger(Steps(std::make_unique<Step>(&log, "a"), std::make_unique<Step>(&log, "b", 0, c.ending),
                                               std::make_unique<Step>(&log, "c")));
        // No step waits, so the whole run, its failure and its end happen inside Execute. It still
        // returns true, because the run did start.
        EXPECT_NO_THROW(EXPECT_TRUE(trigger.Execute()));
        // A step that refuses at the call never gets as far as Note, so its "b start" is missing;
        // in the other cases b starts and then fails. Step c never appears.
        const std::vector<std::string> started =
            c.ending == Ending::FailsAtCall ? std::vector<std::string>{"a start", "a end"}
                                            : std::vector<std::string>{"a start", "a end", "b start"};
        EXPECT_EQ(log, started);
        EXPECT_EQ(Errors(), std::vector<std::string>{c.line});
        EXPECT_FALSE(trigger.IsExecuting());
        EXPECT_EQ(ends, 1);
        // A further frame shows that the error is not reported a second time.
        runtime.Advance(0.1);
        EXPECT_EQ(sink.Count(LogLevel::Error), 1u);
        // Removes this case's trigger, and the frame after it lets the removal finish, before the
        // next case adds its own to the same guard.
        runtime.GetScene().Destroy(trigger);
        runtime.Advance(0.1);
    }
}

TEST_F(ScriptErrors, TheFailingInstructionIsNamedAsTheRunningGameShowsIt)
{
    // Makes the run start in frame 1. The step waits one frame and fails in frame 2, and the
    // expected line says 2, so the title is taken at the failure and not at the start.
    runtime.Advance(0.1);
    Trigger(Steps(std::make_unique<FrameStep>(&log, "b", 1, Ending::Fails))).Execute();
    runtime.Advance(0.1);
    EXPECT_EQ(Errors(), std::vector<std::string>{"Step b in frame 2 on Guard: b failed"});
}

TEST_F(ScriptErrors, AFailedTriggerRunsAgain)
{
    // Step a waits one frame, so each run is still executing after Execute and fails in the
    // following Advance. Step b must not start in either run.
    ScriptTrigger& trigger = Trigger(Steps(std::make_unique<Step>(&log, "a", 1, Ending::Fails), std::make_unique<Step>(&log, "b")));
    for (int run = 1; run <= 2; ++run)
    {
        SCOPED_TRACE(run);
        EXPECT_TRUE(trigger.Execute());
        EXPECT_TRUE(trigger.IsExecuting());
        EXPECT_NO_THROW(runtime.Advance(0.1));
        EXPECT_FALSE(trigger.IsExecuting());
        EXPECT_EQ(ends, run);
        EXPECT_EQ(sink.Count(LogLevel::Error), static_cast<std::size_t>(run));
    }
    EXPECT_EQ(log, (std::vector<std::string>{"a start", "a start"}));
}

TEST_F(ScriptErrors, AnErrorAfterWaitsStopsTheRunInTheFrameItHappens)
{
    // Step a ends in the first Advance and b starts in that same frame. Its two waits take it
    // through the second Advance, still without an error, to the failure in the third.
    ScriptTrigger& trigger = Trigger(Steps(std::make_unique<Step>(&log, "a", 1), std::make_unique<Step>(&log, "b", 2, Ending::Fails),
                                           std::make_unique<Step>(&log, "c")));
    trigger.Execute();
    runtime.Advance(0.1);
    runtime.Advance(0.1);
    EXPECT_TRUE(trigger.IsExecuting());
    EXPECT_TRUE(Errors().empty());
    EXPECT_NO_THROW(runtime.Advance(0.1));
    EXPECT_FALSE(trigger.IsExecuting());
    EXPECT_EQ(log, (std::vector<std::string>{"a start", "a end", "b start"}));
    EXPECT_EQ(Errors(), std::vector<std::string>{"Step b on Guard: b failed"});
    EXPECT_EQ(runtime.GetRoutines().GetRunningCount(), 0u);
}

TEST_F(ScriptErrors, AnErrorPropagatesThroughAwaitingInstructions)
{
    struct Case
    {
        const char* name;
        std::unique_ptr<Nest> nest;
        std::string line;
    };
    // With one wait each, x ends in the first frame and y fails in the second, so z is never
    // reached.
    auto inner = std::make_shared<InstructionSequence>();
    inner->Add(std::make_unique<Step>(&log, "x", 1));
    inner->Add(std::make_unique<Step>(&log, "y", 1, Ending::Fails));
    inner->Add(std::make_unique<Step>(&log, "z"));
    Case cases[] = {
        // A direct await names the instruction the graph lists; an inner sequence names its own node.
        {"awaiting an instruction", std::make_unique<Nest>(&log, std::make_shared<Step>(&log, "y", 1, Ending::Fails)),
         "Nest on Guard: y failed"},
        {"awaiting a sequence", std::make_unique<Nest>(&log, inner), "Step y on Guard: y failed"},
    };
    // Not const, because each nest is moved out of its case into the trigger.
    for (Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        log.clear();
        sink.Clear();
        ScriptTrigger& trigger = Trigger(Steps(std::move(c.nest), std::make_unique<Step>(&log, "after")));
        trigger.Execute();
        // Four frames are more than either case needs, one for the single step and two for the
        // sequence, so "nest end" or "after" would have had time to show up.
        for (int i = 0; i < 4; ++i)
            EXPECT_NO_THROW(runtime.Advance(0.1));
        EXPECT_EQ(std::count(log.begin(), log.end(), "nest end"), 0);
        EXPECT_EQ(std::count(log.begin(), log.end(), "after start"), 0);
        EXPECT_EQ(Errors(), std::vector<std::string>{c.line});
        EXPECT_FALSE(trigger.IsExecuting());
        runtime.GetScene().Destroy(trigger);
        runtime.Advance(0.1);
    }
}

TEST_F(ScriptErrors, DestroyingARunWaitingInsideNestedInstructionsFreesIt)
{
    auto inner = std::make_shared<InstructionSequence>();
    // Step x would fail on its third frame. The guard is destroyed after the first, and the four
    // frames that follow would bring the error out if the run were still alive.
    inner->Add(std::make_unique<Step>(&log, "x", 3, Ending::Fails));
    Trigger(Steps(std::make_unique<Nest>(&log, inner))).Execute();
    runtime.Advance(0.1);
    // The trigger, the nest and its sequence count as one running routine, since the inner tasks
    // are awaited and not started on their own.
    EXPECT_EQ(runtime.GetRoutines().GetRunningCount(), 1u);
    runtime.GetScene().Destroy(guard);
    for (int i = 0; i < 4; ++i)
        runtime.Advance(0.1);
    EXPECT_EQ(runtime.GetRoutines().GetRunningCount(), 0u);
    EXPECT_TRUE(Errors().empty());
}

// Waits a frame first, so that the error arises inside Advance and not inside Start.
Task FailsOutsideAGraph()
{
    co_await NextFrame();
    FailInstruction("not in a graph");
}

TEST_F(ScriptErrors, AnErrorFromARoutineOfItsOwnIsLoggedNotThrown)
{
    // The guard is given as the routine's owner. No instruction is there to be named, so the log
    // line is expected to name the owner in quotes; only parts of the text are checked.
    runtime.GetRoutines().Start(FailsOutsideAGraph(), &guard);
    EXPECT_NO_THROW(runtime.Advance(0.1));
    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_NE(Errors()[0].find("'Guard'"), std::string::npos);
    EXPECT_NE(Errors()[0].find("not in a graph"), std::string::npos);
}

} // namespace
} // namespace vigil
