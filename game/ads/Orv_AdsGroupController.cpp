/*
 * Drives four full-screen ad formats through one shared set of load, adopt, show and release
 * steps, with a static table supplying what each format reads, logs and invokes. A load passes its
 * gate and settings checks, goes to the SDK, and its completion puts the ad in that format's slot,
 * where showing finds it and a close or show failure empties it. The banner has its own path with
 * a single handle and no table row. SDK callbacks reach the controller through a shared token
 * holding its address, which is set to null on teardown, so they must test it before touching the
 * controller and again after a listener has run.
 */
#include "game/ads/Orv_AdsGroupController.h"

#include "game/ads/AdsPreferences.h"
#include "platform/ads/AdsSdkHost.h"
#include "platform/app/Log.h"
#include "platform/app/PrefsStore.h"
#include "platform/runtime/Runtime.h"

#include <algorithm>
#include <charconv>
#include <utility>

namespace vigil::game
{

// What differs between the four full-screen formats. The texts are the game's own log lines.
struct Orv_AdsGroupController::Format
{
    AdFormat format;
    bool developerGateOnly; // the rewarded formats: the player's preference does not block them
    // These three are followed in turn: `settings` picks the asset out of the group, then
    // `enabled` and `unitId` pick the fields out of that asset. For app-open that reads
    // group->appOpenSettings, then enableAppOpenAd and appOpenAdId on it.
    SettingsRef<OrvAdsSettings> Orv_AdsGroupSettings::*settings;
    bool OrvAdsSettings::*enabled;
    std::string OrvAdsSettings::*unitId;
    const char* blockedOnLoad;
    const char* alreadyPresent;
    const char* settingsMissing;
    const char* disabled;
    const char* emptyId;
    // Ends in a colon and a space because the unit ID is appended to it; the two failure texts
    // below get the SDK's error message the same way.
    const char* loading;
    const char* loaded;
    const char* failedToLoad;
    const char* opened;
    const char* failedToShow;
    const char* closed;
    const char* clicked;
    const char* blockedOnShow;
    const char* notReady;
    // Also the switch ShowFullScreen tests to decide whether to pass a reward handler. That
    // handler then uses onReward without a check, so a row must set both or neither.
    const char* rewardEarned; // null for the formats without a reward
    // Pointers to members rather than to lists, so one static table serves every controller
    // instance; the caller supplies the object with `this->*` or `c.*`.
    SceneCallback Orv_AdsGroupController::*onLoaded;
    SceneCallback Orv_AdsGroupController::*onFailedToLoad;
    SceneCallback Orv_AdsGroupController::*onOpened;
    SceneCallback Orv_AdsGroupController::*onFailedToShow;
    SceneCallback Orv_AdsGroupController::*onClosed;
    SceneCallback Orv_AdsGroupController::*onClicked;
    SceneCallback Orv_AdsGroupController::*onReward; // null for the formats without a reward
};

namespace
{

// Gives the position shared by the FORMATS rows, the m_Ads slots and the log lines in
// DestroyAllAds, so all of them must keep this order. Banner has no position of its own and ends
// up at 0, the interstitial's, so callers must not pass it; HeldAd filters it out beforehand.
std::size_t IndexOf(AdFormat format)
{
    switch (format)
    {
    case AdFormat::Interstitial: return 0;
    case AdFormat::Rewarded: return 1;
    case AdFormat::RewardedInterstitial: return 2;
    case AdFormat::AppOpen: return 3;
    case AdFormat::Banner: break;
    }
    return 0;
}

// The shortest text that reads back as the same number: "10", "2.5".
std::string ShortestNumber(double value)
{
    char buffer[32];
    // Without a format argument to_chars picks the shorter of fixed and scientific notation, fixed
    // on a tie: 10000 stays "10000", but 100000 becomes "1e+05". The result is not
    // null-terminated, which is why the string is built from the two pointers.
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return ec == std::errc() ? std::string(buffer, end) : std::string("0");
}

// Replaces the first "{0}" and the first "{1}", each three characters long; a pattern that lacks
// one is left as it is there. With "coins" and "10", "Ödül Türü: {0}, Miktar: {1}" becomes "Ödül
// Türü: coins, Miktar: 10".
std::string FillTwo(const char* pattern, const std::string& a, const std::string& b)
{
    std::string out = pattern;
    if (const std::size_t at = out.find("{0}"); at != std::string::npos)
        out.replace(at, 3, a);
    if (const std::size_t at = out.find("{1}"); at != std::string::npos)
        out.replace(at, 3, b);
    return out;
}

} // namespace

// The table is built on the first call and lives until the program ends, so callbacks may capture
// a row by reference however late they run. It is a private static member so that its rows can
// name private types and the controller's own callback lists.
const Orv_AdsGroupController::Format& Orv_AdsGroupController::FormatOf(AdFormat format)
{
    using C = Orv_AdsGroupController;
    using G = Orv_AdsGroupSettings;
    using S = OrvAdsSettings;
    // Rows stand in IndexOf order, and nothing checks that: a row moved here without changing
    // IndexOf would give a format another format's settings and callbacks. The first field repeats
    // the format for the reader.
    static const Format FORMATS[4] = {
        {AdFormat::Interstitial, false, &G::interstitialSettings, &S::enableInterstitialAds, &S::interstitialAdId,
         "[Orv Ads] Reklamlar devre dışı, Interstitial yüklenmiyor.",
         "Mevcut bir Interstitial reklam zaten var veya yükleniyor. Yenisi yüklenmeden önce eskisinin kapatılması/yok edilmesi beklenir.",
         "Interstitial ayarları (adsGroupSettings.interstitialSettings) bulunamadı.",
         "Interstitial reklamlar ayarlardan devre dışı bırakılmış.",
         "Interstitial Ad Unit ID boş ve test modu kapalı!",
         "Interstitial reklam yükleniyor: ",
         "Interstitial yüklendi.",
         "Interstitial yüklenemedi: ",
         "Interstitial açıldı.",
         "Interstitial gösterilemedi: ",
         "Interstitial kapandı.",
         "Interstitial tıklandı.",
         "[Orv Ads] Reklamlar devre dışı, Interstitial gösterilmiyor.",
         "Interstitial reklam gösterilmeye hazır değil. Önce LoadInterstitialAd() çağrılmalı veya yüklenmesi beklenmeli.",
         nullptr, &C::OnInterstitialAdLoadedEvent, &C::OnInterstitialAdFailedToLoadEvent, &C::OnInterstitialAdOpenedEvent,
         &C::OnInterstitialAdFailedToShowEvent, &C::OnInterstitialAdClosedEvent, &C::OnInterstitialAdClickedEvent, nullptr},
        {AdFormat::Rewarded, true, &G::rewardedSettings, &S::enableRewardedAds, &S::rewardedAdId,
         "[Orv Ads] Geliştirici ayarlarında reklamlar devre dışı, Rewarded yüklenmiyor.",
         "Mevcut bir Rewarded reklam zaten var veya yükleniyor.",
         "Rewarded ayarları (adsGroupSettings.rewardedSettings) bulunamadı.",
         "Rewarded reklamlar ayarlardan devre dışı bırakılmış.",
         "Rewarded Ad Unit ID boş ve test modu kapalı!",
         "Rewarded reklam yükleniyor: ",
         "Rewarded yüklendi.",
         "Rewarded yüklenemedi: ",
         "Rewarded açıldı.",
         "Rewarded gösterilemedi: ",
         "Rewarded kapandı.",
         "Rewarded tıklandı.",
         "[Orv Ads] Geliştirici ayarlarında reklamlar devre dışı, Rewarded gösterilmiyor.",
         "Rewarded reklam gösterilmeye hazır değil. Önce LoadRewardedAd() çağrılmalı veya yüklenmesi beklenmeli.",
         "Kullanıcı ödül kazandı! Ödül Türü: {0}, Miktar: {1}", &C::OnRewardedAdLoadedEvent,
         &C::OnRewardedAdFailedToLoadEvent, &C::OnRewardedAdOpenedEvent, &C::OnRewardedAdFailedToShowEvent,
         &C::OnRewardedAdClosedEvent, &C::OnRewardedAdClickedEvent, &C::OnUserEarnedRewardEvent},
        {AdFormat::RewardedInterstitial, true, &G::rewardedInterstitialSettings, &S::enableRewardedInterstitialAd,
         &S::rewardedInterstitialAdId,
         "[Orv Ads] Geliştirici ayarlarında reklamlar devre dışı, Rewarded Interstitial yüklenmiyor.",
         "Mevcut bir Rewarded Interstitial reklam zaten var veya yükleniyor.",
         "Rewarded Interstitial ayarları (adsGroupSettings.rewardedInterstitialSettings) bulunamadı.",
         "Rewarded Interstitial reklamlar ayarlardan devre dışı bırakılmış.",
         "Rewarded Interstitial Ad Unit ID boş ve test modu kapalı!",
         "Rewarded Interstitial reklam yükleniyor: ",
         "Rewarded Interstitial yüklendi.",
         "Rewarded Interstitial yüklenemedi: ",
         "Rewarded Interstitial açıldı.",
         "Rewarded Interstitial gösterilemedi: ",
         "Rewarded Interstitial kapandı.",
         "Rewarded Interstitial tıklandı.",
         "[Orv Ads] Geliştirici ayarlarında reklamlar devre dışı, Rewarded Interstitial gösterilmiyor.",
         "Rewarded Interstitial reklam gösterilmeye hazır değil. Önce LoadRewardedInterstitialAd() çağrılmalı veya yüklenmesi beklenmeli.",
         "Kullanıcı Rewarded Interstitial'dan ödül kazandı! Ödül Türü: {0}, Miktar: {1}",
         &C::OnRewardedInterstitialAdLoadedEvent, &C::OnRewardedInterstitialAdFailedToLoadEvent,
         &C::OnRewardedInterstitialAdOpenedEvent, &C::OnRewardedInterstitialAdFailedToShowEvent,
         &C::OnRewardedInterstitialAdClosedEvent, &C::OnRewardedInterstitialAdClickedEvent,
         &C::OnUserEarnedRewardFromRewardedInterstitialEvent},
        {AdFormat::AppOpen, false, &G::appOpenSettings, &S::enableAppOpenAd, &S::appOpenAdId,
         "[Orv Ads] Reklamlar devre dışı, App Open yüklenmiyor.",
         "Mevcut bir App Open reklam zaten var veya yükleniyor.",
         "App Open ayarları (adsGroupSettings.appOpenSettings) bulunamadı.",
         "App Open reklamlar ayarlardan devre dışı bırakılmış.",
         "App Open Ad Unit ID boş ve test modu kapalı!",
         "App Open reklam yükleniyor: ",
         "App Open yüklendi.",
         "App Open yüklenemedi: ",
         "App Open açıldı.",
         "App Open gösterilemedi: ",
         "App Open kapandı.",
         "App Open tıklandı.",
         "[Orv Ads] Reklamlar devre dışı, App Open gösterilmiyor.",
         "App Open reklam gösterilmeye hazır değil. Önce LoadAppOpenAd() çağrılmalı veya yüklenmesi beklenmeli.",
         nullptr, &C::OnAppOpenAdLoadedEvent, &C::OnAppOpenAdFailedToLoadEvent, &C::OnAppOpenAdOpenedEvent,
         &C::OnAppOpenAdFailedToShowEvent, &C::OnAppOpenAdClosedEvent, &C::OnAppOpenAdClickedEvent, nullptr},
    };
    return FORMATS[IndexOf(format)];
}

// The token holds the controller's address, and the controller keeps the lasting strong reference
// to it. Callbacks take weak ones and lock them only while they run.
Orv_AdsGroupController::Orv_AdsGroupController() : m_Life(std::make_shared<Orv_AdsGroupController*>(this)) {}

// Every copied field is named by hand, so a new callback list must be added here as well as in
// Describe, or copies would lose its wiring. The token is made anew: with a shared one, callbacks
// requested by the original would still find the original's address, and destroying either object
// would silence both.
Orv_AdsGroupController::Orv_AdsGroupController(const Orv_AdsGroupController& other)
    : Component(other),
      adsGroupSettings(other.adsGroupSettings),
      OnMobileAdsInitializedEvent(other.OnMobileAdsInitializedEvent),
      OnBannerAdLoadedEvent(other.OnBannerAdLoadedEvent),
      OnBannerAdFailedToLoadEvent(other.OnBannerAdFailedToLoadEvent),
      OnBannerAdClickedEvent(other.OnBannerAdClickedEvent),
      OnBannerAdClosedEvent(other.OnBannerAdClosedEvent),
      OnInterstitialAdLoadedEvent(other.OnInterstitialAdLoadedEvent),
      OnInterstitialAdFailedToLoadEvent(other.OnInterstitialAdFailedToLoadEvent),
      OnInterstitialAdOpenedEvent(other.OnInterstitialAdOpenedEvent),
      OnInterstitialAdFailedToShowEvent(other.OnInterstitialAdFailedToShowEvent),
      OnInterstitialAdClosedEvent(other.OnInterstitialAdClosedEvent),
      OnInterstitialAdClickedEvent(other.OnInterstitialAdClickedEvent),
      OnRewardedAdLoadedEvent(other.OnRewardedAdLoadedEvent),
      OnRewardedAdFailedToLoadEvent(other.OnRewardedAdFailedToLoadEvent),
      OnRewardedAdOpenedEvent(other.OnRewardedAdOpenedEvent),
      OnRewardedAdFailedToShowEvent(other.OnRewardedAdFailedToShowEvent),
      OnRewardedAdClosedEvent(other.OnRewardedAdClosedEvent),
      OnUserEarnedRewardEvent(other.OnUserEarnedRewardEvent),
      OnRewardedAdClickedEvent(other.OnRewardedAdClickedEvent),
      OnRewardedInterstitialAdLoadedEvent(other.OnRewardedInterstitialAdLoadedEvent),
      OnRewardedInterstitialAdFailedToLoadEvent(other.OnRewardedInterstitialAdFailedToLoadEvent),
      OnRewardedInterstitialAdOpenedEvent(other.OnRewardedInterstitialAdOpenedEvent),
      OnRewardedInterstitialAdFailedToShowEvent(other.OnRewardedInterstitialAdFailedToShowEvent),
      OnRewardedInterstitialAdClosedEvent(other.OnRewardedInterstitialAdClosedEvent),
      OnUserEarnedRewardFromRewardedInterstitialEvent(other.OnUserEarnedRewardFromRewardedInterstitialEvent),
      OnRewardedInterstitialAdClickedEvent(other.OnRewardedInterstitialAdClickedEvent),
      OnAppOpenAdLoadedEvent(other.OnAppOpenAdLoadedEvent),
      OnAppOpenAdFailedToLoadEvent(other.OnAppOpenAdFailedToLoadEvent),
      OnAppOpenAdOpenedEvent(other.OnAppOpenAdOpenedEvent),
      OnAppOpenAdFailedToShowEvent(other.OnAppOpenAdFailedToShowEvent),
      OnAppOpenAdClosedEvent(other.OnAppOpenAdClosedEvent),
      OnAppOpenAdClickedEvent(other.OnAppOpenAdClickedEvent),
      OnNativeAdLoadedEvent(other.OnNativeAdLoadedEvent),
      OnNativeAdFailedToLoadEvent(other.OnNativeAdFailedToLoadEvent),
      OnNativeAdClickedEvent(other.OnNativeAdClickedEvent),
      OnNativeAdImpressionEvent(other.OnNativeAdImpressionEvent),
      userAdsPreferenceKey(other.userAdsPreferenceKey),
      m_Life(std::make_shared<Orv_AdsGroupController*>(this))
{
}

// The token is cleared before any ad is destroyed, so an event raised during that work finds null
// and no listener is called on an object being torn down. After OnDestroy the handles are already
// empty and the rest does nothing.
Orv_AdsGroupController::~Orv_AdsGroupController()
{
    // Normally OnDestroy has let go of everything; a controller that never lived in a scene still
    // must not leave an SDK object behind.
    *m_Life = nullptr;
    if (m_Banner)
        std::exchange(m_Banner, nullptr)->Destroy();
    for (std::shared_ptr<FullScreenAd>& ad : m_Ads)
        if (ad)
            std::exchange(ad, nullptr)->Destroy();
    DestroyReplaced();
}

// Presents the same fields that the copy constructor copies: the settings reference, the callback
// lists and the preference key. The banner, the held ads and the token are runtime state and are
// left out.
void Orv_AdsGroupController::Describe(FieldVisitor& v)
{
    v("adsGroupSettings", adsGroupSettings);
    v("OnMobileAdsInitializedEvent", OnMobileAdsInitializedEvent);
    v("OnBannerAdLoadedEvent", OnBannerAdLoadedEvent);
    v("OnBannerAdFailedToLoadEvent", OnBannerAdFailedToLoadEvent);
    v("OnBannerAdClickedEvent", OnBannerAdClickedEvent);
    v("OnBannerAdClosedEvent", OnBannerAdClosedEvent);
    v("OnInterstitialAdLoadedEvent", OnInterstitialAdLoadedEvent);
    v("OnInterstitialAdFailedToLoadEvent", OnInterstitialAdFailedToLoadEvent);
    v("OnInterstitialAdOpenedEvent", OnInterstitialAdOpenedEvent);
    v("OnInterstitialAdFailedToShowEvent", OnInterstitialAdFailedToShowEvent);
    v("OnInterstitialAdClosedEvent", OnInterstitialAdClosedEvent);
    v("OnInterstitialAdClickedEvent", OnInterstitialAdClickedEvent);
    v("OnRewardedAdLoadedEvent", OnRewardedAdLoadedEvent);
    v("OnRewardedAdFailedToLoadEvent", OnRewardedAdFailedToLoadEvent);
    v("OnRewardedAdOpenedEvent", OnRewardedAdOpenedEvent);
    v("OnRewardedAdFailedToShowEvent", OnRewardedAdFailedToShowEvent);
    v("OnRewardedAdClosedEvent", OnRewardedAdClosedEvent);
    v("OnUserEarnedRewardEvent", OnUserEarnedRewardEvent);
    v("OnRewardedAdClickedEvent", OnRewardedAdClickedEvent);
    v("OnRewardedInterstitialAdLoadedEvent", OnRewardedInterstitialAdLoadedEvent);
    v("OnRewardedInterstitialAdFailedToLoadEvent", OnRewardedInterstitialAdFailedToLoadEvent);
    v("OnRewardedInterstitialAdOpenedEvent", OnRewardedInterstitialAdOpenedEvent);
    v("OnRewardedInterstitialAdFailedToShowEvent", OnRewardedInterstitialAdFailedToShowEvent);
    v("OnRewardedInterstitialAdClosedEvent", OnRewardedInterstitialAdClosedEvent);
    v("OnUserEarnedRewardFromRewardedInterstitialEvent", OnUserEarnedRewardFromRewardedInterstitialEvent);
    v("OnRewardedInterstitialAdClickedEvent", OnRewardedInterstitialAdClickedEvent);
    v("OnAppOpenAdLoadedEvent", OnAppOpenAdLoadedEvent);
    v("OnAppOpenAdFailedToLoadEvent", OnAppOpenAdFailedToLoadEvent);
    v("OnAppOpenAdOpenedEvent", OnAppOpenAdOpenedEvent);
    v("OnAppOpenAdFailedToShowEvent", OnAppOpenAdFailedToShowEvent);
    v("OnAppOpenAdClosedEvent", OnAppOpenAdClosedEvent);
    v("OnAppOpenAdClickedEvent", OnAppOpenAdClickedEvent);
    v("OnNativeAdLoadedEvent", OnNativeAdLoadedEvent);
    v("OnNativeAdFailedToLoadEvent", OnNativeAdFailedToLoadEvent);
    v("OnNativeAdClickedEvent", OnNativeAdClickedEvent);
    v("OnNativeAdImpressionEvent", OnNativeAdImpressionEvent);
    v("userAdsPreferenceKey", userAdsPreferenceKey);
}

// Looked up on each use, so the controller keeps no SDK pointer of its own.
AdsSdk& Orv_AdsGroupController::Sdk() const { return GetRuntime().Service<AdsSdkHost>().Sdk(); }

// Returns the slot itself, not a copy, so that callers can fill or empty it. The format must be a
// full-screen one, since Banner would yield the interstitial's slot.
std::shared_ptr<FullScreenAd>& Orv_AdsGroupController::Held(AdFormat format) { return m_Ads[IndexOf(format)]; }

// The pointer does not own the ad and must not be kept past the next load, close or destroy.
// Without the Banner check a query for the banner would answer with the interstitial.
const FullScreenAd* Orv_AdsGroupController::HeldAd(AdFormat format) const
{
    return format == AdFormat::Banner ? nullptr : m_Ads[IndexOf(format)].get();
}

// A missing group or banner asset counts as allowed. A full-screen load with no group therefore
// passes this gate and fails later, at the settings check, where it is reported through the
// failed-to-load list.
bool Orv_AdsGroupController::DeveloperAllowsAds() const
{
    const Orv_AdsGroupSettings* group = adsGroupSettings.Get();
    const OrvAdsSettings* banner = group != nullptr ? group->bannerSettings.Get() : nullptr;
    return banner == nullptr || banner->adsEnabled;
}

// The developer's switch is tested first, so when it is off the stored preference is not even
// read.
bool Orv_AdsGroupController::AreAdsEnabled() const { return DeveloperAllowsAds() && GetUserAdsPreference(); }

bool Orv_AdsGroupController::GetUserAdsPreference() const
{
    return ReadPreference(GetRuntime(), userAdsPreferenceKey);
}

// The preference is written before the ads are destroyed, so a listener that asks for a new
// interstitial or banner meanwhile meets the new value. Switching off also drops held rewarded
// ads, although their gate ignores the preference; they can be loaded again. Switching on loads
// nothing by itself: the caller must follow with InitializeAds or a load.
void Orv_AdsGroupController::SetUserAdsPreference(bool enabled)
{
    WritePreference(GetRuntime(), GetObject(), userAdsPreferenceKey, enabled);
    GetRuntime().GetLog().Info(std::string("[Orv Ads] Kullanıcı reklam tercihi güncellendi: ") +
                               (enabled ? "Açık" : "Kapalı"));
    if (!enabled)
        DestroyAllAds();
}

// Does not invoke OnBannerAdClosedEvent, unlike DestroyBannerAd. Loads still under way are
// untouched, and an ad they deliver later is adopted as usual.
void Orv_AdsGroupController::DestroyAllAds()
{
    Log& log = GetRuntime().GetLog();
    log.Info("[Orv Ads] Tüm reklamlar yok ediliyor...");
    if (m_Banner)
    {
        // The member is emptied before Destroy runs, so code that calls back into the controller
        // from there sees no banner instead of one half destroyed. The temporary keeps the object
        // alive until the call returns. The same pattern is used for the full-screen slots.
        std::exchange(m_Banner, nullptr)->Destroy();
        log.Info("[Orv Ads] Banner reklamı yok edildi.");
    }
    // Indexed by slot, so the order must match m_Ads: index 2 is the rewarded interstitial.
    static const char* const LINES[4] = {
        "[Orv Ads] Interstitial reklamı yok edildi.", "[Orv Ads] Rewarded reklamı yok edildi.",
        "[Orv Ads] Rewarded Interstitial reklamı yok edildi.", "[Orv Ads] App Open reklamı yok edildi."};
    for (std::size_t i = 0; i < m_Ads.size(); ++i)
    {
        if (!m_Ads[i])
            continue;
        std::exchange(m_Ads[i], nullptr)->Destroy();
        log.Info(LINES[i]);
    }
    DestroyReplaced();
}

void Orv_AdsGroupController::DestroyReplaced()
{
    // The whole list is swapped out before the loop. A Destroy that led back to Release would
    // otherwise erase from the vector being walked.
    for (std::shared_ptr<FullScreenAd>& ad : std::exchange(m_Replaced, {}))
        ad->Destroy();
}

// Runs from OnStart and may be called again, for instance after the player switches ads back on.
// The full gate applies here, so with the player's preference off the rewarded formats are not
// preloaded either, though an explicit load of them still passes.
void Orv_AdsGroupController::InitializeAds()
{
    if (!AreAdsEnabled())
    {
        GetRuntime().GetLog().Info("[Orv Ads] Reklamlar devre dışı, initialize edilmiyor.");
        return;
    }
    std::weak_ptr<Orv_AdsGroupController*> life = m_Life;
    Sdk().Initialize([life](const InitializationStatus&) {
        const auto self = life.lock();
        // Two separate cases: lock fails once the token itself is gone, while a null address means
        // teardown has run but something still holds the token, such as the controller between
        // OnDestroy and its destructor. Testing only the first would let callbacks into a
        // controller already torn down.
        if (!self || *self == nullptr)
            return;
        Orv_AdsGroupController& c = **self;
        c.GetRuntime().GetLog().Info("[Orv Ads] Reklam SDK'sı başlatıldı.");
        c.OnMobileAdsInitializedEvent.Invoke();
        if (*self == nullptr)
            return; // a listener destroyed the controller
        const Orv_AdsGroupSettings* group = c.adsGroupSettings.Get();
        if (group == nullptr)
            return;
        for (const AdFormat format : {AdFormat::Interstitial, AdFormat::Rewarded, AdFormat::RewardedInterstitial, AdFormat::AppOpen})
        {
            const Format& f = FormatOf(format);
            const OrvAdsSettings* settings = (group->*f.settings).Get();
            // Checked here so that a format which is absent or switched off is skipped in silence.
            // LoadFullScreen would log it, and for a missing asset would also report a failed load
            // to the scene.
            if (settings != nullptr && settings->*f.enabled)
                c.LoadFullScreen(format);
        }
    });
}

// The refusals differ in what the scene hears. A closed gate or a disabled format only logs, while
// missing settings or an empty unit ID also invoke the failed-to-load list. Past those checks the
// outcome arrives through the SDK's completion.
void Orv_AdsGroupController::LoadFullScreen(AdFormat format)
{
    const Format& f = FormatOf(format);
    Log& log = GetRuntime().GetLog();
    // The row chooses the gate. With the developer's switch on and the player's preference off,
    // Rewarded goes on and Interstitial stops here.
    if (!(f.developerGateOnly ? DeveloperAllowsAds() : AreAdsEnabled()))
    {
        log.Info(f.blockedOnLoad);
        return;
    }
    if (Held(format))
        log.Info(f.alreadyPresent); // not refused: the new ad replaces it when it arrives
    const Orv_AdsGroupSettings* group = adsGroupSettings.Get();
    const OrvAdsSettings* settings = group != nullptr ? (group->*f.settings).Get() : nullptr;
    if (settings == nullptr)
    {
        log.Error(f.settingsMissing);
        (this->*f.onFailedToLoad).Invoke();
        return;
    }
    if (!(settings->*f.enabled))
    {
        log.Info(f.disabled);
        return;
    }
    // Test mode wins even when a real ID is configured. Outside test mode an empty ID is an error,
    // with no fallback to the test unit such as the banner has.
    std::string unit = settings->testMode ? Sdk().TestUnit(format) : settings->*f.unitId;
    if (unit.empty())
    {
        log.Error(f.emptyId);
        (this->*f.onFailedToLoad).Invoke();
        return;
    }
    log.Info(f.loading + unit);
    std::weak_ptr<Orv_AdsGroupController*> life = m_Life;
    // The completion captures the token and the format by value, never `this`, because it may run
    // after the controller has gone. It looks its table row up again from the format.
    Sdk().Load(format, unit, AdRequest{},
               [life, format](std::shared_ptr<FullScreenAd> ad, const AdError* error) {
                   const auto self = life.lock();
                   if (!self || *self == nullptr)
                   {
                       // Nobody is left to hold it. Ads switched off since the request do not count:
                       // the completion is stored as any other.
                       if (ad)
                           ad->Destroy();
                       return;
                   }
                   Orv_AdsGroupController& c = **self;
                   // Counts as failed when there is an error or no ad. Without an error object the
                   // log line simply ends after its prefix, and an ad that came along with an
                   // error is destroyed, since nobody will hold it.
                   if (error != nullptr || ad == nullptr)
                   {
                       const Format& failed = FormatOf(format);
                       c.GetRuntime().GetLog().Error(failed.failedToLoad + (error != nullptr ? error->GetMessage() : std::string()));
                       if (ad)
                           ad->Destroy();
                       (c.*failed.onFailedToLoad).Invoke();
                       // The listener may have destroyed the controller, so the token is read
                       // again before `c` is used. The null argument empties the slot whatever it
                       // holds: if an earlier ad was still waiting there when this second load
                       // failed, it is destroyed too.
                       if (*self != nullptr)
                           c.Release(format, nullptr);
                       return;
                   }
                   c.Adopt(format, ad);
               });
}

// Puts a loaded ad into its slot, settles what happens to the one it displaces, wires the ad's
// events and only then announces it.
void Orv_AdsGroupController::Adopt(AdFormat format, const std::shared_ptr<FullScreenAd>& ad)
{
    const Format& f = FormatOf(format);
    std::shared_ptr<FullScreenAd>& held = Held(format);
    // The second test covers the same object being delivered twice: it must not be destroyed as
    // its own predecessor.
    if (held && held != ad)
    {
        // Replaced by the newer load. One on the screen still closes (and is destroyed then).
        std::shared_ptr<FullScreenAd> old = std::exchange(held, nullptr);
        // CanShowAd tells the cases apart: an ad that can still be shown has not been used and
        // goes at once. If A is on screen when B arrives, A cannot be shown again, so it moves to
        // m_Replaced and B takes the slot; when A closes, Release finds it there by address.
        if (old->CanShowAd())
            old->Destroy();
        else
            m_Replaced.push_back(std::move(old));
    }
    held = ad;
    // Subscribed before anyone hears of the ad, so a listener that shows it at once misses nothing.
    // The handlers know their ad by address only: holding it would keep it alive through its own events.
    std::weak_ptr<Orv_AdsGroupController*> life = m_Life;
    // Used only for comparing addresses in Release, never dereferenced, so it does no harm if the
    // ad has already gone.
    const FullScreenAd* own = ad.get();
    // Wraps a body into an event handler that checks the token first and then passes the
    // controller followed by the event's own arguments. One wrapper thus fits events with and
    // without an AdError. The locked token stays held while the body runs.
    const auto on = [life](auto&& body) {
        return [life, body](auto&&... args) {
            const auto self = life.lock();
            if (self && *self != nullptr)
                body(**self, args...);
        };
    };
    ad->OnAdFullScreenContentOpened.Add(on([&f](Orv_AdsGroupController& c) {
        c.GetRuntime().GetLog().Info(f.opened);
        (c.*f.onOpened).Invoke();
    }));
    // A show failure ends the ad's use just as a close does, so it is released here and a new load
    // is needed before the next show.
    ad->OnAdFullScreenContentFailed.Add(on([&f, format, own](Orv_AdsGroupController& c, const AdError& error) {
        c.GetRuntime().GetLog().Error(f.failedToShow + error.GetMessage());
        // The listener may destroy the controller, after which `c` cannot be used even to read
        // m_Life. This copy keeps the token readable, and a null in it means Release must be
        // skipped.
        const auto keep = c.m_Life;
        (c.*f.onFailedToShow).Invoke();
        if (*keep != nullptr)
            c.Release(format, own);
    }));
    // The listener runs before the release, so the closed ad is still in its slot meanwhile. A
    // listener that loads the next ad at once gets the "already present" log line, but the load
    // goes ahead, and Release then removes only the closed ad because it compares addresses.
    ad->OnAdFullScreenContentClosed.Add(on([&f, format, own](Orv_AdsGroupController& c) {
        c.GetRuntime().GetLog().Info(f.closed);
        const auto keep = c.m_Life;
        (c.*f.onClosed).Invoke();
        if (*keep != nullptr)
            c.Release(format, own);
    }));
    // A click leaves the ad in place; only closing or failing to show ends it.
    ad->OnAdClicked.Add(on([&f](Orv_AdsGroupController& c) {
        c.GetRuntime().GetLog().Info(f.clicked);
        (c.*f.onClicked).Invoke();
    }));
    // The announcement comes last because the listener may show the ad, load another or destroy
    // the controller; nothing after it touches the members.
    GetRuntime().GetLog().Info(f.loaded);
    (this->*f.onLoaded).Invoke();
}

// Looks in the slot first, then among the replaced ads. An ad already removed, say by
// DestroyAllAds from within its own closed listener, is found in neither place and nothing
// happens, so a repeated release does no second Destroy.
void Orv_AdsGroupController::Release(AdFormat format, const FullScreenAd* ad)
{
    std::shared_ptr<FullScreenAd>& held = Held(format);
    if (held && (ad == nullptr || held.get() == ad))
    {
        std::exchange(held, nullptr)->Destroy();
        return;
    }
    // A newer ad holds the place: only this handler's own ad goes.
    const auto replaced = std::find_if(m_Replaced.begin(), m_Replaced.end(),
                                       [ad](const std::shared_ptr<FullScreenAd>& r) { return r.get() == ad; });
    // A null argument means "whatever is in the slot" and must never pick a replaced ad, which may
    // still be on screen.
    if (ad != nullptr && replaced != m_Replaced.end())
    {
        // Moved out before the erase, so the ad survives until Destroy returns and the list is
        // already consistent if that call leads back here.
        std::shared_ptr<FullScreenAd> own = std::move(*replaced);
        m_Replaced.erase(replaced);
        own->Destroy();
    }
}

// Shows the held ad, or reports a failed show when there is none ready. The ad stays in its slot
// after Show; its closed or failed handler from Adopt empties it.
void Orv_AdsGroupController::ShowFullScreen(AdFormat format)
{
    const Format& f = FormatOf(format);
    Log& log = GetRuntime().GetLog();
    // Tested again although loading tested it, because an ad can arrive after the gate has closed.
    // A blocked show only logs and invokes no list, so callers cannot count on a callback in that
    // case.
    if (!(f.developerGateOnly ? DeveloperAllowsAds() : AreAdsEnabled()))
    {
        log.Info(f.blockedOnShow);
        return;
    }
    const std::shared_ptr<FullScreenAd>& held = Held(format);
    if (held && held->CanShowAd())
    {
        if (f.rewardEarned == nullptr)
        {
            held->Show();
            return;
        }
        std::weak_ptr<Orv_AdsGroupController*> life = m_Life;
        // The reward handler goes through the token like the others, and captures the table row by
        // reference, which is valid because the table is static.
        held->Show([life, &f](const AdReward& reward) {
            const auto self = life.lock();
            if (!self || *self == nullptr)
                return;
            Orv_AdsGroupController& c = **self;
            // The reward's type and amount go only into the log line. The callback list is invoked
            // without arguments, so a listener learns that a reward was earned but not how much.
            c.GetRuntime().GetLog().Info(FillTwo(f.rewardEarned, reward.type, ShortestNumber(reward.amount)));
            (c.*f.onReward).Invoke();
        });
        return;
    }
    // Covers both an empty slot and an ad that cannot be shown now. Invoking the failed-to-show
    // list lets a scene that waits for the ad to end carry on.
    log.Warning(f.notReady);
    (this->*f.onFailedToShow).Invoke();
}

void Orv_AdsGroupController::LoadInterstitialAd() { LoadFullScreen(AdFormat::Interstitial); }
void Orv_AdsGroupController::ShowInterstitialAd() { ShowFullScreen(AdFormat::Interstitial); }
void Orv_AdsGroupController::LoadRewardedAd() { LoadFullScreen(AdFormat::Rewarded); }
void Orv_AdsGroupController::ShowRewardedAd() { ShowFullScreen(AdFormat::Rewarded); }
void Orv_AdsGroupController::LoadRewardedInterstitialAd() { LoadFullScreen(AdFormat::RewardedInterstitial); }
void Orv_AdsGroupController::ShowRewardedInterstitialAd() { ShowFullScreen(AdFormat::RewardedInterstitial); }
void Orv_AdsGroupController::LoadAppOpenAd() { LoadFullScreen(AdFormat::AppOpen); }
void Orv_AdsGroupController::ShowAppOpenAd() { ShowFullScreen(AdFormat::AppOpen); }

// Falls back to the SDK's test unit when the asset is missing, is in test mode or has no ID, so
// the result is empty only when the SDK gives no test unit either.
std::string Orv_AdsGroupController::BannerUnit() const
{
    const Orv_AdsGroupSettings* group = adsGroupSettings.Get();
    const OrvAdsSettings* banner = group != nullptr ? group->bannerSettings.Get() : nullptr;
    std::string unit = banner == nullptr || banner->testMode || banner->bannerAdId.empty()
                           ? Sdk().TestUnit(AdFormat::Banner)
                           : banner->bannerAdId;
    if (unit.empty())
        GetRuntime().GetLog().Error(
            "Banner Ad Unit ID boş! Lütfen adsGroupSettings.bannerSettings.bannerAdId değerini kontrol edin.");
    return unit;
}

// Expects m_Banner to be empty: the assignment would drop an existing banner without calling
// Destroy, so both callers deal with it first. `fromLoad` changes only the log texts.
void Orv_AdsGroupController::MakeBanner(const std::string& unit, BannerPosition position, bool fromLoad)
{
    // If the SDK gives no banner, the handle stays empty and no callback is invoked.
    m_Banner = Sdk().CreateBanner(unit, AdSize::Banner(), position);
    if (!m_Banner)
        return;
    std::weak_ptr<Orv_AdsGroupController*> life = m_Life;
    m_Banner->OnBannerAdLoaded.Add([life, fromLoad] {
        if (const auto self = life.lock(); self && *self != nullptr)
        {
            (*self)->GetRuntime().GetLog().Info(fromLoad ? "Banner yüklendi (LoadBannerAd)." : "Banner reklam yüklendi.");
            (*self)->OnBannerAdLoadedEvent.Invoke();
        }
    });
    // Since the failed banner keeps its place, a later ShowBannerAd calls Show on it and requests
    // nothing new, whereas LoadBannerAd replaces it with a fresh request.
    m_Banner->OnBannerAdLoadFailed.Add([life, fromLoad](const AdError& error) {
        if (const auto self = life.lock(); self && *self != nullptr)
        {
            (*self)->GetRuntime().GetLog().Error(
                (fromLoad ? "Banner yüklenemedi (LoadBannerAd): " : "Banner reklam yüklenemedi: ") + error.GetMessage());
            (*self)->OnBannerAdFailedToLoadEvent.Invoke(); // a failed banner stays held
        }
    });
    m_Banner->OnAdClicked.Add([life, fromLoad] {
        if (const auto self = life.lock(); self && *self != nullptr)
        {
            (*self)->GetRuntime().GetLog().Info(fromLoad ? "Banner tıklandı (LoadBannerAd)." : "Banner reklam tıklandı.");
            (*self)->OnBannerAdClickedEvent.Invoke();
        }
    });
    // Requested only after the handlers are attached, so a result that comes back immediately is
    // still reported.
    m_Banner->LoadAd(AdRequest{});
}

// Shows the banner already held, or creates one and starts its load. The unit is resolved first in
// either case, so an empty unit also stops an existing banner from being shown again.
void Orv_AdsGroupController::ShowBannerAd()
{
    if (!AreAdsEnabled())
    {
        GetRuntime().GetLog().Info("[Orv Ads] Reklamlar devre dışı, Banner gösterilmiyor.");
        return;
    }
    const std::string unit = BannerUnit();
    if (unit.empty())
        return;
    const Orv_AdsGroupSettings* group = adsGroupSettings.Get();
    std::int32_t anchor = group != nullptr ? group->GetBannerPosition() : static_cast<std::int32_t>(BannerPosition::Bottom);
    // A number the SDK has no position for would put the banner nowhere: the bottom instead.
    if (anchor < static_cast<std::int32_t>(BannerPosition::Top) || anchor > static_cast<std::int32_t>(BannerPosition::Center))
        anchor = static_cast<std::int32_t>(BannerPosition::Bottom);
    // The position takes effect only at creation. A changed setting does not move an existing
    // banner; it must be destroyed and shown again.
    if (m_Banner)
    {
        m_Banner->Show();
        return;
    }
    MakeBanner(unit, static_cast<BannerPosition>(anchor), false);
}

// Starts afresh each time, placing the new banner at the bottom whatever position the group holds.
// The gate and the unit are checked before the old banner is destroyed, so a refused call leaves
// that one in place.
void Orv_AdsGroupController::LoadBannerAd()
{
    if (!AreAdsEnabled())
    {
        GetRuntime().GetLog().Info("[Orv Ads] Reklamlar devre dışı, Banner yüklenmiyor.");
        return;
    }
    const std::string unit = BannerUnit();
    if (unit.empty())
        return;
    if (m_Banner)
        std::exchange(m_Banner, nullptr)->Destroy();
    MakeBanner(unit, BannerPosition::Bottom, true);
}

// The only place that invokes OnBannerAdClosedEvent; replacing the banner in LoadBannerAd or
// dropping it in DestroyAllAds does not. The handle is already empty when the listener runs, so it
// may create a new banner.
void Orv_AdsGroupController::DestroyBannerAd()
{
    if (!m_Banner)
    {
        GetRuntime().GetLog().Warning("Banner reklamı zaten yok veya yüklenmemiş.");
        return;
    }
    std::exchange(m_Banner, nullptr)->Destroy();
    GetRuntime().GetLog().Info("Banner reklamı yok edildi.");
    OnBannerAdClosedEvent.Invoke();
}

void Orv_AdsGroupController::ShowNativeAd()
{
    if (!AreAdsEnabled())
    {
        GetRuntime().GetLog().Info("[Orv Ads] Reklamlar devre dışı, Native gösterilmiyor.");
        return;
    }
    GetRuntime().GetLog().Error("[Orv Ads] Native reklam türleri bu derlemede bulunamadı. Lütfen reklam SDK'sının "
                                "kurulumunu ve sürümünü doğrulayın.");
    OnNativeAdFailedToLoadEvent.Invoke();
}

void Orv_AdsGroupController::DestroyNativeAd()
{
    GetRuntime().GetLog().Info("DestroyNativeAd çağrıldı. Eğer bir native reklam nesnesi varsa burada yok edilmeli.");
}

// The token is cleared last here, unlike in the destructor: the object is still whole, so
// listeners hear of the banner closing and of anything the ads raise while being destroyed.
// Afterwards every pending completion finds null and destroys the ad it brings.
void Orv_AdsGroupController::OnDestroy()
{
    DestroyBannerAd();
    for (std::shared_ptr<FullScreenAd>& ad : m_Ads)
        if (ad)
            std::exchange(ad, nullptr)->Destroy();
    DestroyReplaced();
    DestroyNativeAd();
    *m_Life = nullptr;
}

} // namespace vigil::game
