/*
 * Runs the ad instructions and conditions against a real controller on the fake SDK and checks the
 * stored preference, the banners and the exact log lines. Instructions are started as routines on
 * a runner object, while conditions are asked directly through Check. Neither needs a frame to
 * pass. The nodes find the controller through an object reference, so tests also point them at
 * nothing or at an object without the component.
 */
#include "AdsWorld.h"

#include "game/ads/AdNodes.h"
#include "platform/scripting/BuiltinSources.h"

namespace vigil::game
{
namespace
{

struct AdNodes : testing_support::AdsWorld
{
    SceneObject& runner = runtime.GetScene().CreateObject("Runner");
    SceneObject& empty = runtime.GetScene().CreateObject("Empty");
    // The runner has no controller of its own, so a node that looked there instead of at its
    // reference would fail.
    ScriptArgs args{runtime, &runner, &runner};

    void Run(InstructionNode& node)
    {
        // No frame is advanced, so a node that waited for something would still be running at the
        // next line.
        const RoutineId id = runtime.GetRoutines().Start(node.Run(args), &runner);
        EXPECT_FALSE(runtime.GetRoutines().IsRunning(id)); // every ad node completes at once
    }
};

TEST_F(AdNodes, ToggleFlipsTheStoredPreference)
{
    auto& controller = Controller();
    struct Case
    {
        std::int32_t stored;
        bool after;
        const char* line;
    };
    // Only 1 counts as enabled: a stored 7 is read as off, so toggling it switches the ads on.
    for (const Case c : {Case{1, false, "[ORV Ads Instruction] Ads toggled to disabled"},
                         Case{0, true, "[ORV Ads Instruction] Ads toggled to enabled"},
                         Case{7, true, "[ORV Ads Instruction] Ads toggled to enabled"}})
    {
        SCOPED_TRACE(c.stored);
        // The banner is created while ads are allowed, before the case writes its own value, so
        // the check further down can tell whether the toggle destroyed it.
        controller.ShowBannerAd();
        StorePreference(c.stored);
        InstructionAdsToggle toggle;
        toggle.m_AdsController = ObjectReference(&adsObject);
        Run(toggle);
        EXPECT_EQ(controller.GetUserAdsPreference(), c.after);
        EXPECT_TRUE(Logged(c.line));
        EXPECT_EQ(controller.HasBanner(), c.after); // switching off destroyed it
        // Puts the preference back on so that the next round can create its banner.
        if (!c.after)
            StorePreference(1);
    }
}

TEST_F(AdNodes, AMissingControllerIsLoggedAndTheConditionsAnswerDifferently)
{
    // With the preference off, the true answer below can only come from the missing controller.
    StorePreference(0);
    struct Case
    {
        SceneObject* object;
        const char* line;
    };
    for (const Case c : {Case{nullptr, "[ORV Ads Condition] Ads controller object is not assigned."},
                         Case{&empty, "[ORV Ads Condition] Orv_AdsGroupController component not found on Empty"}})
    {
        SCOPED_TRACE(c.line);
        ConditionAdsEnabled enabled;
        ConditionUserAdsPreference preference;
        enabled.m_AdsController = preference.m_AdsController = ObjectReference(c.object);
        // Cleared per case, so the count of two errors is one from each condition.
        log.Clear();
        EXPECT_FALSE(enabled.Check(args));
        EXPECT_TRUE(preference.Check(args)); // true although the stored preference is off
        EXPECT_EQ(log.Count(LogLevel::Error), 2u);
        EXPECT_TRUE(Logged(c.line));
    }
    InstructionAdsDisable disable; // unassigned: logs and completes
    Run(disable);
    EXPECT_TRUE(Logged("[ORV Ads Instruction] Ads controller object is not assigned."));
}

TEST_F(AdNodes, SettingThePreferenceFromTheNodes)
{
    auto& controller = Controller();
    ConditionUserAdsPreference preference;
    preference.m_AdsController = ObjectReference(&adsObject);
    InstructionAdsDisable disable;
    disable.m_AdsController = ObjectReference(&adsObject);
    Run(disable);
    EXPECT_FALSE(preference.Check(args));
    EXPECT_TRUE(Logged("[ORV Ads Instruction] Ads disabled and active ads destroyed"));
    InstructionAdsEnable enable;
    enable.m_AdsController = ObjectReference(&adsObject);
    Run(enable);
    EXPECT_TRUE(controller.AreAdsEnabled());
    InstructionAdsSetEnabled set;
    // This node takes its direction from a bool source, where the two before it have theirs built
    // in.
    set.m_AdsController = ObjectReference(&adsObject);
    set.m_Enabled = ConstantBool(false);
    Run(set);
    EXPECT_FALSE(controller.GetUserAdsPreference());
    EXPECT_TRUE(Logged("[ORV Ads Instruction] Ads disabled by user preference"));
    EXPECT_EQ(set.Title(), "Set Ads Enabled/Disabled");
    EXPECT_EQ(set.TypeTitle(), "Set Ads State");
}

TEST_F(AdNodes, ShowBannerRecreatesTheBannerEachTime)
{
    Controller();
    InstructionShowBannerAd show;
    show.orvAdsGroupControllerObject = &adsObject;
    Run(show);
    Run(show);
    ASSERT_EQ(sdk->banners.size(), 2u);
    // Either sign will do: the old banner was released, or it is still held somewhere but marked
    // destroyed.
    EXPECT_TRUE(sdk->banners[0].expired() || sdk->banners[0].lock()->destroyed);
    EXPECT_EQ(sdk->LastBanner()->shows, 1);
    EXPECT_EQ(sdk->LastBanner()->position, BannerPosition::Bottom);
    // The live count falls in Destroy alone, so one live banner out of two proves that the first
    // was destroyed and not merely dropped.
    EXPECT_EQ(sdk->liveBanners, 1);

    InstructionShowInterstitialAd interstitialNode; // unassigned, then on an object without a controller
    Run(interstitialNode);
    EXPECT_TRUE(Logged("Orv_AdsGroupController nesnesi atanmamış!"));
    interstitialNode.adsControllerObject = &empty;
    Run(interstitialNode);
    EXPECT_TRUE(Logged("Orv_AdsGroupController component'i bulunamadı!"));
    // The macro is a string literal that the compiler joins with its neighbours, so the title
    // follows the SDK name it is built with.
    EXPECT_EQ(show.TypeTitle(), "Show Banner Ad (" VIGIL_ADS_SDK_NAME ")");
}

TEST_F(AdNodes, SetAdUserIdWritesAndLogsTheText)
{
    for (const char* id : {"player-42", ""})
    {
        InstructionSetAdUserId node;
        node.userId = ConstantText(id);
        // The text goes to a global variable, which is read back by the same name below. Both
        // rounds write to it, so the second also shows that an earlier value is replaced.
        node.setTarget = TextTarget::Make<SetStringGlobalName>("adUser");
        Run(node);
        EXPECT_EQ(VariableAsText(runtime.Service<GlobalVariables>().Names().Get("adUser")), id);
        EXPECT_TRUE(Logged(std::string("Ad User Id set: ") + id));
    }
}

} // namespace
} // namespace vigil::game
