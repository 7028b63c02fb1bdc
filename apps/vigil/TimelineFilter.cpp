#include "apps/vigil/TimelineFilter.h"

#include "apps/vigil/TimelinePrinter.h"

#include <algorithm>
#include <ostream>

namespace vigil::cli
{

bool IsFrequentEvent(const std::string& event)
{
    return event == "EventChangeAwarenessLevel" || event == "TriggerRun" || event == "EmitNoise" ||
           event == "EventMeterChange" || event == "SequenceRun" || event == "AnimatorParameter" ||
           event == "EventTouchMoved" || event == "EventStick" || event == "EventMoveDirection" || event == "EventShotRotate" ||
           event == "RayHit";
}

bool IsContinuousEvent(const std::string& event) { return event == "EventSee" || event == "EventFeel"; }

namespace
{
std::string TargetOf(const TraceEntry& entry)
{
    for (const auto& [name, value] : entry.fields)
        if (name == "target")
            if (const std::string* s = std::get_if<std::string>(&value))
                return *s;
    return {};
}
} // namespace

void TimelineFilter::Offer(const TraceEntry& entry, std::ostream& out)
{
    if (m_ShowAll)
    {
        out << FormatTimelineLine(entry) << '\n';
        return;
    }
    if (IsFrequentEvent(entry.event))
        return;
    if (IsContinuousEvent(entry.event))
    {
        const std::string target = TargetOf(entry);
        auto run = std::find_if(m_Runs.begin(), m_Runs.end(), [&](const Run& r) {
            return r.object == entry.object && r.event == entry.event && r.target == target;
        });
        if (run != m_Runs.end())
        {
            run->last = entry.time;
            return;
        }
        m_Runs.push_back({entry.object, entry.event, target, entry.time, entry.time});
    }
    out << FormatTimelineLine(entry) << '\n';
}

void TimelineFilter::EndFrame(double time, std::ostream& out)
{
    for (auto it = m_Runs.begin(); it != m_Runs.end();)
    {
        if (time - it->last < HOLD)
        {
            ++it;
            continue;
        }
        // Printed when noticed, so the timeline stays in time order; `until` says when it stopped.
        TraceEntry ended;
        ended.time = time;
        ended.object = it->object;
        ended.event = it->event + "Ended";
        ended.fields.emplace_back("target", it->target);
        ended.fields.emplace_back("since", it->start);
        ended.fields.emplace_back("until", it->last);
        out << FormatTimelineLine(ended) << '\n';
        it = m_Runs.erase(it);
    }
}

} // namespace vigil::cli
