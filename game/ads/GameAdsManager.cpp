/*
 * Paces the ads by running small coroutines that wait and then call the controller. One-off delays
 * are collected in m_Delayed, while the banner reload loop has its own id so that it can be
 * restarted or stopped alone. The show methods ask the controller whether ads are on at the moment
 * they run, not when the wait begins. OnStart must have found a controller first, since the other
 * methods quietly do little or nothing without one.
 */
#include "game/ads/GameAdsManager.h"

#include "platform/app/Log.h"
#include "platform/runtime/Runtime.h"
#include "platform/scene/Scene.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

namespace vigil::game
{

namespace
{
// A delay to wait: negative and NaN ones are no wait.
double WaitFor(double seconds) { return std::isnan(seconds) || seconds < 0.0 ? 0.0 : seconds; }
} // namespace

// Copies the settings but not the run's state. The count restarts at 0, and the routine ids keep
// their empty defaults, so a copy cannot stop the routines of the manager it was made from.
GameAdsManager::GameAdsManager(const GameAdsManager& other)
    : Component(other),
      adsController(other.adsController),
      showBannerOnStart(other.showBannerOnStart),
      interstitialAfterLevels(other.interstitialAfterLevels),
      bannerAutoReloadDelay(other.bannerAutoReloadDelay),
      levelsCompleted(0)
{
}

void GameAdsManager::OnStart()
{
    if (Controller() == nullptr)
        adsController = GetScene().FindComponent<Orv_AdsGroupController>();
    Orv_AdsGroupController* controller = Controller();
    if (controller == nullptr)
    {
        GetRuntime().GetLog().Error("[GameAdsManager] Orv_AdsGroupController bulunamadı!");
        return;
    }
    // The controller initialises itself too; the SDK is asked twice, and a second completion's ads
    // replace the first ones (which are destroyed).
    controller->InitializeAds();
    if (showBannerOnStart)
        StartDelayed(ShowBannerLater(BANNER_START_DELAY));
}

void GameAdsManager::OnDestroy()
{
    // The waiting coroutines are member functions that use this object when they resume, so they
    // have to be stopped before it goes.
    StopReloadLoop();
    for (const RoutineId id : m_Delayed)
        GetRuntime().GetRoutines().Stop(id);
    m_Delayed.clear();
}

void GameAdsManager::StartDelayed(Task task)
{
    RoutineScheduler& routines = GetRuntime().GetRoutines();
    // Ids of finished routines are dropped at each start, which keeps the list from growing over a
    // long run. Several delays may be pending at once; a new one does not replace an earlier one.
    std::erase_if(m_Delayed, [&routines](RoutineId id) { return !routines.IsRunning(id); });
    if (const RoutineId id = routines.Start(std::move(task), &GetObject()); id != 0)
        m_Delayed.push_back(id);
}

Task GameAdsManager::ShowBannerLater(double delay)
{
    co_await Seconds(delay);
    ShowBanner();
}

Task GameAdsManager::ShowInterstitialLater(double delay)
{
    co_await Seconds(delay);
    ShowInterstitial();
}

Task GameAdsManager::ReloadBannerLoop()
{
    // The delay is read anew on every pass; once it is 0 or less (or not a number) the loop ends
    // rather than reload the banner every frame.
    for (;;)
    {
        const double delay = bannerAutoReloadDelay;
        if (!(delay > 0.0))
            co_return;
        co_await Seconds(delay);
        // Checked again after the wait, so setting the delay to 0 meanwhile ends the loop without
        // one more load.
        if (!(bannerAutoReloadDelay > 0.0f))
            co_return;
        Orv_AdsGroupController* controller = Controller();
        // With ads off the pass is skipped but the loop goes on, so reloading resumes by itself
        // once they are on again.
        if (controller != nullptr && controller->AreAdsEnabled())
            controller->LoadBannerAd();
    }
}

bool GameAdsManager::IsBannerReloadRunning() const
{
    // The id alone is not enough: the loop can end by itself and leave a stale nonzero id behind.
    return bannerReloadCoroutine != 0 && GetRuntime().GetRoutines().IsRunning(bannerReloadCoroutine);
}

void GameAdsManager::StopReloadLoop()
{
    if (bannerReloadCoroutine != 0)
        GetRuntime().GetRoutines().Stop(std::exchange(bannerReloadCoroutine, 0));
}

void GameAdsManager::ShowBanner()
{
    Orv_AdsGroupController* controller = Controller();
    if (controller == nullptr || !controller->AreAdsEnabled())
        return;
    controller->ShowBannerAd();
    if (bannerAutoReloadDelay > 0.0f)
    {
        // Stopping the old loop first keeps a single loop alive and starts the countdown afresh:
        // shown again 20 seconds into a 30-second wait, the banner is next reloaded 30 seconds
        // from now.
        StopReloadLoop();
        bannerReloadCoroutine = GetRuntime().GetRoutines().Start(ReloadBannerLoop(), &GetObject());
    }
}

void GameAdsManager::HideBanner()
{
    // Does not ask whether ads are on, because it is also the way to take the banner down just
    // after they were switched off.
    Orv_AdsGroupController* controller = Controller();
    if (controller == nullptr)
        return;
    controller->DestroyBannerAd();
    StopReloadLoop();
}

void GameAdsManager::OnLevelCompleted()
{
    // Counted before the test, so with a step of 3 the completions 3, 6 and 9 schedule an
    // interstitial and the fourth, 4 % 3 = 1, does not.
    ++levelsCompleted;
    GetRuntime().GetLog().Info("[GameAdsManager] Seviye tamamlandı! Toplam: " + std::to_string(levelsCompleted));
    // C++'s % truncates toward zero, so a negative step -N paces like N, and 0 never schedules.
    if (interstitialAfterLevels != 0 && levelsCompleted % interstitialAfterLevels == 0)
        StartDelayed(ShowInterstitialLater(INTERSTITIAL_DELAY));
}

void GameAdsManager::ShowInterstitialWithDelay(float delay) { StartDelayed(ShowInterstitialLater(WaitFor(delay))); }

void GameAdsManager::ShowInterstitial()
{
    Orv_AdsGroupController* controller = Controller();
    if (controller != nullptr && controller->AreAdsEnabled())
        controller->ShowInterstitialAd();
}

void GameAdsManager::ShowRewardedAd(std::function<void()> rewardCallback)
{
    Orv_AdsGroupController* controller = Controller();
    if (controller == nullptr)
        return;
    // An empty callback leaves the listeners as they are. A given one is added before the ad is
    // shown, so that it is in place when the reward arrives.
    if (rewardCallback)
    {
        // Code's listeners go, the scene's stay: only the newest callback pays out.
        controller->OnUserEarnedRewardEvent.RemoveAllListeners();
        controller->OnUserEarnedRewardEvent.Add(std::move(rewardCallback));
    }
    controller->ShowRewardedAd();
}

bool GameAdsManager::IsRewardedAdReady() const
{
    const Orv_AdsGroupController* controller = Controller();
    return controller != nullptr && controller->AreAdsEnabled();
}

void GameAdsManager::OnUserAdsSettingChanged(bool adsEnabled)
{
    // The argument only picks the branch. ShowBanner still asks the controller, so the
    // controller's own state must be switched on before this is called with true.
    if (!adsEnabled)
        HideBanner();
    else if (showBannerOnStart)
        ShowBanner();
}

void GameAdsManager::ReloadAllAds()
{
    Orv_AdsGroupController* controller = Controller();
    if (controller == nullptr || !controller->AreAdsEnabled())
        return;
    // The banner is not requested here; its reloads come from the loop that ShowBanner starts.
    controller->LoadInterstitialAd();
    controller->LoadRewardedAd();
    controller->LoadRewardedInterstitialAd();
    controller->LoadAppOpenAd();
    GetRuntime().GetLog().Info("[GameAdsManager] Tüm reklamlar yeniden yükleniyor...");
}

void GameAdsManager::PrintAdsStatus()
{
    Orv_AdsGroupController* controller = Controller();
    if (controller == nullptr)
        return;
    Log& log = GetRuntime().GetLog();
    const auto onOff = [](bool on) { return on ? "AÇIK" : "KAPALI"; };
    log.Info("[GameAdsManager] === REKLAM DURUMU ===");
    log.Info(std::string("Genel Durum: ") + onOff(controller->AreAdsEnabled()));
    log.Info(std::string("Kullanıcı Tercihi: ") + onOff(controller->GetUserAdsPreference()));
    log.Info("Tamamlanan Seviye: " + std::to_string(levelsCompleted));
    // Levels to go: a negative step paces like its size; a step of 0 never brings one, shown as 0
    // rather than a negative count.
    const std::int64_t step = std::llabs(static_cast<std::int64_t>(interstitialAfterLevels));
    // With a step of 3 and 4 levels completed this is 3 - 1 = 2; right after the third it is 3 - 0
    // = 3, a full round. The step was widened to 64 bits before taking its size, since the size of
    // the lowest 32-bit value does not fit in 32 bits.
    const std::int64_t toGo = step == 0 ? 0 : step - std::llabs(levelsCompleted % step);
    log.Info("Sonraki Interstitial: " + std::to_string(toGo) + " seviye sonra");
}

} // namespace vigil::game
