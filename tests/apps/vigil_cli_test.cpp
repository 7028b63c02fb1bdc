#include "apps/vigil/CommandLine.h"
#include "apps/vigil/RunCommand.h"
#include "apps/vigil/TimelineFilter.h"
#include "perception/PerceptionTypes.h"
#include "platform/level/PlatformTypes.h"
#include "platform/level/TypeRegistry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace vigil::cli
{
namespace
{

std::vector<std::string> Split(const std::string& line)
{
    std::vector<std::string> out;
    std::istringstream in(line);
    for (std::string word; in >> word;)
        out.push_back(word);
    return out;
}

TEST(CommandLine, ParsesOptionsAndRefusesBadOnes)
{
    std::string error;
    auto parsed = ParseCommandLine(Split("run level.json --seconds 2.5 --fps 30 --seed 7 --threads 3 --trace out.jsonl --all"), &error);
    ASSERT_TRUE(parsed) << error;
    EXPECT_EQ(parsed->command, Command::Run);
    EXPECT_EQ(parsed->run.level, "level.json");
    EXPECT_EQ(parsed->run.seconds, 2.5);
    EXPECT_EQ(parsed->run.fps, 30.0);
    EXPECT_EQ(parsed->run.seed, 7u);
    EXPECT_EQ(parsed->run.threads, 3);
    EXPECT_EQ(ParseCommandLine(Split("run level.json"), &error)->run.threads, 0); // every core
    EXPECT_EQ(parsed->run.tracePath, "out.jsonl");
    EXPECT_TRUE(parsed->run.showAll);
    EXPECT_EQ(ParseCommandLine(Split("run level.json --help"), &error)->command, Command::Help);

    struct Case
    {
        const char* line;
        const char* message;
    };
    const Case cases[] = {
        {"", "missing command; try 'vigil --help'"},
        {"fly level.json", "unknown command 'fly'; try 'vigil --help'"},
        {"run", "run needs a level file; try 'vigil --help'"},
        {"run a.json b.json", "more than one level given ('a.json' and 'b.json')"},
        {"run a.json --seconds", "--seconds needs a value"},
        {"run a.json --seconds ten", "--seconds expects a number of seconds between 0 and 1000000, got 'ten'"},
        {"run a.json --fps 0", "--fps expects frames per second between 1 and 10000, got '0'"},
        {"run a.json --seed -1", "--seed expects a non-negative whole number, got '-1'"},
        {"run a.json --threads 0", "--threads expects a whole number of threads from 1 to 1024, got '0'"},
        {"run a.json --fast", "unknown option '--fast'; try 'vigil --help'"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.line);
        error.clear();
        EXPECT_FALSE(ParseCommandLine(Split(c.line), &error));
        EXPECT_EQ(error, c.message);
    }
    // An empty value cannot come from Split.
    error.clear();
    EXPECT_FALSE(ParseCommandLine({"run", "a.json", "--trace", ""}, &error));
    EXPECT_EQ(error, "--trace expects a file name");
    EXPECT_NE(HelpText().find("--trace FILE"), std::string::npos);
}

struct Runs : testing::Test
{
    TypeRegistry registry;
    std::filesystem::path folder = std::filesystem::temp_directory_path() / ("vigil-cli-" + std::to_string(::getpid()));
    void SetUp() override
    {
        RegisterPlatformTypes(registry);
        RegisterPerceptionTypes(registry);
        std::filesystem::create_directories(folder);
    }
    void TearDown() override { std::filesystem::remove_all(folder); }
    static std::string ReadAll(const std::filesystem::path& p)
    {
        std::ifstream in(p, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
};

TEST_F(Runs, ABrokenLevelExitsTwoNamingTheFileAndThePlace)
{
    const auto level = folder / "broken.json";
    std::ofstream(level) << R"({"objects": [{"name": "A", "components": [{"type": "SphereCollider", "m_Radius": "big"}]}]})";
    RunOptions options;
    options.level = level.string();
    std::ostringstream out, err;
    EXPECT_EQ(RunLevel(options, registry, out, err), 2);
    EXPECT_EQ(err.str(), "vigil: " + level.string() + ": /objects/0 (A)/components/0/m_Radius: expected a number, found a string\n");
    EXPECT_TRUE(out.str().empty());

    options.level = (folder / "missing.json").string();
    std::ostringstream err2;
    EXPECT_EQ(RunLevel(options, registry, out, err2), 2);
    EXPECT_NE(err2.str().find("missing.json"), std::string::npos);
}

TEST_F(Runs, TheDemoLevelGivesTheSameTraceForTheSameSeed)
{
    RunOptions options;
    options.level = VIGIL_DEMO_LEVEL;
    options.seconds = 40;
    options.quiet = true;
    std::ostringstream out, err;
    options.tracePath = (folder / "a.jsonl").string();
    ASSERT_EQ(RunLevel(options, registry, out, err), 0) << err.str();
    options.tracePath = (folder / "b.jsonl").string();
    ASSERT_EQ(RunLevel(options, registry, out, err), 0) << err.str();
    const std::string a = ReadAll(folder / "a.jsonl");
    EXPECT_EQ(a, ReadAll(folder / "b.jsonl"));
    EXPECT_TRUE(out.str().empty()); // quiet

    std::istringstream lines(a);
    std::string line;
    while (std::getline(lines, line))
    {
        ASSERT_EQ(line.rfind("{\"t\":", 0), 0u) << line;
        EXPECT_NE(line.find("\"frame\":"), std::string::npos);
        EXPECT_NE(line.find("\"object\":"), std::string::npos);
        EXPECT_NE(line.find("\"event\":"), std::string::npos);
    }
}

TEST_F(Runs, TheDemoLevelTellsItsStoryInOrder)
{
    RunOptions options;
    options.level = VIGIL_DEMO_LEVEL;
    options.seconds = 40;
    std::ostringstream out, err;
    ASSERT_EQ(RunLevel(options, registry, out, err), 0) << err.str();
    // Each beat of the story as "object event first-field" (a logged line: "object log: level first-word");
    // they must come in this order.
    const std::vector<std::string> story = {
        "Patrol EventHearNoise tag=Bottle",                    // the thrown bottle
        "Patrol EventChangeAwarenessStage target=Player",      // suspicious, and no more
        "Patrol EventArrive",                                  // at the last noise position
        "Watchman EventSee target=Player",                     // under the lamp
        "Captain EventRelayedAwareness source=Watchman",       // told
        "Watchman EventSeeEnded target=Player",
        "Player log: info: The",                                // hides in the bush
        "Hound EventSmell tag=player-scent",                   // on the trail
        "Sky log: info: Night",
        "StoreDoor EventTamper",
        "StoreDoor log: info: The",                             // its own graph, on tamper
        "Watchman EventNoticeEvidence evidence=StoreDoor",     // seen in the lamplight
        "Captain EventRelayedEvidence source=Watchman",
        "Patrol EventNoticeEvidence evidence=StoreDoor",       // heard creaking
        "Hound EventFeel target=Player",                       // at the end of the trail
    };
    std::size_t next = 0;
    std::istringstream lines(out.str());
    for (std::string line; std::getline(lines, line) && next < story.size();)
    {
        const auto words = Split(line);
        if (words.size() < 3)
            continue;
        std::string beat = words[1];
        for (std::size_t i = 2; i < words.size() && i < 5; ++i) // a log line's level and first word too
            beat += " " + words[i];
        if (beat.rfind(story[next], 0) == 0)
            ++next;
    }
    EXPECT_EQ(next, story.size()) << "the story stopped before: " << (next < story.size() ? story[next] : "");
    // The patrol's bottle never makes it more than suspicious, and footsteps are drowned by the din
    // while the player is behind the generator.
    EXPECT_EQ(out.str().find("Patrol             EventChangeAwarenessStage    target=Player stage=Alert"), std::string::npos);
}

TEST(Timeline, ASenseThatKeepsReportingShowsWhenItStartsAndWhenItEnds)
{
    const auto entry = [](double t, const char* object, const char* event, const char* target) {
        TraceEntry e;
        e.time = t;
        e.object = object;
        e.event = event;
        e.fields.emplace_back("target", std::string(target));
        return e;
    };
    std::ostringstream out;
    TimelineFilter timeline(false);
    for (int step = 0; step < 50; ++step) // one second of sight, every physics step
    {
        const double t = 1.0 + 0.02 * step;
        timeline.Offer(entry(t, "Guard", "EventSee", "Player"), out);
        if (step % 10 == 0)
            timeline.Offer(entry(t, "Guard", "EventSee", "Cat"), out);
        timeline.Offer(entry(t, "Guard", "EventChangeAwarenessLevel", "Player"), out);
        timeline.EndFrame(t, out);
    }
    timeline.EndFrame(2.5, out);
    timeline.Offer(entry(3.0, "Guard", "EventSee", "Player"), out); // seen again
    std::vector<std::string> lines;
    std::istringstream in(out.str());
    for (std::string line; std::getline(in, line);)
    {
        const auto words = Split(line);
        std::string shown = words[1] + " " + words[2];
        for (std::size_t i = 3; i < words.size(); ++i)
            shown += " " + words[i];
        lines.push_back(words[0] + " " + shown);
    }
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "1.000 Guard EventSee target=Player",
                         "1.000 Guard EventSee target=Cat",
                         "2.500 Guard EventSeeEnded target=Player since=1 until=1.98",
                         "2.500 Guard EventSeeEnded target=Cat since=1 until=1.8",
                         "3.000 Guard EventSee target=Player",
                     }));

    std::ostringstream all;
    TimelineFilter everything(true);
    everything.Offer(entry(1.0, "Guard", "EventSee", "Player"), all);
    everything.Offer(entry(1.02, "Guard", "EventSee", "Player"), all);
    everything.EndFrame(9.0, all);
    const std::string text = all.str();
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2);
}

