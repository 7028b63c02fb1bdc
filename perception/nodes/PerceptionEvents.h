#pragma once
// Events with which graphs react to perception: awareness level and stage changes, relayed awareness
// and evidence, evidence tampered and noticed, noises heard, targets seen and scents smelled.
//
// An event resolves its perception (or evidence) when its trigger is enabled, listens to it until
// the trigger is disabled and then lets go; it never listens twice, and a perception or evidence
// destroyed first is simply no longer there to let go of. "On Smell" polls every frame instead.
// A missing perception, sensor or evidence leaves the event idle; nothing is logged.
#include "perception/core/AwareStage.h"
#include "perception/core/Perception.h"
#include "perception/nodes/GetSceneObjectEvidence.h"
#include "perception/nodes/GetSceneObjectPerception.h"
#include "platform/scene/Event.h"
#include "platform/scene/Ref.h"
#include "platform/scripting/Matches.h"
#include "platform/scripting/Nodes.h"

#include <cstdint>
#include <utility>

namespace vigil
{

class Evidence;
class TSensor;

// One listener on one event of a component, or of a sensor a perception owns. Letting go checks
// first that the owner (and the sensor, still in the owner's list) is there, so the link may
// outlive what it listens to. A copy listens to nothing; a link lets go when destroyed.
class EventLink
{
public:
    EventLink() = default;
    EventLink(const EventLink&) {}
    EventLink& operator=(const EventLink& other)
    {
        if (this != &other)
            Detach();
        return *this;
    }
    ~EventLink() { Detach(); }

    // Listens to `event`, a member of `owner`, after letting go of what it listened to before.
    template <typename... A, typename F>
    void Attach(Component& owner, Event<A...>& event, F&& listener)
    {
        Detach();
        m_Owner = Ref<Component>(&owner);
        m_Event = &event;
        m_Remove = &RemoveFrom<A...>;
        m_Id = event.Add(std::forward<F>(listener));
    }
    // Listens to `event`, a member of `sensor`, one of `perception`'s senses.
    template <typename... A, typename F>
    void Attach(Perception& perception, const TSensor& sensor, Event<A...>& event, F&& listener)
    {
        Attach(static_cast<Component&>(perception), event, std::forward<F>(listener));
        m_Sensor = &sensor;
    }
    void Detach();
    bool IsAttached() const { return m_Id != 0; }

private:
    template <typename... A>
    static void RemoveFrom(void* event, EventConnection id)
    {
        static_cast<Event<A...>*>(event)->Remove(id);
    }

    Ref<Component> m_Owner;
    const TSensor* m_Sensor = nullptr;
    void* m_Event = nullptr;
    void (*m_Remove)(void* event, EventConnection id) = nullptr;
    EventConnection m_Id = 0;
};

// Base of the events that follow one perception's own events. When the trigger is enabled the
// perception of m_Perception (read with the trigger's object) is resolved; the run's self and target
// are then both the perception's object, and the handler may switch the target.
class TEventPerception : public EventNode
{
public:
    ObjectSource m_Perception;

    TEventPerception();
    void Describe(FieldVisitor& v) override { v("m_Perception", m_Perception); }
    void OnEnabled(ScriptTrigger& trigger) override;
    void OnDisabled(ScriptTrigger& trigger) override;

    // Run-time state, filled when the trigger is enabled.
    SceneObject* Source() const { return m_Source.Get(); }
    const ScriptArgs& Args() const { return m_Args; }
    bool IsListening() const { return m_Link.IsAttached(); }

protected:
    // Attaches the kind's handler to the perception through `link`.
    virtual void Listen(Perception& perception, ScriptTrigger& trigger, EventLink& link) = 0;
    // A hook for state reset at every enable.
    virtual void OnListen() {}
    void SwitchTarget(SceneObject* target);
    void Fire(ScriptTrigger& trigger);

    Ref<SceneObject> m_Source;
    ScriptArgs m_Args;

private:
    EventLink m_Link;
};

class EventPerceptionOnAwarenessLevel : public Cloneable<EventPerceptionOnAwarenessLevel, TEventPerception>
{
public:
    ObjectMatch m_Target;

