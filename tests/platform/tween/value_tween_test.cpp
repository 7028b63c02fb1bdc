/*
 * Runs value tweens inside a Runtime and checks what they write and how they end. Start registers
 * a tween under an owner and a key; as frames advance, the step callback receives the eased value,
 * and the end callback gets true for a finished tween and false for a cancelled or replaced one.
 * Owner and key together form the identity under which a new start replaces the old tween, while
 * the returned id names one particular run and is 0 when there is none. A destroyed owner is the
 * exception: its tween goes without an end callback.
 */
#include "platform/runtime/Runtime.h"
#include "platform/tween/ValueTween.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace vigil
{
namespace
{

struct Tweens : testing::Test
{
    Runtime runtime{3};
    SceneObject& owner = runtime.GetScene().CreateObject("Door");
    // Shared by the callbacks from RecordValues and RecordEnds, so a test that starts several
    // tweens has to clear both vectors or count across them.
    std::vector<double> values;
    std::vector<bool> ends;

    TweenStep RecordValues()
    {
        return [this](double v) { values.push_back(v); };
    }
    TweenEnd RecordEnds()
    {
        return [this](bool completed) { ends.push_back(completed); };
    }
    void Frames(int n, double dt = 0.1)
    {
        for (int i = 0; i < n; ++i)
            runtime.Advance(dt);
    }
    TweenManager& Manager() { return runtime.Service<TweenManager>(); }
};

// The size check comes first because the loop indexes actual by the length of expected. A failed
// ASSERT leaves this helper but not the calling test, which carries on with its own checks.
void ExpectValues(const std::vector<double>& actual, const std::vector<double>& expected)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(actual[i], expected[i], 1e-6) << "step " << i;
}

TEST_F(Tweens, WritesTheEasedValueEachFrameAndEndsExactlyOnTheTarget)
{
    struct Case
    {
        EasingCurve easing;
        double from;
        double to;
        double duration;
        std::vector<double> expected; // one per 0.1 s frame
    };
    // Progress p is elapsed time over duration. For QuadIn over 0.4 s the first frame has p =
    // 0.25, which gives 10 * 0.25^2 = 0.625.
    const Case cases[] = {
        {EasingCurve::Linear, 0.0, 10.0, 0.4, {2.5, 5.0, 7.5, 10.0}},
        {EasingCurve::QuadIn, 0.0, 10.0, 0.4, {0.625, 2.5, 5.625, 10.0}},
        // Downward, QuadOut: 2 - 8 * (1 - (1 - p)^2).
        {EasingCurve::QuadOut, 2.0, -6.0, 0.5, {-0.88, -3.12, -4.72, -5.68, -6.0}},
        // 0.7 + (0.1 - 0.7) * 1 rounds away from 0.1.
        {EasingCurve::Linear, 0.7, 0.1, 0.3, {0.5, 0.3, 0.1}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(EasingCurveName(c.easing)));
        values.clear();
        ends.clear();
        const TweenId id = ValueTween::Start(runtime, owner, "angle", c.from, c.to, c.duration, c.easing,
                                             ClockMode::GameTime, RecordValues(), RecordEnds());
        ASSERT_NE(id, 0u);
        EXPECT_TRUE(values.empty()); // the first write comes with the first frame
        // Stops one frame short of the end: with four expected values it runs three frames, and
        // the tween must still be running after each. Writing f + 1 on the left avoids subtracting
        // from an unsigned size.
        for (std::size_t f = 0; f + 1 < c.expected.size(); ++f)
        {
            Frames(1);
            EXPECT_TRUE(ValueTween::IsRunning(runtime, id));
        }
        EXPECT_TRUE(ends.empty());
        Frames(1);
        ExpectValues(values, c.expected);
        EXPECT_EQ(values.back(), c.to); // exactly, not from + (to - from) * 1
        EXPECT_EQ(ends, std::vector<bool>{true});
        EXPECT_FALSE(ValueTween::IsRunning(runtime, id));
        // Two spare frames show that a finished tween writes nothing more.
        Frames(2);
        EXPECT_EQ(values.size(), c.expected.size());
        EXPECT_EQ(Manager().GetRunningCount(), 0u);
    }
}

TEST_F(Tweens, ProgressFollowsTheTweensClock)
{
    std::vector<double> game;
    std::vector<double> unscaled;
    ValueTween::Start(runtime, owner, "game", 0.0, 1.0, 1.0, EasingCurve::Linear, ClockMode::GameTime,
                      [&](double v) { game.push_back(v); });
    TransitionOptions options;
    options.m_Duration = 1.0;
    options.m_Easing = EasingCurve::Linear;
    options.m_Time = ClockMode::UnscaledTime;
    // This overload takes duration, easing and clock from the options instead of separate
    // arguments.
    ValueTween::Start(runtime, owner, "unscaled", 0.0, 1.0, options,
                      [&](double v) { unscaled.push_back(v); });

    Frames(2);
    runtime.GetTime().SetTimeScale(0.0);
    Frames(2);
    runtime.GetTime().SetTimeScale(0.5);
    Frames(2);
    // Frames 1 and 2 add 0.1 each. Frames 3 and 4 run at scale 0, yet the step callback is still
    // called and repeats 0.2. Frames 5 and 6 at scale 0.5 add 0.05 each.
    ExpectValues(game, {0.1, 0.2, 0.2, 0.2, 0.25, 0.3});
    ExpectValues(unscaled, {0.1, 0.2, 0.3, 0.4, 0.5, 0.6});
}

TEST_F(Tweens, StartingTheSameIdentityCancelsTheRunningTween)
{
    double value = 0.0;
    int firstSteps = 0;
    std::vector<bool> firstEnds;
    const TweenId first = ValueTween::Start(
        runtime, owner, "fade", 0.0, 10.0, 1.0, EasingCurve::Linear, ClockMode::GameTime,
        [&](double v)
        {
            value = v;
            ++firstSteps;
        },
        [&](bool completed) { firstEnds.push_back(completed); });
    Frames(2);
    ASSERT_NEAR(value, 2.0, 1e-6);

    // The replacement starts from the current value, so nothing jumps.
    const TweenId second = ValueTween::Start(
        runtime, owner, "fade", value, 0.0, 0.4, EasingCurve::Linear, ClockMode::GameTime,
        [&](double v) { value = v; }, RecordEnds());
    // The old tween's end callback runs inside the second Start, before another frame is advanced.
    EXPECT_EQ(firstEnds, std::vector<bool>{false});
    EXPECT_FALSE(ValueTween::IsRunning(runtime, first));
    EXPECT_TRUE(ValueTween::IsRunning(runtime, second));
    EXPECT_NE(first, second);

    Frames(1);
    // A quarter of the way from 2.0 to 0 after one frame of 0.1 s in 0.4 s: 2.0 - 0.5 = 1.5.
    EXPECT_NEAR(value, 1.5, 1e-6);
    Frames(3);
    EXPECT_EQ(value, 0.0);
    // Still the two steps from before the replacement, so the old callback did not write over the
    // new tween's value.
    EXPECT_EQ(firstSteps, 2);
    EXPECT_EQ(firstEnds, std::vector<bool>{false});
    EXPECT_EQ(ends, std::vector<bool>{true});
}

TEST_F(Tweens, OtherKeysAndOtherOwnersRunSideBySide)
{
    SceneObject& other = runtime.GetScene().CreateObject("Lamp");
    std::vector<std::string> log;
    auto start = [&](SceneObject& o, const char* key, double to)
    {
        const std::string name = o.GetName() + "/" + key;
        // An empty step callback is accepted; the tween still runs its time and reports its end.
        // The name is captured by value because the end comes after this lambda has returned.
        ValueTween::Start(runtime, o, key, 0.0, to, 0.2, EasingCurve::Linear, ClockMode::GameTime, {},
                          [&log, name](bool completed)
                          { log.push_back(name + (completed ? " done" : " cut")); });
    };
    start(owner, "alpha", 1.0);
    start(owner, "beta", 2.0);
    start(other, "alpha", 3.0);
    EXPECT_EQ(Manager().GetRunningCount(), 3u);
    Frames(2);
    // All three end in the same frame and report in the order they were started.
    EXPECT_EQ(log, (std::vector<std::string>{"Door/alpha done", "Door/beta done", "Lamp/alpha done"}));
}

TEST_F(Tweens, ZeroDurationWritesTheEndAtOnce)
{
    // NaN is treated like zero and negative durations: there is no time to run, so the tween ends
    // at once.
    for (double duration : {0.0, -1.0, std::nan("")})
    {
        SCOPED_TRACE(duration);
        std::vector<std::string> log;
        // A one second tween under the same identity, there to show that an immediate start also
        // replaces what is running.
        const TweenId running =
            ValueTween::Start(runtime, owner, "open", 0.0, 5.0, 1.0, EasingCurve::Linear, ClockMode::GameTime,
                              {}, [&](bool completed) { log.push_back(completed ? "old done" : "old cut"); });
        const TweenId id = ValueTween::Start(
            runtime, owner, "open", 0.0, 5.0, duration, EasingCurve::Linear, ClockMode::GameTime,
            [&](double v) { log.push_back("step " + std::to_string(v)); },
            [&](bool completed) { log.push_back(completed ? "done" : "cut"); });
        // The id is not 0 even though the tween is already over, so a caller can tell this from a
        // refused start.
        EXPECT_NE(id, 0u);
        // The order within Start is fixed: the old tween is cut, the target is written once, then
        // the end is reported. Frames run afterwards add nothing.
        EXPECT_EQ(log, (std::vector<std::string>{"old cut", "step " + std::to_string(5.0), "done"}));
        EXPECT_FALSE(ValueTween::IsRunning(runtime, id));
        EXPECT_FALSE(ValueTween::IsRunning(runtime, running));
        Frames(3);
        EXPECT_EQ(log.size(), 3u);
    }
}

TEST_F(Tweens, ADestroyedOwnersTweenIsDroppedSilently)
{
    SceneObject& other = runtime.GetScene().CreateObject("Lamp");
    const TweenId id = ValueTween::Start(runtime, owner, "x", 0.0, 1.0, 1.0, EasingCurve::Linear,
                                         ClockMode::GameTime, RecordValues(), RecordEnds());
    std::vector<bool> otherEnds;
    // Same key but another owner, so destroying the door must leave this tween alone.
    const TweenId kept = ValueTween::Start(runtime, other, "x", 0.0, 1.0, 0.5, EasingCurve::Linear,
                                           ClockMode::GameTime, {}, [&](bool c) { otherEnds.push_back(c); });
    Frames(1);
    runtime.GetScene().Destroy(owner);
    Frames(1); // still stepped: the object goes at the end of this frame
    EXPECT_EQ(values.size(), 2u);
    EXPECT_FALSE(ValueTween::IsRunning(runtime, id));
    // The tween left the manager together with its owner, so there is nothing to cancel and no end
    // callback to provoke.
    EXPECT_FALSE(ValueTween::Cancel(runtime, id));
    Frames(5);
    EXPECT_EQ(values.size(), 2u);
    // Neither true nor false was reported; code that relies on the end callback for cleanup does
    // not hear of a destroyed owner.
    EXPECT_TRUE(ends.empty());
    EXPECT_FALSE(ValueTween::IsRunning(runtime, kept));
    EXPECT_EQ(otherEnds, std::vector<bool>{true});

    // An object already marked for destruction gets no tween at all, not even an immediate one.
    SceneObject& doomed = runtime.GetScene().CreateObject("Doomed");
    runtime.GetScene().Destroy(doomed);
    // Zero duration would normally write the target inside Start, which makes this the strictest
    // check: the id is 0 and no callback runs, so values keeps its two entries from before.
    EXPECT_EQ(ValueTween::Start(runtime, doomed, "x", 0.0, 1.0, 0.0, EasingCurve::Linear, ClockMode::GameTime,
                                RecordValues(), RecordEnds()),
              0u);
    EXPECT_EQ(values.size(), 2u);
    EXPECT_TRUE(ends.empty());
}

TEST_F(Tweens, CancelEndsWithCompletedFalse)
{
    const TweenId id = ValueTween::Start(runtime, owner, "x", 0.0, 1.0, 1.0, EasingCurve::Linear,
                                         ClockMode::GameTime, RecordValues(), RecordEnds());
    Frames(1);
    EXPECT_TRUE(ValueTween::Cancel(runtime, id));
    // The end is reported inside Cancel, without waiting for a frame.
    EXPECT_EQ(ends, std::vector<bool>{false});
    // An id that has already ended gives false and no second report, and so does 0.
    EXPECT_FALSE(ValueTween::Cancel(runtime, id));
    EXPECT_FALSE(ValueTween::Cancel(runtime, 0));
    Frames(2);
    EXPECT_EQ(values.size(), 1u);
    EXPECT_EQ(ends.size(), 1u);

    ValueTween::Start(runtime, owner, "y", 0.0, 1.0, 1.0, EasingCurve::Linear, ClockMode::GameTime, {},
                      RecordEnds());
    // The manager's own Cancel looks up owner and key instead of an id. The "x" tween is gone, so
    // this finds nothing and must leave "y" running.
    EXPECT_FALSE(Manager().Cancel(owner, "x"));
    EXPECT_TRUE(Manager().Cancel(owner, "y"));
    EXPECT_EQ(ends, (std::vector<bool>{false, false}));
}

// A coroutine that suspends until the tween is over and then notes the frame. Both reference
// parameters are still used after the suspension, so the objects behind them must outlive the
// routine.
Task WaitThenRecord(Runtime& runtime, TweenId id, std::uint64_t& resumedFrame)
{
    co_await ValueTween::WaitFor(runtime, id);
    resumedFrame = runtime.GetTime().GetFrameCount();
}

TEST_F(Tweens, WaitForResumesInTheFrameTheTweenEnds)
{
    std::uint64_t endFrame = 0;
    const TweenId id =
        ValueTween::Start(runtime, owner, "x", 0.0, 1.0, 0.3, EasingCurve::Linear, ClockMode::GameTime, {},
                          [&](bool) { endFrame = runtime.GetTime().GetFrameCount(); });
    std::uint64_t resumed = 0;
    // A nonzero routine id means that the routine is suspended and still alive after its start.
    EXPECT_NE(runtime.GetRoutines().Start(WaitThenRecord(runtime, id, resumed)), 0u);
    Frames(2);
    EXPECT_EQ(resumed, 0u);
    // Runs one frame past the end in frame 3, so a waiter released a frame late would record 4
    // instead.
    Frames(2);
    EXPECT_EQ(endFrame, 3u);
    EXPECT_EQ(resumed, 3u);

    // A cancelled tween releases its waiter on the next routine pass.
    const TweenId cancelled =
        ValueTween::Start(runtime, owner, "x", 0.0, 1.0, 5.0, EasingCurve::Linear, ClockMode::GameTime, {});
    resumed = 0;
    runtime.GetRoutines().Start(WaitThenRecord(runtime, cancelled, resumed));
    Frames(1);
    EXPECT_EQ(resumed, 0u);
    // Called between frames 5 and 6. Cancel does not resume the waiter by itself; the routine pass
    // of the next Advance does, hence the 6 below.
    ValueTween::Cancel(runtime, cancelled);
    Frames(1);
    EXPECT_EQ(resumed, 6u);

    // Nothing to wait for: the routine completes as it starts.
    resumed = 0;
    // Id 0 is no running tween, so co_await does not suspend. The routine is finished when Start
    // returns, which is why its own id is 0 as well, and the frame count has not moved on from 6.
    EXPECT_EQ(runtime.GetRoutines().Start(WaitThenRecord(runtime, 0, resumed)), 0u);
    EXPECT_EQ(resumed, 6u);
}

TEST_F(Tweens, CallbacksMayStartAndCancelTweens)
{
    // Ping-pong: the end of one leg starts the next under the same identity.
    std::vector<std::string> log;
    // A std::function, because the lambda has to call itself through a captured reference. The end
    // callbacks hold that reference too, so leg must outlive the last tween.
    std::function<void(double, double, int)> leg = [&](double from, double to, int remaining)
    {
        ValueTween::Start(
            runtime, owner, "pingpong", from, to, 0.2, EasingCurve::Linear, ClockMode::GameTime,
            [&log](double v) { log.push_back(std::to_string(static_cast<int>(std::lround(v * 10)))); },
            [&leg, &log, from, to, remaining](bool completed)
            {
                log.push_back(completed ? "|" : "cut");
                if (completed && remaining > 1) leg(to, from, remaining - 1);
            });
    };
    leg(0.0, 1.0, 3);
    // Three legs of two frames take six; the other two show that the chain stops when remaining
    // reaches 1.
    Frames(8);
    EXPECT_EQ(log, (std::vector<std::string>{"5", "10", "|", "5", "0", "|", "5", "10", "|"}));

    // A step that cancels its own tween ends it once, with no further steps.
    values.clear();
    ends.clear();
    // Captured by reference and read in the step. The id is in place by then, since the first step
    // comes with the first frame, after Start has returned.
    TweenId self = 0;
    self = ValueTween::Start(
        runtime, owner, "self", 0.0, 1.0, 1.0, EasingCurve::Linear, ClockMode::GameTime,
        [&](double v)
        {
            values.push_back(v);
            if (values.size() == 2)
            {
                EXPECT_TRUE(ValueTween::Cancel(runtime, self));
            }
        },
        RecordEnds());
    Frames(4);
    EXPECT_EQ(values.size(), 2u);
    // Reported once: the cancel inside the step ends the tween, and the frame in progress does not
    // end it again.
    EXPECT_EQ(ends, std::vector<bool>{false});

    // A step that restarts its own identity hands over to the new tween from the next frame.
    std::vector<std::string> handover;
    ValueTween::Start(
        runtime, owner, "restart", 0.0, 1.0, 1.0, EasingCurve::Linear, ClockMode::GameTime,
        [&](double v)
        {
            handover.push_back("old " + std::to_string(v));
            // This replaces the tween whose step is running, so "old cut" is logged before the
            // step returns. The new tween then writes 5 + 0.5 = 5.5 and 6.0 in the two frames that
            // follow.
            ValueTween::Start(
                runtime, owner, "restart", 5.0, 6.0, 0.2, EasingCurve::Linear, ClockMode::GameTime,
                [&](double w) { handover.push_back("new " + std::to_string(w)); },
                [&](bool c) { handover.push_back(c ? "new done" : "new cut"); });
        },
        [&](bool c) { handover.push_back(c ? "old done" : "old cut"); });
    Frames(3);
    EXPECT_EQ(handover,
              (std::vector<std::string>{"old " + std::to_string(0.1), "old cut", "new " + std::to_string(5.5),
                                        "new " + std::to_string(6.0), "new done"}));
    EXPECT_EQ(Manager().GetRunningCount(), 0u);

    // When a cancelled tween's onEnd starts its identity again, the latest start wins.
    std::vector<std::string> latest;
    ValueTween::Start(runtime, owner, "z", 0.0, 1.0, 1.0, EasingCurve::Linear, ClockMode::GameTime, {},
                      [&](bool c)
                      {
                          latest.push_back(c ? "a done" : "a cut");
                          ValueTween::Start(runtime, owner, "z", 0.0, 3.0, 1.0, EasingCurve::Linear,
                                            ClockMode::GameTime, {},
                                            [&](bool d) { latest.push_back(d ? "c done" : "c cut"); });
                      });
    // Starting b cuts a, and a's end callback starts c under the same identity while this Start is
    // still at work. As c is the later start, b is cut before its id is returned, so an id handed
    // back here need not belong to a running tween.
    const TweenId b =
        ValueTween::Start(runtime, owner, "z", 0.0, 2.0, 1.0, EasingCurve::Linear, ClockMode::GameTime, {},
                          [&](bool c) { latest.push_back(c ? "b done" : "b cut"); });
    EXPECT_EQ(latest, (std::vector<std::string>{"a cut", "b cut"}));
    EXPECT_FALSE(ValueTween::IsRunning(runtime, b));
    // The one left is c, which ends ten frames of 0.1 s later. It completes, so its callback
    // starts nothing further.
    EXPECT_EQ(Manager().GetRunningCount(), 1u);
    Frames(10);
    EXPECT_EQ(latest, (std::vector<std::string>{"a cut", "b cut", "c done"}));
}

} // namespace
} // namespace vigil
