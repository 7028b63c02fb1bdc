#pragma once
// The one component through which the game talks to the ads SDK: it initialises the SDK, loads and
// shows the banner and the four full-screen formats, keeps the player's ads preference and reports
// every step of every ad to callback lists wired in the scene.
//
// Two gates: "ads enabled" (the developer's switch on the banner asset and the player's preference)
// guards initialisation, the banner, the interstitial, app-open and native; the developer's switch
// alone guards the two rewarded formats, so a player who switched ads off can still earn rewards.
//
// The SDK calls back on the main thread, but possibly after this component is gone: such a late
// completion touches nothing and its ad is destroyed. A load still under way when ads are switched
// off is not an ad held, so it is not cancelled: when it completes its ad is stored like any other
// (a rewarded one can still be watched; the others wait behind the closed gate). An ad that a
// newer load replaces is destroyed, never leaked: at once when it was not shown, else when it
// closes or fails (so its close is still reported). The close or show-failure of an ad acts only on
// that ad, never on a newer one that took its place.
#include "game/ads/OrvAdsSettings.h"
#include "platform/ads/AdsSdk.h"
#include "platform/scene/Component.h"
#include "platform/scripting/SceneCallback.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace vigil::game
{

class Orv_AdsGroupController final : public Component
{
public:
    static constexpr const char* DEFAULT_PREFERENCE_KEY = "user_ads_enabled";

    SettingsRef<Orv_AdsGroupSettings> adsGroupSettings;

    SceneCallback OnMobileAdsInitializedEvent;
    SceneCallback OnBannerAdLoadedEvent;
    SceneCallback OnBannerAdFailedToLoadEvent;
    SceneCallback OnBannerAdClickedEvent;
    SceneCallback OnBannerAdClosedEvent;
    SceneCallback OnInterstitialAdLoadedEvent;
    SceneCallback OnInterstitialAdFailedToLoadEvent;
    SceneCallback OnInterstitialAdOpenedEvent;
    SceneCallback OnInterstitialAdFailedToShowEvent;
    SceneCallback OnInterstitialAdClosedEvent;
    SceneCallback OnInterstitialAdClickedEvent;
    SceneCallback OnRewardedAdLoadedEvent;
    SceneCallback OnRewardedAdFailedToLoadEvent;
    SceneCallback OnRewardedAdOpenedEvent;
    SceneCallback OnRewardedAdFailedToShowEvent;
    SceneCallback OnRewardedAdClosedEvent;
    SceneCallback OnUserEarnedRewardEvent;
    SceneCallback OnRewardedAdClickedEvent;
    SceneCallback OnRewardedInterstitialAdLoadedEvent;
    SceneCallback OnRewardedInterstitialAdFailedToLoadEvent;
    SceneCallback OnRewardedInterstitialAdOpenedEvent;
    SceneCallback OnRewardedInterstitialAdFailedToShowEvent;
    SceneCallback OnRewardedInterstitialAdClosedEvent;
    SceneCallback OnUserEarnedRewardFromRewardedInterstitialEvent;
    SceneCallback OnRewardedInterstitialAdClickedEvent;
    SceneCallback OnAppOpenAdLoadedEvent;
    SceneCallback OnAppOpenAdFailedToLoadEvent;
    SceneCallback OnAppOpenAdOpenedEvent;
    SceneCallback OnAppOpenAdFailedToShowEvent;
    SceneCallback OnAppOpenAdClosedEvent;
    SceneCallback OnAppOpenAdClickedEvent;
    SceneCallback OnNativeAdLoadedEvent; // never invoked
    SceneCallback OnNativeAdFailedToLoadEvent;
    SceneCallback OnNativeAdClickedEvent;    // never invoked
    SceneCallback OnNativeAdImpressionEvent; // never invoked

    std::string userAdsPreferenceKey = DEFAULT_PREFERENCE_KEY;

    Orv_AdsGroupController();
    // A copy keeps the settings and the scene's wiring, holds no ad and has its own life token.
    Orv_AdsGroupController(const Orv_AdsGroupController& other);
    ~Orv_AdsGroupController() override;

    void Describe(FieldVisitor& v) override;

    bool AreAdsEnabled() const;
    bool GetUserAdsPreference() const;
    void SetUserAdsPreference(bool enabled);
    void DestroyAllAds();
    void InitializeAds();

    void ShowBannerAd();
    void LoadBannerAd();
    void DestroyBannerAd();
    void LoadInterstitialAd();
    void ShowInterstitialAd();
    void LoadRewardedAd();
    void ShowRewardedAd();
    void LoadRewardedInterstitialAd();
    void ShowRewardedInterstitialAd();
    void LoadAppOpenAd();
    void ShowAppOpenAd();
    void ShowNativeAd();
    void DestroyNativeAd();

    // What the controller holds, for tests and tools.
    bool HasBanner() const { return m_Banner != nullptr; }
    const FullScreenAd* HeldAd(AdFormat format) const;

protected:
    void OnStart() override { InitializeAds(); }
    void OnDestroy() override;

private:
    struct Format; // what differs between the full-screen formats: gate, settings, texts, lists

    static const Format& FormatOf(AdFormat format);
    std::shared_ptr<FullScreenAd>& Held(AdFormat format);
    // The developer's switch: false only when the group and its banner asset say ads are off.
    bool DeveloperAllowsAds() const;
    void LoadFullScreen(AdFormat format);
    void ShowFullScreen(AdFormat format);
    void Adopt(AdFormat format, const std::shared_ptr<FullScreenAd>& ad);
    // Destroys the format's ad if it is `ad` (or any, when ad is null) and empties the handle.
    void Release(AdFormat format, const FullScreenAd* ad);
    void DestroyReplaced();
    // The banner unit, or "" after logging why there is none.
    std::string BannerUnit() const;
    void MakeBanner(const std::string& unit, BannerPosition position, bool fromLoad);
    AdsSdk& Sdk() const;

    std::shared_ptr<BannerView> m_Banner;
    std::array<std::shared_ptr<FullScreenAd>, 4> m_Ads; // interstitial, rewarded, rewarded interstitial, app-open
    std::vector<std::shared_ptr<FullScreenAd>> m_Replaced; // shown, then replaced: kept until they close
    // Callbacks hold a weak copy: once the controller is gone they find it expired and touch nothing.
    std::shared_ptr<Orv_AdsGroupController*> m_Life;
};

} // namespace vigil::game
