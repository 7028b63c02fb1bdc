/*
 * Checks the samples an audio clip holds and the spectrum a playing source computes from them.
 * Clips are filled by hand, with a computed sine or by the microphone; a speaker object then plays
 * them while simulated time advances, and the spectrum is read from what is playing at that
 * moment. Time has to be stepped before a spectrum is read, since the block comes from the
 * source's current place in the clip.
 */
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSettings.h"
#include "platform/audio/capture/Microphone.h"
#include "platform/runtime/Runtime.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace vigil
{
namespace
{

TEST(AudioClipData, ReadsAndWritesGoRoundTheEndAndBadOffsetsAreRefused)
{
    const auto clip = AudioClip::Create("ring", 4, 2);
    EXPECT_EQ(clip->SampleCount(), 4);
    EXPECT_EQ(clip->Frequency(), 2);
    EXPECT_FLOAT_EQ(clip->length, 2.0f);
    const float written[] = {1, 2, 3};
    // The buffer is now 2, 3, 0, 1. Reading six samples from offset 1 gives 3, 0, 1, then goes
    // round to 2, 3, 0, so a read may be longer than the clip.
    ASSERT_TRUE(clip->SetData(written, 3)); // 1 at the end, then 2 and 3 from the start
    std::vector<float> out(6, -1.0f);
    ASSERT_TRUE(clip->GetData(out, 1));
    EXPECT_EQ(out, (std::vector<float>{3, 0, 1, 2, 3, 0}));

    std::vector<float> kept(2, -1.0f);
    // Offset 4 equals the sample count and is already out of range. The buffer keeps its -1
    // values, which shows that a refused read writes nothing.
    EXPECT_FALSE(clip->GetData(kept, 4));
    EXPECT_FALSE(clip->GetData(kept, -1));
    EXPECT_FALSE(clip->SetData(written, 4));
    EXPECT_FALSE(AudioClip("named", 1.0f).GetData(kept, 0)); // a named clip has no samples
    EXPECT_EQ(kept, (std::vector<float>{-1, -1}));
}

struct Spectrum : testing::Test
{
    Runtime runtime{1};
    RecordingLogSink log;
    Spectrum() { runtime.GetLog().SetSink(&log); }

    // Clip and loop flag are set in the configuring callback. No test calls Play: they count on
    // the source starting by itself.
    AudioSource& Playing(std::shared_ptr<AudioClip> clip, bool loop)
    {
        return runtime.GetScene().CreateObject("Speaker").AddConfiguredComponent<AudioSource>([&](AudioSource& s) {
            s.SetClip(clip);
            s.SetLoop(loop);
        });
    }
};

std::shared_ptr<AudioClip> Sine(double frequency, double amplitude, int rate, int samples)
{
    auto clip = AudioClip::Create("sine", samples, rate);
    std::vector<float> data(static_cast<std::size_t>(samples));
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<float>(amplitude * std::sin(2.0 * std::numbers::pi * frequency * static_cast<double>(i) / rate));
    clip->SetData(data, 0);
    return clip;
}

struct SineCase
{
    FftWindow window;
    std::size_t bins;
    int bin; // the sine's frequency falls on it
    double amplitude;
};

TEST_F(Spectrum, ASineOnABinPeaksThereAtHalfItsAmplitudeWithEveryWindow)
{
    const SineCase cases[] = {
        {FftWindow::Rectangular, 512, 32, 0.8}, {FftWindow::Triangle, 256, 20, 0.5},
        {FftWindow::Hamming, 1024, 100, 0.25},  {FftWindow::Hanning, 64, 10, 1.0},
        {FftWindow::Blackman, 8192, 700, 0.3},  {FftWindow::BlackmanHarris, 2048, 5, 0.6},
    };
    constexpr int RATE = AudioSettings::OUTPUT_SAMPLE_RATE;
    for (const SineCase& c : cases)
    {
        SCOPED_TRACE(c.bins);
        // N bins come from a block of 2N samples, so a bin is RATE / 2N wide. At 48 kHz, bin 32 of
        // 512 is 32 * 48000 / 1024 = 1500 Hz. A sine exactly on a bin keeps its peak from being
        // split between neighbours.
        const double frequency = c.bin * static_cast<double>(RATE) / (2.0 * static_cast<double>(c.bins));
        AudioSource& source = Playing(Sine(frequency, c.amplitude, RATE, RATE), true);
        runtime.Simulate(0.5, 0.1); // well into the clip: the block is all sine
        std::vector<float> out(c.bins);
        source.GetSpectrumData(out, 0, c.window);
        const auto peak = std::max_element(out.begin(), out.end());
        EXPECT_EQ(peak - out.begin(), c.bin);
        EXPECT_NEAR(*peak, c.amplitude / 2.0, c.amplitude * 0.01);
        runtime.GetScene().Destroy(source.GetObject());
    }
}

TEST_F(Spectrum, SilenceAStoppedSourceAndABadSizeGiveZeros)
{
    AudioSource& quiet = Playing(AudioClip::Create("quiet", 48000, 48000), true);
    AudioSource& stopped = Playing(Sine(1000, 0.5, 48000, 48000), true);
    stopped.Stop();
    runtime.Simulate(0.2, 0.1);
    // Filled with 1 beforehand, so that the zeros found later must have been written by the call.
    std::vector<float> out(256, 1.0f);
    quiet.GetSpectrumData(out, 0, FftWindow::Hanning);
    EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](float v) { return v == 0.0f; }));
    std::fill(out.begin(), out.end(), 1.0f);
    stopped.GetSpectrumData(out, 0, FftWindow::Rectangular);
    EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](float v) { return v == 0.0f; }));

    // Each size breaks the rule in its own way: 0 and 32 are too small, 100 is not a power of two
    // and 16384 is too large. For 0 the check for zeros holds trivially, so the log line is what
    // counts.
    for (const std::size_t bins : {0u, 32u, 100u, 16384u})
    {
        SCOPED_TRACE(bins);
        log.Clear();
        std::vector<float> bad(bins, 1.0f);
        Playing(Sine(1000, 0.5, 48000, 48000), true).GetSpectrumData(bad, 0, FftWindow::Rectangular);
        EXPECT_TRUE(std::all_of(bad.begin(), bad.end(), [](float v) { return v == 0.0f; }));
        EXPECT_TRUE(log.Contains("a power of two from 64 to 8192")) << bins;
    }
}

