#include "perception/PerceptionFixture.h"

#include "platform/scripting/BuiltinSources.h"

#include <limits>

namespace vigil
{
namespace
{

using testing_support::PerceptionWorld;
using Lines = std::vector<std::string>;

TEST(AwareStages, BoundsBelongToTheLowerStage)
{
    struct Case
    {
        float level;
        AwareStage stage;
    };
    const float above = 1e-6f;
    const Case cases[] = {
        {0.0f, AwareStage::None},           {0.05f, AwareStage::None},         {0.05f + above, AwareStage::Suspicious},
        {0.5f, AwareStage::Suspicious},     {0.5f + above, AwareStage::Alert}, {0.95f, AwareStage::Alert},
        {0.95f + above, AwareStage::Aware}, {1.0f, AwareStage::Aware},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "level " << c.level);
        EXPECT_EQ(Tracker::GetStage(c.level), c.stage);
    }
    EXPECT_TRUE(MaskContains(AwareMask::Alert | AwareMask::Aware, AwareStage::Aware));
    EXPECT_FALSE(MaskContains(AwareMask::Alert | AwareMask::Aware, AwareStage::Suspicious));
    EXPECT_EQ(AwareMaskNames(AwareMask::Suspicious | AwareMask::Aware), "Suspicious, Aware");
}

TEST_F(PerceptionWorld, SettingALevelClampsAndRaisesLevelBeforeStage)
{
    guard.Track(&player);
    events.Attach(guard);
    ASSERT_TRUE(guard.SetAwareness(&player, 0.04f));
    events.Clear();

    guard.SetAwareness(&player, 0.06f);
    EXPECT_EQ(events.lines, (Lines{"level Player 0.06", "change", "stage Player Suspicious"}));
    events.Clear();
    guard.SetAwareness(&player, 0.3f);
    guard.SetAwareness(&player, 0.45f);
    EXPECT_EQ(events.lines, (Lines{"level Player 0.3", "change", "level Player 0.45", "change"}));
    events.Clear();

    guard.SetAwareness(&player, 1.5f);
    EXPECT_EQ(Level(guard, player), 1.0f);
    guard.SetAwareness(&player, -0.2f);
    EXPECT_EQ(Level(guard, player), 0.0f);
    EXPECT_EQ(events.lines, (Lines{"level Player 1", "change", "stage Player Aware", "level Player 0", "change", "stage Player None"}));
}

TEST_F(PerceptionWorld, SettingTheSameLevelChangesNothing)
{
    guard.Track(&player);
    guard.SetAwareness(&player, 0.3f);
    const float raisedAt = guard.GetTracker(&player)->GetLastIncreaseTime();
    Simulate(0.5);
    events.Attach(guard);
    guard.SetAwareness(&player, 0.3f);
    EXPECT_TRUE(events.lines.empty());
    EXPECT_EQ(guard.GetTracker(&player)->GetLastIncreaseTime(), raisedAt);
}

TEST_F(PerceptionWorld, DefaultForgettingStartsOneSecondAfterTheLastRise)
{
    guard.Track(&player);
    guard.Track(&cat);
    guard.SetAwareness(&player, 0.6f);
    guard.SetAwareness(&cat, 1.0f);
    Simulate(1.0);
    EXPECT_FLOAT_EQ(Level(guard, player), 0.6f); // the clock has reached the delay, not passed it
    Simulate(0.02);
    EXPECT_NEAR(Level(guard, player), 0.6f - 0.02f * 0.5f, 1e-6f);
    Simulate(0.98);
    EXPECT_NEAR(Level(guard, player), 0.1f, 1e-4f); // 0.5 per second
    Simulate(120.0);
    EXPECT_EQ(Level(guard, player), 0.0f);
    EXPECT_EQ(Level(guard, cat), 1.0f); // Aware is never forgotten while m_CanForget is off
}

// Forgetting skips a memory whose levels are all 0; it must wake for every way a level comes back.
TEST_F(PerceptionWorld, ForgettingResumesAfterEveryLevelWasZero)
{
    guard.Track(&player);
    guard.Track(&cat);
    guard.SetAwareness(&player, 0.2f);
    Simulate(2.0);
    EXPECT_EQ(Level(guard, player), 0.0f); // forgotten: nothing is raised any more
    guard.SetAwareness(&cat, 0.4f);
    guard.Untrack(&cat); // a raised tracker leaves
    guard.AddAwareness(&player, 0.3f);
    Simulate(1.1);
    EXPECT_NEAR(Level(guard, player), 0.3f - 0.1f * 0.5f, 1e-4f);
    guard.Track(&cat);
    guard.SetAwareness(&cat, 0.1f);
    Simulate(2.0);
    EXPECT_EQ(Level(guard, player), 0.0f);
    EXPECT_EQ(Level(guard, cat), 0.0f);
    guard.SetEnabled(false); // levels reset silently
    guard.SetEnabled(true);
    guard.SetAwareness(&cat, 0.25f);
    Simulate(1.5);
    EXPECT_NEAR(Level(guard, cat), 0.25f - 0.5f * 0.5f, 1e-4f);
}

TEST_F(PerceptionWorld, AwareTargetsAreHeldForTheDurationWhenForgettingIsOn)
{
    guard.m_CanForget = true; // m_Duration 30, m_ForgetDelay 1
    guard.Track(&player);
    Simulate(10.0);
    guard.SetAwareness(&player, 1.0f);
    Simulate(30.0); // time 40: not yet greater than 10 + 30
    EXPECT_EQ(Level(guard, player), 1.0f);
    Simulate(0.02);
    EXPECT_NEAR(Level(guard, player), 1.0f - 0.01f, 1e-6f);
    // Below Aware the shorter delay applies against the same old rise: no new pause.
    Simulate(0.2);
    EXPECT_NEAR(Level(guard, player), 0.89f, 1e-4f);
}

TEST_F(PerceptionWorld, ExactlyAlertDecaysEvenWhenForgettingIsOff)
{
    guard.Track(&player);
    guard.Track(&cat);
    guard.SetAwareness(&player, 0.95f);
    guard.SetAwareness(&cat, 0.951f);
    Simulate(1.1);
    EXPECT_LT(Level(guard, player), 0.95f);
    EXPECT_FLOAT_EQ(Level(guard, cat), 0.951f);
}

TEST_F(PerceptionWorld, ALevelRaisedAtThisClockReadingCannotDecayAtIt)
{
    guard.m_ForgetDelay = ConstantNumber(0.0);
    guard.Track(&player);
    Simulate(0.5);
    guard.SetAwareness(&player, 0.5f);
    guard.GetCortex().Update(); // same reading: Time is not greater than the rise
    EXPECT_EQ(Level(guard, player), 0.5f);
    Simulate(0.02);
    EXPECT_LT(Level(guard, player), 0.5f);
}

TEST_F(PerceptionWorld, TrackingTwiceAndUntrackingTheUntracked)
{
    events.Attach(guard);
    guard.Track(&player);
    guard.SetAwareness(&player, 0.2f);
    guard.Track(&player);
    EXPECT_EQ(Level(guard, player), 0.2f); // the first tracker is kept
    guard.Untrack(&cat);
    guard.Track(nullptr);
    guard.Untrack(nullptr);
    EXPECT_EQ(events.lines, (Lines{"track Player", "change", "level Player 0.2", "change", "stage Player Suspicious"}));
    events.Clear();
    guard.Untrack(&player);
    EXPECT_EQ(events.lines, (Lines{"untrack Player", "change"})); // no level event on untrack
    EXPECT_FALSE(guard.IsTracking(&player));
    EXPECT_EQ(guard.GetTracker(&player), nullptr);
}

TEST_F(PerceptionWorld, AddAndSubtractAwareness)
{
    guard.Track(&player);
    struct Case
    {
        float start;
        float add;
        float max;
        bool result;
        float end;
    };
    const Case cases[] = {
        {0.4f, 0.3f, 0.5f, true, 0.5f},  {0.5f, 0.3f, 0.5f, false, 0.5f}, {0.7f, 0.3f, 0.5f, false, 0.7f},
        {0.2f, 0.3f, 1.0f, true, 0.5f},  {0.6f, -0.2f, 1.0f, true, 0.4f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.start << " + " << c.add << " up to " << c.max);
        guard.SetAwareness(&player, c.start);
        EXPECT_EQ(guard.AddAwareness(&player, c.add, c.max), c.result);
        EXPECT_FLOAT_EQ(Level(guard, player), c.end);
        // The senses add through the tracker in hand, by the same rule.
        guard.SetAwareness(&player, c.start);
        EXPECT_EQ(guard.AddAwareness(*guard.GetTracker(&player), c.add, c.max), c.result);
        EXPECT_FLOAT_EQ(Level(guard, player), c.end);
    }
    // A tracker in hand that was untracked meanwhile reads as gone, and what is added through it goes
    // to whatever tracks its target now.
    const TrackerRef old = guard.GetTrackerRef(&player);
    guard.Untrack(&player);
    EXPECT_FALSE(old);
    EXPECT_FALSE(guard.AddAwareness(old, 0.3f));
    guard.Track(&player);
    EXPECT_FALSE(old);
    EXPECT_TRUE(guard.AddAwareness(old, 0.3f));
    EXPECT_FLOAT_EQ(Level(guard, player), 0.3f);
    guard.SetAwareness(&player, 0.5f);
    EXPECT_TRUE(guard.SubtractAwareness(&player, 2.0f));
    EXPECT_EQ(Level(guard, player), 0.0f);

    events.Attach(guard);
    EXPECT_FALSE(guard.AddAwareness(&cat, 0.5f));
    EXPECT_FALSE(guard.SetAwareness(&cat, 0.5f));
    EXPECT_FALSE(guard.SubtractAwareness(&cat, 0.5f));
    EXPECT_TRUE(events.lines.empty());
}

TEST_F(PerceptionWorld, DisablingAndEnablingResetsLevelsSilentlyAndKeepsTrackers)
{
    guard.Track(&player);
    guard.SetAwareness(&player, 0.8f);
    events.Attach(guard);
    guard.SetEnabled(false);
    EXPECT_TRUE(guard.IsTracking(&player));
    EXPECT_EQ(Level(guard, player), 0.0f);
    guard.SetAwareness(&player, 0.7f);
    guard.SetEnabled(true);
    EXPECT_EQ(Level(guard, player), 0.0f);
    EXPECT_TRUE(events.lines.empty()); // handlers are detached while disabled and attached after the reset
    guard.SetAwareness(&player, 0.1f);
    EXPECT_EQ(events.lines, (Lines{"level Player 0.1", "change", "stage Player Suspicious"}));
}

} // namespace
} // namespace vigil

