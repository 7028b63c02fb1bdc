/*
 * Drives the ads controller against a fake SDK inside a small test scene and checks four things:
 * the requests it sends, the ads it holds, the events it raises and the exact lines it logs. A
 * load only queues a request in sdk->loads; the test then finishes it with CompleteLoad, which
 * takes it off the queue and hands back the fake ad, and plays the ad's open, reward, close or
 * failure by hand. The SDK fake, the log, the stored preferences and the settings objects are
 * shared by all steps of a test, so loops over case tables reset them between rows. Destroying a
 * controller takes effect only when the runtime is advanced.
 */
#include "AdsWorld.h"

#include <optional>
#include <vector>

namespace vigil::game
{
namespace
{

using testing_support::AdsWorld;
using testing_support::FakeAd;

struct AdsController : AdsWorld
{
    // Formats of the requests still queued, in the order they were made, so comparing the result
    // also checks the order of the loads.
    std::vector<AdFormat> LoadFormats() const
    {
        std::vector<AdFormat> formats;
        for (const auto& load : sdk->loads)
            formats.push_back(load.format);
        return formats;
    }
};

// Two gates are told apart here. Ads count as enabled only when the developer switch is on and the
// preference is missing or exactly 1; rewarded formats look at the switch alone. For the row {2,
// true}, the interstitial is refused and logged, while Rewarded and RewardedInterstitial are still
// requested.
TEST_F(AdsController, TheGatesFollowTheDeveloperSwitchAndThePreference)
{
    struct Case
    {
        std::optional<std::int32_t> stored;
        bool developerSwitch;
        bool adsEnabled;    // initialisation, banner, interstitial, app-open
        bool rewardedLoads; // the developer's switch alone
    };
    const Case cases[] = {
        {std::nullopt, true, true, true}, {1, true, true, true},   {0, true, false, true},
        {2, true, false, true},           {1, false, false, false}, {0, false, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "stored " << (c.stored ? std::to_string(*c.stored) : "none") << ", switch "
                                        << c.developerSwitch);
        // Wipes what the previous row stored, so that a row without a stored value sees a missing
        // preference wherever it stands in the table.
        Prefs().DeleteAll();
        if (c.stored)
            StorePreference(*c.stored);
        // The switch lives in the banner settings but governs the other formats too: with it off,
        // the row {1, false} expects no request at all.
        banner->adsEnabled = c.developerSwitch;
        auto& controller = Controller();
        // No row completes its loads, so the requests of the row before would still be queued and
        // spoil the comparison.
        sdk->loads.clear();
        EXPECT_EQ(controller.AreAdsEnabled(), c.adsEnabled);
        controller.LoadInterstitialAd();
        controller.LoadRewardedAd();
        controller.LoadRewardedInterstitialAd();
        std::vector<AdFormat> expected;
        if (c.adsEnabled)
            expected.push_back(AdFormat::Interstitial);
        if (c.rewardedLoads)
            expected.insert(expected.end(), {AdFormat::Rewarded, AdFormat::RewardedInterstitial});
        EXPECT_EQ(LoadFormats(), expected);
        // Checked in both directions: the refusal must be logged when ads are off and must be
        // absent when they are on. That only works because the log is emptied after each row.
        EXPECT_EQ(Logged("[Orv Ads] Reklamlar devre dışı, Interstitial yüklenmiyor."), !c.adsEnabled);
        runtime.GetScene().Destroy(controller);
        // A step of zero seconds reaches the end of the frame, where the destruction happens. The
        // log is cleared after it, since tearing a controller down can write lines of its own.
        runtime.Advance(0.0);
        log.Clear();
    }
}

TEST_F(AdsController, WithoutAGroupTheBannerFallsBackAndFullScreenLoadsFail)
{
    // Passing false builds a controller with no settings group. A banner still appears, with the
    // test unit at the bottom, while each full-screen format reports a failed load.
    auto& controller = Controller(false);
    EXPECT_TRUE(controller.AreAdsEnabled());
    controller.ShowBannerAd();
    ASSERT_NE(sdk->LastBanner(), nullptr);
    EXPECT_EQ(sdk->LastBanner()->unit, "test/banner");
    EXPECT_EQ(sdk->LastBanner()->position, BannerPosition::Bottom);

    struct Case
    {
        // Pointers to members let one loop body run the same check for four formats, each with its
        // own load method and failure event.
        void (Orv_AdsGroupController::*load)();
        SceneCallback Orv_AdsGroupController::*failed;
        const char* line;
    };
    const Case cases[] = {
        {&Orv_AdsGroupController::LoadInterstitialAd, &Orv_AdsGroupController::OnInterstitialAdFailedToLoadEvent,
         "Interstitial ayarları (adsGroupSettings.interstitialSettings) bulunamadı."},
        {&Orv_AdsGroupController::LoadRewardedAd, &Orv_AdsGroupController::OnRewardedAdFailedToLoadEvent,
         "Rewarded ayarları (adsGroupSettings.rewardedSettings) bulunamadı."},
        {&Orv_AdsGroupController::LoadRewardedInterstitialAd,
         &Orv_AdsGroupController::OnRewardedInterstitialAdFailedToLoadEvent,
         "Rewarded Interstitial ayarları (adsGroupSettings.rewardedInterstitialSettings) bulunamadı."},
        {&Orv_AdsGroupController::LoadAppOpenAd, &Orv_AdsGroupController::OnAppOpenAdFailedToLoadEvent,
         "App Open ayarları (adsGroupSettings.appOpenSettings) bulunamadı."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.line);
        int failed = 0;
        // Subscribes before loading, because without settings the failure is raised inside the
        // load call itself and no SDK completion follows.
        Count(controller.*c.failed, failed);
        (controller.*c.load)();
        EXPECT_EQ(failed, 1);
        EXPECT_TRUE(Logged(c.line));
    }
    // The missing settings are noticed before the SDK is asked, so nothing was ever queued.
    EXPECT_TRUE(sdk->loads.empty());
    // The preference still counts without a group, and a change to it reaches a controller that
    // already exists.
    StorePreference(0);
    EXPECT_FALSE(controller.AreAdsEnabled());
}

// Test mode wins over a configured identifier: with testMode true and the id "real", the units are
// still test/interstitial and test/banner. With test mode off, "real" is passed on unchanged.
TEST_F(AdsController, TheUnitComesFromTestModeOrTheIdentifier)
{
    struct Case
    {
        bool testMode;
        const char* id;
        const char* interstitialUnit; // null: the load fails
        const char* bannerUnit;
    };
    const Case cases[] = {
        {true, "", "test/interstitial", "test/banner"},
        {true, "real", "test/interstitial", "test/banner"},
        {false, "real", "real", "real"},
        {false, "", nullptr, "test/banner"}, // the banner falls back rather than fail
    };
    auto& controller = Controller();
    int failed = 0;
    Count(controller.OnInterstitialAdFailedToLoadEvent, failed);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.testMode << " '" << c.id << "'");
        // The settings change under a controller that is already running, so each load has to read
        // them afresh rather than rely on values taken at creation.
        interstitial->testMode = banner->testMode = c.testMode;
        interstitial->interstitialAdId = banner->bannerAdId = c.id;
        sdk->loads.clear();
        failed = 0;
        log.Clear();
        controller.LoadInterstitialAd();
        if (c.interstitialUnit != nullptr)
        {
            // An assertion rather than an expectation, because the next line indexes the first
            // element and must not run on an empty list.
            ASSERT_EQ(sdk->loads.size(), 1u);
            EXPECT_EQ(sdk->loads[0].unit, c.interstitialUnit);
            EXPECT_TRUE(Logged(std::string("Interstitial reklam yükleniyor: ") + c.interstitialUnit));
        }
        else
        {
            EXPECT_TRUE(sdk->loads.empty());
            EXPECT_EQ(failed, 1);
            EXPECT_TRUE(Logged("Interstitial Ad Unit ID boş ve test modu kapalı!"));
        }
        controller.LoadBannerAd();
        EXPECT_EQ(sdk->LastBanner()->unit, c.bannerUnit);
    }
}

