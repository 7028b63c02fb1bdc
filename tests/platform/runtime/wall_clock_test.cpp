/*
 * Checks the clock service in its two modes. Left alone, it reads the machine's time and refuses
 * to be set. After UseSimulatedClock it starts at the given second and moves on with the runtime's
 * unscaled time, so a test steps it with Simulate and may move it with Set.
 */
#include "platform/runtime/Runtime.h"
#include "platform/runtime/WallClock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>

namespace vigil
{
namespace
{

TEST(WallClock, RealByDefaultAndNotSettable)
{
    Runtime runtime;
    WallClock& clock = runtime.Service<WallClock>();
    EXPECT_FALSE(clock.IsSimulated());
    const double machine = std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    // The minute's margin covers the time between the two readings.
    EXPECT_NEAR(clock.Now(), machine, 60.0);
    EXPECT_FALSE(clock.Set(0.0));
    EXPECT_NEAR(clock.Now(), machine, 60.0);
}

TEST(WallClock, SimulatedFollowsUnscaledTimeEvenWhenPaused)
{
    Runtime runtime;
    WallClock& clock = runtime.Service<WallClock>();
    clock.UseSimulatedClock(1000.0);
    EXPECT_DOUBLE_EQ(clock.Now(), 1000.0);
    runtime.Simulate(1.0, 0.25);
    EXPECT_DOUBLE_EQ(clock.Now(), 1001.0);
    ASSERT_TRUE(runtime.GetTime().SetTimeScale(0.0));
    // 1001 + 2 = 1003: a time scale of 0 does not hold this clock back.
    runtime.Simulate(2.0, 0.25);
    EXPECT_DOUBLE_EQ(clock.Now(), 1003.0);
}

TEST(WallClock, SetJumpsAndAdvancesFromThere)
{
    Runtime runtime;
    WallClock& clock = runtime.Service<WallClock>();
    runtime.Simulate(1.0, 0.5);
    clock.UseSimulatedClock(50.0); // starts now, not at play's start
    runtime.Simulate(0.5, 0.5);
    EXPECT_DOUBLE_EQ(clock.Now(), 50.5);
    EXPECT_TRUE(clock.Set(-10.25));
    EXPECT_DOUBLE_EQ(clock.Now(), -10.25);
    EXPECT_EQ(clock.NowSeconds(), -11); // rounded down, before 1970 too
    // -10.25 + 0.5 = -9.75, which rounds down to -10.
    runtime.Simulate(0.5, 0.5);
    EXPECT_EQ(clock.NowSeconds(), -10);
    // Times whose whole seconds no 64-bit integer holds are refused, and the clock reads on.
    for (const double far : {std::numeric_limits<double>::infinity(), 1e300, -1e300, 9.3e18, -9.3e18, 9007199254740994.0})
    {
        SCOPED_TRACE(far);
        EXPECT_FALSE(clock.Set(far));
        EXPECT_DOUBLE_EQ(clock.Now(), -9.75);
        EXPECT_EQ(clock.NowSeconds(), -10);
    }
    // The limit itself is accepted; 9007199254740994, refused above, is the next double past 2^53.
    EXPECT_TRUE(clock.Set(-WallClock::MAX_SECONDS));
    EXPECT_EQ(clock.NowSeconds(), -9007199254740992);
}

} // namespace
} // namespace vigil
