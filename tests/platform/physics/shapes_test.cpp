/*
 * Checks the shape functions on their own, with no scene or world. The ray tests keep their cases
 * in tables that RunRayCases passes to one entry function; the others compare distances and bounds
 * with values from plain geometry. Two rules run through the expectations: a ray hits only where
 * it enters a shape from outside, and a point inside a solid is at distance 0.
 */
#include "platform/physics/Shapes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace vigil
{
namespace
{

constexpr float INF = std::numeric_limits<float>::infinity();

void ExpectVecNear(Vec3 actual, Vec3 expected, float tol = 1e-4f)
{
    EXPECT_NEAR(actual.x, expected.x, tol);
    EXPECT_NEAR(actual.y, expected.y, tol);
    EXPECT_NEAR(actual.z, expected.z, tol);
}

// dir may have any length, since RunRayCases normalises it. distance and normal count only when
// hits is true.
struct RayCase
{
    const char* name;
    Vec3 origin;
    Vec3 dir;
    float maxDistance;
    bool hits;
    float distance;
    Vec3 normal;
};

// enter is a plain function pointer, and only a lambda without captures converts to one. The
// callers therefore declare their shapes as static locals, which a lambda can use without
// capturing.
void RunRayCases(const RayCase* cases, std::size_t count, bool (*enter)(Vec3, Vec3, float, RayEntry&))
{
    for (std::size_t i = 0; i < count; ++i)
    {
        const RayCase& c = cases[i];
        SCOPED_TRACE(c.name);
        RayEntry e;
        const bool hit = enter(c.origin, c.dir.Normalized(), c.maxDistance, e);
        // A mismatch leaves this function, so the remaining rows of the table are not run.
        ASSERT_EQ(hit, c.hits);
        if (hit)
        {
            // The tolerance is 1e-4 up to a distance of 10 and grows in proportion after that, to
            // about 0.01 at 1007, because float precision falls as values grow.
            EXPECT_NEAR(e.distance, c.distance, 1e-5f * std::max(10.0f, c.distance));
            ExpectVecNear(e.normal, c.normal);
        }
    }
}

TEST(Shapes, RayEntersBoxFromOutsideOnly)
{
    // A 2 x 4 x 6 box at (10, 0, 0) turned 90 degrees about y: its local z runs along world x.
    static const BoxShape box{{10.0f, 0.0f, 0.0f}, Quat::Euler(0.0f, 90.0f, 0.0f), {1.0f, 2.0f, 3.0f}};
    // After the turn the box spans x 7 to 13, y -2 to 2 and z -1 to 1. The diagonal ray comes down
    // to y 2 at x 8, after 3 units on each axis, so it enters through the top.
    static const RayCase cases[] = {
        {"along +x enters the turned long side", {0, 0, 0}, {1, 0, 0}, 100, true, 7.0f, {-1, 0, 0}},
        {"from above", {10, 10, 0}, {0, -1, 0}, 100, true, 8.0f, {0, 1, 0}},
        {"from the side across the thin axis", {10, 0, -5}, {0, 0, 1}, 100, true, 4.0f, {0, 0, -1}},
        {"too short", {0, 0, 0}, {1, 0, 0}, 6.9f, false, 0, {}},
        {"just reaching the face", {0, 0, 0}, {1, 0, 0}, 7.001f, true, 7.0f, {-1, 0, 0}},
        {"passes beside", {0, 0, 1.5f}, {1, 0, 0}, 100, false, 0, {}},
        {"pointing away", {0, 0, 0}, {-1, 0, 0}, 100, false, 0, {}},
        {"origin inside", {10, 0, 0}, {1, 0, 0}, 100, false, 0, {}},
        {"diagonal", {5, 5, 0}, {1, -1, 0}, 100, true, std::sqrt(2.0f) * 3.0f, {0, 1, 0}},
        {"infinite length", {-1000, 0, 0}, {1, 0, 0}, INF, true, 1007.0f, {-1, 0, 0}},
    };
    RunRayCases(cases, std::size(cases), [](Vec3 o, Vec3 d, float m, RayEntry& e) { return EnterBox(box, o, d, m, e); });

    // An origin exactly on a face enters when heading in and not when heading out.
    const BoxShape cube{{0, 0, 0}, Quat::Identity(), {1, 1, 1}};
    RayEntry e;
    ASSERT_TRUE(EnterBox(cube, {-1, 0.5f, 0}, {1, 0, 0}, 10.0f, e));
    EXPECT_EQ(e.distance, 0.0f);
    EXPECT_FALSE(EnterBox(cube, {-1, 0.5f, 0}, {-1, 0, 0}, 10.0f, e));
}

TEST(Shapes, RayEntersSphereFromOutsideOnly)
{
    static const SphereShape sphere{{0, 0, 5}, 2.0f};
    // Off centre by 1, the ray enters sqrt(4 - 1) before the centre. From 20005 away the squared
    // distance is about 4e8, where neighbouring floats are 32 apart, so a radius squared of 4
    // would be lost if simply subtracted.
    static const RayCase cases[] = {
        {"head on", {0, 0, 0}, {0, 0, 1}, 100, true, 3.0f, {0, 0, -1}},
        {"grazing above the top", {0, 2.01f, 0}, {0, 0, 1}, 100, false, 0, {}},
        {"off centre", {0, 1, 0}, {0, 0, 1}, 100, true, 5.0f - std::sqrt(3.0f), Vec3{0, 1, -std::sqrt(3.0f)} / 2.0f},
        {"origin inside", {0, 0, 5.5f}, {0, 0, 1}, 100, false, 0, {}},
        {"behind", {0, 0, 0}, {0, 0, -1}, 100, false, 0, {}},
        {"too short", {0, 0, 0}, {0, 0, 1}, 2.5f, false, 0, {}},
        // Far away the small sphere must not vanish to rounding.
        {"from far away", {0, 0, -20000}, {0, 0, 1}, INF, true, 20003.0f, {0, 0, -1}},
    };
    RunRayCases(cases, std::size(cases),
                [](Vec3 o, Vec3 d, float m, RayEntry& e) { return EnterSphere(sphere, o, d, m, e); });
}

TEST(Shapes, RayEntersCapsuleThroughSideOrCap)
{
    // Axis along y from (0, -1, 0) to (0, 1, 0), radius 0.5: 3 units tall.
    static const CapsuleShape capsule{{0, -1, 0}, {0, 1, 0}, 0.5f};
    // At y 1.3 the ray is 0.3 above the cap's centre, so it meets the cap at x -0.4 with normal
    // (-0.4, 0.3) / 0.5. The miss at (1.45, 0.45) is 0.64 from that centre, outside the radius
    // although z alone is within it.
    static const RayCase cases[] = {
        {"side", {-5, 0.5f, 0}, {1, 0, 0}, 100, true, 4.5f, {-1, 0, 0}},
        {"top cap", {0, 5, 0}, {0, -1, 0}, 100, true, 3.5f, {0, 1, 0}},
        {"bottom cap", {0, -5, 0}, {0, 1, 0}, 100, true, 3.5f, {0, -1, 0}},
        {"above the cap on the side line misses", {-5, 1.45f, 0.45f}, {1, 0, 0}, 100, false, 0, {}},
        {"corner of the cap", {-5, 1.3f, 0}, {1, 0, 0}, 100, true, 5.0f - 0.4f, {-0.8f, 0.6f, 0}},
        {"origin inside the cylinder", {0, 0, 0.2f}, {1, 0, 0}, 100, false, 0, {}},
        {"origin inside a cap", {0, 1.3f, 0}, {0, 1, 0}, 100, false, 0, {}},
        {"slanted into the side", {-3, 3, 0}, {1, -1, 0}, 100, true, std::sqrt(2.0f) * 2.5f, {-1, 0, 0}},
    };
    RunRayCases(cases, std::size(cases),
                [](Vec3 o, Vec3 d, float m, RayEntry& e) { return EnterCapsule(capsule, o, d, m, e); });
}

TEST(Shapes, DistancesFromPoints)
{
    const BoxShape box{{0, 0, 0}, Quat::Euler(0.0f, 45.0f, 0.0f), {1, 1, 1}};
    EXPECT_FLOAT_EQ(DistanceToBox(box, {0.5f, 0.5f, 0.5f}), 0.0f);
    EXPECT_NEAR(DistanceToBox(box, {0, 3, 0}), 2.0f, 1e-5f);
    // Along the turned box's corner direction: the corner is sqrt(2) out.
    EXPECT_NEAR(DistanceToBox(box, {3, 0, 0}), 3.0f - std::sqrt(2.0f), 1e-5f);

    const CapsuleShape capsule{{0, -1, 0}, {0, 1, 0}, 0.5f};
    // The distance is taken to the axis segment, less the radius: 2 - 0.5 here, and 4 - 1 - 0.5
    // for the point above the cap.
    EXPECT_NEAR(DistanceToCapsule(capsule, {2, 0.7f, 0}), 1.5f, 1e-5f);
    EXPECT_NEAR(DistanceToCapsule(capsule, {0, 4, 0}), 2.5f, 1e-5f);
    EXPECT_FLOAT_EQ(DistanceToCapsule(capsule, {0, 1.2f, 0}), 0.0f);
    EXPECT_NEAR(DistanceToSphere({{1, 1, 1}, 1.0f}, {1, 1, 4}), 2.0f, 1e-5f);

    // Every Voronoi region of the triangle.
    const Vec3 a{0, 0, 0}, b{2, 0, 0}, c{0, 2, 0};
    struct Case
    {
        const char* name;
        Vec3 p;
        float distance;
    } cases[] = {
        {"face", {0.5f, 0.5f, 3}, 3.0f},
        {"vertex a", {-1, -1, 0}, std::sqrt(2.0f)},
        {"vertex b", {3, -1, 0}, std::sqrt(2.0f)},
        {"vertex c", {-1, 3, 0}, std::sqrt(2.0f)},
        {"edge ab", {1, -2, 0}, 2.0f},
        {"edge ac", {-2, 1, 0}, 2.0f},
        {"edge bc", {2, 2, 0}, std::sqrt(2.0f)},
    };
    for (const Case& cs : cases)
    {
        SCOPED_TRACE(cs.name);
        EXPECT_NEAR(DistanceToTriangle(a, b, c, cs.p), cs.distance, 1e-5f);
    }
}

TEST(Shapes, BoundsEncloseTurnedShapes)
{
    const Bounds b = BoundsOf(BoxShape{{1, 2, 3}, Quat::Euler(0.0f, 45.0f, 0.0f), {1, 1, 1}});
    const float r = std::sqrt(2.0f);
    ExpectVecNear(b.min, {1 - r, 1, 3 - r});
    ExpectVecNear(b.max, {1 + r, 3, 3 + r});
    // Each end of the segment is widened by the radius on all three axes.
    const Bounds c = BoundsOf(CapsuleShape{{0, -1, 0}, {2, 1, 0}, 0.5f});
    ExpectVecNear(c.min, {-0.5f, -1.5f, -0.5f});
    ExpectVecNear(c.max, {2.5f, 1.5f, 0.5f});
}

} // namespace
} // namespace vigil