TEST_F(AdsController, AnAdLoadsOpensPaysClosesAndIsGone)
{
    auto& controller = Controller();
    int loaded = 0, opened = 0, closed = 0, earned = 0, notShown = 0;
    Count(controller.OnRewardedAdLoadedEvent, loaded);
    Count(controller.OnRewardedAdOpenedEvent, opened);
    Count(controller.OnRewardedAdClosedEvent, closed);
    Count(controller.OnUserEarnedRewardEvent, earned);
    Count(controller.OnRewardedAdFailedToShowEvent, notShown);

    // Showing without a held ad raises the failed-to-show event and logs a hint; it does not start
    // a load.
    controller.ShowRewardedAd(); // nothing loaded yet
    EXPECT_EQ(notShown, 1);
    EXPECT_TRUE(Logged("Rewarded reklam gösterilmeye hazır değil. Önce LoadRewardedAd() çağrılmalı veya yüklenmesi beklenmeli."));

    controller.LoadRewardedAd();
    // The test keeps its own share of the ad, so the destroyed flag can still be read after the
    // controller has let go of it.
    const std::shared_ptr<FakeAd> ad = sdk->CompleteLoad();
    EXPECT_EQ(loaded, 1);
    EXPECT_EQ(controller.HeldAd(AdFormat::Rewarded), ad.get());
    controller.ShowRewardedAd();
    EXPECT_TRUE(ad->shown);
    ad->Open();
    // One ad may pay more than once, and each payment raises its own event, hence earned is 2
    // below. Amounts are logged without trailing zeros: 10.0 becomes "10" and 2.5 stays "2.5".
    ad->Reward("coins", 10.0);
    ad->Reward("gems", 2.5);
    EXPECT_TRUE(Logged("Kullanıcı ödül kazandı! Ödül Türü: coins, Miktar: 10"));
    EXPECT_TRUE(Logged("Kullanıcı ödül kazandı! Ödül Türü: gems, Miktar: 2.5"));
    ad->Close();
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(earned, 2);
    EXPECT_EQ(closed, 1);
    // Closing empties the slot and destroys the ad, so another show needs another load first.
    EXPECT_EQ(controller.HeldAd(AdFormat::Rewarded), nullptr);
    EXPECT_TRUE(ad->destroyed);
    EXPECT_EQ(sdk->liveAds, 0);
    EXPECT_TRUE(sdk->loads.empty()); // nothing reloads by itself
}

