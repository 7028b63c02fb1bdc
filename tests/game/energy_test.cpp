/*
 * Checks the nodes that watch a number for changes and the one that adds to a cooldown, by setting
 * variables and calling Check or RunToEnd directly. The watching nodes compare with a remembered
 * value that is kept outside the node instance, so the order of checks matters: the first one
 * records, and a later one reports a change and consumes it. Separate node classes, and local
 * variables on separate objects, keep separate memories.
 */
#include "GameFixture.h"

#include "game/nodes/EnergyNodes.h"
#include "platform/scripting/RememberedValues.h"
#include "platform/scripting/ScriptError.h"

namespace vigil::game
{
namespace
{

using testing_support::CountRuns;
using EnergyNodes = testing_support::GameWorld;

TEST_F(EnergyNodes, AChangeIsReportedOnceAndTheFirstCheckOnlyRecords)
{
    ConditionEnergyChanged rose;
    rose.m_EnergyVariable = GlobalNumber("energy");
    rose.m_ChangeType = ConditionEnergyChanged::ChangeType::Increased;
    ConditionVariableValueChanged fell;
    fell.m_Variable = GlobalNumber("energy");
    fell.m_ChangeType = ValueChangeType::Decreased;
    struct Step
    {
        double energy;
        bool rose, fell;
    };
    // The 10 is only recorded, 12 is a rise from it, and the second 12 shows that the rise was
    // used up. The 5 is a fall of 7, which only the second node reports.
    const Step steps[] = {{10, false, false}, {12, true, false}, {12, false, false}, {5, false, true}, {5, false, false}};
    for (const Step& s : steps)
    {
        SetGlobal("energy", s.energy);
        // Both nodes watch the same variable and this one checks first; the other still sees the
        // fall to 5 because the two classes do not share a memory.
        EXPECT_EQ(rose.Check(args), s.rose) << s.energy;
        EXPECT_EQ(fell.Check(args), s.fell) << s.energy;
    }
}

TEST_F(EnergyNodes, NodesOfOneClassShareTheirRememberedValue)
{
    ConditionEnergyChanged a;
    a.m_EnergyVariable = GlobalNumber("energy");
    // Copied before any check, so what b knows at its first check can only come from the check
    // made by a.
    ConditionEnergyChanged b = a;
    SetGlobal("energy", 10.0);
    EXPECT_FALSE(a.Check(args));
    SetGlobal("energy", 8.0);
    EXPECT_TRUE(b.Check(args));  // whoever checks first consumes the change
    EXPECT_FALSE(a.Check(args));
}

TEST_F(EnergyNodes, ALocalVariableOnTwoObjectsIsTwoWatchedNumbers)
{
    SceneObject& other = runtime.GetScene().CreateObject("Other");
    // The name is looked up on the object the arguments carry, so one condition reads 10 through
    // args and 4 through otherArgs.
    auto local = [] {
        auto kind = std::make_unique<GetDecimalLocalName>();
        kind->m_Variable.m_Name = "energy";
        return NumberSource(std::move(kind));
    };
    ConditionEnergyChanged fell;
    fell.m_EnergyVariable = local();
    self.AddComponent<LocalNameVariables>().m_Variables.Set("energy", 10.0);
    other.AddComponent<LocalNameVariables>().m_Variables.Set("energy", 4.0);
    const ScriptArgs otherArgs(runtime, &other, &other);
    EXPECT_FALSE(fell.Check(args));
    EXPECT_FALSE(fell.Check(otherArgs)); // not a fall from 10: its own first check
    self.GetComponent<LocalNameVariables>()->m_Variables.Set("energy", 9.0);
    EXPECT_TRUE(fell.Check(args));
    EXPECT_FALSE(fell.Check(otherArgs));
}

TEST_F(EnergyNodes, TheDifferenceOfTwoNumbersIsWatched)
{
    ConditionCompareVariableChange change;
    change.m_FirstVariable = GlobalNumber("a");
    change.m_SecondVariable = GlobalNumber("b");
    change.m_ChangeType = ConditionCompareVariableChange::ChangeType::Increased;
    struct Step
    {
        double a, b;
        bool increased;
    };
    // The differences are 3, 3, 5 and 3. Both numbers rising by 2 is no change, and the drop back
    // to 3 is not reported because only increases are asked for.
    const Step steps[] = {{5, 2, false}, {7, 4, false}, {9, 4, true}, {9, 6, false}};
    for (const Step& s : steps)
    {
        SetGlobal("a", s.a);
        SetGlobal("b", s.b);
        EXPECT_EQ(change.Check(args), s.increased) << s.a << " - " << s.b;
    }
}

TEST_F(EnergyNodes, ChangeActionsRunOnlyTheChosenDirectionAndRecordAfterwards)
{
    int increased = 0;
    int decreased = 0;
    InstructionEnergyChangeActions actions;
    actions.m_EnergyVariable = GlobalNumber("energy");
    actions.m_OnIncreased.Reset(std::make_unique<CountRuns>(&increased));
    actions.m_OnDecreased.Reset(std::make_unique<CountRuns>(&decreased));
    SetGlobal("energy", 10.0);
    ASSERT_TRUE(RunToEnd(actions));
    SetGlobal("energy", 4.0); // falls, but only rises are watched: runs nothing, records 4
    ASSERT_TRUE(RunToEnd(actions));
    // Compared with the recorded 4 this is a rise. Had the fall not been recorded, 6 would be
    // below 10 and the increased count would stay 0.
    SetGlobal("energy", 6.0);
    ASSERT_TRUE(RunToEnd(actions));
    EXPECT_EQ(increased, 1);
    EXPECT_EQ(decreased, 0);
}

// Ends with an error the first `failures` times it runs.
class FailingRuns : public Cloneable<FailingRuns, InstructionNode>
{
public:
    // Points to a counter owned by the test, so copies of this node would count together; it has
    // to be set before Run and outlive the node.
    int* runs = nullptr;
    int failures = 0;
    VIGIL_NODE_INFO("Failing", "Test/Failing", "")
    Task Run(ScriptArgs) override
    {
        // The count goes up on failing runs too. With failures at 1, the first run compares 0 < 1
        // and fails, the second compares 1 < 1 and succeeds.
        if ((*runs)++ < failures)
            FailInstruction("not now");
        co_return;
    }
};

TEST_F(EnergyNodes, AChangeWhoseActionFailedIsSeenAgain)
{
    int runs = 0;
    InstructionEnergyChangeActions actions;
    actions.m_EnergyVariable = GlobalNumber("energy");
    auto failing = std::make_unique<FailingRuns>();
    failing->runs = &runs;
    failing->failures = 1;
    actions.m_OnIncreased.Reset(std::move(failing));
    SetGlobal("energy", 1.0);
    ASSERT_TRUE(RunToEnd(actions)); // records 1
    SetGlobal("energy", 2.0);
    RunToEnd(actions);              // the action fails: 2 is not recorded
    ASSERT_TRUE(RunToEnd(actions)); // so the rise is seen again
    EXPECT_EQ(runs, 2);
    ASSERT_TRUE(RunToEnd(actions)); // recorded now: nothing more
    EXPECT_EQ(runs, 2);
}

TEST_F(EnergyNodes, CooldownAddsClampsAndStartsItsTimerWhenItBegins)
{
    struct Case
    {
        const char* name;
        double before, amount, max;
        double after;
        bool timer;
    };
    // A maximum of 0 means no limit: 12 + 30 gives 42. Otherwise the sum is cut, so 25 + 30 = 55
    // becomes 40. The timer starts from 0, and also when a full 30 is cut back to 30, but not when
    // 20 stays at a maximum of 20.
    const Case cases[] = {
        {"from 0", 0, 30, 0, 30, true},
        {"running", 12, 30, 0, 42, false},
        {"clamped", 25, 30, 40, 40, false},
        {"max equal to the amount restarts each call", 30, 30, 30, 30, true},
        // Taken literally, a maximum below the amount would never start the timer.
        {"from 0 with a maximum below the amount", 0, 30, 20, 20, true},
        {"running with a maximum below the amount", 20, 30, 20, 20, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        int timers = 0;
        InstructionEnergyDecreaseCooldown cooldown;
        cooldown.m_CooldownVariable = GlobalNumberTarget("cooldown");
        cooldown.m_StartTimerInstruction.Reset(std::make_unique<CountRuns>(&timers));
        cooldown.m_Amount = c.amount;
        cooldown.m_MaxAmount = c.max;
        SetGlobal("cooldown", c.before);
        ASSERT_TRUE(RunToEnd(cooldown));
        EXPECT_DOUBLE_EQ(Number("cooldown"), c.after);
        EXPECT_EQ(timers, c.timer ? 1 : 0);
    }
}

} // namespace
} // namespace vigil::game
