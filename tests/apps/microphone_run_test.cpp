#include "apps/vigil/CommandLine.h"
#include "apps/vigil/RunCommand.h"
#include "platform/level/PlatformTypes.h"
#include "platform/level/TypeRegistry.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace vigil::cli
{
namespace
{

TEST(MicrophoneOption, TakesTheKnownModesAndRefusesOthers)
{
    struct Case
    {
        const char* mode;
        const char* error; // empty: taken
    };
    const Case cases[] = {
        {"timeline", ""},
        {"wav:take.wav", ""},
        {"alsa", ""},
        {"alsa:hw:1,0", ""},
        {"wav:", "--microphone expects timeline, wav:FILE, alsa or alsa:DEVICE, got 'wav:'"},
        {"alsa:", "--microphone expects timeline, wav:FILE, alsa or alsa:DEVICE, got 'alsa:'"},
        {"pulse", "--microphone expects timeline, wav:FILE, alsa or alsa:DEVICE, got 'pulse'"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mode);
        std::string error;
        const auto parsed = ParseCommandLine({"run", "level.json", "--microphone", c.mode}, &error);
        EXPECT_EQ(error, c.error);
        if (parsed)
        {
            EXPECT_EQ(parsed->run.microphone, c.mode);
        }
        EXPECT_EQ(parsed.has_value(), std::string(c.error).empty());
    }
    std::string error;
    EXPECT_EQ(ParseCommandLine({"run", "level.json"}, &error)->run.microphone, "timeline");
    EXPECT_FALSE(ParseCommandLine({"run", "level.json", "--microphone"}, &error));
    EXPECT_EQ(error, "--microphone needs a value");
}

struct MicrophoneRuns : testing::Test
{
    TypeRegistry registry;
    std::filesystem::path folder = std::filesystem::temp_directory_path() / ("vigil-mic-run-" + std::to_string(::getpid()));
    RunOptions options;
    void SetUp() override
    {
        RegisterPlatformTypes(registry);
        std::filesystem::create_directories(folder);
        options.level = (folder / "mic.json").string();
        options.seconds = 2.0;
        options.quiet = true;
        std::ofstream(options.level) << R"({"objects": [],
            "microphone": {"devices": ["Headset Mic"], "segments": [{"t": 0, "kind": "silence"}, {"t": 1, "kind": "noise", "amplitude": 0.5}]},
            "timeline": [{"t": 1.5, "do": "microphone", "kind": "tone", "frequency": 440, "amplitude": 0.3}]})";
    }
    void TearDown() override { std::filesystem::remove_all(folder); }
};

TEST_F(MicrophoneRuns, AMissingWavFileEndsTheRunNamingIt)
{
    options.microphone = "wav:" + (folder / "nowhere.wav").string();
    std::ostringstream out, err;
    EXPECT_EQ(RunLevel(options, registry, out, err), 1);
    EXPECT_EQ(err.str().rfind("vigil: --microphone " + options.microphone + ": " + (folder / "nowhere.wav").string() + ": ", 0), 0u)
        << err.str();
}

TEST_F(MicrophoneRuns, TheTraceTellsWhatTheMicrophoneHears)
{
    options.tracePath = (folder / "trace.jsonl").string();
    std::ostringstream out, err;
    ASSERT_EQ(RunLevel(options, registry, out, err), 0) << err.str();
    std::ifstream in(options.tracePath);
    std::vector<std::string> heard;
    for (std::string line; std::getline(in, line);)
        if (line.find("\"MicrophoneInput\"") != std::string::npos)
            heard.push_back(line.substr(line.find("\"kind\"")));
    EXPECT_EQ(heard, (std::vector<std::string>{R"("kind":"silence","amplitude":0.0})", R"("kind":"noise","amplitude":0.5})",
                                               R"("kind":"tone","amplitude":0.3,"frequency":440.0})"}));
}

} // namespace
} // namespace vigil::cli
