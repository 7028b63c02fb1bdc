// The vault level played twice with one prefs store: the second run, started later on the wall
// clock, takes off the time that passed and loads the language the first run saved.
#include "apps/vigil/CommandLine.h"
#include "apps/vigil/RunCommand.h"
#include "game/GameTypes.h"
#include "perception/PerceptionTypes.h"
#include "platform/level/PlatformTypes.h"
#include "platform/level/TypeRegistry.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace vigil::cli
{
namespace
{

namespace fs = std::filesystem;

struct VaultRuns : testing::Test
{
    TypeRegistry registry;
    fs::path folder = fs::temp_directory_path() / ("vigil-vault-" + std::to_string(::getpid()));

    void SetUp() override
    {
        RegisterPlatformTypes(registry);
        RegisterPerceptionTypes(registry);
        game::RegisterGameTypes(registry);
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }

    std::string Run(std::vector<std::string> extra)
    {
        std::vector<std::string> args = {"run", VIGIL_VAULT_LEVEL, "--prefs", (folder / "prefs.txt").string()};
        args.insert(args.end(), extra.begin(), extra.end());
        std::string error;
        const auto parsed = ParseCommandLine(args, &error);
        EXPECT_TRUE(parsed) << error;
        std::ostringstream out, err;
        EXPECT_EQ(RunLevel(parsed->run, registry, out, err), 0) << err.str();
        return out.str() + err.str();
    }
};

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST_F(VaultRuns, ACooldownResumesLowerAfterTimeAwayAndTheLanguageComesBack)
{
    const std::string first = Run({"--seconds", "20"});
    EXPECT_TRUE(Has(first, "variable=Global.language value=tr")) << first;
    EXPECT_TRUE(Has(first, "variable=cooldown value=15")) << first;
    std::ifstream saved(folder / "prefs.txt");
    const std::string prefs((std::istreambuf_iterator<char>(saved)), std::istreambuf_iterator<char>());
    EXPECT_TRUE(Has(prefs, "\"language\" \"dHI=\"")) << prefs; // "tr", as Base64
    EXPECT_FALSE(Has(first, "has cooled down"));

    const std::string second = Run({"--seconds", "10", "--wall-clock", "1767225632"});
    EXPECT_TRUE(Has(second, "0.017                     EventVariableChange          variable=Global.language value=tr")) << second;
    // 15 seconds left when last counted, 13 seconds before this run began: 2 are left.
    EXPECT_TRUE(Has(second, "variable=cooldown value=2\n")) << second;
    EXPECT_TRUE(Has(second, "The vault's alarm has cooled down")) << second;
    EXPECT_TRUE(Has(second, "Purse              log: info: a silver key")) << second;
}

} // namespace
} // namespace vigil::cli
