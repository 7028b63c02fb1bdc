#pragma once
// The component that makes a scene object perceive. It owns the object's senses (SensorList) and
// memory (Cortex), drives both from the frame loop at execution order 50 (after ordinary components,
// before the HUD), supplies the clock and forgetting settings its trackers read, and is the one entry
// point through which senses, evidence, scripts and the HUD read and change awareness.
//
// The cortex and its trackers tell the perception of each change directly, and the perception raises
// the events. For one level change listeners see EventChangeAwarenessLevel, EventAwarenessChange,
// then (if the stage moved and the tracker is still tracked) EventChangeAwarenessStage.
#include "perception/core/Cortex.h"
#include "perception/core/SensorList.h"
#include "perception/core/TrackerPool.h"
#include "platform/runtime/ClockMode.h"
#include "platform/scene/Component.h"
#include "platform/scene/Event.h"
#include "platform/scene/Ref.h"
#include "platform/scripting/BuiltinSources.h"
#include "platform/scripting/ScriptArgs.h"
#include "platform/scripting/ValueSource.h"

#include <algorithm>
#include <array>
#include <deque>
#include <limits>
#include <string>
#include <vector>

namespace vigil
{

class Actor;
class Evidence;
class Time;

inline constexpr int PERCEPTION_EXECUTION_ORDER = 50;

// What the designer sets on a perception; a copy of the perception copies all of it.
struct PerceptionSettings
{
    bool m_CanForget = false;  // whether a target at stage Aware can be forgotten at all
    NumberSource m_Duration = ConstantNumber(30.0);   // seconds an Aware target is held before forgetting (when m_CanForget)
    NumberSource m_ForgetSpeed = ConstantNumber(0.5); // awareness lost per second while forgetting
    NumberSource m_ForgetDelay = ConstantNumber(1.0); // seconds after the last rise before forgetting starts
    SensorList m_Sensors;
};

class Perception : public Component, public PerceptionSettings
{
public:
    Perception();
    // A copy takes the settings and senses, with an empty memory.
    Perception(const Perception& other);

    void Describe(FieldVisitor& v) override
    {
        v("m_CanForget", m_CanForget);
        v("m_Duration", m_Duration);
        v("m_ForgetSpeed", m_ForgetSpeed);
        v("m_ForgetDelay", m_ForgetDelay);
        v("m_Sensors", m_Sensors);
    }
    int ExecutionOrder() const override { return PERCEPTION_EXECUTION_ORDER; }

    // The clock: the Actor's on the same object when there is one (scaled or unscaled), else game time,
    // read at the moment of use.
    float Time() const;
    float DeltaTime() const;
    float ForgetDelay() const { return static_cast<float>(m_ForgetDelay.Get(m_Args)); }
    float ForgetSpeed() const { return static_cast<float>(m_ForgetSpeed.Get(m_Args)); }
    // The largest finite float when Aware targets are never forgotten.
    float AwareDuration() const
    {
        return m_CanForget ? static_cast<float>(m_Duration.Get(m_Args)) : std::numeric_limits<float>::max();
    }
    const ScriptArgs& Args() const { return m_Args; }

    // Tracking and awareness; a null target means no target.
    void Track(SceneObject* target) { m_Cortex.Track(*this, target); }
    void Untrack(SceneObject* target) { m_Cortex.Untrack(target); }
    bool IsTracking(const SceneObject* target) const { return m_Cortex.IsTracking(target); }
    // The target's tracker, for the moment at hand; GetTrackerRef to hold on to it.
    Tracker* GetTracker(const SceneObject* target) const { return m_Cortex.GetAwareness(target); }
    TrackerRef GetTrackerRef(const SceneObject* target) const;
    bool SetAwareness(SceneObject* target, float awareness);
    bool AddAwareness(SceneObject* target, float value, float maxAwareness = 1.0f);
    // The same for a tracker in hand (from ForEachTracker): no lookup while it is still tracked; once
    // it is gone, by its target, as a script would (it may have been tracked again since).
    bool AddAwareness(Tracker& tracker, float value, float maxAwareness = 1.0f);
    bool AddAwareness(const TrackerRef& tracker, float value, float maxAwareness = 1.0f);
    bool SubtractAwareness(SceneObject* target, float value);
    // Copies this perception's levels into `other` for the targets both track (never lowers them).
    void RelayAwareness(Perception* other) const;

