/*
 * Tests two settings screens on top of the ads controller. On the first frame a screen copies the
 * stored values to its toggles, and from then on a toggle that changes runs the screen's handler.
 * The full panel also handles sound and music and tells the ads manager about the ads switch; the
 * smaller screen changes the preference and its label, and leaves the manager uninformed. The
 * difference shows in the banner reload loop, which the first one stops and the second one leaves
 * running.
 */
#include "AdsWorld.h"

#include "game/ads/AdsSettingsUI.h"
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

struct Panels : testing_support::AdsWorld
{
    // The order of these members matters: the toggles are created through `scene`, and the close
    // button is made a child of `panelObject`.
    Scene& scene = runtime.GetScene();
    SceneObject& panelObject = scene.CreateObject("Panel");
    Toggle& adsToggle = scene.CreateObject("AdsToggle").AddComponent<Toggle>();
    Toggle& soundToggle = scene.CreateObject("SoundToggle").AddComponent<Toggle>();
    Toggle& musicToggle = scene.CreateObject("MusicToggle").AddComponent<Toggle>();
    Button& closeButton = scene.CreateObject("Close", &panelObject).AddComponent<Button>();
    Orv_AdsGroupController* controller = nullptr;
    GameAdsManager* manager = nullptr;

    // Wires the panel but runs no frame, so a test can still change things before the stored
    // settings are applied.
    SimpleSettingsPanel& Panel()
    {
        controller = &Controller();
        manager = &adsObject.AddComponent<GameAdsManager>();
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
    // Counts the log entries that contain the text; it does not look into the preferences store.
    std::size_t Writes(const std::string& key)
    {
        return static_cast<std::size_t>(std::count_if(log.Entries().begin(), log.Entries().end(), [&key](const auto& e) {
            return e.text.find(key) != std::string::npos;
        }));
    }
};

TEST_F(Panels, TheStoredSettingsReachTheTogglesAndWhatIsHeard)
{
    struct Case
    {
        const char* what;
        std::optional<std::int32_t> storedSound, storedMusic;
        bool soundToggleStarts;
        float volume;
        bool musicMuted;
        bool soundWritten; // a toggle that had to change ran its handler
    };
    // The handler runs when the toggle has to move. With nothing stored the setting is on, so a
    // toggle that starts off moves and logs. In the last case it already matches the stored 0 and
    // stays silent, yet the volume must still drop to 0.
    const Case cases[] = {
        {"first start", std::nullopt, std::nullopt, true, 1.0f, false, false},
        {"toggle off in the scene", std::nullopt, std::nullopt, false, 1.0f, false, true},
        {"sound stored off, toggle on", 0, std::nullopt, true, 0.0f, false, true},
        {"sound stored off, toggle already off", 0, 0, false, 0.0f, true, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Prefs().DeleteAll();
        if (c.storedSound)
            Prefs().SetInt("sound_enabled", *c.storedSound);
        if (c.storedMusic)
            Prefs().SetInt("music_enabled", *c.storedMusic);
        // Starts from wrong values on purpose: 0.5 matches none of the expected volumes and the
        // mute is reversed, so the checks pass only if the panel sets both.
        AudioListener::SetVolume(runtime, 0.5f);
        AudioListener::SetMusicMuted(runtime, !c.musicMuted);
        soundToggle.SetIsOnWithoutNotify(c.soundToggleStarts);
        // An empty optional compares unequal to 0, so the toggle starts on unless a 0 is stored.
        musicToggle.SetIsOnWithoutNotify(c.storedMusic != 0);
        log.Clear();
        SimpleSettingsPanel& panel = Panel();
        Frames(1);
        EXPECT_FALSE(panelObject.IsActiveSelf());
        EXPECT_TRUE(adsToggle.IsOn());
        EXPECT_EQ(soundToggle.IsOn(), c.volume == 1.0f);
        EXPECT_FLOAT_EQ(AudioListener::GetVolume(runtime), c.volume);
        EXPECT_EQ(AudioListener::IsMusicMuted(runtime), c.musicMuted);
        EXPECT_EQ(Writes("[SettingsPanel] Ses efektleri") == 1, c.soundWritten);
        // Otherwise the next pass would have two panels listening to the same toggles. The frame
        // after it carries out the destruction.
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
    sdk->CompleteInitialization();
    sdk->CompleteAllLoads();
    // Takes the clock past the two seconds after which the banner appears and its reload loop
    // starts.
    Frames(21);
    ASSERT_TRUE(controller->HasBanner());
    ASSERT_TRUE(manager->IsBannerReloadRunning());

    panel.OpenSettings();
    EXPECT_TRUE(panelObject.IsActiveSelf());
    // This setter notifies, so it acts like a tap by the player, and the whole effect is there
    // before the next frame.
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

    // Switching ads back on respects this option: permission returns, but no banner appears.
    manager->showBannerOnStart = false;
    adsToggle.SetIsOn(false);
    adsToggle.SetIsOn(true);
    EXPECT_FALSE(controller->HasBanner());
}

TEST_F(Panels, ResetPutsEverythingBackOn)
{
    SimpleSettingsPanel& panel = Panel();
    Frames(1);
    // Moves all three settings away from their defaults, so the reset has something to undo in the
    // toggles, the store and the sound.
    adsToggle.SetIsOn(false);
    soundToggle.SetIsOn(false);
    musicToggle.SetIsOn(false);
    EXPECT_TRUE(AudioListener::IsMusicMuted(runtime));
    panel.ResetToDefaults();
    EXPECT_TRUE(adsToggle.IsOn() && soundToggle.IsOn() && musicToggle.IsOn());
    EXPECT_TRUE(controller->GetUserAdsPreference());
    EXPECT_EQ(Prefs().GetInt("sound_enabled"), 1);
    EXPECT_EQ(Prefs().GetInt("music_enabled"), 1);
    EXPECT_FLOAT_EQ(AudioListener::GetVolume(runtime), 1.0f);
    EXPECT_FALSE(AudioListener::IsMusicMuted(runtime));
    EXPECT_TRUE(Logged("[SettingsPanel] Ayarlar varsayılana döndürüldü."));
    // The status has to come from the next call alone; it is one entry with a line break inside.
    log.Clear();
    panel.ShowAdStatus();
    EXPECT_TRUE(Logged("[SettingsPanel] Reklamlar: AÇIK\nKullanıcı Tercihi: AÇIK"));
}

// Borrows the objects of the panel tests but builds the smaller screen through `UI` in place of
// `Panel`.
struct AdsToggleUI : Panels
{
    Text& status = scene.CreateObject("Status").AddComponent<Text>();

    // The manager sits in the scene, but `ui` is given just a toggle and a label.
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
    // Stored before the first frame, so the screen starts from "off" and has to move the toggle
    // and colour the label by itself.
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
    // Starts the reload loop with its 5 s delay; switching the preference on had not done so.
    manager->ShowBanner();
    ASSERT_TRUE(manager->IsBannerReloadRunning());

    adsToggle.SetIsOn(false); // the manager is not told: its loop keeps running, idle
    EXPECT_FALSE(controller->HasBanner());
    // Six seconds include a pass of the 5 s loop, which finds ads off, makes no banner and goes on
    // waiting.
    Frames(60);
    EXPECT_TRUE(manager->IsBannerReloadRunning());
    EXPECT_FALSE(controller->HasBanner());
    adsToggle.SetIsOn(true);
    // 5.1 s are longer than a full period, so a pass falls inside them wherever the loop stood
    // when ads came back on.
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

} // namespace
} // namespace vigil::game
