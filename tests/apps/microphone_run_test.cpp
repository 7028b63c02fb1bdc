/*
 * Follows the choice of microphone from the command line to what a level hears. The parser is
 * checked first, on the form of the value alone; then RunLevel is called in this process, with
 * string streams for its output and a trace file read back; last the real binary hears WAV files
 * made by the tests. The in-process runs need the platform types registered before a level is
 * loaded, and both kinds of run write their level into a temporary folder during SetUp.
 */
#include "apps/vigil/CommandLine.h"
#include "apps/vigil/RunCommand.h"
#include "platform/level/PlatformTypes.h"
#include "platform/level/TypeRegistry.h"
#include "VigilProcess.h"
#include "support/WavBytes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace vigil::cli
{
namespace
{

// Only the form of the value is judged here: take.wav need not exist, since opening it is left to
// the run. A prefix with nothing after its colon is refused.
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
        // A refused line gives no value to look into, so the mode is compared only when there is
        // one.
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
        // Silence from 0 s, noise from 1 s and a tone set by the timeline at 1.5 s all fall within
        // the 2 s run.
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
    // rfind with position 0 matches only at the very start, so this checks a prefix and leaves the
    // reason after the last colon open. The path appears twice, first inside the option and then
    // as the file that failed.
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
    // Each line is cut from its "kind" field on, so times and frames are not compared. A
    // MicrophoneInput line without that field would make substr throw.
    for (std::string line; std::getline(in, line);)
        if (line.find("\"MicrophoneInput\"") != std::string::npos)
            heard.push_back(line.substr(line.find("\"kind\"")));
    EXPECT_EQ(heard, (std::vector<std::string>{R"("kind":"silence","amplitude":0.0})", R"("kind":"noise","amplitude":0.5})",
                                               R"("kind":"tone","amplitude":0.3,"frequency":440.0})"}));
}

// The real command with a sound file for its microphone: a level whose trigger fires on a loud input.
struct WavMicrophoneRuns : test::VigilFolders
{
    WavMicrophoneRuns() : VigilFolders("wav-mic") {}
    void SetUp() override
    {
        // The base makes the work folder, which Write needs.
        VigilFolders::SetUp();
        Write("ear.json", R"({"objects": [{"name": "Ear", "components": [
            {"type": "ScriptTrigger", "m_TriggerEvent": {"type": "Microphone_Noise_Control", "detectionThresholdDb": -45},
             "m_Instructions": [{"type": "InstructionDebugLog", "m_Message": "Loud"}]}]}]})");
    }
    // `vigil run ear.json` for two seconds hearing `file`, its memory held to `kilobytes` when given.
    test::VigilResult Hear(const std::string& file, long kilobytes = 0) const
    {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__) // sanitizers reserve far more address space than they use
        kilobytes = 0;
#endif
        std::vector<std::string> wrapper;
        // The shell limits its own address space, in kilobytes, and exec then turns it into vigil,
        // so the status waited for is vigil's. The final "sh" fills $0; without it the binary's
        // path would land there and be lost from "$@".
        if (kilobytes > 0)
            wrapper = {"/bin/sh", "-c", "ulimit -v " + std::to_string(kilobytes) + " && exec \"$@\"", "sh"};
        return test::VigilProcess({"run", "ear.json", "--seconds", "2", "--microphone", "wav:" + file}, work, captures, wrapper).Wait();
    }
};

TEST_F(WavMicrophoneRuns, AFileNoMicrophoneGivesEndsTheRunNamingItAndWhy)
{
    Write("crowd.wav", testing_support::WavFile(100, 44100, std::vector<std::int16_t>(200, 0)));
    const auto result = Hear("crowd.wav");
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "vigil: --microphone wav:crowd.wav: crowd.wav: has 100 channels, not 1 to 8\n");
    EXPECT_EQ(result.out, "");
}

TEST_F(WavMicrophoneRuns, AGigabyteFileIsHeardInAQuarterGigabyteOfMemory)
{
    // A loud start, then (sparse) silence to a gigabyte: read whole it would take several.
    std::vector<std::int16_t> loud(20000);
    // The sign flips every 100 samples. In stereo that is 50 frames, so at 48000 Hz the wave
    // repeats every 100 frames, a 480 Hz tone lasting 10000 frames, about 0.2 s.
    for (std::size_t i = 0; i < loud.size(); ++i)
        loud[i] = (i / 100) % 2 == 0 ? 30000 : -30000;
    const std::uint32_t data = 1u << 30;
    // The header already announces the full gigabyte. WavFile serves only for its sample bytes:
    // its own 44-byte header, with the channel count and rate given to it, is cut off.
    Write("room.wav", testing_support::WavHeader(2, 48000, data) + testing_support::WavFile(1, 1, loud).substr(44));
    std::filesystem::resize_file(work / "room.wav", 44 + data);
    // 256 * 1024 kilobytes is a quarter of the file's size. The limit counts address space, so
    // mapping the whole file would fail just as reading it into memory would.
    const auto result = Hear("room.wav", 256 * 1024);
    EXPECT_EQ(result.status, 0) << result.err;
    // The frequency shown is 44100 although the file's header says 48000, so it is not the file's
    // own rate.
    EXPECT_NE(result.out.find("device=room.wav frequency=44100"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("log: info: Loud"), std::string::npos) << result.out;
}

} // namespace
} // namespace vigil::cli