    // Calls visit(const TrackerRef&) for each tracker in tracking order, on a snapshot of the list as
    // it is now, until visit returns false; visit may track and untrack. A tracker untracked during
    // the walk is still visited (its ref reads as gone, its target is still known: AddAwareness then
    // goes to whatever tracks the target by then); one tracked during it waits for the next walk.
    // Allocates nothing once warm.
    template <typename Visit>
    void ForEachTracker(Visit&& visit)
    {
        const std::vector<TrackerHandle>& live = m_Cortex.Handles();
        TrackerPool* pool = m_Cortex.Pool();
        if (pool == nullptr || live.empty())
            return;
        if (m_WalkDepth == m_Walks.size())
            m_Walks.emplace_back();
        std::vector<TrackerRef>& items = m_Walks[m_WalkDepth++];
        items.clear();
        for (const TrackerHandle handle : live)
            items.emplace_back(*pool, pool->At(handle));
        for (const TrackerRef& ref : items)
            if (!visit(ref))
                break;
        --m_WalkDepth;
    }
    // Reads each tracker in tracking order; visit(const Tracker&) must not track or untrack.
    template <typename Visit>
    void ForEachTracker(Visit&& visit) const
    {
        if (const TrackerPool* pool = m_Cortex.Pool())
            for (const TrackerHandle handle : m_Cortex.Handles())
                visit(*pool->Get(handle));
    }
    std::size_t TrackerCount() const { return m_Cortex.TrackerCount(); }

    // Senses: the first enabled sensor of kind T in list order.
    template <typename T>
    T* GetSensor() const
    {
        return m_Sensors.Get<T>();
    }

    // Evidence memory.
    bool GetEvidence(const std::string& tag) const { return m_Cortex.GetEvidence(tag); }
    void SetEvidence(const std::string& tag) { m_Cortex.SetEvidence(tag, true); }
    void RelayEvidence(Perception* other) const;
    // Looks at a piece of evidence: remembers its state under the tag it shows this perception and,
    // when it is newly known as tampered, announces it (EventNoticeEvidence).
    void InvestigateEvidence(Evidence& evidence) { m_Cortex.InvestigateEvidence(evidence); }
    const std::vector<std::pair<std::string, bool>>& EvidenceTags() const { return m_Cortex.Evidences(); }
    Cortex& GetCortex() { return m_Cortex; }
    const Cortex& GetCortex() const { return m_Cortex; }
    SceneObject* GetLastNoticedEvidence() const { return m_LastNoticedEvidence.Get(); }

    Event<> EventAwarenessChange;
    Event<SceneObject*> EventNoticeEvidence;
    Event<SceneObject*> EventRelayedEvidence;
    Event<SceneObject*, float> EventChangeAwarenessLevel;
    Event<SceneObject*, AwareStage> EventChangeAwarenessStage;
    Event<SceneObject*> EventRelayedAwareness;
    Event<SceneObject*> EventTrack;
    Event<SceneObject*> EventUntrack;

protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnUpdate() override;
    void OnPhysicsStep() override;

private:
    friend class Cortex;
    friend class Tracker;
    friend class PerceptionSystem;
    // What the cortex and its trackers tell: the perception traces and raises the events, while it is
    // enabled.
    void OnTracked(SceneObject* target);
    void OnUntracked(SceneObject* target);
    void OnTrackerLevel(Tracker& tracker, float old, float level);
    void OnNoticedEvidence(SceneObject* evidence);
    ClockMode Clock() const;
    const vigil::Time& Clocks() const;

    Cortex m_Cortex;
    ScriptArgs m_Args;
    Ref<SceneObject> m_LastNoticedEvidence;
    mutable const Actor* m_Actor = nullptr;
    mutable std::uint64_t m_ActorVersion = 0; // the object's component version m_Actor was found at
    mutable const vigil::Time* m_Clocks = nullptr; // the runtime's, found at the first reading
    bool m_Announcing = false; // enabled, past the reset of the levels
    std::deque<std::vector<TrackerRef>> m_Walks; // one list per nesting depth of ForEachTracker; a deque keeps outer ones in place
    std::size_t m_WalkDepth = 0;
    std::size_t m_SystemPlace = SIZE_MAX; // its place in the PerceptionSystem's list while listed there
};

} // namespace vigil
