/*
 * Joins senses and memory into one component and announces what changes. Senses and instructions
 * raise or lower levels through the awareness methods; the cortex and its trackers report back
 * through the On... callbacks, which write a trace entry and then raise the events. Listeners may
 * track, untrack or disable in the middle of this, so the code copies what it needs before raising
 * and checks again afterwards. m_Announcing silences the callbacks outside the enabled period,
 * while the count of raised trackers is kept up regardless.
 */
#include "perception/core/Perception.h"

#include "perception/core/PerceptionSystem.h"
#include "perception/core/SpatialHashPerception.h"
#include "platform/runtime/Runtime.h"
#include "platform/runtime/Trace.h"
#include "platform/scripting/Actor.h"
#include "platform/scripting/BuiltinSources.h"

#include <algorithm>

namespace vigil
{

Perception::Perception() = default;

// Copies the component base and the settings only. The cortex cannot be copied, so the new
// perception starts with no trackers and no remembered evidence.
Perception::Perception(const Perception& other) : Component(other), PerceptionSettings(other) {}

ClockMode Perception::Clock() const
{
    // The Actor is looked up again only when the object's components changed; until then the
    // pointer is known to be alive (destroying a component changes the version).
    const SceneObject& object = GetObject();
    if (m_ActorVersion != object.GetComponentVersion())
    {
        m_ActorVersion = object.GetComponentVersion();
        m_Actor = object.GetComponent<Actor>();
    }
    // An object without an Actor runs on game time.
    return m_Actor != nullptr ? m_Actor->m_Time : ClockMode::GameTime;
}

const vigil::Time& Perception::Clocks() const
{
    // Read by every sense several times a step: found once, as a component stays in its runtime.
    if (m_Clocks == nullptr)
        m_Clocks = &GetRuntime().GetTime();
    return *m_Clocks;
}

float Perception::Time() const { return static_cast<float>(Clocks().Now(Clock())); }

float Perception::DeltaTime() const { return static_cast<float>(Clocks().Delta(Clock())); }

bool Perception::SetAwareness(SceneObject* target, float awareness)
{
    Tracker* tracker = m_Cortex.GetAwareness(target);
    if (tracker == nullptr)
        return false;
    tracker->SetAwareness(awareness);
    return true;
}

bool Perception::AddAwareness(SceneObject* target, float value, float maxAwareness)
{
    // The lookup yields only trackers still tracked, so the tracker form adds directly.
    Tracker* tracker = m_Cortex.GetAwareness(target);
    return tracker != nullptr && AddAwareness(*tracker, value, maxAwareness);
}

bool Perception::AddAwareness(const TrackerRef& tracker, float value, float maxAwareness)
{
    if (Tracker* live = tracker.Get())
        return AddAwareness(*live, value, maxAwareness);
    // The referenced tracker is gone, but its target may have been tracked anew, so it is looked
    // up once more by target. A null target finds nothing and gives false.
    return AddAwareness(tracker.GetTarget(), value, maxAwareness);
}

bool Perception::AddAwareness(Tracker& tracker, float value, float maxAwareness)
{
    if (!tracker.IsTracked())
        return false;
    const float level = tracker.GetAwareness();
    // The maximum limits what is added and does not pull a level down: at 0.9 with a maximum of
    // 0.8 nothing changes and the result is false. Written as a negation, the test also refuses a
    // NaN.
    if (!(level < maxAwareness))
        return false;
    // From 0.7, adding 0.2 with a maximum of 0.8 ends at 0.8.
    tracker.SetAwareness(std::min(level + value, maxAwareness));
    return true;
}

TrackerRef Perception::GetTrackerRef(const SceneObject* target) const
{
    const Tracker* tracker = m_Cortex.GetAwareness(target);
    // A tracker was found, so something has been tracked and the pool pointer is set.
    return tracker != nullptr ? TrackerRef(*m_Cortex.Pool(), *tracker) : TrackerRef();
}

bool Perception::SubtractAwareness(SceneObject* target, float value)
{
    Tracker* tracker = m_Cortex.GetAwareness(target);
    if (tracker == nullptr)
        return false;
    return SetAwareness(target, tracker->GetAwareness() - value);
}

void Perception::RelayAwareness(Perception* other) const
{
    if (other == nullptr || other == this)
        return;
    bool relayed = false;
    // A copy of the list: the other's listeners may change what this one tracks.
    const std::vector<TrackerHandle> handles = m_Cortex.Handles();
    for (const TrackerHandle handle : handles)
    {
        // The pool is touched only inside the loop: it is null before the first track, but then
        // there are no handles either.
        const Tracker* tracker = m_Cortex.Pool()->Get(handle);
        SceneObject* target = tracker != nullptr ? tracker->GetTarget() : nullptr;
        if (target == nullptr)
            continue; // untracked meanwhile, or destroyed
        // Read before the other perception is changed, since its listeners may release this
        // tracker.
        const float level = tracker->GetAwareness();
        Tracker* theirs = other->GetTracker(target);
        // Only targets the other already tracks are affected, and its level is never lowered: 0.6
        // here lifts its 0.4 to 0.6 but leaves its 0.8 alone. An equal level is set again and
        // counts as relayed.
        if (theirs == nullptr || theirs->GetAwareness() > level)
            continue;
        other->SetAwareness(target, level);
        relayed = true;
    }
    if (relayed)
    {
        if (Trace* trace = Tracing(other->GetRuntime()))
            trace->Record(&other->GetObject(), TraceEvents::RelayedAwareness,
                          {{TraceEvents::RelayedAwareness.source, TraceName(&GetObject())}});
        // Raised once after the walk, however many targets were passed on.
        other->EventRelayedAwareness.Raise(&GetObject());
    }
}

void Perception::RelayEvidence(Perception* other) const
{
    if (other == nullptr || other == this)
        return;
    bool anyNew = false;
    // Walking the live list works because SetEvidence raises no events and writes to the other
    // cortex, never to this one.
    for (const auto& [tag, tampered] : m_Cortex.Evidences())
    {
        // Only tampering is passed on, so a piece remembered here as restored does not clear the
        // other's memory of it.
        if (!tampered)
            continue;
        // Asked before the tag is set; afterwards the answer would be true each time and nothing
        // would count as new.
        anyNew |= !other->GetEvidence(tag);
        other->m_Cortex.SetEvidence(tag, true);
    }
    if (anyNew)
    {
        if (Trace* trace = Tracing(other->GetRuntime()))
            trace->Record(&other->GetObject(), TraceEvents::RelayedEvidence,
                          {{TraceEvents::RelayedEvidence.source, TraceName(&GetObject())}});
        other->EventRelayedEvidence.Raise(&GetObject());
    }
}

void Perception::OnCreate() { m_Args = ScriptArgs(GetObject()); }

void Perception::OnEnable()
{
    SpatialHashPerception::Insert(GetRuntime(), this);
    GetRuntime().Service<PerceptionSystem>().Add(*this);
    m_Cortex.Enable(*this);
    m_Sensors.Enable(*this);
    m_Announcing = true; // after the reset, so the reset announces nothing
}

void Perception::OnDisable()
{
    // Silenced first, so the resets below announce nothing. The rest undoes OnEnable in reverse
    // order.
    m_Announcing = false;
    m_Sensors.Disable(*this);
    m_Cortex.Disable(*this);
    GetRuntime().Service<PerceptionSystem>().Remove(*this);
    SpatialHashPerception::Remove(GetRuntime(), this);
}

void Perception::OnUpdate()
{
    // Senses go first, so forgetting works on the levels they have just left.
    m_Sensors.Update();
    m_Cortex.Update();
}

// The senses of every perception step together (PerceptionSystem), from the first to tick.
void Perception::OnPhysicsStep() { GetRuntime().Service<PerceptionSystem>().Step(); }

void Perception::OnTracked(SceneObject* target)
{
    if (!m_Announcing)
        return;
    if (Trace* trace = Tracing(GetRuntime()))
        trace->Record(&GetObject(), TraceEvents::Track, {{TraceEvents::Track.target, TraceName(target)}});
    EventTrack.Raise(target);
    EventAwarenessChange.Raise();
}

void Perception::OnUntracked(SceneObject* target)
{
    if (!m_Announcing)
        return;
    if (Trace* trace = Tracing(GetRuntime()))
        trace->Record(&GetObject(), TraceEvents::Untrack, {{TraceEvents::Untrack.target, TraceName(target)}});
    // The cortex has already dropped the tracker, so a listener that asks finds the target no
    // longer tracked.
    EventUntrack.Raise(target);
    EventAwarenessChange.Raise();
}

void Perception::OnTrackerLevel(Tracker& tracker, float old, float level)
{
    // Counts only crossings of 0: 0 to 0.3 adds one, 0.3 to 0 takes one away, 0.3 to 0.6 changes
    // nothing. It has to come before the m_Announcing test, because the silent resets move levels
    // too and Cortex::Update skips its walk when the count is 0.
    if ((old > 0.0f) != (level > 0.0f))
        m_Cortex.m_Raised += level > 0.0f ? 1 : -1;
    if (!m_Announcing)
        return;
    // Nothing of the tracker is read once listeners ran: they may have untracked it.
    SceneObject* target = tracker.GetTarget(); // a destroyed target reads as null for listeners
    const TrackerHandle handle = tracker.Handle();
    if (Trace* trace = Tracing(GetRuntime()))
        trace->Record(&GetObject(), TraceEvents::ChangeAwarenessLevel,
                      {{TraceEvents::ChangeAwarenessLevel.target, TraceName(target)},
                       {TraceEvents::ChangeAwarenessLevel.level, static_cast<double>(level)}});
    EventChangeAwarenessLevel.Raise(target, level);
    EventAwarenessChange.Raise();
    const AwareStage stage = GetAwareStage(level);
    // A move from 0.4 to 0.6 goes from Suspicious to Alert and is announced; 0.6 to 0.9 stays
    // within Alert and is not. The listeners above may have disabled this perception or untracked
    // the target, and in both cases the stage event is dropped.
    if (GetAwareStage(old) == stage || !m_Announcing || m_Cortex.Pool()->Get(handle) == nullptr)
        return;
    if (Trace* trace = Tracing(GetRuntime()))
        trace->Record(&GetObject(), TraceEvents::ChangeAwarenessStage,
                      {{TraceEvents::ChangeAwarenessStage.target, TraceName(target)},
                       {TraceEvents::ChangeAwarenessStage.stage, std::string(AwareStageName(stage))}});
    EventChangeAwarenessStage.Raise(target, stage);
}

void Perception::OnNoticedEvidence(SceneObject* evidence)
{
    if (!m_Announcing)
        return;
    // Set before the event, so listeners can already read which piece was noticed.
    m_LastNoticedEvidence = evidence;
    if (Trace* trace = Tracing(GetRuntime()))
        trace->Record(&GetObject(), TraceEvents::NoticeEvidence,
                      {{TraceEvents::NoticeEvidence.evidence, TraceName(evidence)}});
    EventNoticeEvidence.Raise(evidence);
}

} // namespace vigil
