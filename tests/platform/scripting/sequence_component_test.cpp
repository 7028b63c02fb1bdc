/*
 * Checks the component that holds an instruction sequence for others to start or await. Its one
 * instruction logs the names of self and target, waits a frame and logs again, which shows for
 * whom a run acts and whether it got to its end. The tests cover overlapping runs, disabling the
 * component in the middle of a run, and a routine that awaits the sequence.
 */
#include "platform/runtime/Runtime.h"
#include "platform/scripting/SequenceComponent.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vigil
{
namespace
{

// Notes who it ran for, waits a frame, then notes that it ended.
class StepInstruction : public Cloneable<StepInstruction, InstructionNode>
{
public:
    explicit StepInstruction(std::vector<std::string>* log = nullptr) : m_Log(log) {}
    VIGIL_NODE_INFO("Step", "Test/Step", "")
    Task Run(ScriptArgs args) override
    {
        // The log pointer and the names are copied into the coroutine's frame, so nothing after
        // the wait reads the node or the arguments.
        std::vector<std::string>* log = m_Log;
        const std::string who = args.GetSelf()->GetName() + ">" + args.GetTarget()->GetName();
        log->push_back(who + " start");
        co_await NextFrame();
        log->push_back(who + " end");
    }

private:
    std::vector<std::string>* m_Log;
};

struct Sequences : testing::Test
{
    Runtime runtime{1};
    std::vector<std::string> log;
    SceneObject& vault = runtime.GetScene().CreateObject("Vault");
    SceneObject& guard = runtime.GetScene().CreateObject("Guard");
    SequenceComponent& sequence = vault.AddConfiguredComponent<SequenceComponent>(
        [this](SequenceComponent& s) { s.m_Sequence.Add(std::make_unique<StepInstruction>(&log)); });
};

TEST_F(Sequences, StartedRunsBelongToTheObjectAndMayOverlap)
{
    EXPECT_TRUE(sequence.Start());
    // Without arguments the vault is both self and target; with only a self given, the target is
    // that same object, hence "Guard>Guard".
    EXPECT_TRUE(sequence.Start(ScriptArgs(guard)));
    EXPECT_TRUE(sequence.IsRunning());
    runtime.Advance(0.1);
    EXPECT_FALSE(sequence.IsRunning());
    const std::vector<std::string> expected = {"Vault>Vault start", "Guard>Guard start", "Vault>Vault end", "Guard>Guard end"};
    EXPECT_EQ(log, expected);
}

TEST_F(Sequences, DisablingEndsItsRunsAndADisabledOneStartsNothing)
{
    sequence.Start();
    // The run is waiting at this point; disabling ends it, so its "end" note does not appear after
    // the next frame.
    sequence.SetEnabled(false);
    runtime.Advance(0.1);
    EXPECT_FALSE(sequence.Start());
    EXPECT_EQ(log, std::vector<std::string>{"Vault>Vault start"});
}

TEST_F(Sequences, ARunIsAwaitedByAnotherRoutine)
{
    // The lambda captures nothing, so the coroutine does not depend on the closure object; what
    // its reference parameters refer to lives in the fixture.
    const auto caller = [](const SequenceComponent& s, SceneObject& self, std::vector<std::string>& out) -> Task {
        co_await s.Run(ScriptArgs(self, &self));
        out.push_back("caller resumed");
    };
    // The routine is owned by the vault but passes the guard in its arguments, and the log follows
    // the arguments.
    runtime.GetRoutines().Start(caller(sequence, guard, log), &vault);
    runtime.Simulate(0.2, 0.1);
    const std::vector<std::string> expected = {"Guard>Guard start", "Guard>Guard end", "caller resumed"};
    EXPECT_EQ(log, expected);
}

} // namespace
} // namespace vigil
