/*
 * Implements the framework's own instructions and the default values of its nodes. Each Run reads
 * its sources with the given ScriptArgs when it executes, then acts on a target, an object or an
 * Actor. Only the wait and the two move instructions can suspend the graph; the others finish in
 * one go.
 */
#include "platform/scripting/BuiltinNodes.h"

#include "platform/runtime/Runtime.h"
#include "platform/scripting/BuiltinSources.h"

namespace vigil
{

InstructionWait::InstructionWait() : m_Seconds(ConstantNumber(1.0)) {}

Task InstructionWait::Run(ScriptArgs args)
{
    // Read once, so a source that changes during the wait does not alter its length.
    const double seconds = m_Seconds.Get(args);
    co_await Seconds(seconds, m_Time);
}

InstructionSetNumber::InstructionSetNumber()
    : m_Set(NumberTarget::Make<SetNumberNone>()), m_From(ConstantNumber(0.0))
{
}

Task InstructionSetNumber::Run(ScriptArgs args)
{
    m_Set.Set(args, m_From.Get(args));
    // Nothing is awaited here; the co_return is what makes this function a coroutine and so
    // produces its Task.
    co_return;
}

InstructionAddNumber::InstructionAddNumber()
    : m_Set(NumberTarget::Make<SetNumberNone>()), m_Value(ConstantNumber(1.0))
{
}

Task InstructionAddNumber::Run(ScriptArgs args)
{
    // A target that yields no value counts as 0, so adding the default 1 to it stores 1; a target
    // holding 5 becomes 6.
    const double current = m_Set.Read(args).value_or(0.0);
    m_Set.Set(args, current + m_Value.Get(args));
    co_return;
}

InstructionSetText::InstructionSetText() : m_Set(TextTarget::Make<SetStringNone>()), m_From(ConstantText("")) {}

Task InstructionSetText::Run(ScriptArgs args)
{
    m_Set.Set(args, m_From.Get(args));
    co_return;
}

InstructionSetActive::InstructionSetActive() : m_Object(SelfSource()), m_Active(ConstantBool(true)) {}

Task InstructionSetActive::Run(ScriptArgs args)
{
    // A source that gives no object makes this a no-op, and m_Active is then not read.
    if (SceneObject* object = m_Object.Get(args))
        object->SetActive(m_Active.Get(args));
    co_return;
}

InstructionDebugLog::InstructionDebugLog() : m_Message(ConstantText("")) {}

Task InstructionDebugLog::Run(ScriptArgs args)
{
    // The log's line is the message's one entry in the trace, under the graph's object.
    if (Runtime* rt = args.GetRuntime())
        rt->GetLog().Info(m_Message.Get(args), args.GetSelf());
    co_return;
}

// The default speed of 0 makes the actor use its own m_Speed.
InstructionActorMoveTo::InstructionActorMoveTo()
    : m_Actor(SelfSource()), m_Location(PositionOf(TargetSource())), m_StopDistance(ConstantNumber(0.0)),
      m_Speed(ConstantNumber(0.0))
{
}

Task InstructionActorMoveTo::Run(ScriptArgs args)
{
    Actor* actor = ActorOf(m_Actor.Get(args));
    // Without an actor the instruction ends at once and the graph goes on, even when it was set to
    // wait.
    if (actor == nullptr)
        co_return;
    const Vec3 location = m_Location.Get(args);
    const float stop = static_cast<float>(m_StopDistance.Get(args));
    const float speed = static_cast<float>(m_Speed.Get(args));
    // No result pointer is passed, so the graph continues in the same way after an arrival or a
    // failure.
    if (m_WaitToArrive)
        co_await actor->MoveTo(location, stop, speed);
    else
        actor->StartMove(location, stop, speed);
}

InstructionActorMoveToMarker::InstructionActorMoveToMarker()
    : m_Actor(SelfSource()), m_Marker(TargetSource()), m_Speed(ConstantNumber(0.0))
{
}

Task InstructionActorMoveToMarker::Run(ScriptArgs args)
{
    Actor* actor = ActorOf(m_Actor.Get(args));
    SceneObject* markerObject = m_Marker.Get(args);
    const MoveMarker* marker = markerObject != nullptr ? markerObject->GetComponent<MoveMarker>() : nullptr;
    // Only the object is required; a null marker is handled below.
    if (actor == nullptr || markerObject == nullptr)
        co_return;
    const float speed = static_cast<float>(m_Speed.Get(args));
    // An object without a MoveMarker is a plain destination.
    if (m_WaitToArrive && marker != nullptr)
        co_await actor->MoveTo(*marker, speed);
    else if (m_WaitToArrive)
        co_await actor->MoveTo(markerObject->GetPosition(), 0.0f, speed);
    else if (marker != nullptr)
        actor->StartMove(*marker, speed);
    else
        actor->StartMove(markerObject->GetPosition(), 0.0f, speed);
}

ConditionCompareNumber::ConditionCompareNumber() : m_Value(ConstantNumber(0.0)) {}
ConditionBool::ConditionBool() : m_Value(ConstantBool(true)) {}

} // namespace vigil
