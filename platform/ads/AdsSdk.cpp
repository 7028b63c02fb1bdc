/*
 * Maps ad formats to their text names and back, and holds the destructors of the abstract ad
 * classes.
 */
#include "platform/ads/AdsSdk.h"

namespace vigil
{

std::string_view AdFormatName(AdFormat format)
{
    switch (format)
    {
    case AdFormat::Banner: return "banner";
    case AdFormat::Interstitial: return "interstitial";
    case AdFormat::Rewarded: return "rewarded";
    case AdFormat::RewardedInterstitial: return "rewardedInterstitial";
    case AdFormat::AppOpen: return "appOpen";
    }
    return "unknown";
}

// Searches through AdFormatName, so both directions share one list of names; the match is exact,
// case included.
bool AdFormatFromName(std::string_view name, AdFormat& format)
{
    for (AdFormat f : AD_FORMATS)
        if (AdFormatName(f) == name)
        {
            format = f;
            return true;
        }
    return false;
}

BannerView::~BannerView() = default;
FullScreenAd::~FullScreenAd() = default;
AdsSdk::~AdsSdk() = default;

} // namespace vigil
