/*
 * Keeps the global din and the registered local dins, and answers how loud the background is at a
 * perception. It also serves noise emission in two ways: a list of recent noises for drawing,
 * pruned by game time each time a noise is recorded or the list is read, and a stack of reusable
 * result lists. Each AcquireResults needs one matching ReleaseResults, innermost first, or the
 * depth no longer fits the nesting.
 */
#include "perception/senses/HearManager.h"

#include "perception/senses/Din.h"
#include "platform/runtime/Runtime.h"
#include "platform/runtime/Trace.h"

#include <algorithm>

namespace vigil
{

void HearManager::SetGlobalDin(float value)
{
    m_GlobalDin = value;
    if (Trace* trace = Tracing(m_Runtime))
        trace->Record(nullptr, TraceEvents::ChangeGlobalDin,
                      {{TraceEvents::ChangeGlobalDin.din, static_cast<double>(value)}});
    EventChangeGlobalDin.Raise();
}

void HearManager::InsertLocalDin(Din* din)
{
    if (din == nullptr)
        return;
    const std::int32_t id = din->GetObject().GetInstanceId();
    for (const auto& entry : m_LocalDins)
        if (entry.first == id)
            return;
    m_LocalDins.emplace_back(id, din);
}

void HearManager::RemoveLocalDin(Din* din)
{
    if (din == nullptr)
        return;
    const std::int32_t id = din->GetObject().GetInstanceId();
    std::erase_if(m_LocalDins, [id](const auto& entry) { return entry.first == id; });
}

float HearManager::DinFor(const Perception* perception) const
{
    float din = m_GlobalDin;
    // By index: a din's level setting is free to enable or disable dins.
    for (std::size_t i = 0; i < m_LocalDins.size(); ++i)
        din = std::max(din, m_LocalDins[i].second->GetValue(perception));
    return din;
}

void HearManager::AddGizmoNoise(Vec3 point, float radius, float duration)
{
    if (!RecordGizmos)
        return;
    DropExpiredGizmos();
    m_Gizmos.push_back({point, radius, m_Runtime.GetTime().GetTime(), duration});
}

const std::vector<GizmoNoise>& HearManager::GizmoNoises()
{
    DropExpiredGizmos();
    return m_Gizmos;
}

void HearManager::DropExpiredGizmos()
{
    const double now = m_Runtime.GetTime().GetTime();
    std::erase_if(m_Gizmos, [now](const GizmoNoise& g) { return now > g.StartTime + g.Duration; });
}

// The deque grows only when the nesting goes deeper than before; otherwise a list is reused. It is
// handed out as its last user left it, since nothing here clears it.
std::vector<Perception*>& HearManager::AcquireResults()
{
    if (m_ResultsDepth == m_Results.size())
        m_Results.emplace_back();
    return m_Results[m_ResultsDepth++];
}

} // namespace vigil
