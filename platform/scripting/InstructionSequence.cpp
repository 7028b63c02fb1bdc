#include "platform/scripting/InstructionSequence.h"

namespace vigil
{

Task InstructionSequence::Run(ScriptArgs args) const
{
    // Walk by index: the list belongs to a component that outlives the run or ends it with its owner.
    for (std::size_t i = 0; i < m_Instructions.size(); ++i)
    {
        InstructionNode* node = m_Instructions[i].Get();
        if (node != nullptr)
            co_await node->Run(args);
    }
}

bool ConditionSet::Check(const ScriptArgs& args) const
{
    for (const auto& condition : m_Conditions)
        if (condition && !condition->Check(args))
            return false;
    return true;
}

} // namespace vigil
