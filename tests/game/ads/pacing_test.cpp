/*
 * Checks when the ads manager shows things: an interstitial one second after every so many
 * completed levels, a banner two seconds after the start, and banner reloads on a period. `Start`
 * brings the controller and the manager to a state with loaded ads, and `Frames` then moves time
 * in steps of 0.1 s. The manager decides the moment while the controller holds the ads and the
 * user's preference, so several tests change one of them and watch the other.
 */
#include "AdsWorld.h"

#include "game/ads/GameAdsManager.h"

#include <string>
#include <vector>

namespace vigil::game
{
namespace
{

struct Pacing : testing_support::AdsWorld
{
    Orv_AdsGroupController* controller = nullptr;
    GameAdsManager* manager = nullptr;

    // Both components started, the SDK initialised and the full-screen ads loaded.
    void Start(bool showBannerOnStart = true, float reloadDelay = 30.0f, std::int32_t every = 3)
    {
        // The options are set before the first frame, on which the components start.
        // Initialisation is answered before the loads, because the preloads are requested only
        // once the SDK is ready.
        controller = &Controller();
        manager = &adsObject.AddComponent<GameAdsManager>();
        manager->showBannerOnStart = showBannerOnStart;
        manager->bannerAutoReloadDelay = reloadDelay;
        manager->interstitialAfterLevels = every;
        Frames(1);
        sdk->CompleteInitialization();
        sdk->CompleteAllLoads();
    }
    // Ten frames make a second. Waits such as 21 or 51 frames run one frame past the due time, so
    // rounding in the summed steps cannot hide an event.
    void Frames(int count)
    {
        for (int i = 0; i < count; ++i)
            runtime.Advance(0.1);
    }
    int Shows() const { return sdk->shows; }
};

TEST_F(Pacing, AnInterstitialFollowsEveryThirdLevelASecondLater)
{
    Start(false);
    EXPECT_EQ(sdk->initializations, 2); // the controller's own and the manager's
    std::vector<int> shownAfter;
    for (int level = 1; level <= 9; ++level)
    {
        const int before = Shows();
        manager->OnLevelCompleted();
        // Checks the wait from both sides: nothing at 0.9 s, and the ad, if one is due, by 1.1 s.
        Frames(9); // 0.9 s: not yet
        EXPECT_EQ(Shows(), before) << level;
        Frames(2);
        if (Shows() > before)
            shownAfter.push_back(level);
        // The controller drops a closed ad and never reloads: the level's flow would.
        for (const auto& weak : sdk->ads)
            if (const auto ad = weak.lock(); ad && ad->shown && !ad->destroyed)
                ad->Close();
        // Without a new load there would be no interstitial left for level 6 once the one shown at
        // level 3 has closed.
        manager->ReloadAllAds();
        sdk->CompleteAllLoads();
    }
    EXPECT_EQ(shownAfter, (std::vector<int>{3, 6, 9}));
    EXPECT_TRUE(Logged("[GameAdsManager] Seviye tamamlandı! Toplam: 9"));
    EXPECT_EQ(sdk->liveAds, 4); // one of each format, nothing leaked
}

TEST_F(Pacing, TheStatusCountsLevelsToGoWithoutNegatives)
{
    struct Case
    {
        std::int32_t every;
        int levels;
        const char* line;
    };
    // The remainder is what counts: 4 levels with a period of 3 leave 3 - 4 % 3 = 2 to go, and 3
    // levels leave a full 3. A negative period counts by its size, and 0 gives 0 instead of a
    // division by zero.
    const Case cases[] = {
        {3, 3, "Sonraki Interstitial: 3 seviye sonra"}, {3, 4, "Sonraki Interstitial: 2 seviye sonra"},
        {-3, 4, "Sonraki Interstitial: 2 seviye sonra"}, {0, 5, "Sonraki Interstitial: 0 seviye sonra"},
        {1, 2, "Sonraki Interstitial: 1 seviye sonra"},
    };
    Start(false);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.line);
        manager->interstitialAfterLevels = c.every;
        manager->levelsCompleted = c.levels;
        log.Clear();
        manager->PrintAdsStatus();
        ASSERT_EQ(log.Entries().size(), 5u);
        EXPECT_EQ(log.Entries()[0].text, "[GameAdsManager] === REKLAM DURUMU ===");
        EXPECT_EQ(log.Entries()[1].text, "Genel Durum: AÇIK");
        EXPECT_EQ(log.Entries()[3].text, "Tamamlanan Seviye: " + std::to_string(c.levels));
        EXPECT_EQ(log.Entries()[4].text, c.line);
    }
    manager->interstitialAfterLevels = 0;
    // A period of 0 turns the interstitials off; two seconds are twice the delay that a pending
    // one would need.
    const int before = Shows();
    for (int i = 0; i < 4; ++i)
        manager->OnLevelCompleted();
    Frames(20);
    EXPECT_EQ(Shows(), before);
}

