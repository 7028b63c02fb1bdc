/*
 * Drives a Runtime by hand through Advance and Simulate and checks what components and hooks
 * observe: how many fixed steps a frame yields, which delta and clock a callback reads, and how
 * slow, paused or invalid frames are treated. Probe components write down what they see in their
 * callbacks, and the tests read those records once the call returns. The random generator is
 * checked by running generators of equal seed side by side, so both must be drawn from in the same
 * order. The last tests read the unscaled clock from inside a step and reach the scene from
 * OnDestroy while its Runtime is being destroyed.
 */
#include "platform/runtime/Runtime.h"

#include <gtest/gtest.h>

#include <vector>

namespace vigil
{
namespace
{

// Counts ticks and records the clock it saw in each.
class ClockProbe : public Component
{
public:
    int steps = 0;
    int updates = 0;
    int lates = 0;
    std::vector<double> stepDeltas;
    std::vector<double> stepTimes;
    // Starts at -1 so that an OnUpdate that never ran cannot pass for the delta of 0.0 expected
    // while paused.
    double lastUpdateDelta = -1;

protected:
    void OnPhysicsStep() override
    {
        ++steps;
        // Inside a step the delta is the fixed step length of 0.02, while the same call in
        // OnUpdate gives the scaled length of the frame.
        stepDeltas.push_back(GetRuntime().GetTime().GetDeltaTime());
        stepTimes.push_back(GetRuntime().GetTime().GetTime());
        EXPECT_TRUE(GetRuntime().GetTime().IsInPhysicsStep());
    }
    void OnUpdate() override
    {
        ++updates;
        lastUpdateDelta = GetRuntime().GetTime().GetDeltaTime();
        EXPECT_FALSE(GetRuntime().GetTime().IsInPhysicsStep());
    }
    void OnLateUpdate() override
    {
        ++lates;
        EXPECT_EQ(lates, updates); // after-frame tick follows the frame tick
    }
};

struct FrameLoop : testing::Test
{
    Runtime runtime{1};
    // Initialised from runtime, so it must stay declared after it. The scene owns the component,
    // and the reference is valid as long as the probe object lives.
    ClockProbe& probe = runtime.GetScene().CreateObject("probe").AddComponent<ClockProbe>();
};

TEST_F(FrameLoop, PhysicsStepsAtFiftyPerSecondWhateverTheFrameRate)
{
    struct Case
    {
        double fps;
        double timeScale;
        int expectedSteps;
    };
    // At 60 fps and scale 0.5, 60 frames of 1/60 s add up to 0.5 s of game time, which holds 25
    // steps of 0.02 s. At scale 2.0 the same frames cover 2 s and hold 100.
    const Case cases[] = {{60, 1.0, 50}, {30, 1.0, 50}, {50, 1.0, 50}, {144, 1.0, 50}, {60, 0.5, 25}, {60, 2.0, 100}, {60, 0.0, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.fps << " fps, scale " << c.timeScale);
        // A new runtime for each case, so that time carried over between frames and the probe's
        // counts do not leak into the next one.
        Runtime rt(1);
        auto& p = rt.GetScene().CreateObject("p").AddComponent<ClockProbe>();
        ASSERT_TRUE(rt.GetTime().SetTimeScale(c.timeScale));
        rt.Simulate(1.0, 1.0 / c.fps);
        EXPECT_EQ(p.steps, c.expectedSteps);
        // One simulated second gives as many frame ticks as the frame rate, and the time scale
        // does not change that, even at 0.
        EXPECT_EQ(p.updates, static_cast<int>(c.fps));
        EXPECT_NEAR(rt.GetTime().GetUnscaledTime(), 1.0, 1e-9);
        EXPECT_NEAR(rt.GetTime().GetTime(), c.timeScale, 1e-9);
        // The time scale changes how many steps run, not how long one is. At scale 0 the list is
        // empty and nothing is compared.
        for (double d : p.stepDeltas)
            EXPECT_DOUBLE_EQ(d, 0.02);
    }
}

TEST_F(FrameLoop, StepTimesTrailTheFrameClock)
{
    runtime.Advance(0.05); // 2 steps, 0.01 carried
    EXPECT_EQ(probe.steps, 2);
    ASSERT_EQ(probe.stepTimes.size(), 2u);
    // Each step reads the time at its own end, 0.02 and then 0.04, although the frame that
    // contains them ends at 0.05.
    EXPECT_NEAR(probe.stepTimes[0], 0.02, 1e-12);
    EXPECT_NEAR(probe.stepTimes[1], 0.04, 1e-12);
    runtime.Advance(0.01); // the carried 0.01 completes a third step
    EXPECT_EQ(probe.steps, 3);
    EXPECT_NEAR(runtime.GetTime().GetTime(), 0.06, 1e-12);
    // The frame tick sees the frame's 0.01, not the 0.02 of the step that ran in the same Advance.
    EXPECT_DOUBLE_EQ(probe.lastUpdateDelta, 0.01);
    EXPECT_EQ(runtime.GetTime().GetFrameCount(), 2u);
}

TEST_F(FrameLoop, LongFramesAreCappedAndTheBacklogDropped)
{
    // One second would hold 50 steps of 0.02, but the frame stops at the cap.
    runtime.Advance(1.0);
    EXPECT_EQ(probe.steps, Time::DEFAULT_MAX_STEPS_PER_FRAME);
    runtime.Advance(0.02);
    EXPECT_EQ(probe.steps, Time::DEFAULT_MAX_STEPS_PER_FRAME + 1); // no catch-up burst
}

TEST_F(FrameLoop, PausedGameTimeKeepsTheUnscaledClockRunning)
{
    runtime.GetTime().SetTimeScale(0.0);
    // No frame length is passed, so the default applies: 0.5 s in frames of 1/60 s gives the 30
    // updates expected below.
    runtime.Simulate(0.5);
    EXPECT_EQ(probe.steps, 0);
    EXPECT_EQ(probe.updates, 30);
    EXPECT_DOUBLE_EQ(probe.lastUpdateDelta, 0.0);
    EXPECT_EQ(runtime.GetTime().GetTime(), 0.0);
    EXPECT_NEAR(runtime.GetTime().GetUnscaledTime(), 0.5, 1e-9);
    EXPECT_NEAR(runtime.GetTime().GetUnscaledDeltaTime(), 1.0 / 60.0, 1e-12);
    // A refused scale returns false and leaves the old one in place, which the last line confirms.
    // NaN needs its own case because it compares false with everything, so a plain test for less
    // than zero would let it through.
    EXPECT_FALSE(runtime.GetTime().SetTimeScale(-1.0));
    EXPECT_FALSE(runtime.GetTime().SetTimeScale(std::numeric_limits<double>::quiet_NaN()));
    EXPECT_EQ(runtime.GetTime().GetTimeScale(), 0.0);
}

TEST_F(FrameLoop, BadFrameLengthsCountAsZero)
{
    runtime.Advance(-1.0);
    runtime.Advance(std::numeric_limits<double>::infinity());
    EXPECT_EQ(runtime.GetTime().GetTime(), 0.0);
    EXPECT_EQ(probe.steps, 0);
    // Both bad frames still ran their frame tick; only the time they add is zero.
    EXPECT_EQ(probe.updates, 2);
}

TEST_F(FrameLoop, DestructionHappensAfterTheFrameAndPhysicsHookRunsFirst)
{
    std::vector<std::string> order;
    // The hook reads the step count when it is called, so "hook:0" means that it ran before the
    // probe's own OnPhysicsStep in that step.
    runtime.EventPhysicsStep.Add([&] { order.push_back("hook:" + std::to_string(probe.steps)); });
    runtime.EventAfterFrame.Add([&] { order.push_back("after"); });
    SceneObject& doomed = runtime.GetScene().CreateObject("doomed");
    // Taken while the object is still live. After the frame it must read as empty rather than
    // point at a destroyed object.
    Ref<SceneObject> ref(doomed);
    runtime.GetScene().Destroy(doomed);
    runtime.Advance(0.02);
    EXPECT_EQ(order, (std::vector<std::string>{"hook:0", "after"}));
    EXPECT_FALSE(ref);
}

TEST(RandomGenerator, SameSeedSameSequenceAndRangesHold)
{
    Random a(42), b(42), c(43);
    bool differs = false;
    for (int i = 0; i < 1000; ++i)
    {
        const float va = a.Range(-2.0f, 3.0f);
        EXPECT_EQ(va, b.Range(-2.0f, 3.0f));
        // One difference in the 1000 rounds is enough, since two seeds may agree on a single value
        // by chance.
        differs |= va != c.Range(-2.0f, 3.0f);
        EXPECT_GE(va, -2.0f);
        EXPECT_LE(va, 3.0f);
        const int n = a.Range(3, 7);
        // The results are not needed, but b and c must draw as often as a. Without this, b would
        // be behind a and the next float comparison would fail.
        b.Range(3, 7);
        c.Range(3, 7);
        EXPECT_GE(n, 3);
        // The upper bound of an integer range is excluded, while the float check above accepts it.
        // An empty range such as 5 to 5 returns its bound.
        EXPECT_LT(n, 7);
    }
    EXPECT_TRUE(differs);
    EXPECT_EQ(a.Range(5, 5), 5);
}

TEST(RandomGenerator, PointsInsideTheUnitSphereFillItEvenlyAndRepeatForASeed)
{
    Random a(7), b(7);
    constexpr int COUNT = 20000;
    Vec3 sum{};
    int inner = 0; // within radius 1/2, an eighth of the ball's volume
    int positiveX = 0;
    for (int i = 0; i < COUNT; ++i)
    {
        const Vec3 p = a.InsideUnitSphere();
        // Stops at the first mismatch, as everything drawn after it would differ as well.
        ASSERT_EQ(p, b.InsideUnitSphere());
        ASSERT_LE(p.SqrMagnitude(), 1.0f);
        sum = sum + p;
        // Compares squares to avoid a root: a squared length of 0.25 is a radius of 1/2, and (1/2)
        // cubed is the 0.125 expected below.
        inner += p.SqrMagnitude() <= 0.25f ? 1 : 0;
        positiveX += p.x > 0.0f ? 1 : 0;
    }
    const Vec3 mean = sum / float(COUNT);
    // For an even ball each coordinate has a variance of 1/5, so the mean of 20000 points strays
    // by about 0.003. The tolerance of 0.02 leaves ample room.
    EXPECT_NEAR(mean.x, 0.0f, 0.02f);
    EXPECT_NEAR(mean.y, 0.0f, 0.02f);
    EXPECT_NEAR(mean.z, 0.0f, 0.02f);
    // Points on the surface only, or crowded at the centre, would miss these by far.
    EXPECT_NEAR(inner / double(COUNT), 0.125, 0.01);
    EXPECT_NEAR(positiveX / double(COUNT), 0.5, 0.02);
}

} // namespace
} // namespace vigil

