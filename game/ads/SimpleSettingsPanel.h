#pragma once
// A settings panel that opens and closes, with toggles for ads, sound effects and music and a close
// button. The ads preference belongs to the controller; the sound and music ones are kept here.
// Only the sound switch's handler touches what is heard (the listener volume), and only when the
// switch changes: a toggle that already shows the stored state at start changes nothing, and the
// music setting is only stored. Making the stored settings audible is the game's business
// (AudioSettingsApplier).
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
};

} // namespace vigil::game