TEST_F(AdsController, AShowFailureDropsTheAd)
{
    auto& controller = Controller();
    int failed = 0;
    Count(controller.OnInterstitialAdFailedToShowEvent, failed);
    controller.LoadInterstitialAd();
    const auto ad = sdk->CompleteLoad();
    controller.ShowInterstitialAd();
    // The failure arrives after the show call has returned. It raises the event, logs the SDK's
    // text and empties the slot, so an ad that could not be shown is not offered again.
    ad->FailToShow("no activity");
    EXPECT_EQ(failed, 1);
    EXPECT_TRUE(Logged("Interstitial gösterilemedi: no activity"));
    EXPECT_EQ(controller.HeldAd(AdFormat::Interstitial), nullptr);
    EXPECT_EQ(sdk->liveAds, 0);
}

TEST_F(AdsController, ASecondLoadReplacesTheAdAndAnErrorClearsIt)
{
    auto& controller = Controller();
    controller.LoadInterstitialAd();
    const auto first = sdk->CompleteLoad();
    controller.LoadInterstitialAd();
    // The line is only a notice: the request goes out all the same, which is why there is a second
    // load to complete.
    EXPECT_TRUE(Logged("Mevcut bir Interstitial reklam zaten var veya yükleniyor. Yenisi yüklenmeden önce eskisinin "
                       "kapatılması/yok edilmesi beklenir."));
    const auto second = sdk->CompleteLoad();
    EXPECT_EQ(controller.HeldAd(AdFormat::Interstitial), second.get());
    EXPECT_TRUE(first->destroyed); // replaced, not leaked
    // Two ads were created and the first was destroyed on replacement, which leaves one alive.
    EXPECT_EQ(sdk->liveAds, 1);

    int failed = 0;
    Count(controller.OnInterstitialAdFailedToLoadEvent, failed);
    controller.LoadInterstitialAd();
    // A load that ends in an error leaves the slot empty even though a good ad was in it: second
    // is destroyed and the live count falls from 1 to 0.
    sdk->CompleteLoad("No fill");
    EXPECT_EQ(failed, 1);
    EXPECT_TRUE(Logged("Interstitial yüklenemedi: No fill"));
    EXPECT_EQ(controller.HeldAd(AdFormat::Interstitial), nullptr);
    EXPECT_TRUE(second->destroyed);
    EXPECT_EQ(sdk->liveAds, 0);
}

