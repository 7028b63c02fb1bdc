/*
 * Checks the light, noise and smell meters by running simulated time and reading the bars they
 * fill. A test sets a reading in a service or a sensor, runs Frames, then looks at the fill
 * amounts; where a meter smooths its value, the time run decides whether the test sees it moving
 * or settled. The noise meter looks for its perception when it is enabled, so the perception has
 * to be added before the meter unless that lookup is what is tested.
 */
#include "perception/senses/HearManager.h"
#include "perception/senses/LuminanceManager.h"
#include "perception/senses/SensorHear.h"
#include "perception/senses/ScentFixture.h"
#include "perception/ui/LuminanceUI.h"
#include "perception/ui/NoiseUI.h"
#include "perception/ui/SmellUI.h"
#include "platform/runtime/Runtime.h"
#include "platform/scripting/BuiltinSources.h"

#include <gtest/gtest.h>

namespace vigil
{
namespace
{

// A player and the bars a meter fills.
struct MeterWorld
{
    Runtime runtime{1};
    Scene& scene = runtime.GetScene();
    SceneObject& player = scene.CreateObject("Player");

    Image& Bar(const std::string& name)
    {
        SceneObject& o = scene.CreateObject(name);
        o.AddComponent<RectTransform>();
        return o.AddComponent<Image>();
    }
    void Frames(double seconds, double frame = 0.05) { runtime.Simulate(seconds, frame); }
    // Returns a reference into the service, so a test sets the light by assigning to the call.
    float& Ambient() { return runtime.Service<LuminanceManager>().AmbientIntensity; }
};

TEST(MeterRatio, BetweenMinAndMaxClamped)
{
    struct Case
    {
        float x, min, max, ratio;
    };
    // Equal bounds give 0 wherever x lies, since max - min would be a zero divisor; NaN gives 0
    // too. Reversed bounds still work: 1 between 2 and 0 is (1 - 2) / (0 - 2) = 0.5.
    const Case cases[] = {{1.5f, 0, 2, 0.75f}, {3, 0, 2, 1}, {-1, 0, 2, 0}, {0.5f, 1, 1, 0}, {5, 1, 1, 0},
                          {NAN, 0, 1, 0},      {1, 2, 0, 0.5f}};
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(MeterRatio(c.x, c.min, c.max), c.ratio) << c.x << " in " << c.min << ".." << c.max;
}

TEST(LuminanceMeter, SettlesAtTheLitAndDimRatios)
{
    MeterWorld w;
    w.Ambient() = 0.0f;
    Image& lit = w.Bar("Lit");
    Image& dim = w.Bar("Dim");
    LuminanceUI& meter = w.scene.CreateObject("Meter").AddConfiguredComponent<LuminanceUI>([&](LuminanceUI& m) {
        m.m_Target = ObjectReference(&w.player);
        m.m_MaxIntensity = 2.0f;
        m.m_Lit.m_Fill = &lit;
        m.m_Dim.m_Fill = &dim;
    });
    w.Ambient() = 1.5f;
    w.Frames(0.1);
    EXPECT_GT(lit.GetFillAmount(), 0.0f);
    EXPECT_LT(lit.GetFillAmount(), 0.75f); // still rising: smoothed
    w.Frames(10);
    // 1.5 out of 2 is 0.75, and the dim bar shows the remainder, 1 - 0.75 = 0.25.
    EXPECT_NEAR(lit.GetFillAmount(), 0.75f, 1e-4f);
    EXPECT_NEAR(dim.GetFillAmount(), 0.25f, 1e-4f);

    // Enabled again, it starts where the light is instead of sweeping up.
    w.Ambient() = 0.5f;
    w.Frames(0.05); // the light is measured once a frame
    meter.SetEnabled(false);
    meter.SetEnabled(true);
    // GetValue is the intensity, not the ratio, which would be 0.25 here. No frame has run since
    // the meter was enabled, so the value was taken at that moment.
    EXPECT_FLOAT_EQ(meter.GetValue(), 0.5f);
}

TEST(LuminanceMeter, IntervalModeReReadsOncePerSecondButSmoothsEveryFrame)
{
    MeterWorld w;
    w.Ambient() = 0.0f;
    LuminanceUI& meter = w.scene.CreateObject("Meter").AddConfiguredComponent<LuminanceUI>([&](LuminanceUI& m) {
        m.m_Target = ObjectReference(&w.player);
        m.m_Update = UpdateInterval::Interval;
    });
    // Counted from the start, the readings fall at about 0.05, 1.05 and 2.05. The value is looked
    // at at 0.95, 1.05 and 1.25, then at 2.15 and 2.65, by which time the third reading has turned
    // it downwards.
    w.Frames(0.05); // first frame: reads 0 at once
    w.Ambient() = 1.0f;
    w.Frames(0.9);
    EXPECT_FLOAT_EQ(meter.GetValue(), 0.0f); // not re-read yet
    w.Frames(0.1);                           // a second after the first read
    const float afterRead = meter.GetValue();
    EXPECT_GT(afterRead, 0.0f);
    w.Ambient() = 0.0f; // not read until the next second: the value keeps climbing towards 1
    w.Frames(0.2);
    EXPECT_GT(meter.GetValue(), afterRead);
    w.Frames(0.9);
    const float afterSecondRead = meter.GetValue();
    w.Frames(0.5);
    EXPECT_LT(meter.GetValue(), afterSecondRead);
}

TEST(LuminanceMeter, MinEqualToMaxShowsZero)
{
    MeterWorld w;
    // The light lies above both limits, so clamping to the top would fill the bar; equal limits
    // must give 0 instead.
    w.Ambient() = 0.8f;
    Image& lit = w.Bar("Lit");
    w.scene.CreateObject("Meter").AddConfiguredComponent<LuminanceUI>([&](LuminanceUI& m) {
        m.m_Target = ObjectReference(&w.player);
        m.m_MinIntensity = 0.5f;
        m.m_MaxIntensity = 0.5f;
        m.m_Lit.m_Fill = &lit;
    });
    w.Frames(1);
    EXPECT_FLOAT_EQ(lit.GetFillAmount(), 0.0f);
}

struct NoiseMeterWorld : MeterWorld
{
    Image& din = Bar("Din");
    Image& noise = Bar("Noise");
    SceneObject& audible = scene.CreateObject("Audible");

