#pragma once
// The headless microphone: it hears what the level's script says, from unscaled time t on, the same
// on every run (noise comes from the runtime's seeded generator, one draw a sample):
//
//   silence                    exactly 0
//   tone    frequency, amp     amp * sin(2 pi frequency t), t the sample's unscaled time
//   noise   amp                uniform in [-amp, amp]
//
// Before the first segment it hears silence. Each segment is traced when its time comes, whether or
// not anything records: MicrophoneInput {kind, amplitude} (and frequency for a tone), object "".
#include "platform/audio/capture/CaptureBackend.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vigil
{

class Runtime;

struct MicrophoneSegment
{
    enum class Kind
    {
        Silence,
        Tone,
        Noise,
    };
    static constexpr double DEFAULT_FREQUENCY = 440.0;
    static constexpr double DEFAULT_AMPLITUDE = 0.5;

    double t = 0.0; // unscaled seconds
    Kind kind = Kind::Silence;
    double frequency = DEFAULT_FREQUENCY; // Hz, tone only
    double amplitude = 0.0;               // 0 to 1; 0 for silence
};

// "silence", "tone" or "noise": the names in level files.
std::string_view MicrophoneSegmentName(MicrophoneSegment::Kind kind);

struct MicrophoneScript
{
    static constexpr const char* DEFAULT_DEVICE = "Microphone";

    std::vector<std::string> devices{DEFAULT_DEVICE}; // empty: no capture device
    std::vector<MicrophoneSegment> segments;          // in time order
};

class TimelineCapture final : public CaptureBackend
{
public:
    TimelineCapture(Runtime& runtime, MicrophoneScript script);

    std::string Name() const override { return "timeline"; }
    std::vector<std::string> Devices() const override { return m_Script.devices; }
    std::unique_ptr<Stream> Open(const std::string& device, int frequency, double unscaledNow, std::string& error) override;
    void Update(double unscaledNow) override;

    // Replaces the script; the segments already due are traced again as their time comes.
    void Configure(MicrophoneScript script);
    // Adds a segment, after those of the same time.
    void Hear(const MicrophoneSegment& segment);
    const MicrophoneScript& Script() const { return m_Script; }

    // The sample heard at unscaled time t (noise draws from the runtime's generator).
    float SampleAt(double t);

private:
    void Announce(const MicrophoneSegment& segment);

    Runtime& m_Runtime;
    MicrophoneScript m_Script;
    std::size_t m_Announced = 0; // segments traced so far, from the first
};

} // namespace vigil
