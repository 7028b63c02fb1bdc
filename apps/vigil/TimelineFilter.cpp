/*
 * Thins the stream of trace entries into a readable timeline. Offer judges entries one by one as
 * they arrive: it drops frequent ones, prints ordinary ones, and folds repeated continuous ones
 * into runs kept in m_Runs. EndFrame then closes the runs that have gone quiet, so its time has to
 * come from the same clock that stamps the entries.
 */
#include "apps/vigil/TimelineFilter.h"

#include "apps/vigil/TimelinePrinter.h"

#include <algorithm>
#include <ostream>

namespace vigil::cli
{

namespace
{
// Events of the game's own, not in the table, are printed as they come.
TraceShow ShowOf(const TraceEventInfo* info) { return info != nullptr ? info->show : TraceShow::Ordinary; }

// An absent field and one whose value is not text both give an empty string, so continuous reports
// without a text target share one run per object and event.
std::string FieldTextOf(const TraceEntry& entry, std::string_view field)
{
    for (const auto& [name, value] : entry.fields)
        if (name == field)
            if (const std::string* s = std::get_if<std::string>(&value))
                return *s;
    return {};
}
} // namespace

bool IsFrequentEvent(const std::string& event) { return ShowOf(FindTraceEvent(event)) == TraceShow::Frequent; }

bool IsContinuousEvent(const std::string& event) { return ShowOf(FindTraceEvent(event)) == TraceShow::Continuous; }

namespace
{
std::vector<std::string_view> EventsShown(TraceShow show)
{
    std::vector<std::string_view> events;
    for (const TraceEventInfo* info : ALL_TRACE_EVENTS)
        if (ShowOf(info) == show)
            events.push_back(info->event);
    return events;
}
} // namespace

std::vector<std::string_view> EventsShownOnlyWithAll() { return EventsShown(TraceShow::Frequent); }

std::vector<std::string_view> EventsShownOncePerRun() { return EventsShown(TraceShow::Continuous); }

void TimelineFilter::Offer(const TraceEntry& entry, std::ostream& out)
{
    if (m_ShowAll)
    {
        out << FormatTimelineLine(entry) << '\n';
        return;
    }
    const TraceEventInfo* info = FindTraceEvent(entry.event);
    const TraceShow show = ShowOf(info);
    if (show == TraceShow::Frequent)
        return;
    if (show == TraceShow::Continuous)
    {
        // info is not null here: ShowOf counts an event outside the table as Ordinary, which skips
        // this branch.
        const std::string target = FieldTextOf(entry, info->runKey);
        auto run = std::find_if(m_Runs.begin(), m_Runs.end(), [&](const Run& r) {
            return r.object == entry.object && r.event == entry.event && r.target == target;
        });
        if (run != m_Runs.end())
        {
            run->last = entry.time;
            return;
        }
        m_Runs.push_back({entry.object, entry.event, info->runKey, target, entry.time, entry.time});
    }
    out << FormatTimelineLine(entry) << '\n';
}

void TimelineFilter::EndFrame(double time, std::ostream& out)
{
    for (auto it = m_Runs.begin(); it != m_Runs.end();)
    {
        // With the last report at 1.5, a frame at 1.75 keeps the run and one at 2.0 ends it, as
        // 0.5 is not below HOLD.
        if (time - it->last < HOLD)
        {
            ++it;
            continue;
        }
        // Printed when noticed, so the timeline stays in time order; `until` says when it stopped.
        TraceEntry ended;
        ended.time = time;
        ended.object = it->object;
        ended.event = it->event + std::string(TraceEvents::ENDED_SUFFIX);
        ended.fields.emplace_back(it->key, it->target);
        ended.fields.emplace_back(TraceEvents::ENDED_SINCE, it->start);
        ended.fields.emplace_back(TraceEvents::ENDED_UNTIL, it->last);
        out << FormatTimelineLine(ended) << '\n';
        // erase hands back the run after the removed one, so the loop must not step again here.
        it = m_Runs.erase(it);
    }
}

} // namespace vigil::cli
