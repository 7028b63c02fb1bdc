/*
 * Checks the camera's conversions between world points, viewport points from 0 to 1 and pixels,
 * and the screen size they depend on. Points are projected and compared with values worked out by
 * hand, or sent one way and back again. The camera reads its place and rotation from its object
 * and its aspect from the Screen service, so changing either changes the next result without
 * another call on the camera.
 */
#include "platform/camera/Camera.h"
#include "platform/camera/Screen.h"
#include "platform/runtime/Runtime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace vigil
{
namespace
{

void ExpectNear(Vec3 actual, Vec3 expected, float tolerance = 1e-3f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

bool Finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// A 90-degree camera on an 800 x 400 screen: at depth d the view is 2d high and 4d wide.
struct CameraTest : testing::Test
{
    CameraTest()
    {
        runtime.Service<Screen>().SetSize(800, 400);
        camera.m_FieldOfView = 90.0f;
    }
    Runtime runtime{3};
    SceneObject& object = runtime.GetScene().CreateObject("Eye");
    Camera& camera = object.AddComponent<Camera>();
};

TEST_F(CameraTest, ProjectsPointsOfTheViewToViewportAndPixels)
{
    struct Case
    {
        const char* name;
        Vec3 world;
        Vec3 viewport;
    };
    // At depth d the viewport point is 0.5 + x / 4d across and 0.5 + y / 2d up: (2, 0, 4) gives
    // 0.5 + 2 / 16 = 0.625. With a negative depth the same division flips both signs, so (2, 1,
    // -1) lands on 0, 0. Pixels count up from the bottom left corner.
    const std::vector<Case> cases = {
        {"centre", {0, 0, 5}, {0.5f, 0.5f, 5}},
        {"top right corner", {4, 2, 2}, {1, 1, 2}},
        {"bottom left corner", {-2, -1, 1}, {0, 0, 1}},
        {"quarter right, halfway up", {2, 0, 4}, {0.625f, 0.5f, 4}},
        // Depth is along the forward axis, not the distance: the same for a point off to the side.
        {"depth is not distance", {3, 1, 2}, {0.875f, 0.75f, 2}},
        {"behind: mirrored, negative depth", {2, 1, -1}, {0, 0, -1}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ExpectNear(camera.WorldToViewportPoint(c.world), c.viewport);
        ExpectNear(camera.WorldToScreenPoint(c.world), {c.viewport.x * 800, c.viewport.y * 400, c.viewport.z}, 0.05f);
    }
}

TEST_F(CameraTest, FollowsItsObjectsPositionAndRotationButNotItsScale)
{
    object.SetPosition({10, 0, 0});
    object.SetEulerAngles({0, 90, 0}); // looks along +x; its right is -z
    // The expected values are those of an unscaled camera; a scale of 3 that got in would change
    // the depths and offsets.
    object.SetLocalScale({3, 3, 3});
    ExpectNear(camera.WorldToViewportPoint({15, 0, 0}), {0.5f, 0.5f, 5});
    ExpectNear(camera.WorldToViewportPoint({12, 2, -4}), {1, 1, 2}); // right and up at depth 2
    // Turned 90 degrees about z: the camera's up is world -x.
    object.SetPosition({0, 0, 0});
    object.SetEulerAngles({0, 0, 90});
    // The point is 1 up in the camera's own axes at depth 1, which is the top edge of the view.
    ExpectNear(camera.WorldToViewportPoint({-1, 0, 1}), {0.5f, 1, 1});
}

TEST_F(CameraTest, PointsOnTheCamerasPlaneStayFinite)
{
    object.SetPosition({1, 2, 3});
    object.SetEulerAngles({30, 40, 0});
    // These points have depth 0, by which a projection would divide. The camera uses a small
    // positive depth instead, at most MIN_DEPTH, so no infinity or NaN comes out.
    const std::vector<Vec3> points = {{1, 2, 3}, object.GetPosition() + object.GetRight() * 2.0f,
                                      object.GetPosition() + object.GetUp() * -0.5f};
    for (const Vec3 p : points)
    {
        SCOPED_TRACE(std::to_string(p.x) + ", " + std::to_string(p.y) + ", " + std::to_string(p.z));
        const Vec3 viewport = camera.WorldToViewportPoint(p);
        const Vec3 screen = camera.WorldToScreenPoint(p);
        EXPECT_TRUE(Finite(viewport));
        EXPECT_TRUE(Finite(screen));
        EXPECT_GT(viewport.z, 0.0f); // just in front
        EXPECT_LE(viewport.z, Camera::MIN_DEPTH);
    }
    // The camera's own position is the centre of the view.
    ExpectNear(camera.WorldToViewportPoint({1, 2, 3}), {0.5f, 0.5f, Camera::MIN_DEPTH});
}

TEST_F(CameraTest, ScreenAndViewportPointsGoBackToTheWorld)
{
    object.SetPosition({-2, 1, 4});
    object.SetEulerAngles({10, -35, 5});
    camera.m_FieldOfView = 50.0f;
    // The last point lies outside the view on both axes: the conversions are not limited to 0 to
    // 1.
    const std::vector<Vec3> viewports = {{0.5f, 0.5f, 3}, {0, 0, 1}, {1, 0.25f, 20}, {-0.5f, 1.5f, 7}};
    for (const Vec3 v : viewports)
    {
        SCOPED_TRACE(std::to_string(v.x) + ", " + std::to_string(v.y) + ", " + std::to_string(v.z));
        const Vec3 world = camera.ViewportToWorldPoint(v);
        ExpectNear(camera.WorldToViewportPoint(world), v);
        const Vec3 pixel{v.x * 800, v.y * 400, v.z};
        ExpectNear(camera.ScreenToWorldPoint(pixel), world, 5e-3f);
        ExpectNear(camera.WorldToScreenPoint(world), pixel, 0.05f);
        // z is the depth along the camera's forward axis, so projecting the offset onto that axis
        // must give it back.
        EXPECT_NEAR(Vec3::Dot(world - object.GetPosition(), object.GetForward()), v.z, 1e-3f);
    }
}

TEST_F(CameraTest, AScreenRayStartsOnTheNearPlaneAndPassesThroughThePixel)
{
    object.SetPosition({0, 1, 0});
    object.SetEulerAngles({0, 180, 0}); // looks along -z
    const std::vector<Vec2> pixels = {{400, 200}, {0, 0}, {800, 100}, {123, 321}};
    for (const Vec2 pixel : pixels)
    {
        SCOPED_TRACE(std::to_string(pixel.x) + ", " + std::to_string(pixel.y));
        const Ray ray = camera.ScreenPointToRay(pixel);
        EXPECT_NEAR(ray.direction.Magnitude(), 1.0f, 1e-5f);
        const Vec3 start = camera.WorldToScreenPoint(ray.origin);
        // The ray's origin has the near plane's distance as its depth, and both it and a point 50
        // further along project to the same pixel.
        ExpectNear(start, {pixel.x, pixel.y, camera.m_NearClipPlane}, 0.05f);
        const Vec3 far = camera.WorldToScreenPoint(ray.GetPoint(50.0f));
        EXPECT_NEAR(far.x, pixel.x, 0.05f);
        EXPECT_NEAR(far.y, pixel.y, 0.05f);
        EXPECT_GT(far.z, start.z);
    }
    // The z of a Vec3 pixel has no effect: 99 still gives a ray from the near plane. That plane is
    // 0.3 away by default, and the camera looks along -z from a height of 1.
    const Ray centre = camera.ScreenPointToRay(Vec3{400, 200, 99});
    ExpectNear(centre.direction, {0, 0, -1}, 1e-5f);
    ExpectNear(centre.origin, {0, 1, -0.3f}, 1e-5f);
}

TEST_F(CameraTest, TheScreensSizeAndAspectDecideTheHorizontalSpread)
{
    // The field of view is the vertical one. With an aspect of 2, x = 2 at depth 1 is the right
    // edge; on a square screen x = 1 already is, while the middle row stays in the middle.
    ExpectNear(camera.WorldToScreenPoint({2, 0, 1}), {800, 200, 1}, 0.05f);
    runtime.Service<Screen>().SetSize(400, 400);
    EXPECT_FLOAT_EQ(camera.GetAspect(), 1.0f);
    ExpectNear(camera.WorldToScreenPoint({1, 0, 1}), {400, 200, 1}, 0.05f);
}

TEST(ScreenTest, RefusesSidesOutsideItsRangeAndKeepsItsSize)
{
    Runtime runtime{1};
    RecordingLogSink log;
    runtime.GetLog().SetSink(&log);
    Screen& screen = runtime.Service<Screen>();
    EXPECT_EQ(screen.GetWidth(), 1280);
    EXPECT_EQ(screen.GetHeight(), 720);
    // Both ends of the range are accepted. The size also differs from the default, so the loop can
    // tell a size that was kept from one that was reset.
    EXPECT_TRUE(screen.SetSize(1, Screen::MAX_SIZE));
    const std::vector<std::pair<int, int>> bad = {{0, 10}, {10, 0}, {-5, 10}, {Screen::MAX_SIZE + 1, 10}};
    for (const auto& [w, h] : bad)
    {
        SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
        // Counted before the call, so that each refusal must add exactly one error line.
        const std::size_t lines = log.Count(LogLevel::Error);
        EXPECT_FALSE(screen.SetSize(w, h));
        EXPECT_EQ(screen.GetWidth(), 1);
        EXPECT_EQ(screen.GetHeight(), Screen::MAX_SIZE);
        EXPECT_EQ(log.Count(LogLevel::Error), lines + 1);
    }
    // `log` was declared after `runtime` and is destroyed first, so the runtime has to let go of
    // it here.
    runtime.GetLog().SetSink(nullptr);
}

} // namespace
} // namespace vigil
