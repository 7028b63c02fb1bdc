/*
 * Tests the vigil command at two depths. The inner tests call ParseCommandLine, RunLevel and
 * TimelineFilter in the test process, with string streams standing for the output and the error;
 * the outer ones start the real binary and look at its exit status, its two streams and the files
 * it leaves. Timeline checks split printed lines into words and compare those, so most of them do
 * not depend on column widths. Trace checks compare whole files, because equal runs must give
 * equal bytes. RunLevel needs a registry filled beforehand, which the fixture's SetUp does before
 * each test.
 */
#include "apps/vigil/CommandLine.h"
#include "apps/vigil/RunCommand.h"
#include "apps/vigil/TimelineFilter.h"
#include "perception/PerceptionTypes.h"
#include "platform/level/PlatformTypes.h"
#include "platform/level/TypeRegistry.h"
#include "VigilProcess.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

namespace vigil::cli
{
namespace
{

// Splits at runs of whitespace, so column padding disappears and no word is ever empty. An empty
// line gives no words at all, which is how the parser test below gets its "missing command" case.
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
    // Without --threads the value is 0, the same as when 0 is given.
    EXPECT_EQ(ParseCommandLine(Split("run level.json"), &error)->run.threads, 0); // every core
    EXPECT_EQ(ParseCommandLine(Split("run level.json --threads 0"), &error)->run.threads, 0);
    EXPECT_EQ(ParseCommandLine(Split("run level.json --seed 3 --seed=4"), &error)->run.seed, 4u); // the last counts
    EXPECT_EQ(parsed->run.tracePath, "out.jsonl");
    EXPECT_TRUE(parsed->run.showAll);
    // --help wins over the command it follows: the result is Help although a level was named for
    // run.
    EXPECT_EQ(ParseCommandLine(Split("run level.json --help"), &error)->command, Command::Help);

