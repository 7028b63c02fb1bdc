/*
 * Checks ray queries against small scenes that each test builds for itself. The fixture's helpers
 * place objects and colliders, World() answers Raycast, RaycastAll or Linecast, and HitNames and
 * FirstHit turn answers into object names that compare directly. Expected distances follow from
 * the geometry: a unit box centred at z 5 is entered at 4.5, half its size before its centre. One
 * RaycastHit is often reused, so its fields belong to the latest query that hit.
 */
#include "physics_fixture.h"

#include <cmath>
#include <limits>

namespace vigil
{
namespace
{

using Names = std::vector<std::string>;
using RaycastTest = PhysicsFixture;

// The four boxes stand in line on one ray, so the mask alone decides which names come back. The
// designer mask -5 has each bit set except bit 2 (-1 - 4), so it must give the same list as the
// default mask.
TEST_F(RaycastTest, LayerMasksChooseWhichCollidersAreHit)
{
    BoxAt("layer0", {0, 0, 5}, Vec3::One(), 0);
    BoxAt("layer2", {0, 0, 10}, Vec3::One(), 2);
    BoxAt("layer5", {0, 0, 15}, Vec3::One(), 5);
    BoxAt("layer31", {0, 0, 20}, Vec3::One(), 31);
    const struct
    {
        const char* name;
        std::uint32_t mask;
        Names expected;
    } cases[] = {
        {"default skips layer 2", DEFAULT_RAYCAST_LAYERS, {"layer0", "layer5", "layer31"}},
        {"all layers", ALL_LAYERS, {"layer0", "layer2", "layer5", "layer31"}},
        {"layer 5 only", LayerBit(5), {"layer5"}},
        {"layers 2 and 31", LayerBit(2) | LayerBit(31), {"layer2", "layer31"}},
        {"designer mask -5", LayerMaskOption{true, -5}.MaskOr(), {"layer0", "layer5", "layer31"}},
        {"disabled option falls back", LayerMaskOption{false, 0}.MaskOr(LayerBit(2)), {"layer2"}},
        {"nothing", 0u, {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(HitNames({0, 0, 0}, {0, 0, 1}, 100.0f, c.mask), c.expected);
        // An empty list has no front element, so the row without hits compares with the empty name
        // FirstHit gives for a miss.
        EXPECT_EQ(FirstHit({0, 0, 0}, {0, 0, 1}, 100.0f, c.mask), c.expected.empty() ? "" : c.expected.front());
    }
}

// The ray meets the box trigger at z 4, the ball trigger at 7.5 and the solid wall at 9.5. With
// Ignore it must pass through both triggers, not stop at the first and report a miss.
TEST_F(RaycastTest, TriggersAreReportedOnlyWhenAskedFor)
{
    SceneObject& volume = Object("volume", {0, 0, 5});
    Box(volume, {2, 2, 2}, true);
    SceneObject& ball = Object("ballTrigger", {0, 0, 8});
    Sphere(ball, 0.5f, true);
    BoxAt("wall", {0, 0, 10});

    EXPECT_EQ(HitNames({0, 0, 0}, {0, 0, 1}, 100.0f, ALL_LAYERS, TriggerQuery::Collide),
              (Names{"volume", "ballTrigger", "wall"}));
    EXPECT_EQ(HitNames({0, 0, 0}, {0, 0, 1}, 100.0f, ALL_LAYERS, TriggerQuery::Ignore), (Names{"wall"}));
    EXPECT_EQ(FirstHit({0, 0, 0}, {0, 0, 1}, 100.0f, ALL_LAYERS, TriggerQuery::Ignore), "wall");
    EXPECT_EQ(FirstHit({0, 0, 0}, {0, 0, 1}, 100.0f, ALL_LAYERS, TriggerQuery::Collide), "volume");

    // The flag is read at query time.
    volume.GetComponent<BoxCollider>()->m_IsTrigger = false;
    EXPECT_EQ(FirstHit({0, 0, 0}, {0, 0, 1}, 100.0f, ALL_LAYERS, TriggerQuery::Ignore), "volume");
}

// hit.collider is the shape struck. hit.object is the nearest object with an enabled body,
// searched from the collider's own object upwards, or the collider's own object when there is
// none.
TEST_F(RaycastTest, HitsOnChildCollidersReportTheNearestBody)
{
    SceneObject& guard = Object("guard", {0, 0, 10});
    guard.AddComponent<PhysicsBody>();
    // Child positions are local: the torso ends up at (0, 1, 10) and the shield at (0, 1, 9).
    SceneObject& torso = Object("torso", {0, 1, 0}, 0, &guard);
    Capsule(torso, 0.4f, 1.8f, 1);
    SceneObject& shield = Object("shield", {0, 1, -1}, 0, &guard);
    shield.AddComponent<PhysicsBody>(); // a body of its own inside the guard
    Box(shield, {1, 1, 0.1f});
    SceneObject& crate = BoxAt("crate", {3, 1, 10});

    RaycastHit hit;
    // The shield's front face lies at z 8.95 and the torso begins at 9.6, so the shield is struck
    // first.
    ASSERT_TRUE(World().Raycast({0, 1, 0}, {0, 0, 1}, 100.0f, &hit));
    EXPECT_EQ(hit.object, &shield);
    EXPECT_EQ(&hit.collider->GetObject(), &shield);

    // From the side at z 10 the ray passes behind the shield, which ends at z 9.05, and strikes
    // the torso.
    ASSERT_TRUE(World().Raycast({-5, 1, 10}, {1, 0, 0}, 100.0f, &hit));
    EXPECT_EQ(hit.object, &guard);
    EXPECT_EQ(&hit.collider->GetObject(), &torso);
    EXPECT_EQ(&hit.collider->GetBodyObject(), &guard);

    ASSERT_TRUE(World().Raycast({3, 1, 0}, {0, 0, 1}, 100.0f, &hit));
    EXPECT_EQ(hit.object, &crate); // no body: its own object

    // A disabled body no longer groups its colliders; the next one up does.
    shield.GetComponent<PhysicsBody>()->SetEnabled(false);
    ASSERT_TRUE(World().Raycast({0, 1, 0}, {0, 0, 1}, 100.0f, &hit));
    EXPECT_EQ(hit.object, &guard);
    guard.GetComponent<PhysicsBody>()->SetEnabled(false);
    ASSERT_TRUE(World().Raycast({0, 1, 0}, {0, 0, 1}, 100.0f, &hit));
    EXPECT_EQ(hit.object, &shield);
}

// The origin at z 0.5 lies inside both the room and the ball. Only crossing a surface from outside
// counts, so their far sides are not reported; the next box begins at 5.5, a distance of 5.
TEST_F(RaycastTest, RayStartingInsideIgnoresThatColliderButReportsTheNext)
{
    BoxAt("room", {0, 0, 0}, {4, 4, 4});
    SceneObject& ball = Object("ball", {0, 0, 0});
    Sphere(ball, 1.0f);
    BoxAt("beyond", {0, 0, 6});

    EXPECT_EQ(HitNames({0, 0, 0.5f}, {0, 0, 1}), (Names{"beyond"}));
    RaycastHit hit;
    ASSERT_TRUE(World().Raycast({0, 0, 0.5f}, {0, 0, 1}, 100.0f, &hit));
    EXPECT_EQ(hit.object->GetName(), "beyond");
    EXPECT_NEAR(hit.distance, 5.0f, 1e-4f);
    // From outside both are entered, the box first.
    EXPECT_EQ(HitNames({0, 0, -10}, {0, 0, 1}), (Names{"room", "ball", "beyond"}));
}

// With fewer slots than hits, RaycastAll must keep the nearest four, not the first four it finds.
// Box i is entered at 2.5 + 2i, so b0 to b3 come back at 2.5, 4.5, 6.5 and 8.5.
TEST_F(RaycastTest, FullBufferKeepsTheNearestHitsSorted)
{
    // Created far-first with equal sizes so that neither creation order nor tree order can pass for
    // distance order.
    const int order[] = {9, 3, 7, 0, 5, 1, 8, 2, 6, 4};
    for (int i : order)
        BoxAt("b" + std::to_string(i), {0, 0, 3.0f + 2.0f * static_cast<float>(i)}, {1, 1, 1});

    RaycastHit hits[4];
    const int n = World().RaycastAll({0, 0, 0}, {0, 0, 1}, 100.0f, hits, 4);
    ASSERT_EQ(n, 4);
    for (int i = 0; i < n; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(hits[i].object->GetName(), "b" + std::to_string(i));
        EXPECT_NEAR(hits[i].distance, 2.5f + 2.0f * static_cast<float>(i), 1e-4f);
        ExpectVecNear(hits[i].point, {0, 0, hits[i].distance});
        ExpectVecNear(hits[i].normal, {0, 0, -1});
    }
    RaycastHit one;
    EXPECT_EQ(World().RaycastAll({0, 0, 0}, {0, 0, 1}, 100.0f, &one, 1), 1);
    EXPECT_EQ(one.object->GetName(), "b0");
    // Without room or without a buffer the count is 0, not the number of boxes on the ray.
    EXPECT_EQ(World().RaycastAll({0, 0, 0}, {0, 0, 1}, 100.0f, hits, 0), 0);
    EXPECT_EQ(World().RaycastAll({0, 0, 0}, {0, 0, 1}, 100.0f, nullptr, 4), 0);
    // The length limit holds as well: b0 enters at 2.5, b1 at 4.5.
    EXPECT_EQ(World().RaycastAll({0, 0, 0}, {0, 0, 1}, 4.0f, hits, 4), 1);
}

TEST_F(RaycastTest, FirstHitPicksTheNearestWhateverTheShape)
{
    SceneObject& far = Object("farSphere", {0, 0, 30});
    Sphere(far, 2.0f);
    BoxAt("midBox", {0, 0, 20});
    SceneObject& near = Object("nearCapsule", {0, 0, 12});
    Capsule(near, 0.5f, 2.0f, 0);
    SceneObject& quad = Object("nearestQuad", {0, 0, 8});
    Quad(quad);

    RaycastHit hit;
    ASSERT_TRUE(World().Raycast({0, 0, 0}, {0, 0, 1}, 100.0f, &hit));
    EXPECT_EQ(hit.object->GetName(), "nearestQuad");
    EXPECT_NEAR(hit.distance, 8.0f, 1e-4f);
    // With the quad out of the way the capsule is next. It lies along x, so the ray meets its side
    // one radius before the centre: 12 - 0.5 = 11.5.
    quad.GetComponent<MeshCollider>()->SetEnabled(false);
    ASSERT_TRUE(World().Raycast({0, 0, 0}, {0, 0, 1}, 100.0f, &hit));
    EXPECT_EQ(hit.object->GetName(), "nearCapsule");
    EXPECT_NEAR(hit.distance, 11.5f, 1e-4f);
    EXPECT_TRUE(World().Raycast({0, 0, 0}, {0, 0, 1}, 100.0f)); // no hit record wanted
    EXPECT_FALSE(World().Raycast({0, 0, 0}, {0, 0, 1}, 11.0f, &hit));
}

TEST_F(RaycastTest, RotatedAndScaledBoxes)
{
    // A 1 x 1 x 1 box scaled to 4 x 1 x 1 and turned 90 degrees about y: its long axis runs along z.
    SceneObject& beam = Object("beam", {0, 0, 10});
    beam.SetRotation(Quat::Euler(0.0f, 90.0f, 0.0f));
    beam.SetLocalScale({4, 1, 1});
    Box(beam);
    RaycastHit hit;
    ASSERT_TRUE(World().Raycast({0, 0, 0}, {0, 0, 1}, 100.0f, &hit));
    EXPECT_NEAR(hit.distance, 8.0f, 1e-4f);
    ExpectVecNear(hit.normal, {0, 0, -1});
    // Across the thin axis.
    ASSERT_TRUE(World().Raycast({-5, 0, 11.5f}, {1, 0, 0}, 100.0f, &hit));
    // z 11.5 is inside the beam only because its long axis was turned; it now spans z 8 to 12.
    // Unturned it would end at 10.5 and this ray would miss.
    EXPECT_NEAR(hit.distance, 4.5f, 1e-4f);
    ExpectVecNear(hit.normal, {-1, 0, 0});
    EXPECT_FALSE(World().Raycast({-5, 0, 12.1f}, {1, 0, 0}, 100.0f));

    // Scale inherited from a parent, with the box's centre offset scaled too.
    SceneObject& parent = Object("parent", {20, 0, 0});
    parent.SetLocalScale({2, 2, 2});
    SceneObject& child = Object("child", {0, 0, 0}, 0, &parent);
    BoxCollider& box = Box(child);
    box.m_Center = {0, 1, 0};
    // m_Center is a plain field, so this call is what tells the world that the shape is different.
    box.NotifyShapeChanged();
    ASSERT_TRUE(World().Raycast({20, 10, 0}, {0, -1, 0}, 100.0f, &hit));
    EXPECT_NEAR(hit.distance, 7.0f, 1e-4f); // centre at y 2, half height 1
    EXPECT_EQ(hit.collider, &box);

    // A 45 degree turn about z presents an edge to a ray along -y.
    SceneObject& diamond = Object("diamond", {40, 0, 0});
    diamond.SetRotation(Quat::Euler(0.0f, 0.0f, 45.0f));
    Box(diamond, {2, 2, 2});
    ASSERT_TRUE(World().Raycast({40, 10, 0}, {0, -1, 0}, 100.0f, &hit));
    // With half sides of 1 the edge lies sqrt(2), about 1.414, above the centre, so the ray enters
    // near 8.586.
    EXPECT_NEAR(hit.distance, 10.0f - std::sqrt(2.0f), 1e-4f);
}

TEST_F(RaycastTest, CapsulesAlongEachAxisWithScale)
{
    const struct
    {
        int direction;
        Vec3 capOrigin;
        Vec3 capDir;
    } cases[] = {
        {0, {10, 0, 0}, {-1, 0, 0}},
        {1, {0, 10, 0}, {0, -1, 0}},
        {2, {0, 0, 10}, {0, 0, -1}},
        {7, {0, 10, 0}, {0, -1, 0}}, // out of range counts as y
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.direction);
        // A fresh runtime for each row keeps the capsules of earlier rows, which would stand in
        // the same place, off the ray.
        Runtime rt;
        SceneObject& o = rt.GetScene().CreateObject("capsule");
        o.AddConfiguredComponent<CapsuleCollider>([&](CapsuleCollider& cap) {
            cap.m_Radius = 0.5f;
            cap.m_Height = 3.0f;
            cap.m_Direction = c.direction;
        });
        PhysicsQuery& q = Physics::Of(rt);
        RaycastHit hit;
        ASSERT_TRUE(q.Raycast(c.capOrigin, c.capDir, 100.0f, &hit));
        EXPECT_NEAR(hit.distance, 8.5f, 1e-4f); // tip at 1.5 from the centre
        ExpectVecNear(hit.normal, -c.capDir);

        // Twice as long along its axis and three times as wide across.
        Vec3 scale{3, 3, 3};
        // Applies the same out of range rule, so 7 becomes axis 1. The next statement writes 2
        // into that one component: direction 0 gives a scale of {2, 3, 3}.
        const int axis = c.direction >= 0 && c.direction <= 2 ? c.direction : 1;
        (axis == 0 ? scale.x : (axis == 1 ? scale.y : scale.z)) = 2.0f;
        o.SetLocalScale(scale);
        ASSERT_TRUE(q.Raycast(c.capOrigin, c.capDir, 100.0f, &hit));
        EXPECT_NEAR(hit.distance, 7.0f, 1e-4f); // height 6, radius 1.5: the tip lies 3 from the centre
    }
}

// A triangle can be hit only from its front. The quad's front faces -z at first, so a ray along -z
// passes through it.
TEST_F(RaycastTest, MeshesAreSingleSided)
{
    SceneObject& wall = Object("wall", {0, 0, 5});
    MeshCollider& quad = Quad(wall);
    RaycastHit hit;
    ASSERT_TRUE(World().Raycast({0, 0, 0}, {0, 0, 1}, 100.0f, &hit));
    EXPECT_NEAR(hit.distance, 5.0f, 1e-4f);
    ExpectVecNear(hit.normal, {0, 0, -1});
    EXPECT_EQ(hit.collider, &quad);
    EXPECT_FALSE(World().Raycast({0, 0, 10}, {0, 0, -1}, 100.0f));
    EXPECT_TRUE(HitNames({0, 0, 10}, {0, 0, -1}).empty());

    // Turned half round, the front faces +z.
    wall.SetRotation(Quat::Euler(0.0f, 180.0f, 0.0f));
    EXPECT_FALSE(World().Raycast({0, 0, 0}, {0, 0, 1}, 100.0f));
    EXPECT_TRUE(World().Raycast({0, 0, 10}, {0, 0, -1}, 100.0f, &hit));
    ExpectVecNear(hit.normal, {0, 0, 1});
    // Mirrored by a negative scale, the front stays where the mesh's author put it.
    wall.SetLocalScale({-1, 1, 1});
    // Mirroring one axis reverses the winding of the triangles in world space. Unless the query
    // allows for that, these two answers would swap.
    EXPECT_TRUE(World().Raycast({0, 0, 10}, {0, 0, -1}, 100.0f));
    EXPECT_FALSE(World().Raycast({0, 0, 0}, {0, 0, 1}, 100.0f));
}

TEST_F(RaycastTest, ClosedMeshReportsOnlyItsNearestEntry)
{
    // Two parallel front-facing quads in one mesh, plus the back of a closing face.
    SceneObject& o = Object("layers", {0, 0, 0});
    // The last two triangles reuse the corners at z 6 in reverse order, so they face away from the
    // ray. A collider gets one entry in the list, so the front at z 6 goes unreported too.
    MeshCollider& mesh = o.AddConfiguredComponent<MeshCollider>([](MeshCollider& m) {
        m.m_Vertices = {{-1, -1, 4}, {-1, 1, 4}, {1, 1, 4}, {1, -1, 4}, {-1, -1, 6}, {-1, 1, 6}, {1, 1, 6}, {1, -1, 6}};
        m.m_Indices = {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7, 4, 6, 5, 4, 7, 6};
    });
    BoxAt("after", {0, 0, 10});
    RaycastHit hits[8];
    // The offset keeps the ray off the diagonal x = y that the two triangles of a quad share.
    const int n = World().RaycastAll({0.1f, 0.2f, 0}, {0, 0, 1}, 100.0f, hits, 8);
    ASSERT_EQ(n, 2);
    EXPECT_EQ(hits[0].collider, &mesh);
    EXPECT_NEAR(hits[0].distance, 4.0f, 1e-4f);
    EXPECT_EQ(hits[1].object->GetName(), "after");
    // With room for one hit the mesh still appears once.
    EXPECT_EQ(World().RaycastAll({0.1f, 0.2f, 0}, {0, 0, 1}, 100.0f, hits, 1), 1);
    EXPECT_EQ(hits[0].collider, &mesh);
}

// The box stands where an ordinary ray along +z would hit it, so an empty answer comes from the
// bad argument. A zero, NaN or infinite direction has no usable unit vector.
TEST_F(RaycastTest, DegenerateRaysFindNothing)
{
    BoxAt("box", {0, 0, 5});
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const struct
    {
        const char* name;
        Vec3 origin;
        Vec3 dir;
        float maxDistance;
    } cases[] = {
        {"zero direction", {0, 0, 0}, {0, 0, 0}, 100.0f},
        {"nan direction", {0, 0, 0}, {nan, 0, 1}, 100.0f},
        {"infinite direction", {0, 0, 0}, {0, 0, inf}, 100.0f},
        {"nan origin", {nan, 0, 0}, {0, 0, 1}, 100.0f},
        {"zero length", {0, 0, 0}, {0, 0, 1}, 0.0f},
        {"negative length", {0, 0, 0}, {0, 0, 1}, -5.0f},
        {"nan length", {0, 0, 0}, {0, 0, 1}, nan},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        RaycastHit hits[4];
        EXPECT_EQ(World().RaycastAll(c.origin, c.dir, c.maxDistance, hits, 4), 0);
        EXPECT_FALSE(World().Raycast(c.origin, c.dir, c.maxDistance, hits));
    }
    EXPECT_FALSE(World().Linecast({0, 0, 0}, {0, 0, 0}));
}

// Distances and limits are in world units, not multiples of the direction passed in. For {0, 0,
// 50} the entry is at 4.5, not 0.09, and a limit of 4.4 falls short of the face.
TEST_F(RaycastTest, DirectionIsNormalisedAndLengthMayBeInfinite)
{
    BoxAt("box", {0, 0, 5});
    RaycastHit hit;
    ASSERT_TRUE(World().Raycast({0, 0, 0}, {0, 0, 50}, std::numeric_limits<float>::infinity(), &hit));
    EXPECT_NEAR(hit.distance, 4.5f, 1e-4f);
    ExpectVecNear(hit.point, {0, 0, 4.5f});
    EXPECT_FALSE(World().Raycast({0, 0, 0}, {0, 0, 50}, 4.4f));

    // Linecast: from one point to another, hit only when the box lies between.
    EXPECT_TRUE(World().Linecast({0, 0, 0}, {0, 0, 4.6f}, &hit));
    EXPECT_NEAR(hit.distance, 4.5f, 1e-4f);
    EXPECT_FALSE(World().Linecast({0, 0, 0}, {0, 0, 4.4f}));
    EXPECT_FALSE(World().Linecast({0, 0, 10}, {0, 0, 20}));
}

} // namespace
} // namespace vigil
