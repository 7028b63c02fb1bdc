/*
 * Hands out tracker slots, reusing released ones before the deque grows, and resolves handles so
 * that a stale one gives null.
 */
#include "perception/core/TrackerPool.h"

namespace vigil
{

Tracker& TrackerPool::Create(Perception& perception, SceneObject& target, float now)
{
    std::uint32_t index = 0;
    if (!m_Free.empty())
    {
        index = m_Free.back();
        m_Free.pop_back();
    }
    else
    {
        index = static_cast<std::uint32_t>(m_Slots.size());
        m_Slots.emplace_back();
        m_Slots.back().m_Index = index;
    }
    Tracker& t = m_Slots[index];
    // m_Generation keeps its value here: the count Release left is what stops handles to the
    // slot's former tracker from matching.
    t.m_Awareness = 0.0f;
    t.m_LastIncreaseTime = now;
    t.m_Perception = &perception;
    t.m_Target = target;
    t.m_UpdatePass = 0;
    t.m_TargetId = target.GetInstanceId();
    t.m_Tracked = true;
    return t;
}

void TrackerPool::Release(TrackerHandle handle)
{
    // Get rejects stale handles, so releasing twice cannot put one index into m_Free twice.
    Tracker* t = Get(handle);
    if (t == nullptr)
        return;
    t->m_Tracked = false;
    ++t->m_Generation;
    m_Free.push_back(handle.index);
}

TrackerRef::TrackerRef(TrackerPool& pool, const Tracker& tracker)
    : m_Pool(&pool), m_Handle(tracker.Handle()), m_Target(tracker.m_Target)
{
}

Tracker* TrackerRef::Get() const { return m_Pool != nullptr ? m_Pool->Get(m_Handle) : nullptr; }

} // namespace vigil