namespace vigil
{
namespace
{

// Notes the unscaled clock as a physics step reads it, which can differ from the value at the end
// of the frame.
class UnscaledStepProbe : public Component
{
public:
    std::vector<double> unscaled;

protected:
    void OnPhysicsStep() override { unscaled.push_back(GetRuntime().GetTime().GetUnscaledTime()); }
};

TEST(FrameLoopClocks, TheStepsUnscaledClockKeepsUpAfterAPauseAndAHitch)
{
    Runtime runtime;
    auto& probe = runtime.GetScene().CreateObject("p").AddComponent<UnscaledStepProbe>();
    runtime.GetTime().SetTimeScale(0.0);
    // Ten seconds at scale 0 run no steps but move the unscaled clock to 10. The next frame's
    // single step must read 10.02, not resume from where the steps stopped.
    runtime.Simulate(10.0, 0.02);
    runtime.GetTime().SetTimeScale(1.0);
    runtime.Advance(0.02);
    ASSERT_EQ(probe.unscaled.size(), 1u);
    EXPECT_NEAR(probe.unscaled.back(), 10.02, 1e-9);
    runtime.Advance(1.0); // a hitch: the capped steps read times within this frame
    EXPECT_GE(probe.unscaled.back(), 10.02);
    EXPECT_LE(probe.unscaled.back(), 11.02 + 1e-9);
    runtime.Advance(0.02);
    EXPECT_NEAR(probe.unscaled.back(), 11.04, 1e-9);
}

// Reaches the scene through its runtime while the runtime shuts down.
class Teardown : public Component
{
public:
    // Points at a counter owned by the test, which must outlive the runtime because it is written
    // during destruction.
    int* reached = nullptr;

protected:
    void OnDestroy() override
    {
        // Everything is going at once, so the other object already reads as destroyed.
        if (GetRuntime().GetScene().Find("other", true) == nullptr)
            ++*reached;
    }
};

TEST(FrameLoopClocks, ComponentsReachTheSceneWhileTheRuntimeShutsDown)
{
    int reached = 0;
    {
        // The inner scope destroys the runtime while the counter is still alive, so the result can
        // be read afterwards.
        Runtime runtime;
        runtime.GetScene().CreateObject("other");
        runtime.GetScene().CreateObject("t").AddComponent<Teardown>().reached = &reached;
    }
    EXPECT_EQ(reached, 1);
}

} // namespace
} // namespace vigil
