/*
 * Measures how much light reaches an object and compares it with values worked out by hand. Each
 * test builds lamps as a light source plus a Luminance on one object, then asks the light manager
 * for the sum at a target. Readings are kept per object for the rest of a frame, so a test that
 * changes the scene advances the clock, moves the target or measures a fresh object before it
 * reads again. The cases cover falloff by kind of light, shading by colliders, multipliers, the
 * cache, unsupported kinds and the list of registered lights.
 */
#include "perception/senses/SensesFixture.h"

#include <cmath>
#include <functional>

namespace vigil
{
namespace
{

using testing_support::CountedNumber;
using testing_support::SensesWorld;

// Expected values hold the lamps' share alone, so they rely on a new world having no ambient
// light; tests that want some set it themselves.
struct LightMeasure : SensesWorld
{
    SceneObject& player = Object("Player", {0, 1, 0});

    // Builds the light source first and the Luminance on the same object, where GetLight finds it.
    // The default range of 10 keeps the sums short: 2 away leaves 1 - 2/10 = 0.8 under the root.
    Luminance& Light(const std::string& name, LightType type, Vec3 position, Vec3 euler = {}, float range = 10,
                     float intensity = 1, float spot = 60, float inner = 40)
    {
        SceneObject& o = Object(name, position);
        o.SetLocalEulerAngles(euler);
        o.AddConfiguredComponent<LightSource>([&](LightSource& l) {
            l.SetType(type);
            l.SetRange(range);
            l.m_Intensity = intensity;
            l.SetSpotAngle(spot);
            l.SetInnerSpotAngle(inner);
        });
        return o.AddComponent<Luminance>();
    }
    // For measurements that must succeed: a failure is reported with its reason but does not stop
    // the test. Tests of failing lights call LuminanceAt directly instead.
    float At(SceneObject& target)
    {
        const LuminanceReading r = Lights().LuminanceAt(&target);
        EXPECT_TRUE(r.Ok()) << r.failure;
        return r.value;
    }
};

TEST_F(LightMeasure, AmbientAloneLightsEverything)
{
    Lights().AmbientIntensity = 0.3f;
    EXPECT_FLOAT_EQ(At(player), 0.3f);
    // With no lamps in the scene the position plays no part, so a far object reads the same.
    EXPECT_FLOAT_EQ(At(Object("Elsewhere", {40, 0, -7})), 0.3f);
}

TEST_F(LightMeasure, EachKindOfLightFallsOffByItsRule)
{
    // Going 5 * tan25 aside at 5 deep puts the target 25 degrees off the axis, between the inner
    // half angle of 20 and the outer one of 30.
    const float tan25 = std::tan(25.0f * 3.14159265f / 180.0f);
    struct Case
    {
        const char* name;
        LightType type;
        Vec3 light;
        Vec3 euler;
        Vec3 target;
        float expected;
    };
    // A point light gives sqrt(1 - distance / range). A spot uses the depth along its axis instead
    // of the distance, and past the inner half angle also multiplies by 1 - (angle - inner half) /
    // outer half, under the same root: at 25 degrees, 1 - (25 - 20) / 30 = 1 - 1/6. The target at
    // 5 * tan(0.3) is about 17 degrees off, so it loses nothing to the angle. A directional light
    // ignores its own position and distance.
    const Case cases[] = {
        {"point 2.5 away", LightType::Point, {0, 1, 0}, {}, {2.5f, 1, 0}, std::sqrt(0.75f)},
        {"point at its range", LightType::Point, {0, 1, 0}, {}, {10, 1, 0}, 0.0f},
        {"point beyond its range", LightType::Point, {0, 1, 0}, {}, {0, 1, 12}, 0.0f},
        {"spot on its axis", LightType::Spot, {0, 1, 0}, {}, {0, 1, 5}, std::sqrt(0.5f)},
        {"spot 25 degrees off", LightType::Spot, {0, 1, 0}, {}, {5 * tan25, 1, 5}, std::sqrt(0.5f * (1.0f - 1.0f / 6.0f))},
        {"spot inside the inner cone", LightType::Spot, {0, 1, 0}, {}, {5 * std::tan(0.3f), 1, 5}, std::sqrt(0.5f)},
        {"spot outside its cone", LightType::Spot, {0, 1, 0}, {}, {5, 1, 5}, 0.0f},
        {"spot behind", LightType::Spot, {0, 1, 0}, {}, {0, 1, -5}, 0.0f},
        {"spot beyond its range along the axis", LightType::Spot, {0, 1, 0}, {}, {0, 1, 10.5f}, 0.0f},
        {"spot aimed down", LightType::Spot, {0, 6, 0}, {90, 0, 0}, {0, 1, 0}, std::sqrt(0.5f)},
        {"directional, nothing overhead", LightType::Directional, {50, 50, 50}, {90, 0, 0}, {3, 1, 3}, 1.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Luminance& light = Light(c.name, c.type, c.light, c.euler);
        // A new target per case is needed because the clock does not advance in this loop, and a
        // reused one could return its kept reading.
        SceneObject& target = Object(std::string("target of ") + c.name, c.target);
        EXPECT_NEAR(At(target), c.expected, 1e-5f);
        // Lights add up, so this one must go before the next case is measured.
        light.GetObject().SetActive(false);
    }
}

TEST_F(LightMeasure, WallsBlockAndObstructionsSubtract)
{
    Light("Lamp", LightType::Point, {0, 1, 0}); // player 2.5 away: sqrt(0.75)
    player.SetPosition({2.5f, 1, 0});
    SceneObject& curtain = Wall("Curtain", {1, 1, 0});
    // Only the sight damping of 0.4 may count for light; reading the noise or scent value of 1 by
    // mistake would give a result below 0.
    Obstruction& cloth = Obstruct(curtain, 0.4, 1, 1);
    // The damping is taken off after the root, not multiplied in: about 0.866 - 0.4 = 0.466.
    EXPECT_NEAR(At(player), std::sqrt(0.75f) - 0.4f, 1e-5f);
    runtime.Advance(0.02); // the cache holds for the rest of a frame

    Obstruct(Wall("Glass", {1.5f, 1, 0}), 0.5, 0, 0);
    EXPECT_NEAR(At(player), std::sqrt(0.75f) - 0.9f, 1e-5f); // not clamped: below 0
    runtime.Advance(0.02);

    cloth.SetEnabled(false); // a disabled obstruction still lets the light through, undamped
    EXPECT_NEAR(At(player), std::sqrt(0.75f) - 0.5f, 1e-5f);
    runtime.Advance(0.02);

    // This wall has no Obstruction at all, so it stops the lamp outright: the result is exactly 0,
    // and the glass's 0.5 is not subtracted as well.
    Wall("Concrete", {2, 1, 0});
    EXPECT_FLOAT_EQ(At(player), 0.0f);
}

TEST_F(LightMeasure, TheTargetsOwnCollidersDoNotShadeIt)
{
    Light("Lamp", LightType::Point, {0, 1, 0});
    player.SetPosition({2.5f, 1, 0});
    // The box spans x from 2 to 3, so the line from the lamp enters it before reaching the
    // player's centre at 2.5.
    player.AddConfiguredComponent<BoxCollider>([](BoxCollider& b) { b.m_Size = {1, 2, 1}; });
    SceneObject& backpack = Wall("Backpack", {2.1f, 1, 0}, {0.2f, 0.5f, 0.5f});
    // Parenting makes the backpack's collider count as the player's own; as a separate object it
    // would be a plain wall in the lamp's way.
    backpack.SetParent(&player);
    EXPECT_NEAR(At(player), std::sqrt(0.75f), 1e-5f);
}

TEST_F(LightMeasure, DirectionalLightsAreShadedByWhatIsAboveTheTarget)
{
    Light("Sun", LightType::Directional, {0, 30, 0}, {90, 0, 0}, 10, 0.8f);
    Obstruct(Wall("Awning", {0, 3, 0}, {4, 0.1f, 4}), 0.3, 0, 0);
    // The sun's 0.8 less the awning's 0.3. The roof added below has no Obstruction, so it takes
    // the whole light.
    EXPECT_NEAR(At(player), 0.5f, 1e-5f);
    runtime.Advance(0.02);
    Wall("Roof", {0, 8, 0}, {4, 0.2f, 4});
    EXPECT_FLOAT_EQ(At(player), 0.0f);
}

TEST_F(LightMeasure, MultiplierIsReadForTheMeasuredObject)
{
    Luminance& lamp = Light("Lamp", LightType::Directional, {0, 30, 0}, {90, 0, 0});
    auto byTarget = std::make_unique<testing_support::NumberByTarget>();
    byTarget->values = {{"Player", 0.5}};
    byTarget->otherwise = 2;
    // The multiplier is evaluated with the measured object as its target: 0.1 + 0.5 for the
    // player, 0.1 + 2 for any other name.
    lamp.m_Multiplier.SetKind(std::move(byTarget));
    Lights().AmbientIntensity = 0.1f;
    EXPECT_FLOAT_EQ(At(player), 0.6f);
    EXPECT_FLOAT_EQ(At(Object("Guard", {5, 1, 0})), 2.1f); // not clamped
}

TEST_F(LightMeasure, OneMeasurementPerObjectPerFrameUnlessItMoves)
{
    int reads = 0;
    Luminance& lamp = Light("Lamp", LightType::Point, {0, 1, 0});
    auto counted = std::make_unique<CountedNumber>();
    // The lamp takes ownership of the number below, so the test watches the evaluations through
    // this outside counter.
    counted->reads = &reads;
    lamp.m_Multiplier.SetKind(std::move(counted));
    player.SetPosition({2.5f, 1, 0});

    runtime.Advance(0.02);
    At(player);
    At(player);
    EXPECT_EQ(reads, 1);
    // Moving the target makes its kept reading stale within the same frame; 3 away gives sqrt(1 -
    // 3/10).
    player.SetPosition({3, 1, 0});
    EXPECT_NEAR(At(player), std::sqrt(0.7f), 1e-5f);
    EXPECT_EQ(reads, 2);
    runtime.Advance(0.02);
    At(player);
    EXPECT_EQ(reads, 3); // a new frame measures again
}

TEST_F(LightMeasure, TheCacheIsEmptiedEveryHundredSecondsOfUnscaledTime)
{
    Light("Lamp", LightType::Point, {0, 1, 0});
    runtime.GetTime().SetTimeScale(0.25f); // game time is not what counts
    runtime.Advance(0.5);
    At(player);
    At(Object("Crate", {1, 0, 0}));
    EXPECT_EQ(Lights().CacheSize(), 2u);
    runtime.Simulate(99.0, 0.5);
    // 99.5 unscaled seconds have passed. Both entries are still held, though later frames would
    // measure afresh rather than use them.
    EXPECT_EQ(Lights().CacheSize(), 2u);
    runtime.Simulate(1.0, 0.5);
    // Now 100.5 unscaled seconds, but only about 25 of game time, so a count in game time would
    // not have emptied the cache yet.
    EXPECT_EQ(Lights().CacheSize(), 0u);
}

TEST_F(LightMeasure, AreaAndDiscLightsFailTheMeasurementOncePerFrameInTheLog)
{
    Light("Lamp", LightType::Point, {0, 1, 0});
    Luminance& panel = Light("Panel", LightType::Area, {0, 3, 0});
    player.SetPosition({1, 1, 0});
    runtime.Advance(0.02);
    LuminanceReading r = Lights().LuminanceAt(&player);
    EXPECT_FALSE(r.Ok());
    EXPECT_STREQ(r.failure, "Area lights are not Luminance types supported");
    EXPECT_FALSE(Lights().LuminanceAt(&player).Ok());
    // A failed measurement is not kept, so the second call failed anew; the error is still logged
    // just once in the frame.
    EXPECT_EQ(Lights().CacheSize(), 0u);
    EXPECT_EQ(log.Count(LogLevel::Error), 1u);
    EXPECT_TRUE(log.Contains("Panel: Area lights are not Luminance types supported"));
    runtime.Advance(0.02);
    EXPECT_FALSE(Lights().LuminanceAt(&player).Ok());
    EXPECT_EQ(log.Count(LogLevel::Error), 2u);

    panel.GetLight()->SetType(LightType::Disc);
    // No advance is needed for the new reason to show, since the failure was never cached.
    EXPECT_STREQ(Lights().LuminanceAt(&player).failure, "Disc lights are not Luminance types supported");

    // A light that is off is not measured at all, whatever its kind.
    panel.GetLight()->SetEnabled(false);
    EXPECT_NEAR(At(player), std::sqrt(0.9f), 1e-5f);
}

TEST_F(LightMeasure, OnlyLightsThatCanReachAnObjectAreVisited)
{
    int farReads = 0;
    Luminance& far = Light("Far", LightType::Point, {500, 1, 0});
    auto counted = std::make_unique<CountedNumber>();
    // The count proves the far lamp is skipped before its multiplier is read, which a share of 0
    // alone would not show.
    counted->reads = &farReads;
    far.m_Multiplier.SetKind(std::move(counted));
    Light("Near", LightType::Point, {2, 1, 0});
    runtime.Advance(0.02);
    EXPECT_NEAR(At(player), std::sqrt(0.8f), 1e-5f);
    EXPECT_EQ(farReads, 0);

    // A wide spot reaches further than its range off its axis: 55 degrees off, 9 deep, about 15.7 away.
    Light("Wide", LightType::Spot, {0, 10, 0}, {90, 0, 0}, 10, 1, 120, 120);
    SceneObject& aside = Object("Aside", {9 * std::tan(55.0f * 3.14159265f / 180.0f), 1, 0});
    runtime.Advance(0.02);
    // The inner cone is as wide as the outer, so only depth counts: sqrt(1 - 9/10). The near lamp
    // is almost 10.9 away from this object, past its range, and adds nothing.
    EXPECT_NEAR(At(aside), std::sqrt(0.1f), 1e-4f);

    // A light turned into another kind counts as such from the next frame.
    far.GetLight()->SetType(LightType::Directional);
    runtime.Advance(0.02);
    EXPECT_GT(At(player), std::sqrt(0.8f));
    // A directional light has no range to be out of, so being 500 away no longer rules it out and
    // its multiplier is read once.
    EXPECT_EQ(farReads, 1);
}

TEST_F(LightMeasure, ALightChangedWithinAFrameIsMeasuredAsItIsNow)
{
    // Each change comes after this frame's lights were sorted; every measurement is of a fresh
    // object at the player's place, so the per-object cache plays no part.
    struct Case
    {
        const char* name;
        // The lambdas spell out the Luminance& return type because a deduced one would be a copy,
        // not the lamp in the scene.
        std::function<Luminance&(LightMeasure&)> make;
        std::function<void(LightSource&)> change;
        float expected; // the light's share at the player after the change
    };
    // Each expected value follows from the changed setting. Range grows: 30 away of 40 leaves
    // sqrt(0.25). Spot widens: 12 deep of 13, and 45 degrees against an inner half of 30 and an
    // outer half of 60, gives sqrt(1/13 * 0.75), about 0.24.
    const Case cases[] = {
        {"range grows", [](LightMeasure& t) -> Luminance& { return t.Light("Lamp", LightType::Point, {30, 1, 0}); },
         [](LightSource& l) { l.SetRange(40); }, std::sqrt(0.25f)},
        {"range shrinks", [](LightMeasure& t) -> Luminance& { return t.Light("Lamp", LightType::Point, {3, 1, 0}); },
         [](LightSource& l) { l.SetRange(2); }, 0.0f},
        {"becomes directional",
         [](LightMeasure& t) -> Luminance& { return t.Light("Lamp", LightType::Spot, {300, 1, 0}, {90, 0, 0}); },
         [](LightSource& l) { l.SetType(LightType::Directional); }, 1.0f},
        {"spot widens", [](LightMeasure& t) -> Luminance& {
             // 12 deep on its axis and 12 aside, 17 away: 45 degrees off, out of a 60 degree cone and
             // beyond its reach of 13 / cos 30 = 15.
             return t.Light("Lamp", LightType::Spot, {12, 13, 0}, {90, 0, 0}, 13, 1, 60, 60);
         },
         [](LightSource& l) { l.SetSpotAngle(120); },
         std::sqrt((1.0f - 12.0f / 13.0f) * (1.0f - (45.0f - 30.0f) / 60.0f))},
        {"enabled", [](LightMeasure& t) -> Luminance& {
             // Switched off before the frame's first measurement, so the lamp is not among the
             // lights sorted then.
             Luminance& lamp = t.Light("Lamp", LightType::Point, {2, 1, 0});
             lamp.GetLight()->SetEnabled(false);
             return lamp;
         },
         [](LightSource& l) { l.SetEnabled(true); }, std::sqrt(0.8f)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Luminance& lamp = c.make(*this);
        runtime.Advance(0.02);
        // This reading makes the manager sort the lights with the old settings, which is the state
        // the change must overcome.
        const float before = At(Object("Before", {0, 1, 0}));
        c.change(*lamp.GetLight());
        EXPECT_NEAR(At(Object("After", {0, 1, 0})), c.expected, 1e-5f) << "before: " << before;
        lamp.GetObject().SetActive(false); // out of the next case
    }
}

TEST_F(LightMeasure, LightsRegisterWhileEnabledAndALuminanceWithoutALightGivesNothing)
{
    Luminance& lamp = Light("Lamp", LightType::Point, {0, 1, 0});
    EXPECT_EQ(Lights().List().size(), 1u);
    lamp.SetEnabled(false);
    EXPECT_TRUE(Lights().List().empty());
    lamp.SetEnabled(true);
    Luminance& bare = Object("Bare", {0, 1, 0}).AddComponent<Luminance>();
    EXPECT_EQ(bare.GetLight(), nullptr);
    // A Luminance registers even without a light source on its object; it just contributes 0 to
    // every sum.
    ASSERT_EQ(Lights().List().size(), 2u);
    EXPECT_FLOAT_EQ(bare.IntensityTo(&player).value, 0.0f);
    // The lamp stands exactly at the player, so distance 0 gives its full intensity.
    EXPECT_FLOAT_EQ(At(player), 1.0f);

    lamp.GetObject().SetActive(false);
    EXPECT_EQ(Lights().List().size(), 1u);
}

// Lights that go together leave the others in the order they came, measured as before; one that
// comes back is measured again.
TEST_F(LightMeasure, LightsThatGoTogetherLeaveTheRestInOrder)
{
    std::vector<Luminance*> lamps;
    for (int i = 0; i < 6; ++i)
        lamps.push_back(&Light("Lamp" + std::to_string(i), LightType::Point, {static_cast<float>(i), 3, 0}));
    // All six lamps are within range: the farthest is 5 aside and 2 up, about 5.4 away. Each one
    // that goes therefore lowers the sum.
    const float all = At(player);
    for (int i : {0, 2, 3})
        lamps[i]->GetObject().SetActive(false);
    runtime.GetScene().Destroy(lamps[5]->GetObject());
    // Lets the destroyed lamp leave, and starts a new frame so the player, who has not moved, is
    // measured again.
    runtime.Advance(0.02);
    std::string order;
    for (const Luminance* l : Lights().List())
        order += l->GetObject().GetName() + " ";
    EXPECT_EQ(order, "Lamp1 Lamp4 ");
    const float two = At(player);
    EXPECT_LT(two, all);

    lamps[2]->GetObject().SetActive(true);
    order.clear();
    for (const Luminance* l : Lights().List())
        order += l->GetObject().GetName() + " ";
    // A lamp that returns joins at the end, not in its old place: the order is that of
    // registration, not of creation.
    EXPECT_EQ(order, "Lamp1 Lamp4 Lamp2 ");
    runtime.Advance(0.02);
    EXPECT_GT(At(player), two);
}

} // namespace
} // namespace vigil
