/*
 * Keeps the list of tracked objects and the remembered evidence of one perception. The trackers
 * live in a shared TrackerPool and the cortex holds handles, with an index from target identity to
 * list position for quick lookup. Track and Untrack must change list, index and version together
 * before they tell the perception, because its listeners may call straight back in. Update lets
 * levels fall and copes with such changes in the middle of its walk.
 */
#include "perception/core/Cortex.h"

#include "perception/core/Perception.h"
#include "perception/core/TrackerPool.h"
#include "platform/runtime/Runtime.h"

namespace vigil
{

Cortex::~Cortex()
{
    // The pool owns the trackers' storage, so the handles are given back here; it has to outlive
    // the cortex.
    if (m_Pool != nullptr)
        for (const TrackerHandle handle : m_Trackers)
            m_Pool->Release(handle);
}

void Cortex::Enable(Perception& perception)
{
    m_Perception = &perception;
    if (m_Pool == nullptr)
        return;
    // Listeners of the reset may track or untrack: walk a copy, skipping what is gone.
    m_Walk = m_Trackers;
    for (const TrackerHandle handle : m_Walk)
        if (Tracker* tracker = m_Pool->Get(handle))
            tracker->Enable();
}

void Cortex::Disable(Perception& perception)
{
    m_Perception = &perception;
    if (m_Pool == nullptr)
        return;
    m_Walk = m_Trackers;
    for (const TrackerHandle handle : m_Walk)
        if (Tracker* tracker = m_Pool->Get(handle))
            tracker->Disable();
}

void Cortex::Track(Perception& perception, SceneObject* target)
{
    if (target == nullptr || IsTracking(target))
        return;
    if (m_Pool == nullptr)
        m_Pool = &perception.GetRuntime().Service<TrackerPool>();
    const Tracker& tracker = m_Pool->Create(perception, *target, perception.Time());
    // The position is taken before push_back, so it is the slot the new handle is about to fill.
    m_TrackerIndex.emplace(target->GetInstanceId(), m_Trackers.size());
    m_Trackers.push_back(tracker.Handle());
    ++m_Version;
    perception.OnTracked(target);
}

void Cortex::Untrack(SceneObject* target)
{
    if (target == nullptr)
        return;
    const auto it = m_TrackerIndex.find(target->GetInstanceId());
    if (it == m_TrackerIndex.end())
        return;
    const std::size_t index = it->second;
    m_TrackerIndex.erase(it);
    const TrackerHandle handle = m_Trackers[index];
    // The tracker vanishes without its level dropping to 0 first, so OnTrackerLevel does not count
    // it out; a count left too high would keep Update walking for nothing.
    if (m_Pool->At(handle).GetAwareness() > 0.0f)
        --m_Raised;
    m_Pool->Release(handle);
    m_Trackers.erase(m_Trackers.begin() + static_cast<std::ptrdiff_t>(index));
    // Erasing closes the gap, so later positions move down by one: with A, B, C at 0, 1, 2,
    // untracking B moves C to 1.
    for (auto& [id, position] : m_TrackerIndex)
        if (position > index)
            --position;
    ++m_Version;
    if (m_Perception != nullptr)
        m_Perception->OnUntracked(target);
}

bool Cortex::IsTracking(const SceneObject* target) const
{
    return target != nullptr && m_TrackerIndex.contains(target->GetInstanceId());
}

Tracker* Cortex::GetAwareness(const SceneObject* target) const
{
    if (target == nullptr)
        return nullptr;
    const auto it = m_TrackerIndex.find(target->GetInstanceId());
    return it != m_TrackerIndex.end() ? &m_Pool->At(m_Trackers[it->second]) : nullptr;
}

void Cortex::Update()
{
    // Listeners may track or untrack while levels fall. Each tracker is stamped when it has had its
    // step; after a change to the list the walk starts over and skips the stamped ones.
    const std::uint64_t pass = ++m_UpdatePass;
    if (m_Raised == 0)
        return; // every level is 0: nothing to forget
    for (std::size_t i = 0; i < m_Trackers.size(); ++i)
    {
        Tracker& tracker = m_Pool->At(m_Trackers[i]);
        if (tracker.m_UpdatePass == pass)
            continue;
        tracker.m_UpdatePass = pass;
        const std::uint64_t version = m_Version;
        tracker.Update();
        // Going on with the old index could miss a tracker: if A is untracked during B's step, C
        // moves from 2 to 1 while the loop goes on to 2. `tracker` may be gone by now and is not
        // touched again.
        if (m_Version != version)
            i = static_cast<std::size_t>(-1); // restart; ++i makes it 0
    }
}

void Cortex::InvestigateEvidence(SceneObject& evidence, const std::string& tag, bool tampered)
{
    // An unknown tag reads as untampered, so an intact piece never seen before is not recorded at
    // all.
    if (GetEvidence(tag) == tampered)
        return;
    // Stored before the announcement, so a listener that investigates the same piece again returns
    // early.
    SetEvidence(tag, tampered);
    if (tampered && m_Perception != nullptr)
        m_Perception->OnNoticedEvidence(&evidence);
}

// InvestigateEvidence(Evidence&) is defined beside the evidence (perception/senses/Evidence.cpp).

bool Cortex::GetEvidence(const std::string& tag) const
{
    const auto it = m_EvidenceIndex.find(tag);
    return it != m_EvidenceIndex.end() && m_Evidences[it->second].second;
}

void Cortex::SetEvidence(const std::string& tag, bool tampered)
{
    const auto it = m_EvidenceIndex.find(tag);
    if (it != m_EvidenceIndex.end())
    {
        // Overwritten in place, so the tag keeps its place in the order and the indexed positions
        // stay valid.
        m_Evidences[it->second].second = tampered;
        return;
    }
    m_EvidenceIndex.emplace(tag, m_Evidences.size());
    m_Evidences.emplace_back(tag, tampered);
}

} // namespace vigil
