/*
 * Exercises the contact sense: a tracked target within the radius gains awareness at a fixed rate
 * unless a solid collider cuts the line to it. The fixture holds one guard and one player 0.8
 * apart, counts the player's EventFeel calls and moves time in steps of 0.02 seconds. CanFeel is
 * the bare test, while a frame or a manual Run applies the same test, adds awareness and raises
 * the event. Most tests compare the two sides, so that they cannot drift apart.
 */
#include "perception/senses/SightFixture.h"

#include <functional>

namespace vigil
{
namespace
{

using testing_support::SightWorld;

struct Feeling : SightWorld
{
    Perception& guard = Watcher<SensorFeel>("Guard", {0, 1, 0});
    SceneObject& player = Body("Player", {0, 1, 0.8f});
    // Bound to the sensor inside guard, so guard has to be declared, and thereby built, before it.
    SensorFeel& feel = Feel(guard);
    int felt = 0;

    Feeling()
    {
        Lights().AmbientIntensity = 0; // darkness changes nothing for feel
        // The comparison adds 1 for the player and 0 for another target.
        feel.EventFeel.Add([this](SceneObject* t) { felt += t == &player; });
    }
    void Steps(int count) { runtime.Simulate(0.02 * count, 0.02); }
};

TEST_F(Feeling, TargetsWithinTheRadiusGainAtAFixedRateWhicheverWayTheEnemyFaces)
{
    struct Case
    {
        const char* name;
        Vec3 position;
        bool expected;
    };
    // Distance is taken to the target's position, not its collider: at 1.2 ahead the 0.5 wide body
    // reaches back to 0.95, inside the radius of 1, yet is not felt. The radius itself still
    // counts as contact.
    const Case cases[] = {
        {"0.8 ahead", {0, 1, 0.8f}, true},
        {"exactly at the radius", {0, 1, 1}, true},
        {"1.2 ahead", {0, 1, 1.2f}, false},
        {"0.8 behind", {0, 1, -0.8f}, true},
        {"0.9 above", {0, 1.9f, 0}, true},
        {"on the enemy", {0, 1, 0}, true},
    };
    guard.Track(&player);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        player.SetPosition(c.position);
        // Both the level and the count are reset, so each case sees the gain of exactly one step:
        // speed 1 * 0.02.
        guard.SetAwareness(&player, 0);
        felt = 0;
        EXPECT_EQ(feel.CanFeel(&player), c.expected);
        Steps(1);
        EXPECT_NEAR(Level(guard, player), c.expected ? 0.02f : 0.0f, 1e-6f);
        EXPECT_EQ(felt, c.expected ? 1 : 0);
    }
    EXPECT_FALSE(feel.CanFeel(nullptr));
}

TEST_F(Feeling, TheRateIsDetectionSpeedTimesTheStepAndEventsKeepComingAtTheCap)
{
    guard.Track(&player);
    Steps(5);
    EXPECT_NEAR(Level(guard, player), 0.1f, 1e-5f);
    EXPECT_EQ(felt, 5);

    feel.m_DetectionSpeed = ConstantNumber(2);
    Steps(1);
    // The new speed applies from the next step: 0.1 + 2 * 0.02 = 0.14.
    EXPECT_NEAR(Level(guard, player), 0.14f, 1e-5f);

    guard.SetAwareness(&player, 1);
    felt = 0;
    Steps(3);
    EXPECT_FLOAT_EQ(Level(guard, player), 1);
    // The level is already at its cap of 1, but contact goes on being reported with every step.
    EXPECT_EQ(felt, 3);

    // A larger reach, read at every test.
    player.SetPosition({0, 1, 2.5f});
    EXPECT_FALSE(feel.CanFeel(&player));
    feel.m_Radius = ConstantNumber(3);
    EXPECT_TRUE(feel.CanFeel(&player));
}

TEST_F(Feeling, OnlyTrackedTargetsAreFelt)
{
    // The player stands within reach here, so the missing events come from its not being tracked.
    Steps(5);
    EXPECT_EQ(felt, 0);
    guard.Track(&player);
    Steps(2);
    EXPECT_EQ(felt, 2);
    guard.Untrack(&player);
    Steps(2);
    EXPECT_EQ(felt, 2);
}

TEST_F(Feeling, ASolidColliderCutsContactAndOnlyTheNearestHitCounts)
{
    // Each case gets a lane of its own: an enemy and a tracked target 0.9 ahead of it along +z.
    struct Lane
    {
        SightWorld& world;
        float x;
        Perception& guard;
        SceneObject& target;
        SceneObject& Pane(const char* name, float z, bool trigger = false) { return world.Pane(name, {x, 1, z}, trigger); }
    };
    struct Case
    {
        const char* name;
        std::function<void(Lane&)> build;
        bool expected;
    };
    // The obstruction on the bush has zero damping and the bush still cuts contact, because any
    // solid collider the mask includes does so.
    const Case cases[] = {
        {"nothing in between", [](Lane&) {}, true},
        {"a wall", [](Lane& l) { l.Pane("Wall", 0.45f); }, false},
        {"a trigger volume", [](Lane& l) { l.Pane("Zone", 0.45f, true); }, true},
        {"a bush: obstructions play no part", [this](Lane& l) { Obstruct(l.Pane("Bush", 0.45f), 0, 0, 0); }, false},
        {"a wall on a layer the mask leaves out", [](Lane& l) { l.Pane("Wall", 0.45f).SetLayer(2); }, true},
        {"a wall behind the enemy's own hand",
         [](Lane& l) {
             // The nearest hit belongs to the guard itself and counts as no barrier. The test does
             // not look past it, so the wall behind goes unseen.
             l.Pane("Hand", 0.2f).SetParent(&l.guard.GetObject());
             l.Pane("Wall", 0.45f);
         },
         true},
        {"the hand behind a wall",
         [](Lane& l) {
             // With the order swapped the wall is the nearest hit, and contact is cut.
             l.Pane("Wall", 0.2f);
             l.Pane("Hand", 0.45f).SetParent(&l.guard.GetObject());
         },
         false},
        {"a wall inside the target's bulk",
         [this](Lane& l) {
             // The bulk is 1 deep around 0.9, so its near face is at 0.4, ahead of the wall's at
             // 0.55. The nearest hit is a child of the target and counts as the target.
             Wall("Bulk", {l.x, 1, 0.9f}, {1, 1, 1}).SetParent(&l.target);
             l.Pane("Wall", 0.6f);
         },
         true},
    };
    int index = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Lanes lie 10 apart and panes are 4 wide, so no lane's colliders reach into another, nor
        // to the fixture's own pair at x = 0.
        const float x = 10.0f * static_cast<float>(++index);
        Lane lane{*this, x, Watcher<SensorFeel>("Enemy", {x, 1, 0}), Body("Target", {x, 1, 0.9f}, {0.2f, 0.2f, 0.2f})};
        c.build(lane);
        lane.guard.Track(&lane.target);
        EXPECT_EQ(Feel(lane.guard).CanFeel(&lane.target), c.expected);
        Steps(1);
        EXPECT_NEAR(Level(lane.guard, lane.target), c.expected ? 0.02f : 0.0f, 1e-6f);
    }
}