TEST_F(Runs, TheNoiseLevelTellsWhoHeardWhat)
{
    RunOptions options;
    options.level = std::string(VIGIL_EXAMPLE_LEVELS) + "/noise.json";
    options.seconds = 14;
    std::ostringstream out, err;
    ASSERT_EQ(RunLevel(options, registry, out, err), 0) << err.str();
    // "who event tag" for every hearing event of the timeline.
    std::vector<std::string> heard;
    std::istringstream lines(out.str());
    for (std::string line; std::getline(lines, line);)
    {
        const auto words = Split(line);
        if (words.size() >= 4 && words[2] == "EventHearNoise")
            heard.push_back(words[1] + " " + words[3]);
        EXPECT_EQ(line.find("EmitNoise"), std::string::npos) << "emissions are left to --all";
    }
    ASSERT_FALSE(heard.empty());
    // The generator drowns every footstep for the mechanic; the bottle, both hear.
    EXPECT_EQ(std::count(heard.begin(), heard.end(), "Mechanic tag=Footstep"), 0);
    EXPECT_GE(std::count(heard.begin(), heard.end(), "Guard tag=Footstep"), 3);
    EXPECT_EQ(std::count(heard.begin(), heard.end(), "Guard tag=Bottle"), 1);
    EXPECT_EQ(std::count(heard.begin(), heard.end(), "Mechanic tag=Bottle"), 1);
    EXPECT_NE(out.str().find("Mechanic           EventReceiveNoise            tag=Footstep"), std::string::npos);
}

