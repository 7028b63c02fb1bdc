#pragma once
// The headless advertising SDK: what `vigil run` and the tests use, and what a game gets from
// AdsSdkHost until it installs its real SDK. It plays an SDK's part by the clock and the dice, the
// same way on every run:
//
//   Initialize        initialized, initLatency later
//   CreateBanner      a banner view at once, on the screen (as a phone's SDK shows it); its LoadAd
//                     loads (or fails) loadLatency later, Show shows it again; a banner whose ad
//                     clicks raises OnAdClicked once, openSeconds / 2 after it has loaded
//   Load              the ad (or null and an error) loadLatency later
//   FullScreenAd      Show: opened showLatency later, clicked (when its ad clicks) half way through its
//                     open time, then (rewarded formats) the reward and closed, its open time after
//                     opening; an ad that fails to show raises OnAdFullScreenContentFailed instead of
//                     opening. Showing an ad already shown, or while another full-screen ad is
//                     showing, fails with a message; CanShowAd is true for an ad not yet shown nor
//                     destroyed. Destroy releases it; nothing of it is raised from then on.
//
// Latencies and open times are unscaled seconds (a paused game does not hold back an SDK). A call's
// result is ready once its time has passed, as seen at the end of a frame (the runtime's
// EventAfterFrame); it is then posted to the runtime's MainThreadQueue and delivered at the next
// frame's drain, on the main thread, before the components' frame tick: never within the call.
//
// What each load gets: the format's scripted outcomes, one per load in order, then the fill rate. A
// scripted outcome settles everything about its ad; after the script, each load draws once from the
// runtime's generator for the fill (only when the fill rate is strictly between 0 and 1) and each ad
// once for a click (only when the click chance is strictly between 0 and 1), at the time of the call.
// A load with an empty unit id fails ("empty ad unit id") without taking an outcome or a draw; any
// other id is taken as it is.
//
// Every call and every callback delivered is traced (see Trace.h) with the object "":
//   AdsSdkCall      call: initialize | createBanner | load | show | destroy; format, unit, ad
//   AdsSdkCallback  callback: initialized | loaded | loadFailed | opened | showFailed | clicked |
//                   closed | reward; format, unit, ad, and message (failures) or type and amount (reward)
// where `ad` numbers the load request of a full-screen ad (the ad it makes keeps the number) and the
// banner view, from 1 in the order made; initialize and initialized carry no format, unit or ad.
//
// Calls are for the main thread. The SDK holds only weak references to the views and ads it calls
// back on, and its queued deliveries hold only a weak reference to it: a view or ad dropped by its
// holder, or an SDK destroyed with callbacks still queued, raises nothing and breaks nothing. A load
// completion still runs the caller's callback: whether its owner is alive is the caller's business.
// The SDK must not outlive its runtime (AdsSdkHost, a runtime service, sees to that).
#include "platform/ads/AdsSdk.h"

