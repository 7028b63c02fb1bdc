#pragma once
// A perception's memory: one tracker per tracked object, and the evidence it remembers (for each tag
// ever noticed, whether it was tampered when last noticed). Trackers and evidence tags keep the order
// in which they were added; every walk over them follows that order.
#include "perception/core/Tracker.h"
#include "platform/scene/Event.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace vigil
{

class Evidence;
class Perception;

class Cortex
{
public:
    using TrackerPtr = std::shared_ptr<Tracker>;

    Cortex() = default;
    Cortex(const Cortex&) = delete;
    Cortex& operator=(const Cortex&) = delete;
    ~Cortex();

    void Enable(Perception& perception);
    void Disable(Perception& perception);

    void Track(Perception& perception, SceneObject* target);
    void Untrack(SceneObject* target);
    bool IsTracking(const SceneObject* target) const;
    // The target's tracker (not its level), or null.
    Tracker* GetAwareness(const SceneObject* target) const;
    // Forgetting: one step of every tracker, in tracking order.
    void Update();

    // Noticing evidence: `tag` as the evidence shows itself to this perception, `tampered` its state.
    // Records and announces a tampered piece once; a restored one is recorded silently.
    void InvestigateEvidence(SceneObject& evidence, const std::string& tag, bool tampered);
    // The same for an Evidence component, with the tag it shows to this cortex's perception.
    void InvestigateEvidence(Evidence& evidence);
    // The remembered state of a tag; false when unknown.
    bool GetEvidence(const std::string& tag) const;
    bool HasEvidence(const std::string& tag) const { return m_EvidenceIndex.contains(tag); }
    void SetEvidence(const std::string& tag, bool tampered);
    // Tags in the order they were first remembered, with their states.
    const std::vector<std::pair<std::string, bool>>& Evidences() const { return m_Evidences; }

    // Trackers in tracking order; a live view.
    const std::vector<TrackerPtr>& TrackerList() const { return m_Trackers; }
    std::size_t TrackerCount() const { return m_Trackers.size(); }
    // Whether some tracker's level is above 0.
    bool HasRaised() const { return m_Raised != 0; }
    Perception* GetPerception() const { return m_Perception; }

    Event<SceneObject*> EventAwarenessTrack;
    Event<SceneObject*> EventAwarenessUntrack;
    Event<SceneObject*, float> EventAwarenessChangeLevel;
    Event<SceneObject*, AwareStage> EventAwarenessChangeStage;
    Event<SceneObject*> EventNoticeEvidence;

private:
    friend class Tracker; // tells its cortex of changes directly: one call instead of an event per tracker

    void OnAwarenessChangeAwareness(SceneObject* target, float level) { EventAwarenessChangeLevel.Raise(target, level); }
    void OnAwarenessChangeStage(SceneObject* target, AwareStage stage) { EventAwarenessChangeStage.Raise(target, stage); }

    Perception* m_Perception = nullptr;
    std::vector<TrackerPtr> m_Trackers;
    std::unordered_map<std::int32_t, std::size_t> m_TrackerIndex; // target identity -> position
    std::vector<std::pair<std::string, bool>> m_Evidences;
    std::unordered_map<std::string, std::size_t> m_EvidenceIndex;
    std::vector<TrackerPtr> m_Retired; // untracked since the last forgetting pass
    std::uint64_t m_Version = 0;    // bumps on every track and untrack
    std::uint64_t m_UpdatePass = 0; // forgetting passes so far
    // Trackers with a level above 0: with none, forgetting has nothing to do and reads no tracker.
    std::ptrdiff_t m_Raised = 0;
};

} // namespace vigil
