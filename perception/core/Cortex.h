#pragma once
// A perception's memory: one tracker per tracked object, and the evidence it remembers (for each tag
// ever noticed, whether it was tampered when last noticed). Trackers and evidence tags keep the order
// in which they were added; every walk over them follows that order. The cortex tells its perception
// of every change directly; the perception raises the events.
#include "perception/core/Tracker.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace vigil
{

class Evidence;
class Perception;
class TrackerPool;

class Cortex
{
public:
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

    // Handles of the trackers in tracking order; a live list.
    const std::vector<TrackerHandle>& Handles() const { return m_Trackers; }
    std::size_t TrackerCount() const { return m_Trackers.size(); }
    // Whether some tracker's level is above 0.
    bool HasRaised() const { return m_Raised != 0; }
    Perception* GetPerception() const { return m_Perception; }
    // The pool the trackers live in; null before the first track.
    TrackerPool* Pool() const { return m_Pool; }
    // Bumps on every track and untrack: a walk that sees it change starts over.
    std::uint64_t Version() const { return m_Version; }

private:
    friend class Perception; // keeps m_Raised as levels cross 0

    Perception* m_Perception = nullptr;
    TrackerPool* m_Pool = nullptr;
    std::vector<TrackerHandle> m_Trackers;
    std::unordered_map<std::int32_t, std::size_t> m_TrackerIndex; // target identity -> position
    std::vector<std::pair<std::string, bool>> m_Evidences;
    std::unordered_map<std::string, std::size_t> m_EvidenceIndex;
    std::uint64_t m_Version = 0;
    std::uint64_t m_UpdatePass = 0; // forgetting passes so far
    // Trackers with a level above 0: with none, forgetting has nothing to do and reads no tracker.
    std::ptrdiff_t m_Raised = 0;
    std::vector<TrackerHandle> m_Walk; // scratch of Enable and Disable, whose resets may track or untrack
};

} // namespace vigil
