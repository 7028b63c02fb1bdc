#pragma once
// The game's volume settings by kind of sound, each from 0 to 1, one runtime service:
// runtime.Service<AudioVolumes>(). Sources that belong to a kind multiply their volume by it. The
// listener's volume and the music mute are set through AudioListener, which traces their changes.
namespace vigil
{

struct AudioVolumes
{
    float Master = 1.0f;
    float Music = 1.0f;
    float SoundEffects = 1.0f;
    float Ambient = 1.0f; // background sounds of the level: machines, water, wind
    float Listener = 1.0f; // everything heard: AudioListener::SetVolume
    bool MusicMuted = false; // silences the sources marked m_Music: AudioListener::SetMusicMuted
};

} // namespace vigil