TEST_F(AdsController, AShownAdThatIsReplacedStillClosesAndLeavesTheNewOne)
{
    auto& controller = Controller();
    int closed = 0;
    Count(controller.OnInterstitialAdClosedEvent, closed);
    controller.LoadInterstitialAd();
    const auto showing = sdk->CompleteLoad();
    controller.ShowInterstitialAd();
    showing->Open();
    controller.LoadInterstitialAd(); // a reload while it is on the screen
    const auto next = sdk->CompleteLoad();
    // An ad that was never shown is destroyed as soon as it is replaced, but one on the screen
    // lives on until it closes, so that its close event still reaches the game.
    EXPECT_FALSE(showing->destroyed);
    showing->Close();
    EXPECT_EQ(closed, 1);
    EXPECT_TRUE(showing->destroyed);
    EXPECT_EQ(controller.HeldAd(AdFormat::Interstitial), next.get()); // the close dropped only its own ad
    EXPECT_FALSE(next->destroyed);
}

// Switching ads off does not cancel a request already under way. The ad that arrives is stored and
// announced for every format; the gate is applied again at show time, where interstitial and
// app-open are refused and the two rewarded formats go ahead.
TEST_F(AdsController, ALoadThatCompletesAfterAdsAreSwitchedOffIsStored)
{
    using C = Orv_AdsGroupController;
    struct Case
    {
        AdFormat format;
        void (C::*load)();
        void (C::*show)();
        SceneCallback C::*loaded;
        SceneCallback C::*earned; // null: the format pays nothing and stays behind the closed gate
        const char* line;
        // What the log must hold after the show and the reward: the refusal for the gated formats,
        // the payment for the rewarded ones.
        const char* shownLine;
    };
    const Case cases[] = {
        {AdFormat::Interstitial, &C::LoadInterstitialAd, &C::ShowInterstitialAd, &C::OnInterstitialAdLoadedEvent,
         nullptr, "Interstitial yüklendi.", "[Orv Ads] Reklamlar devre dışı, Interstitial gösterilmiyor."},
        {AdFormat::Rewarded, &C::LoadRewardedAd, &C::ShowRewardedAd, &C::OnRewardedAdLoadedEvent,
         &C::OnUserEarnedRewardEvent, "Rewarded yüklendi.", "Kullanıcı ödül kazandı! Ödül Türü: coins, Miktar: 5"},
        {AdFormat::RewardedInterstitial, &C::LoadRewardedInterstitialAd, &C::ShowRewardedInterstitialAd,
         &C::OnRewardedInterstitialAdLoadedEvent, &C::OnUserEarnedRewardFromRewardedInterstitialEvent,
         "Rewarded Interstitial yüklendi.",
         "Kullanıcı Rewarded Interstitial'dan ödül kazandı! Ödül Türü: coins, Miktar: 5"},
        {AdFormat::AppOpen, &C::LoadAppOpenAd, &C::ShowAppOpenAd, &C::OnAppOpenAdLoadedEvent, nullptr,
         "App Open yüklendi.", "[Orv Ads] Reklamlar devre dışı, App Open gösterilmiyor."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.line);
        // The row before saved the preference as off, which would stop the interstitial and
        // app-open loads from being requested.
        Prefs().DeleteAll();
        auto& controller = Controller();
        int loaded = 0, earned = 0;
        Count(controller.*c.loaded, loaded);
        if (c.earned != nullptr)
            Count(controller.*c.earned, earned);
        (controller.*c.load)();
        // Nothing is held yet at this point, so the switch has no ad to destroy and the pending
        // request survives it.
        controller.SetUserAdsPreference(false); // while the SDK is still loading
        log.Clear();
        const std::shared_ptr<FakeAd> ad = sdk->CompleteLoad();
        ASSERT_NE(ad, nullptr);
        EXPECT_EQ(controller.HeldAd(c.format), ad.get());
        EXPECT_FALSE(ad->destroyed);
        EXPECT_EQ(loaded, 1);
        EXPECT_TRUE(Logged(c.line));

        (controller.*c.show)();
        EXPECT_EQ(ad->shown, c.earned != nullptr); // the rewarded ones pass the developer's gate alone
        ad->Reward("coins", 5.0);
        EXPECT_EQ(earned, c.earned != nullptr ? 1 : 0);
        EXPECT_TRUE(Logged(c.shownLine));

        runtime.GetScene().Destroy(controller); // destroys what it holds, shown or not
        runtime.Advance(0.0);
        EXPECT_TRUE(ad->destroyed);
        EXPECT_EQ(sdk->liveAds, 0);
        log.Clear();
    }
}