    VIGIL_NODE_INFO("On Change Awareness Level", "Perception/On Change Awareness Level",
                    "Executed when the Awareness value of a target changes")
    VIGIL_NODE_KEYWORDS("Perceive", "Alert", "Aware", "Suspicious", "Curious", "Detect")
    void Describe(FieldVisitor& v) override
    {
        TEventPerception::Describe(v);
        v("m_Target", m_Target);
    }

protected:
    void Listen(Perception& perception, ScriptTrigger& trigger, EventLink& link) override;
};

// Fires on a change into a stage of m_Stage, in the directions m_When allows. The direction is
// judged against the last stage in m_Stage this node saw, for any target; it is None at each enable.
class EventPerceptionOnAwarenessStage : public Cloneable<EventPerceptionOnAwarenessStage, TEventPerception>
{
public:
    enum class When : std::int32_t
    {
        OnIncrease = 1,
        OnDecrease = 16,
    };

    ObjectMatch m_Target;
    AwareMask m_Stage = AwareMask::Suspicious;
    When m_When = static_cast<When>(17); // both directions

    VIGIL_NODE_INFO("On Change Awareness Stage", "Perception/On Change Awareness Stage",
                    "Executed when the Awareness value of a target changes")
    VIGIL_NODE_KEYWORDS("Perceive", "Alert", "Aware", "Suspicious", "Curious", "Detect")
    void Describe(FieldVisitor& v) override
    {
        TEventPerception::Describe(v);
        v("m_Target", m_Target);
        v("m_Stage", m_Stage);
        v("m_When", m_When);
    }
    AwareStage PreviousStage() const { return m_PreviousStage; }

protected:
    void Listen(Perception& perception, ScriptTrigger& trigger, EventLink& link) override;
    void OnListen() override { m_PreviousStage = AwareStage::None; }

private:
    void OnStage(ScriptTrigger& trigger, SceneObject* target, AwareStage stage);

    AwareStage m_PreviousStage = AwareStage::None;
};

constexpr EventPerceptionOnAwarenessStage::When operator|(EventPerceptionOnAwarenessStage::When a,
                                                          EventPerceptionOnAwarenessStage::When b)
{
    return static_cast<EventPerceptionOnAwarenessStage::When>(static_cast<std::int32_t>(a) | static_cast<std::int32_t>(b));
}

constexpr bool HasFlag(EventPerceptionOnAwarenessStage::When set, EventPerceptionOnAwarenessStage::When flag)
{
    return (static_cast<std::int32_t>(set) & static_cast<std::int32_t>(flag)) != 0;
}

class EventPerceptionRelayedAwareness : public Cloneable<EventPerceptionRelayedAwareness, TEventPerception>
{
public:
    VIGIL_NODE_INFO("On Relayed Awareness", "Perception/Awareness/On Relayed Awareness",
                    "Executed when an agent with Perception receives new Awareness information from another agent")
    VIGIL_NODE_KEYWORDS("Detect", "Bark", "Info", "Receive", "Propagate", "Transmit", "Communicate")

protected:
    void Listen(Perception& perception, ScriptTrigger& trigger, EventLink& link) override;
};

// The run's target is the noticed evidence's object.
class EventPerceptionNoticeEvidence : public Cloneable<EventPerceptionNoticeEvidence, TEventPerception>
{
public:
    TextMatch m_Tag;

    EventPerceptionNoticeEvidence();
    VIGIL_NODE_INFO("On Notice Evidence", "Perception/Evidence/On Notice Evidence",
                    "Executed when an agent with Perception notices a new Evidence component")
    VIGIL_NODE_KEYWORDS("See", "Detect")
    void Describe(FieldVisitor& v) override
    {
        TEventPerception::Describe(v);
        v("m_Tag", m_Tag);
    }

protected:
    void Listen(Perception& perception, ScriptTrigger& trigger, EventLink& link) override;

private:
    void OnNotice(ScriptTrigger& trigger, SceneObject* evidenceObject);
};

class EventPerceptionRelayedEvidence : public Cloneable<EventPerceptionRelayedEvidence, TEventPerception>
{
public:
    VIGIL_NODE_INFO("On Relayed Evidence", "Perception/Evidence/On Relayed Evidence",
                    "Executed when an agent with Perception receives new Evidence information from another agent")
    VIGIL_NODE_KEYWORDS("Detect", "Bark", "Info", "Receive", "Propagate", "Transmit", "Communicate")

protected:
    void Listen(Perception& perception, ScriptTrigger& trigger, EventLink& link) override;
};

// Fires after every change of the evidence's tamper state that m_Detection selects; self and
// target of the run are the evidence's object.
class EventPerceptionEvidenceTamper : public Cloneable<EventPerceptionEvidenceTamper, EventNode>
{
public:
    enum class State : std::int32_t
    {
        Any = 0,
        OnTamper = 1,
        OnRestore = 2,
    };

    ObjectSource m_Evidence;
    State m_Detection = State::Any;

