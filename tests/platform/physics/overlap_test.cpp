#include "physics_fixture.h"

namespace vigil
{
namespace
{

using Names = std::vector<std::string>;

class OverlapTest : public PhysicsFixture
{
protected:
    Names Overlap(Vec3 center, float radius, std::uint32_t mask = ALL_LAYERS,
                  TriggerQuery triggers = TriggerQuery::Collide, int capacity = 16)
    {
        Collider* found[16];
        const int n = World().OverlapSphere(center, radius, found, capacity, mask, triggers);
        Names names;
        for (int i = 0; i < n; ++i)
            names.push_back(found[i]->GetObject().GetName());
        return names;
    }
};

TEST_F(OverlapTest, TouchingCountsAndNearMissesDoNot)
{
    // Each shape's surface lies exactly 2 from the query centre along +x; radii just under and over.
    SceneObject& box = Object("box", {2.5f, 0, 0});
    Box(box);
    SceneObject& turned = Object("turned", {0, 0, 20});
    turned.SetRotation(Quat::Euler(0.0f, 45.0f, 0.0f));
    Box(turned, {std::sqrt(2.0f), 1, std::sqrt(2.0f)}); // corner 1 from its centre along x
    SceneObject& ball = Object("ball", {0, 0, 40});
    Sphere(ball, 1.0f);
    SceneObject& capsule = Object("capsule", {0, 0, 60});
    Capsule(capsule, 0.5f, 4.0f, 2); // along z, tips 2 from its centre
    SceneObject& wall = Object("wall", {0, 0, 80});
    Quad(wall);

    const struct
    {
        const char* name;
        Vec3 center;
        float gap; // distance from the centre to the shape's surface
    } cases[] = {
        {"box face", {0, 0, 0}, 2.0f},
        {"turned box corner", {-3, 0, 20}, 2.0f},
        {"sphere", {-3, 0, 40}, 2.0f},
        {"capsule tip", {0, 0, 56}, 2.0f},
        {"mesh face", {0, 0, 78}, 2.0f},
        {"mesh edge", {2.5f, 0, 80}, 2.0f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Overlap(c.center, c.gap - 0.01f).size(), 0u);
        EXPECT_EQ(Overlap(c.center, c.gap + 0.01f).size(), 1u);
    }
    // A centre inside a solid touches it with any radius, even zero; a mesh has no inside.
    EXPECT_EQ(Overlap({2.5f, 0.2f, 0}, 0.0f), (Names{"box"}));
    EXPECT_EQ(Overlap({0, 0, 40.3f}, 0.0f), (Names{"ball"}));
    EXPECT_EQ(Overlap({0, 0, 80.5f}, 0.1f), Names{});
}

TEST_F(OverlapTest, NearestFirstAndNearestKeptWhenFull)
{
    // Created in scrambled order, surfaces at 1, 2, ..., 6 from the origin.
    const int order[] = {4, 1, 6, 3, 5, 2};
    for (int i : order)
        BoxAt("b" + std::to_string(i), {0.5f + static_cast<float>(i), 0, static_cast<float>(i) * 0.01f});
    EXPECT_EQ(Overlap({0, 0, 0}, 10.0f), (Names{"b1", "b2", "b3", "b4", "b5", "b6"}));
    EXPECT_EQ(Overlap({0, 0, 0}, 10.0f, ALL_LAYERS, TriggerQuery::Collide, 3), (Names{"b1", "b2", "b3"}));
    EXPECT_EQ(Overlap({0, 0, 0}, 3.5f), (Names{"b1", "b2", "b3"}));

    // Equal distances fall back to creation identity, the same every time.
    BoxAt("twinA", {-2.5f, 0, 0});
    BoxAt("twinB", {0, 0, -2.5f});
    EXPECT_EQ(Overlap({0, 0, 0}, 2.5f), (Names{"b1", "b2", "twinA", "twinB"}));
}

TEST_F(OverlapTest, MasksAndTriggersFilter)
{
    BoxAt("solid0", {1, 0, 0}, Vec3::One(), 0);
    BoxAt("solid2", {-1, 0, 0}, Vec3::One(), 2);
    SceneObject& zone = Object("zone", {0, 0, 0}, 3);
    Box(zone, {3, 1, 3}, true);
    EXPECT_EQ(Overlap({0, 0, 0}, 1.0f).size(), 3u); // every layer by default
    EXPECT_EQ(Overlap({0, 0, 0}, 1.0f, DEFAULT_RAYCAST_LAYERS), (Names{"zone", "solid0"}));
    EXPECT_EQ(Overlap({0, 0, 0}, 1.0f, LayerBit(2)), (Names{"solid2"}));
    EXPECT_EQ(Overlap({0, 0, 0}, 1.0f, ALL_LAYERS, TriggerQuery::Ignore), (Names{"solid0", "solid2"}));
    zone.SetLayer(0); // layers are read at query time
    EXPECT_EQ(Overlap({0, 0, 0}, 1.0f, LayerBit(0)), (Names{"zone", "solid0"}));
}

TEST_F(OverlapTest, MeshIsListedOnceAndBadArgumentsFindNothing)
{
    SceneObject& wall = Object("wall", {0, 0, 0});
    Quad(wall); // two triangles, both within reach
    Collider* found[4];
    EXPECT_EQ(World().OverlapSphere({0, 0, -0.5f}, 1.0f, found, 4), 1);
    EXPECT_EQ(found[0], wall.GetComponent<MeshCollider>());

    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(World().OverlapSphere({0, 0, 0}, -1.0f, found, 4), 0);
    EXPECT_EQ(World().OverlapSphere({0, 0, 0}, nan, found, 4), 0);
    EXPECT_EQ(World().OverlapSphere({nan, 0, 0}, 1.0f, found, 4), 0);
    EXPECT_EQ(World().OverlapSphere({0, 0, 0}, 1.0f, found, 0), 0);
    EXPECT_EQ(World().OverlapSphere({0, 0, 0}, 1.0f, nullptr, 4), 0);
}

TEST_F(OverlapTest, FollowsMovedColliders)
{
    SceneObject& o = BoxAt("crate", {10, 0, 0});
    EXPECT_EQ(Overlap({0, 0, 0}, 1.0f), Names{});
    o.SetPosition({1, 0, 0});
    EXPECT_EQ(Overlap({0, 0, 0}, 1.0f), (Names{"crate"}));
}

} // namespace
} // namespace vigil
