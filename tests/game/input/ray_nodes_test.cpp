/*
 * Small scenes of boxes and bare objects are set up around an eye, an origin or a guard, and a ray
 * or view node is run against them. The instructions write their results to global variables,
 * which the fixture reads back by name as an object or a position. Hits and misses go to separate
 * targets, so a case can tell which way a ray ended. The camera condition answers directly and
 * stores nothing.
 */
#include "../GameFixture.h"

#include "game/input/RayNodes.h"
#include "platform/camera/Camera.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsBody.h"
#include "platform/physics/SphereCollider.h"

#include <string>

namespace vigil::game
{
namespace
{

struct RayNodes : testing_support::GameWorld
{
    // The size is the full extent, centred on the position: depth 1 at z = 20 puts the near face
    // at 19.5.
    SceneObject& Box(const std::string& name, Vec3 position, int layer = 0, Vec3 size = Vec3::One())
    {
        SceneObject& o = runtime.GetScene().CreateObject(name);
        o.SetPosition(position);
        o.SetLayer(layer);
        o.AddConfiguredComponent<BoxCollider>([size](BoxCollider& b) { b.m_Size = size; });
        return o;
    }
    SceneObject* Stored(const std::string& name) { return VariableAsObject(Globals().Names().Get(name)); }
    Vec3 StoredPosition(const std::string& name) { return VariableAsPosition(Globals().Names().Get(name)); }
};

TEST_F(RayNodes, OnlyAPivotStrictlyInsideTheViewIsSeen)
{
    SceneObject& eye = runtime.GetScene().CreateObject("Eye");
    eye.AddComponent<Camera>();
    // It has neither a collider nor a shape, so its position alone decides whether it is seen.
    SceneObject& target = runtime.GetScene().CreateObject("Target");
    ConditionIsSeenByCamera seen;
    seen.m_Camera = ObjectReference(&eye);
    seen.m_Target = ObjectReference(&target);
    struct Case
    {
        const char* what;
        Vec3 position;
        bool seen;
    };
    const Camera& camera = *eye.GetComponent<Camera>();
    // The left edge of the view, 10 units ahead.
    const Ray edgeRay = camera.ViewportPointToRay(Vec2{0.0f, 0.5f});
    // Dividing by the z part makes the point 10 units deep, not 10 units along the slanted ray. A
    // direction with z = 0.8 is scaled by 12.5, and 12.5 x 0.8 = 10.
    const Vec3 onEdge = edgeRay.origin + edgeRay.direction * (10.0f / edgeRay.direction.z);
    // The edge is tried 0.05 to either side, since a point exactly on it could fall either way by
    // rounding.
    for (const Case c : {Case{"ahead", {0, 0, 10}, true}, Case{"behind", {0, 0, -10}, false},
                         Case{"at the eye (z = 0)", {0, 0, 0}, false}, Case{"just outside the left edge", onEdge - Vec3{0.05f, 0, 0}, false},
                         Case{"just inside the left edge", onEdge + Vec3{0.05f, 0, 0}, true}})
    {
        target.SetPosition(c.position);
        EXPECT_EQ(seen.Check(args), c.seen) << c.what;
    }
    // The target still stands just inside the edge, where it was seen a moment ago, so the false
    // answer comes from the missing camera.
    seen.m_Camera = ObjectReference(&target); // no camera there
    EXPECT_FALSE(seen.Check(args));
}

TEST_F(RayNodes, ARayFromAnObjectStoresTheBodyItHitsOrWhereItEnded)
{
    SceneObject& origin = runtime.GetScene().CreateObject("Origin");
    SceneObject& body = runtime.GetScene().CreateObject("Cart");
    body.SetPosition({0, 0, 5});
    // The cart has a body but no collider; the ray can meet nothing but the wheel, its child, and
    // has to climb from there to the body.
    body.AddComponent<PhysicsBody>();
    SceneObject& wheel = Box("Wheel", {0, 0, 5});
    wheel.SetParent(&body);
    InstructionRaycastCollision ray;
    ray.m_OriginTransform = ObjectReference(&origin);
    ray.m_StoreCollision = ObjectTarget::Make<SetSceneObjectGlobalName>("hit");
    ray.m_StoreNoCollision = PositionTarget::Make<SetPositionGlobalName>("end");
    ASSERT_TRUE(RunToEnd(ray, 0));
    EXPECT_EQ(Stored("hit"), &body); // the body's object, not the child collider's
    // Nothing stands above the origin, so this ray misses and the second target is written: 7
    // units up from (0, 0, 0).
    ray.m_LocalDirection = InstructionRaycastCollision::LocalDirection::Up;
    ray.m_Distance = NumberSource::Make<GetDecimalConstant>(7.0);
    ASSERT_TRUE(RunToEnd(ray, 0));
    EXPECT_EQ(StoredPosition("end"), (Vec3{0, 7, 0}));
    EXPECT_EQ(ray.Title(), "Raycast Collision From Origin pointing Up");
}

TEST_F(RayNodes, AMissStoresTheOriginPlusTheDirectionAsGivenTimesTheDistance)
{
    InstructionStoreRaycastPosition ray;
    ray.m_Origin = PositionSource::Make<GetPositionConstant>(Vec3{1, 2, 3});
    ray.m_Direction = PositionSource::Make<GetPositionConstant>(Vec3{0, 0, 2}); // not of unit length
    ray.m_StoreCollision = PositionTarget::Make<SetPositionGlobalName>("hit");
    ray.m_StoreNoCollision = PositionTarget::Make<SetPositionGlobalName>("end");
    ASSERT_TRUE(RunToEnd(ray, 0));
    EXPECT_EQ(StoredPosition("end"), (Vec3{1, 2, 103})); // (0, 0, 2) x 50, not 50 units along it
    // Centred on the ray's x and y, so the same ray now hits and writes the other target.
    Box("Wall", {1, 2, 20}, 0, {4, 4, 1});
    ASSERT_TRUE(RunToEnd(ray, 0));
    EXPECT_NEAR(StoredPosition("hit").z, 19.5f, 1e-4f);
}

TEST_F(RayNodes, TheSimpleFieldOfViewSeesOneTargetInItsCone)
{
    constexpr int TARGETS = 8, WALLS = 9;
    SceneObject& guard = Box("Guard", {0, 0, 0}, TARGETS, {0.5f, 0.5f, 0.5f}); // on a target layer itself
    InstructionSimpleFieldOfView view;
    view.m_Origin = ObjectReference(&guard);
    view.m_Radius = NumberSource::Make<GetDecimalConstant>(10.0);
    // The angle is the whole cone, 45 degrees to either side. Taken as a half angle, 90 would
    // still let in the thief at 50 degrees.
    view.m_Angle = NumberSource::Make<GetDecimalConstant>(90.0);
    view.m_TargetMask = 1 << TARGETS;
    view.m_ObstructionMask = 1 << WALLS;
    view.m_StoreDetectedTarget = ObjectTarget::Make<SetSceneObjectGlobalName>("seen");

    ASSERT_TRUE(RunToEnd(view, 0)); // nothing in range, nothing stored before: nothing written
    // Asks whether the name exists at all, since the rule is that nothing is written, not that a
    // null is.
    EXPECT_FALSE(Globals().Names().Has("seen"));
    SceneObject& thief = Box("Thief", {2, 0, 5}, TARGETS, {0.2f, 0.2f, 0.2f}); // about 22 degrees off
    ASSERT_TRUE(RunToEnd(view, 0));
    EXPECT_EQ(Stored("seen"), &thief); // the guard's own collider does not count
    EXPECT_TRUE(view.m_IsTargetDetected);
    // About 7.8 units away, still within the radius of 10, so it is the angle that loses it. As a
    // target was stored before, the loss is written as a null.
    thief.SetPosition({6, 0, 5}); // about 50 degrees off: lost
    ASSERT_TRUE(RunToEnd(view, 0));
    EXPECT_EQ(Stored("seen"), nullptr);
    EXPECT_FALSE(view.m_IsTargetDetected);
    // Straight ahead and in range, which leaves the wall at z = 3 as the one reason not to see it.
    thief.SetPosition({0, 0, 6});
    Box("Wall", {0, 0, 3}, WALLS, {3, 3, 0.2f});
    ASSERT_TRUE(RunToEnd(view, 0));
    EXPECT_EQ(Stored("seen"), nullptr); // behind the wall
}

} // namespace
} // namespace vigil::game
