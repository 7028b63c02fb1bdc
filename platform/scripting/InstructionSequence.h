#pragma once
// Instructions run one after another, each awaited before the next starts. An instruction may steer
// the walk through its SequenceStep (Nodes.h): once it completes, the walk moves by its next offset,
// 1 unless it set another; minus its index restarts at the first instruction, SequenceStep::STOP ends
// the sequence, and so does an offset that lands outside the list.
#include "platform/scripting/Nodes.h"

#include <vector>

namespace vigil
{

class InstructionSequence
{
public:
    std::vector<NodeBox<InstructionNode>> m_Instructions;

    Task Run(ScriptArgs args) const;
    std::size_t Length() const { return m_Instructions.size(); }
    void Add(std::unique_ptr<InstructionNode> node) { m_Instructions.emplace_back(std::move(node)); }
};

enum class ConditionMode
{
    And, // every condition passes
    Or,  // some condition passes
};

// Passes when every condition passes (And) or some does (Or). An empty set passes in both modes: a
// graph without conditions always runs.
class ConditionSet
{
public:
    std::vector<NodeBox<ConditionNode>> m_Conditions;
    ConditionMode m_Mode = ConditionMode::And;

    bool Check(const ScriptArgs& args) const;
    // The same in a mode a node chooses for this check.
    bool Check(const ScriptArgs& args, ConditionMode mode) const;
    std::size_t Length() const { return m_Conditions.size(); }
    void Add(std::unique_ptr<ConditionNode> node) { m_Conditions.emplace_back(std::move(node)); }
};

} // namespace vigil
