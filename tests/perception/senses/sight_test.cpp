/*
 * Checks how a guard's sight scores a target and what it does with the score. The first tests take
 * the pure arithmetic of bands and cones, the next ones the score of one target as volumes,
 * camouflage, occlusion and light reduce it in that order. The later ones advance the runtime in
 * steps of 0.02 and follow awareness, last-seen positions, evidence and trace records. Most share
 * one fixture, a guard at height 1 facing +z with a player 2 ahead, which scores a full 1 until a
 * test changes something. Counters hidden in light and damping values show which work was skipped.
 */
#include "perception/senses/SightFixture.h"

#include "platform/math/MathUtil.h"

#include <cmath>
#include <functional>
#include <vector>

namespace vigil
{
namespace
{

using testing_support::CountedNumber;
using testing_support::SightWorld;

// The members depend on their order: guard must be built before see, which refers to its sensor.
// The player is not tracked here, so a test that steps the runtime and wants sightings has to call
// Track itself.
struct Sight : SightWorld
{
    Perception& guard = Watcher<SensorSee>("Guard", {0, 1, 0}); // the eye at height 1, facing +z
    SceneObject& player = Body("Player", {0, 1, 2});

    SensorSee& see = See(guard);
    float Score(SceneObject& target) { return ScoreOf(guard, target); }
    // A light whose every measurement reads the counter (through its multiplier).
    int& CountLightReads()
    {
        // The lamp has no intensity, so it leaves scores unchanged while its multiplier is still
        // read. Each call adds another lamp feeding the same counter, so a test should call it
        // once and keep the reference.
        SceneObject& lamp = Object("Lamp", {0, 10, 0});
        lamp.SetEulerAngles({90, 0, 0}); // shining down: nothing above blocks it
        lamp.AddConfiguredComponent<LightSource>([](LightSource& l) {
            l.SetType(LightType::Directional);
            l.m_Intensity = 0;
        });
        lamp.AddConfiguredComponent<Luminance>([this](Luminance& l) {
            auto counted = std::make_unique<CountedNumber>();
            counted->reads = &m_LightReads;
            l.m_Multiplier.SetKind(std::move(counted));
        });
        return m_LightReads;
    }
    int m_LightReads = 0;
};

TEST_F(Sight, BandScoresFallAcrossThePeripheralBand)
{
    struct Case
    {
        float value, limit, peripheral, expected;
    };
    // Up to the limit the score is 1, then it falls linearly: 4 against 3 + 2 gives 1 - (4 - 3) /
    // 2 = 0.5, and 5 gives 0. Past the band it is -1, which keeps "outside" distinct from "at the
    // very end". A band of no width makes a hard edge, where 3 still scores 1 and 3.1 scores -1.
    const Case cases[] = {
        {2, 3, 2, 1},    {3, 3, 2, 1},     {4, 3, 2, 0.5f}, {5, 3, 2, 0},
        {5.5f, 3, 2, -1}, {3, 3, 0, 1},     {3.1f, 3, 0, -1}, {-1, 3, 2, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.value << " against " << c.limit << " + " << c.peripheral);
        EXPECT_FLOAT_EQ(SensorSee::CalculateScore(c.value, c.limit, c.peripheral), c.expected);
    }
    // The smallest of the three wins, so a single -1 marks the target as outside whatever the
    // others say.
    EXPECT_FLOAT_EQ(SensorSee::MinScore(0.5f, -1, 1), -1);
    EXPECT_FLOAT_EQ(SensorSee::MinScore(1, 0.25f, 0.5f), 0.25f);
}

// ConeScore must agree with the angle version to the last bit, so the comparison below is an exact
// one with no tolerance.
TEST(SightCone, TheCosineTestScoresExactlyAsTheAngle)
{
    // Directions on and around each boundary, and all around the eye, against openings that include
    // a point, a full turn, more than a turn, a band of no width and a band of negative width.
    const float openings[][2] = {{120, 120}, {0, 30}, {90, 0}, {360, 10}, {400, 0}, {60, -20}, {10, 400}, {179.9f, 0.2f}};
    for (const auto& opening : openings)
    {
        Optometry o;
        // Openings are full angles and the cone works with halves: 120 + 120 becomes 60 degrees of
        // full score and a band that ends at 120. Both halves are set before PrepareCone, and
        // PrepareCone is called before any ConeScore.
        o.primaryAngleHalf = opening[0] * 0.5f;
        o.peripheralAngleHalf = opening[1] * 0.5f;
        o.PrepareCone();
        SCOPED_TRACE(::testing::Message() << "opening " << opening[0] << " + " << opening[1]);
        std::vector<float> angles;
        for (float degrees = 0.0f; degrees <= 180.0f; degrees += 0.37f)
            angles.push_back(degrees);
        // A rounding difference would show up where the result changes, so each edge is sampled 64
        // steps of 0.00001 degrees to either side. Angles below 0 or above 180 do no harm: they
        // only build a direction, and the expected score is taken from that direction.
        for (const float edge : {o.primaryAngleHalf, o.primaryAngleHalf + o.peripheralAngleHalf})
            for (int ulps = -64; ulps <= 64; ++ulps)
                angles.push_back(edge + static_cast<float>(ulps) * 1e-5f);
        int mismatches = 0;
        for (const float degrees : angles)
            for (const float tilt : {0.0f, 0.7f, 2.1f})
            {
                // The tilt turns the direction around the forward axis, which leaves its angle to
                // forward the same but changes the rounding. The factor 3 makes the vector longer
                // than a unit, so ConeScore has to cope with length too.
                const float radians = degrees * DEG_TO_RAD;
                const Vec3 local = Vec3(std::sin(radians) * std::cos(tilt), std::sin(radians) * std::sin(tilt), std::cos(radians)) * 3.0f;
                const float expected = SensorSee::CalculateScore(Vec3::Angle(local, Vec3::Forward()), o.primaryAngleHalf,
                                                                 o.peripheralAngleHalf);
                mismatches += SensorSee::ConeScore(local, o) != expected ? 1 : 0;
            }
        // Mismatches are counted and checked once per opening, so a failure gives one line instead
        // of thousands.
        EXPECT_EQ(mismatches, 0);
    }
}

TEST_F(Sight, ScoresAtTheEdgesOfTheVolumes)
{
    // About 67.4 degrees, which is past the 60 degree half opening although the target is straight
    // ahead seen from above. The expected score is then about 1 - 7.4 / 60 = 0.88.
    const float steep = std::atan2(1.2f, 0.5f) * RAD_TO_DEG; // the angle counts the height too
    struct Case
    {
        const char* name;
        Vec3 position;
        float expected;
    };
    // The score is the lowest of the volume scores, with outside turned into 0. At 90 degrees the
    // angle gives 1 - (90 - 60) / 60 = 0.5 while the distance of 3 still gives 1, so 0.5 results.
    // On the diagonal 45 degrees is within the opening and the distance of 4.24 decides, about
    // 0.38.
    const Case cases[] = {
        {"2 ahead", {0, 1, 2}, 1},
        {"at the primary reach", {0, 1, 3}, 1},
        {"4 ahead, half across the band", {0, 1, 4}, 0.5f},
        {"at the band's end", {0, 1, 5}, 0},
        {"5.5 ahead, outside both", {0, 1, 5.5f}, 0},
        {"3 to the side, 90 degrees", {3, 1, 0}, 0.5f},
        {"diagonal, 45 degrees and 4.24 away", {3, 1, 3}, 1 - (std::sqrt(18.0f) - 3) / 2},
        {"2 behind", {0, 1, -2}, 0},
        {"1.2 above, ahead", {0, 2.2f, 2}, 1},
        {"1.3 above, ahead", {0, 2.3f, 2}, 0},
        {"1.2 above and close: steep", {0, 2.2f, 0.5f}, 1 - (steep - 60) / 60},
        {"on the eye", {0, 1, 0}, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        player.SetPosition(c.position);
        EXPECT_NEAR(Score(player), c.expected, 1e-5f);
        // Seeing needs a score above 0, so a target exactly at the band's end is not seen.
        EXPECT_EQ(see.CanSee(&player), c.expected > 0);
    }
    EXPECT_FALSE(see.CanSee(nullptr));
}

TEST_F(Sight, VolumesFollowTheSettingsAndTheEye)
{
    // A wider, longer primary volume and a peripheral height band.
    see.m_PrimaryRadius = ConstantNumber(6);
    see.m_PrimaryAngle = ConstantNumber(200);
    see.m_PeripheralHeight = ConstantNumber(1);
    // With the default reach this place scored 0 in the test above.
    player.SetPosition({0, 1, 5.5f});
    EXPECT_FLOAT_EQ(Score(player), 1);
    player.SetPosition({3, 1, -0.5f}); // 99.5 degrees, inside a 100 degree half opening
    EXPECT_FLOAT_EQ(Score(player), 1);
    // The score of 0.5 comes from 1 - (1.5 - 1.25) / 0.5: the primary volume reaches 1.25 above
    // the eye and the peripheral setting of 1 adds half of itself on each side.
    player.SetPosition({0, 2.5f, 4}); // 1.5 above: half across the 0.5 high band
    EXPECT_NEAR(Score(player), 0.5f, 1e-5f);

    // The eye: a head turned back to +z on a body turned to +x. The offset turns with the body,
    // not with the head; the offset rotation turns the view after the head's.
    SceneObject& head = Object("Head", {0, 2, 0});
    // The head stands straight above the guard, so turning the body does not move it. Its own
    // angles are set after the body's, because turning a parent turns the child along.
    head.SetParent(&guard.GetObject());
    guard.GetObject().SetEulerAngles({0, 90, 0});
    head.SetEulerAngles({0, 0, 0});
    see.m_Optics = ObjectReference(&head);
    see.m_OffsetPosition = {0, 0, 1};
    // The body faces +x, so the offset of 1 along z becomes 1 along x, and the eye goes from (0,
    // 2, 0) to (1, 2, 0).
    EXPECT_NEAR(Vec3::Distance(see.OpticsPosition(), {1, 2, 0}), 0, 1e-5f);
    EXPECT_NEAR(Vec3::Distance(see.OpticsRotation().Forward(), {0, 0, 1}), 0, 1e-5f);
    see.m_OffsetRotation = {0, -90, 0};
    EXPECT_NEAR(Vec3::Distance(see.OpticsRotation().Forward(), {-1, 0, 0}), 0, 1e-5f);
    // The offset turns within the head's frame: a head facing +x pitched down by 30 degrees.
    head.SetEulerAngles({0, 90, 0});
    see.m_OffsetRotation = {30, 0, 0};
    // Pitching about the world's x axis would leave a view along +x as it is. The expected (0.87,
    // -0.5, 0) therefore holds only if the offset rotation is applied in the head's own frame.
    EXPECT_NEAR(Vec3::Distance(see.OpticsRotation().Forward(), {std::sqrt(0.75f), -0.5f, 0}), 0, 1e-5f);
    head.SetEulerAngles({0, 0, 0});
    see.m_OffsetRotation = {0, -90, 0};

    // Back to the narrow volumes, so that the two positions below depend on the moved and turned
    // eye. Seen from the guard's own place and facing they would not score the same.
    see.m_PrimaryRadius = ConstantNumber(3);
    see.m_PrimaryAngle = ConstantNumber(120);
    see.m_PeripheralHeight = ConstantNumber(0);
    player.SetPosition({-1, 2, 0}); // 2 ahead of the eye at (1, 2, 0) looking along -x
    EXPECT_FLOAT_EQ(Score(player), 1);
    player.SetPosition({1, 2, 2}); // 90 degrees to the eye's side
    EXPECT_NEAR(Score(player), 0.5f, 1e-5f);

    // An optics source that yields nothing falls back on the perception's own object.
    see.m_Optics = ObjectReference(nullptr);
    // The position offset still applies to the fallback: the guard at (0, 1, 0) facing +x puts the
    // eye at (1, 1, 0).
    EXPECT_NEAR(Vec3::Distance(see.OpticsPosition(), {1, 1, 0}), 0, 1e-5f);
}

// The player stays 2 ahead, where the volumes give 1, so the score read here is the light factor
// itself.
TEST_F(Sight, LightScalesTheScoreBetweenTheThresholds)
{
    struct Case
    {
        const char* name;
        float ambient;
        bool useLuminance;
        double dim, lit;
        float expected;
    };
    // Between the thresholds the factor is linear, (0.5 - 0.25) / (0.75 - 0.25) = 0.5, and it is
    // held within 0 to 1 outside them. Equal thresholds leave no width to divide by, so they act
    // as a switch, and light exactly at the threshold counts as lit.
    const Case cases[] = {
        {"halfway between the thresholds", 0.5f, true, 0.25, 0.75, 0.5f},
        {"below dim", 0.2f, true, 0.25, 0.75, 0},
        {"at dim", 0.25f, true, 0.25, 0.75, 0},
        {"at lit", 0.75f, true, 0.25, 0.75, 1},
        {"brighter than 1", 1.5f, true, 0.25, 0.75, 1},
        {"dark, light ignored", 0.0f, false, 0.25, 0.75, 1},
        {"equal thresholds, at them", 0.5f, true, 0.5, 0.5, 1},
        {"equal thresholds, below", 0.49f, true, 0.5, 0.5, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Lights().AmbientIntensity = c.ambient;
        see.m_UseLuminance = c.useLuminance;
        see.m_DimThreshold = ConstantNumber(c.dim);
        see.m_LitThreshold = ConstantNumber(c.lit);
        EXPECT_NEAR(Score(player), c.expected, 1e-5f);
    }
}

TEST_F(Sight, CamouflageIsTakenOffBeforeOcclusionAndLight)
{
    struct Case
    {
        const char* name;
        Vec3 position;
        double camouflage;
        bool glass; // sight damping 0.3 between
        float ambient;
        float expected;
    };
    // At 3.4 ahead the volumes give 1 - 0.4 / 2 = 0.8, and 0.5 of camouflage leaves 0.3. The glass
    // case tells the order: subtracting first gives (1 - 0.5 - 0.3) * 0.5 = 0.1, while halving for
    // light first would leave nothing after the dampings.
    const Case cases[] = {
        {"0.8 less 0.5", {0, 1, 3.4f}, 0.5, false, 1, 0.3f},
        {"less glass, then half light", {0, 1, 2}, 0.5, true, 0.5f, (1 - 0.5f - 0.3f) * 0.5f},
        {"fully hidden", {0, 1, 2}, 1.2, false, 1, 0},
        // A negative damping neither lifts a score above 1 nor reveals what the volumes exclude.
        {"negative, in view", {0, 1, 4}, -1.5, false, 1, 1},
        {"negative, behind", {0, 1, -2}, -1.5, false, 1, 0},
    };
    int lane = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each case gets fresh objects 10 units further along x, since those of earlier cases
        // remain in the scene. Counting from 1 keeps the fixture's own guard and player at x = 0
        // apart from them.
        const float x = 10.0f * static_cast<float>(++lane);
        Perception& watcher = Watcher<SensorSee>("Watcher", {x, 1, 0});
        SceneObject& target = Body("Target", c.position + Vec3{x, 0, 0});
        Camouflaged(target, c.camouflage);
        if (c.glass)
            Obstruct(Pane("Glass", {x, 1, 1}), 0.3, 0, 0);
        Lights().AmbientIntensity = c.ambient;
        EXPECT_NEAR(ScoreOf(watcher, target), c.expected, 1e-5f);
    }
    // A disabled camouflage hides nothing.
    Camouflage& cloak = Camouflaged(player, 0.5);
    Lights().AmbientIntensity = 1;
    EXPECT_NEAR(Score(player), 0.5f, 1e-5f);
    cloak.SetEnabled(false);
    EXPECT_FLOAT_EQ(Score(player), 1);
}

TEST_F(Sight, WhatStandsInBetweenHidesTheTarget)
{
    // Each case gets a lane of its own: a guard looking along +z at a target 2 ahead (score 1).
    struct Lane
    {
        SightWorld& world;
        float x;
        Perception& guard;
        SceneObject& target;
        SceneObject& Pane(const char* name, float z, bool trigger = false)
        {
            return world.Pane(name, {x, 1, z}, trigger);
        }
    };
    struct Case
    {
        const char* name;
        std::function<void(Lane&)> build;
        float expected;
    };
    // Only the sight damping is set; the other two values of the obstruction stay 0.
    const auto glass = [this](Lane& l, float z, double damping) { Obstruct(l.Pane("Glass", z), damping, 0, 0); };
    // Dampings add up and do not multiply: two panes of 0.3 leave 0.4, not 0.49. A collider
    // without an obstruction blocks completely wherever it stands in the row, unless it is a
    // trigger, is on a layer outside the mask or belongs to the guard or the target. Disabling the
    // obstruction on a pane does not turn it into a plain wall: the pane then damps nothing.
    const Case cases[] = {
        {"nothing", [](Lane&) {}, 1},
        {"glass 0.3", [&](Lane& l) { glass(l, 1, 0.3); }, 0.7f},
        {"plain wall", [](Lane& l) { l.Pane("Wall", 1); }, 0},
        {"glass before a wall", [&](Lane& l) { glass(l, 0.5f, 0.3); l.Pane("Wall", 1.5f); }, 0},
        {"glass after a wall", [&](Lane& l) { l.Pane("Wall", 0.5f); glass(l, 1.5f, 0.3); }, 0},
        {"two panes add up", [&](Lane& l) { glass(l, 0.5f, 0.3); glass(l, 1.5f, 0.3); }, 0.4f},
        {"panes add up to at most 1", [&](Lane& l) { glass(l, 0.5f, 0.6); glass(l, 1.5f, 0.6); }, 0},
        {"plain trigger volume", [](Lane& l) { l.Pane("Zone", 1, true); }, 1},
        {"trigger curtain 0.4", [this](Lane& l) { Obstruct(l.Pane("Curtain", 1, true), 0.4, 0, 0); }, 0.6f},
        {"disabled obstruction", [this](Lane& l) { Obstruct(l.Pane("Glass", 1), 0.3, 0, 0).SetEnabled(false); }, 1},
        {"wall on a layer the mask leaves out", [](Lane& l) { l.Pane("Wall", 1).SetLayer(2); }, 1},
        {"the target's shield", [](Lane& l) { l.Pane("Shield", 1).SetParent(&l.target); }, 1},
        {"the guard's visor", [](Lane& l) { l.Pane("Visor", 0.5f).SetParent(&l.guard.GetObject()); }, 1},
        {"the target's big body", [this](Lane& l) { Wall("Bulk", {l.x, 1, 2}, {1, 1, 2.5f}).SetParent(&l.target); }, 1},
    };
    int index = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const float x = 10.0f * static_cast<float>(++index);
        // The lane's guard and target are created before build runs, because some cases parent
        // their pane to one of them.
        Lane lane{*this, x, Watcher<SensorSee>("Watcher", {x, 1, 0}), Body("Target", {x, 1, 2})};
        c.build(lane);
        EXPECT_NEAR(ScoreOf(lane.guard, lane.target), c.expected, 1e-5f);
    }
}

// Two counters stand in for the costs: the glass damping is read when a ray meets the pane, the
// lamp multiplier when light is measured. The score is taken in steps from cheap to dear, and a
// score already at 0 must end it.
TEST_F(Sight, RaysAndLightAreSpentOnlyOnTargetsInView)
{
    int glassReads = 0;
    SceneObject& pane = Pane("Glass", {0, 1, -1});
    pane.AddConfiguredComponent<Obstruction>([&](Obstruction& o) {
        auto counted = std::make_unique<CountedNumber>();
        counted->value = 0.3;
        counted->reads = &glassReads;
        o.m_SightDamping.SetKind(std::move(counted));
    });
    int& lightReads = CountLightReads();

    player.SetPosition({0, 1, -2}); // behind the guard, beyond the glass
    EXPECT_FLOAT_EQ(Score(player), 0);
    EXPECT_EQ(glassReads, 0);
    EXPECT_EQ(lightReads, 0);

    // In view but fully camouflaged: still no ray, no light.
    guard.GetObject().SetEulerAngles({0, 180, 0});
    // The guard now faces the player, whose volume score is 1, and a camouflage of 1 takes all of
    // it away before any ray is needed.
    Camouflage& cloak = Camouflaged(player, 1);
    EXPECT_FLOAT_EQ(Score(player), 0);
    EXPECT_EQ(glassReads, 0);
    EXPECT_EQ(lightReads, 0);

    // Hidden by a plain wall: the ray is cast, the light is not measured.
    cloak.SetEnabled(false);
    // The wall is nearer the eye than the glass. Whether the ray read the pane behind it is left
    // open, so glassReads is not checked here.
    SceneObject& wall = Pane("Wall", {0, 1, -0.5f});
    EXPECT_FLOAT_EQ(Score(player), 0);
    EXPECT_EQ(lightReads, 0);

    // Layer 2 is outside the sensor's mask, so the ray passes the wall and only the pane takes its
    // 0.3. The counts above 0 also prove that both counters work, which gives the earlier zeros
    // their meaning.
    wall.SetLayer(2);
    EXPECT_NEAR(Score(player), 0.7f, 1e-5f);
    EXPECT_GT(glassReads, 0);
    EXPECT_GT(lightReads, 0);
}

TEST_F(Sight, ATargetInFullViewBecomesAwareIn48PhysicsSteps)
{
    guard.Track(&player);
    int stepsSeen = 0;
    see.EventSee.Add([&](SceneObject* t) { stepsSeen += t == &player; });
    // A full score adds 0.02 of awareness per step, so 47 steps make 0.94, still Alert, and the
    // 48th makes 0.96 and turns the stage to Aware.
    runtime.Simulate(47 * 0.02, 0.02);
    EXPECT_NEAR(Level(guard, player), 0.94f, 1e-4f);
    EXPECT_EQ(guard.GetTracker(&player)->GetStage(), AwareStage::Alert);
    runtime.Simulate(0.02, 0.02);
    EXPECT_EQ(guard.GetTracker(&player)->GetStage(), AwareStage::Aware);
    EXPECT_EQ(stepsSeen, 48);

    // At the cap the target is still seen every step.
    runtime.Simulate(0.2, 0.02);
    EXPECT_FLOAT_EQ(Level(guard, player), 1);
    EXPECT_EQ(stepsSeen, 58);
}

TEST_F(Sight, OnlyTrackedTargetsAreScored)
{
    int& lightReads = CountLightReads();
    int seen = 0;
    see.EventSee.Add([&](SceneObject*) { ++seen; });
    // The player stands in full view, but without Track it costs no light measurement, raises no
    // event and leaves its last-seen position at the zero vector.
    runtime.Simulate(0.2, 0.02);
    EXPECT_EQ(seen, 0);
    EXPECT_EQ(lightReads, 0);
    EXPECT_EQ(see.GetPositionLastSeen(&player), Vec3());

    guard.Track(&player);
    runtime.Simulate(0.2, 0.02);
    EXPECT_EQ(seen, 10);
    // Untracking stops the sightings, so the count stays at the 10 made in the ten tracked steps.
    guard.Untrack(&player);
    runtime.Simulate(0.2, 0.02);
    EXPECT_EQ(seen, 10);
}

TEST_F(Sight, TheLastSightingIsKeptAfterTheTargetLeaves)
{
    SceneObject& cat = Body("Cat", {0, 1, -3});
    guard.Track(&player);
    guard.Track(&cat);
    runtime.Simulate(0.1, 0.02);
    // A target that was never seen and a null target both give the zero vector, so callers cannot
    // tell these from a real sighting at the origin.
    EXPECT_EQ(see.GetPositionLastSeen(&player), Vec3(0, 1, 2));
    EXPECT_EQ(see.GetPositionLastSeen(&cat), Vec3()); // never seen
    EXPECT_EQ(see.GetPositionLastSeen(nullptr), Vec3());

    player.SetPosition({1, 1, 2.5f});
    // One step is run at the new place so that it is recorded before the player goes behind the
    // guard. The 25 steps after that must not overwrite it.
    runtime.Simulate(0.02, 0.02);
    player.SetPosition({0, 1, -4}); // behind: out of sight
    runtime.Simulate(0.5, 0.02);
    EXPECT_EQ(see.GetPositionLastSeen(&player), Vec3(1, 1, 2.5f));
}

TEST_F(Sight, TamperedEvidenceIsNoticedOnceAndARestoredOneRecordedSilently)
{
    testing_support::EventRecorder events;
    events.Attach(guard);
    // The door keeps its default tag, looked up below as "my-evidence-tag". The other two get tags
    // of their own, so that their records cannot be mistaken for the door's.
    Evidence& door = Object("Door", {-1, 1, 2.5f}).AddComponent<Evidence>();
    Evidence& crate = Object("Crate", {0, 1, -2}).AddComponent<Evidence>(); // behind the guard
    crate.m_Tag = ConstantText("crate");
    Evidence& hidden = Object("Hidden", {1, 1, 2.5f}).AddComponent<Evidence>();
    hidden.m_Tag = ConstantText("hidden");
    hidden.m_OnSight = false;

    runtime.Simulate(0.1, 0.02);
    EXPECT_TRUE(guard.EvidenceTags().empty()); // untampered and unknown: nothing to record

    door.SetTampered(true);
    crate.SetTampered(true);
    hidden.SetTampered(true);
    // Ten steps bring one notice, since a tag already recorded as tampered is not announced again.
    // The crate is out of view, and the hidden one is in view but opted out through m_OnSight.
    runtime.Simulate(0.2, 0.02);
    EXPECT_EQ(events.lines, std::vector<std::string>{"notice Door"});
    EXPECT_TRUE(guard.GetEvidence("my-evidence-tag"));
    EXPECT_FALSE(guard.GetEvidence("crate"));
    EXPECT_FALSE(guard.GetEvidence("hidden"));

    events.Clear();
    door.SetTampered(false);
    runtime.Simulate(0.1, 0.02);
    EXPECT_TRUE(events.lines.empty());
    // GetEvidence would return false for an unknown tag as well, so the list is checked to show
    // that the tag is still recorded, now as untampered.
    ASSERT_EQ(guard.EvidenceTags().size(), 1u);
    EXPECT_EQ(guard.EvidenceTags()[0], (std::pair<std::string, bool>{"my-evidence-tag", false}));

    // The silent record of the restore is what makes this second tampering news again.
    door.SetTampered(true);
    runtime.Simulate(0.1, 0.02);
    EXPECT_EQ(events.lines, std::vector<std::string>{"notice Door"});

    // Evidence behind a wall is not seen.
    events.Clear();
    Pane("Wall", {0, 1, 1});
    door.SetTampered(false);
    runtime.Simulate(0.1, 0.02);
    // The door is in order again, but the guard could not see that, so it keeps its old belief.
    EXPECT_TRUE(guard.GetEvidence("my-evidence-tag"));
}

TEST_F(Sight, ALightThatCannotBeMeasuredCutsTheRunShort)
{
    SceneObject& cat = Body("Cat", {1, 1, 2});
    SceneObject& dog = Body("Dog", {0, 1, -2}); // behind: needs no light
    // The order of tracking matters: the dog is scored first without needing light, the player is
    // where the measurement fails, and the cat comes after the failure.
    guard.Track(&dog);
    guard.Track(&player);
    guard.Track(&cat);
    int& measurements = CountLightReads(); // summed before the area light, so it counts attempts
    SceneObject& panel = Object("Panel", {0, 3, 0});
    panel.AddConfiguredComponent<LightSource>([](LightSource& l) { l.SetType(LightType::Area); });
    Luminance& area = panel.AddComponent<Luminance>();

    int seen = 0;
    see.EventSee.Add([&](SceneObject*) { ++seen; });
    runtime.Simulate(0.1, 0.02);
    EXPECT_EQ(seen, 0);
    EXPECT_FLOAT_EQ(Level(guard, player), 0);
    EXPECT_FLOAT_EQ(Level(guard, cat), 0);
    // Checked before CanSee below, which may measure light itself and so raise the count.
    EXPECT_EQ(measurements, 5); // the player once per step; the cat, after it, never
    EXPECT_FALSE(see.CanSee(&player));
    EXPECT_GE(log.Count(LogLevel::Error), 1u);
    // The failure shows up as a logged error and an unseen target; it does not stop the runtime
    // from stepping.
    EXPECT_TRUE(log.Contains("Area lights are not Luminance types supported"));

    // Evidence in view fails the same way, before any target.
    Evidence& door = Object("Door", {-1, 1, 2.5f}).AddComponent<Evidence>();
    door.SetTampered(true);
    see.m_UseLuminance = false;
    // This step, with light ignored, does two things: it lets the guard record the door as
    // tampered and lets it see both the player and the cat.
    runtime.Simulate(0.02, 0.02);
    EXPECT_EQ(seen, 2); // without light the area light does not matter
    see.m_UseLuminance = true;
    door.SetTampered(false);
    // Clears the awareness gained in that step, so that a level of 0 afterwards shows no new
    // sighting.
    guard.SetAwareness(&player, 0);
    measurements = 0;
    runtime.Simulate(0.1, 0.02);
    EXPECT_TRUE(guard.GetEvidence("my-evidence-tag")); // the restore went unseen
    EXPECT_FLOAT_EQ(Level(guard, player), 0);
    // Evidence is looked at before targets. The door is in view and fails on its light in each of
    // the 5 steps, so the player is never measured; otherwise the count would be higher.
    EXPECT_EQ(measurements, 5); // the door once per step, no target after it

    // With the area light out of the sum, one step is enough to take in the restored door and both
    // targets, so the failed runs left nothing stuck.
    area.SetEnabled(false);
    runtime.Simulate(0.02, 0.02);
    EXPECT_FALSE(guard.GetEvidence("my-evidence-tag"));
    EXPECT_GT(Level(guard, player), 0);
    EXPECT_GT(Level(guard, cat), 0);
}

TEST_F(Sight, SightingsAreTracedWithTheirScore)
{
    TraceLog trace;
    trace.Attach(runtime);
    // The player's volume score is 1 with nothing in between, so the traced 0.5 comes from the
    // half light alone.
    Lights().AmbientIntensity = 0.5f;
    guard.Track(&player);
    runtime.Simulate(0.02, 0.02);
    const auto sightings = trace.Of("EventSee");
    // These size checks are assertions because the lines after them index into the lists.
    ASSERT_EQ(sightings.size(), 1u);
    EXPECT_EQ(sightings[0]->object, "Guard");
    ASSERT_EQ(sightings[0]->fields.size(), 2u);
    EXPECT_EQ(sightings[0]->fields[0], (std::pair<std::string, TraceValue>{"target", std::string("Player")}));
    EXPECT_EQ(sightings[0]->fields[1].first, "score");
    EXPECT_NEAR(std::get<double>(sightings[0]->fields[1].second), 0.5, 1e-6);
}

TEST_F(Sight, CopiesTakeTheSettingsButNotWhatWasSeen)
{
    see.m_PrimaryRadius = ConstantNumber(7);
    see.m_UseLuminance = false;
    see.m_OffsetPosition = {0, 0.5f, 0};
    guard.Track(&player);
    runtime.Simulate(0.04, 0.02);
    // Makes sure the original has really run; without that, a fresh-looking copy would prove
    // nothing.
    ASSERT_GT(see.m_LastUpdateTime, 0);

    const std::unique_ptr<TSensor> copy = see.Clone();
    // A cast to a reference throws if Clone returns some other sensor type, so the test fails here
    // and not on a null pointer.
    auto& other = dynamic_cast<SensorSee&>(*copy);
    EXPECT_EQ(other.Title(), "See");
    EXPECT_DOUBLE_EQ(other.m_PrimaryRadius.Get({}), 7);
    EXPECT_FALSE(other.m_UseLuminance);
    EXPECT_EQ(other.m_OffsetPosition, Vec3(0, 0.5f, 0));
    // What belongs to the run stays behind: the copy's time is -999 although the original's is
    // above 0, and it has no last-seen position for the player.
    EXPECT_FLOAT_EQ(other.m_LastUpdateTime, -999);
    EXPECT_EQ(other.GetPositionLastSeen(&player), Vec3());

    FieldNames fields;
    see.Describe(fields);
    // The list is compared in order, so adding, renaming or moving a described field breaks this
    // test and the list must be changed with it.
    EXPECT_EQ(fields.names, (std::vector<std::string>{
                                "IsEnabled", "Breakpoint", "m_Update", "m_Interval", "m_DetectionSpeed", "m_LayerMask",
                                "m_Optics", "m_OffsetPosition", "m_OffsetRotation", "m_UseLuminance", "m_DimThreshold",
                                "m_LitThreshold", "m_PrimaryAngle", "m_PrimaryRadius", "m_PrimaryHeight",
                                "m_PeripheralRadius", "m_PeripheralAngle", "m_PeripheralHeight"}));
}

} // namespace
} // namespace vigil

