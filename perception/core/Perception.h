#pragma once
// The component that makes a scene object perceive. It owns the object's senses (SensorList) and
// memory (Cortex), drives both from the frame loop at execution order 50 (after ordinary components,
// before the HUD), supplies the clock and forgetting settings its trackers read, and is the one entry
// point through which senses, evidence, scripts and the HUD read and change awareness.
//
// Events travel tracker -> cortex -> perception. For one level change listeners see
// EventChangeAwarenessLevel, EventAwarenessChange, then (if the stage moved) EventChangeAwarenessStage.
#include "perception/core/Cortex.h"
#include "perception/core/SensorList.h"
#include "platform/runtime/ClockMode.h"
#include "platform/scene/Component.h"
#include "platform/scene/Event.h"
#include "platform/scene/Ref.h"
#include "platform/scripting/ScriptArgs.h"
#include "platform/scripting/ValueSource.h"

#include <array>
#include <deque>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace vigil
{

class Actor;
class Evidence;

inline constexpr int PERCEPTION_EXECUTION_ORDER = 50;

class Perception : public Component
{
public:
    bool m_CanForget = false;  // whether a target at stage Aware can be forgotten at all
    NumberSource m_Duration;   // seconds an Aware target is held before forgetting (when m_CanForget)
    NumberSource m_ForgetSpeed; // awareness lost per second while forgetting
    NumberSource m_ForgetDelay; // seconds after the last rise before forgetting starts
    SensorList m_Sensors;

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
    Tracker* GetTracker(const SceneObject* target) const { return m_Cortex.GetAwareness(target); }
    bool SetAwareness(SceneObject* target, float awareness);
    bool AddAwareness(SceneObject* target, float value, float maxAwareness = 1.0f);
    // The same for a tracker in hand (from ForEachTracker): no lookup while it is still tracked.
    bool AddAwareness(Tracker& tracker, float value, float maxAwareness = 1.0f);
    bool SubtractAwareness(SceneObject* target, float value);
    // Copies this perception's levels into `other` for the targets both track (never lowers them).
    void RelayAwareness(Perception* other) const;

    // Storage for tracker snapshots, shared with the snapshots themselves so a snapshot can always
    // hand its storage back.
    struct SnapshotPool
    {
        std::vector<std::unique_ptr<std::vector<Cortex::TrackerPtr>>> free;
    };

    // A snapshot of the trackers: callers may track or untrack while walking it. Its storage is
    // pooled, so taking one allocates nothing once warm. Use it within the tick that took it.
    class TrackerSnapshot
    {
    public:
        TrackerSnapshot(TrackerSnapshot&& o) noexcept;
        TrackerSnapshot(const TrackerSnapshot&) = delete;
        TrackerSnapshot& operator=(const TrackerSnapshot&) = delete;
        ~TrackerSnapshot();
        struct Iterator
        {
            std::vector<Cortex::TrackerPtr>::const_iterator it;
            Tracker& operator*() const { return **it; }
            Iterator& operator++()
            {
                ++it;
                return *this;
            }
            bool operator!=(const Iterator& o) const { return it != o.it; }
        };
        Iterator begin() const { return {m_Items->cbegin()}; }
        Iterator end() const { return {m_Items->cend()}; }
        std::size_t size() const { return m_Items->size(); }
        Tracker& operator[](std::size_t i) const { return *(*m_Items)[i]; }

    private:
        friend class Perception;
        TrackerSnapshot(std::shared_ptr<SnapshotPool> pool, std::vector<Cortex::TrackerPtr>* items)
            : m_Pool(std::move(pool)), m_Items(items)
        {
        }
        std::shared_ptr<SnapshotPool> m_Pool;
        std::vector<Cortex::TrackerPtr>* m_Items;
    };
    TrackerSnapshot TrackerList() const;
    // Calls visit(Tracker&) for each tracker in tracking order, on the list as it is now, until visit
    // returns false; visit may track and untrack. For the senses' runs, which visit every tracker every step: cheaper than a
    // snapshot, and as safe within one tick, since an untracked tracker lives on until the next
    // forgetting pass and forgetting never runs inside a walk.
    template <typename Visit>
    void ForEachTracker(Visit&& visit)
    {
        const std::vector<Cortex::TrackerPtr>& live = m_Cortex.TrackerList();
        if (live.size() <= INLINE_WALK)
        {
            // The usual handful of trackers is copied onto the stack: no other memory to fetch.
            std::array<Tracker*, INLINE_WALK> inlineItems;
            const std::size_t count = live.size();
            for (std::size_t i = 0; i < count; ++i)
                inlineItems[i] = live[i].get();
            for (std::size_t i = 0; i < count; ++i)
                if (!visit(*inlineItems[i]))
                    break;
            return;
        }
        if (m_WalkDepth == m_Walks.size())
            m_Walks.emplace_back();
        std::vector<Tracker*>& items = m_Walks[m_WalkDepth++];
        items.clear();
        for (const Cortex::TrackerPtr& tracker : live)
            items.push_back(tracker.get());
        for (Tracker* tracker : items)
            if (!visit(*tracker))
                break;
        --m_WalkDepth;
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

    bool HintsTicks() const override { return true; }
    void PrefetchTick(TickPhase phase, int stage) const override;

protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnUpdate() override;
    void OnPhysicsStep() override;

private:
    void AttachCortexHandlers();
    void DetachCortexHandlers();
    ClockMode Clock() const;

    Cortex m_Cortex;
    ScriptArgs m_Args;
    Ref<SceneObject> m_LastNoticedEvidence;
    mutable const Actor* m_Actor = nullptr;
    mutable std::uint64_t m_ActorVersion = 0; // the object's component version m_Actor was found at
    EventConnection m_OnTrack = 0;
    EventConnection m_OnUntrack = 0;
    EventConnection m_OnLevel = 0;
    EventConnection m_OnStage = 0;
    EventConnection m_OnEvidence = 0;
    std::shared_ptr<SnapshotPool> m_SnapshotPool = std::make_shared<SnapshotPool>();
    static constexpr std::size_t INLINE_WALK = 16; // longer tracker lists are walked from m_Walks
    std::deque<std::vector<Tracker*>> m_Walks; // one list per nesting depth of ForEachTracker; a deque keeps outer ones in place
    std::size_t m_WalkDepth = 0;
};

} // namespace vigil
