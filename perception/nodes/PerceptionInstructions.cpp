/*
 * Runs the perception instructions: a run resolves its settings against the script arguments,
 * checks the pointers it got and makes one call on the Perception it found. The constructors fill
 * in the settings a new node starts with, so an unedited one acts on the player. Nothing is kept
 * between runs, since the pointers live in local variables and are looked up again the next time.
 */
#include "perception/nodes/PerceptionInstructions.h"

#include "platform/scripting/BuiltinSources.h"

namespace vigil
{

TInstructionPerceptionAwareness::TInstructionPerceptionAwareness()
    : m_Perception(GetSceneObjectPerception::Create()), m_Target(PlayerSource())
{
}

InstructionPerceptionAwarenessAdd::InstructionPerceptionAwarenessAdd()
    : m_Increment(ConstantNumber(0.1)), m_MaxLevel(ConstantNumber(1.0))
{
}

Task InstructionPerceptionAwarenessAdd::Run(ScriptArgs args)
{
    Perception* perception = PerceptionOf(m_Perception, args);
    SceneObject* target = m_Target.Get(args);
    if (perception != nullptr && target != nullptr)
    {
        // Read after the null check, so a run without a perception or target does not evaluate the
        // two numbers. The sources yield double, narrowed to float for the call.
        const float increment = static_cast<float>(m_Increment.Get(args));
        const float maxLevel = static_cast<float>(m_MaxLevel.Get(args));
        perception->AddAwareness(target, increment, maxLevel);
    }
    // This makes the function a coroutine, which is why it can return a Task without a return
    // statement. With no co_await before it, the body runs through without pausing midway.
    co_return;
}

InstructionPerceptionAwarenessSubtract::InstructionPerceptionAwarenessSubtract() : m_Decrement(ConstantNumber(0.1)) {}

Task InstructionPerceptionAwarenessSubtract::Run(ScriptArgs args)
{
    Perception* perception = PerceptionOf(m_Perception, args);
    SceneObject* target = m_Target.Get(args);
    if (perception != nullptr && target != nullptr)
        perception->SubtractAwareness(target, static_cast<float>(m_Decrement.Get(args)));
    co_return;
}

Task InstructionPerceptionAwarenessRelay::Run(ScriptArgs args)
{
    // m_Target goes through PerceptionOf here, so an object that exists but has no perception ends
    // the run with nothing relayed. Add and subtract accept such an object as their target.
    if (Perception* teller = PerceptionOf(m_Perception, args))
        if (Perception* listener = PerceptionOf(m_Target, args))
            teller->RelayAwareness(listener);
    co_return;
}

InstructionPerceptionTrack::InstructionPerceptionTrack()
    : m_Perception(GetSceneObjectPerception::Create()), m_Track(PlayerSource())
{
}

Task InstructionPerceptionTrack::Run(ScriptArgs args)
{
    // Both settings are resolved before the check, so the target source is evaluated even when
    // there is no perception.
    Perception* perception = PerceptionOf(m_Perception, args);
    SceneObject* target = m_Track.Get(args);
    if (perception != nullptr && target != nullptr)
        perception->Track(target);
    co_return;
}

InstructionPerceptionUntrack::InstructionPerceptionUntrack()
    : m_Perception(GetSceneObjectPerception::Create()), m_Untrack(PlayerSource())
{
}

Task InstructionPerceptionUntrack::Run(ScriptArgs args)
{
    Perception* perception = PerceptionOf(m_Perception, args);
    SceneObject* target = m_Untrack.Get(args);
    if (perception != nullptr && target != nullptr)
        perception->Untrack(target);
    co_return;
}

} // namespace vigil
