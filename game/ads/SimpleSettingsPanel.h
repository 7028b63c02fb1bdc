#pragma once
// A settings panel that opens and closes, with toggles for ads, sound effects and music and a close
// button. The ads preference belongs to the controller; the sound and music ones are kept here.
// What is stored is also what is heard: at start the stored sound setting sets the listener volume
// and the stored music setting mutes or unmutes the music sources, even when the toggles already
// show the stored state (a handler would not run then).
#include "game/ads/GameAdsManager.h"
#include "game/ads/Orv_AdsGroupController.h"
#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"
#include "platform/ui/Button.h"
#include "platform/ui/Toggle.h"

#include <string>

namespace vigil::game
{

class SimpleSettingsPanel final : public Component
{
public:
    static constexpr const char* DEFAULT_SOUND_KEY = "sound_enabled";
    static constexpr const char* DEFAULT_MUSIC_KEY = "music_enabled";

    Ref<SceneObject> settingsPanel;
    Ref<Toggle> adsToggle;
    Ref<Toggle> soundToggle;
    Ref<Toggle> musicToggle;
    Ref<Button> closeButton;
    Ref<Orv_AdsGroupController> adsController; // found in the scene on the first frame when missing
    Ref<GameAdsManager> gameAdsManager;        // likewise
    std::string soundPrefKey = DEFAULT_SOUND_KEY;
    std::string musicPrefKey = DEFAULT_MUSIC_KEY;

    void Describe(FieldVisitor& v) override
    {
        v("settingsPanel", settingsPanel);
        v("adsToggle", adsToggle);
        v("soundToggle", soundToggle);
        v("musicToggle", musicToggle);
        v("closeButton", closeButton);
        v("adsController", adsController);
        v("gameAdsManager", gameAdsManager);
        v("soundPrefKey", soundPrefKey);
        v("musicPrefKey", musicPrefKey);
    }

    void OpenSettings();
    void CloseSettings();
    void ResetToDefaults();
    void ShowAdStatus();
    void OnAdsToggleChanged(bool isEnabled);
    void OnSoundToggleChanged(bool isEnabled);
    void OnMusicToggleChanged(bool isEnabled);

protected:
    void OnStart() override;

private:
    void LoadSettings();
    // The stored sound and music settings made audible.
    void ApplySound(bool on);
    void ApplyMusic(bool on);
};

} // namespace vigil::game
