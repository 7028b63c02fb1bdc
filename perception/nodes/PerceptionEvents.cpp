/*
 * Connects triggers to what perceptions, their sensors and evidence report. The events built on
 * TEventPerception resolve the perception in OnEnabled, fill the run's arguments and then attach
 * their own handler in Listen; hearing and sight do the same for a sensor through ListenToSense.
 * The connection is held by an EventLink, which OnDisabled detaches. Handlers capture the node and
 * the trigger by reference, so the link must be let go before either is destroyed. Smell has no
 * link: its OnUpdate looks through the sensor's traces instead.
 */
#include "perception/nodes/PerceptionEvents.h"

#include "perception/senses/Evidence.h"
#include "perception/senses/SensorHear.h"
#include "perception/senses/SensorSee.h"
#include "perception/senses/SensorSmell.h"
#include "platform/scripting/BuiltinSources.h"
#include "platform/scripting/ScriptTrigger.h"

#include <string>
#include <utility>

namespace vigil
{

namespace
{
// Sources of events are read with the trigger's own object as self and target.
Perception* PerceptionFor(const ObjectSource& source, ScriptTrigger& trigger)
{
    // The result may be null, and each caller tests it before use.
    return PerceptionOf(source, ScriptArgs(trigger.GetObject()));
}

// Compares addresses and never reads through `sensor`, because Detach asks about a pointer whose
// sensor may already be destroyed.
bool OwnsSensor(const Perception& perception, const TSensor* sensor)
{
    for (const auto& owned : perception.m_Sensors.m_Sensors)
        if (owned.Get() == sensor)
            return true;
    return false;
}

// Covers an enable or update that finds no self set. A self that is there is kept, along with the
// target.
void EnsureArgs(ScriptArgs& args, ScriptTrigger& trigger)
{
    if (!args.Self.IsSet())
        args = ScriptArgs(trigger.GetObject());
}

// Builds a new Ref only on a change, which suits "On Smell", where this runs every frame.
void Retarget(ScriptArgs& args, SceneObject* target)
{
    if (args.GetTarget() != target)
        args.Target = Ref<SceneObject>(target);
}

// The shared start of the events that listen to one sense: resolves the perception and its sensor
// of kind Sensor, makes the perception's object the run's target and attaches `handler` to the
// sensor's `event`. Stays idle when either is missing.
template <typename Sensor, typename EventType, typename Handler>
void ListenToSense(const ObjectSource& perceptionSource, ScriptTrigger& trigger, ScriptArgs& args,
                   Ref<SceneObject>& source, EventLink& link, EventType Sensor::*event, Handler&& handler)
{
    // Letting go and clearing the source come before the early return, so enabling again with no
    // sensor to be found leaves neither an old listener nor an old source.
    link.Detach();
    source.Reset();
    EnsureArgs(args, trigger);
    Perception* perception = PerceptionFor(perceptionSource, trigger);
    Sensor* sensor = perception != nullptr ? perception->GetSensor<Sensor>() : nullptr;
    if (sensor == nullptr)
        return;
    source = Ref<SceneObject>(perception->GetObject());
    // Set before attaching, so the first event already runs with the right target. Self is not
    // touched and stays the trigger's object.
    Retarget(args, &perception->GetObject());
    // `event` is a pointer to member, such as &SensorHear::EventHearNoise, and is applied to the
    // sensor found. The sensor is passed along with its perception so that Detach can look for it
    // in the perception's list.
    link.Attach(*perception, *sensor, sensor->*event, std::forward<Handler>(handler));
}
} // namespace

// --- EventLink -----------------------------------------------------------------------------------

void EventLink::Detach()
{
    // An id of 0 means nothing is attached, which makes repeated calls harmless: Attach,
    // OnDisabled and the destructor may all come here.
    if (m_Id == 0)
        return;
    // Without the owner, m_Event points into a destroyed object and must not be used; the fields
    // are just cleared. The cast to Perception below holds because m_Sensor is set only by the
    // Attach overload that takes a Perception.
    if (Component* owner = m_Owner.Get())
    {
        // A sensor lives in its perception's list; one taken out of it may be gone already.
        const bool eventAlive = m_Sensor == nullptr || OwnsSensor(static_cast<const Perception&>(*owner), m_Sensor);
        // m_Event has lost its type. m_Remove is the RemoveFrom instance picked in Attach, which
        // casts it back to the right Event.
        if (eventAlive)
            m_Remove(m_Event, m_Id);
    }
    m_Owner.Reset();
    m_Sensor = nullptr;
    m_Event = nullptr;
    m_Remove = nullptr;
    m_Id = 0;
}

// --- events that follow a perception ---------------------------------------------------------

TEventPerception::TEventPerception() : m_Perception(GetSceneObjectPerception::Create()) {}

// OnListen runs before the perception is resolved, so per-enable state is reset even if the event
// then stays idle. m_Args must be filled before Listen, since the handlers read and change it.
void TEventPerception::OnEnabled(ScriptTrigger& trigger)
{
    m_Link.Detach();
    m_Source.Reset();
    OnListen();
    Perception* perception = PerceptionFor(m_Perception, trigger);
    if (perception == nullptr)
        return;
    m_Source = Ref<SceneObject>(perception->GetObject());
    m_Args = ScriptArgs(perception->GetObject());
    Listen(*perception, trigger, m_Link);
}

// Only the link is dropped; m_Source and m_Args keep their last values until the next enable.
void TEventPerception::OnDisabled(ScriptTrigger& trigger)
{
    (void)trigger;
    m_Link.Detach();
}

// m_Args is reused from run to run, so a target stays in it until a handler switches it. Each
// handler therefore switches before it fires.
void TEventPerception::SwitchTarget(SceneObject* target) { Retarget(m_Args, target); }

void TEventPerception::Fire(ScriptTrigger& trigger) { trigger.Execute(m_Args); }

void EventPerceptionOnAwarenessLevel::Listen(Perception& perception, ScriptTrigger& trigger, EventLink& link)
{
    // The target is switched before the match because Match reads m_Args. The level is not looked
    // at: each reported change for a matching target fires, however small.
    link.Attach(perception, perception.EventChangeAwarenessLevel, [this, &trigger](SceneObject* target, float level) {
        (void)level;
        SwitchTarget(target);
        if (m_Target.Match(target, m_Args))
            Fire(trigger);
    });
}

void EventPerceptionOnAwarenessStage::Listen(Perception& perception, ScriptTrigger& trigger, EventLink& link)
{
    link.Attach(perception, perception.EventChangeAwarenessStage,
                [this, &trigger](SceneObject* target, AwareStage stage) { OnStage(trigger, target, stage); });
}

void EventPerceptionOnAwarenessStage::OnStage(ScriptTrigger& trigger, SceneObject* target, AwareStage stage)
{
    SwitchTarget(target);
    // A change filtered out here leaves m_PreviousStage alone. With a mask of Suspicious only,
    // going Suspicious, Alert, Suspicious compares the last step as 2 with 2, not with Alert's 4.
    if (!m_Target.Match(target, m_Args) || !MaskContains(m_Stage, stage))
        return;
    // Stored before the direction is judged, so a change that m_When then blocks still becomes the
    // base for the next one.
    const AwareStage previous = m_PreviousStage;
    m_PreviousStage = stage;
    // Stage values grow with awareness: None 1 < Suspicious 2 < Alert 4 < Aware 8.
    const bool up = HasFlag(m_When, When::OnIncrease) || stage <= previous;
    // Each flag that is missing vetoes its own direction. With OnIncrease alone, 2 to 8 passes
    // both tests, while 8 to 2 fails here because 2 >= 8 is false. An equal stage, as when a
    // second target enters the same one, passes whatever the flags.
    const bool down = HasFlag(m_When, When::OnDecrease) || stage >= previous;
    if (up && down)
        Fire(trigger);
}

void EventPerceptionRelayedAwareness::Listen(Perception& perception, ScriptTrigger& trigger, EventLink& link)
{
    // There is no filter: each relay fires, with the object named by the event as target.
    link.Attach(perception, perception.EventRelayedAwareness, [this, &trigger](SceneObject* source) {
        SwitchTarget(source);
        Fire(trigger);
    });
}

EventPerceptionNoticeEvidence::EventPerceptionNoticeEvidence()
{
    m_Tag = TextMatch("my-evidence-tag");
    // Set after the assignment above, which replaces the whole TextMatch, this flag included.
    m_Tag.m_Any = true;
}

void EventPerceptionNoticeEvidence::Listen(Perception& perception, ScriptTrigger& trigger, EventLink& link)
{
    link.Attach(perception, perception.EventNoticeEvidence,
                [this, &trigger](SceneObject* evidenceObject) { OnNotice(trigger, evidenceObject); });
}

void EventPerceptionNoticeEvidence::OnNotice(ScriptTrigger& trigger, SceneObject* evidenceObject)
{
    // Only evidence is ever noticed; anything else has no tag to match and is ignored.
    Evidence* evidence = evidenceObject != nullptr ? evidenceObject->GetComponent<Evidence>() : nullptr;
    if (evidence == nullptr)
        return;
    // The tag is requested for the perceiving object, m_Source, not for the evidence's own object.
    const std::string tag = evidence->GetTag(m_Source.Get());
    SwitchTarget(evidenceObject);
    if (m_Tag.Match(tag))
        Fire(trigger);
}

void EventPerceptionRelayedEvidence::Listen(Perception& perception, ScriptTrigger& trigger, EventLink& link)
{
    link.Attach(perception, perception.EventRelayedEvidence, [this, &trigger](SceneObject* source) {
        SwitchTarget(source);
        Fire(trigger);
    });
}

// --- evidence ----------------------------------------------------------------------------------

EventPerceptionEvidenceTamper::EventPerceptionEvidenceTamper() : m_Evidence(GetSceneObjectEvidence::Create()) {}

void EventPerceptionEvidenceTamper::OnEnabled(ScriptTrigger& trigger)
{
    m_Link.Detach();
    Evidence* evidence = EvidenceOf(m_Evidence, ScriptArgs(trigger.GetObject()));
    // Kept as a Ref so that OnChange can find out that the evidence is gone.
    m_SourceEvidence = Ref<Evidence>(evidence);
    if (evidence == nullptr)
        return;
    m_Args = ScriptArgs(evidence->GetObject());
    m_Link.Attach(*evidence, evidence->EventChange, [this, &trigger] { OnChange(trigger); });
}

void EventPerceptionEvidenceTamper::OnDisabled(ScriptTrigger& trigger)
{
    (void)trigger;
    m_Link.Detach();
}

// EventChange carries no arguments, so the new state is read back from the evidence. This relies
// on the state being updated before the event is raised. With OnTamper selected, a restore reads
// false here and does not fire.
void EventPerceptionEvidenceTamper::OnChange(ScriptTrigger& trigger)
{
    const Evidence* evidence = m_SourceEvidence.Get();
    if (evidence == nullptr)
        return;
    const bool tampered = evidence->IsTampered();
    const bool fire = m_Detection == State::Any || (m_Detection == State::OnTamper && tampered) ||
                      (m_Detection == State::OnRestore && !tampered);
    if (fire)
        trigger.Execute(m_Args);
}

// --- senses ------------------------------------------------------------------------------------

EventPerceptionOnHear::EventPerceptionOnHear() : m_Perception(GetSceneObjectPerception::Create())
{
    m_Noise = TextMatch("my-noise-id");
    m_Noise.m_Any = true;
}

// Self is the trigger's object from here on; ListenToSense changes the target alone. Events based
// on TEventPerception differ, as their self is the perception's object.
void EventPerceptionOnHear::OnCreated(ScriptTrigger& trigger) { m_Args = ScriptArgs(trigger.GetObject()); }

void EventPerceptionOnHear::OnEnabled(ScriptTrigger& trigger)
{
    ListenToSense(m_Perception, trigger, m_Args, m_Source, m_Link, &SensorHear::EventHearNoise,
                  [this, &trigger](const std::string& tag) {
                      // The tag only filters. It is not put into m_Args, so the run does not learn
                      // which noise it was.
                      if (m_Noise.Match(tag))
                          trigger.Execute(m_Args);
                  });
}

void EventPerceptionOnHear::OnDisabled(ScriptTrigger& trigger)
{
    (void)trigger;
    m_Link.Detach();
}

EventPerceptionOnSee::EventPerceptionOnSee() : m_Perception(GetSceneObjectPerception::Create())
{
    // Until configured otherwise, the event waits for the player to be seen.
    m_Target.m_Object = PlayerSource();
}

void EventPerceptionOnSee::OnCreated(ScriptTrigger& trigger) { m_Args = ScriptArgs(trigger.GetObject()); }

void EventPerceptionOnSee::OnEnabled(ScriptTrigger& trigger)
{
    ListenToSense(m_Perception, trigger, m_Args, m_Source, m_Link, &SensorSee::EventSee,
                  [this, &trigger](SceneObject* seen) {
                      // `seen` is used for the match only; the run's target stays the perception's
                      // object.
                      if (m_Target.Match(seen, m_Args))
                          trigger.Execute(m_Args);
                  });
}

void EventPerceptionOnSee::OnDisabled(ScriptTrigger& trigger)
{
    (void)trigger;
    m_Link.Detach();
}

EventPerceptionOnSmell::EventPerceptionOnSmell() : m_Perception(GetSceneObjectPerception::Create())
{
    m_Scent = TextMatch("my-scent-id");
    m_Scent.m_Any = true;
}

void EventPerceptionOnSmell::OnCreated(ScriptTrigger& trigger) { m_Args = ScriptArgs(trigger.GetObject()); }

void EventPerceptionOnSmell::OnUpdate(ScriptTrigger& trigger)
{
    EnsureArgs(m_Args, trigger);
    Perception* perception = PerceptionFor(m_Perception, trigger);
    if (perception == nullptr)
        return;
    // Repeated each frame because m_Perception may resolve to another object than in the frame
    // before.
    Retarget(m_Args, &perception->GetObject());
    const SensorSmell* smell = perception->GetSensor<SensorSmell>();
    if (smell == nullptr)
        return;
    const float min = smell->MinIntensity();
    for (const SensorSmell::Trace& trace : smell->Traces())
    {
        // A score equal to the minimum counts: with a minimum of 0.3, a trace at 0.2 is passed
        // over and one at 0.3 can fire.
        if (trace.Score >= min && m_Scent.Match(trace.Tag))
        {
            trigger.Execute(m_Args);
            // Stopping at the first match keeps it to one run per frame however many traces match,
            // and the loop does not go on over the traces after the graph has run.
            return;
        }
    }
}

} // namespace vigil