TEST_F(Feeling, ManualFeelRunsOnlyWhenAskedAndTestingChangesNothing)
{
    guard.Track(&player);
    feel.m_Update = UpdateMode::Manual;
    EXPECT_TRUE(feel.CanFeel(&player));
    Steps(5);
    EXPECT_FLOAT_EQ(Level(guard, player), 0);
    EXPECT_EQ(felt, 0);
    feel.Run(0.2f);
    // A manual run uses the time it is given: speed 1 * 0.2.
    EXPECT_NEAR(Level(guard, player), 0.2f, 1e-6f);
    EXPECT_EQ(felt, 1);
}

TEST_F(Feeling, ContactsAreTracedAndCopiesTakeOnlyTheSettings)
{
    TraceLog trace;
    trace.Attach(runtime);
    guard.Track(&player);
    Steps(1);
    // These are pointers into the trace's own vector, so nothing more may be recorded while they
    // are in use.
    const auto contacts = trace.Of("EventFeel");
    ASSERT_EQ(contacts.size(), 1u);
    EXPECT_EQ(contacts[0]->object, "Guard");
    ASSERT_EQ(contacts[0]->fields.size(), 2u);
    EXPECT_EQ(contacts[0]->fields[0], (std::pair<std::string, TraceValue>{"target", std::string("Player")}));
    // The score is the full contact value 1, not the 0.02 of awareness gained in the step.
    EXPECT_EQ(contacts[0]->fields[1], (std::pair<std::string, TraceValue>{"score", 1.0}));

    feel.m_Radius = ConstantNumber(4);
    feel.m_LayerMask = 1;
    const std::unique_ptr<TSensor> copy = feel.Clone();
    auto& other = dynamic_cast<SensorFeel&>(*copy);
    EXPECT_EQ(other.Title(), "Feel");
    EXPECT_DOUBLE_EQ(other.m_Radius.Get({}), 4);
    EXPECT_EQ(other.m_LayerMask, 1);
    EXPECT_FLOAT_EQ(other.m_LastUpdateTime, -999);

    FieldNames fields;
    feel.Describe(fields);
    // The order is checked as well as the names, so a new or moved designer field has to be
    // entered here.
    EXPECT_EQ(fields.names, (std::vector<std::string>{"IsEnabled", "Breakpoint", "m_Update", "m_Interval",
                                                      "m_DetectionSpeed", "m_Radius", "m_LayerMask"}));
}

} // namespace
} // namespace vigil