// The failing counterpart: an error that arrives after the switch-off still raises the event and
// is logged, so a caller waiting for an answer gets one.
TEST_F(AdsController, AFailedLoadAfterAdsAreSwitchedOffIsReported)
{
    auto& controller = Controller();
    int failed = 0;
    Count(controller.OnRewardedAdFailedToLoadEvent, failed);
    controller.LoadRewardedAd();
    controller.SetUserAdsPreference(false);
    sdk->CompleteLoad("No fill");
    EXPECT_EQ(failed, 1);
    EXPECT_TRUE(Logged("Rewarded yüklenemedi: No fill"));
    EXPECT_EQ(controller.HeldAd(AdFormat::Rewarded), nullptr);
}

TEST_F(AdsController, ACompletionAfterTheControllerIsGoneIsDestroyedAndTouchesNothing)
{
    auto& controller = Controller();
    int loaded = 0, failed = 0;
    Count(controller.OnInterstitialAdLoadedEvent, loaded);
    Count(controller.OnRewardedAdLoadedEvent, loaded);
    Count(controller.OnAppOpenAdFailedToLoadEvent, failed);
    controller.LoadInterstitialAd();
    controller.LoadRewardedAd();
    controller.LoadAppOpenAd();
    // Turning ads off alone would still let the ads be stored and announced; it is the destroyed
    // controller that must make the difference.
    controller.SetUserAdsPreference(false); // off first: the destruction still decides
    runtime.GetScene().Destroy(controller);
    runtime.Advance(0.0); // destroyed at the end of the frame
    log.Clear();
    // Three requests are pending, so three completions follow, two with an ad and one with an
    // error. With no controller left to own them, the arriving ads must be destroyed on the spot,
    // and no event or log line may come out.
    const auto interstitialAd = sdk->CompleteLoad();
    const auto rewardedAd = sdk->CompleteLoad();
    sdk->CompleteLoad("No fill");
    EXPECT_TRUE(interstitialAd->destroyed);
    EXPECT_TRUE(rewardedAd->destroyed);
    EXPECT_EQ(sdk->liveAds, 0);
    EXPECT_EQ(loaded, 0);
    EXPECT_EQ(failed, 0);
    EXPECT_TRUE(log.Entries().empty());
}

TEST_F(AdsController, OneBannerIsShownAgainAndALoadReplacesItAtTheBottom)
{
    // The settings store the position as a plain integer, hence the cast. It is set before the
    // controller is made, and only the show path below is seen to use it.
    banner->bannerPosition = static_cast<std::int32_t>(BannerPosition::Top);
    auto& controller = Controller();
    int loaded = 0, closed = 0;
    Count(controller.OnBannerAdLoadedEvent, loaded);
    Count(controller.OnBannerAdClosedEvent, closed);
    controller.ShowBannerAd();
    // The second call finds the banner and shows it again instead of creating another: one banner,
    // one load, one show.
    controller.ShowBannerAd();
    ASSERT_EQ(sdk->banners.size(), 1u);
    const auto first = sdk->LastBanner();
    EXPECT_EQ(first->position, BannerPosition::Top);
    EXPECT_EQ(first->loads, 1);
    EXPECT_EQ(first->shows, 1);
    first->Loaded();
    EXPECT_TRUE(Logged("Banner reklam yüklendi."));

    // Loading always starts a new banner and destroys the old one. The new one sits at the bottom
    // although the settings say Top.
    controller.LoadBannerAd();
    // The list keeps destroyed banners as well, so its size counts those ever created, while
    // liveBanners counts those still alive.
    ASSERT_EQ(sdk->banners.size(), 2u);
    EXPECT_TRUE(first->destroyed);
    EXPECT_EQ(sdk->LastBanner()->position, BannerPosition::Bottom);
    sdk->LastBanner()->FailToLoad("timeout");
    EXPECT_TRUE(Logged("Banner yüklenemedi (LoadBannerAd): timeout"));
    EXPECT_TRUE(controller.HasBanner()); // a failed banner stays
    // Replacing the first banner did not raise the closed event; only the explicit destroy below
    // does, and only when there is a banner to destroy.
    EXPECT_EQ(closed, 0);

    controller.DestroyBannerAd();
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(sdk->liveBanners, 0);
    log.Clear();
    controller.DestroyBannerAd();
    EXPECT_EQ(closed, 1);
    EXPECT_TRUE(Logged("Banner reklamı zaten yok veya yüklenmemiş."));
    log.Clear();
    // Tearing the controller down also tries to destroy the banner and logs the same line when
    // there is none. The log was cleared just before, so the line can only come from here.
    runtime.GetScene().Destroy(controller);
    runtime.Advance(0.0);
    EXPECT_TRUE(Logged("Banner reklamı zaten yok veya yüklenmemiş."));
}

