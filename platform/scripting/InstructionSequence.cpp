#include "platform/scripting/InstructionSequence.h"

#include "platform/scripting/ScriptError.h"

namespace vigil
{

Task InstructionSequence::Run(ScriptArgs args) const
{
    // Walk by index: the list belongs to a component that outlives the run or ends it with its owner.
    for (std::size_t i = 0; i < m_Instructions.size(); ++i)
    {
        InstructionNode* node = m_Instructions[i].Get();
        if (node == nullptr)
            continue;
        // An error stops the walk here; the first sequence to see it names the node it was running.
        try
        {
            co_await node->Run(args);
        }
        catch (ScriptError& error)
        {
            if (error.title.empty())
                error.title = node->Title();
            throw;
        }
        catch (const std::exception& error)
        {
            throw ScriptError(error.what(), node->Title());
        }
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
