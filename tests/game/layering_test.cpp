// The game module and the perception model stand side by side on the platform: neither includes
// the other, and the platform includes neither.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{

namespace fs = std::filesystem;

std::vector<std::string> IncludesOf(const fs::path& folder, const std::string& forbidden)
{
    std::vector<std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
    {
        const std::string extension = entry.path().extension().string();
        if (extension != ".h" && extension != ".cpp")
            continue;
        std::ifstream in(entry.path());
        for (std::string line; std::getline(in, line);)
            if (line.rfind("#include \"" + forbidden, 0) == 0)
                found.push_back(entry.path().string() + ": " + line);
    }
    return found;
}

TEST(Layering, GamePerceptionAndPlatformKeepApart)
{
    const fs::path root = VIGIL_SOURCE_ROOT;
    EXPECT_EQ(IncludesOf(root / "game", "perception/"), std::vector<std::string>{});
    EXPECT_EQ(IncludesOf(root / "perception", "game/"), std::vector<std::string>{});
    EXPECT_EQ(IncludesOf(root / "platform", "game/"), std::vector<std::string>{});
    EXPECT_EQ(IncludesOf(root / "platform", "perception/"), std::vector<std::string>{});
}

} // namespace
