#include "perception/core/Perception.h"

#include "perception/core/SpatialHashPerception.h"
#include "platform/runtime/Runtime.h"
#include "platform/runtime/Trace.h"
#include "platform/scripting/Actor.h"
#include "platform/scripting/BuiltinSources.h"

#include <algorithm>

namespace vigil
{

Perception::Perception()
    : m_Duration(ConstantNumber(30.0)), m_ForgetSpeed(ConstantNumber(0.5)), m_ForgetDelay(ConstantNumber(1.0))
{
}

Perception::Perception(const Perception& other)
    : Component(other), m_CanForget(other.m_CanForget), m_Duration(other.m_Duration),
      m_ForgetSpeed(other.m_ForgetSpeed), m_ForgetDelay(other.m_ForgetDelay), m_Sensors(other.m_Sensors)
{
}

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
    return m_Actor != nullptr ? m_Actor->m_Time : ClockMode::GameTime;
}

float Perception::Time() const { return static_cast<float>(GetRuntime().GetTime().Now(Clock())); }

float Perception::DeltaTime() const { return static_cast<float>(GetRuntime().GetTime().Delta(Clock())); }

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

bool Perception::AddAwareness(Tracker& tracker, float value, float maxAwareness)
{
    // A tracker untracked during the walk answers for its target no more: ask by target, as a
    // script would (it may have been tracked again since).
    if (!tracker.IsTracked())
        return AddAwareness(tracker.GetTarget(), value, maxAwareness);
    const float level = tracker.GetAwareness();
    if (!(level < maxAwareness))
        return false;
    tracker.SetAwareness(std::min(level + value, maxAwareness));
    return true;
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
    for (const Tracker& tracker : TrackerList())
    {
        SceneObject* target = tracker.GetTarget();
        if (target == nullptr)
            continue; // destroyed targets are skipped
        Tracker* theirs = other->GetTracker(target);
        if (theirs == nullptr || theirs->GetAwareness() > tracker.GetAwareness())
            continue;
        other->SetAwareness(target, tracker.GetAwareness());
        relayed = true;
    }
    if (relayed)
    {
        if (Trace* trace = Tracing(other->GetRuntime()))
            trace->Record(&other->GetObject(), "EventRelayedAwareness", {{"source", TraceName(&GetObject())}});
        other->EventRelayedAwareness.Raise(&GetObject());
    }
}

void Perception::RelayEvidence(Perception* other) const
{
    if (other == nullptr || other == this)
        return;
    bool anyNew = false;
    for (const auto& [tag, tampered] : m_Cortex.Evidences())
    {
        if (!tampered)
            continue;
        anyNew |= !other->GetEvidence(tag);
        other->m_Cortex.SetEvidence(tag, true);
    }
    if (anyNew)
    {
        if (Trace* trace = Tracing(other->GetRuntime()))
            trace->Record(&other->GetObject(), "EventRelayedEvidence", {{"source", TraceName(&GetObject())}});
        other->EventRelayedEvidence.Raise(&GetObject());
    }
}

Perception::TrackerSnapshot Perception::TrackerList() const
{
    auto& free = m_SnapshotPool->free;
    std::unique_ptr<std::vector<Cortex::TrackerPtr>> items;
    if (free.empty())
    {
        items = std::make_unique<std::vector<Cortex::TrackerPtr>>();
    }
    else
    {
        items = std::move(free.back());
        free.pop_back();
    }
    const auto& live = m_Cortex.TrackerList();
    items->assign(live.begin(), live.end());
    return TrackerSnapshot(m_SnapshotPool, items.release());
}

Perception::TrackerSnapshot::TrackerSnapshot(TrackerSnapshot&& o) noexcept
    : m_Pool(std::move(o.m_Pool)), m_Items(std::exchange(o.m_Items, nullptr))
{
}

Perception::TrackerSnapshot::~TrackerSnapshot()
{
    if (m_Items == nullptr)
        return;
    m_Items->clear();
    m_Pool->free.emplace_back(m_Items);
}

