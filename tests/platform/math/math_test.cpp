#include "platform/math/Quat.h"
#include "platform/math/Rgba.h"
#include "platform/math/Vec2.h"
#include "platform/math/Vec3.h"

#include <gtest/gtest.h>

namespace vigil
{
namespace
{

void ExpectNear(Vec3 actual, Vec3 expected, float tolerance = 1e-5f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

TEST(Rotation, EulerAnglesGiveTheEngineForward)
{
    // Left-handed, y up, z forward: a positive yaw turns forward toward +x, a positive pitch looks down.
    struct Case
    {
        Vec3 euler;
        Vec3 forward;
        Vec3 up;
    };
    const float h = std::sqrt(0.5f);
    const Case cases[] = {
        {{0, 0, 0}, {0, 0, 1}, {0, 1, 0}},
        {{0, 90, 0}, {1, 0, 0}, {0, 1, 0}},
        {{0, -90, 0}, {-1, 0, 0}, {0, 1, 0}},
        {{0, 180, 0}, {0, 0, -1}, {0, 1, 0}},
        {{90, 0, 0}, {0, -1, 0}, {0, 0, 1}},
        {{-90, 0, 0}, {0, 1, 0}, {0, 0, -1}},
        {{0, 45, 0}, {h, 0, h}, {0, 1, 0}},
        // Roll leaves forward alone and turns up toward -x.
        {{0, 0, 90}, {0, 0, 1}, {-1, 0, 0}},
        // z, then x, then y: pitch down 90 then yaw 90 still looks down, with up turned to +x.
        {{90, 90, 0}, {0, -1, 0}, {1, 0, 0}},
        // Roll 90 first, then pitch 90: forward goes down, up (already -x) stays -x.
        {{90, 0, 90}, {0, -1, 0}, {-1, 0, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "euler " << c.euler.x << ", " << c.euler.y << ", " << c.euler.z);
        const Quat q = Quat::Euler(c.euler);
        ExpectNear(q * Vec3::Forward(), c.forward);
        ExpectNear(q * Vec3::Up(), c.up);
        ExpectNear(q.Forward(), c.forward);
    }
}

TEST(Rotation, EulerAnglesRoundTrip)
{
    const Vec3 angles[] = {{10, 20, 30}, {80, 200, 5}, {350, 10, 270}, {0, 0, 0}, {45, 300, 120}};
    for (Vec3 a : angles)
    {
        SCOPED_TRACE(testing::Message() << a.x << ", " << a.y << ", " << a.z);
        const Quat q = Quat::Euler(a);
        const Quat back = Quat::Euler(q.EulerAngles());
        EXPECT_LT(Quat::Angle(q, back), 0.01f);
        ExpectNear(q.EulerAngles(), a, 1e-3f);
    }
    // Looking straight down folds the roll into the yaw but keeps the rotation.
    const Quat locked = Quat::Euler(90, 30, 40);
    EXPECT_LT(Quat::Angle(locked, Quat::Euler(locked.EulerAngles())), 0.05f);
}

TEST(Rotation, InverseUndoesTheRotation)
{
    const Quat q = Quat::Euler(33, -71, 12);
    const Vec3 v{1.5f, -2, 0.25f};
    ExpectNear(q.InverseRotate(q * v), v);
    ExpectNear(q.Inverse() * (q * v), v);
    ExpectNear((q * q.Inverse()) * v, v);
}

TEST(Rotation, LookRotationAndFromTo)
{
    const Vec3 dirs[] = {{1, 0, 0}, {0, 0, -1}, {0.3f, -0.5f, 0.8f}, {0, 1, 0}, {0, -1, 0}};
    for (Vec3 d : dirs)
    {
        SCOPED_TRACE(testing::Message() << d.x << ", " << d.y << ", " << d.z);
        ExpectNear(Quat::LookRotation(d) * Vec3::Forward(), d.Normalized());
        ExpectNear(Quat::FromToRotation(Vec3::Forward(), d) * Vec3::Forward(), d.Normalized());
    }
    EXPECT_EQ(Quat::LookRotation(Vec3::Zero()), Quat::Identity());
    // Upright look keeps up as up.
    ExpectNear(Quat::LookRotation({1, 0, 1}).Up(), Vec3::Up());
}

TEST(Vectors, AngleNormaliseDistanceLerp)
{
    EXPECT_NEAR(Vec3::Angle({1, 0, 0}, {0, 0, 1}), 90.0f, 1e-4f);
    EXPECT_NEAR(Vec3::Angle({1, 0, 0}, {-2, 0, 0}), 180.0f, 1e-4f);
    EXPECT_NEAR(Vec3::Angle({1, 1, 0}, {1, 0, 0}), 45.0f, 1e-3f);
    EXPECT_EQ(Vec3::Angle(Vec3::Zero(), {1, 0, 0}), 0.0f);
    EXPECT_NEAR(Vec2::Angle({0, 1}, {1, 0}), 90.0f, 1e-4f);

    ExpectNear(Vec3{0, 3, 4}.Normalized(), {0, 0.6f, 0.8f});
    EXPECT_EQ(Vec3(1e-6f, 0, 0).Normalized(), Vec3::Zero()); // below the epsilon: zero, not a unit vector
    EXPECT_EQ(Vec2(0, 0).Normalized(), Vec2::Zero());

    EXPECT_FLOAT_EQ(Vec3::Distance({1, 2, 3}, {4, 6, 3}), 5.0f);
    ExpectNear(Vec3::Lerp({0, 0, 0}, {10, 20, 30}, 0.25f), {2.5f, 5, 7.5f});
    ExpectNear(Vec3::Lerp({0, 0, 0}, {10, 0, 0}, 2.0f), {10, 0, 0}); // clamped
    ExpectNear(Vec3::LerpUnclamped({0, 0, 0}, {10, 0, 0}, 2.0f), {20, 0, 0});
    EXPECT_EQ(Rgba::Lerp(Rgba::Black(), Rgba::White(), 0.5f), Rgba(0.5f, 0.5f, 0.5f, 1.0f));
}

TEST(Vectors, CrossIsLeftHandedInTheEngineSense)
{
    // right x up = forward with the usual component formula, which reads as left-handed on screen.
    ExpectNear(Vec3::Cross(Vec3::Right(), Vec3::Up()), Vec3::Forward());
    ExpectNear(Vec3::Cross(Vec3::Up(), Vec3::Forward()), Vec3::Right());
}

} // namespace
} // namespace vigil
