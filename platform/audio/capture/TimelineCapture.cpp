/*
 * Makes microphone samples out of a timed list of segments. A stream works out how many samples
 * are due and asks SampleAt for each, which looks up the segment in force at that sample's time.
 * Apart from that, Update and Hear trace segments through Announce as they fall due, with
 * m_Announced as the border between traced and waiting ones. Both paths need the segments in time
 * order.
 */
#include "platform/audio/capture/TimelineCapture.h"

#include "platform/runtime/Runtime.h"
#include "platform/runtime/Trace.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vigil
{

namespace
{

// Frame lengths summed drift just below round times (60 frames of 1/60 s make 0.99999...).
constexpr double TOLERANCE = 1e-9;

// Holds a reference to its capture, so it must not outlive it. It reads the live script: a
// Configure or Hear changes what a running stream hears.
class TimelineStream final : public CaptureBackend::Stream
{
public:
    TimelineStream(TimelineCapture& capture, int frequency, double start)
        : m_Capture(capture), m_Frequency(frequency), m_Start(start)
    {
    }

    void Read(double unscaledNow, std::vector<float>& out) override
    {
        // Counted from the start, so that frame lengths never add up rounding.
        const auto due = static_cast<long long>(std::floor((unscaledNow - m_Start) * m_Frequency + 1e-6));
        // Makes only what is new since the last call. At 1000 Hz from 2.0, a read at 2.016 gives
        // 16 samples and one at 2.033 gives 17 more; a repeat at the same time gives none.
        for (; m_Made < due; ++m_Made)
            out.push_back(m_Capture.SampleAt(m_Start + static_cast<double>(m_Made) / m_Frequency));
    }

private:
    TimelineCapture& m_Capture;
    int m_Frequency;
    double m_Start;
    long long m_Made = 0;
};

} // namespace

std::string_view MicrophoneSegmentName(MicrophoneSegment::Kind kind)
{
    switch (kind)
    {
    case MicrophoneSegment::Kind::Silence: return "silence";
    case MicrophoneSegment::Kind::Tone: return "tone";
    case MicrophoneSegment::Kind::Noise: return "noise";
    }
    return "silence";
}

TimelineCapture::TimelineCapture(Runtime& runtime, MicrophoneScript script) : m_Runtime(runtime), m_Script(std::move(script)) {}

std::unique_ptr<CaptureBackend::Stream> TimelineCapture::Open(const std::string& device, int frequency, double unscaledNow,
                                                              std::string& error)
{
    if (std::find(m_Script.devices.begin(), m_Script.devices.end(), device) == m_Script.devices.end())
    {
        error = "the level's microphone has no device \"" + device + "\"";
        return nullptr;
    }
    return std::make_unique<TimelineStream>(*this, frequency, unscaledNow);
}

void TimelineCapture::Configure(MicrophoneScript script)
{
    m_Script = std::move(script);
    // The old count could exceed the new script's size, and Update and Hear both compare against
    // it.
    m_Announced = 0;
}

void TimelineCapture::Hear(const MicrophoneSegment& segment)
{
    std::vector<MicrophoneSegment>& segments = m_Script.segments;
    const auto at = std::upper_bound(segments.begin(), segments.end(), segment.t,
                                     [](double t, const MicrophoneSegment& s) { return t < s.t; });
    // Taken before the insert, which can invalidate `at`.
    const auto index = static_cast<std::size_t>(at - segments.begin());
    segments.insert(at, segment);
    // Among those already traced (its time has come): traced now, in place of the next Update.
    if (index < m_Announced)
    {
        ++m_Announced;
        Announce(segment);
    }
}

void TimelineCapture::Update(double unscaledNow)
{
    // A loop, since one long frame can pass several segments.
    while (m_Announced < m_Script.segments.size() && m_Script.segments[m_Announced].t <= unscaledNow + TOLERANCE)
        Announce(m_Script.segments[m_Announced++]);
}

void TimelineCapture::Announce(const MicrophoneSegment& segment)
{
    // Callers count the segment either way, so tracing that begins later does not replay it.
    Trace* t = Tracing(m_Runtime);
    if (t == nullptr)
        return;
    const std::string kind(MicrophoneSegmentName(segment.kind));
    if (segment.kind == MicrophoneSegment::Kind::Tone)
        t->Record(nullptr, TraceEvents::MicrophoneInput,
                  {{TraceEvents::MicrophoneInput.kind, kind},
                   {TraceEvents::MicrophoneInput.amplitude, segment.amplitude},
                   {TraceEvents::MicrophoneInput.frequency, segment.frequency}});
    else
        t->Record(nullptr, TraceEvents::MicrophoneInput,
                  {{TraceEvents::MicrophoneInput.kind, kind},
                   {TraceEvents::MicrophoneInput.amplitude, segment.amplitude}});
}

float TimelineCapture::SampleAt(double t)
{
    const std::vector<MicrophoneSegment>& segments = m_Script.segments;
    // The segment in force is the last one starting at or before t, with the same tolerance as
    // Update.
    const auto after = std::upper_bound(segments.begin(), segments.end(), t + TOLERANCE,
                                        [](double time, const MicrophoneSegment& s) { return time < s.t; });
    if (after == segments.begin())
        return 0.0f;
    const MicrophoneSegment& s = *(after - 1);
    switch (s.kind)
    {
    case MicrophoneSegment::Kind::Silence: return 0.0f;
    case MicrophoneSegment::Kind::Tone:
    {
        // Only the fraction of a cycle goes into the sine, which keeps its argument small late in
        // a run: 440 Hz at 10.001 s is 4400.44 cycles, so 0.44 is used. The phase hangs on t
        // alone, not on when the recording started.
        const double cycles = s.frequency * t;
        return static_cast<float>(s.amplitude * std::sin(2.0 * std::numbers::pi * (cycles - std::floor(cycles))));
    }
    case MicrophoneSegment::Kind::Noise:
    {
        const auto a = static_cast<float>(s.amplitude);
        // Two streams reading the same moment draw separately, so they get different noise.
        return m_Runtime.GetRandom().Range(-a, a);
    }
    }
    return 0.0f;
}

} // namespace vigil
