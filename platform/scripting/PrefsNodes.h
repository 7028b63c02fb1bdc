#pragma once
// Keeping a number in the prefs store (a runtime service a game or `vigil run` puts in) so that it
// is there at the next launch: a timer's seconds left and the time it was last counted, a setting.
#include "platform/scripting/Nodes.h"
#include "platform/scripting/ValueSource.h"

#include <string>

namespace vigil
{

class InstructionPrefsSetNumber : public Cloneable<InstructionPrefsSetNumber, InstructionNode>
{
public:
    TextSource m_Key;
    NumberSource m_Value;
    bool m_AsInteger = true; // a whole number (rounded down, within 32 bits), else a float

    InstructionPrefsSetNumber();
    VIGIL_NODE_INFO("Set Prefs Number", "Settings/Set Prefs Number",
                    "Keeps a number under a key of the prefs store and writes the store to disk")
    void Describe(FieldVisitor& v) override
    {
        v("m_Key", m_Key);
        v("m_Value", m_Value);
        v("m_AsInteger", m_AsInteger);
    }
    std::string Title() const override { return "Set Prefs " + m_Key.ToString() + " = " + m_Value.ToString(); }
    // Ends with an error without a store, for a value that is not a number, and when the store
    // cannot be written (the value is then kept for this run only).
    Task Run(ScriptArgs args) override;
};

} // namespace vigil
