#pragma once
// Where the Microphone service gets its samples: the level's script (TimelineCapture, the default),
// a WAV file (WavCapture) or the machine's capture devices (AlsaCapture). Everything here runs on the
// main thread, once per frame: a backend that reads a device does so without blocking.
#include <memory>
#include <string>
#include <vector>

namespace vigil
{

class CaptureBackend
{
public:
    // One open device.
    class Stream
    {
    public:
        virtual ~Stream() = default;
        // Appends to `out` the mono samples, at the frequency it was opened with, that came in since
        // the last call; `unscaledNow` is the runtime's unscaled time.
        virtual void Read(double unscaledNow, std::vector<float>& out) = 0;
    };

    virtual ~CaptureBackend() = default;
    // "timeline", "wav" or "alsa", for messages.
    virtual std::string Name() const = 0;
    // The capture devices, the default first; empty when there is none.
    virtual std::vector<std::string> Devices() const = 0;
    // Opens a device of Devices() for `frequency` samples a second from `unscaledNow` on; null with
    // the reason in `error` when it cannot.
    virtual std::unique_ptr<Stream> Open(const std::string& device, int frequency, double unscaledNow, std::string& error) = 0;
    // Called once a frame, before the streams read (TimelineCapture traces what its microphone hears).
    virtual void Update(double unscaledNow) { (void)unscaledNow; }
};

} // namespace vigil
