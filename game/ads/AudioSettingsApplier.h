#pragma once
// Makes the stored sound and music switches heard. The settings panels only store them (the sound
// switch also sets the listener volume, but only when it changes), so a game that wants the stored
// state to hold from the first frame, and music that stops while its switch is off, adds this.
//
// When it becomes active (its first frame, and each enable after) it applies the stored settings:
// the sound key sets the listener volume to 1 or 0, the music key mutes or unmutes the music
// sources (AudioSource with m_Music). While active it follows the toggles it is given, each new
// state at once, whichever of the toggle's listeners runs first.
#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"
#include "platform/ui/Toggle.h"

#include <string>

namespace vigil::game
{

class AudioSettingsApplier final : public Component
{
public:
    static constexpr const char* DEFAULT_SOUND_KEY = "sound_enabled";
    static constexpr const char* DEFAULT_MUSIC_KEY = "music_enabled";

    Ref<Toggle> soundToggle; // optional
    Ref<Toggle> musicToggle; // optional
    std::string soundPrefKey = DEFAULT_SOUND_KEY;
    std::string musicPrefKey = DEFAULT_MUSIC_KEY;

    AudioSettingsApplier() = default;
    // A copy keeps the settings and listens to nothing until it starts.
    AudioSettingsApplier(const AudioSettingsApplier& other);

    void Describe(FieldVisitor& v) override
    {
        v("soundToggle", soundToggle);
        v("musicToggle", musicToggle);
        v("soundPrefKey", soundPrefKey);
        v("musicPrefKey", musicPrefKey);
    }

    // The stored settings (absent keys read as on) made heard now.
    void ApplyStoredSettings();

protected:
    void OnStart() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void ApplySound(bool on);
    void ApplyMusic(bool on);
    void Listen();
    void StopListening();

    bool m_HasStarted = false; // the first application waits for the fields a level sets
    Ref<Toggle> m_ListenedSound;
    Ref<Toggle> m_ListenedMusic;
    EventConnection m_SoundConnection = 0;
    EventConnection m_MusicConnection = 0;
};

} // namespace vigil::game
