#pragma once
// A microphone that hears a sound file (WAV, or anything libsndfile reads): one device, named after
// the file, whose input is the file mixed down to mono, resampled by linear interpolation to the
// frequency a recording asks for, and played from its start when the recording starts, going round
// to the start again at its end, as unscaled time passes.
#include "platform/audio/capture/CaptureBackend.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace vigil
{

class WavCapture final : public CaptureBackend
{
public:
    // The file read whole; null with the reason in `error` (naming the file) when it cannot be.
    static std::unique_ptr<WavCapture> Load(const std::filesystem::path& file, std::string& error);

    std::string Name() const override { return "wav"; }
    std::vector<std::string> Devices() const override { return {m_Device}; }
    std::unique_ptr<Stream> Open(const std::string& device, int frequency, double unscaledNow, std::string& error) override;

    int FileFrequency() const { return m_Frequency; }
    const std::vector<float>& Samples() const { return m_Samples; }
    // `samples` at `from` Hz taken to `to` Hz, by straight lines between neighbouring samples.
    static std::vector<float> Resample(const std::vector<float>& samples, int from, int to);

private:
    WavCapture(std::string device, std::vector<float> samples, int frequency)
        : m_Device(std::move(device)), m_Samples(std::move(samples)), m_Frequency(frequency)
    {
    }

    std::string m_Device;
    std::vector<float> m_Samples; // mono
    int m_Frequency;
};

} // namespace vigil
