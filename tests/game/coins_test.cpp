/*
 * Runs the coin-counting instruction against a label and checks the texts it shows, the time it
 * takes, its scale pop and its animator trigger. The fixture listens to the runtime's trace, so a
 * test sees the intermediate texts as well as the last one. A test sets a total with Integer or
 * Decimal and calls Count, which clears the recorded texts and advances time until the routine
 * ends. The counter remembers the value it last showed, so each run within a test starts where the
 * one before it stopped.
 */
#include "GameFixture.h"

#include "game/nodes/CoinNodes.h"
#include "platform/runtime/Trace.h"
#include "platform/scripting/Animator.h"
#include "platform/ui/Text.h"

#include <climits>
#include <string>
#include <vector>

namespace vigil::game
{
namespace
{

struct Coins : testing_support::GameWorld
{
    SceneObject& label = runtime.GetScene().CreateObject("Label");
    vigil::Text& text = label.AddComponent<vigil::Text>();
    InstructionAddCoinWithDeltaTime counter;
    std::vector<std::string> shown; // each new text of the label, in order
    int triggers = 0;

    void SetUp() override
    {
        counter.m_TextObject = &label;
        runtime.Service<Trace>().EventRecord.Add([this](const TraceEntry& e) {
            if (e.event == "EventText")
                shown.push_back(std::get<std::string>(e.fields[0].second));
            // Count clears the texts but not this number, so triggers add up over a whole test.
            if (e.event == "AnimatorTrigger")
                ++triggers;
        });
    }
    void Integer(int value) { counter.m_IntVariable = IntegerSource::Make<GetIntegerConstant>(value); }
    void Decimal(double value)
    {
        // Integer does not switch the type back, so after this call the counter stays on decimals
        // for the rest of the test.
        counter.m_VariableType = InstructionAddCoinWithDeltaTime::VariableType::Decimal;
        counter.m_DecimalVariable = ConstantNumber(value);
    }
    // Runs the counter to its end; the seconds it took, in frames of 1/100 s.
    double Count()
    {
        shown.clear();
        const RoutineId id = runtime.GetRoutines().Start(counter.Run(args), &self);
        int frames = 0;
        // The cap of 100000 frames, 1000 simulated seconds, turns a count that never ends into a
        // wrong duration instead of a hang.
        while (runtime.GetRoutines().IsRunning(id) && frames < 100000)
        {
            runtime.Advance(0.01);
            ++frames;
        }
        return frames / 100.0;
    }
};

TEST_F(Coins, TheFirstRunShowsTheTotalAtOnceAndLaterOnesCountUnitByUnit)
{
    Integer(10);
    EXPECT_LE(Count(), 0.01);
    EXPECT_EQ(shown, (std::vector<std::string>{"10"}));
    Integer(13);
    EXPECT_NEAR(Count(), 0.3, 0.02); // 100 ms after each unit
    // Three units give three texts, then the total is written once more at the end, hence the
    // second "13".
    EXPECT_EQ(shown, (std::vector<std::string>{"11", "12", "13", "13"}));
    EXPECT_EQ(counter.lastIntValue, 13);
    Integer(7);
    Count();
    EXPECT_EQ(shown, (std::vector<std::string>{"12", "11", "10", "9", "8", "7", "7"}));
    EXPECT_EQ(text.m_Text, "7");
}

TEST_F(Coins, DecimalsStepByWholeUnitsAndEndOnTheExactTotal)
{
    struct Case
    {
        float remembered;
        double total;
        std::vector<std::string> shown;
    };
    // The difference is rounded to a number of whole steps, then the exact total is written. From
    // 10.5 to 12 the 1.5 rounds to 2 steps, so 12.5 passes the total before 12 corrects it; from
    // 10 to 10.4 it rounds to no step at all.
    const Case cases[] = {
        {10.5f, 12, {"11.5", "12.5", "12"}},
        {10, 12.5, {"11", "12", "12.5"}}, // 2.5 units round to 2
        {10, 10.4, {"10.4"}},
        {3, 1.25, {"2", "1", "1.25"}},
    };
    for (const Case& c : cases)
    {
        // Writing the remembered value directly takes the place of an earlier run, so a case does
        // not count on from the previous case's total.
        counter.lastDecimalValue = c.remembered;
        Decimal(c.total);
        counter.m_Delay = 0.0f;
        Count();
        EXPECT_EQ(shown, c.shown) << c.remembered << " -> " << c.total;
    }
}

TEST_F(Coins, TheDelayIsWholeMillisecondsOfRealTimeAtLeastTen)
{
    Integer(0);
    Count();
    Integer(5);
    // 5 ms is raised to the minimum of 10 ms, so five units take 0.05 s.
    counter.m_Delay = 0.005f;
    EXPECT_NEAR(Count(), 0.05, 0.015);
    Integer(10);
    counter.m_Delay = 0.0f;
    EXPECT_LE(Count(), 0.01); // every step in one frame
    // Five units from 5 to 10, plus the closing write of the total.
    EXPECT_EQ(shown.size(), 6u);
    // Real time: a paused game counts on.
    runtime.GetTime().SetTimeScale(0.0);
    Integer(12);
    counter.m_Delay = 0.1f;
    EXPECT_NEAR(Count(), 0.2, 0.02);
}

TEST_F(Coins, APopGrowsBeforeCountingAndShrinksAfter)
{
    SceneObject& pop = runtime.GetScene().CreateObject("Pop");
    counter.m_EnableScaleAnimation = true;
    counter.m_ScaleTargetObject = &pop;
    // Linear easing keeps the scale proportional to the elapsed time, so the value after 15
    // frames, 0.15 s, can be predicted.
    counter.m_ScaleEasing = EasingCurve::Linear;
    counter.m_Delay = 0.0f;
    Integer(1);
    const RoutineId id = runtime.GetRoutines().Start(counter.Run(args), &self);
    for (int i = 0; i < 15; ++i)
        runtime.Advance(0.01);
    EXPECT_NEAR(pop.GetLocalScale().x, 1.1f, 0.02f); // halfway up
    while (runtime.GetRoutines().IsRunning(id))
        runtime.Advance(0.01);
    EXPECT_EQ(pop.GetLocalScale(), counter.m_ScaleFrom);
    EXPECT_EQ(shown, (std::vector<std::string>{"1"}));
}

TEST_F(Coins, AnAnimatorTriggerFiresOnEveryUnit)
{
    Animator& animator = label.AddComponent<Animator>();
    counter.m_Animator = &animator;
    counter.m_PlayAnimation = true;
    counter.m_Delay = 0.0f;
    Integer(0);
    Count();
    Integer(4);
    Count();
    // One trigger per unit from 0 to 4: neither the first run nor the closing write of the total
    // adds one.
    EXPECT_EQ(triggers, 4);
    // With an empty trigger name the two units from 4 to 6 are counted without firing anything.
    counter.m_AnimationTriggerName.clear();
    Integer(6);
    Count();
    EXPECT_EQ(triggers, 4);
}

TEST_F(Coins, ACountAcrossTheWhole32BitRangeGoesTheRightWay)
{
    // The distance from INT_MIN to INT_MAX does not fit in an int; a difference taken in 32 bits
    // would wrap and could send the count downwards.
    counter.lastIntValue = INT_MIN;
    Integer(INT_MAX);
    shown.clear();
    const RoutineId id = runtime.GetRoutines().Start(counter.Run(args), &self);
    // 0.35 s is enough for three texts at 100 ms each. The routine is then stopped by hand,
    // because the full count has over four billion units.
    for (int i = 0; i < 35; ++i)
        runtime.Advance(0.01);
    runtime.GetRoutines().Stop(id);
    ASSERT_GE(shown.size(), 3u);
    EXPECT_EQ(shown[0], std::to_string(INT_MIN + 1LL));
    EXPECT_EQ(shown[2], std::to_string(INT_MIN + 3LL));
}

} // namespace
} // namespace vigil::game
