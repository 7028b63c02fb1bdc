#pragma once
// Flow: a sequence run once for every element of a list, with a break condition, and a restart of
// the sequence an instruction stands in that cannot freeze the frame.
#include "platform/scripting/InstructionSequence.h"
#include "platform/scripting/ListVariableRef.h"
#include "platform/scripting/Nodes.h"

#include <cstdint>
#include <string>

namespace vigil::game
{

class InstructionLoopInstruction : public Cloneable<InstructionLoopInstruction, InstructionNode>
{
public:
    ListVariableRef m_ListVariable;
    InstructionSequence m_Instruction;  // run for each element, the element as target
    ConditionSet m_BreakCondition;      // checked after each element; one that never holds
    ConditionMode m_CheckMode = ConditionMode::And;

    InstructionLoopInstruction();
    VIGIL_NODE_INFO("Loop Instruction", "Variables/Loop Instruction",
                    "Loops a Game Object List Variables and executes instructions for each value in one instruction")
    VIGIL_NODE_PARAMETERS({"List Variable", "Local List or Global List which elements are iterated"},
                          {"Instruction", "The list of instructions executed for each element in the list. The Target "
                                          "argument of any Instruction contains the object inspected"},
                          {"Break Condition", "If the condition is ture, then breaks "})
    void Describe(FieldVisitor& v) override
    {
        v("m_ListVariable", m_ListVariable);
        v("m_Instruction", m_Instruction);
        v("m_BreakCondition", m_BreakCondition);
        v("m_CheckMode", m_CheckMode);
    }
    std::string Title() const override { return "Loop " + m_ListVariable.DisplayText(); }
    Task Run(ScriptArgs args) override;
};

class InstructionLogicSafelyRestartInstructions : public Cloneable<InstructionLogicSafelyRestartInstructions, InstructionNode>
{
public:
    std::int32_t m_BreakThreshold = 10000; // restarts within one frame before it waits for the next
    std::int32_t m_CurrentLoop = 0;        // restarts counted in m_CurrentFrame
    std::int32_t m_CurrentFrame = -1;

    VIGIL_NODE_INFO("Safely Restart Instructions", "Visual Scripting/Safely Restart Instructions",
                    "A safe version of the framework's Restart Instructions: restarts the instructions it stands in, "
                    "and waits for the next frame instead of freezing in an endless loop")
    VIGIL_NODE_PARAMETERS({"Break Threshold", "The number of loops within a frame which determines its infinity"})
    void Describe(FieldVisitor& v) override { v("m_BreakThreshold", m_BreakThreshold); }
    std::string Title() const override { return "Safely Restart Instructions"; }
    // Outside a sequence there is nothing to restart.
    Task Run(ScriptArgs args) override;
    Task RunInSequence(ScriptArgs args, SequenceStep& step) override;
};

} // namespace vigil::game
