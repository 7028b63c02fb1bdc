// The ads components written in a level file, played on the simulated SDK the level configures.
#include "game/GameTypes.h"
#include "game/ads/GameAdsManager.h"
#include "game/ads/Orv_AdsGroupController.h"
#include "platform/app/PrefsStore.h"
#include "platform/level/LevelLoader.h"
#include "platform/level/PlatformTypes.h"
#include "platform/runtime/Runtime.h"
#include "platform/runtime/Trace.h"
#include "platform/scripting/Variables.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace vigil::game
{
namespace
{

// Every test loads a level from text into this runtime and then reads the scene, the globals and
// `events`. That list mixes two kinds of trace entry in the order they happened, so a test can
// check an SDK answer against a preference write.
struct AdsLevel : ::testing::Test
{
    // The process id keeps test programs running side by side from sharing one preferences file.
    std::filesystem::path prefsFile =
        std::filesystem::temp_directory_path() / ("vigil-ads-level-" + std::to_string(::getpid()) + ".txt");
    Runtime runtime{3};
    TypeRegistry registry;
    std::string error;
    std::vector<std::string> events;

    void SetUp() override
    {
        // Removed before the store is created on it, since a preference left from an earlier test
        // would decide whether this one shows ads.
        std::filesystem::remove(prefsFile);
        RegisterPlatformTypes(registry);
        RegisterGameTypes(registry);
        runtime.GetServices().Emplace<PrefsStore>(prefsFile, runtime.GetLog());
        runtime.Service<Trace>().EventRecord.Add([this](const TraceEntry& e) {
            // Gives "?" for a field that is missing or holds no string, so a changed trace entry
            // shows up as a readable mismatch such as "AdsSdkCallback ?".
            const auto text = [&e](const char* name) {
                for (const auto& [key, value] : e.fields)
                    if (key == name && std::holds_alternative<std::string>(value))
                        return std::get<std::string>(value);
                return std::string("?");
            };
            if (e.event == "AdsSdkCallback")
                events.push_back(e.event + " " + text("callback"));
            if (e.event == "EventPrefWrite")
                events.push_back(e.event + " " + text("key"));
        });
    }
    void TearDown() override { std::filesystem::remove(prefsFile); }
    bool Load(const std::string& text) { return LoadLevelText(runtime, text, "ads.json", registry, &error); }
    double Global(const std::string& name) { return VariableAsNumber(runtime.Service<GlobalVariables>().Names().Get(name)); }
};

// The times leave room for each step: initialisation and a load take 0.5 s each, so the rewarded
// ad is ready long before it is shown at 4 s, and 0.5 s of show latency plus 1 s open ends it near
// 5.5 s, before the toggle goes off at 7 s. A reload delay of 0 keeps the manager from loading a
// second banner, which would add another "loaded" entry.
constexpr const char* LEVEL = R"({"navigation": {"enabled": false}, "globals": {"coins": 0},
    "adsSdk": {"initLatency": 0.5, "loadLatency": 0.5, "showLatency": 0.5, "fillRate": 1, "openSeconds": 1,
               "reward": {"type": "coins", "amount": 5}},
    "settings": {
        "Group": {"type": "Orv_AdsGroupSettings", "bannerSettings": "Banner", "rewardedSettings": "Rewarded"},
        "Banner": {"type": "OrvAdsSettings", "bannerPosition": 0},
        "Rewarded": {"type": "OrvAdsSettings"}},
    "timeline": [{"t": 4, "do": "call", "object": "Ads", "component": "GameAdsManager", "operation": "ShowRewardedAd"},
                 {"t": 7, "do": "setToggle", "object": "AdsToggle", "on": false}],
    "objects": [
        {"name": "Ads", "components": [
            {"type": "Orv_AdsGroupController", "adsGroupSettings": "Group",
             "OnUserEarnedRewardEvent": [{"object": "Wallet", "component": "SequenceComponent", "operation": "Run"}]},
            {"type": "GameAdsManager", "bannerAutoReloadDelay": 0}]},
        {"name": "Wallet", "components": [{"type": "SequenceComponent", "m_Sequence": [
            {"type": "InstructionAddNumber", "m_Set": {"type": "SetNumberGlobalName", "m_Name": "coins"}, "m_Value": 5}]}]},
        {"name": "Menu", "components": [{"type": "AdsSettingsUI", "adsToggle": "AdsToggle"}]},
        {"name": "AdsToggle", "components": [{"type": "Toggle"}]}]})";

