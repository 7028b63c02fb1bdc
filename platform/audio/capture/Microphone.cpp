/*
 * Keeps a list of running recordings and, at the end of each frame, moves the samples their
 * streams have due into their clips. Start opens a stream on the backend or joins a recording
 * already running on that device; End and EndAll lead to Stop, and so does Capture when a clip
 * that does not loop is full. The backend is made on first use from m_Script, so Configure and
 * Hear can run before it exists. Streams may refer to their backend, so the recordings go before
 * the backend is replaced.
 */
#include "platform/audio/capture/Microphone.h"

#include "platform/runtime/Runtime.h"
#include "platform/runtime/Trace.h"

#include <algorithm>
#include <span>

namespace vigil
{

Microphone::Microphone(Runtime& runtime) : m_Runtime(runtime)
{
    // At the end of the frame: after the timeline's switches and the game's Start calls of the frame.
    m_Frame = m_Runtime.EventAfterFrame.Add([this] { Capture(); });
}

Microphone::~Microphone()
{
    // The callback holds `this`, so it must be gone before the members it uses.
    m_Runtime.EventAfterFrame.Remove(m_Frame);
    // The streams before the backend that made them; the clips may outlive both.
    for (Recording& r : m_Recordings)
        r.clip->SetRecordingPosition(-1);
    m_Recordings.clear();
}

CaptureBackend& Microphone::Backend()
{
    // Built late, so that devices and segments set before the first frame or Start are in the
    // script it copies.
    if (!m_Backend)
    {
        auto timeline = std::make_unique<TimelineCapture>(m_Runtime, m_Script);
        m_Timeline = timeline.get();
        m_Backend = std::move(timeline);
    }
    return *m_Backend;
}

void Microphone::Install(std::unique_ptr<CaptureBackend> backend)
{
    // Not through Stop, which would trace a MicrophoneEnd for each.
    for (Recording& r : m_Recordings)
        r.clip->SetRecordingPosition(-1);
    m_Recordings.clear();
    // Read before the move empties `backend`. A null backend gives a null m_Timeline, and the next
    // Backend() call builds the scripted one again.
    m_Timeline = dynamic_cast<TimelineCapture*>(backend.get());
    m_Backend = std::move(backend);
}

void Microphone::Configure(MicrophoneScript script)
{
    // Kept even under another backend, for the day Install(nullptr) brings the scripted one back.
    m_Script = std::move(script);
    if (m_Timeline != nullptr)
        m_Timeline->Configure(m_Script);
}

bool Microphone::Hear(double t, const MicrophoneSegment& segment)
{
    MicrophoneSegment at = segment;
    at.t = t;
    if (!m_Backend)
    {
        // Not made yet: kept in the script it will be made with.
        auto& segments = m_Script.segments;
        // upper_bound puts it behind segments of equal time, so the latest one added is the one
        // heard: with times 0, 2, 2, a new 2 goes to index 3.
        segments.insert(std::upper_bound(segments.begin(), segments.end(), t,
                                         [](double time, const MicrophoneSegment& s) { return time < s.t; }),
                        at);
        return true;
    }
    if (m_Timeline == nullptr)
        return false;
    m_Timeline->Hear(at);
    return true;
}

std::vector<std::string> Microphone::Devices() const
{
    // A const method cannot make the backend, so this gives the list the scripted one would
    // report.
    if (!m_Backend)
        return m_Script.devices;
    return m_Backend->Devices();
}

// The pointer is into m_Recordings: a push_back or an erase makes it invalid.
Microphone::Recording* Microphone::Find(const std::string& device)
{
    // The default device as the last Start found it: listing a machine's devices every frame costs.
    const std::string& name = device.empty() ? m_DefaultDevice : device;
    for (Recording& r : m_Recordings)
        if (r.device == name)
            return &r;
    return nullptr;
}

const Microphone::Recording* Microphone::Find(const std::string& device) const
{
    return const_cast<Microphone*>(this)->Find(device);
}

std::shared_ptr<AudioClip> Microphone::Start(const std::string& device, bool loop, int lengthSeconds, int frequency)
{
    CaptureBackend& backend = Backend();
    const auto refuse = [this, &device](const std::string& why) {
        m_Runtime.GetLog().Warning("microphone: cannot start " + (device.empty() ? std::string("the default device") : "\"" + device + "\"") +
                                   ": " + why);
        return nullptr;
    };
    // These limits also keep lengthSeconds * frequency within an int: at most 3600 * 192000 =
    // 691,200,000 samples.
    if (lengthSeconds < 1 || lengthSeconds > MAX_LENGTH_SECONDS)
        return refuse("the length must be 1 to " + std::to_string(MAX_LENGTH_SECONDS) + " seconds, not " + std::to_string(lengthSeconds));
    if (frequency < 1 || frequency > MAX_FREQUENCY)
        return refuse("the frequency must be 1 to " + std::to_string(MAX_FREQUENCY) + " Hz, not " + std::to_string(frequency));
    const std::vector<std::string> devices = backend.Devices();
    if (devices.empty())
        return refuse("there is no capture device (" + backend.Name() + ")");
    // Noted before Find and whatever device was asked for, so that a later call with an empty name
    // resolves to it.
    m_DefaultDevice = devices.front();
    const std::string name = device.empty() ? devices.front() : device;
    if (std::find(devices.begin(), devices.end(), name) == devices.end())
    {
        std::string known;
        for (const std::string& d : devices)
            known += (known.empty() ? "\"" : ", \"") + d + "\"";
        return refuse("no such device (" + backend.Name() + " devices: " + known + ")");
    }
    // A joining user has passed the same checks as a first one: a length of 0 is refused even
    // where the clip already exists.
    if (Recording* shared = Find(name))
    {
        ++shared->users;
        return shared->clip;
    }
    std::string error;
    const double now = m_Runtime.GetTime().GetUnscaledTime();
    std::unique_ptr<CaptureBackend::Stream> stream = backend.Open(name, frequency, now, error);
    if (!stream)
        return refuse(error.empty() ? backend.Name() + " could not open it" : error);
    Recording r;
    r.device = name;
    r.stream = std::move(stream);
    r.clip = AudioClip::Create("microphone: " + name, lengthSeconds * frequency, frequency);
    // Marks the clip as being recorded before the first Capture; Stop sets it back to -1.
    r.clip->SetRecordingPosition(0);
    r.loop = loop;
    r.users = 1;
    m_Recordings.push_back(std::move(r));
    if (Trace* t = Tracing(m_Runtime))
        t->Record(nullptr, TraceEvents::MicrophoneStart,
                  {{TraceEvents::MicrophoneStart.device, name},
                   {TraceEvents::MicrophoneStart.frequency, static_cast<std::int64_t>(frequency)},
                   {TraceEvents::MicrophoneStart.loop, loop}});
    // Taken from the list, since `r` was moved from.
    return m_Recordings.back().clip;
}

void Microphone::Stop(std::size_t index)
{
    Recording& r = m_Recordings[index];
    r.clip->SetRecordingPosition(-1);
    // Taken out before the erase destroys the recording, because the trace still needs it.
    const std::string device = std::move(r.device);
    m_Recordings.erase(m_Recordings.begin() + static_cast<std::ptrdiff_t>(index));
    if (Trace* t = Tracing(m_Runtime))
        t->Record(nullptr, TraceEvents::MicrophoneEnd, {{TraceEvents::MicrophoneEnd.device, device}});
}

void Microphone::End(const std::string& device)
{
    Recording* r = Find(device);
    // The test itself counts the user out: after two Starts the first End leaves 1 and returns,
    // the second reaches 0 and stops the device.
    if (r == nullptr || --r->users > 0)
        return;
    Stop(static_cast<std::size_t>(r - m_Recordings.data()));
}

void Microphone::EndAll()
{
    // Stops devices whatever their user counts, from the back so that no erase has to shift the
    // others.
    while (!m_Recordings.empty())
        Stop(m_Recordings.size() - 1);
}

int Microphone::GetPosition(const std::string& device) const
{
    const Recording* r = Find(device);
    return r != nullptr ? r->position : 0;
}

bool Microphone::IsRecording(const std::string& device) const { return Find(device) != nullptr; }

int Microphone::UserCount(const std::string& device) const
{
    const Recording* r = Find(device);
    return r != nullptr ? r->users : 0;
}

void Microphone::Capture()
{
    const double now = m_Runtime.GetTime().GetUnscaledTime();
    // Runs with no recording too, so that scripted segments are traced on time; it also makes the
    // backend on the first frame if nothing else has.
    Backend().Update(now);
    for (std::size_t i = 0; i < m_Recordings.size();)
    {
        Recording& r = m_Recordings[i];
        // Read appends, so the last recording's samples must go first; the buffer is shared to
        // reuse its memory.
        m_Chunk.clear();
        r.stream->Read(now, m_Chunk);
        const int count = r.clip->SampleCount();
        std::span<const float> chunk(m_Chunk);
        // Cuts off what does not fit. With 44100 samples, position 44000 and 735 new ones, 100 are
        // kept; a looping clip takes all 735 and goes on at 44735 % 44100 = 635.
        if (!r.loop)
            chunk = chunk.first(std::min(chunk.size(), static_cast<std::size_t>(count - r.position)));
        r.clip->SetData(chunk, r.position);
        r.position = static_cast<int>((static_cast<std::size_t>(r.position) + chunk.size()) % static_cast<std::size_t>(count));
        // Position 0 alone does not mean full: a recording that has just started and got no
        // samples is there too.
        if (!r.loop && chunk.size() > 0 && r.position == 0) // full
        {
            r.position = count;
            Stop(i);
            // Stop erased entry i, so the next recording now has that index and `r` must not be
            // used again.
            continue;
        }
        r.clip->SetRecordingPosition(r.position);
        ++i;
    }
}

} // namespace vigil
