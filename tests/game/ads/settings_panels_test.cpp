/*
 * Drives the ad and audio settings through their toggles and checks what comes out: stored
 * preferences, listener volume and music mute, the live banner and the log. A fixture holds the
 * scene objects, its builder function adds the components under test and wires them to the
 * toggles, and a test then runs a frame so that they take up the stored settings. Stored values
 * therefore have to be in place before that frame. The panel and the audio applier can listen to
 * the same toggles, so some tests check which of them reacts to a switch.
 */
#include "AdsWorld.h"

#include "game/ads/AdsSettingsUI.h"
#include "game/ads/AudioSettingsApplier.h"
#include "game/ads/GameAdsManager.h"
#include "game/ads/SimpleSettingsPanel.h"
#include "platform/audio/AudioListener.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"

#include <algorithm>
#include <optional>
#include <string>

namespace vigil::game
{
namespace
{

// The initialisers run in declaration order, so scene has to come before the objects made from it,
// and panelObject before closeButton, which takes its address as parent. The toggles live as long
// as the fixture, while the panel and the ad components are made by Panel() and can be replaced
// within one test.
struct Panels : testing_support::AdsWorld
{
    Scene& scene = runtime.GetScene();
    SceneObject& panelObject = scene.CreateObject("Panel");
    Toggle& adsToggle = scene.CreateObject("AdsToggle").AddComponent<Toggle>();
    Toggle& soundToggle = scene.CreateObject("SoundToggle").AddComponent<Toggle>();
    Toggle& musicToggle = scene.CreateObject("MusicToggle").AddComponent<Toggle>();
    Button& closeButton = scene.CreateObject("Close", &panelObject).AddComponent<Button>();
    // Both pointers stay null until Panel(), or UI() in the derived fixture, has run. A further
    // call overwrites them, so the loops below destroy the old pair first.
    Orv_AdsGroupController* controller = nullptr;
    GameAdsManager* manager = nullptr;

