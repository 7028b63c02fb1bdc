#pragma once
// The microphone as game code sees it, one runtime service: runtime.Service<Microphone>().
//
//   std::shared_ptr<AudioClip> clip = mic.Start("", true, 1, 44100); // the default device, 1 s ring
//   source.SetClip(clip); source.SetLoop(true); source.Play();
//   ... mic.GetPosition("") ... clip->GetData(samples, offset) ...
//   mic.End("");
//
// Recording: Start makes a clip of lengthSeconds * frequency samples and writes into it what the
// device hears as unscaled time passes, once a frame (at the end of it, EventAfterFrame), so that
// GetPosition advances with time. A looping recording goes round its clip for as long as it runs; one
// that does not loop stops when its clip is full.
//
// Sharing: the devices are reference-counted. Start on a device that is already recording returns the
// clip it records into (the first Start's loop, length and frequency hold) and counts one more user;
// End from one user stops the device only when that was its last user. EndAll stops every device.
// An empty device name means the default device (the first of Devices()).
//
// The samples come from a CaptureBackend: the level's script (TimelineCapture) unless another is
// installed (`vigil run --microphone`). Traced with the object "":
//   MicrophoneStart  device, frequency, loop   (a device that starts; not a user who joins)
//   MicrophoneEnd    device                    (a device that stops)
#include "platform/audio/AudioClip.h"
#include "platform/audio/capture/CaptureBackend.h"
#include "platform/audio/capture/TimelineCapture.h"
#include "platform/scene/Event.h"

#include <memory>
#include <string>
#include <vector>

namespace vigil
{

class Runtime;

class Microphone
{
public:
    static constexpr int MAX_LENGTH_SECONDS = 3600;
    static constexpr int MAX_FREQUENCY = 192000;

    explicit Microphone(Runtime& runtime);
    Microphone(const Microphone&) = delete;
    Microphone& operator=(const Microphone&) = delete;
    ~Microphone();

    std::vector<std::string> Devices() const;
    // The clip the device records into, or null with a warning logged naming the reason: an unknown
    // device, no device at all, a length outside 1..MAX_LENGTH_SECONDS or a frequency outside
    // 1..MAX_FREQUENCY, or the backend's own (a busy or missing device).
    std::shared_ptr<AudioClip> Start(const std::string& device, bool loop, int lengthSeconds, int frequency);
    void End(const std::string& device);
    void EndAll();
    // Where the recording writes next, in samples within its clip (going round when it loops); 0 when
    // the device is not recording.
    int GetPosition(const std::string& device) const;
    bool IsRecording(const std::string& device) const;
    // Users of the device now: Starts not yet matched by an End.
    int UserCount(const std::string& device) const;

    // Puts in a backend in place of the one there (whose recordings stop, untraced). Null goes back to
    // the level's script.
    void Install(std::unique_ptr<CaptureBackend> backend);
    CaptureBackend& Backend();
    // The level's script: what the default backend hears. Taken at once when it is the one there.
    void Configure(MicrophoneScript script);
    // Switches what the scripted microphone hears from unscaled time t on; ignored under another
    // backend (it returns false).
    bool Hear(double t, const MicrophoneSegment& segment);

private:
    struct Recording
    {
        std::string device;
        std::unique_ptr<CaptureBackend::Stream> stream;
        std::shared_ptr<AudioClip> clip;
        bool loop = false;
        int position = 0;
        int users = 0;
    };

    Recording* Find(const std::string& device);
    const Recording* Find(const std::string& device) const;
    void Stop(std::size_t index);
    void Capture();

    Runtime& m_Runtime;
    MicrophoneScript m_Script;
    std::unique_ptr<CaptureBackend> m_Backend;
    TimelineCapture* m_Timeline = nullptr; // m_Backend when it is the scripted one
    std::vector<Recording> m_Recordings;
    std::string m_DefaultDevice; // the first device when Start last looked; a recording's name
    std::vector<float> m_Chunk;
    EventConnection m_Frame = 0;
};

} // namespace vigil
