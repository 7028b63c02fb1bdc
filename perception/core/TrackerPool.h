#pragma once
// Every tracker of a runtime (runtime.Service<TrackerPool>()), by value. Slots sit in a deque, so a
// tracker never moves while it lives: a Tracker& taken before a listener tracks something new stays
// valid memory. A released slot bumps its generation and is handed out again later; handles to the
// old tracker then read as gone.
#include "perception/core/Tracker.h"

#include <cstdint>
#include <deque>
#include <vector>

namespace vigil
{

class TrackerPool
{
public:
    TrackerPool() = default;
    TrackerPool(const TrackerPool&) = delete;
    TrackerPool& operator=(const TrackerPool&) = delete;

    // A tracked tracker of `perception` for `target`, its level at 0 and its last rise now.
    Tracker& Create(Perception& perception, SceneObject& target, float now);
    // Untracks the slot; the tracker's memory stays until the slot is reused.
    void Release(TrackerHandle handle);

    // The tracker of a live handle, or null.
    Tracker* Get(TrackerHandle handle)
    {
        if (handle.index >= m_Slots.size())
            return nullptr;
        Tracker& t = m_Slots[handle.index];
        return t.m_Tracked && t.m_Generation == handle.generation ? &t : nullptr;
    }
    const Tracker* Get(TrackerHandle handle) const { return const_cast<TrackerPool*>(this)->Get(handle); }
    Tracker& At(TrackerHandle handle) { return m_Slots[handle.index]; }

    std::size_t Live() const { return m_Slots.size() - m_Free.size(); }

private:
    std::deque<Tracker> m_Slots;
    std::vector<std::uint32_t> m_Free;
};

} // namespace vigil