namespace vigil
{
namespace
{

TEST_F(Sight, ASeenTargetMayBeUntrackedFromInsideTheSightRun)
{
    // This guard hides the fixture's one of the same name. The fixture's guard is still in the
    // scene, but it tracks nobody and so adds nothing to the list.
    Perception& guard = Watcher<SensorSee>("Guard", {0, 0, 0});
    SceneObject& a = Object("A", {0, 0, 1});
    SceneObject& b = Object("B", {0.3f, 0, 1.5f});
    guard.Track(&a);
    guard.Track(&b);
    std::vector<std::string> seen;
    // The listener changes the guard's targets while the run is going over them. B is untracked
    // before its turn comes and must still be visited without the loop being upset.
    See(guard).EventSee.Add([&](SceneObject* target) {
        seen.push_back(target->GetName());
        guard.Untrack(&a); // both, from the first sighting on
        guard.Untrack(&b);
    });
    runtime.Advance(0.02);
    // The second step finds nothing tracked, so it adds no names to the two from the first.
    runtime.Advance(0.02);
    // The run that untracked them still visits the list it started with; the trackers live on
    // until forgetting, and no awareness is added to a target no longer tracked.
    EXPECT_EQ(seen, (std::vector<std::string>{"A", "B"}));
    EXPECT_FALSE(guard.IsTracking(&a));
    EXPECT_FALSE(guard.IsTracking(&b));
}

} // namespace
} // namespace vigil
