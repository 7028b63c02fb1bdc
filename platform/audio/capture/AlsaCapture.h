#pragma once
// The machine's capture devices through ALSA. A device is opened non-blocking and read on the main
// thread once a frame (whatever has come in since the last frame; nothing waits), as 32-bit floats
// where the device takes them, else 16-bit integers converted, mixed down to mono. The devices are
// ALSA's PCM hints that can capture, or the one device named when the backend is made with a name
// (`vigil run --microphone alsa:hw:1`). A machine without a sound card has no device.
//
// The PCM itself sits behind Pcm, so that the reading and conversion can run against a fake.
#include "platform/audio/capture/CaptureBackend.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vigil
{

class AlsaCapture final : public CaptureBackend
{
public:
    enum class SampleFormat
    {
        Float, // 32-bit, native order
        S16,   // 16-bit signed, native order
    };

    // An open PCM, interleaved.
    class Pcm
    {
    public:
        virtual ~Pcm() = default;
        // Frames read into `buffer` (room for `frames`), 0 when none are waiting, or a negative errno.
        virtual long Read(void* buffer, unsigned long frames) = 0;
        // After an error of Read (an overrun: -EPIPE): whether reading may go on.
        virtual bool Recover(int error) = 0;
    };

    struct Opened
    {
        std::unique_ptr<Pcm> pcm; // null on failure, with the reason in the opener's `error`
        SampleFormat format = SampleFormat::Float;
        int channels = 1;
    };
    using Lister = std::function<std::vector<std::string>()>;
    using Opener = std::function<Opened(const std::string& device, int frequency, std::string& error)>;

    // The real devices; `device` empty lists ALSA's hints, else stands for that one device.
    explicit AlsaCapture(std::string device = {});
    // Made with other devices (tests).
    AlsaCapture(Lister list, Opener open) : m_List(std::move(list)), m_Open(std::move(open)) {}

    std::string Name() const override { return "alsa"; }
    std::vector<std::string> Devices() const override { return m_List(); }
    std::unique_ptr<Stream> Open(const std::string& device, int frequency, double unscaledNow, std::string& error) override;

    // Appends `frames` interleaved frames of `data` as mono floats in [-1, 1].
    static void AppendMono(const void* data, long frames, SampleFormat format, int channels, std::vector<float>& out);

private:
    Lister m_List;
    Opener m_Open;
};

} // namespace vigil
