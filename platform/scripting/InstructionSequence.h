#pragma once
// Instructions run one after another, each awaited before the next starts.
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

// Passes when every condition passes; an empty set passes.
class ConditionSet
{
public:
    std::vector<NodeBox<ConditionNode>> m_Conditions;

    bool Check(const ScriptArgs& args) const;
    std::size_t Length() const { return m_Conditions.size(); }
    void Add(std::unique_ptr<ConditionNode> node) { m_Conditions.emplace_back(std::move(node)); }
};

} // namespace vigil
