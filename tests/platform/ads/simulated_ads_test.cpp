// The simulated ads SDK: its latencies, its scripted outcomes and then its fill rate, the same story
// for the same seed, every callback on the main thread inside the frame loop, nothing after
// Destroy, one reward per shown rewarded ad, and counters that show a leak.
#include "ads_fixture.h"

#include "platform/runtime/Random.h"

#include <atomic>

namespace vigil::test
{
namespace
{

using Outcome = SimulatedAdOutcome;

// Within (expected, expected + two frames]: ready once its time has passed at a frame's end, then
// delivered at the next frame's drain.
void ExpectDelivered(double actual, double expected, const char* what)
{
    // The 1e-9 on both bounds absorbs the rounding that builds up when many frame times are added
    // together.
    EXPECT_GE(actual, expected - 1e-9) << what << " came early";
    EXPECT_LE(actual, expected + 2 * FRAME + 1e-9) << what << " came late";
}

TEST_F(AdsTest, EachResultComesAfterItsLatency)
{
    SimulatedAdsSettings settings;
    settings.initLatency = 0.3;
    settings.loadLatency = 0.7;
    settings.showLatency = 0.25;
    settings.openSeconds = 1.5;
    // A script entry belongs to one load, in the order the loads are made. The first interstitial
    // stays open for the general 1.5 seconds, while the second has its own 0.6.
    settings.Outcomes(AdFormat::Interstitial) = {Outcome::Loaded(), Outcome::CloseAfter(0.6)};
    SimulatedAdsSdk& sdk = Sdk(settings);

    sdk.Initialize([this](const InitializationStatus&) { Note("initialized"); });
    std::shared_ptr<BannerView> banner = sdk.CreateBanner(sdk.TestUnit(AdFormat::Banner), AdSize::Banner(), BannerPosition::Top);
    Watch(*banner, "banner");
    banner->LoadAd(AdRequest{});
    std::shared_ptr<FullScreenAd> first, second;
    LoadInto(AdFormat::Interstitial, &first, "first");
    RunFor(0.2);
    // Asked for 0.2 seconds after the first one, so it is due at 0.2 + 0.7 = 0.9. This shows that
    // the latency counts from the load call and not from the start of the run.
    LoadInto(AdFormat::Interstitial, &second, "second");
    RunFor(1.0);
    ASSERT_TRUE(first && second);
    const double shown = Now();
    first->Show();
    // The first ad is due to close at 0.25 + 1.5 = 1.75 seconds after Show. Two seconds leave room
    // for the frame delays, so it is gone before the second Show, which would otherwise be
    // refused.
    RunFor(2.0);
    const double shownSecond = Now();
    second->Show();
    RunFor(1.0);

    struct Case
    {
        const char* what;
        double expected;
    };
    // Times after a Show are sums of the steps before them: the second ad opens 0.25 seconds after
    // it is shown and closes 0.6 later, 0.85 in all, which fits in the last one-second run.
    const Case cases[] = {
        {"initialized", 0.3},
        {"banner loaded", 0.7},
        {"first loaded", 0.7},
        {"second loaded", 0.2 + 0.7},
        {"first opened", shown + 0.25},
        {"first closed", shown + 0.25 + 1.5},
        {"second opened", shownSecond + 0.25},
        {"second closed", shownSecond + 0.25 + 0.6},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ExpectDelivered(TimeOf(c.what), c.expected, c.what);
    }
    EXPECT_TRUE(sdk.IsInitialized());
    // Everything that was started has been delivered; a result still waiting here would have come
    // too late for its check above.
    EXPECT_EQ(sdk.PendingCount(), 0u);
}

TEST_F(AdsTest, NothingIsDeliveredWithinTheCallEvenWithNoLatency)
{
    SimulatedAdsSettings settings;
    settings.initLatency = settings.loadLatency = settings.showLatency = settings.openSeconds = 0.0;
    SimulatedAdsSdk& sdk = Sdk(settings);
    sdk.Initialize([this](const InitializationStatus&) { Note("initialized"); });
    std::shared_ptr<FullScreenAd> ad;
    LoadInto(AdFormat::Rewarded, &ad, "ad");
    // Even with a latency of zero the callbacks do not run inside Initialize or Load. Game code
    // can therefore finish its own bookkeeping after the call before a result arrives.
    EXPECT_TRUE(seen.empty());
    runtime.Advance(FRAME);
    EXPECT_TRUE(seen.empty()) << "ready at the frame's end, delivered at the next frame's drain";
    runtime.Advance(FRAME);
    EXPECT_EQ(Story(), (std::vector<std::string>{"initialized", "ad loaded"}));
    ASSERT_TRUE(ad);
    ad->Show(Rewarded("ad"));
    // Still the two earlier entries: Show does not call back from within itself either.
    EXPECT_EQ(Story().size(), 2u);
    runtime.Advance(FRAME);
    runtime.Advance(FRAME);
    // With no show latency and no open time, all three results arrive within the same two frames,
    // and their order must still be opened, reward, closed.
    EXPECT_EQ(Story(), (std::vector<std::string>{"initialized", "ad loaded", "ad opened", "ad reward coins 10", "ad closed"}));
}

// One load of each scripted outcome in turn, shown when it loads; then the fill rate.
TEST_F(AdsTest, ScriptedOutcomesComeInOrderThenTheFillRate)
{
    SimulatedAdsSettings settings;
    // With a fill rate of 0, a load that succeeds must owe it to the script, and the loads past
    // its end must fail.
    settings.fillRate = 0.0;
    settings.openSeconds = 3.0;
    settings.showLatency = 0.1;
    // Eight entries for ten cases: the last two cases run past the end of the script.
    settings.Outcomes(AdFormat::Rewarded) = {
        Outcome::Loaded(),         Outcome::NoFill("Gone"),     Outcome::ShowFailed("Broken"),
        Outcome::Clicked(),        Outcome::CloseAfter(1.0),    Outcome::Skipped(0.5),
        Outcome::Rewarding({"gems", 2.5}), Outcome::NoFill(),
    };
    SimulatedAdsSdk& sdk = Sdk(settings);

    struct Case
    {
        const char* what;
        std::vector<std::string> story;
        double openFor; // seconds between opened and closed; 0 when it never opens
    };
    // The rows must stay in the order of the script, since one SDK serves them all and each load
    // takes the next entry. The click comes between opening and reward. An ad closed early by
    // closeAfter still pays its reward, while a skipped one closes without paying.
    const Case cases[] = {
        {"loaded", {"loaded", "opened", "reward coins 10", "closed"}, 3.0},
        {"noFill", {"loadFailed Gone"}, 0},
        {"showFailed", {"loaded", "showFailed Broken"}, 0},
        {"clicked", {"loaded", "opened", "clicked", "reward coins 10", "closed"}, 3.0},
        {"closeAfter", {"loaded", "opened", "reward coins 10", "closed"}, 1.0},
        {"skipped", {"loaded", "opened", "closed"}, 0.5},
        {"reward", {"loaded", "opened", "reward gems 2.5", "closed"}, 3.0},
        {"noFill with the default text", {"loadFailed No fill"}, 0},
        {"past the script: fill rate 0", {"loadFailed No fill"}, 0},
        {"past the script again", {"loadFailed No fill"}, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        seen.clear();
        std::shared_ptr<FullScreenAd> ad;
        LoadInto(AdFormat::Rewarded, &ad, "ad");
        RunFor(1.0);
        // `ad` stays null in the no-fill rows, where the story ends with the failed load.
        if (ad)
        {
            EXPECT_TRUE(ad->CanShowAd());
            ad->Show(Rewarded("ad"));
            // The ad is spent as soon as Show is called; this runs before any frame has passed, so
            // before it has opened.
            EXPECT_FALSE(ad->CanShowAd()) << "shown once";
            // Covers the longest row: 0.1 seconds of show latency plus 3 open, with time to spare
            // for anything unexpected to show up in the story.
            RunFor(5.0);
            ad->Destroy();
        }
        std::vector<std::string> expected;
        for (const std::string& s : c.story)
            expected.push_back("ad " + s);
        EXPECT_EQ(Story(), expected);
        // Guards the lookups as well: the rows with 0 have neither an opened nor a closed entry to
        // measure.
        if (c.openFor > 0)
        {
            const double open = TimeOf("ad closed") - TimeOf("ad opened");
            // Opening and closing can each be delivered up to two frames late, so the measured gap
            // may be off by two frames in either direction.
            EXPECT_NEAR(open, c.openFor, 2 * FRAME + 1e-9);
        }
    }

    // A new configuration starts its script again; past it a fill rate of 1 always fills.
    settings.fillRate = 1.0;
    settings.Outcomes(AdFormat::Rewarded) = {Outcome::NoFill("again")};
    // Ten rewarded loads have gone by, yet "a" takes entry 0 of the new script. "b" is past its
    // end and "c" has no script at all, so both are decided by the fill rate of 1.
    sdk.Configure(settings);
    seen.clear();
    LoadInto(AdFormat::Rewarded, nullptr, "a");
    LoadInto(AdFormat::Rewarded, nullptr, "b");
    LoadInto(AdFormat::Interstitial, nullptr, "c");
    RunFor(1.0);
    EXPECT_EQ(Story(), (std::vector<std::string>{"a loadFailed again", "b loaded", "c loaded"}));
}

TEST_F(AdsTest, BannerOutcomes)
{
    SimulatedAdsSettings settings;
    settings.openSeconds = 2.0;
    // The entries serve the three LoadAd calls on the same view: the first fails, the second loads
    // and is clicked, the third is a plain refresh. A failed load does not use up the view.
    settings.Outcomes(AdFormat::Banner) = {Outcome::NoFill("Empty"), Outcome::Clicked(), Outcome::Loaded()};
    SimulatedAdsSdk& sdk = Sdk(settings);
    std::shared_ptr<BannerView> banner = sdk.CreateBanner("my-app/banner", AdSize::Banner(), BannerPosition::Bottom);
    Watch(*banner, "banner");
    banner->LoadAd(AdRequest{});
    RunFor(1.0);
    banner->LoadAd(AdRequest{}); // clicked: on the screen from its creation, so once loaded
    RunFor(1.0);
    // The click is not due yet. It comes a second after the banner has loaded, and the load itself
    // took up part of this one-second run.
    EXPECT_EQ(Story(), (std::vector<std::string>{"banner loadFailed Empty", "banner loaded"}));
    const double loaded = TimeOf("banner loaded");
    RunFor(2.0);
    EXPECT_EQ(Story(), (std::vector<std::string>{"banner loadFailed Empty", "banner loaded", "banner clicked"}));
    // Here the click is expected 1.0 second after loading, half of the 2.0 set as openSeconds.
    ExpectDelivered(TimeOf("banner clicked"), loaded + 1.0, "the click");
    banner->Show(); // shows it again: nothing new happens
    banner->LoadAd(AdRequest{}); // a refresh that does not click
    RunFor(3.0);
    // Three entries from before plus the refresh's "banner loaded". Neither the second Show nor a
    // second click has added anything.
    EXPECT_EQ(Story().size(), 4u);
    EXPECT_EQ(Story().back(), "banner loaded");
    // LoadCount counts requests, including the one that found no fill. ShowCount counts calls of
    // Show, so being on the screen since creation does not add to it.
    EXPECT_EQ(sdk.LoadCount(AdFormat::Banner), 3);
    EXPECT_EQ(sdk.ShowCount(AdFormat::Banner), 1);
    banner->Destroy();
}

// The fill and click draws of a run, as one letter per load: x no fill, L loaded, C loaded and clicked.
std::string Dice(std::uint64_t seed, double fill = 0.5, double click = 0.5)
{
    // Each run has a runtime of its own, so the seed alone decides the draws and no earlier test
    // can shift them. The SDK is declared after the runtime it refers to and is therefore
    // destroyed before it.
    Runtime runtime(seed);
    SimulatedAdsSettings settings;
    settings.fillRate = fill;
    settings.clickChance = click;
    settings.openSeconds = 0.5;
    SimulatedAdsSdk sdk(runtime, settings);
    std::string story;
    std::vector<std::shared_ptr<FullScreenAd>> ads;
    for (int i = 0; i < 40; ++i)
    {
        // The callback captures locals by reference, which works because both outlive the loop
        // that runs the frames.
        sdk.Load(AdFormat::Interstitial, "unit", AdRequest{}, [&story, &ads](std::shared_ptr<FullScreenAd> ad, const AdError*) {
            if (!ad)
            {
                story += 'x';
                return;
            }
            story += 'L';
            // Subscribed before Show so that the click cannot be missed. It rewrites the last
            // letter, which is still this ad's own, because the next load starts only after this
            // round's second has been played.
            ad->OnAdClicked.Add([&story] { story.back() = 'C'; });
            ad->Show();
            // Moved away last, since the lines above still use `ad`. The vector keeps the ads held
            // until they are destroyed below.
            ads.push_back(std::move(ad));
        });
        // One second has to take the ad through loading, opening, a possible click and closing;
        // that is why openSeconds is only 0.5. An ad still showing would make the next one's Show
        // fail.
        runtime.Simulate(1.0, FRAME);
    }
    for (const auto& ad : ads)
        ad->Destroy();
    EXPECT_EQ(sdk.LiveAdCount(), 0);
    return story;
}

TEST(SimulatedAdsDice, TheSameSeedGivesTheSameOutcomes)
{
    const std::string a = Dice(5), b = Dice(5), other = Dice(6);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, other);
    // The mixed run must contain all three letters. Otherwise two equal strings would say little,
    // as a run without any draws would be equal to itself too.
    EXPECT_NE(a.find('x'), std::string::npos);
    EXPECT_NE(a.find('L'), std::string::npos);
    EXPECT_NE(a.find('C'), std::string::npos);
    EXPECT_EQ(Dice(5, 1.0, 0.0), std::string(40, 'L'));
    // With fill 0 and click 1 the result is all x: an ad that never loads cannot be clicked,
    // however certain the click.
    EXPECT_EQ(Dice(5, 0.0, 1.0), std::string(40, 'x'));
    EXPECT_EQ(Dice(5, 1.0, 1.0), std::string(40, 'C'));
}

TEST_F(AdsTest, CertainChancesAndScriptsDrawNothingFromTheGenerator)
{
    SimulatedAdsSettings settings;
    settings.Outcomes(AdFormat::Rewarded) = {Outcome::NoFill(), Outcome::Clicked()};
    SimulatedAdsSdk& sdk = Sdk(settings); // fill 1, click 0
    // A copy of the generator's state, taken after the SDK has been made and before the first
    // load.
    const Random before = runtime.GetRandom();
    // Two loads are settled by the script and two by the fill rate of 1. The banner below adds the
    // click chance of 0. In none of these is there anything left to decide by chance.
    for (int i = 0; i < 4; ++i)
        LoadInto(AdFormat::Rewarded, nullptr, "ad");
    std::shared_ptr<BannerView> banner = sdk.CreateBanner("b", AdSize::Banner(), BannerPosition::Top);
    banner->LoadAd(AdRequest{});
    RunFor(1.0);
    Random after = runtime.GetRandom();
    Random expected = before;
    // If a single number had been drawn in between, the two copies would be at different places in
    // the sequence and their next values would differ. Drawing from copies leaves the runtime's
    // own generator where it was.
    EXPECT_EQ(after.NextU64(), expected.NextU64()) << "the run's own draws are left as they were";
}

TEST_F(AdsTest, EveryCallbackRunsOnTheMainThreadInsideTheFrameLoop)
{
    SimulatedAdsSettings settings;
    // A certain click brings the clicked callbacks into the run without a script, so this one test
    // sees successes, failures, clicks and a reward.
    settings.clickChance = 1.0;
    settings.openSeconds = 1.0;
    SimulatedAdsSdk& sdk = Sdk(settings);
    sdk.Initialize([this](const InitializationStatus&) { Note("initialized"); });
    std::shared_ptr<BannerView> banner = sdk.CreateBanner("b", AdSize::Banner(), BannerPosition::Top);
    Watch(*banner, "banner");
    banner->LoadAd(AdRequest{});
    banner->Show();
    std::shared_ptr<FullScreenAd> ad, failed;
    LoadInto(AdFormat::RewardedInterstitial, &ad, "ad");
    LoadInto(AdFormat::AppOpen, &failed, "empty", "");
    RunFor(1.0);
    ASSERT_TRUE(ad);
    ad->Show(Rewarded("ad"));
    ad->Show(Rewarded("ad")); // fails: already shown
    RunFor(3.0);
    // The refusal of the second Show is delivered before the first one's "ad opened", so it does
    // not wait for the ad to open. It still arrives through the queue, as the loop below checks
    // for each entry.
    EXPECT_EQ(Story(), (std::vector<std::string>{"initialized", "banner loaded", "ad loaded", "empty loadFailed empty ad unit id",
                                                 "ad showFailed the ad has already been shown", "banner clicked", "ad opened",
                                                 "ad clicked", "ad reward coins 10", "ad closed"}));
    for (const Seen& s : seen)
    {
        SCOPED_TRACE(s.what);
        EXPECT_EQ(s.thread, std::this_thread::get_id());
        EXPECT_TRUE(s.draining) << "delivered by the main-thread queue's drain inside Advance";
    }
}

// What a real SDK does: it completes on a thread of its own and posts the callback to the main
// thread. The game's callback still runs on the main thread, inside Advance, never before it.
class ThreadedSdk final : public AdsSdk
{
public:
    // The poster is fetched once here and then copied into each thread, so that the threads use
    // neither the runtime nor this object.
    explicit ThreadedSdk(Runtime& runtime) : m_Poster(runtime.GetMainThread().Poster()) {}
    ~ThreadedSdk() override
    {
        // Destroying a std::thread that is still joinable ends the program, so the threads are
        // waited for here. After Join() the list is empty and the loop does nothing.
        for (std::thread& t : m_Threads)
            t.join();
    }
    void Initialize(std::function<void(const InitializationStatus&)> onComplete) override
    {
        m_Threads.emplace_back([poster = m_Poster, onComplete = std::move(onComplete)] {
            poster.Post([onComplete] { onComplete(InitializationStatus{}); });
        });
    }
    std::shared_ptr<BannerView> CreateBanner(const std::string&, AdSize, BannerPosition) override { return nullptr; }
    void Load(AdFormat, const std::string& unitId, const AdRequest&, LoadCallback onComplete) override
    {
        // `unitId` is a reference to the caller's string, which may be gone by the time the thread
        // runs, so the lambda takes a copy.
        m_Threads.emplace_back([poster = m_Poster, unitId, onComplete = std::move(onComplete)] {
            // Three posts from one thread give the test an order to check: "a #0", "a #1", "a #2".
            for (int i = 0; i < 3; ++i)
                poster.Post([onComplete, unitId, i] {
                    // The error lives inside the posted call and the callback gets only its
                    // address, so the pointer is good until the callback returns and not longer.
                    const AdError error{unitId + " #" + std::to_string(i)};
                    onComplete(nullptr, &error);
                });
        });
    }
    std::string TestUnit(AdFormat) const override { return "threaded"; }
    void Join()
    {
        for (std::thread& t : m_Threads)
            t.join();
        // Cleared so that the destructor does not join the same threads again; joining a thread
        // twice throws.
        m_Threads.clear();
    }

private:
    MainThreadPoster m_Poster;
    std::vector<std::thread> m_Threads;
};

TEST_F(AdsTest, ACallbackFromAnSdkThreadIsHandedOverToTheMainThread)
{
    AdsSdkHost& host = runtime.Service<AdsSdkHost>();
    auto owned = std::make_unique<ThreadedSdk>(runtime);
    // Taken before the pointer is moved into the host, which owns the SDK from then on. The test
    // needs it to reach Join, which is not part of the AdsSdk interface.
    ThreadedSdk& threaded = *owned;
    host.Install(std::move(owned));
    EXPECT_EQ(host.Simulated(), nullptr);
    AdsSdk& sdk = host.Sdk();
    EXPECT_EQ(&sdk, &threaded);
    sdk.Initialize([this](const InitializationStatus&) { Note("initialized"); });
    for (const char* unit : {"a", "b", "c", "d"})
        sdk.Load(AdFormat::Rewarded, unit, AdRequest{}, [this](std::shared_ptr<FullScreenAd>, const AdError* e) { Note(e->GetMessage()); });
    threaded.Join(); // every thread has posted
    EXPECT_TRUE(seen.empty()) << "never before the frame loop";
    // One post from Initialize and three from each of the four loads: 1 + 4 * 3 = 13. The count
    // can be exact because Join has waited for every thread.
    EXPECT_EQ(runtime.GetMainThread().Pending(), 13u);
    runtime.Advance(FRAME);
    // A single Advance drains the whole queue, so all thirteen calls belong to the first frame.
    ASSERT_EQ(seen.size(), 13u);
    for (const Seen& s : seen)
    {
        EXPECT_EQ(s.thread, std::this_thread::get_id());
        EXPECT_TRUE(s.draining);
        EXPECT_EQ(s.frame, 1u);
    }
    // In posting order within each thread.
    for (const char* unit : {"a", "b", "c", "d"})
    {
        // How the four threads interleave is up to the scheduler, so the order is checked for one
        // unit at a time, using its "a #" prefix as the filter.
        const std::vector<std::string> mine = Story(std::string(unit) + " #");
        EXPECT_EQ(mine, (std::vector<std::string>{std::string(unit) + " #0", std::string(unit) + " #1", std::string(unit) + " #2"}));
    }
}

TEST_F(AdsTest, NothingIsRaisedAfterDestroy)
{
    SimulatedAdsSettings settings;
    settings.openSeconds = 2.0;
    settings.clickChance = 1.0;
    SimulatedAdsSdk& sdk = Sdk(settings);

    // A banner destroyed while it loads.
    std::shared_ptr<BannerView> banner = sdk.CreateBanner("b", AdSize::Banner(), BannerPosition::Top);
    Watch(*banner, "banner");
    banner->LoadAd(AdRequest{});
    banner->Show();
    RunFor(0.2);
    banner->Destroy();
    RunFor(2.0);
    banner->LoadAd(AdRequest{});
    banner->Show();
    RunFor(2.0);

    // Four ads loaded together, each destroyed at a different moment of its life: before opening,
    // while open, with its opening already queued, and before it was ever shown.
    std::shared_ptr<FullScreenAd> before, during, queued, twice;
    LoadInto(AdFormat::Rewarded, &before, "before");
    LoadInto(AdFormat::Interstitial, &during, "during");
    LoadInto(AdFormat::Rewarded, &queued, "queued");
    LoadInto(AdFormat::AppOpen, &twice, "twice");
    RunFor(1.0);
    ASSERT_TRUE(before && during && queued && twice);
    seen.clear();

    // Destroyed between Show and opening.
    before->Show(Rewarded("before"));
    // Short enough that the ad has not opened yet; "before opened" would otherwise appear in the
    // final story.
    RunFor(0.05);
    before->Destroy();
    RunFor(3.0);
    // Destroyed while open: no click, reward or closed; another ad may show at once.
    during->Show();
    // Long enough for the ad to open and well short of its 2 seconds, so its click and its closing
    // are still to come when it is destroyed.
    RunFor(0.5);
    during->Destroy();
    RunFor(3.0);
    // Destroyed while its completion waits in the main-thread queue.
    queued->Show(Rewarded("queued"));
    // Show has left three results pending. The first drop in that count means the opening has come
    // due and moved to the main-thread queue, where it stays until the next frame drains it.
    // Advancing once more would deliver it and miss the moment being tested.
    while (sdk.PendingCount() == 3) // the opened one is posted at a frame's end
        runtime.Advance(FRAME);
    ASSERT_EQ(runtime.GetMainThread().Pending(), 1u) << "the opened callback waits in the queue";
    queued->Destroy();
    RunFor(3.0);
    // Destroyed twice, then shown.
    twice->Destroy();
    twice->Destroy();
    twice->Show();
    EXPECT_FALSE(twice->CanShowAd());
    RunFor(1.0);

    // One line only: the ad that was destroyed while open had already reported its opening. What
    // was pending or queued for any of the four was dropped.
    EXPECT_EQ(Story(), (std::vector<std::string>{"during opened"}));
    EXPECT_EQ(sdk.LiveAdCount(), 0);
    EXPECT_EQ(sdk.LiveBannerCount(), 0);
    // Two rewarded ads were shown, but both were destroyed before their reward came due, so
    // neither counts as paid.
    EXPECT_EQ(sdk.RewardCount(AdFormat::Rewarded), 0);
}

TEST_F(AdsTest, AGoneSdkOrRuntimeRaisesNothingAndBreaksNothing)
{
    SimulatedAdsSdk& sdk = Sdk();
    std::shared_ptr<FullScreenAd> ad;
    LoadInto(AdFormat::Rewarded, &ad, "ad");
    RunFor(1.0);
    ASSERT_TRUE(ad);
    ad->Show(Rewarded("ad"));
    LoadInto(AdFormat::Rewarded, nullptr, "late");
    std::shared_ptr<BannerView> banner = sdk.CreateBanner("b", AdSize::Banner(), BannerPosition::Top);
    banner->LoadAd(AdRequest{});
    // Until the late load and the banner's are ready and queued (the ad's close is still to come).
    while (sdk.PendingCount() > 1)
        runtime.Advance(FRAME);
    // The late load and the banner's load are finished but not delivered, so removing the SDK now
    // has to cancel results that already sit in the queue and not just those it still times
    // itself.
    EXPECT_EQ(runtime.GetMainThread().Pending(), 2u);
    seen.clear();
    runtime.Service<AdsSdkHost>().Install(nullptr); // the simulated SDK goes with its queued results
    RunFor(6.0);
    EXPECT_TRUE(seen.empty());
    // The test still holds the ad although its SDK is gone. The handle stays valid to call: it
    // reports that it cannot show, and the calls below do nothing.
    EXPECT_FALSE(ad->CanShowAd());
    ad->Show(Rewarded("ad"));
    ad->Destroy();
    banner->Show();
    banner->Destroy();
    RunFor(1.0);
    EXPECT_TRUE(seen.empty());

    // The next Sdk() is a fresh simulated one.
    SimulatedAdsSdk& fresh = Sdk();
    EXPECT_EQ(fresh.LiveAdCount(), 0);

    // A runtime torn down with results under way, its ads held beyond it.
    std::shared_ptr<FullScreenAd> kept;
    // Declared outside the block below, together with `calls`, because the callbacks refer to them
    // and the handles are meant to outlive the runtime.
    std::shared_ptr<BannerView> keptBanner;
    int calls = 0;
    {
        Runtime other(2);
        // Sdk() comes first because it makes the simulated SDK; until then Simulated() returns
        // null and there would be nothing to dereference.
        SimulatedAdsSdk& sdk2 = [&]() -> SimulatedAdsSdk& {
            other.Service<AdsSdkHost>().Sdk();
            return *other.Service<AdsSdkHost>().Simulated();
        }();
        sdk2.Load(AdFormat::Interstitial, "u", AdRequest{}, [&](std::shared_ptr<FullScreenAd> a, const AdError*) {
            ++calls;
            kept = std::move(a);
        });
        other.Simulate(1.0, FRAME);
        ASSERT_TRUE(kept);
        kept->Show();
        keptBanner = sdk2.CreateBanner("b", AdSize::Banner(), BannerPosition::Top);
        keptBanner->LoadAd(AdRequest{});
        sdk2.Load(AdFormat::Interstitial, "u", AdRequest{}, [&](std::shared_ptr<FullScreenAd>, const AdError*) { ++calls; });
        // Too short for the second load to complete, so the runtime is torn down at the closing
        // brace with that load, the banner's load and the shown ad all unfinished.
        other.Simulate(0.3, FRAME);
    }
    EXPECT_EQ(calls, 1) << "the second load's result went with the runtime";
    // Both handles have lost their runtime by now. The calls are here to show that they return
    // without reaching for it.
    kept->Show();
    kept->Destroy();
    keptBanner->LoadAd(AdRequest{});
    keptBanner->Destroy();
}

TEST_F(AdsTest, ALoadWhoseCallerIsGoneStillCompletesAndTheLeakShows)
{
    SimulatedAdsSdk& sdk = Sdk();
    struct Owner
    {
        std::shared_ptr<FullScreenAd> ad;
    };
    auto owner = std::make_shared<Owner>();
    // The callback holds its owner weakly, as a game screen that may close during the load would.
    // Once the owner is gone, `ad` is dropped when the callback returns, without a Destroy.
    sdk.Load(AdFormat::Interstitial, "u", AdRequest{}, [weak = std::weak_ptr<Owner>(owner)](std::shared_ptr<FullScreenAd> ad, const AdError*) {
        if (const auto o = weak.lock())
            o->ad = std::move(ad);
    });
    // Let go before any frame has run, so the load completes with nobody to receive the ad.
    owner.reset();
    RunFor(1.0);
    // Live means made and not destroyed, whether or not someone holds a pointer. Leaked is the
    // part of those that nobody can reach any more, so here both are 1.
    EXPECT_EQ(sdk.LiveAdCount(), 1) << "made and never destroyed";
    EXPECT_EQ(sdk.LeakedAdCount(), 1) << "and nobody holds it any more";
    EXPECT_EQ(sdk.LeakedBannerCount(), 0);
}

TEST_F(AdsTest, TheRewardIsPaidOncePerShownRewardedAd)
{
    SimulatedAdsSettings settings;
    settings.openSeconds = 1.0;
    settings.reward = {"gold", 3};
    SimulatedAdsSdk& sdk = Sdk(settings);
    std::shared_ptr<FullScreenAd> rewarded, rewardedInterstitial, interstitial, appOpen;
    LoadInto(AdFormat::Rewarded, &rewarded, "rewarded");
    LoadInto(AdFormat::RewardedInterstitial, &rewardedInterstitial, "rewardedInterstitial");
    LoadInto(AdFormat::Interstitial, &interstitial, "interstitial");
    LoadInto(AdFormat::AppOpen, &appOpen, "appOpen");
    RunFor(1.0);
    // Each ad is shown and run to its end before the next one starts, since only one full-screen
    // ad may show at a time. The pointers avoid copying the shared_ptr handles.
    for (auto* ad : {&rewarded, &rewardedInterstitial, &interstitial, &appOpen})
    {
        ASSERT_TRUE(*ad);
        const std::string name(AdFormatName((*ad)->Format()));
        (*ad)->Show(Rewarded(name));
        RunFor(2.0);
        (*ad)->Show(Rewarded(name)); // a second time: fails, pays nothing
        RunFor(2.0);
    }
    int rewards = 0;
    for (const Seen& s : seen)
        rewards += s.what.find(" reward ") != std::string::npos;
    // Four ads, each shown twice, make eight Show calls but only two rewards: one for each of the
    // two rewarded formats, from its first showing.
    EXPECT_EQ(rewards, 2);
    EXPECT_EQ(TimeOf("rewarded reward gold 3") >= 0, true);
    EXPECT_EQ(TimeOf("rewardedInterstitial reward gold 3") >= 0, true);
    // The space at the end of the filter matters: without it "rewardedInterstitial ..." would
    // match as well.
    EXPECT_EQ(Story("rewarded "), (std::vector<std::string>{"rewarded loaded", "rewarded opened", "rewarded reward gold 3",
                                                           "rewarded closed", "rewarded showFailed the ad has already been shown"}));
    EXPECT_EQ(sdk.RewardCount(AdFormat::Rewarded), 1);
    EXPECT_EQ(sdk.RewardCount(AdFormat::RewardedInterstitial), 1);
    EXPECT_EQ(sdk.RewardCount(AdFormat::Interstitial), 0);
    // The refused second Show counts as asked for, while RewardCount above stays at 1.
    EXPECT_EQ(sdk.ShowCount(AdFormat::Rewarded), 2);
}

TEST_F(AdsTest, OneFullScreenAdShowsAtATime)
{
    SimulatedAdsSettings settings;
    settings.openSeconds = 1.0;
    Sdk(settings);
    std::shared_ptr<FullScreenAd> a, b;
    LoadInto(AdFormat::Interstitial, &a, "a");
    LoadInto(AdFormat::Rewarded, &b, "b");
    RunFor(1.0);
    a->Show();
    // Called before `a` has even opened: an ad counts as showing from its Show call on, not from
    // its opening.
    b->Show();
    RunFor(2.0);
    EXPECT_TRUE(b->CanShowAd()) << "a refused show leaves it showable";
    b->Show();
    RunFor(2.0);
    // `b` is a rewarded ad, yet the story has no reward line for it, because both of its Show
    // calls pass no reward callback to note one.
    EXPECT_EQ(Story(), (std::vector<std::string>{"a loaded", "b loaded", "b showFailed another full-screen ad is showing", "a opened",
                                                 "a closed", "b opened", "b closed"}));
}

TEST_F(AdsTest, CountersShowWhatIsAliveAndWhatWasAsked)
{
    SimulatedAdsSettings settings;
    settings.Outcomes(AdFormat::Interstitial) = {Outcome::Loaded(), Outcome::NoFill()};
    SimulatedAdsSdk& sdk = Sdk(settings);
    std::shared_ptr<FullScreenAd> a, b, c;
    LoadInto(AdFormat::Interstitial, &a, "a");
    LoadInto(AdFormat::Interstitial, &b, "b");
    LoadInto(AdFormat::Rewarded, &c, "c");
    std::shared_ptr<BannerView> top = sdk.CreateBanner("t", AdSize::Banner(), BannerPosition::Top);
    std::shared_ptr<BannerView> bottom = sdk.CreateBanner("b", AdSize::Banner(), BannerPosition::Bottom);
    // Banners count from their creation, before any load, unlike full-screen ads, which count from
    // the moment their load completes.
    EXPECT_EQ(sdk.LiveBannerCount(), 2);
    EXPECT_EQ(sdk.LiveAdCount(), 0) << "an ad is made when its load completes";
    RunFor(1.0);
    // Three loads but two ads: the script lets the second interstitial find no fill, so `b` stays
    // null.
    EXPECT_EQ(sdk.LiveAdCount(), 2);
    EXPECT_EQ(sdk.LiveAdCount(AdFormat::Interstitial), 1);
    EXPECT_EQ(sdk.LiveAdCount(AdFormat::Rewarded), 1);
    EXPECT_EQ(sdk.LoadCount(AdFormat::Interstitial), 2);
    EXPECT_EQ(sdk.LoadCount(AdFormat::Rewarded), 1);
    EXPECT_EQ(sdk.LoadCount(AdFormat::Banner), 0);
    a->Show();
    // Shown while `a` still has the screen, so it is refused, and ShowCount counts it all the
    // same.
    c->Show();
    EXPECT_EQ(sdk.ShowCount(AdFormat::Interstitial), 1);
    EXPECT_EQ(sdk.ShowCount(AdFormat::Rewarded), 1);
    a->Destroy();
    top->Destroy();
    // Only `c` is left. Destroy takes `a` out of the count at once, even though it was in the
    // middle of showing.
    EXPECT_EQ(sdk.LiveAdCount(), 1);
    EXPECT_EQ(sdk.LiveBannerCount(), 1);
    c.reset(); // dropped without Destroy: still alive, and leaked
    bottom.reset();
    EXPECT_EQ(sdk.LiveAdCount(), 1);
    EXPECT_EQ(sdk.LeakedAdCount(), 1);
    EXPECT_EQ(sdk.LeakedBannerCount(), 1);
    // Nothing in this test called Initialize: the simulated SDK loads and shows without it.
    EXPECT_EQ(sdk.InitializeCount(), 0);
    EXPECT_FALSE(sdk.IsInitialized());
}

TEST_F(AdsTest, UnitIds)
{
    SimulatedAdsSdk& sdk = Sdk();
    const std::pair<AdFormat, const char*> units[] = {
        {AdFormat::Banner, SimulatedTestUnits::BANNER},
        {AdFormat::Interstitial, SimulatedTestUnits::INTERSTITIAL},
        {AdFormat::Rewarded, SimulatedTestUnits::REWARDED},
        {AdFormat::RewardedInterstitial, SimulatedTestUnits::REWARDED_INTERSTITIAL},
        {AdFormat::AppOpen, SimulatedTestUnits::APP_OPEN},
    };
    for (const auto& [format, unit] : units)
        EXPECT_EQ(sdk.TestUnit(format), unit) << AdFormatName(format);

    // Any unit id that is not empty will do, not just the SDK's own test units.
    LoadInto(AdFormat::Rewarded, nullptr, "own", "my-game/rewarded-7");
    sdk.Load(AdFormat::Rewarded, "", AdRequest{}, [this](std::shared_ptr<FullScreenAd> ad, const AdError* e) {
        // On failure the ad is null and the error is set. The error is read without a check, so
        // this callback relies on the load failing.
        Note(std::string(ad ? "ad" : "null") + " " + e->GetMessage());
    });
    LoadInto(AdFormat::Banner, nullptr, "banner through Load");
    // An empty unit is accepted at creation; the mistake is reported only by LoadAd, through the
    // view's load failure.
    std::shared_ptr<BannerView> banner = sdk.CreateBanner("", AdSize::Banner(), BannerPosition::Top);
    Watch(*banner, "banner");
    banner->LoadAd(AdRequest{});
    RunFor(1.0);
    EXPECT_EQ(Story(), (std::vector<std::string>{"own loaded", "null empty ad unit id",
                                                 "banner through Load loadFailed banner ads load through CreateBanner and the view's LoadAd",
                                                 "banner loadFailed empty ad unit id"}));
    banner->Destroy();
}

TEST_F(AdsTest, CallsAndCallbacksAreTraced)
{
    SimulatedAdsSettings settings;
    settings.openSeconds = 1.0;
    settings.Outcomes(AdFormat::Rewarded) = {Outcome::Loaded(), Outcome::NoFill("Nope")};
    SimulatedAdsSdk& sdk = Sdk(settings);
    // An empty callback is allowed, and the completion is still traced below as "initialized".
    sdk.Initialize({});
    std::shared_ptr<BannerView> banner = sdk.CreateBanner("my/banner", AdSize::Banner(), BannerPosition::Top);
    banner->LoadAd(AdRequest{});
    banner->Show();
    std::shared_ptr<FullScreenAd> ad;
    LoadInto(AdFormat::Rewarded, &ad, "ad");
    LoadInto(AdFormat::Rewarded, nullptr, "none");
    RunFor(1.0);
    ad->Show([](const AdReward&) {});
    RunFor(2.0);
    ad->Destroy();
    banner->Destroy();
    const std::string r = "format=rewarded unit=vigil-sim-test/rewarded-0003";
    // Banners and full-screen loads draw their "ad" numbers from one sequence: the banner is 1,
    // the two loads 2 and 3. The number is given when the ad is asked for, so the failed load has
    // one too and its callback can be matched with its call. All six calls come before the first
    // callback, since none is answered from within.
    EXPECT_EQ(trace, (std::vector<std::string>{
                         "AdsSdkCall call=initialize",
                         "AdsSdkCall call=createBanner format=banner unit=my/banner ad=1",
                         "AdsSdkCall call=load format=banner unit=my/banner ad=1",
                         "AdsSdkCall call=show format=banner unit=my/banner ad=1",
                         "AdsSdkCall call=load " + r + " ad=2",
                         "AdsSdkCall call=load " + r + " ad=3",
                         "AdsSdkCallback callback=initialized",
                         "AdsSdkCallback callback=loaded format=banner unit=my/banner ad=1",
                         "AdsSdkCallback callback=loaded " + r + " ad=2",
                         "AdsSdkCallback callback=loadFailed " + r + " ad=3 message=Nope",
                         "AdsSdkCall call=show " + r + " ad=2",
                         "AdsSdkCallback callback=opened " + r + " ad=2",
                         "AdsSdkCallback callback=reward " + r + " ad=2 type=coins amount=10",
                         "AdsSdkCallback callback=closed " + r + " ad=2",
                         "AdsSdkCall call=destroy " + r + " ad=2",
                         "AdsSdkCall call=destroy format=banner unit=my/banner ad=1",
                     }));
}

TEST_F(AdsTest, TheHostMakesTheSimulatedSdkOnFirstUseWithItsSettings)
{
    AdsSdkHost& host = runtime.Service<AdsSdkHost>();
    EXPECT_FALSE(host.HasSdk());
    EXPECT_EQ(host.Simulated(), nullptr);
    SimulatedAdsSettings settings;
    settings.fillRate = 0.25;
    host.Configure(settings);
    EXPECT_FALSE(host.HasSdk()) << "settings alone make no SDK";
    AdsSdk& sdk = host.Sdk();
    ASSERT_NE(host.Simulated(), nullptr);
    // The host returns its SDK as the interface and as the concrete type; the cast brings both to
    // the same pointer type to show that they are one object.
    EXPECT_EQ(static_cast<AdsSdk*>(host.Simulated()), &sdk);
    EXPECT_EQ(host.Simulated()->Settings().fillRate, 0.25);
    settings.fillRate = 0.75;
    host.Configure(settings);
    EXPECT_EQ(host.Simulated()->Settings().fillRate, 0.75) << "taken at once by the one there";
    // Configuring again has changed the SDK in place and not replaced it, so a reference taken
    // earlier stays good.
    EXPECT_EQ(&host.Sdk(), &sdk);
    EXPECT_TRUE(trace.empty()) << "making and configuring it is not an SDK call";
}

TEST(AdFormats, NamesGoBothWays)
{
    for (AdFormat format : AD_FORMATS)
    {
        AdFormat back = AdFormat::Banner;
        EXPECT_TRUE(AdFormatFromName(AdFormatName(format), back));
        EXPECT_EQ(back, format);
    }
    // Starts from a value other than the one the text resembles, to show that an unknown name
    // leaves the output alone. Names are matched by exact case, so "Rewarded" is unknown while
    // "rewarded" is not.
    AdFormat untouched = AdFormat::AppOpen;
    EXPECT_FALSE(AdFormatFromName("Rewarded", untouched));
    EXPECT_EQ(untouched, AdFormat::AppOpen);
    EXPECT_EQ(AdFormatName(AdFormat::RewardedInterstitial), "rewardedInterstitial");
    EXPECT_TRUE(IsRewardedFormat(AdFormat::Rewarded));
    EXPECT_FALSE(IsRewardedFormat(AdFormat::AppOpen));
}

} // namespace
} // namespace vigil::test
