// What `vigil run` takes in, through the real binary: a level file that is no file or is far too
// large, and wall clock times the clock cannot hold, are refused before the run with what and where;
// a level's text reaches the terminal with its control characters escaped; a data folder or prefs
// store that cannot be written fails before the run.
#include "VigilProcess.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace vigil::cli
{
namespace
{
namespace fs = std::filesystem;
using test::VigilResult;

// Must begin with "{": the wall clock test cuts that character off with substr(1) and puts "{" and
// further top-level keys in its place.
constexpr const char* SMALL_LEVEL = R"({"objects": [{"name": "Lamp", "position": [0, 1, 0]}]})";

// The tests share one shape: put files under `work`, run the binary on names relative to it, then
// compare exit status and both streams. Status 1 stands for an input or place that cannot be used,
// 2 for a mistake in the command line's own values.
struct RunInputs : test::VigilFolders
{
    RunInputs() : VigilFolders("inputs") {}
};

TEST_F(RunInputs, ALevelThatIsNoRegularFileOrTooLargeIsRefusedUnread)
{
    // An ASSERT, since without the pipe its case would meet a missing file and fail with a
    // misleading message.
    ASSERT_EQ(::mkfifo((work / "pipe.json").c_str(), 0600), 0);
    // Sparse: a size past the bound without the disk space.
    Write("huge.json", "");
    // resize_file needs a file that exists, so the empty one is written first. 2^30 + 1 =
    // 1073741825 is one byte past the bound, the smallest size that must be refused, and the
    // number the message has to show.
    fs::resize_file(work / "huge.json", (std::uintmax_t{1} << 30) + 1);
    struct Case
    {
        std::string level;
        std::string message;
    };
    // Each message is the whole standard error, so a second line or a warning beside it fails the
    // case too.
    const Case cases[] = {
        {"/dev/zero", "vigil: /dev/zero: the file cannot be read: it is a character device, not a regular file\n"},
        {"pipe.json", "vigil: pipe.json: the file cannot be read: it is a pipe, not a regular file\n"},
        {"huge.json", "vigil: huge.json: the file cannot be read: it is 1073741825 bytes; a level file may be at "
                      "most 1073741824 bytes (1 GiB)\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.level);
        // A read of /dev/zero or of the pipe (no writer) would never end.
        const VigilResult r = Vigil({"run", c.level, "--seconds", "1"});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, c.message);
        // An empty standard output shows that the refusal came before the run printed anything.
        EXPECT_EQ(r.out, "");
    }
}

TEST_F(RunInputs, AWallClockTimeTheClockCannotHoldIsRefusedWhereItIsGiven)
{
    // The bounds are plus and minus 2^53, the range in which a double holds every whole number of
    // seconds.
    const std::string range = "seconds since 1970-01-01 UTC from -9007199254740992 to 9007199254740992";
    struct Case
    {
        std::string level; // the text before "objects"
        // Added after the common arguments; empty when the bad time stands in the level.
        std::vector<std::string> options;
        std::string message;
        // 1 when the level holds the bad time, 2 when the command line does.
        int status;
    };
    // A time in the level is printed back as a parsed number (9.3e18 becomes 9.3e+18), while an
    // option is quoted as it was typed. 9.3e18 lies just past the largest signed 64-bit integer,
    // about 9.22e18. 9007199254740994 is the next double after 2^53; 9007199254740993 would round
    // back to the bound and prove nothing. The two-entry timeline has a valid first entry, so the
    // message must point to index 1.
    const Case cases[] = {
        {R"("wallClock": 1e300, )", {}, "vigil: level.json: /wallClock: expected " + range + ", found 1e+300\n", 1},
        {R"("wallClock": -1e300, )", {}, "vigil: level.json: /wallClock: expected " + range + ", found -1e+300\n", 1},
        {R"("wallClock": 9.3e18, )", {}, "vigil: level.json: /wallClock: expected " + range + ", found 9.3e+18\n", 1},
        {R"("timeline": [{"t": 0, "do": "setWallClock", "seconds": 1}, {"t": 1, "do": "setWallClock", "seconds": 9.3e18}], )",
         {}, "vigil: level.json: /timeline/1/seconds: expected " + range + ", found 9.3e+18\n", 1},
        {R"("timeline": [{"t": 0, "do": "setWallClock", "seconds": -1e300}], )", {},
         "vigil: level.json: /timeline/0/seconds: expected " + range + ", found -1e+300\n", 1},
        {"", {"--wall-clock", "1e300"}, "vigil: --wall-clock expects " + range + ", got '1e300'\n", 2},
        {"", {"--wall-clock", "-1e300"}, "vigil: --wall-clock expects " + range + ", got '-1e300'\n", 2},
        {"", {"--wall-clock", "9.3e18"}, "vigil: --wall-clock expects " + range + ", got '9.3e18'\n", 2},
        {"", {"--wall-clock", "9007199254740994"}, "vigil: --wall-clock expects " + range + ", got '9007199254740994'\n", 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.level + testing::PrintToString(c.options));
        // With `"wallClock": 1e300, ` this gives `{"wallClock": 1e300, "objects": [...]}`, so the
        // inserted text has to end in a comma. With an empty text the result is SMALL_LEVEL
        // unchanged.
        Write("level.json", "{" + c.level + std::string(SMALL_LEVEL).substr(1));
        std::vector<std::string> args = {"run", "level.json", "--seconds", "2"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const VigilResult r = Vigil(args);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.err, c.message);
    }
    // The edges themselves are times like any other.
    for (const char* edge : {"9007199254740992", "-9007199254740992"})
    {
        // Both bounds are inclusive, and each is tried from the level alone and then from the
        // option as well, since the two are refused by different messages above.
        SCOPED_TRACE(edge);
        Write("level.json", std::string(R"({"wallClock": )") + edge + ", " + std::string(SMALL_LEVEL).substr(1));
        EXPECT_EQ(Vigil({"run", "level.json", "--seconds", "1", "--quiet"}).status, 0);
        EXPECT_EQ(Vigil({"run", "level.json", "--seconds", "1", "--quiet", "--wall-clock", edge}).status, 0);
    }
}

TEST_F(RunInputs, ALevelsTextForgesNoTimelineLineAndSendsTheTerminalNoEscapes)
{
    Write("level.json", R"({"navigation": {"enabled": false}, "objects": [
        {"name": "Bulucu\n    9.000  Sahte              log: info: forged\u001b]0;başlık\u0007",
         "components": [{"type": "ScriptTrigger", "m_TriggerEvent": {"type": "EventOnStart"},
            "m_Instructions": [{"type": "InstructionFindSceneObject", "sceneObjectName": "Kasa\r\nİçi\u001b[2J",
                                "searchFromParent": true}]}]}]})");
    // Run without --quiet, because the log lines on standard output are what is examined.
    const VigilResult r = Vigil({"run", "level.json", "--seconds", "0.5"});
    // An error logged by an instruction does not make the run fail; the status stays 0.
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.find('\x1b'), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find('\r'), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("\n    9.000"), std::string::npos) << r.out;
    // "\\n" here is a backslash and the letter n, the visible form expected in the output. Letters
    // outside ASCII such as ş and İ must come through unescaped.
    const std::string name = "Bulucu\\n    9.000  Sahte              log: info: forged\\x1b]0;başlık\\x07";
    const std::string sought = "Kasa\\r\\nİçi\\x1b[2J";
    // The match runs to the line's end, so the escaped texts must stand on one line with nothing
    // cut off.
    EXPECT_NE(r.out.find(name + " log: error: Find Scene Object " + sought + " on " + name +
                         ": there is no parent object to search \"" + sought + "\" in\n"),
              std::string::npos)
        << r.out;

    // A level that fails to load is quoted in the message the same way.
    Write("level.json", R"({"objects": [{"name": "Işık\n", "comp\u001b]0;x\u0007": 1}]})");
    const VigilResult failed = Vigil({"run", "level.json"});
    EXPECT_EQ(failed.status, 1);
    EXPECT_EQ(failed.err.find('\x1b'), std::string::npos) << failed.err;
    // rfind with position 0 tests that the message starts with this text; whatever follows the
    // quoted key is left open. The bad key appears twice, in the path and in quotes, and must be
    // escaped in both, as must the object's name.
    EXPECT_EQ(failed.err.rfind("vigil: level.json: /objects/0 (Işık\\n)/comp\\x1b]0;x\\x07: unknown key \"comp\\x1b]0;x\\x07\"", 0), 0)
        << failed.err;
}

