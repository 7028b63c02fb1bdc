/*
 * Checks the number switch, from reading a case's text and preparing the number to choosing the
 * branch, and then the node that looks for a string in a list. The first two tests call the
 * switch's static functions directly and need no world. The others run whole nodes to their end in
 * a game world and read the outcome from counters or from a global variable.
 */
#include "GameFixture.h"

#include "game/nodes/SwitchNodes.h"

#include <memory>

namespace vigil::game
{
namespace
{

using testing_support::CountRuns;
using Switches = testing_support::GameWorld;

TEST(NumberSwitch, CaseTextsMatchNumbersAndRanges)
{
    struct Case
    {
        const char* text;
        double value;
        bool match;
    };
    // Commas separate entries, and a range includes both ends and the fractions between, so 9.5 is
    // in 8-10. A range written backwards matches nothing. A minus sign always splits, so "-3" is
    // not the number -3, and "2-4-9" is read as 2 to 4: 3 matches and 6 does not. A semicolon does
    // not separate, and "1,000" is the two entries 1 and 000.
    const Case cases[] = {
        {"1,2,3", 2, true},     {"1,2,3", 4, false},      {"5-10", 7, true},        {"8-10", 8, true},
        {"8-10", 9.5, true},    {"8-10", 10, true},       {"8-10", 10.5, false},    {"10-8", 9, false},
        {" 4 , 6 ", 4, true},   {" 4 , 6 ", 6, true},     {"4;6", 4, false},        {"4;6", 6, false},
        {"-3", -3, false},      {"1.5", 1.5, true},       {"1,,2", 2, true},        {"", 0, false},
        {"1e1", 10, true},      {"1,000", 1000, false},   {"inf", INFINITY, false}, {"0x10", 16, false},
        {"2-4-9", 3, true},     {"2-4-9", 6, false},      {"a-5", 3, false},        {"+2", 2, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(InstructionNumberSwitchFloat::IsMatch(c.value, c.text), c.match) << '"' << c.text << "\" " << c.value;
}

TEST(NumberSwitch, TheNumberIsFlooredOrRoundedHalfToEven)
{
    struct Case
    {
        double value;
        bool asInteger;
        double decimals;
        double prepared;
    };
    // Flooring goes towards minus infinity, so -0.5 becomes -1. Ties in rounding go to the even
    // digit: 2.5 gives 2, 3.5 gives 4, 1.25 gives 1.2. A negative or NaN count of decimals acts as
    // 0, and a count of 99 leaves the value as it was.
    const Case cases[] = {{7.9, true, 0, 7},    {-0.5, true, 0, -1}, {2.5, false, 0, 2},    {3.5, false, 0, 4},
                          {1.25, false, 1, 1.2}, {1.35, false, 1, 1.4}, {1.2345, false, -1, 1}, {1.2345, false, NAN, 1},
                          {1.23456, false, 99, 1.23456}};
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(InstructionNumberSwitchFloat::Prepare(c.value, c.asInteger, c.decimals), c.prepared)
            << c.value << " " << c.asInteger << " " << c.decimals;
}

TEST_F(Switches, TheFirstMatchingCaseRunsElseTheDefault)
{
    int first = 0, second = 0, fallback = 0;
    InstructionNumberSwitchFloat node;
    InstructionNumberSwitchFloat::NumberCase one;
    one.Numbers = "1,2,3";
    one.Actions.Add(std::make_unique<CountRuns>(&first));
    InstructionNumberSwitchFloat::NumberCase two;
    two.Numbers = "2-10";
    two.Actions.Add(std::make_unique<CountRuns>(&second));
    // The list holds copies of the two cases, and the copied actions still count into the same
    // variables.
    node.m_Cases = {one, two};
    node.m_DefaultCase.Add(std::make_unique<CountRuns>(&fallback));
    // 2 is in both cases, and the earlier one takes it. 7.9 is floored to 7 and falls in 2-10. -4
    // matches neither and runs the default.
    for (const double x : {2.0, 7.9, -4.0})
    {
        node.m_Number = ConstantNumber(x);
        ASSERT_TRUE(RunToEnd(node));
    }
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(fallback, 1);
    EXPECT_EQ(node.m_Cases[1].name(), "Case 2-10:");
    EXPECT_EQ(node.Title(), "Switch (-4) [As Int]");
    node.m_UseAsInteger = false;
    EXPECT_EQ(node.Title(), "Switch (-4) [Round 2 Decimals]");
}

TEST_F(Switches, AStringIsLookedForInTheNodesListOrInAListText)
{
    struct Case
    {
        InstructionCheckGlobalStringInList::ListMode mode;
        const char* list;
        const char* text;
        bool found;
    };
    using Mode = InstructionCheckGlobalStringInList::ListMode;
    // The global text is split at semicolons and commas, its entries are trimmed and empty ones
    // dropped, so an empty string is not found even in "apple,,plum". Letter case counts in both
    // modes. The internal mode looks in the node's own list and not in the text.
    const Case cases[] = {
        {Mode::GlobalList, "apple; pear , plum", "pear", true},
        {Mode::GlobalList, "apple; pear , plum", " pear", false}, // the text itself is not trimmed
        {Mode::GlobalList, "apple,,plum", "", false},
        {Mode::GlobalList, "", "", false},
        {Mode::GlobalList, "Pear", "pear", false},
        {Mode::InternalList, "", "pear", true},
        {Mode::InternalList, "", "Pear", false},
    };
    for (const Case& c : cases)
    {
        InstructionCheckGlobalStringInList node;
        node.listMode = c.mode;
        node.stringList = {"apple", "pear"};
        node.globalListVariable = ConstantText(c.list);
        node.globalStringVariable = ConstantText(c.text);
        node.resultBool = BoolTarget::Make<SetBoolGlobalName>("found");
        // Starts as the opposite of the expected answer, so a node that wrote nothing would fail.
        SetGlobal("found", !c.found);
        ASSERT_TRUE(RunToEnd(node));
        EXPECT_EQ(VariableAsBool(Globals().Names().Get("found")), c.found) << c.list << " / " << c.text;
    }
}

} // namespace
} // namespace vigil::game