    NoiseUI& Meter()
    {
        return scene.CreateObject("Meter").AddConfiguredComponent<NoiseUI>([&](NoiseUI& m) {
            m.m_Perception = ObjectReference(&player);
            m.m_Din.m_Fill = &din;
            m.m_Noise.m_Fill = &noise;
            m.m_Noise.m_ActiveIfAudible = &audible;
        });
    }
    SensorHear& Ears()
    {
        Perception& p = player.AddConfiguredComponent<Perception>([](Perception& perception) {
            perception.m_Sensors.m_Sensors.clear();
            auto hear = std::make_unique<SensorHear>();
            hear->m_DecayTime = ConstantNumber(1e6); // a heard noise stays as loud
            perception.m_Sensors.m_Sensors.emplace_back(std::move(hear));
        });
        // The move emptied the local pointer, so the sensor is fetched from the perception that
        // now owns it.
        return *p.GetSensor<SensorHear>();
    }
};

TEST(NoiseMeter, LoudestNoiseAgainstTheDin)
{
    struct Case
    {
        float heard;
        bool audible;
    };
    // The two levels lie on either side of the din of 0.3. The audible part follows that
    // comparison, while the noise bar shows the level in both cases.
    for (const Case c : {Case{0.2f, false}, Case{0.5f, true}})
    {
        NoiseMeterWorld w;
        SensorHear& ears = w.Ears();
        w.runtime.Service<HearManager>().SetGlobalDin(0.3f);
        w.Meter();
        ears.OnReceiveNoise(StimulusNoise("step", {1, 0, 0}, 5, c.heard));
        w.Frames(3);
        EXPECT_NEAR(w.din.GetFillAmount(), 0.3f, 1e-3f) << c.heard;
        EXPECT_NEAR(w.noise.GetFillAmount(), c.heard, 1e-3f);
        EXPECT_EQ(w.audible.IsActiveSelf(), c.audible) << c.heard;
    }
}

TEST(NoiseMeter, APerceptionWithoutHearingDrawsNothing)
{
    NoiseMeterWorld w;
    w.player.AddConfiguredComponent<Perception>([](Perception& p) { p.m_Sensors.m_Sensors.clear(); });
    // A mark that differs from the din of 0.3: finding it again shows that the meter wrote neither
    // bar, not even the din's, although the din is known without a sensor.
    w.din.SetFillAmount(0.42f);
    w.noise.SetFillAmount(0.42f);
    w.runtime.Service<HearManager>().SetGlobalDin(0.3f);
    NoiseUI& meter = w.Meter();
    w.Frames(1);
    // The perception was found, so the missing hearing sensor is what stops the drawing.
    EXPECT_NE(meter.GetPerceptionCache(), nullptr);
    EXPECT_FLOAT_EQ(w.din.GetFillAmount(), 0.42f);
    EXPECT_FLOAT_EQ(w.noise.GetFillAmount(), 0.42f);
}

TEST(NoiseMeter, FollowsItsClockAndPicksUpAPerceptionOnlyWhenEnabled)
{
    NoiseMeterWorld w;
    // Created before Ears on purpose: there is nothing to find when the meter is enabled, and
    // later frames don't look again.
    NoiseUI& meter = w.Meter(); // no perception yet
    SensorHear& ears = w.Ears();
    ears.OnReceiveNoise(StimulusNoise("step", {1, 0, 0}, 5, 0.4f));
    w.Frames(0.5);
    EXPECT_EQ(meter.GetPerceptionCache(), nullptr);
    EXPECT_FLOAT_EQ(w.noise.GetFillAmount(), 1.0f); // untouched
    // Enabling again repeats the lookup. The din is raised after that, so the meter still has a
    // change to follow when the clock stops.
    meter.SetEnabled(false);
    meter.SetEnabled(true);
    w.runtime.Service<HearManager>().SetGlobalDin(0.6f);
    w.runtime.GetTime().SetTimeScale(0.0); // paused: game time stands still, and so does the din
    w.Frames(1);
    EXPECT_FLOAT_EQ(meter.GetDinValue(), 0.0f);
    EXPECT_NEAR(w.noise.GetFillAmount(), 0.4f, 1e-3f);
    // The time scale is still 0, so the din can get to 0.6 only because unscaled time runs on
    // during the pause.
    meter.m_Time = ClockMode::UnscaledTime;
    w.Frames(3);
    EXPECT_NEAR(meter.GetDinValue(), 0.6f, 1e-3f);
}

TEST(SmellMeter, SpecificModeShowsOnlyItsTag)
{
    testing_support::ScentWorld w;
    Perception& nose = w.Nose("Player", {0, 0, 0});
    // The fox is nearer, 0.25 against 0.75, and smells stronger. A meter that ignored its tag and
    // took the strongest scent would fail the first checks.
    SceneObject& rabbit = w.Object("Rabbit", {0.75f, 0, 0});
    SceneObject& fox = w.Object("Fox", {0, 0, 0.25f});
    SceneObject& bar = w.runtime.GetScene().CreateObject("Bar");
    bar.AddComponent<RectTransform>();
    Image& fill = bar.AddComponent<Image>();
    SmellUI& meter = w.runtime.GetScene().CreateObject("Meter").AddConfiguredComponent<SmellUI>([&](SmellUI& m) {
        m.m_Perception = ObjectReference(&nose.GetObject());
        m.m_Scents = SmellUI::ScentType::Specific;
        m.m_Scent = ConstantText("rabbit");
        m.m_SmoothTime = 0.0f; // shows the reading at once
        m.m_Smell.m_Fill = &fill;
    });
    w.Emit(rabbit, "rabbit", 10);
    w.Emit(fox, "fox", 10);
    w.Frames(2);
    const SensorSmell& smell = testing_support::ScentWorld::Smell(nose);
    // Without these the checks below could pass for nothing: a rabbit intensity of 0 would match
    // an empty bar, and equal intensities would hide the difference between the modes.
    ASSERT_GT(smell.GetIntensity("rabbit"), 0.0f);
    ASSERT_GT(smell.GetIntensity("fox"), smell.GetIntensity("rabbit"));
    EXPECT_NEAR(fill.GetFillAmount(), smell.GetIntensity("rabbit"), 1e-4f);
    EXPECT_NEAR(meter.Intensity(), smell.GetIntensity("rabbit"), 1e-6f);
    meter.m_Scents = SmellUI::ScentType::All;
    w.Frames(0.25);
    // The reference reads the live sensor, so this compares with the fox's present intensity, now
    // the one shown.
    EXPECT_NEAR(fill.GetFillAmount(), smell.GetIntensity("fox"), 1e-4f);
}

} // namespace
} // namespace vigil
