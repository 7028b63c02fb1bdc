/*
 * Tests how perceptions share what they know, which clock their forgetting follows, and where they
 * run in a frame. Relays go from the guard to a second perception, and a recorder attached to the
 * receiver shows which events came and in what order. Later tests cover walking the trackers while
 * they change, the spatial index that finds perceptions by distance, and the order of sensing and
 * forgetting. Recorders are attached or cleared after the setup calls, since setting a level
 * raises events of its own.
 */
#include "perception/PerceptionFixture.h"

#include "perception/core/SpatialHashPerception.h"
#include "platform/scripting/Actor.h"
#include "platform/scripting/BuiltinSources.h"

namespace vigil
{
namespace
{

using testing_support::EventRecorder;
using testing_support::PerceptionWorld;
using Lines = std::vector<std::string>;

// The guard is the sender and other the receiver. Unlike the guard, other keeps the senses it is
// created with.
struct Relays : PerceptionWorld
{
    SceneObject& otherObject = runtime.GetScene().CreateObject("Other");
    Perception& other = otherObject.AddComponent<Perception>();
    SceneObject& dog = runtime.GetScene().CreateObject("Dog");
};

TEST_F(Relays, AwarenessCopiesOnlySharedTargetsAndNeverLowers)
{
    guard.Track(&player);
    guard.Track(&cat);
    guard.Track(&dog);
    guard.SetAwareness(&player, 0.8f);
    guard.SetAwareness(&cat, 0.2f);
    guard.SetAwareness(&dog, 0.7f);
    other.Track(&player);
    other.Track(&cat);
    other.SetAwareness(&player, 0.5f);
    other.SetAwareness(&cat, 0.9f);

    EventRecorder seen;
    seen.Attach(other);
    // The player rises from 0.5 to 0.8 and so passes from Suspicious to Alert. The cat stays at
    // 0.9 because the guard's 0.2 is lower, and the dog is left out because other does not track
    // it. The relay event comes once, after the level and stage events.
    guard.RelayAwareness(&other);
    EXPECT_FLOAT_EQ(Level(other, player), 0.8f);
    EXPECT_FLOAT_EQ(Level(other, cat), 0.9f);
    EXPECT_FALSE(other.IsTracking(&dog));
    EXPECT_EQ(seen.lines, (Lines{"level Player 0.8", "change", "stage Player Alert", "relayed-awareness Guard"}));

    // Every shared target is already higher in the listener: nothing at all.
    seen.Clear();
    other.SetAwareness(&player, 0.85f);
    // Setting the level to 0.85 has just logged events, which must not be mistaken for the
    // relay's.
    seen.Clear();
    guard.RelayAwareness(&other);
    EXPECT_TRUE(seen.lines.empty());

    // An equal level still counts as a relay; relaying to itself or to nobody does nothing.
    other.SetAwareness(&player, 0.8f);
    seen.Clear();
    // The player is at 0.8 on both sides, so no level event is raised, yet the relay itself is
    // still announced.
    guard.RelayAwareness(&other);
    EXPECT_EQ(seen.lines, (Lines{"relayed-awareness Guard"}));
    events.Attach(guard);
    guard.RelayAwareness(&guard);
    guard.RelayAwareness(nullptr);
    EXPECT_TRUE(events.lines.empty());
}

TEST_F(Relays, AwarenessSkipsDestroyedTargets)
{
    guard.Track(&dog);
    other.Track(&dog);
    guard.SetAwareness(&dog, 0.9f);
    runtime.GetScene().Destroy(dog);
    runtime.Advance(0.02);
    EventRecorder seen;
    // Attached after the frame, so what it records can come only from the relay. With other's
    // level at 0, a living dog would have been raised to 0.9 here.
    seen.Attach(other);
    guard.RelayAwareness(&other);
    EXPECT_TRUE(seen.lines.empty());
    EXPECT_EQ(guard.TrackerCount(), 1u); // stays until untracked
}

TEST_F(Relays, EvidenceCopiesOnlyTamperedTagsAndAnnouncesNewOnes)
{
    // One tag is tampered and one is known but untampered, so the relay has to tell a tag's value
    // from its mere presence.
    guard.GetCortex().SetEvidence("K", true);
    guard.GetCortex().SetEvidence("D", false);
    EventRecorder seen;
    seen.Attach(other);
    guard.RelayEvidence(&other);
    ASSERT_EQ(other.EvidenceTags().size(), 1u);
    EXPECT_EQ(other.EvidenceTags()[0].first, "K");
    EXPECT_TRUE(other.GetEvidence("K"));
    EXPECT_FALSE(other.GetCortex().HasEvidence("D"));
    EXPECT_EQ(seen.lines, (Lines{"relayed-evidence Guard"})); // no notice event from a relay
    seen.Clear();
    // The listener already holds K as tampered, so a repeated relay brings nothing new and stays
    // silent.
    guard.RelayEvidence(&other);
    EXPECT_TRUE(seen.lines.empty());
    guard.RelayEvidence(&guard);
}

TEST_F(PerceptionWorld, NoticingEvidenceAnnouncesEachNewTampering)
{
    SceneObject& door = runtime.GetScene().CreateObject("Door");
    events.Attach(guard);
    Cortex& cortex = guard.GetCortex();
    cortex.InvestigateEvidence(door, "door", false); // untampered and unknown: not even recorded
    EXPECT_FALSE(cortex.HasEvidence("door"));
    cortex.InvestigateEvidence(door, "door", true);
    // Already known as tampered, so no second notice. Only a change to tampered is announced: the
    // report after the restoring call counts as new and gives the second "notice Door".
    cortex.InvestigateEvidence(door, "door", true);
    cortex.InvestigateEvidence(door, "door", false); // restored: recorded silently
    EXPECT_TRUE(cortex.HasEvidence("door"));
    // HasEvidence tells whether a tag is recorded, GetEvidence whether it is tampered; after the
    // restoring call they differ.
    EXPECT_FALSE(guard.GetEvidence("door"));
    cortex.InvestigateEvidence(door, "door", true);
    EXPECT_EQ(events.lines, (Lines{"notice Door", "notice Door"}));
    EXPECT_EQ(guard.GetLastNoticedEvidence(), &door);
}

TEST_F(PerceptionWorld, AnUnscaledActorKeepsForgettingWhileTheGameIsPaused)
{
    SceneObject& scout = runtime.GetScene().CreateObject("Scout");
    scout.AddConfiguredComponent<Actor>([](Actor& a) { a.m_Time = ClockMode::UnscaledTime; });
    Perception& unscaled = scout.AddComponent<Perception>();
    guard.Track(&player);
    unscaled.Track(&player);
    guard.SetAwareness(&player, 0.6f);
    unscaled.SetAwareness(&player, 0.6f);
    // Scale 0 stops game time but not unscaled time. In 2 seconds the scout waits out the default
    // delay of 1 second, then forgets for 1 second at 0.5 per second: 0.6 falls to 0.1.
    runtime.GetTime().SetTimeScale(0.0);
    Simulate(2.0);
    EXPECT_FLOAT_EQ(Level(guard, player), 0.6f);
    EXPECT_NEAR(Level(unscaled, player), 0.6f - 0.5f, 1e-3f);
}

TEST_F(PerceptionWorld, AWalkOverTheTrackersAllowsUntrackingAndTracking)
{
    SceneObject& dog = runtime.GetScene().CreateObject("Dog");
    guard.Track(&player);
    guard.Track(&cat);
    std::vector<std::string> walked;
    guard.ForEachTracker([&](const TrackerRef& t) {
        // On the second visit the cat has already been untracked by the first, so the reference
        // must still be able to name its target.
        walked.push_back(EventRecorder::Name(t.GetTarget()));
        guard.Untrack(&player); // both, from the first one on: the walk still visits the cat
        guard.Untrack(&cat);
        guard.Track(&dog); // waits for the next walk; it may take a slot just freed
        return true;
    });
    EXPECT_EQ(walked, (std::vector<std::string>{"Player", "Cat"}));
    EXPECT_EQ(guard.TrackerCount(), 1u);
    EXPECT_TRUE(guard.IsTracking(&dog));
    // An untracked tracker reads as gone, even once its slot serves another target.
    guard.Track(&cat);
    const TrackerRef held = guard.GetTrackerRef(&cat);
    ASSERT_TRUE(held);
    guard.Untrack(&cat);
    EXPECT_FALSE(held);
    // The new tracker may reuse the slot the cat left. The held reference must not come back to
    // life and stand for the player.
    guard.Track(&player);
    EXPECT_FALSE(held);
    EXPECT_EQ(guard.GetTrackerRef(&player).Get()->GetTarget(), &player);
    // A walk stopped early visits no more.
    walked.clear();
    // The dog and the player are both tracked by now, so a walk that ignored the false would list
    // two names.
    guard.ForEachTracker([&](const TrackerRef& t) {
        walked.push_back(EventRecorder::Name(t.GetTarget()));
        return false;
    });
    EXPECT_EQ(walked, (std::vector<std::string>{"Dog"}));
}

TEST_F(PerceptionWorld, RunsAtOrderFiftyAfterOrdinaryComponents)
{
    // Higher orders run later: the frame test further down places a perception between probes of
    // order 0 and 51.
    EXPECT_EQ(guard.ExecutionOrder(), 50);
}

TEST(PerceptionIndex, SearchBeforeAnyPerceptionIsEmptyAndCreatesTheIndex)
{
    Runtime runtime;
    // Starts with a stale entry, so an empty result proves that Find clears the list it is given.
    std::vector<Perception*> found{nullptr};
    EXPECT_FALSE(SpatialHashPerception::Exists(runtime));
    SpatialHashPerception::Find(runtime, {0, 0, 0}, 100.0f, found);
    EXPECT_TRUE(found.empty());
    EXPECT_TRUE(SpatialHashPerception::Exists(runtime));
}

TEST(PerceptionIndex, HoldsEnabledPerceptionsAndIsDroppedWhenPlayBegins)
{
    Runtime runtime;
    SceneObject& a = runtime.GetScene().CreateObject("A");
    SceneObject& b = runtime.GetScene().CreateObject("B");
    b.SetPosition({20, 0, 0});
    Perception& pa = a.AddComponent<Perception>();
    Perception& pb = b.AddComponent<Perception>();
    std::vector<Perception*> found;
    SpatialHashPerception::Find(runtime, {0, 0, 0}, 25.0f, found);
    EXPECT_EQ(found, (std::vector<Perception*>{&pa, &pb}));
    // The last argument is left out of the result, which lets a perception search around itself
    // without finding itself.
    SpatialHashPerception::Find(runtime, {0, 0, 0}, 25.0f, found, &pa);
    EXPECT_EQ(found, (std::vector<Perception*>{&pb}));
    b.SetPosition({30, 0, 0}); // entries follow their objects
    SpatialHashPerception::Find(runtime, {0, 0, 0}, 25.0f, found);
    EXPECT_EQ(found, (std::vector<Perception*>{&pa}));
    // The radius of 100 below covers both objects, so it is being disabled, not distance, that
    // removes A.
    pa.SetEnabled(false);
    SpatialHashPerception::Find(runtime, {0, 0, 0}, 100.0f, found);
    EXPECT_EQ(found, (std::vector<Perception*>{&pb}));

    // Starting play drops the whole index while B's perception is still enabled, so its later
    // disabling meets no index.
    runtime.BeginPlay();
    EXPECT_FALSE(SpatialHashPerception::Exists(runtime));
    pb.SetEnabled(false); // removing from a dropped index is harmless
}

} // namespace
} // namespace vigil

