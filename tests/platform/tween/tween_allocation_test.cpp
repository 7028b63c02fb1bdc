// Running tweens and interval entries must not allocate frame after frame. This binary replaces the
// global operator new to count allocations while a test asks for it.
#include "platform/runtime/Runtime.h"
#include "platform/tween/IntervalScheduler.h"
#include "platform/tween/ValueTween.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

namespace
{
vigil::testing_support::AllocationCounter& allocations = vigil::testing_support::Allocations();
} // namespace

namespace vigil
{
namespace
{

TEST(TweenAllocation, SteadyStateFramesAllocateNothing)
{
    Runtime runtime{1};
    SceneObject& door = runtime.GetScene().CreateObject("Door");
    SceneObject& lamp = runtime.GetScene().CreateObject("Lamp");
    double sum = 0.0;
    int fired = 0;
    ValueTween::Start(runtime, door, "angle", 0.0, 90.0, 10.0, EasingCurve::QuadInOut, ClockMode::GameTime,
                      [&](double v) { sum += v; });
    ValueTween::Start(runtime, door, "alpha", 1.0, 0.0, 10.0, EasingCurve::ElasticOut,
                      ClockMode::UnscaledTime, [&](double v) { sum += v; });
    ValueTween::Start(runtime, lamp, "intensity-of-the-main-lamp", 0.0, 5.0, 10.0, EasingCurve::BounceOut,
                      ClockMode::GameTime, [&](double v) { sum += v; });
    runtime.Service<IntervalScheduler>().Schedule(0.05, ClockMode::GameTime, [&] { ++fired; });
    runtime.Simulate(0.1);

    // The counter itself sees allocations.
    allocations.count = 0;
    allocations.counting = true;
    ::operator delete(::operator new(16));
    allocations.counting = false;
    ASSERT_EQ(allocations.count, 1);

    allocations.count = 0;
    allocations.counting = true;
    runtime.Simulate(1.0);
    allocations.counting = false;

    EXPECT_EQ(allocations.count, 0);
    EXPECT_GT(fired, 15);
    EXPECT_EQ(runtime.Service<TweenManager>().GetRunningCount(), 3u);
    EXPECT_GT(sum, 0.0);
}

} // namespace
} // namespace vigil
