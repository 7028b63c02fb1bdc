#include "platform/audio/AudioSource.h"

#include "platform/audio/AudioVolumes.h"
#include "platform/runtime/Runtime.h"

#include <algorithm>
#include <cmath>

namespace vigil
{

AudioSource::AudioSource(const AudioSource& other)
    : Component(other), m_Clip(other.m_Clip), m_Volume(other.m_Volume),
      m_Loop(other.m_Loop), m_PlayOnAwake(other.m_PlayOnAwake), m_Music(other.m_Music)
{
}

void AudioSource::OnEnable()
{
    if (m_PlayOnAwake)
        Play();
}

void AudioSource::OnDisable() { Stop(); }

void AudioSource::Play()
{
    if (m_Clip.IsEmpty() || !IsActiveAndEnabled())
        return;
    m_Playing = true;
    m_StartTime = GetRuntime().GetTime().GetUnscaledTime();
}

void AudioSource::Stop() { m_Playing = false; }

double AudioSource::Elapsed() const { return GetRuntime().GetTime().GetUnscaledTime() - m_StartTime; }

bool AudioSource::IsPlaying() const
{
    if (!m_Playing)
        return false;
    const float length = m_Clip.Length();
    return m_Loop || length <= 0.0f || Elapsed() < length;
}

float AudioSource::GetPlaybackTime() const
{
    if (!IsPlaying())
        return 0.0f;
    const double elapsed = Elapsed();
    if (const float length = m_Clip.Length(); m_Loop && length > 0.0f)
        return static_cast<float>(std::fmod(elapsed, static_cast<double>(length)));
    return static_cast<float>(elapsed);
}

void AudioSource::SetVolume(float volume)
{
    if (std::isnan(volume))
        return;
    m_Volume = std::clamp(volume, 0.0f, 1.0f);
}

} // namespace vigil

namespace vigil
{

float AudioSource::GetEffectiveVolume() const
{
    const AudioVolumes& volumes = GetRuntime().Service<AudioVolumes>();
    float kind = volumes.SoundEffects;
    if (m_Music)
        kind = volumes.MusicMuted ? 0.0f : volumes.Music;
    // The settings are written directly: clamped here so that a stray value cannot amplify.
    const auto unit = [](float v) { return std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f); };
    return unit(m_Volume) * unit(volumes.Listener) * unit(volumes.Master) * unit(kind);
}

} // namespace vigil
