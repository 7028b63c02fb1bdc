/*
 * Runs a trigger's graph: the event node's hooks are driven by the component's life cycle, and a
 * firing that reaches Execute checks the conditions and starts the instructions as one routine.
 * m_Running holds that routine's id, with 0 for no run, and is what refuses a second firing.
 * Contact listeners exist from enabling to disabling, and only for an event that wants them.
 */
#include "platform/scripting/ScriptTrigger.h"

#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsBody.h"
#include "platform/physics/TriggerVolumes.h"
#include "platform/runtime/Runtime.h"
#include "platform/runtime/Trace.h"
#include "platform/scripting/ScriptError.h"

#include <utility>

namespace vigil
{

bool ScriptTrigger::IsExecuting() const
{
    // The scheduler is asked too, since a run that ended with its owner's deactivation calls no
    // end handler and may leave an old id here.
    return m_Running != 0 && const_cast<ScriptTrigger*>(this)->GetRuntime().GetRoutines().IsRunning(m_Running);
}

bool ScriptTrigger::Execute(SceneObject* target)
{
    SceneObject& self = GetObject();
    return Execute(ScriptArgs(self, target != nullptr ? target : &self));
}

bool ScriptTrigger::Execute(const ScriptArgs& given)
{
    if (!IsActiveAndEnabled() || IsExecuting())
        return false;
    SceneObject& self = GetObject();
    SceneObject* givenSelf = given.GetSelf();
    SceneObject* givenTarget = given.GetTarget();
    // Each missing side is filled in separately: a null self with a door as target gives this
    // object and the door.
    const ScriptArgs args(givenSelf != nullptr ? *givenSelf : self, givenTarget != nullptr ? givenTarget : &self);
    // Checked before the trace and the start event, so a refused firing leaves neither.
    if (!m_Conditions.Check(args))
        return false;
    Runtime& runtime = GetRuntime();
    if (Trace* trace = Tracing(runtime))
        trace->Record(&self, TraceEvents::TriggerRun,
                      {{TraceEvents::TriggerRun.target, TraceName(args.GetTarget())}});
    // Raised before Start, because a run without waits can end inside Start and listeners must
    // hear the start first.
    EventStartRunning.Raise(args.GetTarget());
    // The run never outlives this trigger (disabling or destroying it stops the run), so the end
    // handler may hold it plainly; a small capture also keeps the handler off the heap.
    m_Running = runtime.GetRoutines().Start(RunReportingErrors(args), &self, [this] {
        m_Running = 0;
        EventEndRunning.Raise();
    });
    return true;
}

// Takes args by value: the coroutine's frame keeps its own copy after Execute has returned.
Task ScriptTrigger::RunReportingErrors(ScriptArgs args)
{
    // The error ends this run like any other, so the trigger is free to fire again.
    try
    {
        co_await m_Instructions.Run(args);
    }
    catch (const ScriptError& error)
    {
        const std::string title = error.title.empty() ? std::string("an instruction") : error.title;
        GetRuntime().GetLog().Error(title + " on " + GetObject().GetName() + ": " + error.message, &GetObject());
    }
}

void ScriptTrigger::OnCreate()
{
    if (m_TriggerEvent)
        m_TriggerEvent->OnCreated(*this);
}

void ScriptTrigger::OnEnable()
{
    if (m_TriggerEvent)
        m_TriggerEvent->OnEnabled(*this);
    // Tested again because OnEnabled may have dropped the event node or switched this trigger off.
    if (m_TriggerEvent && m_TriggerEvent->WantsTriggerContacts() && IsActiveAndEnabled())
        StartContacts();
}

void ScriptTrigger::RequirePhysicsBody()
{
    if (GetObject().GetComponent<PhysicsBody>() == nullptr)
        GetObject().AddComponent<PhysicsBody>();
}

SceneObject* ScriptTrigger::LastTriggerEnterObject() const
{
    const TriggerVolumes* volumes = GetRuntime().GetServices().Find<TriggerVolumes>();
    return volumes != nullptr ? volumes->LastEnter(GetObject()) : nullptr;
}

void ScriptTrigger::StartContacts()
{
    // A nonzero id means already watching, so a repeated call adds no second pair of listeners.
    if (m_EnterListener != 0)
        return;
    TriggerVolumes& volumes = GetRuntime().Service<TriggerVolumes>();
    volumes.Watch(GetObject());
    // The hook may replace or drop the event node: it is read anew at each contact.
    m_EnterListener = volumes.EventEnter.Add([this](Collider& trigger, Collider& other) {
        // The service's event also reports other objects' colliders, hence the comparison.
        if (&trigger.GetObject() == &GetObject() && m_TriggerEvent)
            m_TriggerEvent->OnTriggerEnter(*this, other);
    });
    m_ExitListener = volumes.EventExit.Add([this](Collider& trigger, Collider& other) {
        if (&trigger.GetObject() == &GetObject() && m_TriggerEvent)
            m_TriggerEvent->OnTriggerExit(*this, other);
    });
}

void ScriptTrigger::StopContacts()
{
    if (m_EnterListener == 0)
        return;
    if (TriggerVolumes* volumes = GetRuntime().GetServices().Find<TriggerVolumes>())
    {
        volumes->EventEnter.Remove(m_EnterListener);
        volumes->EventExit.Remove(m_ExitListener);
        volumes->Unwatch(GetObject());
    }
    m_EnterListener = m_ExitListener = 0;
}

void ScriptTrigger::OnStart()
{
    if (m_TriggerEvent)
        m_TriggerEvent->OnStart(*this);
}

void ScriptTrigger::OnUpdate()
{
    if (m_TriggerEvent)
        m_TriggerEvent->OnUpdate(*this);
}

void ScriptTrigger::OnDisable()
{
    if (m_TriggerEvent)
        m_TriggerEvent->OnDisabled(*this);
    // Comes after the event's own hook, which still finds the listeners and the run in place.
    StopContacts();
    StopRunning();
}

void ScriptTrigger::OnDestroy()
{
    // Does nothing after OnDisable, as the ids are already 0.
    StopContacts();
    StopRunning();
}

void ScriptTrigger::StopRunning()
{
    // The id is cleared before Stop is called, so anything Stop sets off sees no run.
    if (m_Running != 0)
        GetRuntime().GetRoutines().Stop(std::exchange(m_Running, 0));
}

} // namespace vigil
