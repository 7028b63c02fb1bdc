#pragma once
// A microphone that hears a sound file (WAV, or anything libsndfile reads): one device, named after
// the file, whose input is the file mixed down to mono, resampled by linear interpolation to the
// frequency a recording asks for, and played from its start when the recording starts, going round
// to the start again at its end, as unscaled time passes. The file is read a window at a time as it
// is played, so a long recording costs no more memory than a short one.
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
    // What a file may declare: the rates a recording can be asked for (a file is only ever heard at
    // those) and the channels of a microphone array. Its length is not bounded; only a window of it
    // is ever in memory.
    static constexpr int MIN_RATE = 1;
    static constexpr int MAX_RATE = 192000;
    static constexpr int MAX_CHANNELS = 8;
    // Frames of the file in memory at once, per open recording.
    static constexpr long long WINDOW_FRAMES = 4096;

    // The file opened and its header checked; null with the reason in `error` (naming the file)
    // when it cannot be read or declares what no microphone gives.
    static std::unique_ptr<WavCapture> Load(const std::filesystem::path& file, std::string& error);

    std::string Name() const override { return "wav"; }
    std::vector<std::string> Devices() const override { return {m_Device}; }
    std::unique_ptr<Stream> Open(const std::string& device, int frequency, double unscaledNow, std::string& error) override;

    int FileFrequency() const;
    long long FileFrames() const;

    struct SoundFile; // the open file, shared by the recordings that read it

private:
    WavCapture(std::string device, std::shared_ptr<SoundFile> file) : m_Device(std::move(device)), m_File(std::move(file)) {}

    std::string m_Device;
    std::shared_ptr<SoundFile> m_File;
};

} // namespace vigil
