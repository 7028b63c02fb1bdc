#include "perception/core/Cortex.h"

#include "perception/core/Perception.h"
#include "perception/senses/Evidence.h"

namespace vigil
{

Cortex::~Cortex()
{
    // A tracker may outlive its cortex in a snapshot: it must not call back into it.
    for (const TrackerPtr& tracker : m_Trackers)
        tracker->m_Cortex = nullptr;
}

void Cortex::Enable(Perception& perception)
{
    m_Perception = &perception;
    // A copy: listeners of the reset may track or untrack.
    const std::vector<TrackerPtr> trackers = m_Trackers;
    for (const TrackerPtr& tracker : trackers)
        tracker->Enable();
}

void Cortex::Disable(Perception& perception)
{
    m_Perception = &perception;
    const std::vector<TrackerPtr> trackers = m_Trackers;
    for (const TrackerPtr& tracker : trackers)
        tracker->Disable();
}

void Cortex::Track(Perception& perception, SceneObject* target)
{
    if (target == nullptr || IsTracking(target))
        return;
    auto tracker = std::make_shared<Tracker>(perception, *target);
    tracker->m_Cortex = this;
    m_TrackerIndex.emplace(target->GetInstanceId(), m_Trackers.size());
    m_Trackers.push_back(std::move(tracker));
    ++m_Version;
    EventAwarenessTrack.Raise(target);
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
    TrackerPtr removed = std::move(m_Trackers[index]);
    removed->m_Cortex = nullptr;
    if (removed->m_Awareness > 0.0f)
        --m_Raised;
    m_Trackers.erase(m_Trackers.begin() + static_cast<std::ptrdiff_t>(index));
    for (auto& [id, position] : m_TrackerIndex)
        if (position > index)
            --position;
    ++m_Version;
    // A listener of this very tracker may be untracking it from inside its event: keep it alive
    // until the next forgetting pass instead of freeing it under the running raise.
    m_Retired.push_back(std::move(removed));
    EventAwarenessUntrack.Raise(target);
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
    return it != m_TrackerIndex.end() ? m_Trackers[it->second].get() : nullptr;
}

void Cortex::Update()
{
    // Listeners may track or untrack while levels fall. Each tracker is stamped when it has had its
    // step; after a change to the list the walk starts over and skips the stamped ones.
    m_Retired.clear();
    const std::uint64_t pass = ++m_UpdatePass;
    if (m_Raised == 0)
        return; // every level is 0: nothing to forget
    for (std::size_t i = 0; i < m_Trackers.size(); ++i)
    {
        Tracker& tracker = *m_Trackers[i];
        if (tracker.m_UpdatePass == pass)
            continue;
        tracker.m_UpdatePass = pass;
        const std::uint64_t version = m_Version;
        tracker.Update();
        if (m_Version != version)
            i = static_cast<std::size_t>(-1); // restart; ++i makes it 0
    }
}

void Cortex::InvestigateEvidence(SceneObject& evidence, const std::string& tag, bool tampered)
{
    if (GetEvidence(tag) == tampered)
        return;
    SetEvidence(tag, tampered);
    if (tampered)
        EventNoticeEvidence.Raise(&evidence);
}

void Cortex::InvestigateEvidence(Evidence& evidence)
{
    if (m_Perception == nullptr)
        return;
    const std::string tag = evidence.GetTag(&m_Perception->GetObject());
    InvestigateEvidence(evidence.GetObject(), tag, evidence.IsTampered());
}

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
        m_Evidences[it->second].second = tampered;
        return;
    }
    m_EvidenceIndex.emplace(tag, m_Evidences.size());
    m_Evidences.emplace_back(tag, tampered);
}

} // namespace vigil
