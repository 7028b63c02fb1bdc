#pragma once
// The game's ad pacing on top of the controller: it starts the SDK, shows the banner shortly after
// the scene starts and reloads it now and then, shows an interstitial after every few completed
// levels, offers a rewarded ad with a one-shot reward action, and follows the player's ads switch.
// It holds no ad itself. Delays are seconds of scaled game time; the ads gate is asked when a
// delayed action fires, so switching ads off during the wait cancels it.
#include "game/ads/Orv_AdsGroupController.h"
#include "platform/runtime/Routine.h"
#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace vigil::game
{

class GameAdsManager final : public Component
{
public:
    static constexpr double BANNER_START_DELAY = 2.0;
    static constexpr double INTERSTITIAL_DELAY = 1.0;

    Ref<Orv_AdsGroupController> adsController; // found in the scene on the first frame when missing
    bool showBannerOnStart = true;
    std::int32_t interstitialAfterLevels = 3;
    float bannerAutoReloadDelay = 30.0f; // 0 or less: no reload loop
    std::int32_t levelsCompleted = 0;    // in this run only

    GameAdsManager() = default;
    GameAdsManager(const GameAdsManager& other);

    void Describe(FieldVisitor& v) override
    {
        v("adsController", adsController);
        v("showBannerOnStart", showBannerOnStart);
        v("interstitialAfterLevels", interstitialAfterLevels);
        v("bannerAutoReloadDelay", bannerAutoReloadDelay);
        v("levelsCompleted", levelsCompleted);
    }

    void ShowBanner();
    void HideBanner();
    void OnLevelCompleted();
    void ShowInterstitialWithDelay(float delay);
    void ShowInterstitial();
    // rewardCallback may be empty; it runs on every reward until a later call brings another.
    void ShowRewardedAd(std::function<void()> rewardCallback);
    // Whether ads are on; it does not ask whether a rewarded ad is loaded.
    bool IsRewardedAdReady() const;
    void OnUserAdsSettingChanged(bool adsEnabled);
    void ReloadAllAds();
    void PrintAdsStatus();

    bool IsBannerReloadRunning() const;

protected:
    void OnStart() override;
    void OnDestroy() override;

private:
    Orv_AdsGroupController* Controller() const { return adsController.Get(); }
    Task ShowBannerLater(double delay);
    Task ShowInterstitialLater(double delay);
    Task ReloadBannerLoop();
    void StartDelayed(Task task);
    void StopReloadLoop();

    RoutineId bannerReloadCoroutine = 0;
    std::vector<RoutineId> m_Delayed;
};

} // namespace vigil::game
