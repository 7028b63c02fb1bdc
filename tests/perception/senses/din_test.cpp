/*
 * Checks how a local din source weakens with distance and how the hearing manager turns sources
 * and the global din into the threshold a listener hears against. The fixture puts a guard at 2.5
 * on the x axis and adds sources per test, which are read directly through GetValue or combined
 * through DinFor. Noises emitted against that threshold show its effect on hearing. The audio test
 * takes a separate path: there the volume follows the AudioListener and the ambient setting, and
 * is read after a frame has run.
 */
#include "perception/senses/SensesFixture.h"

#include "perception/senses/EmitNoise.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioVolumes.h"

#include <cmath>
#include <functional>

namespace vigil
{
namespace
{

using testing_support::SensesWorld;

struct Dins : SensesWorld
{
    // Half the default radius of 5 from the origin, so a source there is read at t = 0.5.
    Perception& guard = Listener("Guard", {2.5f, 0, 0});

    Din& Source(const std::string& name, Vec3 position, std::function<void(Din&)> setup = {})
    {
        return Object(name, position).AddConfiguredComponent<Din>([&](Din& d) {
            if (setup)
                setup(d);
        });
    }
};

TEST(DinRollOff, EveryCurveEasesFromOneAtTheCentreToItsTableValue)
{
    const float pi = 3.14159265f;
    // The position in this table is the m_RollOff index, so the order matters. At t = 0.5 the
    // curves run from about 0.97 (index 0) through 0.5 (index 6) to about 0.03 (index 12).
    const std::function<float(float)> expected[13] = {
        [](float t) { return 1 - std::exp2(10 * (t - 1)); },
        [](float t) { return 1 - std::pow(t, 5.0f); },
        [](float t) { return 1 - std::pow(t, 4.0f); },
        [](float t) { return 1 - t * t * t; },
        [](float t) { return 1 - t * t; },
        [&](float t) { return std::cos(t * pi / 2); },
        [](float t) { return 1 - t; },
        [&](float t) { return 1 - std::sin(t * pi / 2); },
        [](float t) { return (1 - t) * (1 - t); },
        [](float t) { return std::pow(1 - t, 3.0f); },
        [](float t) { return std::pow(1 - t, 4.0f); },
        [](float t) { return std::pow(1 - t, 5.0f); },
        [](float t) { return std::exp2(-10 * t); },
    };
    for (int i = 0; i < 13; ++i)
    {
        SCOPED_TRACE(testing::Message() << "roll-off " << i);
        // The centre is asserted apart from the table because formula 0 gives 1 - 2^-10, about
        // 0.999, at t = 0, while RollOff must give 1 there.
        EXPECT_FLOAT_EQ(Din::RollOff(i, 0.0f), 1.0f);
        for (float t : {0.1f, 0.25f, 0.5f, 0.8f})
            EXPECT_NEAR(Din::RollOff(i, t), expected[i](t), 1e-5f) << "t = " << t;
    }
    // Indexes outside the table use its nearest end.
    EXPECT_FLOAT_EQ(Din::RollOff(-3, 0.5f), Din::RollOff(0, 0.5f));
    EXPECT_FLOAT_EQ(Din::RollOff(40, 0.5f), Din::RollOff(12, 0.5f));
}

TEST_F(Dins, ValueFallsWithDistanceAlongTheChosenCurve)
{
    struct Case
    {
        const char* name;
        int rollOff;
        Vec3 listener;
        float expected;
    };
    // The expected values are the default level 0.75 times the curve at distance / 5. Half way
    // that is 0.75 * (1 - 0.125) = 0.65625 for curve 3 and 0.75 * 0.5 = 0.375 for curve 6.
    const Case cases[] = {
        {"default curve half way", 3, {2.5f, 0, 0}, 0.65625f},
        {"at the centre", 3, {0, 0, 0}, 0.75f},
        {"at the radius", 3, {5, 0, 0}, 0.0f},
        {"beyond the radius", 3, {0, 0, 9}, 0.0f},
        {"linear half way", 6, {2.5f, 0, 0}, 0.375f},
        {"expo out half way", 12, {0, 2.5f, 0}, 0.75f * std::exp2(-5.0f)},
    };
    Din& din = Source("Generator", {0, 0, 0});
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        din.m_RollOff = c.rollOff;
        guard.GetObject().SetPosition(c.listener);
        EXPECT_NEAR(din.GetValue(&guard), c.expected, 1e-5f);
        // Both reads agree because this is the one source and the global din is still 0.
        EXPECT_NEAR(Hearing().DinFor(&guard), c.expected, 1e-5f);
    }
    EXPECT_FLOAT_EQ(din.GetValue(nullptr), 0.0f);
}

TEST_F(Dins, TheLoudestSourceWinsAndNothingIsSummed)
{
    Source("Pump", {2.5f, 0, 0}, [](Din& d) { d.m_Level = ConstantNumber(0.3); });
    // One unit away is t = 0.2, where curve 0 gives 1 - 2^-8, so the value is about 0.498. The
    // pump gives 0.3 at the guard's own position; a sum would come to about 0.8.
    Din& generator = Source("Generator", {2.5f, 0, 1}, [](Din& d) {
        d.m_Level = ConstantNumber(0.5);
        d.m_RollOff = 0; // near full strength a unit away
    });
    Hearing().SetGlobalDin(0.2f);
    EXPECT_NEAR(Hearing().DinFor(&guard), generator.GetValue(&guard), 1e-6f);
    EXPECT_GT(generator.GetValue(&guard), 0.49f);

    generator.SetEnabled(false); // gone from every perception's din at once
    EXPECT_FLOAT_EQ(Hearing().DinFor(&guard), 0.3f);
    EXPECT_EQ(Hearing().LocalDinCount(), 1u);
    Hearing().SetGlobalDin(0.4f);
    EXPECT_FLOAT_EQ(Hearing().DinFor(&guard), 0.4f); // never below the global din
    // Without a listener no local source can be measured, which leaves the global din.
    EXPECT_FLOAT_EQ(Hearing().DinFor(nullptr), 0.4f);
}

TEST_F(Dins, ObstructionsCanPushADinBelowZero)
{
    Din& din = Source("Generator", {0, 0, 0}, [](Din& d) { d.m_UseObstruction.m_Enabled = true; });
    Obstruct(Wall("Door", {1, 0, 0}), 1, 1, 1);
    // Damping is subtracted after the curve and the source does not clamp the result, here
    // -0.34375. The floor comes from DinFor, which takes the larger of this and the global din.
    EXPECT_NEAR(din.GetValue(&guard), 0.65625f - 1.0f, 1e-5f);
    Hearing().SetGlobalDin(0.1f);
    EXPECT_FLOAT_EQ(Hearing().DinFor(&guard), 0.1f);
    din.m_UseObstruction.m_Enabled = false;
    EXPECT_FLOAT_EQ(Hearing().DinFor(&guard), 0.65625f);
}

TEST_F(Dins, ANoiseAsLoudAsTheDinIsHeardAndAQuieterOneIsNot)
{
    Source("Generator", {0, 0, 0}); // 0.65625 at the guard
    std::vector<std::string> heard;
    Hear(guard).EventHearNoise.Add([&](const std::string& tag) { heard.push_back(tag); });
    EmitNoise(runtime, "Footstep", {2, 0, 0}, 3, 0.65f);
    // 0.65625 is 21/32, which a float holds exactly, so this noise meets the din at true equality
    // and proves that the comparison includes it.
    EmitNoise(runtime, "Bottle", {2, 0, 0}, 3, 0.65625f);
    EXPECT_EQ(heard, (std::vector<std::string>{"Bottle"}));
    // A drowned noise is still received and remembered; it just raises no hear event.
    EXPECT_FLOAT_EQ(Hear(guard).GetIntensity("Footstep"), 0.65f);
}

TEST_F(Dins, OneDinPerObjectCountsAndADinLevelMayDependOnTheListener)
{
    SceneObject& machine = Object("Machine", {0, 0, 0});
    machine.AddConfiguredComponent<Din>([](Din& d) {
        auto byTarget = std::make_unique<testing_support::NumberByTarget>();
        byTarget->values = {{"Guard", 0.4}};
        byTarget->otherwise = 0.8;
        d.m_Level.SetKind(std::move(byTarget));
        d.m_RollOff = 6;
    });
    // This second din has the default settings and would give 0.65625 at 2.5 units, louder than
    // both values expected below, so counting it would show.
    machine.AddComponent<Din>();
    EXPECT_EQ(Hearing().LocalDinCount(), 1u);
    Perception& dog = Listener("Dog", {0, 0, 2.5f});
    // Linear half way: 0.4 * 0.5 for the guard and 0.8 * 0.5 for the dog.
    EXPECT_FLOAT_EQ(Hearing().DinFor(&guard), 0.2f);
    EXPECT_FLOAT_EQ(Hearing().DinFor(&dog), 0.4f);
}

TEST_F(Dins, TheSoundFadesLinearlyWithTheListenerAndTheAmbientVolume)
{
    SceneObject& speaker = Object("Speaker", {0, 0, 0});
    AudioSource& hum = speaker.AddConfiguredComponent<AudioSource>([](AudioSource& a) {
        a.m_Clip = "hum";
        a.m_Loop = true;
        a.m_PlayOnAwake = false;
    });
    // The source has to exist first, since the din refers to it. It does not play on awake, so the
    // playing checked below is started by the din.
    Din& din = speaker.AddConfiguredComponent<Din>([&](Din& d) {
        d.m_AudioSource = Ref<AudioSource>(&hum);
        d.m_RollOff = 0; // the audio fade ignores the curve
        d.m_Radius = 4;
    });
    EXPECT_TRUE(hum.IsPlaying());
    runtime.Advance(0.02); // no listener yet: nothing changes
    EXPECT_FLOAT_EQ(hum.GetVolume(), 1.0f);

    SceneObject& camera = Object("Camera", {2, 0, 0});
    camera.AddComponent<AudioListener>();
    struct Case
    {
        Vec3 listener;
        float ambient;
        float expected;
    };
    // Volume is (1 - distance / 4) * ambient: 2 units away gives 0.5, and 0.25 once ambient is
    // halved. Curve 0 would give about 0.97 at that distance, so using it here would fail the
    // test.
    const Case cases[] = {{{2, 0, 0}, 1, 0.5f}, {{0, 0, 1}, 1, 0.75f}, {{4, 0, 0}, 1, 0.0f}, {{9, 0, 0}, 1, 0.0f}, {{2, 0, 0}, 0.5f, 0.25f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "listener at " << c.listener.x << "," << c.listener.z << ", ambient " << c.ambient);
        camera.SetPosition(c.listener);
        runtime.Service<AudioVolumes>().Ambient = c.ambient;
        runtime.Advance(0.02);
        EXPECT_NEAR(hum.GetVolume(), c.expected, 1e-5f);
    }
    din.SetEnabled(false);
    EXPECT_FALSE(hum.IsPlaying());
}

} // namespace
} // namespace vigil