TEST_F(Runs, TheSightLevelTellsOfTheLampTheDarkAndTheDoor)
{
    RunOptions options;
    options.level = std::string(VIGIL_EXAMPLE_LEVELS) + "/sight.json";
    options.seconds = 25;
    std::ostringstream out, err;
    ASSERT_EQ(RunLevel(options, registry, out, err), 0) << err.str();
    // The guard's story, in order: "event target-or-evidence [stage]".
    std::vector<std::string> story;
    std::istringstream lines(out.str());
    for (std::string line; std::getline(lines, line);)
    {
        const auto words = Split(line);
        if (words.size() < 4 || words[1] != "Guard")
            continue;
        std::string entry = words[2] + " " + words[3];
        if (words[2] == "EventChangeAwarenessStage")
            entry += " " + words[4];
        story.push_back(entry);
    }
    EXPECT_EQ(story, (std::vector<std::string>{
                         "EventTrack target=Player",
                         "EventSee target=Player", // under the lamp
                         "EventChangeAwarenessStage target=Player stage=Suspicious",
                         "EventChangeAwarenessStage target=Player stage=Alert",
                         "EventChangeAwarenessStage target=Player stage=Aware",
                         "EventNoticeEvidence evidence=StoreroomDoor",
                         "EventSeeEnded target=Player", // gone into the dark
                         "EventChangeAwarenessStage target=Player stage=Alert",
                         "EventChangeAwarenessStage target=Player stage=Suspicious",
                         "EventChangeAwarenessStage target=Player stage=None",
                     }));
}

