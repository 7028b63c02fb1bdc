/*
 * Turns a sound file into a capture device. Load reads it whole and averages its channels into
 * one; Open resamples that to the recording's rate and hands the result to a stream, which repeats
 * it as time passes. Each stream owns its samples, so recordings at different rates do not affect
 * each other.
 */
#include "platform/audio/capture/WavCapture.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>

namespace vigil
{

namespace
{

class WavStream final : public CaptureBackend::Stream
{
public:
    WavStream(std::vector<float> samples, int frequency, double start)
        : m_Samples(std::move(samples)), m_Frequency(frequency), m_Start(start)
    {
    }

    void Read(double unscaledNow, std::vector<float>& out) override
    {
        // Counted from the start, with a small allowance so that a time just short of a sample
        // still yields it.
        const auto due = static_cast<long long>(std::floor((unscaledNow - m_Start) * m_Frequency + 1e-6));
        const auto size = static_cast<long long>(m_Samples.size());
        // Wraps at the end: a file of 3 samples is heard as 0, 1, 2, 0, 1. An empty one gives
        // silence, which also avoids a modulo by zero.
        for (; m_Made < due; ++m_Made)
            out.push_back(size > 0 ? m_Samples[static_cast<std::size_t>(m_Made % size)] : 0.0f);
    }

private:
    std::vector<float> m_Samples;
    int m_Frequency;
    double m_Start;
    long long m_Made = 0;
};

} // namespace

std::unique_ptr<WavCapture> WavCapture::Load(const std::filesystem::path& file, std::string& error)
{
    SF_INFO info{};
    SNDFILE* sound = sf_open(file.c_str(), SFM_READ, &info);
    if (sound == nullptr)
    {
        // There is no handle after a failed open; with null, libsndfile gives the error of that
        // open.
        error = file.string() + ": cannot be read as a sound file: " + sf_strerror(nullptr);
        return nullptr;
    }
    // Both numbers are divisors later, here and in Resample.
    if (info.channels < 1 || info.samplerate < 1)
    {
        sf_close(sound);
        error = file.string() + ": has no channels or no sample rate";
        return nullptr;
    }
    std::vector<float> frames(static_cast<std::size_t>(info.frames) * static_cast<std::size_t>(info.channels));
    const sf_count_t read = sf_readf_float(sound, frames.data(), info.frames);
    sf_close(sound);
    // Sized by the frames really read, which can be fewer than the header promised.
    std::vector<float> mono(static_cast<std::size_t>(read > 0 ? read : 0));
    for (std::size_t i = 0; i < mono.size(); ++i)
    {
        float sum = 0.0f;
        // Channels are interleaved: in stereo, frame 3 is at 6 and 7. The mean keeps the mix
        // within the range of its channels.
        for (int c = 0; c < info.channels; ++c)
            sum += frames[i * static_cast<std::size_t>(info.channels) + static_cast<std::size_t>(c)];
        mono[i] = sum / static_cast<float>(info.channels);
    }
    // The constructor is private, out of make_unique's reach.
    return std::unique_ptr<WavCapture>(new WavCapture(file.filename().string(), std::move(mono), info.samplerate));
}

std::vector<float> WavCapture::Resample(const std::vector<float>& samples, int from, int to)
{
    // The clamps below use size() - 1, which would wrap round for an empty input.
    if (from == to || samples.empty())
        return samples;
    const auto count = static_cast<std::size_t>(std::llround(static_cast<double>(samples.size()) * to / from));
    // At least one sample: a single one taken from 48000 to 8000 Hz would round to none.
    std::vector<float> out(std::max<std::size_t>(count, 1));
    const double step = static_cast<double>(from) / to;
    for (std::size_t i = 0; i < out.size(); ++i)
    {
        // From 2 to 4 Hz, 3 samples become 6 at steps of 0.5: output 1 is halfway between samples
        // 0 and 1. Output 5 is at 2.5, where the right neighbour is clamped, so the last sample is
        // held.
        const double at = static_cast<double>(i) * step;
        const auto left = static_cast<std::size_t>(at);
        const double f = at - static_cast<double>(left);
        const float a = samples[std::min(left, samples.size() - 1)];
        const float b = samples[std::min(left + 1, samples.size() - 1)];
        out[i] = static_cast<float>(a + (b - a) * f);
    }
    return out;
}

std::unique_ptr<CaptureBackend::Stream> WavCapture::Open(const std::string& device, int frequency, double unscaledNow,
                                                         std::string& error)
{
    if (device != m_Device)
    {
        error = "the WAV microphone has only the device \"" + m_Device + "\"";
        return nullptr;
    }
    // The whole file is resampled now, once per recording, so that Read only copies.
    return std::make_unique<WavStream>(Resample(m_Samples, m_Frequency, frequency), frequency, unscaledNow);
}

} // namespace vigil