TEST_F(AdsController, SwitchingAdsOffDestroysWhatIsHeldAndIsSaved)
{
    auto& controller = Controller();
    int bannerClosed = 0;
    Count(controller.OnBannerAdClosedEvent, bannerClosed);
    controller.ShowBannerAd();
    controller.LoadRewardedAd();
    // Finishes the rewarded load so that the controller really holds an ad, next to the banner,
    // when ads are switched off.
    sdk->CompleteAllLoads();
    log.Clear();
    controller.SetUserAdsPreference(false);
    // The whole log is compared, so order counts and formats that hold nothing must stay silent:
    // there is no line for interstitial or app-open.
    const std::vector<std::string> expected = {
        "[Orv Ads] Kullanıcı reklam tercihi güncellendi: Kapalı", "[Orv Ads] Tüm reklamlar yok ediliyor...",
        "[Orv Ads] Banner reklamı yok edildi.", "[Orv Ads] Rewarded reklamı yok edildi."};
    std::vector<std::string> lines;
    for (const auto& e : log.Entries())
        lines.push_back(e.text);
    EXPECT_EQ(lines, expected);
    // Unlike DestroyBannerAd, the switch-off removes the banner without raising its closed event.
    EXPECT_EQ(bannerClosed, 0);
    EXPECT_EQ(sdk->liveAds + sdk->liveBanners, 0);
    Log other;
    // A second store opened on the same file proves that the value was written at once. The
    // default of 1 makes a missing key fail the check, and the separate log keeps its lines apart.
    EXPECT_EQ(PrefsStore(prefsFile, other).GetInt("user_ads_enabled", 1), 0); // on disk already
    EXPECT_FALSE(controller.GetUserAdsPreference());

    // Switching back on only opens the gate. Nothing is loaded or shown by itself, and the one
    // banner in the list is the destroyed one from before.
    controller.SetUserAdsPreference(true);
    EXPECT_TRUE(sdk->loads.empty());
    EXPECT_EQ(sdk->banners.size(), 1u);
    EXPECT_TRUE(controller.AreAdsEnabled());
}

TEST_F(AdsController, InitialisationPreloadsTheEnabledFullScreenFormats)
{
    // Turned off before the controller exists, so that the preload has one format to leave out.
    interstitial->enableInterstitialAds = false;
    auto& controller = Controller();
    int initialised = 0;
    Count(controller.OnMobileAdsInitializedEvent, initialised);
    runtime.Advance(1.0 / 60.0); // the first frame initialises
    EXPECT_EQ(sdk->initializations, 1);
    // Starting the initialisation is not enough: no load may go out until the SDK reports that it
    // is done.
    EXPECT_TRUE(sdk->loads.empty());
    sdk->CompleteInitialization();
    EXPECT_EQ(initialised, 1);
    // The enabled full-screen formats are requested in this fixed order, without the disabled
    // interstitial. Banners are not preloaded.
    EXPECT_EQ(LoadFormats(), (std::vector<AdFormat>{AdFormat::Rewarded, AdFormat::RewardedInterstitial, AdFormat::AppOpen}));
    EXPECT_TRUE(sdk->banners.empty());

    StorePreference(0);
    controller.InitializeAds();
    // With the preference at 0 the call stops before it reaches the SDK, so the count stays at 1.
    EXPECT_EQ(sdk->initializations, 1);
    EXPECT_TRUE(Logged("[Orv Ads] Reklamlar devre dışı, initialize edilmiyor."));
}

} // namespace
} // namespace vigil::game