    EventPerceptionEvidenceTamper();
    VIGIL_NODE_INFO("On Tamper Evidence", "Perception/Evidence/On Tamper Evidence",
                    "Executed when an agent tampers with an Evidence component")
    VIGIL_NODE_KEYWORDS("Switch", "Change")
    void Describe(FieldVisitor& v) override
    {
        v("m_Evidence", m_Evidence);
        v("m_Detection", m_Detection);
    }
    void OnEnabled(ScriptTrigger& trigger) override;
    void OnDisabled(ScriptTrigger& trigger) override;

    Evidence* SourceEvidence() const { return m_SourceEvidence.Get(); }
    const ScriptArgs& Args() const { return m_Args; }
    bool IsListening() const { return m_Link.IsAttached(); }

private:
    void OnChange(ScriptTrigger& trigger);

    Ref<Evidence> m_SourceEvidence;
    ScriptArgs m_Args;
    EventLink m_Link;
};

// Fires for each noise the perception's hearing sensor hears (not for one drowned by the din or
// outside its intensity window) whose tag m_Noise matches. Self and target: the perception's object.
class EventPerceptionOnHear : public Cloneable<EventPerceptionOnHear, EventNode>
{
public:
    ObjectSource m_Perception;
    TextMatch m_Noise;

    EventPerceptionOnHear();
    VIGIL_NODE_INFO("On Hear", "Perception/Hear/On Hear", "Executed when the Perception hears a Noise")
    VIGIL_NODE_KEYWORDS("Sound", "Noise", "Distract", "Alert", "Aural", "Hear")
    void Describe(FieldVisitor& v) override
    {
        v("m_Perception", m_Perception);
        v("m_Noise", m_Noise);
    }
    void OnCreated(ScriptTrigger& trigger) override;
    void OnEnabled(ScriptTrigger& trigger) override;
    void OnDisabled(ScriptTrigger& trigger) override;

    const ScriptArgs& Args() const { return m_Args; }
    SceneObject* Source() const { return m_Source.Get(); }
    bool IsListening() const { return m_Link.IsAttached(); }

private:
    ScriptArgs m_Args;
    Ref<SceneObject> m_Source;
    EventLink m_Link;
};

// Fires each time the sight sensor sees a tracked target that m_Target matches (once per sight
// run per target). Self and target: the perception's object, not the seen one.
class EventPerceptionOnSee : public Cloneable<EventPerceptionOnSee, EventNode>
{
public:
    ObjectSource m_Perception;
    ObjectMatch m_Target;

    EventPerceptionOnSee();
    VIGIL_NODE_INFO("On See", "Perception/See/On See", "Executed when the Perception sees the specified (tracked) game object")
    VIGIL_NODE_EXAMPLE("This Event will only execute on game objects that are being tracked")
    VIGIL_NODE_KEYWORDS("Track", "Vision", "Sight")
    void Describe(FieldVisitor& v) override
    {
        v("m_Perception", m_Perception);
        v("m_Target", m_Target);
    }
    void OnCreated(ScriptTrigger& trigger) override;
    void OnEnabled(ScriptTrigger& trigger) override;
    void OnDisabled(ScriptTrigger& trigger) override;

    const ScriptArgs& Args() const { return m_Args; }
    SceneObject* Source() const { return m_Source.Get(); }
    bool IsListening() const { return m_Link.IsAttached(); }

private:
    ScriptArgs m_Args;
    Ref<SceneObject> m_Source;
    EventLink m_Link;
};

// Polls every frame: fires once in each frame in which the smell sensor has a trace whose tag
// m_Scent matches and whose score is not below the sensor's minimum intensity. The perception is
// resolved anew every frame; the run's target is its object.
class EventPerceptionOnSmell : public Cloneable<EventPerceptionOnSmell, EventNode>
{
public:
    ObjectSource m_Perception;
    TextMatch m_Scent;

    EventPerceptionOnSmell();
    VIGIL_NODE_INFO("On Smell", "Perception/Smell/On Smell", "Executed when the Perception smells a Scent")
    VIGIL_NODE_KEYWORDS("Odor", "Smell", "Aroma", "Nose")
    void Describe(FieldVisitor& v) override
    {
        v("m_Perception", m_Perception);
        v("m_Scent", m_Scent);
    }
    void OnCreated(ScriptTrigger& trigger) override;
    void OnUpdate(ScriptTrigger& trigger) override;

    const ScriptArgs& Args() const { return m_Args; }

private:
    ScriptArgs m_Args;
};

} // namespace vigil
