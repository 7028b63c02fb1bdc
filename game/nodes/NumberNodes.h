#pragma once
// Small number instructions that graphs use around the coin counter: a random whole number into a
// variable, a number into a text, and a scaled number rounded to a whole one.
#include "platform/app/NumberFormat.h"
#include "platform/scripting/Nodes.h"
#include "platform/scripting/ValueSource.h"

#include <string>

namespace vigil::game
{

class RandomNumberGen : public Cloneable<RandomNumberGen, InstructionNode>
{
public:
    IntegerSource minValue;
    IntegerSource maxValue;
    NumberTarget storeNumber;

    RandomNumberGen();
    VIGIL_NODE_INFO("Generate Random Number", "Custom/Random",
                    "Generates a random integer between two specified values (inclusive) and stores it in a variable")
    void Describe(FieldVisitor& v) override
    {
        v("minValue", minValue);
        v("maxValue", maxValue);
        v("storeNumber", storeNumber);
    }
    std::string Title() const override
    {
        return "Store random number between " + minValue.ToString() + " and " + maxValue.ToString();
    }
    Task Run(ScriptArgs args) override;
};

class InstructionNumberToText : public Cloneable<InstructionNumberToText, InstructionNode>
{
public:
    NumberSource m_Number;
    TextTarget m_Text;

    InstructionNumberToText();
    VIGIL_NODE_INFO("Number To Text", "Math/Text/Number To Text", "Converts number value to string value")
    VIGIL_NODE_PARAMETERS({"Number", "The numeric value to convert"}, {"Text", "The string object to save the result to"})
    void Describe(FieldVisitor& v) override
    {
        v("m_Number", m_Number);
        v("m_Text", m_Text);
    }
    std::string Title() const override { return "Convert number " + m_Number.ToString() + " to string " + m_Text.ToString(); }
    Task Run(ScriptArgs args) override;
};

class InstructionRoundNumberToInt : public Cloneable<InstructionRoundNumberToInt, InstructionNode>
{
public:
    NumberSource m_number;
    NumberSource m_scalar;
    NumberTarget m_store;

    InstructionRoundNumberToInt();
    VIGIL_NODE_INFO("Round Number To Int", "Math/Round Number To Int", "Round Number To Int")
    void Describe(FieldVisitor& v) override
    {
        v("m_number", m_number);
        v("m_scalar", m_scalar);
        v("m_store", m_store);
    }
    std::string Title() const override
    {
        return "Round " + m_number.ToString() + "x" + m_scalar.ToString() + " To " + m_store.ToString();
    }
    Task Run(ScriptArgs args) override;
};

// A double in the general form of up to 15 significant digits, in the runtime's number culture:
// 0.1 -> "0.1", 1e21 -> "1E+21", NaN -> "NaN".
std::string GeneralNumberText(const NumberFormat& numbers, double value);

} // namespace vigil::game
