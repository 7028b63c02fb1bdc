/*
 * Turns a level's microphone description, and the timeline entries that change what is heard, into
 * validated segment values. The script reader walks devices and then segments, while a timeline
 * entry describes a single segment without a time of its own; both go through the same reading of
 * kind, frequency and amplitude, so they accept and refuse the same values. Each check reports
 * through the read context with the path pushed so far, and the first failure ends the reading. A
 * timeline entry is parsed while reading and kept in an action, which reaches the runtime's
 * Microphone service only when it runs.
 */
#include "platform/level/LevelMicrophone.h"

#include "platform/audio/capture/Microphone.h"
#include "platform/level/Timeline.h"
#include "platform/level/TimelineActions.h"
#include "platform/level/TypeRegistry.h"
#include "platform/runtime/Runtime.h"
#include "platform/runtime/Trace.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace vigil
{

namespace
{

using Kind = MicrophoneSegment::Kind;

const std::vector<std::string> MICROPHONE_KEYS = {"devices", "segments"};
const std::vector<std::string> SEGMENT_KEYS = {"t", "kind", "frequency", "amplitude"};
// The order must match the enumerators of MicrophoneSegment::Kind, because ReadHeard casts an
// index in this list straight to Kind: "tone" is at index 1 and becomes the Kind with value 1.
const std::vector<std::string> KIND_NAMES = {"silence", "tone", "noise"};

// Refuses infinities and NaN here because the callers' range checks would let NaN through: both
// NaN < 0.0 and NaN > 1.0 are false. On failure out may already hold the refused value.
bool ReadNumber(ReadContext& context, std::string_view key, double& out)
{
    if (!context.ReadMember(key, out)) return false;
    if (!std::isfinite(out)) return context.FailAt(key, "expected a finite number, found " + ShortestNumber(out));
    return true;
}

// The kind, frequency and amplitude of a segment or a timeline entry (the keys already checked).
bool ReadHeard(ReadContext& context, MicrophoneSegment& segment)
{
    const LevelJson& json = context.Value();
    // The kind is required, while frequency and amplitude are optional and keep their defaults
    // when absent.
    if (!json.contains("kind")) return context.Fail("missing \"kind\" (silence, tone or noise)");
    std::string kind;
    if (!context.ReadMember("kind", kind)) return false;
    const auto found = std::find(KIND_NAMES.begin(), KIND_NAMES.end(), kind);
    if (found == KIND_NAMES.end()) return context.FailAt("kind", UnknownNameMessage("microphone input", kind, KIND_NAMES));
    segment.kind = static_cast<Kind>(found - KIND_NAMES.begin());
    // Set before the optional amplitude is read, so that the file's value can replace it. Silence
    // gets 0 and may not state an amplitude at all, not even 0.
    segment.amplitude = segment.kind == Kind::Silence ? 0.0 : MicrophoneSegment::DEFAULT_AMPLITUDE;
    if (json.contains("frequency"))
    {
        // Noise is refused here as well as silence, so a frequency left behind after changing a
        // tone's kind is an error rather than being ignored.
        if (segment.kind != Kind::Tone) return context.FailAt("frequency", "only a tone has a frequency, not " + kind);
        if (!ReadNumber(context, "frequency", segment.frequency)) return false;
        if (segment.frequency < 0.0)
            return context.FailAt("frequency", "expected a frequency in Hz, 0 or more, found " + ShortestNumber(segment.frequency));
    }
    if (json.contains("amplitude"))
    {
        if (segment.kind == Kind::Silence) return context.FailAt("amplitude", "silence has no amplitude");
        if (!ReadNumber(context, "amplitude", segment.amplitude)) return false;
        // Both ends are allowed: 0 and 1 pass, 1.01 is refused.
        if (segment.amplitude < 0.0 || segment.amplitude > 1.0)
            return context.FailAt("amplitude", "expected an amplitude from 0 to 1, found " + ShortestNumber(segment.amplitude));
    }
    return true;
}

bool ReadDevices(ReadContext& context, std::vector<std::string>& devices)
{
    const LevelJson& json = context.Value();
    if (!json.is_array()) return context.Expected("an array of device names, [\"Headset Mic\"]");
    // The file's list replaces whatever the script already held, so an empty array leaves no
    // devices.
    devices.clear();
    for (std::size_t i = 0; i < json.size(); ++i)
    {
        std::string name;
        if (!context.ReadElement(i, name)) return false;
        // Pushed only after ReadElement, which is given the index itself; the checks below need
        // the step so that their messages point at the element.
        PathStep at(context.State(), std::to_string(i));
        ReadContext element(context.State(), json[i]);
        if (name.empty()) return element.Fail("a device's name may not be empty");
        // Names are compared exactly, so two that differ only in case count as different devices.
        if (std::find(devices.begin(), devices.end(), name) != devices.end())
            return element.Fail("the device \"" + name + "\" is named twice");
        devices.push_back(std::move(name));
    }
    return true;
}

bool ReadSegments(ReadContext& context, std::vector<MicrophoneSegment>& segments)
{
    const LevelJson& json = context.Value();
    if (!json.is_array()) return context.Expected("an array of segments, [{\"t\": 0, \"kind\": \"silence\"}]");
    for (std::size_t i = 0; i < json.size(); ++i)
    {
        PathStep at(context.State(), std::to_string(i));
        ReadContext entry(context.State(), json[i]);
        if (!json[i].is_object()) return entry.Expected("a segment, {\"t\": 2, \"kind\": \"tone\", \"frequency\": 440}");
        if (!CheckKnownKeys(entry, SEGMENT_KEYS)) return false;
        MicrophoneSegment segment;
        if (!json[i].contains("t")) return entry.Fail("missing \"t\" (seconds of unscaled time)");
        if (!ReadNumber(entry, "t", segment.t)) return false;
        if (segment.t < 0.0) return entry.FailAt("t", "a time is seconds since play began, 0 or more; found " + ShortestNumber(segment.t));
        // Equal times are accepted, since only a strictly earlier one fails: 0, 2, 2 passes, while
        // 0, 2, 1 stops at the third entry with "1 comes before the one above (2)". The first
        // segment need not start at 0.
        if (!segments.empty() && segment.t < segments.back().t)
            return entry.FailAt("t", "segments go in time order; " + ShortestNumber(segment.t) + " comes before the one above (" +
                                         ShortestNumber(segments.back().t) + ")");
        if (!ReadHeard(entry, segment)) return false;
        segments.push_back(segment);
    }
    return true;
}

// Holds its own copy of the segment, as the JSON it was read from need not outlive the reading.
// The copy's t is never filled in; the time comes from Run's argument.
class HearAction final : public TimelineAction
{
public:
    explicit HearAction(MicrophoneSegment segment) : m_Segment(segment) {}
    void Run(Runtime& runtime, double t) override
    {
        const std::string kind(MicrophoneSegmentName(m_Segment.kind));
        // Traced before the microphone is asked, so the entry appears in the trace even when Hear
        // refuses it and only the warning follows.
        TraceTimeline(runtime, nullptr, TraceActions::Microphone, t,
                      {{TraceActions::Microphone.kind, kind},
                       {TraceActions::Microphone.amplitude, m_Segment.amplitude}});
        if (!runtime.Service<Microphone>().Hear(t, m_Segment))
        {
            // %g prints at most six significant digits, switching to an exponent when needed, so
            // 32 characters are ample for any double; 2.5 prints as "2.5".
            char time[32];
            std::snprintf(time, sizeof time, "%g", t);
            runtime.GetLog().Warning("timeline at " + std::string(time) + " s: microphone: the microphone is " +
                                     runtime.Service<Microphone>().Backend().Name() + ", not the level's; nothing changes");
        }
    }

private:
    MicrophoneSegment m_Segment;
};

} // namespace

// Both members are optional, and an absent one leaves that part of the script as it was. A failure
// can leave the script partly filled, for example with new devices when a segment is refused, so
// the caller must not use it after false.
bool ReadMicrophoneScript(ReadState& state, const LevelJson& json, MicrophoneScript& script)
{
    PathStep at(state, "microphone");
    ReadContext context(state, json);
    if (!json.is_object()) return context.Expected("an object with \"devices\" and \"segments\"");
    if (!CheckKnownKeys(context, MICROPHONE_KEYS)) return false;
    if (const auto it = json.find("devices"); it != json.end())
    {
        PathStep devices(state, "devices");
        ReadContext value(state, *it);
        if (!ReadDevices(value, script.devices)) return false;
    }
    if (const auto it = json.find("segments"); it != json.end())
    {
        PathStep segments(state, "segments");
        ReadContext value(state, *it);
        if (!ReadSegments(value, script.segments)) return false;
    }
    return true;
}

void RegisterMicrophoneTimelineActions(TypeRegistry& registry)
{
    // These are the segment keys without "t", which ReadHeard does not read. The action is
    // assigned only once the whole entry is valid.
    registry.Timeline().Add("microphone", {"kind", "frequency", "amplitude"},
                            [](ReadContext& context, std::unique_ptr<TimelineAction>& action) {
                                MicrophoneSegment segment;
                                if (!ReadHeard(context, segment)) return false;
                                action = std::make_unique<HearAction>(segment);
                                return true;
                            });
}

} // namespace vigil