TEST_F(AdsLevel, ALevelPlaysItsAdsOnTheSimulatedSdk)
{
    ASSERT_TRUE(Load(LEVEL)) << error;
    // Ten seconds run past the last timeline entry, so the switch at 7 s has taken effect when the
    // state is read.
    runtime.Simulate(10.0);
    const auto* controller = runtime.GetScene().Find("Ads")->GetComponent<Orv_AdsGroupController>();
    ASSERT_NE(controller, nullptr);
    EXPECT_DOUBLE_EQ(Global("coins"), 5.0); // the reward paid once, through the scene's wiring
    EXPECT_FALSE(controller->HasBanner());   // the player switched ads off at 7 s
    EXPECT_FALSE(controller->GetUserAdsPreference());
    // The whole list is compared, order included, so an extra load or a repeated reward fails the
    // test as surely as a missing one.
    const std::vector<std::string> expected = {
        "AdsSdkCallback initialized", "AdsSdkCallback initialized", // the controller's and the manager's requests
        "AdsSdkCallback loaded", "AdsSdkCallback loaded",           // the rewarded preload, twice: the second replaces the first
        "AdsSdkCallback loaded",                                    // the banner, 2 s in
        "AdsSdkCallback opened", "AdsSdkCallback reward", "AdsSdkCallback closed",
        "EventPrefWrite user_ads_enabled"};
    EXPECT_EQ(events, expected);
}

TEST_F(AdsLevel, TheAdNodesRunFromAGraph)
{
    // Nothing is stored and the controller has no settings group, so ads count as enabled and the
    // condition lets the instructions run. They run in order, which puts the banner request after
    // the switch to off.
    ASSERT_TRUE(Load(R"({"navigation": {"enabled": false},
        "objects": [
            {"name": "Ads", "components": [{"type": "Orv_AdsGroupController"}]},
            {"name": "Menu", "components": [{"type": "ScriptTrigger", "m_TriggerEvent": {"type": "EventOnStart"},
                "m_Conditions": [{"type": "ConditionAdsEnabled", "m_AdsController": "Ads"}],
                "m_Instructions": [
                    {"type": "InstructionAdsToggle", "m_AdsController": "Ads"},
                    {"type": "InstructionSetAdUserId", "userId": "player-7",
                     "setTarget": {"type": "SetStringGlobalName", "m_Name": "adUser"}},
                    {"type": "InstructionShowBannerAd", "orvAdsGroupControllerObject": "Ads"}]}]}]})"))
        << error;
    runtime.Simulate(1.0);
    // Also proves that the condition passed, because the toggle instruction sits behind it.
    EXPECT_FALSE(runtime.GetScene().Find("Ads")->GetComponent<Orv_AdsGroupController>()->GetUserAdsPreference());
    EXPECT_EQ(VariableAsText(runtime.Service<GlobalVariables>().Names().Get("adUser")), "player-7");
    EXPECT_FALSE(runtime.GetScene().Find("Ads")->GetComponent<Orv_AdsGroupController>()->HasBanner()); // ads are off
    // The controller asked the SDK to start on its first frame, before the graph switched ads off.
    EXPECT_EQ(events, (std::vector<std::string>{"EventPrefWrite user_ads_enabled", "AdsSdkCallback initialized"}));
}

TEST_F(AdsLevel, MistakesInTheAdSettingsAreNamed)
{
    struct Case
    {
        const char* level;
        const char* message;
    };
    // Four kinds of mistake: a reference to settings of the wrong type, an unknown enum name, a
    // reference to settings that do not exist, and a timeline action whose object lacks the
    // component it needs.
    const Case cases[] = {
        {R"({"settings": {"G": {"type": "Orv_AdsGroupSettings", "bannerSettings": "G"}}})", "which is a Orv_AdsGroupSettings, not a OrvAdsSettings"},
        {R"({"settings": {"B": {"type": "OrvAdsSettings", "bannerType": "Huge"}}})", "Huge"},
        {R"({"objects": [{"name": "Ads", "components": [{"type": "Orv_AdsGroupController", "adsGroupSettings": "Missing"}]}]})", "Missing"},
        {R"({"timeline": [{"t": 1, "do": "completeLevel", "object": "Ads"}], "objects": [{"name": "Ads"}]})", "has no GameAdsManager"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.level);
        // A new runtime for each case keeps whatever a failed load left behind out of the next
        // one; the type registry can be shared.
        Runtime fresh{1};
        // Without this, the message of the previous case could satisfy the search below.
        error.clear();
        EXPECT_FALSE(LoadLevelText(fresh, c.level, "ads.json", registry, &error));
        // A fragment is enough: the test asks that the message names the culprit, not that its
        // wording stays fixed.
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
}

} // namespace
} // namespace vigil::game
