// Every event in the example levels' traces is in the trace table with exactly the fields it lists,
// in their order, and the command's timeline shows each as the table says. The golden traces are
// what the levels give through the real binary (determinism_test.cpp holds them to it), so reading
// them is reading every example level's run.
#include "apps/vigil/TimelineFilter.h"
#include "platform/runtime/TraceEvents.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace vigil::cli
{
namespace
{
namespace fs = std::filesystem;

// What a line of a trace file holds before its fields, in this order.
constexpr const char* HEAD[] = {"t", "frame", "object", "event"};

// "" when the line's event and fields are the table's, else what is wrong.
std::string AgainstTheTable(const nlohmann::ordered_json& line)
{
    std::vector<std::string> keys;
    for (const auto& [key, value] : line.items())
        keys.push_back(key);
    if (keys.size() < std::size(HEAD) || !std::equal(std::begin(HEAD), std::end(HEAD), keys.begin()))
        return "the line does not start with t, frame, object, event";
    const std::string event = line["event"].get<std::string>();
    const TraceEventInfo* info = FindTraceEvent(event);
    if (info == nullptr)
        return "event " + event + " is not in the table";
    std::vector<std::string> fields(keys.begin() + std::size(HEAD), keys.end());
    if (!info->actionFields)
        return InListedOrder(info->fields, fields) ? "" : event + " has a field the table does not list, or out of order";
    if (fields.size() < info->fields.size() || !std::equal(info->fields.begin(), info->fields.end(), fields.begin()))
        return event + " lacks its own fields";
    const std::string action = line[std::string(info->fields.front())].get<std::string>();
    const TraceActionInfo* actionInfo = FindTraceAction(action);
    if (actionInfo == nullptr)
        return "timeline action " + action + " is not in the table";
    const std::vector<std::string> own(fields.begin() + static_cast<std::ptrdiff_t>(info->fields.size()), fields.end());
    return InListedOrder(actionInfo->fields, own) ? "" : "timeline action " + action + " has a field the table does not list";
}

TEST(TraceTableAgainstRuns, EveryEventAndFieldOfTheExampleLevelsIsInTheTable)
{
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(VIGIL_GOLDEN_TRACES))
        if (entry.path().extension() == ".jsonl")
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    ASSERT_GE(files.size(), 8u) << "the golden traces are missing";
    std::set<std::string> seen;
    for (const fs::path& file : files)
    {
        std::ifstream in(file);
        int number = 0;
        for (std::string text; std::getline(in, text);)
        {
            ++number;
            const auto line = nlohmann::ordered_json::parse(text);
            const std::string wrong = AgainstTheTable(line);
            EXPECT_EQ(wrong, "") << file.filename().string() << ":" << number << ": " << text;
            if (!wrong.empty())
                return; // one is enough to see the fault
            seen.insert(line["event"].get<std::string>());
        }
    }
    // The example levels tell most of the table's events; a far smaller number means a trace lost its story.
    EXPECT_GE(seen.size(), 60u);
}

TEST(TraceTableAgainstRuns, TheTimelineShowsEachEventAsTheTableSays)
{
    for (const TraceEventInfo* event : ALL_TRACE_EVENTS)
    {
        SCOPED_TRACE(std::string(event->event));
        TraceEntry entry;
        entry.time = 1.0;
        entry.object = "Guard";
        entry.event = std::string(event->event);
        for (std::string_view field : event->fields)
            entry.fields.emplace_back(std::string(field), std::string("x"));
        std::ostringstream out;
        TimelineFilter timeline(false);
        timeline.Offer(entry, out);
        timeline.Offer(entry, out);
        timeline.EndFrame(1.0 + TimelineFilter::HOLD, out);
        const std::string text = out.str();
        const auto lines = std::count(text.begin(), text.end(), '\n');
        switch (event->show)
        {
        case TraceShow::Ordinary: EXPECT_EQ(lines, 2); break;
        case TraceShow::Frequent: EXPECT_EQ(lines, 0); break;
        case TraceShow::Continuous:
            ASSERT_EQ(lines, 2);
            EXPECT_NE(text.find(entry.event + std::string(TraceEvents::ENDED_SUFFIX)), std::string::npos) << text;
            EXPECT_NE(text.find(" " + std::string(event->runKey) + "=x since=1 until=1"), std::string::npos) << text;
            break;
        }
    }
}

} // namespace
} // namespace vigil::cli
