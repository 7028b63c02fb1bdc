/*
 * Checks how an Application chooses, creates and guards its data folder, and how it reports focus
 * changes. The environment cases pass in their own lookup function, so they do not depend on the
 * machine, while the creation and path cases work on real files in a TempFolder. Log output is
 * observed through a RecordingLogSink, attached before the call under test.
 */
#include "platform/app/Application.h"

#include "platform/app/Log.h"
#include "platform/app/TempFolder.h"

#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace vigil
{
namespace
{

TEST(Application, DefaultDataFolderFollowsTheEnvironment)
{
    struct Case
    {
        const char* name;
        std::map<std::string, std::string> env;
        std::filesystem::path expected;
    };
    // The folder in VIGIL_DATA_DIR is used as it stands, while XDG_DATA_HOME gets "vigil" appended
    // and HOME gets ".local/share/vigil". A value that cannot be used falls through to the next
    // source, ending at "./vigil-data".
    const Case cases[] = {
        {"own variable wins",
         {{"VIGIL_DATA_DIR", "/srv/vigil"}, {"XDG_DATA_HOME", "/x"}, {"HOME", "/home/ada"}},
         "/srv/vigil"},
        {"xdg data home", {{"XDG_DATA_HOME", "/x/data"}, {"HOME", "/home/ada"}}, "/x/data/vigil"},
        {"home", {{"HOME", "/home/ada"}}, "/home/ada/.local/share/vigil"},
        {"empty values count as unset",
         {{"VIGIL_DATA_DIR", ""}, {"XDG_DATA_HOME", ""}, {"HOME", "/home/ada"}},
         "/home/ada/.local/share/vigil"},
        {"relative xdg data home is ignored",
         {{"XDG_DATA_HOME", "rel"}, {"HOME", "/h"}},
         "/h/.local/share/vigil"},
        {"nothing set", {}, "./vigil-data"},
        {"nothing usable", {{"HOME", ""}, {"XDG_DATA_HOME", "rel"}}, "./vigil-data"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Gives null for a variable that is not in the map, as std::getenv does, so unset and
        // empty stay separate cases.
        const auto lookup = [&c](const char* name) -> const char*
        {
            const auto it = c.env.find(name);
            return it != c.env.end() ? it->second.c_str() : nullptr;
        };
        EXPECT_EQ(Application::DefaultDataFolder(lookup), c.expected);
    }
}

TEST(Application, DefaultsAreTheDefaultFolderAndVersion)
{
    const Application app;
    // Both sides are worked out in the same process, so this holds whatever the machine's
    // environment contains.
    EXPECT_EQ(app.DataFolder(), Application::DefaultDataFolder());
    EXPECT_EQ(app.Version(), "1.0.0");
}

TEST(Application, EnsureDataFolderCreatesNestedFolders)
{
    const test::TempFolder temp;
    Log log;
    RecordingLogSink sink;
    log.SetSink(&sink);
    Application app;
    app.SetDataFolder(temp / "a" / "b" / "data");

    EXPECT_TRUE(app.EnsureDataFolder(log));
    EXPECT_TRUE(std::filesystem::is_directory(temp / "a" / "b" / "data"));
    // Already there is fine too.
    EXPECT_TRUE(app.EnsureDataFolder(log));
    // Neither creating the folders nor finding them in place is worth a log line.
    EXPECT_TRUE(sink.Entries().empty());
}

TEST(Application, EnsureDataFolderLogsWhenAFileIsInTheWay)
{
    const test::TempFolder temp;
    // The unnamed stream closes at the end of this statement, so the file is on disk before the
    // cases run.
    std::ofstream(temp / "blocker") << "x";
    struct Case
    {
        const char* name;
        std::filesystem::path folder;
    };
    const Case cases[] = {
        {"the folder itself is a file", temp / "blocker"},
        {"a parent is a file", temp / "blocker" / "data"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new log and sink for each case keep the count of exactly one entry true for the second
        // case as well.
        Log log;
        RecordingLogSink sink;
        log.SetSink(&sink);
        Application app;
        app.SetDataFolder(c.folder);

        EXPECT_FALSE(app.EnsureDataFolder(log));
        ASSERT_EQ(sink.Entries().size(), 1u);
        EXPECT_EQ(sink.Entries()[0].level, LogLevel::Error);
        EXPECT_TRUE(sink.Contains(c.folder.string()));
    }
}

} // namespace
} // namespace vigil

namespace vigil
{
namespace
{

TEST(Application, HasTheFocusUntilToldAndReportsOnlyChanges)
{
    Application app;
    std::vector<bool> changes;
    app.EventFocusChange.Add([&changes](bool focus) { changes.push_back(focus); });
    EXPECT_TRUE(app.HasFocus());
    app.SetFocus(true);
    app.SetFocus(false);
    EXPECT_FALSE(app.HasFocus());
    app.SetFocus(false);
    app.SetFocus(true);
    // Four calls leave two entries: setting true at the start and false a second time change
    // nothing and stay silent.
    EXPECT_EQ(changes, (std::vector<bool>{false, true}));
}

} // namespace
} // namespace vigil

namespace vigil
{
namespace
{

TEST(Application, ANamedPathResolvesInsideTheDataFolderOrNotAtAll)
{
    const test::TempFolder temp;
    const std::filesystem::path data = temp / "data";
    std::filesystem::create_directories(data / "shots");
    std::filesystem::create_directories(temp / "elsewhere");
    std::filesystem::create_directory_symlink(temp / "elsewhere", data / "out");      // leads outside
    std::filesystem::create_directory_symlink(data / "shots", data / "latest");     // stays inside
    Application app;
    app.SetDataFolder(data);

    struct Case
    {
        std::string relative;
        std::optional<std::filesystem::path> expected; // under the data folder
    };
    // Even "../data/shot.png", which would land back inside, is refused, and so is a path that
    // cancels out to the data folder itself, such as "shots/..". The name with a null in it is
    // built with its length, 9, because a plain literal would stop at "shot".
    const std::vector<Case> cases = {
        {"shot.png", "shot.png"},
        {"shots/level1.png", "shots/level1.png"},
        {"new/deeper/file.txt", "new/deeper/file.txt"}, // need not exist yet
        {"exports/", "exports"},
        {"./shots/a.png", "shots/a.png"},
        {"latest/a.png", "latest/a.png"},
        {"", std::nullopt},
        {"/etc/passwd", std::nullopt},
        {"..", std::nullopt},
        {"../data/shot.png", std::nullopt},
        {"shots/../../x", std::nullopt},
        {"shots/..", std::nullopt},
        {"shots//a.png", std::nullopt},
        {"/", std::nullopt},
        {".", std::nullopt},
        {"./", std::nullopt},
        {std::string("shot\0.png", 9), std::nullopt},
        {"out/stolen.png", std::nullopt},
        {"out", std::nullopt},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE("\"" + c.relative + "\"");
        const std::optional<std::filesystem::path> resolved = app.ResolveInsideDataFolder(c.relative);
        // Paths compare by their spelling, so "latest/a.png" must come back under its link name
        // and not as "shots/a.png".
        EXPECT_EQ(resolved, c.expected ? std::optional(data / *c.expected) : std::nullopt);
    }
    // With no data folder set there is nothing to be inside of, so even a plain name is refused.
    app.SetDataFolder({});
    EXPECT_FALSE(app.ResolveInsideDataFolder("shot.png"));
}

} // namespace
} // namespace vigil