    SimpleSettingsPanel& Panel()
    {
        controller = &Controller();
        manager = &adsObject.AddComponent<GameAdsManager>();
        // Five seconds are 50 of the 0.1 s steps that Frames() takes; the frame counts in the
        // reload tests are measured against this.
        manager->bannerAutoReloadDelay = 5.0f;
        auto& panel = scene.CreateObject("Menu").AddComponent<SimpleSettingsPanel>();
        panel.settingsPanel = &panelObject;
        panel.adsToggle = &adsToggle;
        panel.soundToggle = &soundToggle;
        panel.musicToggle = &musicToggle;
        panel.closeButton = &closeButton;
        return panel;
    }
    void Frames(int count)
    {
        for (int i = 0; i < count; ++i)
            runtime.Advance(0.1);
    }
    // Counts log entries that contain the text, not changes to the store; an entry holding it
    // twice counts once. Entries from earlier steps count too unless the log was cleared.
    std::size_t Writes(const std::string& key)
    {
        return static_cast<std::size_t>(std::count_if(log.Entries().begin(), log.Entries().end(), [&key](const auto& e) {
            return e.text.find(key) != std::string::npos;
        }));
    }
};

TEST_F(Panels, TheStoredSettingsReachTheTogglesAndOnlyAChangedSoundToggleIsHeard)
{
    struct Case
    {
        const char* what;
        // An empty optional leaves the key out of the store, which has to read as on.
        std::optional<std::int32_t> storedSound, storedMusic;
        bool soundToggleStarts, musicToggleStarts;
        bool musicMutedBefore; // the panel never touches it
        float volume;          // 0.5: left as it was
        bool soundWritten, musicWritten; // a toggle that had to change ran its handler
    };
    // The volume moves only in rows where the sound toggle has to change. With 0 stored and the
    // toggle on, the switch to off runs the handler and 0.5 becomes 0; with the toggle already off
    // nothing is notified and 0.5 stays, although sound is stored as off.
    const Case cases[] = {
        {"first start", std::nullopt, std::nullopt, true, true, true, 0.5f, false, false},
        {"sound toggle off in the scene", std::nullopt, std::nullopt, false, true, false, 1.0f, true, false},
        {"sound stored off, toggle on", 0, std::nullopt, true, true, false, 0.0f, true, false},
        {"sound stored off, toggle already off", 0, std::nullopt, false, true, false, 0.5f, false, false},
        {"music stored off, toggle on", std::nullopt, 0, true, true, false, 0.5f, false, true},
        {"music stored on, toggle off", std::nullopt, std::nullopt, true, false, true, 0.5f, false, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Prefs().DeleteAll();
        if (c.storedSound)
            Prefs().SetInt("sound_enabled", *c.storedSound);
        if (c.storedMusic)
            Prefs().SetInt("music_enabled", *c.storedMusic);
        // 0.5 is neither the on nor the off volume, so an untouched listener can be told from one
        // that was set.
        AudioListener::SetVolume(runtime, 0.5f);
        AudioListener::SetMusicMuted(runtime, c.musicMutedBefore);
        soundToggle.SetIsOnWithoutNotify(c.soundToggleStarts);
        musicToggle.SetIsOnWithoutNotify(c.musicToggleStarts);
        // Cleared after the setup, so that the counts below cover just what the panel does from
        // here on.
        log.Clear();
        SimpleSettingsPanel& panel = Panel();
        Frames(1);
        EXPECT_FALSE(panelObject.IsActiveSelf());
        EXPECT_TRUE(adsToggle.IsOn());
        // An empty optional compares unequal to 0, so a missing key expects the toggle on, and a
        // stored 0 expects it off.
        EXPECT_EQ(soundToggle.IsOn(), c.storedSound != 0);
        EXPECT_EQ(musicToggle.IsOn(), c.storedMusic != 0);
        EXPECT_FLOAT_EQ(AudioListener::GetVolume(runtime), c.volume);
        EXPECT_EQ(AudioListener::IsMusicMuted(runtime), c.musicMutedBefore);
        EXPECT_EQ(Writes("[SettingsPanel] Ses efektleri") == 1, c.soundWritten);
        EXPECT_EQ(Writes("[SettingsPanel] Müzik") == 1, c.musicWritten);
        EXPECT_EQ(Prefs().GetInt("sound_enabled", 1), c.storedSound.value_or(1));
        EXPECT_EQ(Prefs().GetInt("music_enabled", 1), c.storedMusic.value_or(1));
        // The toggles and adsObject serve all rows, so the panel goes with its whole object but
        // the controller and manager are removed as components. The frame afterwards separates
        // this row from the next Panel() call.
        scene.Destroy(panel.GetObject());
        scene.Destroy(*controller);
        scene.Destroy(*manager);
        Frames(1);
    }
}

TEST_F(Panels, SwitchingAdsOffInThePanelHidesTheBannerAndStopsItsReloads)
{
    SimpleSettingsPanel& panel = Panel();
    Frames(1);
    // The SDK has to finish initialising before its loads are completed; 21 frames then give 2.1 s
    // for the banner to appear. The two ASSERTs stop the test if it did not, because the later
    // checks that it vanishes would prove nothing.
    sdk->CompleteInitialization();
    sdk->CompleteAllLoads();
    Frames(21);
    ASSERT_TRUE(controller->HasBanner());
    ASSERT_TRUE(manager->IsBannerReloadRunning());

    panel.OpenSettings();
    EXPECT_TRUE(panelObject.IsActiveSelf());
    // SetIsOn notifies the listeners, unlike SetIsOnWithoutNotify. No frame runs before the
    // checks, so the banner and the loop have to stop within this call.
    adsToggle.SetIsOn(false);
    EXPECT_FALSE(controller->HasBanner());
    EXPECT_FALSE(manager->IsBannerReloadRunning());
    EXPECT_EQ(sdk->liveAds + sdk->liveBanners, 0);
    EXPECT_TRUE(Logged("[SettingsPanel] Reklamlar kapatıldı"));
    EXPECT_TRUE(closeButton.Click());
    EXPECT_FALSE(panelObject.IsActiveSelf());

    panel.OpenSettings(); // reloads the toggles from the store
    EXPECT_FALSE(adsToggle.IsOn());
    adsToggle.SetIsOn(true);
    EXPECT_TRUE(controller->HasBanner()); // shown again: the manager shows the banner on start
    EXPECT_TRUE(manager->IsBannerReloadRunning());
    EXPECT_TRUE(Logged("[SettingsPanel] Reklamlar açıldı"));

    // The flag is read at each switch and not remembered from the start: with it cleared, the same
    // off and on no longer brings the banner back.
    manager->showBannerOnStart = false;
    adsToggle.SetIsOn(false);
    adsToggle.SetIsOn(true);
    EXPECT_FALSE(controller->HasBanner());
}

TEST_F(Panels, ResetPutsEverythingBackOn)
{
    SimpleSettingsPanel& panel = Panel();
    Frames(1);
    // All three go off first, so the reset has to change each of them; a toggle still on would
    // pass without it.
    adsToggle.SetIsOn(false);
    soundToggle.SetIsOn(false);
    musicToggle.SetIsOn(false);
    EXPECT_FLOAT_EQ(AudioListener::GetVolume(runtime), 0.0f);
    EXPECT_EQ(Prefs().GetInt("music_enabled"), 0);
    panel.ResetToDefaults();
    EXPECT_TRUE(adsToggle.IsOn() && soundToggle.IsOn() && musicToggle.IsOn());
    EXPECT_TRUE(controller->GetUserAdsPreference());
    EXPECT_EQ(Prefs().GetInt("sound_enabled"), 1);
    EXPECT_EQ(Prefs().GetInt("music_enabled"), 1);
    EXPECT_FLOAT_EQ(AudioListener::GetVolume(runtime), 1.0f);
    EXPECT_TRUE(Logged("[SettingsPanel] Ayarlar varsayılana döndürüldü."));
    log.Clear();
    panel.ShowAdStatus();
    // Both lines are expected in one log entry, joined by the line break.
    EXPECT_TRUE(Logged("[SettingsPanel] Reklamlar: AÇIK\nKullanıcı Tercihi: AÇIK"));
}

// Borrows the scene and toggles of Panels but calls UI() in place of Panel(), so no
// SimpleSettingsPanel listens to the ads toggle here.
struct AdsToggleUI : Panels
{
    Text& status = scene.CreateObject("Status").AddComponent<Text>();

    AdsSettingsUI& UI()
    {
        controller = &Controller();
        manager = &adsObject.AddComponent<GameAdsManager>();
        manager->bannerAutoReloadDelay = 5.0f;
        auto& ui = scene.CreateObject("AdsMenu").AddComponent<AdsSettingsUI>();
        ui.adsToggle = &adsToggle;
        ui.statusText = &status;
        return ui;
    }
};

TEST_F(AdsToggleUI, TheLabelFollowsTheSwitchAndTheReloadLoopOutlivesIt)
{
    // Stored before UI() builds the component, so that off is the first state the label has to
    // show.
    StorePreference(0);
    AdsSettingsUI& ui = UI();
    Frames(1);
    EXPECT_FALSE(adsToggle.IsOn());
    EXPECT_EQ(status.m_Text, "Reklamlar: Kapalı");
    EXPECT_EQ(status.m_Color, (Rgba{1, 0, 0, 1}));
    EXPECT_EQ(Writes("Kullanıcı reklam tercihi güncellendi"), 0u); // the first state is not written back

    adsToggle.SetIsOn(true);
    EXPECT_EQ(status.m_Text, "Reklamlar: Açık");
    EXPECT_EQ(status.m_Color, (Rgba{0, 1, 0, 1}));
    EXPECT_TRUE(Logged("[AdsSettingsUI] Kullanıcı reklam tercihini değiştirdi: Açık"));
    // Switching ads on does not start the reload loop here, so the test asks the manager for the
    // banner itself.
    manager->ShowBanner();
    ASSERT_TRUE(manager->IsBannerReloadRunning());

    adsToggle.SetIsOn(false); // the manager is not told: its loop keeps running, idle
    EXPECT_FALSE(controller->HasBanner());
    // 60 frames are 6 s, longer than the 5 s delay, so a reload pass comes due while ads are off
    // and must not bring the banner back.
    Frames(60);
    EXPECT_TRUE(manager->IsBannerReloadRunning());
    EXPECT_FALSE(controller->HasBanner());
    adsToggle.SetIsOn(true);
    // 51 frames are 5.1 s, just over one full delay, so a pass falls into this stretch wherever
    // the loop stood when ads came back on.
    Frames(51);
    EXPECT_TRUE(controller->HasBanner()); // brought back by the first pass after

    log.Clear();
    ui.ResetToDefault(); // the toggle is on already: one preference change, from the reset
    EXPECT_EQ(Writes("Kullanıcı reklam tercihi güncellendi"), 1u);
    EXPECT_TRUE(Logged("[AdsSettingsUI] Reklam ayarları varsayılana döndürüldü."));
    log.Clear();
    ui.CheckCurrentAdStatus();
    EXPECT_TRUE(Logged("[AdsSettingsUI] Genel Reklam Durumu: Açık"));
    EXPECT_TRUE(Logged("[AdsSettingsUI] Kullanıcı Tercihi: Açık"));
}

struct AudioApplier : Panels
{
    // The caller supplies the object, so a test can decide when the applier is added relative to
    // the panel and can destroy it separately.
    AudioSettingsApplier& Applier(SceneObject& on)
    {
        auto& applier = on.AddComponent<AudioSettingsApplier>();
        applier.soundToggle = &soundToggle;
        applier.musicToggle = &musicToggle;
        return applier;
    }
};

TEST_F(AudioApplier, TheStoredSettingsAreHeardFromTheFirstFrameWhateverTheTogglesShow)
{
    struct Case
    {
        const char* what;
        std::optional<std::int32_t> stored; // both keys
        bool togglesStart;
        float volume;
        bool musicMuted;
    };
    // In the second row no toggle has to change, yet the volume must go from 0.5 to 0 and the
    // music must be muted: the applier works from the store and does not wait for a notification.
    const Case cases[] = {
        {"nothing stored", std::nullopt, true, 1.0f, false},
        {"stored off, toggles already off", 0, false, 0.0f, true},
        {"stored on, toggles already on", 1, true, 1.0f, false},
        {"stored 2 reads as off", 2, false, 0.0f, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Prefs().DeleteAll();
        if (c.stored)
        {
            Prefs().SetInt("sound_enabled", *c.stored);
            Prefs().SetInt("music_enabled", *c.stored);
        }
        AudioListener::SetVolume(runtime, 0.5f);
        // Starts at the opposite of what the row expects, so the check passes only if something
        // sets the flag.
        AudioListener::SetMusicMuted(runtime, !c.musicMuted);
        soundToggle.SetIsOnWithoutNotify(c.togglesStart);
        musicToggle.SetIsOnWithoutNotify(c.togglesStart);
        SimpleSettingsPanel& panel = Panel();
        AudioSettingsApplier& applier = Applier(scene.CreateObject("Audio"));
        Frames(1);
        EXPECT_FLOAT_EQ(AudioListener::GetVolume(runtime), c.volume);
        EXPECT_EQ(AudioListener::IsMusicMuted(runtime), c.musicMuted);
        scene.Destroy(applier.GetObject());
        scene.Destroy(panel.GetObject());
        scene.Destroy(*controller);
        scene.Destroy(*manager);
        Frames(1);
    }
}

TEST_F(AudioApplier, WhatIsHeardFollowsTheTogglesWhicheverListensFirst)
{
    for (const bool applierFirst : {true, false})
    {
        SCOPED_TRACE(applierFirst ? "the applier starts before the panel" : "the panel starts first");
        Prefs().DeleteAll();
        soundToggle.SetIsOnWithoutNotify(true);
        musicToggle.SetIsOnWithoutNotify(true);
        SceneObject& audio = scene.CreateObject("Audio");
        // Null in the second round, where the applier is added after Panel(). Both components
        // still meet the same first frame, so only their order differs.
        AudioSettingsApplier* applier = applierFirst ? &Applier(audio) : nullptr;
        SimpleSettingsPanel& panel = Panel();
        if (applier == nullptr)
            applier = &Applier(audio);
        Frames(1);
        musicToggle.SetIsOn(false);
        EXPECT_TRUE(AudioListener::IsMusicMuted(runtime));
        EXPECT_EQ(Prefs().GetInt("music_enabled"), 0); // stored by the panel
        soundToggle.SetIsOn(false);
        EXPECT_FLOAT_EQ(AudioListener::GetVolume(runtime), 0.0f);
        musicToggle.SetIsOn(true);
        EXPECT_FALSE(AudioListener::IsMusicMuted(runtime));

        applier->SetEnabled(false); // deaf while off
        // The panel still stores this switch but leaves the mute flag alone, so the flag stays
        // false until the applier is enabled again and reads the 0.
        musicToggle.SetIsOn(false);
        EXPECT_FALSE(AudioListener::IsMusicMuted(runtime));
        applier->SetEnabled(true); // catches up with the store
        EXPECT_TRUE(AudioListener::IsMusicMuted(runtime));
        EXPECT_FLOAT_EQ(AudioListener::GetVolume(runtime), 0.0f);

        panel.ResetToDefaults();
        EXPECT_FALSE(AudioListener::IsMusicMuted(runtime));
        EXPECT_FLOAT_EQ(AudioListener::GetVolume(runtime), 1.0f);
        // The applier goes while the panel and the toggles live on, so the next switch still has a
        // listener that stores it but none that mutes the music.
        scene.Destroy(audio);
        Frames(1);
        musicToggle.SetIsOn(false); // the applier is gone: nothing follows
        EXPECT_FALSE(AudioListener::IsMusicMuted(runtime));
        scene.Destroy(panel.GetObject());
        scene.Destroy(*controller);
        scene.Destroy(*manager);
        Frames(1);
    }
}

} // namespace
} // namespace vigil::game
