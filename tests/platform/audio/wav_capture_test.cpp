#include "platform/audio/capture/WavCapture.h"

#include "support/WavBytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace vigil
{
namespace
{

using testing_support::WavFile;
using testing_support::WavHeader;

struct WavFiles : testing::Test
{
    std::filesystem::path folder = std::filesystem::temp_directory_path() / ("vigil-wav-" + std::to_string(::getpid()));
    void SetUp() override { std::filesystem::create_directories(folder); }
    void TearDown() override { std::filesystem::remove_all(folder); }
    std::filesystem::path Write(const std::string& name, const std::string& bytes) const
    {
        std::ofstream(folder / name, std::ios::binary) << bytes;
        return folder / name;
    }
};

// The first samples a recording at `frequency` hears from `wav` over `seconds`.
std::vector<float> Heard(WavCapture& wav, int frequency, double seconds)
{
    std::string error;
    auto stream = wav.Open(wav.Devices().front(), frequency, 0.0, error);
    EXPECT_TRUE(stream) << error;
    std::vector<float> out;
    if (stream)
        stream->Read(seconds, out);
    return out;
}

TEST_F(WavFiles, HostileHeadersAreRefusedNamingTheFileOrPlayedSafely)
{
    struct Case
    {
        const char* name;
        std::string bytes;
        std::string error; // after "FILE: "; empty: played
        int frequency = 0;
        std::vector<float> heard{}; // what a recording at `frequency` hears first
    };
    const std::vector<std::int16_t> quarter = {0, 16384, -16384, 8192};
    const Case cases[] = {
        // One sample a second taken to 44.1 kHz: a round of 176400 samples, made as they are heard.
        {"1 Hz", WavFile(1, 1, quarter), "", 44100, {0.0f, 0.5f / 44100, 1.0f / 44100}},
        {"0 Hz", WavFile(1, 0, quarter), "cannot be read as a sound file: "},
        {"192001 Hz", WavFile(1, 192001, quarter), "has a sample rate of 192001 Hz, not 1 to 192000 Hz"},
        {"2^31 Hz", WavFile(1, 0x80000000u, quarter), "cannot be read as a sound file: "},
        {"0 channels", WavFile(0, 44100, quarter), "cannot be read as a sound file: "},
        {"9 channels", WavFile(9, 44100, std::vector<std::int16_t>(18, 0)), "has 9 channels, not 1 to 8"},
        {"100 channels", WavFile(100, 44100, std::vector<std::int16_t>(200, 0)), "has 100 channels, not 1 to 8"},
        {"8 channels", WavFile(8, 8000, {8192, 8192, 8192, 8192, 8192, 8192, 8192, 8192}), "", 8000, {0.25f, 0.25f, 0.25f}},
        // Far more data declared than the file holds: what is there, then round again or silence.
        {"1 GB declared", WavFile(1, 8000, quarter, 1'000'000'000), "", 8000, {0.0f, 0.5f, -0.5f, 0.25f}},
        {"no data", WavFile(1, 8000, {}), "", 8000, {0.0f, 0.0f, 0.0f}},
        {"empty file", "", "cannot be read as a sound file: "},
        {"a header cut short", WavHeader(1, 8000, 100).substr(0, 30), "cannot be read as a sound file: "},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto file = Write("hostile.wav", c.bytes);
        std::string error;
        auto wav = WavCapture::Load(file, error);
        if (!c.error.empty())
        {
            EXPECT_FALSE(wav);
            EXPECT_EQ(error.rfind(file.string() + ": " + c.error, 0), 0u) << error;
            continue;
        }
        ASSERT_TRUE(wav) << error;
        const auto heard = Heard(*wav, c.frequency, 1.0);
        EXPECT_EQ(heard.size(), static_cast<std::size_t>(c.frequency));
        for (std::size_t i = 0; i < c.heard.size() && i < heard.size(); ++i)
            EXPECT_NEAR(heard[i], c.heard[i], 1e-6f) << i;
    }
}

TEST_F(WavFiles, ALongFileIsHeardWholeAndOverAgainAsItPlays)
{
    // More frames than a window holds, so the recording reads the file in pieces and goes round.
    const long long frames = WavCapture::WINDOW_FRAMES * 3 + 123;
    std::vector<std::int16_t> samples(static_cast<std::size_t>(frames));
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<std::int16_t>(static_cast<int>(i % 30000) - 15000);
    std::string error;
    auto wav = WavCapture::Load(Write("long.wav", WavFile(1, 8000, samples)), error);
    ASSERT_TRUE(wav) << error;
    EXPECT_EQ(wav->FileFrames(), frames);
    const double seconds = static_cast<double>(frames * 2 + 10) / 8000;
    const auto heard = Heard(*wav, 8000, seconds);
    ASSERT_EQ(heard.size(), static_cast<std::size_t>(frames * 2 + 10));
    for (std::size_t i = 0; i < heard.size(); ++i)
        ASSERT_EQ(heard[i], static_cast<float>(samples[i % samples.size()]) / 32768.0f) << i;

    // Taken up to 44.1 kHz: each sample on the line between the file's two either side of it, the
    // last frame held to the end of a round, the round the file's length at the new rate.
    const auto round = static_cast<std::size_t>(std::llround(static_cast<double>(frames) * 44100 / 8000));
    const auto up = Heard(*wav, 44100, static_cast<double>(round + 50) / 44100);
    ASSERT_EQ(up.size(), round + 50);
    const auto mono = [&](std::size_t k) { return static_cast<float>(samples[std::min(k, samples.size() - 1)]) / 32768.0f; };
    for (std::size_t i = 0; i < up.size(); ++i)
    {
        const double at = static_cast<double>(i % round) * (8000.0 / 44100);
        const auto left = static_cast<std::size_t>(at);
        const float a = mono(left), b = mono(left + 1);
        ASSERT_EQ(up[i], static_cast<float>(a + (b - a) * (at - static_cast<double>(left)))) << i;
    }
}

} // namespace
} // namespace vigil
