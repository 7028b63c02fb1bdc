#pragma once
// A single ads on/off toggle with a coloured status label, for a menu. The preference belongs to the
// ads controller; this only reads and writes it through the controller.
#include "game/ads/Orv_AdsGroupController.h"
#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"

#include <string>

namespace vigil::game
{

class AdsSettingsUI final : public Component
{
public:
    Ref<Toggle> adsToggle;
    Ref<Text> statusText; // optional
    Ref<Orv_AdsGroupController> adsController; // found in the scene on the first frame when missing
    std::string adsEnabledText = "Reklamlar: Açık";
    std::string adsDisabledText = "Reklamlar: Kapalı";

    void Describe(FieldVisitor& v) override
    {
        v("adsToggle", adsToggle);
        v("statusText", statusText);
        v("adsController", adsController);
        v("adsEnabledText", adsEnabledText);
        v("adsDisabledText", adsDisabledText);
    }

    void OnAdsToggleChanged(bool isEnabled);
    void ResetToDefault();
    void CheckCurrentAdStatus();

protected:
    void OnStart() override;

private:
    void UpdateStatus(bool enabled);
};

} // namespace vigil::game
