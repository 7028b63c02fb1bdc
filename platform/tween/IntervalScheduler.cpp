#include "platform/tween/IntervalScheduler.h"

#include "platform/runtime/Runtime.h"

#include <cmath>
#include <string>
#include <utility>

namespace vigil
{

namespace
{
// Due times are sums of intervals and clocks are sums of frame lengths; this keeps an interval that is
// an exact multiple of the frame length from slipping a frame to rounding.
constexpr double DUE_TOLERANCE = 1e-9;
} // namespace

IntervalScheduler::IntervalScheduler(Runtime& runtime) : m_Runtime(runtime)
{
    m_FrameListener = runtime.EventFrame.Add([this] { Step(); });
}

IntervalScheduler::~IntervalScheduler()
{
    m_Runtime.EventFrame.Remove(m_FrameListener);
}

IntervalId IntervalScheduler::Schedule(double intervalSeconds, ClockMode clock,
                                       std::function<void()> callback)
{
    if (!std::isfinite(intervalSeconds) || intervalSeconds <= 0.0)
    {
        m_Runtime.GetLog().Warning("[IntervalScheduler] refused an interval of " +
                                   std::to_string(intervalSeconds) + " s: it must be positive and finite");
        return 0;
    }
    if (!callback)
    {
        m_Runtime.GetLog().Warning("[IntervalScheduler] refused an entry without a callback");
        return 0;
    }
    Entry entry;
    entry.id = m_NextId++;
    entry.interval = intervalSeconds;
    entry.due = m_Runtime.GetTime().Now(clock) + intervalSeconds;
    entry.clock = clock;
    entry.callback = std::move(callback);
    const IntervalId id = entry.id;
    (m_Stepping ? m_Pending : m_Entries).push_back(std::move(entry));
    return id;
}

bool IntervalScheduler::Cancel(IntervalId id)
{
    if (id == 0) return false;
    for (std::vector<Entry>* list : {&m_Entries, &m_Pending})
    {
        for (Entry& e : *list)
        {
            if (e.id != id) continue;
            e.id = 0;
            // A running callback may be cancelling itself: its storage goes when the step ends.
            if (!m_Stepping) Settle();
            return true;
        }
    }
    return false;
}

bool IntervalScheduler::IsScheduled(IntervalId id) const
{
    if (id == 0) return false;
    for (const std::vector<Entry>* list : {&m_Entries, &m_Pending})
        for (const Entry& e : *list)
            if (e.id == id) return true;
    return false;
}

std::size_t IntervalScheduler::GetCount() const
{
    std::size_t count = 0;
    for (const std::vector<Entry>* list : {&m_Entries, &m_Pending})
        for (const Entry& e : *list)
            if (e.id != 0) ++count;
    return count;
}

void IntervalScheduler::Step()
{
    if (m_Stepping) return;
    m_Stepping = true;
    const Time& time = m_Runtime.GetTime();
    // m_Entries neither grows nor shrinks while stepping, so `e` stays valid across callbacks.
    const std::size_t count = m_Entries.size();
    for (std::size_t i = 0; i < count; ++i)
    {
        Entry& e = m_Entries[i];
        if (e.id == 0) continue;
        const double now = time.Now(e.clock) + DUE_TOLERANCE;
        if (now < e.due) continue;
        e.due += e.interval;
        if (e.due <= now)
        {
            // Skip the due times this frame overran, keeping the phase.
            e.due += std::floor((now - e.due) / e.interval) * e.interval;
            while (e.due <= now)
                e.due += e.interval;
        }
        e.callback();
    }
    m_Stepping = false;
    Settle();
}

void IntervalScheduler::Settle()
{
    if (!m_Pending.empty())
    {
        for (Entry& e : m_Pending)
            if (e.id != 0) m_Entries.push_back(std::move(e));
        m_Pending.clear();
    }
    std::erase_if(m_Entries, [](const Entry& e) { return e.id == 0; });
}

} // namespace vigil
