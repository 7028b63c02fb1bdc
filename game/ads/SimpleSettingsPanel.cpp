/*
 * Keeps a settings panel's switches and the stored preferences in step. At start the panel is
 * hidden, references left empty are looked up in the scene, and listeners are attached before the
 * stored values go into the toggles. From then on a switch that changes runs its handler, which
 * stores the value and passes it on. Loading sets those same toggles, so it can run the same
 * handlers.
 */
#include "game/ads/SimpleSettingsPanel.h"

#include "game/ads/AdsPreferences.h"
#include "platform/app/Log.h"
#include "platform/audio/AudioListener.h"
#include "platform/runtime/Runtime.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"

namespace vigil::game
{

namespace
{
// For messages about a change just made; OnOff below words a current state.
const char* OpenedClosed(bool on) { return on ? "açıldı" : "kapatıldı"; }
const char* OnOff(bool on) { return on ? "AÇIK" : "KAPALI"; }
} // namespace

void SimpleSettingsPanel::OnStart()
{
    if (adsController.Get() == nullptr)
        adsController = GetScene().FindComponent<Orv_AdsGroupController>();
    if (gameAdsManager.Get() == nullptr)
        gameAdsManager = GetScene().FindComponent<GameAdsManager>();
    if (SceneObject* panel = settingsPanel.Get())
        panel->SetActive(false);

    // The listeners hold a Ref instead of a bare this, so a click that arrives when the panel can
    // no longer be reached finds null and does nothing.
    Ref<SimpleSettingsPanel> self(this);
    if (Button* button = closeButton.Get())
        button->OnClick().Add([self] {
            if (SimpleSettingsPanel* p = self.Get())
                p->CloseSettings();
        });
    // The outer lambda may borrow self because it is used only inside OnStart. The inner one is
    // kept by the toggle, so it copies both self and the handler pointer.
    const auto wire = [&self](Toggle* toggle, void (SimpleSettingsPanel::*handler)(bool)) {
        if (toggle != nullptr)
            toggle->OnValueChanged().Add([self, handler](bool on) {
                if (SimpleSettingsPanel* p = self.Get())
                    (p->*handler)(on);
            });
    };
    wire(adsToggle.Get(), &SimpleSettingsPanel::OnAdsToggleChanged);
    wire(soundToggle.Get(), &SimpleSettingsPanel::OnSoundToggleChanged);
    wire(musicToggle.Get(), &SimpleSettingsPanel::OnMusicToggleChanged);

    // The handlers listen already: a toggle whose scene state differs from the store runs its own.
    LoadSettings();
}

void SimpleSettingsPanel::LoadSettings()
{
    Orv_AdsGroupController* controller = adsController.Get();
    // Without a controller there is no preference to read, and the ads switch stays as it is.
    if (Toggle* toggle = adsToggle.Get(); toggle != nullptr && controller != nullptr)
        toggle->SetIsOn(controller->GetUserAdsPreference());
    if (Toggle* toggle = soundToggle.Get())
        toggle->SetIsOn(ReadPreference(GetRuntime(), soundPrefKey));
    if (Toggle* toggle = musicToggle.Get())
        toggle->SetIsOn(ReadPreference(GetRuntime(), musicPrefKey));
}

void SimpleSettingsPanel::OpenSettings()
{
    SceneObject* panel = settingsPanel.Get();
    if (panel == nullptr)
        return;
    panel->SetActive(true);
    // Read again at each opening, so the switches show what is stored now and not what was stored
    // at start.
    LoadSettings();
}

void SimpleSettingsPanel::CloseSettings()
{
    if (SceneObject* panel = settingsPanel.Get())
        panel->SetActive(false);
}

void SimpleSettingsPanel::OnAdsToggleChanged(bool isEnabled)
{
    // With no controller the change is dropped whole: nothing is stored, the manager isn't told
    // and no line is logged.
    Orv_AdsGroupController* controller = adsController.Get();
    if (controller == nullptr)
        return;
    controller->SetUserAdsPreference(isEnabled);
    if (GameAdsManager* manager = gameAdsManager.Get())
        manager->OnUserAdsSettingChanged(isEnabled);
    GetRuntime().GetLog().Info(std::string("[SettingsPanel] Reklamlar ") + OpenedClosed(isEnabled));
}

void SimpleSettingsPanel::OnSoundToggleChanged(bool isEnabled)
{
    WritePreference(GetRuntime(), GetObject(), soundPrefKey, isEnabled);
    AudioListener::SetVolume(GetRuntime(), isEnabled ? 1.0f : 0.0f);
    GetRuntime().GetLog().Info(std::string("[SettingsPanel] Ses efektleri ") + OpenedClosed(isEnabled));
}

void SimpleSettingsPanel::OnMusicToggleChanged(bool isEnabled)
{
    WritePreference(GetRuntime(), GetObject(), musicPrefKey, isEnabled); // only kept: music is the game's
    GetRuntime().GetLog().Info(std::string("[SettingsPanel] Müzik ") + OpenedClosed(isEnabled));
}

void SimpleSettingsPanel::ResetToDefaults()
{
    if (Orv_AdsGroupController* controller = adsController.Get())
    {
        // Set directly, so the default holds even when no ads toggle is assigned. If the toggle
        // was off, switching it on also runs OnAdsToggleChanged, which is how the manager hears of
        // it.
        controller->SetUserAdsPreference(true);
        if (Toggle* toggle = adsToggle.Get())
            toggle->SetIsOn(true);
    }
    // Both writes must come before LoadSettings, which would otherwise put the old values back
    // into the toggles. With sound stored as off, the write makes it on, loading flips the switch,
    // and its handler sets the volume to 1.
    WritePreference(GetRuntime(), GetObject(), soundPrefKey, true);
    WritePreference(GetRuntime(), GetObject(), musicPrefKey, true);
    LoadSettings();
    GetRuntime().GetLog().Info("[SettingsPanel] Ayarlar varsayılana döndürüldü.");
}

void SimpleSettingsPanel::ShowAdStatus()
{
    Orv_AdsGroupController* controller = adsController.Get();
    if (controller == nullptr)
        return;
    GetRuntime().GetLog().Info(std::string("[SettingsPanel] Reklamlar: ") + OnOff(controller->AreAdsEnabled()) +
                               "\nKullanıcı Tercihi: " + OnOff(controller->GetUserAdsPreference()));
}

} // namespace vigil::game
