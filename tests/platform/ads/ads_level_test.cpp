// The level's "adsSdk" section: read over the defaults, handed to the runtime's AdsSdkHost when the
// level loads, its mistakes named by their place; and the timeline's ad actions playing a level.
#include "ads_fixture.h"
#include "platform/level/level_fixture.h"

#include "platform/app/Log.h"
#include "platform/level/ReadContext.h"

#include <string>
#include <vector>

namespace vigil::test
{
namespace
{

using Kind = SimulatedAdOutcome::Kind;

// Builds the smallest level the tests need around two holes. `top` is spliced in straight after
// the opening brace and in front of "navigation", so a non-empty value must bring its own trailing
// comma. `timeline` lands inside the array's brackets, so it takes bare entries with commas
// between them. The one object, "Crate", is what the failing cases look for afterwards.
std::string LevelWith(const std::string& top, const std::string& timeline = "")
{
    return "{" + top + R"("navigation": {"enabled": false}, "objects": [{"name": "Crate"}], "timeline": [)" + timeline + "]}";
}

// Loads levels through the base fixture and gathers two records next to them: the runtime's log
// lines in `log`, and in `trace` the entries that concern ads, in the order they were raised.
class AdsLevelTest : public LevelTest
{
protected:
    AdsLevelTest()
    {
        runtime.GetLog().SetSink(&log);
        runtime.Service<Trace>().EventRecord.Add([this](const TraceEntry& e) {
            // `rfind` with start position 0 can match only at the front, so this is a starts-with
            // test: it lets through both "AdsSdkCall" and "AdsSdkCallback". Timeline entries are
            // kept too, so that a test can see which action led to which SDK call.
            if (e.event.rfind("AdsSdk", 0) == 0 || e.event == "Timeline") trace.push_back(TraceLine(e));
        });
    }
    // `log` is a member of this class and dies before the inherited `runtime` does. The runtime
    // must let go of the sink first, or anything it logged during its own teardown would reach a
    // destroyed object.
    ~AdsLevelTest() override { runtime.GetLog().SetSink(nullptr); }
    // Reads the settings kept by the host rather than those of an SDK, so it can be used while no
    // SDK has been made yet.
    const SimulatedAdsSettings& Settings() { return runtime.Service<AdsSdkHost>().SimulatedSettings(); }

