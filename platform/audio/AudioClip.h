#pragma once
// Sound clips. A named clip is an asset with a length, declared by the level ("audioClips") and held
// by the runtime's AudioClips service: runtime.Service<AudioClips>().Find("door-creak"). A clip made
// at run time (a microphone's recording) also holds mono float samples at a sample rate, and is held
// by whoever made it through a shared_ptr:
//
//   std::shared_ptr<AudioClip> clip = AudioClip::Create("take", 48000, 48000); // one second
//   clip->SetData(samples, 0);
#include "platform/runtime/NamedAssets.h"

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vigil
{

class AudioClip
{
public:
    AudioClip() = default;
    AudioClip(std::string name_, float length_) : name(std::move(name_)), length(length_) {}

    // A clip of `samples` mono samples, all 0, at `frequency` samples a second (both at least 1; less
    // is taken as 1). Its length is samples / frequency.
    static std::shared_ptr<AudioClip> Create(std::string name, int samples, int frequency);

    std::string name;
    float length = 0.0f; // seconds, finite and >= 0; 0 plays until stopped

    bool HasData() const { return !m_Samples.empty(); }
    // Samples a second; 0 without data.
    int Frequency() const { return m_Frequency; }
    int SampleCount() const { return static_cast<int>(m_Samples.size()); }
    // Copies out.size() samples from `offsetSamples` on, going round from the end to the start (a
    // looping recording is a ring). False, leaving `out` as it was, without data or for an offset
    // outside [0, SampleCount()).
    bool GetData(std::span<float> out, int offsetSamples) const;
    // Writes `samples` from `offsetSamples` on, going round the same way; the same failures.
    bool SetData(std::span<const float> samples, int offsetSamples);

    // Where a recording writes next, in samples, while one writes into this clip; -1 otherwise. A
    // source playing the clip shows what was recorded just before it (AudioSource::GetSpectrumData).
    int RecordingPosition() const { return m_RecordingPosition; }
    void SetRecordingPosition(int position) { m_RecordingPosition = position; }

private:
    std::vector<float> m_Samples;
    int m_Frequency = 0;
    int m_RecordingPosition = -1;
};

class AudioClips : public NamedAssets<AudioClip>
{
};

// A clip setting. Made from a bare name it stands for a clip nobody declared: its length is unknown
// (0), so a source plays it until stopped.
class AudioClipRef : public AssetRef<AudioClip>
{
public:
    using AssetRef::AssetRef;
    AudioClipRef() = default;
    AudioClipRef(std::string name) { m_Name = std::move(name); }
    AudioClipRef(const char* name) : AudioClipRef(std::string(name)) {}

    // Seconds; 0 when unknown or empty.
    float Length() const { return m_Asset ? m_Asset->length : 0.0f; }
};

} // namespace vigil