#include <array>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vigil
{

class Runtime;

// What one load of a format does, in a format's scripted list.
struct SimulatedAdOutcome
{
    enum class Kind
    {
        Loaded,     // loads, shows, closes after the open time and pays the default reward
        NoFill,     // the load fails with `message`
        ShowFailed, // loads, but showing it fails with `message`
        Clicked,    // loads and is clicked while open (a banner: while visible)
        CloseAfter, // loads; closes `seconds` after opening
        Skipped,    // loads; the player closes it `seconds` after opening, without earning the reward
        Reward,     // loads; pays `reward` instead of the default
    };
    static constexpr const char* DEFAULT_NO_FILL = "No fill";
    static constexpr const char* DEFAULT_SHOW_FAILED = "The ad failed to show";

    Kind kind = Kind::Loaded;
    std::string message;  // NoFill, ShowFailed
    double seconds = 0.0; // CloseAfter, Skipped: unscaled seconds
    AdReward reward;      // Reward

    static SimulatedAdOutcome Loaded() { return {}; }
    static SimulatedAdOutcome NoFill(std::string message = DEFAULT_NO_FILL);
    static SimulatedAdOutcome ShowFailed(std::string message = DEFAULT_SHOW_FAILED);
    static SimulatedAdOutcome Clicked();
    static SimulatedAdOutcome CloseAfter(double seconds);
    static SimulatedAdOutcome Skipped(double seconds);
    static SimulatedAdOutcome Rewarding(AdReward reward);
};

// "loaded", "noFill", "showFailed", "clicked", "closeAfter", "skipped" or "reward": the names in level files.
std::string_view SimulatedAdOutcomeName(SimulatedAdOutcome::Kind kind);
// Whether the kind means anything for a format: a banner only loads, fails to fill or is clicked;
// "skipped" and "reward" are for the rewarded formats.
bool SimulatedAdOutcomeApplies(SimulatedAdOutcome::Kind kind, AdFormat format);

struct SimulatedAdsSettings
{
    double initLatency = 0.2; // unscaled seconds, each 0 or more
    double loadLatency = 0.5;
    double showLatency = 0.1;
    double fillRate = 1.0;    // 0 to 1: the chance that a load past the script fills
    double openSeconds = 5.0; // how long a full-screen ad stays open before the player closes it
    double clickChance = 0.0; // 0 to 1: the chance that an ad past the script is clicked
    AdReward reward{"coins", 10.0}; // what the rewarded formats pay
    std::array<std::vector<SimulatedAdOutcome>, AD_FORMAT_COUNT> outcomes; // by format

    std::vector<SimulatedAdOutcome>& Outcomes(AdFormat format) { return outcomes[static_cast<std::size_t>(format)]; }
    const std::vector<SimulatedAdOutcome>& Outcomes(AdFormat format) const
    {
        return outcomes[static_cast<std::size_t>(format)];
    }
};

namespace detail
{
struct SimulatedAdsCore;
}

class SimulatedAdsSdk final : public AdsSdk
{
public:
    explicit SimulatedAdsSdk(Runtime& runtime, SimulatedAdsSettings settings = {});
    SimulatedAdsSdk(const SimulatedAdsSdk&) = delete;
    SimulatedAdsSdk& operator=(const SimulatedAdsSdk&) = delete;
    ~SimulatedAdsSdk() override;

    void Initialize(std::function<void(const InitializationStatus&)> onComplete) override;
    std::shared_ptr<BannerView> CreateBanner(const std::string& unitId, AdSize size, BannerPosition position) override;
    void Load(AdFormat format, const std::string& unitId, const AdRequest& request, LoadCallback onComplete) override;
    // SimulatedTestUnits' unit of the format.
    std::string TestUnit(AdFormat format) const override;

    // Replaces the settings for the calls from now on; each format's script starts again from its
    // first outcome. What is under way keeps what it was given.
    void Configure(SimulatedAdsSettings settings);
    const SimulatedAdsSettings& Settings() const;

    // Counters, for tests (and a game's tests) to check. Live: made and not yet destroyed, whether or
    // not anyone still holds it; leaked: live, and released by everyone who held it (never destroyed).
    int LiveAdCount() const;
    int LiveAdCount(AdFormat format) const;
    int LiveBannerCount() const;
    int LeakedAdCount() const;
    int LeakedBannerCount() const;
    int InitializeCount() const;
    bool IsInitialized() const; // an initialisation has completed
    int LoadCount(AdFormat format) const;   // loads requested: Load, and a banner's LoadAd
    int ShowCount(AdFormat format) const;   // Show calls, shown or not
    int RewardCount(AdFormat format) const; // rewards paid
    // Results not yet ready (they still wait for their time; those ready wait in the main-thread queue).
    std::size_t PendingCount() const;

private:
    std::shared_ptr<detail::SimulatedAdsCore> m_Core;
};

} // namespace vigil