    RecordingLogSink log;
    std::vector<std::string> trace;
};

TEST_F(AdsLevelTest, TheSectionReachesTheHostWhenTheLevelLoads)
{
    ASSERT_TRUE(Load(LevelWith(R"("adsSdk": {"initLatency": 0.3, "loadLatency": 0.6, "showLatency": 0.15, "fillRate": 0.8,
        "openSeconds": 3, "clickChance": 0.1, "reward": {"type": "stars", "amount": 4},
        "outcomes": {"rewarded": ["loaded", {"noFill": "No fill"}, {"closeAfter": 2}, {"reward": {"type": "gems", "amount": 2.5}}],
                     "banner": ["clicked", "noFill"]}},)")))
        << error;
    // No SDK exists at this point. The checks down to the HasSdk one look at what the host stored
    // when the level loaded.
    const SimulatedAdsSettings& s = Settings();
    // Exact comparison of doubles works here because the level's text and the C++ literal spell
    // the same decimal and should round to the same value; nothing is calculated in between.
    EXPECT_EQ(s.initLatency, 0.3);
    EXPECT_EQ(s.loadLatency, 0.6);
    EXPECT_EQ(s.showLatency, 0.15);
    EXPECT_EQ(s.fillRate, 0.8);
    EXPECT_EQ(s.openSeconds, 3.0);
    EXPECT_EQ(s.clickChance, 0.1);
    EXPECT_EQ(s.reward.type, "stars");
    EXPECT_EQ(s.reward.amount, 4.0);
    // The list keeps the order of the JSON array, and bare words may stand next to one-key
    // objects: "loaded" is entry 0, {"noFill": ...} entry 1, and so on.
    const auto& rewarded = s.Outcomes(AdFormat::Rewarded);
    // An ASSERT, since the lines below index up to entry 3 and would read past the end of a
    // shorter list.
    ASSERT_EQ(rewarded.size(), 4u);
    EXPECT_EQ(rewarded[0].kind, Kind::Loaded);
    EXPECT_EQ(rewarded[1].kind, Kind::NoFill);
    EXPECT_EQ(rewarded[1].message, "No fill");
    EXPECT_EQ(rewarded[2].kind, Kind::CloseAfter);
    EXPECT_EQ(rewarded[2].seconds, 2.0);
    EXPECT_EQ(rewarded[3].kind, Kind::Reward);
    EXPECT_EQ(rewarded[3].reward.type, "gems");
    EXPECT_EQ(rewarded[3].reward.amount, 2.5);
    ASSERT_EQ(s.Outcomes(AdFormat::Banner).size(), 2u);
    EXPECT_EQ(s.Outcomes(AdFormat::Banner)[0].kind, Kind::Clicked);
    // A format that "outcomes" does not mention gets an empty script, not an error.
    EXPECT_TRUE(s.Outcomes(AdFormat::Interstitial).empty());
    EXPECT_FALSE(runtime.Service<AdsSdkHost>().HasSdk()) << "the SDK itself waits for the game to ask";
    // The SDK made now takes them.
    runtime.Service<AdsSdkHost>().Sdk();
    EXPECT_EQ(runtime.Service<AdsSdkHost>().Simulated()->Settings().fillRate, 0.8);
}

TEST_F(AdsLevelTest, WhatTheSectionLeavesOutKeepsItsDefaultAndNoSectionMeansNoHost)
{
    ASSERT_TRUE(Load(LevelWith(""))) << error;
    // Find only looks a service up and may return null, which makes it the right call for proving
    // absence. Settings() goes through Service, which hands back a reference and so cannot answer
    // this question.
    EXPECT_EQ(runtime.GetServices().Find<AdsSdkHost>(), nullptr);

    // "outcomes" deliberately stands before the section's "reward". A reader that took the keys in
    // one pass would still have the default amount of 10 when it reached the gems outcome, and
    // would not give it the 25 written later.
    ASSERT_TRUE(Load(LevelWith(R"("adsSdk": {"outcomes": {"rewarded": [{"reward": {"type": "gems"}}]}, "fillRate": 0.5,
                                            "reward": {"amount": 25}},)"))) << error;
    // Compared against a fresh default object rather than literals, so a changed default does not
    // break the test; only a key that fails to keep its default does.
    const SimulatedAdsSettings defaults;
    const SimulatedAdsSettings& s = Settings();
    EXPECT_EQ(s.fillRate, 0.5);
    EXPECT_EQ(s.initLatency, defaults.initLatency);
    EXPECT_EQ(s.loadLatency, defaults.loadLatency);
    EXPECT_EQ(s.showLatency, defaults.showLatency);
    EXPECT_EQ(s.openSeconds, defaults.openSeconds);
    EXPECT_EQ(s.clickChance, defaults.clickChance);
    // "reward" is merged member by member: the section gives an amount alone, so the type stays at
    // its default while the amount becomes 25.
    EXPECT_EQ(s.reward.type, "coins");
    EXPECT_EQ(s.reward.amount, 25.0);
    for (AdFormat f : AD_FORMATS)
        EXPECT_EQ(s.Outcomes(f).empty(), f != AdFormat::Rewarded) << AdFormatName(f);
    // An outcome's reward starts from the section's, whatever the order of the keys.
    ASSERT_EQ(s.Outcomes(AdFormat::Rewarded).size(), 1u);
    EXPECT_EQ(s.Outcomes(AdFormat::Rewarded)[0].reward.type, "gems");
    EXPECT_EQ(s.Outcomes(AdFormat::Rewarded)[0].reward.amount, 25.0);
}

TEST_F(AdsLevelTest, EachFormOfAnOutcome)
{
    // The two reward columns are compared only when `kind` is Reward. In the other rows "coins"
    // and 10 are filler. `message` and `seconds` are compared in every row, so a kind that carries
    // neither must leave them empty and 0.
    struct Case
    {
        const char* json;
        Kind kind;
        std::string message;
        double seconds;
        std::string rewardType;
        double rewardAmount;
    };
    // A bare "noFill" or "showFailed" brings a default text, and the object form replaces it:
    // "noFill" gives "No fill", {"noFill": "Network error"} gives "Network error". Zero seconds is
    // a legal time, as {"skipped": 0} shows. In the last row only the amount is given, so the type
    // falls back to "coins".
    const Case cases[] = {
        {R"("loaded")", Kind::Loaded, "", 0, "coins", 10},
        {R"("noFill")", Kind::NoFill, "No fill", 0, "coins", 10},
        {R"({"noFill": "Network error"})", Kind::NoFill, "Network error", 0, "coins", 10},
        {R"("showFailed")", Kind::ShowFailed, "The ad failed to show", 0, "coins", 10},
        {R"({"showFailed": "Expired"})", Kind::ShowFailed, "Expired", 0, "coins", 10},
        {R"("clicked")", Kind::Clicked, "", 0, "coins", 10},
        {R"({"closeAfter": 1.5})", Kind::CloseAfter, "", 1.5, "coins", 10},
        {R"({"skipped": 0})", Kind::Skipped, "", 0, "coins", 10},
        {R"({"reward": {"type": "gems", "amount": 2.5}})", Kind::Reward, "", 0, "gems", 2.5},
        {R"({"reward": {"amount": 7}})", Kind::Reward, "", 0, "coins", 7},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.json);
        // One format serves the whole table because a rewarded format accepts every kind of
        // outcome. A banner would refuse closeAfter, and an interstitial would refuse skipped and
        // reward.
        ASSERT_TRUE(Load(LevelWith(std::string(R"("adsSdk": {"outcomes": {"rewardedInterstitial": [)") + c.json + "]}},")))
            << error;
        const auto& list = Settings().Outcomes(AdFormat::RewardedInterstitial);
        // The size also shows that each load replaces the previous level's script. If the lists
        // were appended to, the second case would already find two entries.
        ASSERT_EQ(list.size(), 1u);
        EXPECT_EQ(list[0].kind, c.kind);
        EXPECT_EQ(list[0].message, c.message);
        EXPECT_EQ(list[0].seconds, c.seconds);
        if (c.kind == Kind::Reward)
        {
            EXPECT_EQ(list[0].reward.type, c.rewardType);
            EXPECT_EQ(list[0].reward.amount, c.rewardAmount);
        }
        // From the second case on, the level is loaded into a runtime that has already begun play,
        // so the section must also take effect then.
        runtime.BeginPlay();
    }
}

TEST_F(AdsLevelTest, MistakesNameTheKeyAndThePlaceAndLeaveNothingBehind)
{
    // Each row breaks one thing, either in the section (`top`) or in an ad action (`timeline`),
    // and leaves the other string empty, so the message can come from one place only.
    struct Case
    {
        const char* what;
        std::string top;
        std::string timeline;
        std::string message;
    };
    // Every message opens with the file's name, followed by the path of keys to the mistake. Array
    // places count from 0: the bad word in ["loaded", "nofill"] is at /adsSdk/outcomes/rewarded/1.
    const std::string at = "level.json: ";
    // Messages are compared whole, so a change of the reader's wording has to be made here as
    // well. An unknown name close to a known one gets a suggestion ("fillrate" gives "fillRate"),
    // otherwise the known names are listed. The path ends at the array place for a bare word
    // (banner/1 for "showFailed") but goes on to the key for an object (banner/0/closeAfter). The
    // last rows cover the timeline's ad actions, whose entries are checked while the level loads,
    // not when they come due.
    const Case cases[] = {
        {"not an object", R"("adsSdk": 3,)", "",
         at + "/adsSdk: expected an object of the simulated ads SDK's settings, {\"fillRate\": 0.8}, found a number"},
        {"unknown key", R"("adsSdk": {"fillrate": 1},)", "", at + "/adsSdk/fillrate: unknown key \"fillrate\", did you mean \"fillRate\"?"},
        {"unknown key far from any", R"("adsSdk": {"banners": 1},)", "",
         at + "/adsSdk/banners: unknown key \"banners\" (known keys: initLatency, loadLatency, showLatency, fillRate, openSeconds, clickChance, reward, outcomes)"},
        {"negative latency", R"("adsSdk": {"loadLatency": -0.5},)", "", at + "/adsSdk/loadLatency: expected a finite number >= 0, found -0.5"},
        {"negative init latency", R"("adsSdk": {"initLatency": -1},)", "", at + "/adsSdk/initLatency: expected a finite number >= 0, found -1"},
        {"latency not a number", R"("adsSdk": {"showLatency": "fast"},)", "",
         at + "/adsSdk/showLatency: expected a number of seconds, 0 or more, found a string"},
        {"negative open time", R"("adsSdk": {"openSeconds": -3},)", "",
         at + "/adsSdk/openSeconds: expected a finite number >= 0, found -3"},
        {"fill rate above 1", R"("adsSdk": {"fillRate": 1.5},)", "", at + "/adsSdk/fillRate: expected a number from 0 to 1, found 1.5"},
        {"fill rate below 0", R"("adsSdk": {"fillRate": -0.25},)", "", at + "/adsSdk/fillRate: expected a number from 0 to 1, found -0.25"},
        {"click chance above 1", R"("adsSdk": {"clickChance": 2},)", "", at + "/adsSdk/clickChance: expected a number from 0 to 1, found 2"},
        {"reward not an object", R"("adsSdk": {"reward": "coins"},)", "",
         at + "/adsSdk/reward: expected a reward, {\"type\": \"coins\", \"amount\": 10}, found a string"},
        {"unknown key of the reward", R"("adsSdk": {"reward": {"kind": "coins"}},)", "",
         at + "/adsSdk/reward/kind: unknown key \"kind\" (known keys: type, amount)"},
        {"negative reward", R"("adsSdk": {"reward": {"amount": -1}},)", "", at + "/adsSdk/reward/amount: expected a finite number >= 0, found -1"},
        {"reward without a type", R"("adsSdk": {"reward": {"type": ""}},)", "", at + "/adsSdk/reward/type: a reward's type may not be empty"},
        {"outcomes not an object", R"("adsSdk": {"outcomes": ["loaded"]},)", "",
         at + "/adsSdk/outcomes: expected an object of outcome lists by format, {\"rewarded\": [\"loaded\", \"noFill\"]}, found an array of 1 value"},
        {"unknown format", R"("adsSdk": {"outcomes": {"video": []}},)", "",
         at + "/adsSdk/outcomes/video: unknown ad format \"video\" (known: banner, interstitial, rewarded, rewardedInterstitial, appOpen)"},
        {"format of another case", R"("adsSdk": {"outcomes": {"Rewarded": []}},)", "",
         at + "/adsSdk/outcomes/Rewarded: unknown ad format \"Rewarded\", did you mean \"rewarded\"?"},
        {"outcomes not a list", R"("adsSdk": {"outcomes": {"rewarded": "loaded"}},)", "",
         at + "/adsSdk/outcomes/rewarded: expected an array of outcomes, [\"loaded\", {\"noFill\": \"No fill\"}], found a string"},
        {"unknown outcome", R"("adsSdk": {"outcomes": {"rewarded": ["loaded", "nofill"]}},)", "",
         at + "/adsSdk/outcomes/rewarded/1: unknown outcome \"nofill\", did you mean \"noFill\"?"},
        {"unknown outcome as a key", R"("adsSdk": {"outcomes": {"rewarded": [{"explode": 1}]}},)", "",
         at + "/adsSdk/outcomes/rewarded/0/explode: unknown outcome \"explode\" (known: loaded, noFill, showFailed, clicked, closeAfter, skipped, reward)"},
        {"outcome of two keys", R"("adsSdk": {"outcomes": {"rewarded": [{"noFill": "a", "closeAfter": 1}]}},)", "",
         at + "/adsSdk/outcomes/rewarded/0: an outcome is an object of one key, such as {\"closeAfter\": 2}; found 2 keys"},
        {"outcome a number", R"("adsSdk": {"outcomes": {"rewarded": [3]}},)", "",
         at + "/adsSdk/outcomes/rewarded/0: expected an outcome: \"loaded\", \"noFill\", \"showFailed\", \"clicked\", {\"noFill\": text}, "
              "{\"showFailed\": text}, {\"closeAfter\": seconds}, {\"skipped\": seconds} or {\"reward\": {\"type\": ..., \"amount\": ...}}, found a number"},
        {"closeAfter without seconds", R"("adsSdk": {"outcomes": {"interstitial": ["closeAfter"]}},)", "",
         at + "/adsSdk/outcomes/interstitial/0: \"closeAfter\" needs its seconds: {\"closeAfter\": 2}"},
        {"negative closeAfter", R"("adsSdk": {"outcomes": {"interstitial": [{"closeAfter": -2}]}},)", "",
         at + "/adsSdk/outcomes/interstitial/0/closeAfter: expected a finite number >= 0, found -2"},
        {"reward without the reward", R"("adsSdk": {"outcomes": {"rewarded": ["reward"]}},)", "",
         at + "/adsSdk/outcomes/rewarded/0: \"reward\" needs the reward: {\"reward\": {\"type\": \"gems\", \"amount\": 2}}"},
        {"bad reward of an outcome", R"("adsSdk": {"outcomes": {"rewarded": [{"reward": {"amount": "lots"}}]}},)", "",
         at + "/adsSdk/outcomes/rewarded/0/reward/amount: expected the reward's amount, a number 0 or more, found a string"},
        {"error text not a text", R"("adsSdk": {"outcomes": {"rewarded": [{"noFill": 404}]}},)", "",
         at + "/adsSdk/outcomes/rewarded/0/noFill: expected the error's text, found a number"},
        {"empty error text", R"("adsSdk": {"outcomes": {"rewarded": [{"showFailed": ""}]}},)", "",
         at + "/adsSdk/outcomes/rewarded/0/showFailed: an error's text may not be empty"},
        {"clicked with a value", R"("adsSdk": {"outcomes": {"rewarded": [{"clicked": true}]}},)", "",
         at + "/adsSdk/outcomes/rewarded/0/clicked: \"clicked\" takes no value: write it as \"clicked\""},
        {"banner that closes", R"("adsSdk": {"outcomes": {"banner": [{"closeAfter": 1}]}},)", "",
         at + "/adsSdk/outcomes/banner/0/closeAfter: \"closeAfter\" does not apply to banners (their outcomes: loaded, noFill, clicked)"},
        {"banner that fails to show", R"("adsSdk": {"outcomes": {"banner": ["loaded", "showFailed"]}},)", "",
         at + "/adsSdk/outcomes/banner/1: \"showFailed\" does not apply to banners (their outcomes: loaded, noFill, clicked)"},
        {"reward of an interstitial", R"("adsSdk": {"outcomes": {"interstitial": [{"reward": {"amount": 1}}]}},)", "",
         at + "/adsSdk/outcomes/interstitial/0/reward: \"reward\" is for the rewarded formats (rewarded, rewardedInterstitial), not interstitial"},
        {"skipped app open ad", R"("adsSdk": {"outcomes": {"appOpen": [{"skipped": 1}]}},)", "",
         at + "/adsSdk/outcomes/appOpen/0/skipped: \"skipped\" is for the rewarded formats (rewarded, rewardedInterstitial), not appOpen"},
        {"ad action without a format", "", R"({"t": 1, "do": "adLoad"})", at + "/timeline/0: missing \"format\""},
        {"ad action of an unknown format", "", R"({"t": 1, "do": "adShow", "format": "Rewarded"})",
         at + "/timeline/0/format: unknown ad format \"Rewarded\", did you mean \"rewarded\"?"},
        {"ad action format not a name", "", R"({"t": 1, "do": "adDestroy", "format": 2})",
         at + "/timeline/0/format: expected a string, found a number"},
        {"ad load of an empty unit", "", R"({"t": 1, "do": "adLoad", "format": "rewarded", "unit": ""})",
         at + "/timeline/0/unit: leave \"unit\" out for the SDK's test unit; it may not be empty"},
        {"unknown key of an ad action", "", R"({"t": 1, "do": "adShow", "format": "rewarded", "unit": "x"})",
         at + "/timeline/0/unit: unknown key of adShow \"unit\" (known keys: t, do, format)"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // All the rows run against the same runtime, so whatever one rejected level left behind
        // would be there for the rows after it.
        EXPECT_FALSE(Load(LevelWith(c.top, c.timeline)));
        EXPECT_EQ(error, c.message);
        // "Crate" is a valid object in each of these levels. Finding it would mean that the
        // objects outlived the rejection of the section or the timeline.
        EXPECT_EQ(Find("Crate"), nullptr) << "nothing of a bad level stays";
        EXPECT_EQ(runtime.GetServices().Find<AdsSdkHost>(), nullptr);
    }
}

TEST_F(AdsLevelTest, TheTimelinePlaysAdsThroughTheSimulatedSdk)
{
    // The times are chosen to overlap. With a show latency of 0.1 and 1 second open, the rewarded
    // ad shown at 1.5 opens at about 1.6 and closes at about 2.6, so the interstitial's adShow at
    // 2 falls while it is open. The interstitial's only scripted load fails, so there is nothing
    // for that action to show.
    ASSERT_TRUE(Load(LevelWith(R"("adsSdk": {"showLatency": 0.1, "openSeconds": 1, "outcomes": {"interstitial": [{"noFill": "Empty"}]}},)",
                               R"({"t": 0, "do": "adsInitialize"},
                                  {"t": 0.5, "do": "adLoad", "format": "rewarded"},
                                  {"t": 0.5, "do": "adLoad", "format": "interstitial", "unit": "my/inter"},
                                  {"t": 0.5, "do": "adLoad", "format": "banner"},
                                  {"t": 1.5, "do": "adShow", "format": "banner"},
                                  {"t": 1.5, "do": "adShow", "format": "rewarded"},
                                  {"t": 2, "do": "adShow", "format": "interstitial"},
                                  {"t": 4, "do": "adDestroy", "format": "rewarded"},
                                  {"t": 4, "do": "adDestroy", "format": "banner"})")))
        << error;
    // Runs one second beyond the last timeline entry at 4, so a callback raised after the two
    // destroys would still turn up in the trace.
    runtime.Simulate(5.0, FRAME);
    std::vector<std::string> story;
    for (const std::string& line : trace)
    {
        // The kind of each line only: "Timeline adLoad", "AdsSdkCall load rewarded", "AdsSdkCallback loaded banner".
        std::string shortLine = line.substr(0, line.find(' '));
        // Returns the value of "name=value" with a space in front, or an empty string when the
        // line has no such field, so that results can simply be appended. Searching with the
        // leading space keeps a name from matching the tail of a longer one.
        const auto field = [&](const std::string& name) {
            const auto p = line.find(" " + name + "=");
            if (p == std::string::npos) return std::string();
            // Skips the space, the name and the equals sign. For " call=load" that is 4 + 2
            // characters past the space, which is the "l" of "load".
            const auto start = p + name.size() + 2;
            // When the field is the last one, `find` gives npos and the subtraction yields a huge
            // count, which substr cuts off at the end of the line.
            return " " + line.substr(start, line.find(' ', start) - start);
        };
        // Each kind of entry names its action under a different key: "do" for the timeline, "call"
        // for calls into the SDK, "callback" for the rest. Initialization has no format, so the
        // second `field` adds nothing there.
        shortLine += field(shortLine == "Timeline" ? "do" : shortLine == "AdsSdkCall" ? "call" : "callback") + field("format");
        story.push_back(shortLine);
    }
    // Entries with the same time run in the order they are written, and loads asked for together
    // complete in that order too. One adLoad of a banner makes two SDK calls, createBanner and
    // load. The interstitial's adShow is followed by no SDK call, because the timeline had no ad
    // to pass it on to.
    EXPECT_EQ(story, (std::vector<std::string>{
                         "Timeline adsInitialize",
                         "AdsSdkCall initialize",
                         "AdsSdkCallback initialized",
                         "Timeline adLoad rewarded",
                         "AdsSdkCall load rewarded",
                         "Timeline adLoad interstitial",
                         "AdsSdkCall load interstitial",
                         "Timeline adLoad banner",
                         "AdsSdkCall createBanner banner",
                         "AdsSdkCall load banner",
                         "AdsSdkCallback loaded rewarded",
                         "AdsSdkCallback loadFailed interstitial",
                         "AdsSdkCallback loaded banner",
                         "Timeline adShow banner",
                         "AdsSdkCall show banner",
                         "Timeline adShow rewarded",
                         "AdsSdkCall show rewarded",
                         "AdsSdkCallback opened rewarded",
                         "Timeline adShow interstitial",
                         "AdsSdkCallback reward rewarded",
                         "AdsSdkCallback closed rewarded",
                         "Timeline adDestroy rewarded",
                         "AdsSdkCall destroy rewarded",
                         "Timeline adDestroy banner",
                         "AdsSdkCall destroy banner",
                     }));
    EXPECT_TRUE(log.Contains("timeline at 2 s: adShow: no interstitial ad loaded by the timeline to show")) << "nothing held: it failed to fill";
    const SimulatedAdsSdk& sdk = *runtime.Service<AdsSdkHost>().Simulated();
    // The two adDestroy actions bring both counts to zero. The interstitial needs none: its load
    // failed, so no ad was ever made for it.
    EXPECT_EQ(sdk.LiveAdCount(), 0);
    EXPECT_EQ(sdk.LiveBannerCount(), 0);
    EXPECT_EQ(sdk.RewardCount(AdFormat::Rewarded), 1);
    // The SDK that the timeline's actions brought into being runs on the level's own settings.
    EXPECT_EQ(sdk.Settings().openSeconds, 1.0);
}

} // namespace
} // namespace vigil::test