namespace vigil
{
namespace
{

using testing_support::PerceptionWorld;

TEST_F(PerceptionWorld, ListenersMayUntrackFromInsideTheirOwnEvents)
{
    guard.Track(&player);
    guard.Track(&cat);
    int untracks = 0;
    guard.EventUntrack.Add([&](SceneObject*) { ++untracks; });
    // Forget the player the moment it becomes suspicious, and the cat as soon as its level moves.
    guard.EventChangeAwarenessStage.Add([&](SceneObject* t, AwareStage s) {
        if (t == &player && s == AwareStage::Suspicious)
            guard.Untrack(&player);
    });
    guard.EventChangeAwarenessLevel.Add([&](SceneObject* t, float) {
        if (t == &cat)
        {
            guard.Untrack(&cat);
            guard.Track(&cat); // and track it afresh, from inside the same event
        }
    });
    guard.SetAwareness(&player, 0.3f);
    EXPECT_FALSE(guard.IsTracking(&player));
    guard.SetAwareness(&cat, 1.0f); // untracked and tracked again while its old tracker raises
    EXPECT_TRUE(guard.IsTracking(&cat));
    EXPECT_EQ(Level(guard, cat), 0.0f);

    // The same from inside forgetting: the level falls, the listener untracks mid-walk.
    guard.Track(&player);
    guard.SetAwareness(&player, 0.9f);
    guard.EventChangeAwarenessLevel.Add([&](SceneObject* t, float) {
        if (t == &player)
            guard.Untrack(&player);
    });
    Simulate(1.5);
    EXPECT_FALSE(guard.IsTracking(&player));
    EXPECT_EQ(untracks, 3);
}

TEST_F(PerceptionWorld, ABrokenReadingLeavesTheLevelAlone)
{
    guard.Track(&player);
    guard.SetAwareness(&player, 0.4f);
    events.Attach(guard);
    guard.SetAwareness(&player, std::numeric_limits<float>::quiet_NaN());
    EXPECT_FALSE(guard.AddAwareness(&player, std::numeric_limits<float>::quiet_NaN(), 1.0f) && Level(guard, player) != 0.4f);
    EXPECT_FLOAT_EQ(Level(guard, player), 0.4f);
    EXPECT_TRUE(events.lines.empty());
    EXPECT_TRUE(guard.AddAwareness(&player, 0.1f));
    EXPECT_FLOAT_EQ(Level(guard, player), 0.5f);
}

} // namespace
} // namespace vigil