namespace vigil
{
namespace
{

using testing_support::PerceptionWorld;

TEST_F(PerceptionWorld, TheClockFollowsAnActorAddedAfterTheStart)
{
    guard.Track(&player);
    guard.SetAwareness(&player, 0.6f);
    runtime.GetTime().SetTimeScale(0.0);
    Simulate(2.0);
    EXPECT_FLOAT_EQ(Level(guard, player), 0.6f); // game time is paused: nothing is forgotten
    // The actor arrives when the perception is already running, so the clock cannot be chosen once
    // at the start and kept.
    guardObject.AddConfiguredComponent<Actor>([](Actor& a) { a.m_Time = ClockMode::UnscaledTime; });
    Simulate(2.0);
    EXPECT_LT(Level(guard, player), 0.6f); // now on the actor's unscaled clock
}

// Notes when it runs in the frame, with the level a perception holds of a target at that moment.
class OrderProbe : public Component
{
public:
    OrderProbe() = default;
    OrderProbe(std::vector<std::string>* log, int order, const char* name) : m_Log(log), m_Order(order), m_Name(name) {}
    int ExecutionOrder() const override { return m_Order; }
    // Not owned, and used unchecked in OnUpdate, so it must be set before the first frame.
    std::vector<std::string>* m_Log = nullptr;
    int m_Order = 0;
    const char* m_Name = "";

protected:
    void OnUpdate() override { m_Log->push_back(m_Name); }
};

// Reads the level during the sensor tick, which shows whether forgetting has already run in that
// frame. The target has to be tracked by then, because the tracker is used without a null check.
class LevelProbeSensor : public TSensor
{
public:
    std::vector<std::string>* log = nullptr;
    SceneObject* target = nullptr;
    std::unique_ptr<TSensor> Clone() const override { return std::make_unique<LevelProbeSensor>(*this); }

protected:
    void OnUpdate() override
    {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "sensor %.2f", static_cast<double>(GetPerception()->GetTracker(target)->GetAwareness()));
        log->push_back(buffer);
    }
    void OnPhysicsStep() override {}
};

TEST_F(PerceptionWorld, SensorsTickBeforeForgettingBetweenOrdinaryComponentsAndTheHud)
{
    std::vector<std::string> log;
    // The hud is created before the door, so the expected sequence can come only from the
    // execution orders, not from the order of creation.
    runtime.GetScene().CreateObject("Hud").AddComponent<OrderProbe>(&log, 51, "hud");
    runtime.GetScene().CreateObject("Door").AddComponent<OrderProbe>(&log, 0, "door");
    Perception& watcher = runtime.GetScene().CreateObject("Watcher").AddConfiguredComponent<Perception>([&](Perception& p) {
        auto sensor = std::make_unique<LevelProbeSensor>();
        sensor->log = &log;
        sensor->target = &player;
        p.m_Sensors.m_Sensors.clear();
        p.m_Sensors.m_Sensors.emplace_back(std::move(sensor));
        // Without a delay, forgetting sets in on the very first frame after the rise, so one
        // Advance shows both the reading and the drop.
        p.m_ForgetDelay = ConstantNumber(0.0);
        p.m_ForgetSpeed = ConstantNumber(5.0);
    });
    watcher.Track(&player);
    watcher.SetAwareness(&player, 0.5f);
    log.clear();
    runtime.Advance(0.02);
    // The sensor reads the level before this frame's forgetting lowers it by 5 x 0.02.
    EXPECT_EQ(log, (std::vector<std::string>{"door", "sensor 0.50", "hud"}));
    EXPECT_NEAR(Level(watcher, player), 0.4f, 1e-5f);
}

} // namespace
} // namespace vigil
