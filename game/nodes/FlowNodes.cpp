#include "game/nodes/FlowNodes.h"

#include "platform/runtime/Runtime.h"
#include "platform/scripting/BuiltinNodes.h"
#include "platform/scripting/BuiltinSources.h"

#include <algorithm>
#include <vector>

namespace vigil::game
{

InstructionLoopInstruction::InstructionLoopInstruction()
{
    auto never = std::make_unique<ConditionBool>();
    never->m_Value = ConstantBool(false);
    m_BreakCondition.Add(std::move(never));
}

Task InstructionLoopInstruction::Run(ScriptArgs args)
{
    if (args.GetRuntime() == nullptr || m_ListVariable.Resolve(args) == nullptr)
        co_return;
    ScriptArgs loopArgs(*args.GetRuntime(), args.GetSelf(), nullptr);
    // A snapshot: the body may change the list it walks.
    const std::vector<VariableValue> elements = m_ListVariable.Items(args);
    for (const VariableValue& element : elements)
    {
        loopArgs.Target = VariableAsObject(element);
        co_await m_Instruction.Run(loopArgs);
        if (m_BreakCondition.Check(loopArgs, m_CheckMode))
            co_return;
    }
}

Task InstructionLogicSafelyRestartInstructions::Run(ScriptArgs args)
{
    (void)args;
    co_return;
}

Task InstructionLogicSafelyRestartInstructions::RunInSequence(ScriptArgs args, SequenceStep& step)
{
    Runtime* runtime = args.GetRuntime();
    const auto frame = runtime != nullptr ? static_cast<std::int32_t>(runtime->GetTime().GetFrameCount()) : 0;
    if (frame != m_CurrentFrame)
    {
        m_CurrentFrame = frame;
        m_CurrentLoop = 0;
    }
    // A sequence whose instructions all finish at once would restart forever within the frame:
    // past the threshold, the restart waits for the next frame.
    if (++m_CurrentLoop >= std::max(m_BreakThreshold, 1))
    {
        co_await NextFrame();
        m_CurrentFrame = runtime != nullptr ? static_cast<std::int32_t>(runtime->GetTime().GetFrameCount()) : 0;
        m_CurrentLoop = 0;
    }
    step.Restart();
}

} // namespace vigil::game
