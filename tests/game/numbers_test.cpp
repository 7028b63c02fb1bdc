/*
 * Runs number nodes to completion and compares what each leaves in a named global variable with a
 * table of cases. Inputs are constants built anew for each case. Results come back through the
 * Number and Text helpers, with the log and the runtime's NumberFormat culture as the other state
 * involved.
 */
#include "GameFixture.h"

#include "game/nodes/NumberNodes.h"
#include "platform/app/Log.h"

#include <climits>
#include <set>

namespace vigil::game
{
namespace
{

using NumberNodes = testing_support::GameWorld;

TEST_F(NumberNodes, RandomNumbersIncludeBothBounds)
{
    RecordingLogSink log;
    runtime.GetLog().SetSink(&log);
    struct Case
    {
        int min, max;
        std::set<double> expected;
    };
    // The upper bound is inclusive, so the last case sits where computing max + 1 in int would
    // overflow.
    const Case cases[] = {{1, 5, {1, 2, 3, 4, 5}}, {3, 3, {3}}, {INT_MAX - 1, INT_MAX, {INT_MAX - 1.0, INT_MAX}}};
    for (const Case& c : cases)
    {
        RandomNumberGen node;
        node.minValue = IntegerSource::Make<GetIntegerConstant>(c.min);
        node.maxValue = IntegerSource::Make<GetIntegerConstant>(c.max);
        node.storeNumber = GlobalNumberTarget("n");
        std::set<double> seen;
        // With five equally likely values, the chance that 200 draws miss one is about 5 x
        // 0.8^200, or 2e-19.
        for (int i = 0; i < 200; ++i)
        {
            ASSERT_TRUE(RunToEnd(node));
            seen.insert(Number("n"));
        }
        EXPECT_EQ(seen, c.expected) << c.min << ".." << c.max;
    }
    ASSERT_FALSE(log.Entries().empty());
    // The cast drops the decimals that std::to_string would add for a double.
    EXPECT_EQ(log.Entries().back().text, "Generated random number: " + std::to_string(static_cast<long long>(Number("n"))));
}

TEST_F(NumberNodes, RoundingGoesHalfToEven)
{
    struct Case
    {
        double number, scalar, rounded;
    };
    // 0.25 x 10 is 2.5 and goes down to 2, while 0.35 x 10 is 3.5 and goes up to 4.
    for (const Case c : {Case{0.25, 10, 2}, Case{0.35, 10, 4}, Case{-0.25, 10, -2}, Case{1.26, 10, 13}, Case{7, 1, 7}})
    {
        InstructionRoundNumberToInt node;
        node.m_number = ConstantNumber(c.number);
        node.m_scalar = ConstantNumber(c.scalar);
        node.m_store = GlobalNumberTarget("r");
        ASSERT_TRUE(RunToEnd(node));
        EXPECT_DOUBLE_EQ(Number("r"), c.rounded) << c.number << " x " << c.scalar;
    }
}

TEST_F(NumberNodes, NumbersBecomeTextsInTheGeneralForm)
{
    struct Case
    {
        double number;
        const char* text;
    };
    const Case cases[] = {{0.1, "0.1"}, {12, "12"}, {-3.5, "-3.5"}, {1.0 / 3.0, "0.333333333333333"},
                          {1e21, "1E+21"}, {1e-5, "1E-05"}, {NAN, "NaN"}};
    for (const Case& c : cases)
    {
        InstructionNumberToText node;
        node.m_Number = ConstantNumber(c.number);
        node.m_Text = GlobalTextTarget("t");
        ASSERT_TRUE(RunToEnd(node));
        EXPECT_EQ(Text("t"), c.text);
    }
    // The culture belongs to the runtime, so it changes after the cases that expect a point.
    NumberCulture comma;
    comma.decimalSeparator = ",";
    runtime.Service<NumberFormat>().SetCulture(comma);
    InstructionNumberToText node;
    node.m_Number = ConstantNumber(2.5);
    node.m_Text = GlobalTextTarget("t");
    ASSERT_TRUE(RunToEnd(node));
    EXPECT_EQ(Text("t"), "2,5");
}

} // namespace
} // namespace vigil::game
