/*
 * Ties a toggle and a status label to the player's ads preference held by the controller. On start
 * it finds the controller, copies the preference into the toggle and then listens; from there a
 * change of the toggle goes to the controller, the label and the log. Resetting pushes the default
 * through the same widgets.
 */
#include "game/ads/AdsSettingsUI.h"

#include "platform/app/Log.h"
#include "platform/runtime/Runtime.h"
#include "platform/scene/Scene.h"

namespace vigil::game
{

namespace
{
const char* OnOff(bool on) { return on ? "Açık" : "Kapalı"; }
} // namespace

void AdsSettingsUI::OnStart()
{
    // A controller set in the scene wins; the search runs only when the reference is empty.
    if (adsController.Get() == nullptr)
        adsController = GetScene().FindComponent<Orv_AdsGroupController>();
    Orv_AdsGroupController* controller = adsController.Get();
    if (controller == nullptr)
    {
        GetRuntime().GetLog().Warning("[AdsSettingsUI] Orv_AdsGroupController bulunamadı!");
        // Without a controller the listener is never added, so moving the toggle does nothing and
        // the label keeps its text.
        return;
    }
    const bool enabled = controller->GetUserAdsPreference();
    if (Toggle* toggle = adsToggle.Get())
    {
        // Set before listening, so the first state is not written back as a change.
        toggle->SetIsOn(enabled);
        Ref<AdsSettingsUI> self(this);
        // The listener holds a Ref, not a raw pointer, because the toggle can outlive this
        // component; Get then yields null and the change is ignored.
        toggle->OnValueChanged().Add([self](bool on) {
            if (AdsSettingsUI* ui = self.Get())
                ui->OnAdsToggleChanged(on);
        });
    }
    UpdateStatus(enabled);
}

void AdsSettingsUI::UpdateStatus(bool enabled)
{
    if (Text* text = statusText.Get())
    {
        text->m_Text = enabled ? adsEnabledText : adsDisabledText;
        text->m_Color = enabled ? Rgba{0.0f, 1.0f, 0.0f, 1.0f} : Rgba{1.0f, 0.0f, 0.0f, 1.0f};
    }
}

void AdsSettingsUI::OnAdsToggleChanged(bool isEnabled)
{
    Orv_AdsGroupController* controller = adsController.Get();
    if (controller == nullptr)
        return;
    controller->SetUserAdsPreference(isEnabled);
    UpdateStatus(isEnabled);
    GetRuntime().GetLog().Info(std::string("[AdsSettingsUI] Kullanıcı reklam tercihini değiştirdi: ") + OnOff(isEnabled));
}

void AdsSettingsUI::ResetToDefault()
{
    Orv_AdsGroupController* controller = adsController.Get();
    if (controller == nullptr)
        return;
    // Set directly because the toggle may be absent or already on, and then no change event would
    // carry the value to the controller.
    controller->SetUserAdsPreference(true);
    if (Toggle* toggle = adsToggle.Get())
        toggle->SetIsOn(true); // runs OnAdsToggleChanged(true) only when it was off
    UpdateStatus(true);
    GetRuntime().GetLog().Info("[AdsSettingsUI] Reklam ayarları varsayılana döndürüldü.");
}

void AdsSettingsUI::CheckCurrentAdStatus()
{
    Orv_AdsGroupController* controller = adsController.Get();
    if (controller == nullptr)
        return;
    Log& log = GetRuntime().GetLog();
    log.Info(std::string("[AdsSettingsUI] Genel Reklam Durumu: ") + OnOff(controller->AreAdsEnabled()));
    log.Info(std::string("[AdsSettingsUI] Kullanıcı Tercihi: ") + OnOff(controller->GetUserAdsPreference()));
}

} // namespace vigil::game
