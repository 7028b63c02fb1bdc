// What `vigil run` gives a level of the device: a wall clock that is simulated unless asked for the
// machine's, and a prefs store and a data folder that last between runs only when they are given.
#include "apps/vigil/CommandLine.h"
#include "apps/vigil/RunCommand.h"
#include "platform/app/PrefsStore.h"
#include "platform/level/PlatformTypes.h"
#include "platform/level/TypeRegistry.h"
#include "platform/runtime/Runtime.h"
#include "platform/runtime/Trace.h"
#include "platform/runtime/WallClock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace vigil::cli
{
namespace
{
namespace fs = std::filesystem;

// An event of the test's own, beside the library's table.
struct VisitEvent : TraceEventInfo
{
    // Named once here and used again as the keys in `Record`, so the names declared in FIELDS and
    // the names recorded cannot drift apart. `Run` below looks them up by the same spelling.
    static constexpr std::string_view visits = "visits", clock = "clock", prefs = "prefs", data = "data";
    static constexpr std::string_view FIELDS[] = {visits, clock, prefs, data};
    constexpr VisitEvent() : TraceEventInfo("Visit", TraceShow::Ordinary, FIELDS) {}
};
constexpr VisitEvent VISIT;

// Counts the runs that reached it in the prefs store and tells the wall clock and the store's file.
class VisitCounter : public Component
{
protected:
    // A failed ASSERT returns from this method, so no Visit event is recorded and the test sees
    // the defaults of `Seen`.
    void OnStart() override
    {
        Runtime& runtime = GetRuntime();
        PrefsStore* prefs = runtime.GetServices().Find<PrefsStore>();
        ASSERT_NE(prefs, nullptr);
        // Read before the increment, so the trace tells how many earlier runs the store remembers:
        // 0 on a fresh store, 1 on the next run with the same file.
        const std::int32_t visits = prefs->GetInt("visits");
        prefs->SetInt("visits", visits + 1);
        if (Trace* trace = Tracing(runtime))
            trace->Record(&GetObject(), VISIT,
                          {{VISIT.visits, std::int64_t{visits}},
                           {VISIT.clock, runtime.Service<WallClock>().NowSeconds()},
                           {VISIT.prefs, prefs->Path().string()},
                           {VISIT.data, runtime.GetApplication().DataFolder().string()}});
        // What a graph saving a file does.
        if (runtime.GetApplication().EnsureDataFolder(runtime.GetLog()))
            std::ofstream(runtime.GetApplication().DataFolder() / "saved.json") << "{}";
    }
};

// The default of -1 for visits keeps "no Visit event in the trace" apart from a first run, which
// reports 0.
struct Seen
{
    std::int64_t visits = -1;
    std::int64_t clock = 0;
    std::string prefs;
    std::string data;
};

// The process id in the folder name keeps test processes running side by side out of each other's
// files. Tests within one process share the path and rely on TearDown to empty it.
struct DeviceRuns : testing::Test
{
    TypeRegistry registry;
    fs::path folder = fs::temp_directory_path() / ("vigil-device-" + std::to_string(::getpid()));

    void SetUp() override
    {
        RegisterPlatformTypes(registry);
        registry.Component<VisitCounter>("VisitCounter");
        fs::create_directories(folder);
    }
    // Runs after a failed assertion too, so a prefs file or trace left by one test is not there
    // for the next.
    void TearDown() override { fs::remove_all(folder); }

    // `top` is spliced in right after the opening brace, so it must be empty or end with a comma:
    // `"wallClock": 5,` gives `{"wallClock": 5,"objects": ...`. The temporary stream closes at the
    // end of its statement, so the file is complete before its path is returned. A later call
    // overwrites the same file.
    std::string Level(const std::string& top) const
    {
        const fs::path level = folder / "level.json";
        std::ofstream(level) << "{" + top + R"("objects": [{"name": "Door", "components": [{"type": "VisitCounter"}]}]})";
        return level.string();
    }

    // Runs the level with the options given on a command line; what the counter saw, from the trace.
    Seen Run(const std::string& top, std::vector<std::string> args)
    {
        args.insert(args.begin(), {"run", Level(top), "--seconds", "0.1", "--trace", (folder / "t.jsonl").string()});
        std::string error;
        const auto parsed = ParseCommandLine(args, &error);
        EXPECT_TRUE(parsed) << error;
        // EXPECT lets the function go on, and ASSERT cannot be used where a value is returned, so
        // this return is what keeps `parsed` from being dereferenced when empty.
        if (!parsed)
            return {};
        std::ostringstream out, err;
        EXPECT_EQ(RunLevel(parsed->run, registry, out, err), 0) << err.str();
        std::ifstream trace(folder / "t.jsonl");
        Seen seen;
        // The loop does not stop at the first match: with several Visit lines, the last one is
        // what the caller gets.
        for (std::string line; std::getline(trace, line);)
        {
            if (line.find("\"event\":\"Visit\"") == std::string::npos)
                continue;
            // Takes the raw text after `"name":`, the 3 being two quotes and a colon. From
            // `"clock":86400,` it skips 8 characters and returns `86400`. The value ends at the
            // first comma or closing brace, so a path read this way must contain neither.
            const auto field = [&line](const std::string& name) {
                const std::size_t at = line.find("\"" + name + "\":") + name.size() + 3;
                return line.substr(at, line.find_first_of(",}", at) - at);
            };
            seen.visits = std::stoll(field("visits"));
            seen.clock = std::stoll(field("clock"));
            // Drops the surrounding quotes and leaves any JSON escapes as they are.
            const auto text = [&field](const std::string& name) {
                const std::string quoted = field(name);
                return quoted.substr(1, quoted.size() - 2);
            };
            seen.prefs = text("prefs");
            seen.data = text("data");
        }
        return seen;
    }
};

TEST(CommandLine, ReadsTheWallClockAndPrefsOptions)
{
    std::string error;
    auto parsed = ParseCommandLine({"run", "a.json", "--wall-clock", "86400.5", "--prefs", "p.txt"}, &error);
    ASSERT_TRUE(parsed) << error;
    // 86400.5 has an exact binary form, so comparing for equality is sound here.
    EXPECT_EQ(parsed->run.wallClock, std::optional<double>(86400.5));
    EXPECT_FALSE(parsed->run.realClock);
    EXPECT_EQ(parsed->run.prefsPath, "p.txt");
    parsed = ParseCommandLine({"run", "a.json", "--real-clock"}, &error);
    ASSERT_TRUE(parsed) << error;
    EXPECT_TRUE(parsed->run.realClock);
    // The second parse returns a fresh result, so the clock value from the first command line must
    // not show up in it.
    EXPECT_FALSE(parsed->run.wallClock);

    struct Case
    {
        std::vector<std::string> args;
        const char* message;
    };
    // `noon` is not a number and `inf` is not a finite one, yet both must give the range message.
    // An option with no value and one with an empty value are told apart by their messages.
    const Case cases[] = {
        {{"run", "a.json", "--wall-clock", "noon"}, "--wall-clock expects seconds since 1970-01-01 UTC from -9007199254740992 to 9007199254740992, got 'noon'"},
        {{"run", "a.json", "--wall-clock", "inf"}, "--wall-clock expects seconds since 1970-01-01 UTC from -9007199254740992 to 9007199254740992, got 'inf'"},
        {{"run", "a.json", "--wall-clock"}, "--wall-clock needs a value"},
        {{"run", "a.json", "--wall-clock", "5", "--real-clock"},
         "--wall-clock sets the simulated clock and --real-clock asks for the machine's; give one of them"},
        {{"run", "a.json", "--prefs", ""}, "--prefs expects a file name"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.message);
        // Without this, a message left by the previous case could stand in for one that was never
        // written.
        error.clear();
        EXPECT_FALSE(ParseCommandLine(c.args, &error));
        EXPECT_EQ(error, c.message);
    }
}

TEST_F(DeviceRuns, TheWallClockIsSimulatedFromTheOptionTheLevelOrTheDefault)
{
    struct Case
    {
        const char* what;
        std::string top;
        std::vector<std::string> args;
        std::int64_t clock;
    };
    // Precedence from weakest to strongest: default, level, option. In the last case the level
    // says 1000000000 and the option 86400, and 86400 must win.
    const Case cases[] = {
        {"default", "", {}, 1767225600},
        {"the level's", R"("wallClock": 1000000000,)", {}, 1000000000},
        {"the option over the level's", R"("wallClock": 1000000000,)", {"--wall-clock", "86400"}, 86400},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Run(c.top, c.args).clock, c.clock);
    }
    const auto machine = std::chrono::duration_cast<std::chrono::seconds>(
        std::chrono::system_clock::now().time_since_epoch()).count();
    // The machine's time is taken before the run, so the tolerance covers a slow start. The
    // level's 5 lies far outside it, which shows that `--real-clock` also overrides the level.
    EXPECT_NEAR(static_cast<double>(Run(R"("wallClock": 5,)", {"--real-clock"}).clock), static_cast<double>(machine), 60.0);
}

TEST_F(DeviceRuns, PrefsLastBetweenRunsOnlyInTheFileGiven)
{
    const std::string file = (folder / "prefs.txt").string();
    EXPECT_EQ(Run("", {"--prefs", file}).visits, 0);
    EXPECT_EQ(Run("", {"--prefs", file}).visits, 1);
    Log log;
    // The second run read 1 and stored 2. Opening the file directly shows that its write reached
    // the disk.
    EXPECT_EQ(PrefsStore(file, log).GetInt("visits"), 2);

    // Without a file every run starts empty, and its store is gone afterwards.
    for (int run = 0; run < 2; ++run)
    {
        const Seen seen = Run("", {});
        // Had the first pass's store survived, the second pass would read 1.
        EXPECT_EQ(seen.visits, 0);
        // An empty path would let the existence check below succeed without proving anything, so
        // stop here.
        ASSERT_FALSE(seen.prefs.empty());
        EXPECT_NE(seen.prefs, file);
        EXPECT_FALSE(fs::exists(fs::path(seen.prefs).parent_path()));
    }
}

TEST_F(DeviceRuns, TheDataFolderLastsOnlyWhenGiven)
{
    // The test never creates this folder itself, so finding `saved.json` in it shows that the run
    // made the folder and left it in place.
    const fs::path data = folder / "data";
    EXPECT_EQ(Run("", {"--data", data.string()}).data, data.string());
    EXPECT_TRUE(fs::exists(data / "saved.json"));

    // Declarators are initialised in order, so the first run has ended and its trace has been read
    // before the second overwrites the level file.
    const Seen first = Run("", {}), second = Run("", {});
    ASSERT_FALSE(first.data.empty());
    EXPECT_NE(first.data, second.data);
    EXPECT_NE(first.data, data.string());
    EXPECT_FALSE(fs::exists(first.data));

    std::string error;
    EXPECT_FALSE(ParseCommandLine({"run", "a.json", "--data", ""}, &error));
    EXPECT_EQ(error, "--data expects a folder name");
}

TEST_F(DeviceRuns, APrefsFileThatIsTheLevelIsRefused)
{
    std::string error;
    const std::string level = Level("");
    const auto parsed = ParseCommandLine({"run", level, "--prefs", level}, &error);
    // Parsing accepts the pair; the clash is found by `RunLevel`, which returns 2. The `Run`
    // helper is bypassed because it expects 0.
    ASSERT_TRUE(parsed);
    std::ostringstream out, err;
    EXPECT_EQ(RunLevel(parsed->run, registry, out, err), 2);
    EXPECT_EQ(err.str(), "vigil: --prefs '" + level + "' is the level file itself; the run would overwrite it\n");
}

} // namespace
} // namespace vigil::cli
