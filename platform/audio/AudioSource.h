#pragma once
// A sound played in the scene. The headless engine mixes nothing: a source keeps its clip, volume and
// playing state so that game code can drive it and tests and traces can see what would be heard.
// A clip of known length (declared among the AudioClips) stops by itself after that many seconds of unscaled time unless it loops;
// a clip of length 0 plays until stopped.
#include "platform/audio/AudioClip.h"
#include "platform/scene/Component.h"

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

    bool m_Playing = false;
    double m_StartTime = 0.0; // unscaled seconds
};

} // namespace vigil
