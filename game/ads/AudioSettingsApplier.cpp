/*
 * Turns two on/off values into listener volume and music mute, taken from the prefs store on start
 * and enable and from toggle events in between. Starting and enabling both apply first and then
 * listen, and disabling detaches.
 */
#include "game/ads/AudioSettingsApplier.h"

#include "game/ads/AdsPreferences.h"
#include "platform/audio/AudioListener.h"

#include <utility>

namespace vigil::game
{

// The started flag, listened toggles and connection ids keep their defaults; copied ids would let
// the copy remove the original's listeners.
AudioSettingsApplier::AudioSettingsApplier(const AudioSettingsApplier& other)
    : Component(other),
      soundToggle(other.soundToggle),
      musicToggle(other.musicToggle),
      soundPrefKey(other.soundPrefKey),
      musicPrefKey(other.musicPrefKey)
{
}

void AudioSettingsApplier::OnStart()
{
    m_HasStarted = true;
    ApplyStoredSettings();
    Listen();
}

void AudioSettingsApplier::OnEnable()
{
    // Enabling before the start does nothing, so the work is not done twice.
    if (!m_HasStarted)
        return; // OnStart comes before the first tick
    ApplyStoredSettings(); // the switches may have moved while it was off
    Listen();
}

void AudioSettingsApplier::OnDisable() { StopListening(); }

void AudioSettingsApplier::ApplyStoredSettings()
{
    ApplySound(ReadPreference(GetRuntime(), soundPrefKey));
    ApplyMusic(ReadPreference(GetRuntime(), musicPrefKey));
}

void AudioSettingsApplier::ApplySound(bool on) { AudioListener::SetVolume(GetRuntime(), on ? 1.0f : 0.0f); }

void AudioSettingsApplier::ApplyMusic(bool on) { AudioListener::SetMusicMuted(GetRuntime(), !on); }

void AudioSettingsApplier::Listen()
{
    StopListening(); // never attached twice
    // The toggle's new state, not the store: a panel listening to the same toggle may store it
    // after this runs.
    Ref<AudioSettingsApplier> self(this);
    // The listener captures a Ref, not this, so an event arriving after the component is gone is
    // ignored.
    if (Toggle* toggle = soundToggle.Get())
    {
        // Remembers the toggle actually attached to, since the public soundToggle may be changed
        // before StopListening runs.
        m_ListenedSound = toggle;
        m_SoundConnection = toggle->OnValueChanged().Add([self](bool on) {
            if (AudioSettingsApplier* a = self.Get())
                a->ApplySound(on);
        });
    }
    if (Toggle* toggle = musicToggle.Get())
    {
        m_ListenedMusic = toggle;
        m_MusicConnection = toggle->OnValueChanged().Add([self](bool on) {
            if (AudioSettingsApplier* a = self.Get())
                a->ApplyMusic(on);
        });
    }
}

void AudioSettingsApplier::StopListening()
{
    // A toggle that no longer exists needs no removal; its id is cleared below.
    if (Toggle* toggle = m_ListenedSound.Get())
        toggle->OnValueChanged().Remove(std::exchange(m_SoundConnection, 0));
    if (Toggle* toggle = m_ListenedMusic.Get())
        toggle->OnValueChanged().Remove(std::exchange(m_MusicConnection, 0));
    m_ListenedSound.Reset();
    m_ListenedMusic.Reset();
    m_SoundConnection = 0;
    m_MusicConnection = 0;
}

} // namespace vigil::game
