/*
 * Checks how a sequence decides which instruction comes next and how a set of conditions combines
 * its results. Every instruction gets a SequenceStep through which it can jump by an offset,
 * restart or stop; the offset counts from its own index and is 1 unless changed. Steer takes its
 * offsets from a list and logs each visit, so a walk can be compared as a list of "name@index"
 * texts. Further tests cover empty slots, two runs sharing one node, and the And and Or modes with
 * empty slots among the conditions.
 */
#include "platform/runtime/Runtime.h"
#include "platform/scripting/BuiltinNodes.h"
#include "platform/scripting/BuiltinSources.h"
#include "platform/scripting/SequenceComponent.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace vigil
{
namespace
{

constexpr std::int32_t STOP = SequenceStep::STOP;

// Notes "<name>@<index>" at each visit and steers by the next offset of its list (1 once it runs out).
class Steer : public Cloneable<Steer, InstructionNode>
{
public:
    Steer(std::vector<std::string>* log, std::string name, std::vector<std::int32_t> offsets)
        : m_Log(log), m_Name(std::move(name)), m_Offsets(std::move(offsets))
    {
    }
    VIGIL_NODE_INFO("Steer", "Test/Steer", "")
    Task Run(ScriptArgs) override { co_return; }
    // The sequence enters through this method and not through Run, which is why Run can be empty
    // here.
    Task RunInSequence(ScriptArgs, SequenceStep& step) override
    {
        m_Log->push_back(m_Name + "@" + std::to_string(step.Index()));
        EXPECT_EQ(step.NextOffset(), 1); // every visit starts at the next instruction
        // With the list {0} the first visit sets offset 0 and a repeats; the second visit finds
        // the list used up, leaves the offset at 1 and the walk goes on to b.
        if (m_Visits < m_Offsets.size())
            step.SetNextOffset(m_Offsets[m_Visits]);
        ++m_Visits;
        co_return;
    }

private:
    std::vector<std::string>* m_Log;
    std::string m_Name;
    std::vector<std::int32_t> m_Offsets;
    // Counted in the node and not per run, so a table case needs new nodes to start from the first
    // offset again.
    std::size_t m_Visits = 0;
};

struct StepCase
{
    const char* what;
    std::vector<std::vector<std::int32_t>> offsets; // per instruction a, b, c
    std::vector<std::string> visits;
};

TEST(SequenceSteps, InstructionsSteerTheWalk)
{
    // With three instructions the valid indices are 0 to 2. From c at 2 an offset of -2 lands on 0
    // and restarts the walk, while 5 from a, or -2 from b at 1, lands outside and ends it quietly.
    // INT32_MIN checks that the same holds at the edge of the offset's type.
    const std::vector<StepCase> cases = {
        {"one after another", {{}, {}, {}}, {"a@0", "b@1", "c@2"}},
        {"jump forward", {{2}, {}, {}}, {"a@0", "c@2"}},
        {"jump back", {{}, {}, {-1}}, {"a@0", "b@1", "c@2", "b@1", "c@2"}},
        {"repeat itself", {{0}, {}, {}}, {"a@0", "a@0", "b@1", "c@2"}},
        {"restart at the first", {{}, {}, {-2}}, {"a@0", "b@1", "c@2", "a@0", "b@1", "c@2"}},
        {"stop the rest", {{}, {STOP}, {}}, {"a@0", "b@1"}},
        {"stop even when jumped to", {{2}, {}, {STOP}}, {"a@0", "c@2"}},
        {"past the end", {{5}, {}, {}}, {"a@0"}},
        {"before the first", {{}, {-2}, {}}, {"a@0", "b@1"}},
        {"the largest negative", {{}, {INT32_MIN}, {}}, {"a@0", "b@1"}},
    };
    for (const StepCase& c : cases)
    {
        Runtime runtime{1};
        std::vector<std::string> log;
        InstructionSequence sequence;
        const char* names[] = {"a", "b", "c"};
        for (std::size_t i = 0; i < 3; ++i)
            sequence.Add(std::make_unique<Steer>(&log, names[i], c.offsets[i]));
        // Steer does not wait, so the whole walk is done when Start returns and the log can be
        // compared without advancing a frame.
        runtime.GetRoutines().Start(sequence.Run(ScriptArgs()));
        EXPECT_EQ(log, c.visits) << c.what;
    }
}

TEST(SequenceSteps, AnEmptySlotIsPassedOverAndIndicesCountIt)
{
    Runtime runtime{1};
    std::vector<std::string> log;
    InstructionSequence sequence;
    sequence.Add(std::make_unique<Steer>(&log, "a", std::vector<std::int32_t>{}));
    // The null slot keeps index 1, so c sits at 2 and its offset of -2 leads back to a. If empty
    // slots were left out of the count, c would be at 1 and the jump would end before the first
    // instruction.
    sequence.Add(nullptr);
    sequence.Add(std::make_unique<Steer>(&log, "c", std::vector<std::int32_t>{-2}));
    runtime.GetRoutines().Start(sequence.Run(ScriptArgs()));
    EXPECT_EQ(log, (std::vector<std::string>{"a@0", "c@2", "a@0", "c@2"}));
}

// Waits a frame, then restarts the run for a target named "Again" once and stops it for others.
class WaitThenSteer : public Cloneable<WaitThenSteer, InstructionNode>
{
public:
    explicit WaitThenSteer(std::vector<std::string>* log) : m_Log(log) {}
    VIGIL_NODE_INFO("Wait Then Steer", "Test/Wait Then Steer", "")
    Task Run(ScriptArgs) override { co_return; }
    // Sets the next step after a wait, when another run may have entered the same node; this works
    // only if each run has a step of its own.
    Task RunInSequence(ScriptArgs args, SequenceStep& step) override
    {
        std::vector<std::string>* log = m_Log;
        const std::string who = args.GetTarget()->GetName();
        co_await NextFrame();
        log->push_back(who + "@" + std::to_string(step.Index()));
        // The flag belongs to the node and is shared by its runs, but only the run for "Again"
        // reads or sets it. It limits that run to one restart, without which it would go round
        // forever.
        if (who == "Again" && !m_Restarted)
        {
            m_Restarted = true;
            step.Restart();
        }
        else
            step.Stop();
    }

private:
    std::vector<std::string>* m_Log;
    bool m_Restarted = false;
};

TEST(SequenceSteps, OverlappingRunsOfOneNodeSteerApart)
{
    Runtime runtime{1};
    std::vector<std::string> log;
    std::vector<std::string> before; // the first instruction's visits, not looked at
    SceneObject& holder = runtime.GetScene().CreateObject("Holder");
    SceneObject& again = runtime.GetScene().CreateObject("Again");
    SceneObject& once = runtime.GetScene().CreateObject("Once");
    auto& sequence = holder.AddConfiguredComponent<SequenceComponent>([&](SequenceComponent& s) {
        s.m_Sequence.Add(std::make_unique<Steer>(&before, "first", std::vector<std::int32_t>{}));
        s.m_Sequence.Add(std::make_unique<WaitThenSteer>(&log));
        s.m_Sequence.Add(std::make_unique<Steer>(&log, "never", std::vector<std::int32_t>{}));
    });
    sequence.Start(ScriptArgs(holder, &again));
    runtime.Advance(0.1); // the first run waits inside the shared node when the second starts
    // The run for "Again" has been through the node once by now and waits in it a second time. In
    // the next frame it logs its second visit and stops, then the run for "Once" logs its only
    // one. A step shared between them would mix up the restart and the stops.
    sequence.Start(ScriptArgs(holder, &once));
    for (int i = 0; i < 4; ++i)
        runtime.Advance(0.1);
    EXPECT_EQ(log, (std::vector<std::string>{"Again@1", "Again@1", "Once@1"}));
    EXPECT_FALSE(sequence.IsRunning());
}

// One set of conditions with the result expected from Check.
struct ModeCase
{
    ConditionMode mode;
    std::vector<int> conditions; // 1 passes, 0 fails, -1 an empty slot
    bool passes;
};

TEST(ConditionSets, AndNeedsEveryConditionOrNeedsOne)
{
    using enum ConditionMode;
    // An empty slot counts neither as passed nor as failed: Or with {-1, 0} fails because the one
    // real condition fails, while Or with {-1} passes like a set with no conditions at all.
    const std::vector<ModeCase> cases = {
        {And, {}, true},     {Or, {}, true},      {And, {1, 1}, true},  {And, {1, 0}, false},
        {Or, {0, 1}, true},  {Or, {0, 0}, false}, {Or, {-1}, true},     {Or, {-1, 0}, false},
        {And, {-1, 1}, true}, {Or, {-1, 1}, true},
    };
    for (const ModeCase& c : cases)
    {
        ConditionSet set;
        set.m_Mode = c.mode;
        for (int v : c.conditions)
        {
            if (v < 0)
            {
                set.Add(nullptr);
                continue;
            }
            auto condition = std::make_unique<ConditionBool>();
            condition->m_Value = ConstantBool(v == 1);
            set.Add(std::move(condition));
        }
        // Builds a label such as "Or -1 0", so that a failure tells which row of the table it came
        // from.
        std::string shown = c.mode == And ? "And" : "Or";
        for (int v : c.conditions)
            shown += " " + std::to_string(v);
        EXPECT_EQ(set.Check(ScriptArgs()), c.passes) << shown;
    }
}

} // namespace
} // namespace vigil
