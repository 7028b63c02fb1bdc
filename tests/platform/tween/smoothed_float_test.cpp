/*
 * Feeds SmoothedFloat fixed time steps and checks how its value moves. An Update call takes the
 * target afresh, moves the stored value towards it and carries a velocity over to the next call,
 * so results depend on the calls before. Reset places the value and clears that velocity, and a
 * third constructor argument caps the speed.
 */
#include "platform/tween/SmoothedFloat.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vigil
{
namespace
{

TEST(SmoothedFloat, ConvergesWithoutOvershootFromEitherSide)
{
    struct Case
    {
        float start;
        float target;
        float smoothTime;
    };
    const Case cases[] = {
        {0.0f, 10.0f, 0.3f}, {10.0f, -2.0f, 0.3f}, {5.0f, 5.5f, 1.0f}, {0.0f, 100.0f, 0.05f}};
    constexpr float DT = 1.0f / 60.0f;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.start << " -> " << c.target << " in " << c.smoothTime << " s");
        SmoothedFloat s(c.start, c.smoothTime);
        // Flips the sign for falling cases, so the same two comparisons serve both ways: from 10
        // to -2 a step of -0.5 becomes +0.5, which is progress.
        const float direction = c.target > c.start ? 1.0f : -1.0f;
        float previous = c.start;
        for (int frame = 0; frame < static_cast<int>(10.0f * c.smoothTime / DT); ++frame)
        {
            const float v = s.Update(c.target, DT);
            EXPECT_EQ(v, s.GetValue());
            EXPECT_GE((v - previous) * direction, 0.0f) << "frame " << frame; // never turns back
            EXPECT_LE((v - c.target) * direction, 0.0f) << "frame " << frame; // never passes the target
            previous = v;
        }
        // Tolerances grow with the distance: from 10 to -2 the value may be off by 0.12 and the
        // velocity by 1.2.
        EXPECT_NEAR(s.GetValue(), c.target, 0.01f * std::fabs(c.target - c.start));
        EXPECT_NEAR(s.GetVelocity(), 0.0f, 0.1f * std::fabs(c.target - c.start));
    }
}

TEST(SmoothedFloat, AFastValueMeetsATargetJustAheadInsteadOfPassingIt)
{
    SmoothedFloat s(0.0f, 0.3f);
    for (int i = 0; i < 10; ++i)
        s.Update(100.0f, 1.0f / 60.0f);
    ASSERT_GT(s.GetVelocity(), 50.0f);
    // At more than 50 units/s a frame of 1/60 s covers over 0.8 units, so a plain step would jump
    // past a target 0.5 ahead.
    const float target = s.GetValue() + 0.5f;
    for (int i = 0; i < 30; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_LE(s.Update(target, 1.0f / 60.0f), target);
    }
    // Exact equality: the value has to land on the target and drop its speed, not just creep
    // closer.
    EXPECT_EQ(s.GetValue(), target);
    EXPECT_EQ(s.GetVelocity(), 0.0f);
}

TEST(SmoothedFloat, SmoothTimeIsRoughlyTheTimeToArrive)
{
    // A critically damped approach covers about 60 % of the way in one smooth time and 90 % in two.
    SmoothedFloat s(0.0f, 0.5f);
    for (int i = 0; i < 50; ++i)
        s.Update(1.0f, 0.01f);
    // This matches 1 - (1 + x) * e^-x with x = 2 per smooth time: 1 - 3e^-2 = 0.594 here and 1 -
    // 5e^-4 = 0.908 after the second half second.
    EXPECT_NEAR(s.GetValue(), 0.594f, 0.01f);
    for (int i = 0; i < 50; ++i)
        s.Update(1.0f, 0.01f);
    EXPECT_NEAR(s.GetValue(), 0.908f, 0.01f);
}

TEST(SmoothedFloat, FrameRateBarelyMatters)
{
    SmoothedFloat fast(0.0f, 0.4f);
    SmoothedFloat slow(0.0f, 0.4f);
    // Both runs cover 0.5 s, as 60 steps of 1/120 s and 15 steps of 1/30 s.
    for (int i = 0; i < 60; ++i)
        fast.Update(3.0f, 1.0f / 120.0f);
    for (int i = 0; i < 15; ++i)
        slow.Update(3.0f, 1.0f / 30.0f);
    EXPECT_NEAR(fast.GetValue(), slow.GetValue(), 0.01f * 3.0f);
}

TEST(SmoothedFloat, MaxSpeedLimitsTheApproach)
{
    SmoothedFloat limited(0.0f, 0.2f, 2.0f);
    SmoothedFloat free(0.0f, 0.2f);
    for (int i = 0; i < 60; ++i)
    {
        limited.Update(100.0f, 1.0f / 60.0f);
        free.Update(100.0f, 1.0f / 60.0f);
        EXPECT_LE(limited.GetVelocity(), 2.0f * 1.05f) << "frame " << i;
    }
    // One second at no more than 2 units/s, while the free one is nearly there.
    EXPECT_LE(limited.GetValue(), 2.0f);
    // The lower bound shows that the cap slows the value without stalling it.
    EXPECT_GT(limited.GetValue(), 1.0f);
    EXPECT_GT(free.GetValue(), 95.0f);
}

TEST(SmoothedFloat, ResetStopsAndNoTimeChangesNothing)
{
    SmoothedFloat s(0.0f, 0.3f);
    for (int i = 0; i < 10; ++i)
        s.Update(10.0f, 1.0f / 60.0f);
    ASSERT_GT(s.GetVelocity(), 1.0f);
    const float before = s.GetValue();
    // The target lies the other way, so a step taken for a zero, negative or NaN time would show.
    EXPECT_EQ(s.Update(-5.0f, 0.0f), before);
    EXPECT_EQ(s.Update(-5.0f, -1.0f), before);
    EXPECT_EQ(s.Update(-5.0f, std::nanf("")), before);

    // At rest on its target it stays put; leftover velocity would carry it away.
    s.Reset(4.0f);
    EXPECT_EQ(s.GetValue(), 4.0f);
    EXPECT_EQ(s.GetVelocity(), 0.0f);
    EXPECT_EQ(s.Update(4.0f, 1.0f / 60.0f), 4.0f);
}

} // namespace
} // namespace vigil
