/*
 * Drives the Microphone service from its source of samples to the recorded clip. A test first
 * gives the service a source: a script of silence, tones and noise, a WAV file or ALSA. Then it
 * calls Start, which returns the clip, steps simulated time so that samples flow into it, and
 * reads them back. The fixture shares one runtime between these steps and collects the log lines
 * and microphone trace events they cause, so that a test can compare them with what it expects.
 */
#include "platform/audio/capture/AlsaCapture.h"
#include "platform/audio/capture/Microphone.h"
#include "platform/audio/capture/WavCapture.h"
#include "platform/runtime/Runtime.h"
#include "platform/runtime/Trace.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <unistd.h>
#include <vector>

namespace vigil
{
namespace
{

using Kind = MicrophoneSegment::Kind;

struct Mic : testing::Test
{
    Runtime runtime{3};
    RecordingLogSink log;
    std::vector<TraceEntry> traced;

    Mic()
    {
        runtime.GetLog().SetSink(&log);
        runtime.Service<Trace>().EventRecord.Add([this](const TraceEntry& e) {
            if (e.event.starts_with("Microphone")) traced.push_back(e);
        });
    }
    Microphone& Service() { return runtime.Service<Microphone>(); }
    void Script(std::vector<std::string> devices, std::vector<MicrophoneSegment> segments)
    {
        Service().Configure(MicrophoneScript{std::move(devices), std::move(segments)});
    }
    // Copies the whole buffer from offset 0, not just the recorded part; samples not reached yet
    // read as 0.
    static std::vector<float> Samples(const AudioClip& clip)
    {
        std::vector<float> all(static_cast<std::size_t>(clip.SampleCount()));
        clip.GetData(all, 0);
        return all;
    }
    std::vector<std::string> Events() const
    {
        std::vector<std::string> names;
        for (const TraceEntry& e : traced) names.push_back(e.event);
        return names;
    }
};

float Peak(const std::vector<float>& samples)
{
    float peak = 0.0f;
    for (float s : samples) peak = std::max(peak, std::abs(s));
    return peak;
}

struct HeardCase
{
    const char* what;
    MicrophoneSegment segment;
    float peakAtLeast, peakAtMost;
};

TEST_F(Mic, EachKindOfInputGivesItsSamples)
{
    // The upper bound is the segment's amplitude itself. The lower one leaves room for samples
    // that miss the crest: 99% of the amplitude for the tones (0.297 of 0.3) and 90% for noise,
    // whose values are random.
    const HeardCase cases[] = {
        {"silence", {0.0, Kind::Silence, 0.0, 0.0}, 0.0f, 0.0f},
        {"tone", {0.0, Kind::Tone, 440.0, 0.3}, 0.297f, 0.3f},
        {"noise", {0.0, Kind::Noise, 0.0, 0.5}, 0.45f, 0.5f},
        {"loud tone", {0.0, Kind::Tone, 50.0, 1.0}, 0.99f, 1.0f},
    };
    for (const HeardCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        Script({"Mic"}, {c.segment});
        const auto clip = Service().Start("Mic", true, 1, 8000);
        ASSERT_TRUE(clip);
        runtime.Simulate(1.0, 0.05); // the whole buffer once
        const float peak = Peak(Samples(*clip));
        EXPECT_GE(peak, c.peakAtLeast);
        EXPECT_LE(peak, c.peakAtMost);
        // Ends this recording so that the next case starts its own: a Start on a device that is
        // already recording hands back the running clip.
        Service().EndAll();
    }
}

TEST(MicNoise, TheSameSeedHearsTheSameNoise)
{
    // Each call builds a runtime of its own, so that the seed alone differs. Half a second at 1000
    // Hz fills samples 0 to 499 and the rest stay 0, so a difference has to come from the first
    // half.
    const auto record = [](std::uint64_t seed) {
        Runtime runtime{seed};
        runtime.Service<Microphone>().Configure({{"Mic"}, {{0.0, Kind::Noise, 0.0, 0.5}}});
        const auto clip = runtime.Service<Microphone>().Start("", false, 1, 1000);
        runtime.Simulate(0.5, 0.1);
        std::vector<float> all(1000);
        clip->GetData(all, 0);
        return all;
    };
    EXPECT_EQ(record(5), record(5));
    EXPECT_NE(record(5), record(6));
}

TEST_F(Mic, ThePositionFollowsUnscaledTimeAndGoesRoundALoopingBuffer)
{
    Script({"Mic"}, {{0.0, Kind::Tone, 10.0, 0.5}});
    const auto ring = Service().Start("Mic", true, 1, 1000);
    ASSERT_TRUE(ring);
    EXPECT_EQ(ring->SampleCount(), 1000);
    EXPECT_EQ(Service().GetPosition("Mic"), 0);
    runtime.GetTime().SetTimeScale(0.0); // a paused game still hears
    runtime.Simulate(0.25, 0.05);
    EXPECT_EQ(Service().GetPosition("Mic"), 250);
    EXPECT_EQ(ring->RecordingPosition(), 250);
    // The total is now 1.25 s, or 1250 samples, and 1250 modulo the ring's 1000 is 250 again.
    runtime.Simulate(1.0, 0.05);
    EXPECT_EQ(Service().GetPosition(""), 250); // round once
    EXPECT_TRUE(Service().IsRecording("Mic"));
    Service().End("Mic");
    EXPECT_FALSE(Service().IsRecording("Mic"));
    EXPECT_EQ(Service().GetPosition("Mic"), 0);
    EXPECT_EQ(ring->RecordingPosition(), -1);
}

TEST_F(Mic, ABufferThatDoesNotLoopStopsWhenFull)
{
    Script({"Mic"}, {{0.0, Kind::Tone, 10.0, 0.5}});
    const auto once = Service().Start("Mic", false, 1, 1000);
    runtime.Simulate(0.95, 0.05);
    EXPECT_TRUE(Service().IsRecording("Mic"));
    runtime.Simulate(0.2, 0.05);
    EXPECT_FALSE(Service().IsRecording("Mic"));
    // The end is traced although the test does not call End: filling the buffer stops the device.
    // The one input event belongs to the script's single segment.
    EXPECT_EQ(Events(), (std::vector<std::string>{"MicrophoneStart", "MicrophoneInput", "MicrophoneEnd"}));
    EXPECT_EQ(once->RecordingPosition(), -1);
    // Sample 999 of a 10 Hz tone at 1000 Hz lies 9.99 cycles in, just before a zero crossing, so
    // it is small, about 0.03 in size, but not the 0 of an unwritten sample.
    float last = 0.0f;
    ASSERT_TRUE(once->GetData(std::span<float>(&last, 1), 999));
    EXPECT_NE(last, 0.0f); // filled to its end, and nothing went round over the start
    float first = 1.0f;
    ASSERT_TRUE(once->GetData(std::span<float>(&first, 1), 0));
    EXPECT_EQ(first, 0.0f);
}

TEST_F(Mic, TwoUsersShareADeviceAndOnlyTheLastEndStopsIt)
{
    Script({"Headset Mic", "Webcam"}, {});
    const auto first = Service().Start("", true, 1, 1000); // the default: the first device
    const auto second = Service().Start("Headset Mic", false, 5, 44100);
    EXPECT_EQ(first, second);
    EXPECT_EQ(first->Frequency(), 1000); // the first Start's settings hold
    EXPECT_EQ(Service().UserCount("Headset Mic"), 2);
    runtime.Simulate(0.1, 0.05);
    // Two Starts were counted, so this End takes the count to 1 and the device runs on. The empty
    // name and "Headset Mic" mean the same device here, so either can end it.
    Service().End("Headset Mic");
    EXPECT_TRUE(Service().IsRecording(""));
    runtime.Simulate(0.1, 0.05);
    EXPECT_EQ(Service().GetPosition("Headset Mic"), 200); // still advancing
    EXPECT_FALSE(Service().IsRecording("Webcam"));
    Service().End("");
    EXPECT_FALSE(Service().IsRecording("Headset Mic"));
    Service().End(""); // one End too many changes nothing

    ASSERT_TRUE(Service().Start("Webcam", true, 1, 1000));
    ASSERT_TRUE(Service().Start("Webcam", true, 1, 1000));
    Service().EndAll();
    EXPECT_FALSE(Service().IsRecording("Webcam"));
    // A Start on a running device, an End that leaves a user and the surplus End are not traced,
    // which leaves one start and one end per device. The size is asserted first because the next
    // lines index into the list.
    ASSERT_EQ(traced.size(), 4u);
    EXPECT_EQ(traced[0].event, "MicrophoneStart");
    EXPECT_EQ(traced[0].fields[0], (std::pair<std::string, TraceValue>{"device", std::string("Headset Mic")}));
    EXPECT_EQ(traced[0].fields[1], (std::pair<std::string, TraceValue>{"frequency", std::int64_t{1000}}));
    EXPECT_EQ(traced[0].fields[2], (std::pair<std::string, TraceValue>{"loop", true}));
    EXPECT_EQ(Events(), (std::vector<std::string>{"MicrophoneStart", "MicrophoneEnd", "MicrophoneStart", "MicrophoneEnd"}));
}

TEST_F(Mic, AStartThatCannotBeGivesNullAndSaysWhy)
{
    struct Case
    {
        std::vector<std::string> devices;
        std::string device;
        int length, frequency;
        const char* logged;
    };
    // With no devices at all, that is the reason given even for a named one, as the second case
    // shows. The last two cases use 0, just below the lowest length and frequency allowed.
    const Case cases[] = {
        {{}, "", 1, 8000, "microphone: cannot start the default device: there is no capture device (timeline)"},
        {{}, "Mic", 1, 8000, "microphone: cannot start \"Mic\": there is no capture device (timeline)"},
        {{"Mic", "Webcam"}, "Headset", 1, 8000, "microphone: cannot start \"Headset\": no such device (timeline devices: \"Mic\", \"Webcam\")"},
        {{"Mic"}, "Mic", 0, 8000, "microphone: cannot start \"Mic\": the length must be 1 to 3600 seconds, not 0"},
        {{"Mic"}, "Mic", 1, 0, "microphone: cannot start \"Mic\": the frequency must be 1 to 192000 Hz, not 0"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.logged);
        log.Clear();
        Script(c.devices, {});
        EXPECT_EQ(Service().Devices(), c.devices);
        EXPECT_EQ(Service().Start(c.device, true, c.length, c.frequency), nullptr);
        ASSERT_EQ(log.Entries().size(), 1u);
        EXPECT_EQ(log.Entries()[0].text, c.logged);
        EXPECT_FALSE(Service().IsRecording(c.device));
    }
    EXPECT_TRUE(traced.empty());
}

TEST_F(Mic, WhatItHearsChangesAtItsTimesAndIsTraced)
{
    Script({"Mic"}, {{0.0, Kind::Silence, 0.0, 0.0}, {0.5, Kind::Tone, 250.0, 0.25}}); // a quarter cycle a sample: the peaks are sampled
    const auto clip = Service().Start("Mic", false, 2, 1000);
    runtime.Simulate(1.0, 0.05);
    ASSERT_TRUE(Service().Hear(1.0, {0.0, Kind::Noise, 0.0, 0.1})); // a timeline switch at 1 s
    runtime.Simulate(0.5, 0.05);
    const std::vector<float> all = Samples(*clip);
    // The ranges are half open. At 1000 Hz the change at 0.5 s falls on sample 500, so 0 to 499
    // must be silent and 500 to 999 hold the tone.
    const auto peak = [&all](int from, int to) { return Peak(std::vector<float>(all.begin() + from, all.begin() + to)); };
    EXPECT_EQ(peak(0, 500), 0.0f);
    EXPECT_NEAR(peak(500, 1000), 0.25f, 0.001f);
    EXPECT_LE(peak(1000, 1500), 0.1f);
    EXPECT_GT(peak(1000, 1500), 0.05f);
    EXPECT_EQ(peak(1500, 2000), 0.0f); // not yet recorded
    std::vector<std::pair<std::string, TraceValue>> inputs;
    for (const TraceEntry& e : traced)
        if (e.event == "MicrophoneInput") inputs.push_back(e.fields[0]);
    EXPECT_EQ(inputs, (std::vector<std::pair<std::string, TraceValue>>{
                          {"kind", std::string("silence")}, {"kind", std::string("tone")}, {"kind", std::string("noise")}}));
}

// Writes a sound file of `channels` interleaved channels.
void WriteWav(const std::filesystem::path& file, int rate, int channels, const std::vector<float>& frames)
{
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* sound = sf_open(file.c_str(), SFM_WRITE, &info);
    ASSERT_NE(sound, nullptr) << sf_strerror(nullptr);
    // The count is in frames, not values: 8 values in 2 channels are 4 frames.
    sf_writef_float(sound, frames.data(), static_cast<sf_count_t>(frames.size()) / channels);
    sf_close(sound);
}

TEST_F(Mic, AWavFileIsHeardMixedDownResampledAndOverAgain)
{
    const auto file = std::filesystem::temp_directory_path() / ("vigil-mic-" + std::to_string(::getpid()) + ".wav");
    // Four stereo frames at 100 Hz; the left and right mix to 0, 0.2, 0.4, 0.6.
    WriteWav(file, 100, 2, {0.0f, 0.0f, 0.1f, 0.3f, 0.4f, 0.4f, 0.9f, 0.3f});
    std::string error;
    auto wav = WavCapture::Load(file, error);
    // Load must have taken in the samples by now: they are heard below with the file gone, and the
    // last Load needs it to be missing.
    std::filesystem::remove(file);
    ASSERT_TRUE(wav) << error;
    EXPECT_EQ(wav->Devices(), (std::vector<std::string>{file.filename().string()}));
    Service().Install(std::move(wav));
    const auto clip = Service().Start("", true, 1, 200); // twice the file's rate
    ASSERT_TRUE(clip);
    runtime.Simulate(0.05, 0.01); // 10 samples: the file's 8 once, then again
    std::vector<float> got(10);
    clip->GetData(got, 0);
    // Output samples fall on the file's frames and halfway between them, where two neighbours are
    // averaged: 0.1 from 0 and 0.2. The last frame has no next neighbour, so 0.6 is held for one
    // more sample before the file starts over.
    const float expected[] = {0.0f, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.6f, 0.0f, 0.1f};
    for (std::size_t i = 0; i < got.size(); ++i)
        EXPECT_NEAR(got[i], expected[i], 1e-6f) << i;

    EXPECT_FALSE(WavCapture::Load(file, error));
    EXPECT_NE(error.find(file.string()), std::string::npos) << error;
}

// A PCM that hands out scripted reads.
class FakePcm final : public AlsaCapture::Pcm
{
public:
    // Keeps a reference to the test's queue, so that reads put in after the device was opened are
    // still handed out.
    explicit FakePcm(std::deque<std::vector<std::int16_t>>& reads) : m_Reads(reads) {}
    // One queue entry answers one call. It holds interleaved stereo values, of which at most
    // `frames` pairs are copied; the result counts frames, so 6 values give 3. An empty queue
    // gives 0. A lone negative value cannot be a stereo frame, so it stands for an error code.
    long Read(void* buffer, unsigned long frames) override
    {
        if (m_Reads.empty()) return 0;
        std::vector<std::int16_t> next = std::move(m_Reads.front());
        m_Reads.pop_front();
        if (next.size() == 1 && next[0] < 0) return next[0]; // an error
        const std::size_t count = std::min<std::size_t>(next.size() / 2, frames);
        std::copy_n(next.begin(), count * 2, static_cast<std::int16_t*>(buffer));
        return static_cast<long>(count);
    }
    bool Recover(int error) override { return error == -EPIPE; }

private:
    std::deque<std::vector<std::int16_t>>& m_Reads;
};

TEST_F(Mic, AlsaSamplesAreConvertedToMonoFloatsAndGoRoundTheRing)
{
    std::deque<std::vector<std::int16_t>> reads;
    // AlsaCapture gets its device list and its way of opening a device as functions, so no sound
    // hardware is needed. The format and channel count in Opened describe the raw values that the
    // PCM puts in the buffer.
    Service().Install(std::make_unique<AlsaCapture>([] { return std::vector<std::string>{"fake"}; },
                                                    [&reads](const std::string&, int, std::string&) {
                                                        AlsaCapture::Opened opened;
                                                        opened.pcm = std::make_unique<FakePcm>(reads);
                                                        opened.format = AlsaCapture::SampleFormat::S16;
                                                        opened.channels = 2;
                                                        return opened;
                                                    }));
    const auto clip = Service().Start("fake", true, 1, 4); // a ring of 4 samples
    ASSERT_TRUE(clip);
    // Stereo frames: (16384, 0) mixes to 0.25, (-32768, -32768) to -1; an overrun on the way.
    reads = {{16384, 0, -32768, -32768}, {static_cast<std::int16_t>(-EPIPE)}, {0, 8192, 32767, 32767, 16384, 16384}};
    runtime.Simulate(0.03, 0.01); // a read a frame until nothing waits
    // The position follows the samples delivered, not the clock: 0.03 s at 4 Hz would not make one
    // sample, but 2 + 3 frames give 5, and 5 modulo 4 is 1.
    EXPECT_EQ(Service().GetPosition("fake"), 1); // five samples went round a ring of four
    std::vector<float> got(4);
    clip->GetData(got, 0);
    EXPECT_NEAR(got[0], 0.5f, 1e-6f);   // the fifth
    EXPECT_NEAR(got[1], -1.0f, 1e-6f);  // the second
    // (0 + 8192) / 2 / 32768 is 0.125. Dividing by 32768 takes the lowest 16-bit value to exactly
    // -1 and leaves the highest just below 1.
    EXPECT_NEAR(got[2], 0.125f, 1e-6f);
    EXPECT_NEAR(got[3], 32767.0f / 32768.0f, 1e-6f);

    std::vector<float> floats;
    const float stereo[] = {0.5f, -0.25f, 2.0f, 2.0f};
    // Each pair is averaged first and limited afterwards: 0.5 and -0.25 make 0.125, while 2 and 2
    // make 2, which is cut to 1.
    AlsaCapture::AppendMono(stereo, 2, AlsaCapture::SampleFormat::Float, 2, floats);
    EXPECT_EQ(floats, (std::vector<float>{0.125f, 1.0f})); // clamped to full scale
}

// Uses the real ALSA devices, so the outcome depends on the machine: no device, one that cannot be
// opened, or a recording. In the first two the log must hold the reason before the test is
// skipped, so a Start that fails silently still fails the test.
TEST_F(Mic, TheMachinesAlsaDevicesRecordOrTheStartSaysWhy)
{
    Service().Install(std::make_unique<AlsaCapture>());
    const std::vector<std::string> devices = Service().Devices();
    if (devices.empty())
    {
        EXPECT_EQ(Service().Start("", true, 1, 16000), nullptr);
        EXPECT_TRUE(log.Contains("there is no capture device (alsa)"));
        GTEST_SKIP() << "this machine has no capture device";
    }
    if (!Service().Start("", true, 1, 16000))
    {
        EXPECT_TRUE(log.Contains("microphone: cannot start")); // a busy device says so
        GTEST_SKIP() << "the default capture device could not be opened";
    }
    runtime.Simulate(0.3, 0.05);
    EXPECT_TRUE(Service().IsRecording(""));
    Service().End("");
}

} // namespace
} // namespace vigil