TEST_F(Runs, TheTimelineLeavesOutFrequentEventsUnlessAskedAndAnUnwritableTraceFails)
{
    RunOptions options;
    options.level = VIGIL_DEMO_LEVEL;
    options.seconds = 10;
    std::ostringstream brief, all, err;
    ASSERT_EQ(RunLevel(options, registry, brief, err), 0);
    options.showAll = true;
    ASSERT_EQ(RunLevel(options, registry, all, err), 0);
    EXPECT_EQ(brief.str().find("EventChangeAwarenessLevel"), std::string::npos);
    EXPECT_NE(brief.str().find("EventChangeAwarenessStage"), std::string::npos);
    EXPECT_NE(all.str().find("EventChangeAwarenessLevel"), std::string::npos);

    options.tracePath = (folder / "no-such-folder" / "t.jsonl").string();
    std::ostringstream err2;
    EXPECT_EQ(RunLevel(options, registry, brief, err2), 2);
    EXPECT_NE(err2.str().find("cannot write the trace file"), std::string::npos);
}

TEST_F(Runs, ATapOfTheTimelineClicksAButtonAndTouchMovesAreTracedButPrintedOnlyWithAll)
{
    // The default 1280 x 720 screen: the button is 100 pixels square at its centre.
    const auto level = folder / "tap.json";
    std::ofstream(level) << R"({"navigation": {"enabled": false}, "objects": [
        {"name": "HUD", "components": [{"type": "Canvas"}]},
        {"name": "Play", "parent": "HUD", "components": [{"type": "RectTransform"}, {"type": "Image"}, {"type": "Button"}]}],
        "timeline": [{"t": 0.5, "do": "touch", "path": [[640, 360], [660, 360]], "duration": 0.1}]})";
    RunOptions options;
    options.level = level.string();
    options.seconds = 1;
    options.tracePath = (folder / "tap.jsonl").string();
    std::ostringstream brief, all, err;
    ASSERT_EQ(RunLevel(options, registry, brief, err), 0) << err.str();
    options.showAll = true;
    ASSERT_EQ(RunLevel(options, registry, all, err), 0) << err.str();
    EXPECT_NE(brief.str().find("EventClick"), std::string::npos) << brief.str();
    EXPECT_NE(brief.str().find("phase=Ended x=660 y=360"), std::string::npos);
    EXPECT_EQ(brief.str().find("EventTouchMoved"), std::string::npos);
    EXPECT_NE(all.str().find("EventTouchMoved"), std::string::npos);
    EXPECT_NE(ReadAll(folder / "tap.jsonl").find("EventTouchMoved"), std::string::npos);
}

} // namespace
} // namespace vigil::cli