TEST_F(Pacing, TheBannerComesAfterTwoSecondsAndReloadsOnItsPeriod)
{
    Start(true, 5.0f);
    EXPECT_TRUE(sdk->banners.empty());
    Frames(21); // 2 s after the first frame
    ASSERT_EQ(sdk->banners.size(), 1u);
    EXPECT_TRUE(manager->IsBannerReloadRunning());
    // 5.1 s hold one period of 5 s, so there are two banners made in all and one alive.
    Frames(51);
    EXPECT_EQ(sdk->banners.size(), 2u); // reloaded once, at the bottom
    EXPECT_EQ(sdk->liveBanners, 1);

    // A delay turned to 0 ends the loop instead of reloading every frame.
    manager->bannerAutoReloadDelay = 0.0f;
    // Six seconds outlast the 5 s wait already under way, so the loop wakes, finds the new delay
    // and ends.
    Frames(60);
    EXPECT_EQ(sdk->banners.size(), 2u);
    EXPECT_FALSE(manager->IsBannerReloadRunning());
    manager->ShowBanner(); // shows the banner it has and starts no loop
    EXPECT_FALSE(manager->IsBannerReloadRunning());
    EXPECT_EQ(sdk->banners.size(), 2u);
}

TEST_F(Pacing, WithAdsOffOnlyTheRewardedAdStillShows)
{
    Start(true, 5.0f);
    Frames(21);
    controller->SetUserAdsPreference(false);
    // The controller drops its ads by itself, but the manager's reload loop stops because the
    // manager is told separately.
    manager->OnUserAdsSettingChanged(false);
    EXPECT_FALSE(manager->IsBannerReloadRunning());
    EXPECT_FALSE(manager->IsRewardedAdReady());
    manager->ShowBanner();
    manager->ShowInterstitial();
    // Requests nothing while ads are off, not even the rewarded format, which the controller alone
    // would still load.
    manager->ReloadAllAds();
    EXPECT_FALSE(controller->HasBanner());
    EXPECT_TRUE(sdk->loads.empty());

    controller->LoadRewardedAd();
    sdk->CompleteAllLoads();
    int first = 0, second = 0;
    manager->ShowRewardedAd([&first] { ++first; });
    auto ad = sdk->ads.back().lock();
    ASSERT_TRUE(ad && ad->shown);
    ad->Reward("coins", 10);
    ad->Close();
    controller->LoadRewardedAd();
    sdk->CompleteAllLoads();
    // The first callback was already called once; setting a new one must keep it from being called
    // again.
    manager->ShowRewardedAd([&second] { ++second; });
    sdk->ads.back().lock()->Reward("coins", 10);
    EXPECT_EQ(first, 1);  // replaced by the second callback
    EXPECT_EQ(second, 1);

    controller->SetUserAdsPreference(true);
    manager->OnUserAdsSettingChanged(true);
    EXPECT_TRUE(controller->HasBanner());
    EXPECT_TRUE(manager->IsBannerReloadRunning());
}

TEST_F(Pacing, AWaitingInterstitialIsCancelledBySwitchingAdsOff)
{
    Start(false, 0.0f, 1);
    manager->OnLevelCompleted();
    // The manager is not told about the switch, and its one-second wait is already running, so the
    // preference alone has to prevent the show.
    controller->SetUserAdsPreference(false);
    const int before = Shows();
    Frames(20);
    EXPECT_EQ(Shows(), before);
}

TEST_F(Pacing, WithoutAControllerEverythingIsQuiet)
{
    auto& lonely = adsObject.AddComponent<GameAdsManager>();
    Frames(1);
    EXPECT_TRUE(Logged("[GameAdsManager] Orv_AdsGroupController bulunamadı!"));
    lonely.ShowBanner();
    lonely.OnLevelCompleted();
    lonely.ShowRewardedAd([] {});
    lonely.PrintAdsStatus();
    // Three seconds pass both the banner's start delay and the interstitial's, so a delayed step
    // that used the absent controller would run here.
    Frames(30);
    EXPECT_EQ(sdk->initializations, 0);
    EXPECT_TRUE(sdk->banners.empty());
    EXPECT_FALSE(lonely.IsRewardedAdReady());
}

} // namespace
} // namespace vigil::game
