/*
 * Keeps a source's playing state as a flag and a start time, and works out everything else from
 * the unscaled clock when asked. Play and Stop set the flag, OnEnable and OnDisable call them, and
 * IsPlaying combines it with the clip's length. GetSpectrumData builds on the same clock: it turns
 * the playback time, or a recording's write position, into a block of samples and hands it to
 * MagnitudeSpectrum.
 */
#include "platform/audio/AudioSource.h"

#include "platform/audio/AudioVolumes.h"
#include "platform/runtime/Runtime.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace vigil
{

// The runtime clip is shared with the copy, not duplicated, so samples written into it later reach
// both sources.
AudioSource::AudioSource(const AudioSource& other)
    : Component(other), m_Clip(other.m_Clip), m_Volume(other.m_Volume),
      m_Loop(other.m_Loop), m_PlayOnAwake(other.m_PlayOnAwake), m_Music(other.m_Music),
      m_RuntimeClip(other.m_RuntimeClip)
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
    if (!HasClip() || !IsActiveAndEnabled())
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
    const float length = ClipLength();
    // m_Playing stays set after a clip runs out; its end is found here on each query, which is why
    // the source needs no tick.
    return m_Loop || length <= 0.0f || Elapsed() < length;
}

float AudioSource::GetPlaybackTime() const
{
    if (!IsPlaying())
        return 0.0f;
    const double elapsed = Elapsed();
    // A looping 2-second clip that started 5 seconds ago is at 1.
    if (const float length = ClipLength(); m_Loop && length > 0.0f)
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

// The factors multiply: a music source at 0.5 with listener 1, master 0.8 and music 0.5 gives 0.2.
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

namespace vigil
{

void AudioSource::GetSpectrumData(std::span<float> out, int channel, FftWindow window) const
{
    // Zeroed first, so that each early return below leaves silence instead of the caller's old
    // bins.
    std::fill(out.begin(), out.end(), 0.0f);
    if (!IsSpectrumSize(out.size()) || channel != 0)
    {
        GetRuntime().GetLog().Warning("AudioSource " + GetObject().GetName() + ": GetSpectrumData takes " +
                                      "a power of two from 64 to 8192 bins and channel 0, not " +
                                      std::to_string(out.size()) + " bins of channel " + std::to_string(channel));
        return;
    }
    const AudioClip* clip = m_RuntimeClip.get();
    if (clip == nullptr || !clip->HasData() || !IsPlaying())
        return;
    const long long count = clip->SampleCount();
    const long long n = static_cast<long long>(2 * out.size());
    // The block ends where the source is: the recording position, else the playback time.
    long long end = clip->RecordingPosition();
    const bool ring = end >= 0 || m_Loop;
    if (end < 0)
    {
        end = static_cast<long long>(std::floor(static_cast<double>(GetPlaybackTime()) * clip->Frequency()));
        if (!m_Loop) end = std::min(end, count);
    }
    thread_local std::vector<float> block; // kept warm: read every frame
    block.assign(static_cast<std::size_t>(n), 0.0f);
    // The double modulo keeps the offset in [0, count) even when end - n is negative, as % keeps
    // the sign. With count 48000, n 1024 and end 100, -924 becomes 47076: 924 samples from the
    // clip's tail, then 100 from its start.
    if (ring)
        clip->GetData(block, static_cast<int>(((end - n) % count + count) % count));
    else if (end > 0) // zeros before the start
    {
        // The samples are set against the end of the block: with n 1024 and end 300, start is 0
        // and they fill indices 724 to 1023. As end is at most count, start stays a valid offset.
        const long long start = std::max(0LL, end - n);
        clip->GetData(std::span<float>(block).subspan(static_cast<std::size_t>(n - (end - start))), static_cast<int>(start));
    }
    MagnitudeSpectrum(block, out, window);
}

} // namespace vigil
