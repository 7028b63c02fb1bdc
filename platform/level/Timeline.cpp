#include "platform/level/Timeline.h"

#include "platform/runtime/Runtime.h"
#include "platform/runtime/Trace.h"

#include <algorithm>
#include <cassert>
#include <vector>

namespace vigil
{

Timeline::Timeline(Runtime& runtime) : m_Runtime(runtime)
{
    m_Frame = m_Runtime.EventFrame.Add([this] { RunDue(); });
}

Timeline::~Timeline()
{
    m_Runtime.EventFrame.Remove(m_Frame);
}

void Timeline::Add(double t, std::unique_ptr<TimelineAction> action)
{
    // After every entry of the same time, and never before the next one to run.
    const auto at = std::upper_bound(m_Entries.begin() + static_cast<std::ptrdiff_t>(m_Next), m_Entries.end(), t,
                                     [](double time, const Entry& entry) { return time < entry.t; });
    m_Entries.insert(at, Entry{t, std::move(action)});
}

void Timeline::RunDue()
{
    // Frame lengths summed drift below the round times a designer writes (60 frames of 1/60 s make
    // 0.99999...), so a time closer than this counts as reached.
    constexpr double TOLERANCE = 1e-9;
    const double now = m_Runtime.GetTime().GetUnscaledTime() + TOLERANCE;
    while (m_Next < m_Entries.size() && m_Entries[m_Next].t <= now)
    {
        // Taken out first: an action may add entries, which moves the others.
        const double t = m_Entries[m_Next].t;
        TimelineAction* action = m_Entries[m_Next].action.get();
        ++m_Next;
        action->Run(m_Runtime, t);
    }
}

void TraceTimeline(Runtime& runtime, const SceneObject* object, const TraceActionInfo& action, double t,
                   std::initializer_list<TraceField> fields)
{
    assert(InListedOrder(action.fields, fields, &TraceField::name) &&
           "a timeline field its action in TraceEvents.h does not list");
    Trace* trace = Tracing(runtime);
    if (trace == nullptr)
        return;
    std::vector<TraceField> all;
    all.reserve(fields.size() + 2);
    all.push_back({TraceEvents::Timeline.action, std::string(action.action)});
    all.push_back({TraceEvents::Timeline.due, t});
    all.insert(all.end(), fields.begin(), fields.end());
    trace->Record(object, TraceEvents::Timeline, std::span<const TraceField>(all));
}

} // namespace vigil