    struct Case
    {
        const char* line;
        const char* message;
    };
    // These are the parser's bare messages. The binary prints the same text after "vigil: " and
    // with a newline, which the tests on the real command check.
    const Case cases[] = {
        {"", "missing command; try 'vigil --help'"},
        {"fly level.json", "unknown command 'fly'; try 'vigil --help'"},
        {"run", "run needs a level file; try 'vigil --help'"},
        {"run a.json b.json", "more than one level given ('a.json' and 'b.json')"},
        {"run a.json --seconds", "--seconds needs a value"},
        {"run a.json --seconds ten", "--seconds expects a number of seconds between 0 and 1000000, got 'ten'"},
        {"run a.json --fps 0", "--fps expects frames per second between 1 and 10000, got '0'"},
        {"run a.json --seed -1", "--seed expects a non-negative whole number, got '-1'"},
        {"run a.json --threads 1025", "--threads expects a whole number of threads from 0 (every core) to 1024, got '1025'"},
        {"run a.json --fast", "unknown option '--fast'; try 'vigil --help'"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.line);
        // Emptied for each case, so a refusal that sets no message cannot pass with the text of
        // the one before.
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

// Runs levels inside the test process through RunLevel. The process id in the folder's name keeps
// test processes that run at the same time out of each other's files.
struct Runs : testing::Test
{
    // Filled in SetUp with the platform and perception types only; the game's own types are not
    // registered here.
    TypeRegistry registry;
    std::filesystem::path folder = std::filesystem::temp_directory_path() / ("vigil-cli-" + std::to_string(::getpid()));
    void SetUp() override
    {
        RegisterPlatformTypes(registry);
        RegisterPerceptionTypes(registry);
        std::filesystem::create_directories(folder);
    }
    void TearDown() override { std::filesystem::remove_all(folder); }
    // Reads in binary mode, so that comparing two files compares their exact bytes. A file that
    // cannot be opened reads as "".
    static std::string ReadAll(const std::filesystem::path& p)
    {
        std::ifstream in(p, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
};

TEST_F(Runs, ABrokenLevelExitsOneNamingTheFileAndThePlace)
{
    const auto level = folder / "broken.json";
    // The stream is a temporary: it is closed, and the text is on disk, by the end of this
    // statement, before RunLevel opens the file.
    std::ofstream(level) << R"({"objects": [{"name": "A", "components": [{"type": "SphereCollider", "m_Radius": "big"}]}]})";
    RunOptions options;
    options.level = level.string();
    std::ostringstream out, err;
    EXPECT_EQ(RunLevel(options, registry, out, err), 1);
    // The place is a path into the JSON, with the object's name in brackets after its index:
    // objects[0] is "A", its first component is at fault, and there the field m_Radius.
    EXPECT_EQ(err.str(), "vigil: " + level.string() + ": /objects/0 (A)/components/0/m_Radius: expected a number, found a string\n");
    EXPECT_TRUE(out.str().empty());

    options.level = (folder / "missing.json").string();
    // A fresh stream, so that the search below looks at the second failure's message alone.
    std::ostringstream err2;
    EXPECT_EQ(RunLevel(options, registry, out, err2), 1);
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
    // Only the trace's path changes between the two runs; the level, the length and the default
    // seed are shared, so any difference in the files comes from the run itself.
    options.tracePath = (folder / "b.jsonl").string();
    ASSERT_EQ(RunLevel(options, registry, out, err), 0) << err.str();
    const std::string a = ReadAll(folder / "a.jsonl");
    EXPECT_EQ(a, ReadAll(folder / "b.jsonl"));
    EXPECT_TRUE(out.str().empty()); // quiet

    std::istringstream lines(a);
    std::string line;
    while (std::getline(lines, line))
    {
        // rfind with position 0 can match only at the start of the line, so this is a prefix test,
        // and it pins "t" as the first key.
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
    // Index of the first beat not yet seen. Each line is compared with that beat alone, so other
    // lines may come in between, but a beat that comes too early does not count and the walk stops
    // at it.
    std::size_t next = 0;
    std::istringstream lines(out.str());
    for (std::string line; std::getline(lines, line) && next < story.size();)
    {
        const auto words = Split(line);
        // The time, the object and the event are needed to build a beat; shorter lines cannot be
        // one.
        if (words.size() < 3)
            continue;
        // words[0] is the time. On a line without an object, words[1] is already the event, so
        // such a line matches no beat.
        std::string beat = words[1];
        for (std::size_t i = 2; i < words.size() && i < 5; ++i) // a log line's level and first word too
            beat += " " + words[i];
        // A prefix is enough, because a beat can carry more words than the story names: "Patrol
        // EventArrive" matches whatever fields follow it, and "Sky log: info: Night" uses up all
        // four words. One line moves the story on by one beat at most.
        if (beat.rfind(story[next], 0) == 0)
            ++next;
    }
    // On a failure, `next` still points at the beat that was never found, and the message names
    // it. The bounds check is there because the message must not index past the end when the story
    // is complete.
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
    // The times run from 1.00 to 1.98 in steps of 0.02, so the player is last reported at 1.98.
    for (int step = 0; step < 50; ++step) // one second of sight, every physics step
    {
        const double t = 1.0 + 0.02 * step;
        timeline.Offer(entry(t, "Guard", "EventSee", "Player"), out);
        // Steps 0, 10, 20, 30 and 40: the cat is reported every 0.2 s and last at 1.8. Gaps of
        // that length must not end a run, so only one start and one end are expected for it.
        if (step % 10 == 0)
            timeline.Offer(entry(t, "Guard", "EventSee", "Cat"), out);
        // Offered at every step and expected in none of the lines below: a frequent event is
        // dropped without showAll, and it must not disturb the runs of sight beside it.
        timeline.Offer(entry(t, "Guard", "EventChangeAwarenessLevel", "Player"), out);
        timeline.EndFrame(t, out);
    }
    // Runs are closed from EndFrame, not from Offer. By 2.5 the player has been unseen for 0.52 s
    // and the cat for 0.7 s, long enough for both to end.
    timeline.EndFrame(2.5, out);
    // The earlier run is closed, so this report starts a new one and is printed at once. No frame
    // ends after it, so it gets no closing line.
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
    // A closing line is stamped with the frame that closed the run, 2.500, while since and until
    // give the first and last reports. Both runs close in the same frame, and the player's, which
    // began first, is printed first.
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "1.000 Guard EventSee target=Player",
                         "1.000 Guard EventSee target=Cat",
                         "2.500 Guard EventSeeEnded target=Player since=1 until=1.98",
                         "2.500 Guard EventSeeEnded target=Cat since=1 until=1.8",
                         "3.000 Guard EventSee target=Player",
                     }));

    // With showAll each report is printed as it comes and no runs are kept: two reports give two
    // lines, and a frame ending long afterwards adds no EventSeeEnded.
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
        // With an object named, the event is the third word and its first field, here the tag, the
        // fourth. The size is checked before those words are read.
        if (words.size() >= 4 && words[2] == "EventHearNoise")
            heard.push_back(words[1] + " " + words[3]);
        EXPECT_EQ(line.find("EmitNoise"), std::string::npos) << "emissions are left to --all";
    }
    // The count of 0 for the mechanic below would also hold if nobody had heard anything, so the
    // list must have entries first.
    ASSERT_FALSE(heard.empty());
    // The generator drowns every footstep for the mechanic; the bottle, both hear.
    EXPECT_EQ(std::count(heard.begin(), heard.end(), "Mechanic tag=Footstep"), 0);
    EXPECT_GE(std::count(heard.begin(), heard.end(), "Guard tag=Footstep"), 3);
    EXPECT_EQ(std::count(heard.begin(), heard.end(), "Guard tag=Bottle"), 1);
    EXPECT_EQ(std::count(heard.begin(), heard.end(), "Mechanic tag=Bottle"), 1);
    // The footstep does arrive at the mechanic; it is received but not heard. The runs of spaces
    // are the timeline's column padding, so this search depends on the column widths.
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
        // Keeps the guard's lines that have at least one field. Dropping the time here lets the
        // story be compared by order alone.
        if (words.size() < 4 || words[1] != "Guard")
            continue;
        std::string entry = words[2] + " " + words[3];
        // Stage changes carry the stage as their second field. Without it the climb to Aware and
        // the fall back to None would look like six equal lines.
        if (words[2] == "EventChangeAwarenessStage")
            entry += " " + words[4];
        story.push_back(entry);
    }
    // The whole list must be equal, so an additional event for the guard fails as well as a
    // missing one. The demo level's story is looser and lets other lines come in between.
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
    // The level, length and seed stay the same for the second run, so what the two timelines show
    // differs by this switch alone.
    options.showAll = true;
    ASSERT_EQ(RunLevel(options, registry, all, err), 0);
    EXPECT_EQ(brief.str().find("EventChangeAwarenessLevel"), std::string::npos);
    EXPECT_NE(brief.str().find("EventChangeAwarenessStage"), std::string::npos);
    EXPECT_NE(all.str().find("EventChangeAwarenessLevel"), std::string::npos);

