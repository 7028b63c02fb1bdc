#pragma once
// Decides what the readable timeline shows, as the trace table says of each event (TraceShow in
// platform/runtime/TraceEvents.h). A sense that keeps perceiving a target reports it every physics
// step (EventSee, EventFeel: continuous); the timeline shows the first report of such a run and adds
// an "...Ended" line (with `since` and `until`) once the reports have stopped for HOLD seconds.
// Events that come every frame (level changes, graph runs, emissions, variables stored by per-frame
// work: frequent) are left out. With showAll every entry is printed as it is.
#include "platform/runtime/Trace.h"

#include <iosfwd>
#include <string>
#include <vector>

namespace vigil::cli
{

bool IsFrequentEvent(const std::string& event);
bool IsContinuousEvent(const std::string& event);

// What showAll (`vigil run --all`) changes, from the trace table, in its order; `vigil --help` lists them.
// The library's events left out of the timeline unless showAll:
std::vector<std::string_view> EventsShownOnlyWithAll();
// and those shown once per run (with an "...Ended" line) unless showAll prints every report:
std::vector<std::string_view> EventsShownOncePerRun();

class TimelineFilter
{
public:
    static constexpr double HOLD = 0.5; // seconds without a report before a run counts as ended

    explicit TimelineFilter(bool showAll) : m_ShowAll(showAll) {}

    void Offer(const TraceEntry& entry, std::ostream& out);
    // Called after each frame with the game time: prints the runs that ended.
    void EndFrame(double time, std::ostream& out);

private:
    struct Run
    {
        std::string object;
        std::string event;
        std::string_view key; // the field that tells runs apart, from the table
        std::string target;
        double start = 0.0;
        double last = 0.0;
    };

    bool m_ShowAll;
    std::vector<Run> m_Runs; // in the order they started
};

} // namespace vigil::cli
