/*
 * Turns the callbacks of an ads SDK into queues and switches. Initialize and Load store their
 * callbacks, the Complete functions hand the results over, and the ads and banners then raise
 * events when the test calls their methods. The SDK keeps weak references to what it made, so the
 * code under test decides how long an ad lives. Live counts go up on creation and come down in
 * Destroy, not in a destructor, which is what exposes a dropped ad.
 */
#pragma once
// An ads SDK the test drives by hand: loads and initialisation wait until the test completes them,
// and each ad opens, closes, fails or pays out when told. It counts what is alive, so a banner or ad
// that was dropped without being destroyed shows up.
#include "platform/ads/AdsSdk.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vigil::game::testing_support
{

// Declared early because the ads and banners hold a reference to the SDK. Their methods that touch
// its counters are defined at the end, once the class is complete.
class FakeAdsSdk;

class FakeAd final : public FullScreenAd, public std::enable_shared_from_this<FakeAd>
{
public:
    FakeAd(FakeAdsSdk& sdk, AdFormat format) : m_Sdk(sdk), m_Format(format) {}
    AdFormat Format() const override { return m_Format; }
    // An ad can be shown once: Show sets the flag and nothing here resets it.
    bool CanShowAd() const override { return !destroyed && !shown; }
    void Show(std::function<void(const AdReward&)> onReward) override;
    void Destroy() override;

    // What the player does; nothing reaches a destroyed ad.
    void Open() { Raise([this] { OnAdFullScreenContentOpened.Raise(); }); }
    void Close() { Raise([this] { OnAdFullScreenContentClosed.Raise(); }); }
    void Click() { Raise([this] { OnAdClicked.Raise(); }); }
    void FailToShow(const std::string& message)
    {
        Raise([this, &message] { OnAdFullScreenContentFailed.Raise(AdError{message}); });
    }
    void Reward(const std::string& type, double amount)
    {
        // A reward needs an earlier Show, which stores the callback; before that the call does
        // nothing.
        Raise([this, &type, amount] {
            if (m_OnReward)
                m_OnReward(AdReward{type, amount});
        });
    }

    bool destroyed = false;
    bool shown = false;

private:
    void Raise(const std::function<void()>& raise)
    {
        // A handler may release the last outside reference to this ad, and this copy keeps the
        // object valid until the raise returns. It requires that the ad is owned by a shared
        // pointer, as those from CompleteLoad are.
        const auto keep = shared_from_this(); // the SDK keeps an ad alive while it raises
        if (!destroyed)
            raise();
    }

    FakeAdsSdk& m_Sdk;
    AdFormat m_Format;
    std::function<void(const AdReward&)> m_OnReward;
};

class FakeBanner final : public BannerView, public std::enable_shared_from_this<FakeBanner>
{
public:
    FakeBanner(FakeAdsSdk& sdk, std::string unit_, BannerPosition position_)
        : unit(std::move(unit_)), position(position_), m_Sdk(sdk)
    {
    }
    // Just counts the request; the answer comes when the test calls Loaded or FailToLoad.
    void LoadAd(const AdRequest&) override { ++loads; }
    void Show() override { ++shows; }
    void Destroy() override;

    void Loaded() { Raise([this] { OnBannerAdLoaded.Raise(); }); }
    void FailToLoad(const std::string& message) { Raise([this, &message] { OnBannerAdLoadFailed.Raise(AdError{message}); }); }
    void Click() { Raise([this] { OnAdClicked.Raise(); }); }

    std::string unit;
    BannerPosition position;
    int loads = 0;
    int shows = 0;
    bool destroyed = false;

private:
    void Raise(const std::function<void()>& raise)
    {
        // As with the full screen ads, a handler may drop the banner while it is still raising.
        const auto keep = shared_from_this();
        if (!destroyed)
            raise();
    }
    FakeAdsSdk& m_Sdk;
};

class FakeAdsSdk final : public AdsSdk
{
public:
    struct PendingLoad
    {
        AdFormat format;
        std::string unit;
        LoadCallback done;
    };

    void Initialize(std::function<void(const InitializationStatus&)> onComplete) override
    {
        ++initializations;
        m_Init.push_back(std::move(onComplete));
    }
    std::shared_ptr<BannerView> CreateBanner(const std::string& unitId, AdSize, BannerPosition position) override
    {
        auto banner = std::make_shared<FakeBanner>(*this, unitId, position);
        // Goes into a list of weak references, so being listed does not keep the banner alive.
        banners.push_back(banner);
        ++liveBanners;
        return banner;
    }
    void Load(AdFormat format, const std::string& unitId, const AdRequest&, LoadCallback onComplete) override
    {
        loads.push_back({format, unitId, std::move(onComplete)});
    }
    std::string TestUnit(AdFormat format) const override { return "test/" + std::string(AdFormatName(format)); }

    // Completes every initialisation asked for so far.
    void CompleteInitialization()
    {
        // The list is emptied before the callbacks run, so an Initialize called from one of them
        // waits for the next completion and does not disturb this loop.
        for (auto& done : std::exchange(m_Init, {}))
            done(InitializationStatus{});
    }
    // Completes the oldest load still waiting; the ad made, or null on an error.
    std::shared_ptr<FakeAd> CompleteLoad(const char* error = nullptr)
    {
        if (loads.empty())
            return nullptr;
        // Taken out of the queue before the callback runs, because the callback may ask for
        // another load and so change the vector.
        PendingLoad load = std::move(loads.front());
        loads.erase(loads.begin());
        if (error != nullptr)
        {
            // The error lives on the stack, so the pointer to it is valid only during the
            // callback.
            const AdError e{error};
            load.done(nullptr, &e);
            return nullptr;
        }
        auto ad = std::make_shared<FakeAd>(*this, load.format);
        ads.push_back(ad);
        // Counted before the callback, so one that destroys the ad at once brings the count back
        // to where it was.
        ++liveAds;
        load.done(ad, nullptr);
        return ad;
    }
    // Completes every waiting load with an ad.
    void CompleteAllLoads()
    {
        // The queue is checked anew after each load, so loads requested by the callbacks are
        // completed too. A callback that requests another load every time would keep this loop
        // going forever.
        while (!loads.empty())
            CompleteLoad();
    }
    // Null when no banner was made, and also when the newest one has already been released.
    std::shared_ptr<FakeBanner> LastBanner() const { return banners.empty() ? nullptr : banners.back().lock(); }

    int initializations = 0;
    int liveAds = 0;
    int liveBanners = 0;
    int shows = 0;
    std::vector<PendingLoad> loads;
    std::vector<std::weak_ptr<FakeAd>> ads;
    std::vector<std::weak_ptr<FakeBanner>> banners;

private:
    std::vector<std::function<void(const InitializationStatus&)>> m_Init;
};

// Showing does not raise the opened event; the test calls Open for that, so it can also choose
// FailToShow.
inline void FakeAd::Show(std::function<void(const AdReward&)> onReward)
{
    shown = true;
    m_OnReward = std::move(onReward);
    ++m_Sdk.shows;
}

inline void FakeAd::Destroy()
{
    // A second Destroy changes nothing, so the live count drops once per ad.
    if (!destroyed)
    {
        destroyed = true;
        --m_Sdk.liveAds;
    }
}

inline void FakeBanner::Destroy()
{
    if (!destroyed)
    {
        destroyed = true;
        --m_Sdk.liveBanners;
    }
}

} // namespace vigil::game::testing_support