TEST_F(RunInputs, ADataFolderOrPrefsStoreThatCannotBeWrittenFailsBeforeTheRun)
{
    Write("level.json", SMALL_LEVEL);
    // A plain file stands where a folder is needed, and `sub` below is a folder where a file is
    // needed.
    Write("old.txt", "kept");
    fs::create_directories(work / "sub");
    struct Case
    {
        std::vector<std::string> options;
        std::string message;
    };
    // A vector and not an array, because the permission cases are added only for some users.
    std::vector<Case> cases = {
        {{"--data", "old.txt"}, "vigil: cannot write the data folder 'old.txt': Not a directory\n"},
        {{"--data", "old.txt/data"}, "vigil: cannot write the data folder 'old.txt/data': Not a directory\n"},
        {{"--prefs", "sub"}, "vigil: cannot write the prefs store 'sub': Is a directory\n"},
        {{"--prefs", "sub/"}, "vigil: cannot write the prefs store 'sub/': Is a directory\n"},
        {{"--prefs", "old.txt/p.txt"}, "vigil: cannot write the prefs store 'old.txt/p.txt': Not a directory\n"},
    };
    // Permissions stop only a user without the power to pass them.
    if (::geteuid() != 0)
    {
        fs::create_directories(work / "locked");
        // Read and execute without write: the folder can be entered and listed, but no entry can
        // be made in it.
        fs::permissions(work / "locked", fs::perms::owner_read | fs::perms::owner_exec);
        cases.push_back({{"--data", "locked"}, "vigil: cannot write the data folder 'locked': Permission denied\n"});
        cases.push_back({{"--data", "locked/data"}, "vigil: cannot write the data folder 'locked/data': Permission denied\n"});
        cases.push_back({{"--prefs", "locked/p.txt"}, "vigil: cannot write the prefs store 'locked/p.txt': Permission denied\n"});
    }
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::PrintToString(c.options));
        // A trace is asked for in each case so that its absence afterwards shows the failure came
        // before any output was put in place.
        std::vector<std::string> args = {"run", "level.json", "--seconds", "1", "--trace", "t.jsonl"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const VigilResult r = Vigil(args);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, c.message); // no summary: nothing ran
        EXPECT_EQ(r.out, "");
        EXPECT_FALSE(fs::exists(work / "t.jsonl"));
    }
    EXPECT_EQ(Read("old.txt"), "kept");
    // The folder exists only if the permission cases were added. Its write permission is given
    // back so that it is an ordinary folder again for whatever follows.
    if (fs::exists(work / "locked"))
        fs::permissions(work / "locked", fs::perms::owner_all);

    // Places yet to be made are made; the check leaves nothing of its own in them.
    const VigilResult r = Vigil({"run", "level.json", "--seconds", "1", "--quiet", "--data", "new/data", "--prefs",
                                 "kept/prefs.txt"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(fs::is_empty(work / "new/data"));
    // Exactly one entry, the store itself, so a file made to try out writing would be noticed
    // here. A default-constructed directory_iterator is the end of the range.
    EXPECT_EQ(std::distance(fs::directory_iterator(work / "kept"), fs::directory_iterator()), 1);
    EXPECT_TRUE(fs::exists(work / "kept/prefs.txt"));
}

} // namespace
} // namespace vigil::cli
