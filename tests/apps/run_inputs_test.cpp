// What `vigil run` takes in, through the real binary: a level file that is no file or is far too
// large, and wall clock times the clock cannot hold, are refused before the run with what and where.
#include "VigilProcess.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace vigil::cli
{
namespace
{
namespace fs = std::filesystem;
using test::VigilResult;

constexpr const char* SMALL_LEVEL = R"({"objects": [{"name": "Lamp", "position": [0, 1, 0]}]})";

struct RunInputs : test::VigilFolders
{
    RunInputs() : VigilFolders("inputs") {}
};

TEST_F(RunInputs, ALevelThatIsNoRegularFileOrTooLargeIsRefusedUnread)
{
    ASSERT_EQ(::mkfifo((work / "pipe.json").c_str(), 0600), 0);
    // Sparse: a size past the bound without the disk space.
    Write("huge.json", "");
    fs::resize_file(work / "huge.json", (std::uintmax_t{1} << 30) + 1);
    struct Case
    {
        std::string level;
        std::string message;
    };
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
        EXPECT_EQ(r.out, "");
    }
}

} // namespace
} // namespace vigil::cli
