// The trace table holds reporters to the fields it lists: a field it does not list, one out of its
// order or one given twice is refused, and a debug build stops at the Record that gives it.
#include "platform/runtime/Runtime.h"
#include "platform/runtime/Trace.h"
#include "platform/runtime/TraceEvents.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace vigil
{
namespace
{

// One row of the check below: the field names given for an event, and whether the table should
// take them. `names` holds views, so each name has to be a literal or a name from the table
// itself, both of which outlive the row.
struct FitCase
{
    const char* what;
    const TraceEventInfo& event;
    std::vector<std::string_view> names;
    bool fits;
};

TEST(TraceTable, FieldsMustBeListedAndInTheirOrder)
{
    using namespace TraceEvents;
    // A list fits when its names stand among the event's fields in the same order, without
    // repeats; gaps are allowed. So See takes target alone, but not score before target. Timeline
    // is stricter: an action's fields may follow only once both `do` and `due` are given.
    const FitCase cases[] = {
        {"all, in order", See, {See.target, See.score}, true},
        {"one left out", See, {See.target}, true},
        {"none", See, {}, true},
        {"those of a callback without its ad", AdsSdkCallback, {"callback", "message"}, true},
        {"misspelt", See, {"targte", See.score}, false},
        {"of another event", See, {See.target, HearNoise.intensity}, false},
        {"out of order", See, {See.score, See.target}, false},
        {"twice", See, {See.target, See.target}, false},
        {"any, for an event with none", Arrive, {"x"}, false},
        {"the timeline's own, then an action's", Timeline, {"do", "due", "component", "args"}, true},
        {"the timeline's own only", Timeline, {"do", "due"}, true},
        {"the timeline without its due time", Timeline, {"do", "component"}, false},
        {"the timeline's own out of order", Timeline, {"due", "do"}, false},
    };
    for (const FitCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::vector<TraceField> fields;
        for (std::string_view name : c.names)
            fields.push_back({name, 1.0});
        // Asks the check directly instead of through Record, so a refused list returns false and
        // the loop goes on, in a debug build too.
        EXPECT_EQ(FitsTraceTable(c.event, fields), c.fits);
    }
}

TEST(TraceTable, EveryEntryIsWellFormed)
{
    const auto unique = [](std::span<const std::string_view> names) {
        return std::set<std::string_view>(names.begin(), names.end()).size() == names.size();
    };
    for (const TraceEventInfo* event : ALL_TRACE_EVENTS)
    {
        SCOPED_TRACE(std::string(event->event));
        // A name listed twice would let a reporter record it twice.
        EXPECT_TRUE(unique(event->fields));
        // The lookup has to give back this very entry, so two entries with one name would fail
        // here.
        EXPECT_EQ(FindTraceEvent(event->event), event);
        if (event->show == TraceShow::Continuous)
            EXPECT_NE(std::find(event->fields.begin(), event->fields.end(), event->runKey), event->fields.end())
                << "a continuous event's runs are told apart by one of its fields";
        else
            EXPECT_TRUE(event->runKey.empty());
        // Timeline alone may carry an action's fields after its own.
        EXPECT_EQ(event->actionFields, event == &TraceEvents::Timeline);
    }
    for (const TraceActionInfo* action : ALL_TRACE_ACTIONS)
    {
        SCOPED_TRACE(std::string(action->action));
        EXPECT_TRUE(unique(action->fields));
        EXPECT_EQ(FindTraceAction(action->action), action);
    }
    // One letter short, one too many, and empty: the lookup matches whole names, not prefixes.
    EXPECT_EQ(FindTraceEvent("EventSe"), nullptr);
    EXPECT_EQ(FindTraceEvent("EventSeeX"), nullptr);
    EXPECT_EQ(FindTraceEvent(""), nullptr);
    EXPECT_EQ(FindTraceAction("Touch"), nullptr);
}

TEST(TraceTable, RecordingAFieldTheTableDoesNotListStopsADebugBuild)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    Runtime runtime{1};
    Trace& trace = runtime.Service<Trace>();
    int recorded = 0;
    trace.EventRecord.Add([&](const TraceEntry&) { ++recorded; });
    trace.Record(nullptr, TraceEvents::See, {{TraceEvents::See.target, std::string("Player")}});
    EXPECT_EQ(recorded, 1);
    // A debug build has to die here with this message; with NDEBUG the call simply runs, so
    // `recorded` is not checked again.
    EXPECT_DEBUG_DEATH(trace.Record(nullptr, TraceEvents::See, {{"targte", std::string("Player")}}), "does not list");
    // Both are Log's fields, each given once, so it is their order that is refused.
    const TraceField log[] = {{TraceEvents::Log.text, std::string("a line")}, {TraceEvents::Log.level, std::string("info")}};
    EXPECT_DEBUG_DEATH(trace.Record(nullptr, TraceEvents::Log, log), "does not list");
}

} // namespace
} // namespace vigil
