#pragma once
// A graph placed on a scene object: an event decides when it fires; when it fires and its conditions
// pass, its instructions run as one routine owned by the object. One run at a time: a firing while a
// run is going on is ignored. Disabling or destroying the trigger ends its run (the run walks the
// trigger's own instruction list). An instruction that fails (ScriptError.h) ends the run; the trigger
// logs it once, naming the instruction and this object, and the run ends as usual.
// While enabled, a trigger whose event wants trigger contacts watches its object's trigger colliders
// (TriggerVolumes) and passes their enters and exits to the event.
#include "platform/runtime/Routine.h"
#include "platform/scene/Component.h"
#include "platform/scene/Event.h"
#include "platform/scripting/InstructionSequence.h"
#include "platform/scripting/Nodes.h"

namespace vigil
{

class ScriptTrigger : public Component
{
public:
    NodeBox<EventNode> m_TriggerEvent;
    ConditionSet m_Conditions;
    InstructionSequence m_Instructions;

    ScriptTrigger() = default;
    // A copy takes the graph, not a run in progress.
    ScriptTrigger(const ScriptTrigger& other)
        : Component(other), m_TriggerEvent(other.m_TriggerEvent), m_Conditions(other.m_Conditions),
          m_Instructions(other.m_Instructions)
    {
    }

    void Describe(FieldVisitor& v) override
    {
        v("m_TriggerEvent", m_TriggerEvent);
        v("m_Conditions", m_Conditions);
        v("m_Instructions", m_Instructions);
    }

    // Fires with this object as self and `target` (this object when null) as target.
    // Returns whether a run started.
    bool Execute(SceneObject* target = nullptr);
    // Fires with the given arguments (an event that speaks for another object passes it as self);
    // a missing self or target reads as this object.
    bool Execute(const ScriptArgs& args);
    bool IsExecuting() const;

    // Adds a PhysicsBody to this object when it has none, so that trigger colliders on it hear
    // colliders that have no body of their own.
    void RequirePhysicsBody();
    // The body object that last entered a trigger collider of this object while an event of this
    // object's watched it; null when none has or it is gone.
    SceneObject* LastTriggerEnterObject() const;

    // Raised when a run starts and when it ends, for tools that show what graphs do.
    Event<SceneObject*> EventStartRunning;
    Event<> EventEndRunning;

protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnStart() override;
    void OnUpdate() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void StopRunning();
    void StartContacts();
    void StopContacts();
    Task RunReportingErrors(ScriptArgs args);

    RoutineId m_Running = 0;
    EventConnection m_EnterListener = 0; // set while watching trigger contacts
    EventConnection m_ExitListener = 0;
};

} // namespace vigil
