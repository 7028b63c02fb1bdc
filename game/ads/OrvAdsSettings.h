#pragma once
// The designer's ad settings: one OrvAdsSettings per format (each format reads only its own fields),
// gathered by an Orv_AdsGroupSettings. Both are settings assets of the level file's "settings".
#include "platform/ads/AdsSdk.h"
#include "platform/scripting/SettingsAsset.h"

#include <cstdint>
#include <string>

namespace vigil::game
{

class OrvAdsSettings final : public SettingsAsset
{
public:
    // Every banner is made at the SDK's standard size whatever this says.
    enum class BannerType : std::int32_t
    {
        Banner = 0,
        LargeBanner = 1,
        AdaptiveBanner = 2,
        MediumRectangle = 3,
    };

    bool testMode = true;  // use the SDK's test unit of the format
    bool adsEnabled = true; // read on the banner's asset only: the developer's switch for all ads
    bool enableBannerAds = true;
    bool enableInterstitialAds = true;
    bool enableRewardedAds = true;
    std::string bannerAdId;
    std::int32_t bannerPosition = static_cast<std::int32_t>(BannerPosition::Bottom); // 0..6, see BannerPosition
    BannerType bannerType = BannerType::Banner;
    std::string interstitialAdId;
    std::string rewardedAdId;
    bool enableRewardedInterstitialAd = false;
    std::string rewardedInterstitialAdId;
    bool enableAppOpenAd = false;
    std::string appOpenAdId;
    bool enableNativeAd = false;
    std::string nativeAdId;

    void Describe(FieldVisitor& v) override
    {
        v("testMode", testMode);
        v("adsEnabled", adsEnabled);
        v("enableBannerAds", enableBannerAds);
        v("enableInterstitialAds", enableInterstitialAds);
        v("enableRewardedAds", enableRewardedAds);
        v("bannerAdId", bannerAdId);
        v("bannerPosition", bannerPosition);
        v("bannerType", bannerType);
        v("interstitialAdId", interstitialAdId);
        v("rewardedAdId", rewardedAdId);
        v("enableRewardedInterstitialAd", enableRewardedInterstitialAd);
        v("rewardedInterstitialAdId", rewardedInterstitialAdId);
        v("enableAppOpenAd", enableAppOpenAd);
        v("appOpenAdId", appOpenAdId);
        v("enableNativeAd", enableNativeAd);
        v("nativeAdId", nativeAdId);
    }
};

class Orv_AdsGroupSettings final : public SettingsAsset
{
public:
    SettingsRef<OrvAdsSettings> bannerSettings;
    SettingsRef<OrvAdsSettings> interstitialSettings;
    SettingsRef<OrvAdsSettings> rewardedSettings;
    SettingsRef<OrvAdsSettings> rewardedInterstitialSettings;
    SettingsRef<OrvAdsSettings> appOpenSettings;
    SettingsRef<OrvAdsSettings> nativeSettings; // never read

    // The banner asset's position, else bottom.
    std::int32_t GetBannerPosition() const
    {
        const OrvAdsSettings* banner = bannerSettings.Get();
        return banner != nullptr ? banner->bannerPosition : static_cast<std::int32_t>(BannerPosition::Bottom);
    }

    void Describe(FieldVisitor& v) override
    {
        v("bannerSettings", bannerSettings);
        v("interstitialSettings", interstitialSettings);
        v("rewardedSettings", rewardedSettings);
        v("rewardedInterstitialSettings", rewardedInterstitialSettings);
        v("appOpenSettings", appOpenSettings);
        v("nativeSettings", nativeSettings);
    }
};

} // namespace vigil::game