TEST_F(Spectrum, ALoopingRecordingPlaysAndShowsWhatWasJustRecorded)
{
    Microphone& mic = runtime.Service<Microphone>();
    MicrophoneScript script;
    script.segments = {{0.0, MicrophoneSegment::Kind::Silence, 0.0, 0.0},
                       {1.0, MicrophoneSegment::Kind::Tone, 1500.0, 0.4}}; // 1500 Hz: bin 16 of 256 at 48 kHz
    mic.Configure(script);
    const auto clip = mic.Start("", true, 1, 48000);
    ASSERT_TRUE(clip);
    AudioSource& source = Playing(clip, true);
    std::vector<float> out(256);
    runtime.Simulate(0.9, 0.05);
    EXPECT_TRUE(source.IsPlaying());
    source.GetSpectrumData(out, 0, FftWindow::Hanning);
    EXPECT_FLOAT_EQ(*std::max_element(out.begin(), out.end()), 0.0f);
    // This reaches 2.5 s, so the tone that began at 1 s has replaced the silence throughout the
    // ring. Its 1500 cycles fit the one-second ring exactly, so the sine has no break where the
    // ring wraps. The peak is half of 0.4, as for an ordinary clip.
    runtime.Simulate(1.6, 0.05); // past the end of the 1-second ring: it goes on
    EXPECT_TRUE(source.IsPlaying());
    source.GetSpectrumData(out, 0, FftWindow::Hanning);
    const auto peak = std::max_element(out.begin(), out.end());
    EXPECT_EQ(peak - out.begin(), 16);
    EXPECT_NEAR(*peak, 0.2f, 0.004f);
}

} // namespace
} // namespace vigil
