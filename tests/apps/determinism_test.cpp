// The example levels run through the real binary give the same trace on every run and in every
// build, byte for byte: the golden files in traces/ pin them. A change that alters a level's story
// on purpose brings new golden files, written from the repository root with
//   build/debug/apps/vigil/vigil run examples/levels/demo.json --seconds 40 --quiet --trace tests/apps/traces/demo.jsonl
// and the same for noise (14 s), sight (25 s), vault (20 s), patrol (16 s), ads (45 s), services (20 s) and input (16 s).
//
// The level's log lines are in the trace. Where one names the application's data folder (the patrol
// level saves a file there), `vigil run` writes the folder as <data>, so the trace does not depend on
// where the folder is: a run's own temporary one, the --data folder the test gives inside its temp
// root or whatever folder the golden was written with.
#include "VigilProcess.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace vigil::cli
{
namespace
{
namespace fs = std::filesystem;

struct ExampleLevel
{
    const char* name;
    const char* seconds; // long enough for its whole story
};

// Names the case in test listings (CTest's names among them) rather than showing its bytes.
void PrintTo(const ExampleLevel& level, std::ostream* out) { *out << level.name; }

// "" when equal, else where they first differ: the line number and both lines.
std::string FirstDifference(const std::string& expected, const std::string& actual)
{
    if (expected == actual)
        return {};
    std::istringstream a(expected), b(actual);
    std::string la, lb;
    for (int line = 1;; ++line)
    {
        const bool moreA = static_cast<bool>(std::getline(a, la)), moreB = static_cast<bool>(std::getline(b, lb));
        if (!moreA && !moreB)
            return "the files differ only in their last line's ending";
        if (!moreA || !moreB || la != lb)
        {
            std::ostringstream out;
            out << "first difference at line " << line << ":\n  expected: " << (moreA ? la : "(end of file)")
                << "\n  actual:   " << (moreB ? lb : "(end of file)");
            return out.str();
        }
    }
}

class Determinism : public testing::TestWithParam<ExampleLevel>
{
protected:
    fs::path root = fs::temp_directory_path() / ("vigil-determinism-" + std::to_string(::getpid()));
    void SetUp() override
    {
        fs::remove_all(root);
        fs::create_directories(root);
    }
    void TearDown() override { fs::remove_all(root); }

    // The level's trace over `seconds` (its whole story when null), with `more` options.
    std::string Trace(const std::string& name, const char* threads, const char* seconds = nullptr,
                      const std::vector<std::string>& more = {})
    {
        const ExampleLevel& level = GetParam();
        const std::string path = std::string(VIGIL_EXAMPLE_LEVELS) + "/" + level.name + ".json";
        std::vector<std::string> args = {"run", path, "--seconds", seconds != nullptr ? seconds : level.seconds,
                                         "--quiet", "--trace", name, "--data", (root / ("data-" + name)).string(),
                                         "--threads", threads};
        args.insert(args.end(), more.begin(), more.end());
        const test::VigilResult r = test::RunVigil(args, root, root);
        EXPECT_EQ(r.status, 0) << r.err;
        return test::ReadFile(root / name);
    }
};

// The senses cast their rays on worker threads: one thread or eight, the trace is the same.
TEST_P(Determinism, RunsOnOneAndOnEightThreadsGiveTheGoldenTraceByteForByte)
{
    const std::string first = Trace("first.jsonl", "1"), second = Trace("second.jsonl", "8");
    ASSERT_FALSE(first.empty());
    EXPECT_TRUE(first == second) << FirstDifference(first, second);
    const fs::path golden = fs::path(VIGIL_GOLDEN_TRACES) / (std::string(GetParam().name) + ".jsonl");
    ASSERT_TRUE(fs::exists(golden)) << golden;
    const std::string expected = test::ReadFile(golden);
    EXPECT_TRUE(first == expected) << golden.string() << ": " << FirstDifference(expected, first);
}

// Paced to the wall clock the frames are the same, and so is the trace (a few seconds of each level:
// the whole stories would take minutes of waiting).
TEST_P(Determinism, PacedToTheWallClockTheTraceIsTheSameByteForByte)
{
    const std::string unpaced = Trace("unpaced.jsonl", "2", "3"), paced = Trace("paced.jsonl", "2", "3", {"--real-time"});
    ASSERT_FALSE(unpaced.empty());
    EXPECT_TRUE(unpaced == paced) << FirstDifference(unpaced, paced);
}

INSTANTIATE_TEST_SUITE_P(ExampleLevels, Determinism,
                         testing::Values(ExampleLevel{"demo", "40"}, ExampleLevel{"noise", "14"}, ExampleLevel{"sight", "25"},
                                         ExampleLevel{"vault", "20"}, ExampleLevel{"patrol", "16"},
                                         ExampleLevel{"ads", "45"}, ExampleLevel{"services", "20"},
                                         ExampleLevel{"input", "16"}),
                         [](const testing::TestParamInfo<ExampleLevel>& info) { return std::string(info.param.name); });

} // namespace
} // namespace vigil::cli