    // The folder is never created, so the trace file cannot be opened, and the run fails with 1
    // even though the level itself is good.
    options.tracePath = (folder / "no-such-folder" / "t.jsonl").string();
    std::ostringstream err2;
    EXPECT_EQ(RunLevel(options, registry, brief, err2), 1);
    EXPECT_NE(err2.str().find("cannot write the trace file"), std::string::npos);
}

TEST_F(Runs, ATapOfTheTimelineClicksAButtonAndTouchMovesAreTracedButPrintedOnlyWithAll)
{
    // The default 1280 x 720 screen: the button is 100 pixels square at its centre.
    const auto level = folder / "tap.json";
    // The screen's centre is (640, 360), so the button covers x from 590 to 690 and y from 310 to
    // 410. The touch moves 20 pixels but ends at (660, 360), still on the button, and so counts as
    // a click.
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
    // The end of a touch is printed without --all, with the last point of its path; only the moves
    // in between are held back.
    EXPECT_NE(brief.str().find("phase=Ended x=660 y=360"), std::string::npos);
    EXPECT_EQ(brief.str().find("EventTouchMoved"), std::string::npos);
    EXPECT_NE(all.str().find("EventTouchMoved"), std::string::npos);
    EXPECT_NE(ReadAll(folder / "tap.jsonl").find("EventTouchMoved"), std::string::npos);
}

// The command as a user meets it: the real binary in a folder of its own, with the sight level as L.json.
struct Command : test::VigilFolders
{
    Command() : VigilFolders("command") {}
    void SetUp() override
    {
        VigilFolders::SetUp();
        // copy_file throws if the target already exists, so this relies on the base class's SetUp
        // having made a work folder without an L.json. Tests can then name files relative to that
        // folder.
        std::filesystem::copy_file(std::string(VIGIL_EXAMPLE_LEVELS) + "/sight.json", work / "L.json");
    }
};

// "" when the two texts are the same, else their first line that differs: traces are too long to show whole.
std::string FirstDifference(const std::string& a, const std::string& b)
{
    std::istringstream as(a), bs(b);
    std::string la, lb;
    for (int line = 1;; ++line)
    {
        // Both streams are read on every turn, before anything is compared; reading the second
        // only when the first had a line would hide that it is longer.
        const bool moreA = static_cast<bool>(std::getline(as, la)), moreB = static_cast<bool>(std::getline(bs, lb));
        // getline drops the newline, so "a\n" and "a" give the same lines. The full comparison
        // still tells them apart.
        if (!moreA && !moreB)
            return a == b ? "" : "the same lines, but not the same ends";
        // Whether a line was read is compared as well as its text, since an empty line and the end
        // of the text can leave the same string behind.
        if (moreA != moreB || la != lb)
            return "line " + std::to_string(line) + ": '" + (moreA ? la : "(end)") + "' against '" + (moreB ? lb : "(end)") + "'";
    }
}

// Used only to label failures. The quotes make empty arguments and arguments with spaces visible.
std::string Quoted(const std::vector<std::string>& args)
{
    std::string line = "vigil";
    for (const std::string& a : args)
        line += " '" + a + "'";
    return line;
}

// Status 2 is for a command line that cannot be accepted, status 1 for a run that was started and
// failed.
TEST_F(Command, AMistakeInTheCommandLineExitsTwoSayingWhatIsWrong)
{
    struct Case
    {
        std::vector<std::string> args;
        std::string message;
    };
    // The level file exists in the folder, so none of these refusals can come from a missing
    // level. The last case names it by another path, "./L.json", so comparing the two arguments as
    // text would not catch it.
    const Case cases[] = {
        {{}, "missing command; try 'vigil --help'"},
        {{"fly", "L.json"}, "unknown command 'fly'; try 'vigil --help'"},
        {{"run"}, "run needs a level file; try 'vigil --help'"},
        {{"run", "L.json", "--fast"}, "unknown option '--fast'; try 'vigil --help'"},
        {{"run", "L.json", "-x"}, "unknown option '-x'; try 'vigil --help'"},
        {{"--seconds", "5", "run", "L.json"}, "--seconds is an option of run: vigil run LEVEL --seconds ..."},
        {{"run", "L.json", "--seconds"}, "--seconds needs a value"},
        {{"run", "L.json", "--trace="}, "--trace needs a value"},
        {{"run", "L.json", "--seconds=ten"}, "--seconds expects a number of seconds between 0 and 1000000, got 'ten'"},
        {{"run", "L.json", "--fps", "0"}, "--fps expects frames per second between 1 and 10000, got '0'"},
        {{"run", "L.json", "--seconds", "ten", "--seconds", "5"},
         "--seconds expects a number of seconds between 0 and 1000000, got 'ten'"}, // each one given is checked
        {{"run", "L.json", "--threads", "-1"}, "--threads expects a whole number of threads from 0 (every core) to 1024, got '-1'"},
        {{"run", "L.json", "--all=yes"}, "--all takes no value"},
        {{"run", "L.json", "other.json"}, "more than one level given ('L.json' and 'other.json')"},
        {{"run", "L.json", "--", "--all"}, "more than one level given ('L.json' and '--all')"},
        {{"run", "L.json", "--at", "2"}, "--at sets the moment of the picture and the screen; give it with --picture FILE or --screen FILE"},
        {{"run", "L.json", "--trace", "./L.json"}, "--trace './L.json' is the level file itself; the run would overwrite it"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(Quoted(c.args));
        const test::VigilResult r = Vigil(c.args);
        EXPECT_EQ(r.status, 2);
        // The whole error text is compared, so a second message or a line of usage would fail the
        // case too.
        EXPECT_EQ(r.err, "vigil: " + c.message + "\n");
        EXPECT_EQ(r.out, "");
    }
}

TEST_F(Command, ARunThatFailsExitsOneSayingWhy)
{
    std::ofstream(work / "broken.json") << R"({"objects": [{"name": "A", "components": [{"type": "SphereCollider", "m_Radius": "big"}]}]})";
    struct Case
    {
        std::vector<std::string> args;
        std::string message; // the first line of the standard error
    };
    std::vector<Case> cases = {
        {{"run", "broken.json"}, "vigil: broken.json: /objects/0 (A)/components/0/m_Radius: expected a number, found a string"},
        {{"run", "missing.json"}, "vigil: missing.json: the file cannot be read: No such file or directory"},
        {{"run", "L.json", "--trace", "nowhere/t.jsonl"}, "vigil: cannot write the trace file 'nowhere/t.jsonl': No such file or directory"},
    };
    // /dev/full opens normally but refuses every write for lack of space, which reaches the
    // failure of writing as opposed to that of opening in the case above. Not every system has the
    // device, so the case is added only where it exists.
    if (std::filesystem::exists("/dev/full"))
        cases.push_back({{"run", "L.json", "--seconds", "25", "--quiet", "--trace", "/dev/full"},
                         "vigil: writing the trace file '/dev/full' failed: No space left on device"});
    for (const Case& c : cases)
    {
        SCOPED_TRACE(Quoted(c.args));
        const test::VigilResult r = Vigil(c.args);
        EXPECT_EQ(r.status, 1);
        // Only the first line is compared, as a run may print more after it. If there is no
        // newline, find gives npos and substr takes the whole text.
        EXPECT_EQ(r.err.substr(0, r.err.find('\n')), c.message) << r.err;
    }
}

TEST_F(Command, AValueMayFollowAnEqualsSignAndADoubleDashEndsTheOptions)
{
    const test::VigilResult joined = Vigil({"run", "--seconds=2", "--fps=30", "--trace=a.jsonl", "--quiet", "--", "L.json"});
    ASSERT_EQ(joined.status, 0) << joined.err;
    // 2 s at 30 fps make 60 frames. The summary still comes with --quiet, and it is all that the
    // error stream holds. The 4 events are those of the sight level's first two seconds, so
    // editing that level can change the number.
    EXPECT_EQ(joined.err, "simulated 2.00 s in 60 frames at 30 fps: 4 events\n");
    const test::VigilResult apart = Vigil({"run", "L.json", "--seconds", "2", "--fps", "30", "--trace", "b.jsonl", "--quiet"});
    ASSERT_EQ(apart.status, 0) << apart.err;
    EXPECT_EQ(FirstDifference(Read("a.jsonl"), Read("b.jsonl")), "");
    // Two empty traces would be equal as well, so the comparison above means something only if
    // this holds.
    EXPECT_FALSE(Read("a.jsonl").empty());

    // A level whose name starts with "-" is an option before "--" and a level after it.
    std::filesystem::copy_file(work / "L.json", work / "-L.json");
    // Status 2 shows that the name was refused as an option, not that a level failed to load,
    // which would give 1.
    EXPECT_EQ(Vigil({"run", "-L.json", "--seconds=1", "--quiet"}).status, 2);
    const test::VigilResult dashed = Vigil({"run", "--seconds=1", "--quiet", "--", "-L.json"});
    EXPECT_EQ(dashed.status, 0) << dashed.err;
}

TEST_F(Command, ATraceToStandardOutputIsJsonLinesAloneAndTheTimelineGoesToTheError)
{
    const test::VigilResult piped = Vigil({"run", "L.json", "--seconds", "25", "--trace", "-"});
    ASSERT_EQ(piped.status, 0) << piped.err;
    const test::VigilResult filed = Vigil({"run", "L.json", "--seconds", "25", "--trace", "t.jsonl"});
    ASSERT_EQ(filed.status, 0) << filed.err;
    EXPECT_EQ(FirstDifference(piped.out, Read("t.jsonl")), "");
    // "-" stands for standard output and must not be taken as the name of a file to create.
    EXPECT_FALSE(std::filesystem::exists(work / "-"));
    std::istringstream lines(piped.out);
    std::size_t count = 0;
    for (std::string line; std::getline(lines, line); ++count)
    {
        SCOPED_TRACE(line);
        const auto json = nlohmann::json::parse(line); // throws, failing the test, on anything else
        ASSERT_TRUE(json.is_object());
        for (const char* key : {"t", "frame", "object", "event"})
            EXPECT_TRUE(json.contains(key)) << key;
    }
    EXPECT_GT(count, 100u);
    // The timeline and the summary, as the run with a trace file prints them on its two streams.
    EXPECT_EQ(FirstDifference(piped.err, filed.out + filed.err), "");
    // The comparison above would also hold if neither run had printed a timeline; this shows that
    // there was one.
    EXPECT_NE(piped.err.find("EventSee"), std::string::npos) << piped.err;
}

TEST_F(Command, ThreadsZeroUsesEveryCoreAndGivesTheTraceOfOneThread)
{
    const std::string demo = VIGIL_DEMO_LEVEL;
    // 0 takes as many threads as the machine has cores, so work that finishes in a different order
    // there must still be traced in the order of a single thread.
    const test::VigilResult every = Vigil({"run", demo, "--seconds", "20", "--quiet", "--threads", "0", "--trace", "every.jsonl"});
    ASSERT_EQ(every.status, 0) << every.err;
    const test::VigilResult one = Vigil({"run", demo, "--seconds", "20", "--quiet", "--threads", "1", "--trace", "one.jsonl"});
    ASSERT_EQ(one.status, 0) << one.err;
    EXPECT_EQ(FirstDifference(Read("every.jsonl"), Read("one.jsonl")), "");
    EXPECT_FALSE(Read("one.jsonl").empty());
}

// The words of the help's paragraph on --all.
std::set<std::string> WordsOfAll(const std::string& help)
{
    // The caller must know that the help has this paragraph: if it were not found, start would be
    // npos and substr would throw. TheHelpNamesWhatAllAddsToTheTimelineAndPointsAtTheDocs asserts
    // it before calling.
    const std::size_t start = help.find("\n  --all ");
    // The paragraph ends where the next option starts; searching from start + 1 keeps it from
    // finding itself. If --all came last, end would be npos and the length still large enough to
    // reach the end of the help.
    const std::size_t end = help.find("\n  --", start + 1);
    std::set<std::string> words;
    std::string word;
    // The added space closes a word that ends the paragraph, since words are stored only when a
    // separator follows.
    for (char c : help.substr(start, end - start) + " ")
    {
        // Anything but a letter or digit separates words, so "EventSee," gives EventSee and a path
        // such as docs/level-format.md gives docs, level, format and md. The cast is needed
        // because isalnum is undefined for negative char values.
        if (std::isalnum(static_cast<unsigned char>(c)) != 0)
            word += c;
        else if (!word.empty())
            words.insert(std::exchange(word, {}));
    }
    return words;
}

TEST_F(Command, TheHelpNamesWhatAllAddsToTheTimelineAndPointsAtTheDocs)
{
    const test::VigilResult r = Vigil({"--help"});
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    // The binary must print exactly what HelpText gives in this process, so the wording checked
    // below is what a user sees.
    EXPECT_EQ(r.out, HelpText());
    EXPECT_EQ(Vigil({"run", "L.json", "--help"}).out, r.out);
    EXPECT_EQ(Vigil({"help"}).out, r.out);
    EXPECT_NE(r.out.find("docs/level-format.md"), std::string::npos);
    ASSERT_NE(r.out.find("\n  --all "), std::string::npos) << r.out;
    const std::set<std::string> all = WordsOfAll(r.out);
    EXPECT_TRUE(all.contains("docs")) << "the paragraph on --all points at the docs";

    // Each of the library's events, reported twice in a row: the timeline without --all prints it
    // twice (an ordinary event: not named), once (a run: named) or never (named).
    for (const TraceEventInfo* info : ALL_TRACE_EVENTS)
    {
        SCOPED_TRACE(info->event);
        TraceEntry entry;
        entry.object = "Guard";
        entry.event = info->event;
        // The same value in both reports makes them one run for a continuous event; differing
        // values could start two runs and print two lines.
        for (std::string_view field : info->fields)
            entry.fields.emplace_back(std::string(field), std::string("x"));
        std::ostringstream out;
        // A new filter for each event, so that no run carries over from the one before.
        TimelineFilter timeline(false);
        // The reports are 0.02 s apart, and EndFrame is never called, so no closing line adds to
        // the count.
        for (double t : {1.0, 1.02})
        {
            entry.time = t;
            timeline.Offer(entry, out);
        }
        const std::string printed = out.str();
        const auto lines = std::count(printed.begin(), printed.end(), '\n');
        // Checked in both directions: an event printed once or never must be named in the
        // paragraph, and one printed twice must not be. A new event in the table therefore needs
        // the help changed too, unless it is an ordinary one.
        EXPECT_EQ(all.contains(std::string(info->event)), lines < 2) << lines << " lines: " << printed;
    }
}

} // namespace
} // namespace vigil::cli
