// What `vigil run` says of a level it cannot load, or loads with a warning, through the real binary:
// the file, the place in it with the object's name, and what is wrong or missing.
#include "VigilProcess.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace vigil::cli
{
namespace
{
namespace fs = std::filesystem;

// Levels are written into the folder the binary runs in, so messages can be compared with a bare
// file name such as level.json instead of a temporary path.
struct LoadMessages : test::VigilFolders
{
    LoadMessages() : VigilFolders("load-messages") {}

    test::VigilResult Run(const std::string& level, const std::string& text) const
    {
        // Empty text writes nothing, but a file left by an earlier call would still be loaded, so
        // the caller removes it first. The stream is a temporary, closed when the statement ends,
        // so the child reads a complete file.
        if (!text.empty()) std::ofstream(work / level, std::ios::binary) << text;
        return test::RunVigil({"run", level, "--seconds", "0.1"}, work, captures);
    }
};

TEST_F(LoadMessages, ABrokenLevelNamesTheFileThePlaceWithItsObjectAndWhatIsWrong)
{
    struct Case
    {
        const char* what;
        std::string text; // empty: no file at all
        std::string message;
    };
    // Places count from 0, so the fifth object is /objects/4. The name in brackets appears only
    // once it has been read: CoinLabel stands before its components and is shown, Guard stands
    // after them and is not. The last message ends with the number of known actions, so it changes
    // when one is added.
    const Case cases[] = {
        {"a field of the fifth object",
         R"({"objects": [{"name": "Floor"}, {"name": "Wall"}, {"name": "Door"}, {"name": "Lamp"},
             {"name": "CoinLabel", "components": [{"type": "SphereCollider", "m_Radius": "big"}]}]})",
         "vigil: level.json: /objects/4 (CoinLabel)/components/0/m_Radius: expected a number, found a string"},
        {"an object whose name is not readable", R"({"objects": [{"name": 7, "tag": "Enemy"}]})",
         "vigil: level.json: /objects/0/name: expected a string, found a number"},
        {"a duplicate key before the object's name is read",
         R"({"objects": [{"components": [{"type": "Actor", "type": "Actor"}], "name": "Guard"}]})",
         "vigil: level.json: /objects/0/components/0: the key \"type\" appears twice"},
        {"a missing file", "", "vigil: level.json: the file cannot be read: No such file or directory"},
        {"an unknown timeline action, close", R"({"objects": [{"name": "A"}], "timeline": [{"t": 1, "do": "clik"}]})",
         "vigil: level.json: /timeline/0/do: unknown timeline action \"clik\", did you mean \"click\"?"},
        {"an unknown timeline action, far", R"({"objects": [{"name": "A"}], "timeline": [{"t": 1, "do": "jump"}]})",
         "vigil: level.json: /timeline/0/do: unknown timeline action \"jump\" (known: setWallClock, setVariable, call, "
         "click, setToggle, setSpot, activateQuest, deactivateQuest, ... (24 in all))"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The folder lasts for the whole loop; without this the case with no file would load the
        // level of the case before it.
        fs::remove(work / "level.json");
        const test::VigilResult r = Run("level.json", c.text);
        EXPECT_EQ(r.status, 1); // a level that does not load is a failed run, not a usage mistake
        EXPECT_EQ(r.err, c.message + "\n");
        EXPECT_EQ(r.out, "");
    }
}

TEST_F(LoadMessages, ALevelWithoutObjectsRunsAndWarnsNamingItsFile)
{
    for (const char* text : {"{}", R"({"objects": []})"})
    {
        SCOPED_TRACE(text);
        const test::VigilResult r = Run("empty.json", text);
        EXPECT_EQ(r.status, 0) << r.err;
        // The warning is itself the one event of the summary, and 0.1 s at 60 fps makes its 6
        // frames.
        EXPECT_EQ(r.out, "    0.000                     log: warning: empty.json: the level has no objects (\"objects\" is "
                         "left out or empty)\n");
        EXPECT_EQ(r.err, "simulated 0.10 s in 6 frames at 60 fps: 1 events\n");
    }
}

} // namespace
} // namespace vigil::cli
