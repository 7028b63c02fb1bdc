/*
 * Tests when sensors run, how a perception looks them up, and how they are bound and copied. A
 * probe sensor passes each physics step to the shared timing rule and records every run it is
 * granted, with its step length and the perception's time. The fixture adds probes while the
 * perception is disabled and then enables it, since enabling is what ties a sensor to its
 * perception. Simulated frames last 0.02 s with one physics step each, so the number of runs can
 * be worked out exactly.
 */
#include "perception/PerceptionFixture.h"

#include "perception/core/SensorList.h"
#include "platform/scripting/BuiltinSources.h"

#include <string_view>

namespace vigil
{
namespace
{

using testing_support::PerceptionWorld;

// A sense that works in the physics step with the shared timing rule, recording each step length.
class ProbeSensor : public TTimedSensor
{
public:
    std::vector<float> runs;
    std::vector<float> runTimes;
    int frameTicks = 0;
    std::string Title() const override { return "Probe"; }
    std::unique_ptr<TSensor> Clone() const override { return std::make_unique<ProbeSensor>(*this); }

protected:
    void OnUpdate() override { ++frameTicks; }
    // TickTiming decides from m_Update whether a run is due and calls OnRun if so. Frame ticks are
    // counted apart, in OnUpdate.
    void OnPhysicsStep() override { TickTiming(); }
    void OnRun(float step) override
    {
        runs.push_back(step);
        runTimes.push_back(GetPerception()->Time());
    }
};

// A derived kind for the lookup tests. It needs its own Clone, or a copy would turn into a plain
// ProbeSensor.
class OtherSensor : public ProbeSensor
{
public:
    std::unique_ptr<TSensor> Clone() const override { return std::make_unique<OtherSensor>(*this); }
};

struct Sensors : PerceptionWorld
{
    // Senses are set while the perception is disabled, as a level sets them before it starts.
    ProbeSensor& Add(Perception& p)
    {
        p.SetEnabled(false);
        p.m_Sensors.m_Sensors.emplace_back(std::make_unique<ProbeSensor>());
        p.SetEnabled(true);
        // The reference is to the sensor the list owns, not to the list entry. Tests that add two
        // probes go on using the first one.
        return static_cast<ProbeSensor&>(*p.m_Sensors.m_Sensors.back());
    }
    // A perception configured before it is enabled, as a level would.
    Perception& Configured(const char* name, std::function<void(Perception&)> setup)
    {
        return runtime.GetScene().CreateObject(name).AddConfiguredComponent<Perception>(setup);
    }
};

TEST_F(Sensors, EveryFrameModeRunsEachPhysicsStepWithTheStepDelta)
{
    ProbeSensor& sensor = Add(guard);
    sensor.m_Update = UpdateMode::EveryFrame;
    // 0.1 s is five frames of 0.02 s, hence five runs and five frame ticks.
    Simulate(0.1);
    ASSERT_EQ(sensor.runs.size(), 5u);
    for (float step : sensor.runs)
        EXPECT_FLOAT_EQ(step, 0.02f);
    EXPECT_EQ(sensor.frameTicks, 5);
    EXPECT_FLOAT_EQ(sensor.m_LastUpdateTime, 0.1f);
}

TEST_F(Sensors, IntervalModeCreditsTheWholeIntervalPerRun)
{
    ProbeSensor& sensor = Add(guard);
    sensor.m_Update = UpdateMode::Interval;
    sensor.m_Interval = ConstantNumber(0.5);
    Simulate(1.2);
    // First step at 0.02 (the last run time starts at -999), then the first step at or after 0.52, then 1.02.
    ASSERT_EQ(sensor.runs.size(), 3u);
    EXPECT_NEAR(sensor.runTimes[0], 0.02f, 1e-5f);
    EXPECT_NEAR(sensor.runTimes[1], 0.52f, 1e-5f);
    EXPECT_NEAR(sensor.runTimes[2], 1.02f, 1e-5f);
    // Even the first run, 0.02 s after the start, is credited with the full 0.5 and not with the
    // time since -999.
    for (float step : sensor.runs)
        EXPECT_FLOAT_EQ(step, 0.5f);
}

TEST_F(Sensors, ManualModeRunsOnlyWhenAsked)
{
    ProbeSensor& sensor = Add(guard);
    sensor.m_Update = UpdateMode::Manual;
    Simulate(0.5);
    EXPECT_TRUE(sensor.runs.empty());
    // The given step goes to OnRun as it is, with no physics step in between.
    sensor.Run(0.2f);
    EXPECT_EQ(sensor.runs, (std::vector<float>{0.2f}));
    sensor.m_Update = UpdateMode::EveryFrame;
    sensor.Run(0.2f); // Run does nothing outside Manual
    EXPECT_EQ(sensor.runs.size(), 1u);
}

TEST_F(Sensors, DisabledOrInactiveSensorsGetNoTicks)
{
    ProbeSensor& off = Add(guard);
    ProbeSensor& inactive = Add(guard);
    // Both flags are changed after the perception was enabled, so they must be respected at tick
    // time. Either one stops the frame tick as well as the physics step.
    off.IsEnabled = false;
    inactive.Active = false;
    Simulate(0.1);
    EXPECT_EQ(off.frameTicks, 0);
    EXPECT_TRUE(off.runs.empty());
    EXPECT_EQ(inactive.frameTicks, 0);
    EXPECT_TRUE(inactive.runs.empty());
}

TEST_F(Sensors, GetSensorSkipsDisabledButNotInactiveSensors)
{
    auto& list = guard.m_Sensors.m_Sensors;
    list.clear();
    EXPECT_EQ(guard.GetSensor<ProbeSensor>(), nullptr); // an empty list has no sensor of any kind
    list.emplace_back(std::make_unique<OtherSensor>());
    list.emplace_back(std::make_unique<ProbeSensor>());
    list.emplace_back(std::make_unique<ProbeSensor>());
    // The first entry would match as a derived ProbeSensor but is disabled. The search moves on to
    // the second, which is inactive yet still enabled, and stops before the third.
    list[0]->IsEnabled = false;
    list[1]->Active = false;
    EXPECT_EQ(guard.GetSensor<ProbeSensor>(), list[1].Get()); // derived kinds count, Active does not
    EXPECT_EQ(guard.GetSensor<OtherSensor>(), nullptr);
    list[1]->IsEnabled = false;
    list[2]->IsEnabled = false;
    EXPECT_EQ(guard.GetSensor<ProbeSensor>(), nullptr);
}

TEST_F(Sensors, SensorsKnowTheirPerceptionOnceEnabledAndCopiesAreDeep)
{
    // The default senses are cleared first, so the single probe is all that the copy below can
    // have received.
    Perception& p = Configured("Watcher", [](Perception& q) {
        q.m_Sensors.m_Sensors.clear();
        q.m_Sensors.m_Sensors.emplace_back(std::make_unique<ProbeSensor>());
    });
    EXPECT_EQ(p.m_Sensors.m_Sensors[0]->GetPerception(), &p);
    EXPECT_EQ(p.m_Sensors.GetPerception(), &p);
    SceneObject& copy = runtime.GetScene().Instantiate(p.GetObject());
    Perception* copied = copy.GetComponent<Perception>();
    ASSERT_NE(copied, nullptr);
    ASSERT_EQ(copied->m_Sensors.Length(), 1u);
    EXPECT_NE(copied->m_Sensors.m_Sensors[0].Get(), p.m_Sensors.m_Sensors[0].Get());
    // The copied sensor must report to the copied perception; bound to the source, it would raise
    // awareness on the wrong object.
    EXPECT_EQ(copied->m_Sensors.m_Sensors[0]->GetPerception(), copied);
}

TEST(StandardSensors, CarryTheTextsOfTheDesignersAddMenu)
{
    struct Texts
    {
        std::string title;
        std::string_view category;
        std::string_view description;
    };
    const std::vector<Texts> expected = {
        {"See", "See", "Allows characters to use their vision sight to detect changes in the scene"},
        {"Feel", "Feel", "Allows characters to use a sixth-sense and detect entities close"},
        {"Hear", "Hear", "Allows characters to use their hearing sense to detect changes in the scene"},
        {"Smell", "Smell", "Allows characters to use their olfactory sense to detect changes in the scene"},
    };
    const SensorList standard;
    // Stops the test on a mismatch, because the loop indexes the sensors by the length of the
    // expected list. The order counts too: texts are compared position by position.
    ASSERT_EQ(standard.Length(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
    {
        SCOPED_TRACE(expected[i].title);
        const TSensor& sensor = *standard.m_Sensors[i];
        EXPECT_EQ(sensor.Title(), expected[i].title);
        EXPECT_EQ(sensor.Category(), expected[i].category);
        EXPECT_EQ(sensor.Description(), expected[i].description);
    }
}

} // namespace
} // namespace vigil
