#pragma once
// The mobile advertising SDK as the game sees it: initialise it, put up a banner, load and show
// full-screen ads. A game fills this with its real SDK; the headless engine (and `vigil run`) uses
// the simulated one (SimulatedAdsSdk.h).
//
// Threading: an SDK may call back on any thread. Every callback given here, and every event of a
// banner or an ad, is raised on the main thread inside the frame loop: an implementation posts
// them through the runtime's MainThreadQueue. Code that handles them may therefore touch the scene.
//
// Ownership: a banner or an ad is shared between its holder and the SDK (which may still have a
// callback queued for it). Destroy() releases what the SDK holds for it; from then on it raises
// nothing, and a completion still queued for it is dropped. While it raises an event the SDK keeps
// the object alive, so a handler may let go of the last reference (a closed ad is forgotten).
#include "platform/scene/Event.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace vigil
{

enum class AdFormat
{
    Banner,
    Interstitial,
    Rewarded,
    RewardedInterstitial,
    AppOpen,
};
inline constexpr int AD_FORMAT_COUNT = 5;

// "banner", "interstitial", "rewarded", "rewardedInterstitial" or "appOpen": the names in level files and traces.
std::string_view AdFormatName(AdFormat format);
// The format of one of those names; false (and `format` untouched) for any other text.
bool AdFormatFromName(std::string_view name, AdFormat& format);
// Every format, in the order of the enum.
inline constexpr AdFormat AD_FORMATS[AD_FORMAT_COUNT] = {AdFormat::Banner, AdFormat::Interstitial, AdFormat::Rewarded,
                                                         AdFormat::RewardedInterstitial, AdFormat::AppOpen};
// Whether the format pays a reward (Rewarded and RewardedInterstitial).
inline constexpr bool IsRewardedFormat(AdFormat format)
{
    return format == AdFormat::Rewarded || format == AdFormat::RewardedInterstitial;
}

// Where a banner sits on the screen; stored by number in settings.
enum class BannerPosition : std::int32_t
{
    Top = 0,
    Bottom = 1,
    TopLeft = 2,
    TopRight = 3,
    BottomLeft = 4,
    BottomRight = 5,
    Center = 6,
};

struct AdSize
{
    int width = 320;
    int height = 50;
    // The standard banner, 320 by 50 points.
    static AdSize Banner() { return {}; }
};

// Targeting and extras; the game asks for none.
struct AdRequest
{
};

struct AdError
{
    std::string message;
    const std::string& GetMessage() const { return message; }
};

struct AdReward
{
    std::string type;
    double amount = 0.0;
};

struct InitializationStatus
{
};

// The test ad units of the simulated SDK, one per format. They are this engine's own: a real SDK
// publishes its own test units, and a game that fills AdsSdk with it passes those through TestUnit.
namespace SimulatedTestUnits
{
inline constexpr const char* BANNER = "vigil-sim-test/banner-0001";
inline constexpr const char* INTERSTITIAL = "vigil-sim-test/interstitial-0002";
inline constexpr const char* REWARDED = "vigil-sim-test/rewarded-0003";
inline constexpr const char* REWARDED_INTERSTITIAL = "vigil-sim-test/rewarded-interstitial-0004";
inline constexpr const char* APP_OPEN = "vigil-sim-test/app-open-0005";
} // namespace SimulatedTestUnits

class BannerView
{
public:
    virtual ~BannerView();
    virtual void LoadAd(const AdRequest& request) = 0;
    virtual void Show() = 0;
    virtual void Destroy() = 0;

    Event<> OnBannerAdLoaded;
    Event<const AdError&> OnBannerAdLoadFailed;
    Event<> OnAdClicked;
};

class FullScreenAd
{
public:
    virtual ~FullScreenAd();
    virtual AdFormat Format() const = 0;
    virtual bool CanShowAd() const = 0;
    // The rewarded formats call onReward (on the main thread) when the player has earned it; the
    // others ignore it.
    virtual void Show(std::function<void(const AdReward&)> onReward = {}) = 0;
    virtual void Destroy() = 0;

    Event<> OnAdFullScreenContentOpened;
    Event<const AdError&> OnAdFullScreenContentFailed;
    Event<> OnAdFullScreenContentClosed;
    Event<> OnAdClicked;
};

class AdsSdk
{
public:
    // Completion of a full-screen load: the ad, or null and the error.
    using LoadCallback = std::function<void(std::shared_ptr<FullScreenAd> ad, const AdError* error)>;

    virtual ~AdsSdk();
    virtual void Initialize(std::function<void(const InitializationStatus&)> onComplete) = 0;
    virtual std::shared_ptr<BannerView> CreateBanner(const std::string& unitId, AdSize size, BannerPosition position) = 0;
    // Format is any but Banner.
    virtual void Load(AdFormat format, const std::string& unitId, const AdRequest& request, LoadCallback onComplete) = 0;
    // The SDK's test unit of a format.
    virtual std::string TestUnit(AdFormat format) const = 0;
};

} // namespace vigil