void Perception::PrefetchTick(TickPhase phase, int stage) const
{
    if (phase == TickPhase::LateUpdate)
        return; // no work there
    if (stage == 1)
    {
        // The members a tick reads: addresses only, nothing of this object is read before it comes.
        __builtin_prefetch(&m_Sensors.m_Sensors);
        __builtin_prefetch(&m_Cortex.TrackerList());
        return;
    }
    // Only what the tick will read: fetching memory nobody reads costs more than it saves. The senses
    // read their object and, in the step, the trackers; forgetting reads the trackers when some level
    // is above 0.
    const bool senses = !m_Sensors.m_Sensors.empty();
    const bool trackers = phase == TickPhase::PhysicsStep ? senses : m_Cortex.HasRaised();
    if (stage == 2) // the lists, and the object
    {
        __builtin_prefetch(m_Sensors.m_Sensors.data());
        if (trackers)
            __builtin_prefetch(m_Cortex.TrackerList().data());
        if (senses)
            GetObject().PrefetchTransform();
        return;
    }
    // Stage 3: the senses and the trackers.
    for (const NodeBox<TSensor>& sensor : m_Sensors.m_Sensors)
        __builtin_prefetch(sensor.Get());
    if (trackers)
        for (const Cortex::TrackerPtr& tracker : m_Cortex.TrackerList())
            __builtin_prefetch(tracker.get());
}

void Perception::OnCreate() { m_Args = ScriptArgs(GetObject()); }

void Perception::OnEnable()
{
    SpatialHashPerception::Insert(GetRuntime(), this);
    m_Cortex.Enable(*this);
    m_Sensors.Enable(*this);
    AttachCortexHandlers(); // after the reset, so the reset raises nothing here
}

void Perception::OnDisable()
{
    DetachCortexHandlers();
    m_Sensors.Disable(*this);
    m_Cortex.Disable(*this);
    SpatialHashPerception::Remove(GetRuntime(), this);
}

void Perception::OnUpdate()
{
    m_Sensors.Update();
    m_Cortex.Update();
}

void Perception::OnPhysicsStep() { m_Sensors.PhysicsStep(); }

void Perception::AttachCortexHandlers()
{
    m_OnTrack = m_Cortex.EventAwarenessTrack.Add([this](SceneObject* target) {
        if (Trace* trace = Tracing(GetRuntime()))
            trace->Record(&GetObject(), "EventTrack", {{"target", TraceName(target)}});
        EventTrack.Raise(target);
        EventAwarenessChange.Raise();
    });
    m_OnUntrack = m_Cortex.EventAwarenessUntrack.Add([this](SceneObject* target) {
        if (Trace* trace = Tracing(GetRuntime()))
            trace->Record(&GetObject(), "EventUntrack", {{"target", TraceName(target)}});
        EventUntrack.Raise(target);
        EventAwarenessChange.Raise();
    });
    m_OnLevel = m_Cortex.EventAwarenessChangeLevel.Add([this](SceneObject* target, float level) {
        if (Trace* trace = Tracing(GetRuntime()))
            trace->Record(&GetObject(), "EventChangeAwarenessLevel",
                {{"target", TraceName(target)}, {"level", static_cast<double>(level)}});
        EventChangeAwarenessLevel.Raise(target, level);
        EventAwarenessChange.Raise();
    });
    m_OnStage = m_Cortex.EventAwarenessChangeStage.Add([this](SceneObject* target, AwareStage stage) {
        if (Trace* trace = Tracing(GetRuntime()))
            trace->Record(&GetObject(), "EventChangeAwarenessStage",
                {{"target", TraceName(target)}, {"stage", std::string(AwareStageName(stage))}});
        EventChangeAwarenessStage.Raise(target, stage);
    });
    m_OnEvidence = m_Cortex.EventNoticeEvidence.Add([this](SceneObject* evidence) {
        m_LastNoticedEvidence = evidence;
        if (Trace* trace = Tracing(GetRuntime()))
            trace->Record(&GetObject(), "EventNoticeEvidence", {{"evidence", TraceName(evidence)}});
        EventNoticeEvidence.Raise(evidence);
    });
}

void Perception::DetachCortexHandlers()
{
    m_Cortex.EventAwarenessTrack.Remove(std::exchange(m_OnTrack, 0));
    m_Cortex.EventAwarenessUntrack.Remove(std::exchange(m_OnUntrack, 0));
    m_Cortex.EventAwarenessChangeLevel.Remove(std::exchange(m_OnLevel, 0));
    m_Cortex.EventAwarenessChangeStage.Remove(std::exchange(m_OnStage, 0));
    m_Cortex.EventNoticeEvidence.Remove(std::exchange(m_OnEvidence, 0));
}

} // namespace vigil
