#pragma once
// A sound played in the scene. The headless engine mixes nothing: a source keeps its clip, volume and
// playing state so that game code can drive it and tests and traces can see what would be heard.
// A clip of known length (declared among the AudioClips) stops by itself after that many seconds of unscaled time unless it loops;
// a clip of length 0 plays until stopped. A clip made at run time (a microphone's recording, see
// SetClip) plays the same way, and its samples give the spectrum of what is playing.
#include "platform/audio/AudioClip.h"
#include "platform/audio/Spectrum.h"
#include "platform/scene/Component.h"

#include <memory>
#include <span>

namespace vigil
{

class AudioSource : public Component
{
public:
    bool Ticks() const override { return false; }
    AudioClipRef m_Clip;      // empty for none
    float m_Volume = 1.0f;    // 0 to 1
    bool m_Loop = false;
    bool m_PlayOnAwake = true; // starts playing each time the source becomes enabled
    bool m_Music = false;      // music rather than a sound effect: follows the music volume and mute

    AudioSource() = default;
    // Copies keep the settings, not the playing state.
    AudioSource(const AudioSource& other);

    void Describe(FieldVisitor& v) override
    {
        v("m_Clip", m_Clip);
        v("m_Volume", m_Volume);
        v("m_Loop", m_Loop);
        v("m_PlayOnAwake", m_PlayOnAwake);
        v("m_Music", m_Music);
    }

    // A clip made at run time, played in place of m_Clip while set; null goes back to m_Clip.
    void SetClip(std::shared_ptr<AudioClip> clip) { m_RuntimeClip = std::move(clip); }
    const std::shared_ptr<AudioClip>& GetClip() const { return m_RuntimeClip; }
    void SetLoop(bool loop) { m_Loop = loop; }
    bool GetLoop() const { return m_Loop; }

    // The magnitude spectrum of the latest 2 * out.size() samples the source plays, scaled as
    // Spectrum.h says: bin k = |X_k| / sum(window), so a sine of amplitude A on a bin peaks at A / 2
    // (for any window), bin k standing for k * clip frequency / (2 * out.size()) Hz. For a clip being
    // recorded, the samples just before the recording position; for any other clip with samples, those
    // just before the playback time (zeros before the start unless it loops). All zeros while not
    // playing or for a clip without samples. out.size() must be a power of two from 64 to 8192 and
    // the channel 0 (clips are mono); otherwise a warning is logged and `out` zeroed.
    void GetSpectrumData(std::span<float> out, int channel, FftWindow window) const;

    // Starts the clip from its beginning (again, when it already plays). Nothing happens without a
    // clip or while the source is not active and enabled.
    void Play();
    void Stop();
    bool IsPlaying() const;
    // Seconds into the clip; 0 when not playing.
    float GetPlaybackTime() const;

    float GetVolume() const { return m_Volume; }
    // Clamped to [0, 1]; NaN is ignored.
    void SetVolume(float volume);
    // What would be heard: the volume times the listener's, the master and the kind's volume (music,
    // or sound effects for any other source); 0 for music while music is muted. Playing or not.
    float GetEffectiveVolume() const;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    double Elapsed() const;
    bool HasClip() const { return m_RuntimeClip != nullptr || !m_Clip.IsEmpty(); }
    float ClipLength() const { return m_RuntimeClip ? m_RuntimeClip->length : m_Clip.Length(); }

    std::shared_ptr<AudioClip> m_RuntimeClip;

    bool m_Playing = false;
    double m_StartTime = 0.0; // unscaled seconds
};

} // namespace vigil
