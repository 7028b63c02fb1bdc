#include "platform/scripting/InstructionSequence.h"

#include "platform/scripting/ScriptError.h"

namespace vigil
{

namespace
{
std::string TitleOf(const InstructionNode& node, const ScriptArgs& args)
{
    return args.GetRuntime() != nullptr ? node.TitleIn(*args.GetRuntime()) : node.Title();
}
} // namespace

Task InstructionSequence::Run(ScriptArgs args) const
{
    // Walk by index: the list belongs to a component that outlives the run or ends it with its owner.
    std::size_t i = 0;
    while (i < m_Instructions.size())
    {
        InstructionNode* node = m_Instructions[i].Get();
        if (node == nullptr)
        {
            ++i;
            continue;
        }
        SequenceStep step(i);
        // An error stops the walk here; the first sequence to see it names the node it was running.
        try
        {
            co_await node->RunInSequence(args, step);
        }
        catch (ScriptError& error)
        {
            if (error.title.empty())
                error.title = TitleOf(*node, args);
            throw;
        }
        catch (const std::exception& error)
        {
            throw ScriptError(error.what(), TitleOf(*node, args));
        }
        if (step.NextOffset() == SequenceStep::STOP)
            break;
        const long long next = static_cast<long long>(i) + step.NextOffset();
        if (next < 0 || next >= static_cast<long long>(m_Instructions.size()))
            break;
        i = static_cast<std::size_t>(next);
    }
}

bool ConditionSet::Check(const ScriptArgs& args) const { return Check(args, m_Mode); }

bool ConditionSet::Check(const ScriptArgs& args, ConditionMode mode) const
{
    if (mode == ConditionMode::Or)
    {
        // An empty slot counts for nothing; a set of empty slots is empty and passes.
        bool any = false;
        for (const auto& condition : m_Conditions)
        {
            if (!condition)
                continue;
            if (condition->Check(args))
                return true;
            any = true;
        }
        return !any;
    }
    for (const auto& condition : m_Conditions)
        if (condition && !condition->Check(args))
            return false;
    return true;
}

} // namespace vigil
