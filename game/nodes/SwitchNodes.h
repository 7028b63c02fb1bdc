#pragma once
// Branching on numbers and texts: a switch whose cases are lists of numbers and ranges ("1,2,8-10"),
// and a check of whether a text is in a list of texts.
#include "platform/scene/Ref.h"
#include "platform/scripting/InstructionSequence.h"
#include "platform/scripting/Nodes.h"
#include "platform/scripting/SequenceComponent.h"
#include "platform/scripting/ValueSource.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vigil::game
{

class InstructionNumberSwitchFloat : public Cloneable<InstructionNumberSwitchFloat, InstructionNode>
{
public:
    // The most decimals a decimal-mode switch rounds to.
    static constexpr int MAX_DECIMALS = 10;

    struct NumberCase
    {
        // Single numbers (1,2,3), decimals (1.5), ranges (5-10), or both (1,2,8-10).
        std::string Numbers;
        InstructionSequence Actions;

        // The editor's label of the case: "Case " + Numbers + ":".
        std::string name() const { return "Case " + Numbers + ":"; }
        void Describe(FieldVisitor& v)
        {
            v("Numbers", Numbers);
            v("Actions", Actions);
        }
    };

    NumberSource m_Number;
    NumberSource m_RoundBy; // decimals in decimal mode; 2
    bool m_UseAsInteger = true;
    std::vector<NumberCase> m_Cases;
    InstructionSequence m_DefaultCase;

    InstructionNumberSwitchFloat();
    VIGIL_NODE_INFO("Number Switch (Float & Int Mode)", "Logic/Number Switch (Float & Int Mode)",
                    "Emulates switch/case statement in traditional code.\n"
                    "Executes actions based on a float value, supporting multiple numbers, ranges, and integer mode")
    VIGIL_NODE_PARAMETERS({"Number", "The float number to evaluate"},
                          {"Use as Integer", "If enabled, rounds the number before evaluation"},
                          {"Round By", "If in float mode, rounds the number to N decimal places"},
                          {"Cases", "Define number values, ranges, and their Actions"})
    void Describe(FieldVisitor& v) override
    {
        v("m_Number", m_Number);
        v("m_RoundBy", m_RoundBy);
        v("m_UseAsInteger", m_UseAsInteger);
        v("m_Cases", m_Cases);
        v("m_DefaultCase", m_DefaultCase);
    }
    std::string Title() const override;
    Task Run(ScriptArgs args) override;

    // Whether `value` matches one case text: a comma-separated list of numbers and "low-high" ranges
    // (both ends included), numbers written as the invariant culture writes them.
    static bool IsMatch(double value, std::string_view numberString);
    // The number the cases are compared with: floored in integer mode, else rounded half to even to
    // `decimals` (clamped to 0..MAX_DECIMALS; not a number or negative gives 0).
    static double Prepare(double value, bool asInteger, double decimals);
};

// Looks for each key of a list in a text and runs the sequence of the first key found (or of every
// key found), in list order.
class InstructionTextMatchAction : public Cloneable<InstructionTextMatchAction, InstructionNode>
{
public:
    struct TextAction
    {
        std::string name;                // the key looked for
        Ref<SequenceComponent> actions;  // run when found
        void Describe(FieldVisitor& v)
        {
            v("name", name);
            v("actions", actions);
        }
    };

    TextSource m_InText;            // "The input text we want to find matches in."
    bool m_UseCaseSensitive = false; // "Allow matching based on case."
    bool m_RunMultiMatches = false;  // "Allow running actions on each first match. (see notes)"
    bool WaitToComplete = true;      // "Allow waiting for each action to complete."
    std::vector<TextAction> m_CompareList; // "The list of strings with actions we want compare."

    InstructionTextMatchAction();
    VIGIL_NODE_INFO("Text Match Action", "Math/Text/Text Match Action",
                    "Check if text contains string in compare list and run associated action.\n"
                    "This will check the entire input string running on first found match.")
    VIGIL_NODE_PARAMETERS({"In Text", "The input text we want to check"},
                          {"Use Case Sensitive", "Does it have to match case"},
                          {"Run Multiple Actions", "Allows running multiple actions based on text matches."},
                          {"Wait To Complete", "Wait to finish the found action"},
                          {"Compare List", "The list of text we want to match and associated action to run when found."})
    void Describe(FieldVisitor& v) override
    {
        v("m_InText", m_InText);
        v("m_UseCaseSensitive", m_UseCaseSensitive);
        v("m_RunMultiMatches", m_RunMultiMatches);
        v("WaitToComplete", WaitToComplete);
        v("m_CompareList", m_CompareList);
    }
    Task Run(ScriptArgs args) override;
};

class InstructionCheckGlobalStringInList : public Cloneable<InstructionCheckGlobalStringInList, InstructionNode>
{
public:
    enum class ListMode : std::int32_t
    {
        InternalList = 0,
        GlobalList = 1,
    };

    ListMode listMode = ListMode::InternalList;
    std::vector<std::string> stringList;
    TextSource globalStringVariable; // the text looked for
    TextSource globalListVariable;   // a text holding the list, in GlobalList mode
    BoolTarget resultBool;

    InstructionCheckGlobalStringInList();
    VIGIL_NODE_INFO("Global String Liste İçinde Var mı?", "Custom/Liste/Global String Kontrol",
                    "Bir string listesi içinde, global bir string variable'ın değeri olup olmadığını kontrol eder ve "
                    "sonucu bir bool property'e kaydeder.")
    void Describe(FieldVisitor& v) override
    {
        v("listMode", listMode);
        v("stringList", stringList);
        v("globalStringVariable", globalStringVariable);
        v("globalListVariable", globalListVariable);
        v("resultBool", resultBool);
    }
    std::string Title() const override;
    Task Run(ScriptArgs args) override;

    // Whether `list` (pieces between "," and ";", trimmed, empty ones dropped) holds exactly `text`.
    static bool InTextList(std::string_view list, std::string_view text);
};

} // namespace vigil::game
