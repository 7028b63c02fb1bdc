/*
 * Builds navigation meshes from small hand-made levels and queries them for the nearest walkable
 * point and for paths. The first group of tests shares one mesh, built once for the suite, and
 * compares the answers with the geometry of the boxes it was built from. The second group builds a
 * mesh of its own in each test, mostly to check that bad input is refused with an error that names
 * the part and the reason. Sources are put together in order, part by part, and the cases that
 * break one reach into its vertex, index and box arrays by position, so they depend on that order.
 */
#include "platform/nav/NavMesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace vigil
{
namespace
{

// Half the side of the shared floor; the sampling test derives the expected walkable edge from it.
constexpr float FLOOR_HALF_SIZE = 12.0f;

// A flat square floor at y = floorY, facing up, spanning [minX, maxX] x [minZ, maxZ].
void AddFloor(NavMeshSource& source, float minX, float maxX, float minZ, float maxZ, float floorY = 0.0f)
{
    // The order of the corners decides which side is walkable. Going from minZ to maxZ and then to
    // maxX makes both triangles face up; with two indices of a triangle swapped it faces down, and
    // a level of such floors has nothing walkable.
    const Vec3 corners[4] = {
        {minX, floorY, minZ}, {minX, floorY, maxZ}, {maxX, floorY, maxZ}, {maxX, floorY, minZ}};
    const int indices[6] = {0, 1, 2, 0, 2, 3};
    // Adds 4 vertices and 6 indices. The tests that break a source count on these numbers to find
    // the arrays' later entries.
    source.AddMesh(corners, indices);
}

// Horizontal footprint test in the box's own frame; margin grows (or, negative, shrinks) it.
bool InFootprint(const NavSolidBox& box, Vec3 p, float margin)
{
    // Turning the point into the box's frame reduces a rotated box to a comparison with its half
    // extents. Height is left out, so a point far above the box is still in its footprint. A point
    // exactly on the border with margin 0 is outside.
    const Vec3 local = box.rotation.InverseRotate(p - box.center);
    return std::fabs(local.x) < box.halfExtents.x + margin && std::fabs(local.z) < box.halfExtents.z + margin;
}

float PathLength(const std::vector<Vec3>& corners)
{
    // Stays 0 for an empty path or a single corner, as the loop starts at the second one.
    float length = 0.0f;
    for (std::size_t i = 1; i < corners.size(); ++i)
        length += Vec3::Distance(corners[i - 1], corners[i]);
    return length;
}

std::string ToString(Vec3 v)
{
    return "(" + std::to_string(v.x) + ", " + std::to_string(v.y) + ", " + std::to_string(v.z) + ")";
}

// One level for most cases: a 24 x 24 floor with a crate in the middle taller than an agent (so
// the ground inside it would be walkable if only its faces were seen), a crate turned 45 degrees
// and a box tilted into the floor as a ramp.
class NavMeshLevelTest : public ::testing::Test
{
protected:
    // Runs once before the suite's tests, which then query the mesh through the const reference
    // from Mesh() and so cannot disturb one another.
    static void SetUpTestSuite()
    {
        NavMeshSource source;
        AddFloor(source, -FLOOR_HALF_SIZE, FLOOR_HALF_SIZE, -FLOOR_HALF_SIZE, FLOOR_HALF_SIZE);
        source.solidBoxes = {CenterBox(), TurnedBox(), Ramp()};
        std::string error;
        // The static pointer takes over ownership from the unique_ptr; TearDownTestSuite deletes
        // it.
        s_Mesh = NavMesh::Build(source, NavMeshSettings{}, &error).release();
        ASSERT_NE(s_Mesh, nullptr) << error;
    }
    static void TearDownTestSuite()
    {
        delete s_Mesh;
        s_Mesh = nullptr;
    }
    // A fatal failure in SetUpTestSuite leaves just that function. This check stops each test
    // before Mesh() would dereference null.
    void SetUp() override { ASSERT_NE(s_Mesh, nullptr); }

    // Stands on the floor: its center at 1.5 and half height of 1.5 span y from 0 to 3, over x and
    // z from -2 to 2.
    static NavSolidBox CenterBox() { return {{0.0f, 1.5f, 0.0f}, {2.0f, 1.5f, 2.0f}, Quat::Identity()}; }
    static NavSolidBox TurnedBox()
    {
        // Turned by 45 degrees, its corners point along the axes and reach 1.5 * sqrt(2), about
        // 2.12, from the center.
        return {{7.0f, 1.5f, -7.0f}, {1.5f, 1.5f, 1.5f}, Quat::Euler(0, 45, 0)};
    }
    // Centered at floor level, so its lower half is below ground. The pitch of 15 degrees lets the
    // top fall toward +z, from about 1.74 at one end to about 0.19 at the other, and that low end
    // is where an agent can step on.
    static NavSolidBox Ramp() { return {{-7.0f, 0.0f, 7.0f}, {1.5f, 1.0f, 3.0f}, Quat::Euler(15, 0, 0)}; }
    static Vec3 TopCenter(const NavSolidBox& box)
    {
        // The offset is rotated with the box: for the ramp this gives a point about 0.97 above the
        // floor and 0.26 further along z than its center.
        return box.center + box.rotation * Vec3{0, box.halfExtents.y, 0};
    }

    static const NavMesh& Mesh() { return *s_Mesh; }

    static inline NavMesh* s_Mesh = nullptr;
};

TEST_F(NavMeshLevelTest, SamplingOpenFloorReturnsThePointOnTheFloor)
{
    // Two points lie on the floor, one is 0.3 above and one 0.3 below it. Sampling must move them
    // straight up or down, so x and z are held to a tight tolerance and y to a looser one for the
    // voxel height. IsOnMesh has to accept the same offsets.
    const Vec3 points[] = {
        {-8.0f, 0.0f, 0.0f}, {5.0f, 0.3f, 5.0f}, {-3.0f, -0.3f, -9.0f}, {10.5f, 0.0f, 3.0f}};
    for (const Vec3& p : points)
    {
        SCOPED_TRACE(ToString(p));
        Vec3 nearest;
        ASSERT_TRUE(Mesh().SamplePosition(p, 1.0f, &nearest));
        EXPECT_NEAR(nearest.x, p.x, 1e-3f);
        EXPECT_NEAR(nearest.z, p.z, 1e-3f);
        EXPECT_NEAR(nearest.y, 0.0f, 0.15f);
        EXPECT_TRUE(Mesh().IsOnMesh(p));
    }
}

TEST_F(NavMeshLevelTest, SamplingHonoursMaxDistanceInEveryDirection)
{
    // The walkable edge lies an agent radius (plus voxel rounding) inside the floor's edge.
    const float edge = FLOOR_HALF_SIZE - NavMeshSettings{}.agentRadius;
    struct Case
    {
        const char* name;
        Vec3 point;
        float maxDistance;
        bool found;
        Vec3 expected;
    };
    // Pairs of rows use the same point with a reach just too short and one long enough. In the
    // diagonal pair the point is 2 beyond the edge and 2 above it, so its distance is sqrt(8),
    // about 2.83: more than 2.5, though both offsets are less, and within 3.5.
    const Case cases[] = {
        // 3.2 above the floor: a search box of 3 plus the climb allowance would take it, the distance must
        // not.
        {"above, out of reach", {-8.0f, 3.2f, 0.0f}, 3.0f, false, {}},
        {"above, in reach", {-8.0f, 3.2f, 0.0f}, 3.5f, true, {-8.0f, 0.0f, 0.0f}},
        {"below, out of reach", {-8.0f, -3.2f, 0.0f}, 3.0f, false, {}},
        {"below, in reach", {-8.0f, -3.2f, 0.0f}, 3.5f, true, {-8.0f, 0.0f, 0.0f}},
        {"beside the floor, out of reach", {16.0f, 0.0f, 0.0f}, 2.0f, false, {}},
        {"beside the floor, in reach", {16.0f, 0.0f, 0.0f}, 6.0f, true, {edge, 0.0f, 0.0f}},
        // Diagonally off the edge: inside the search box on every axis, yet farther than maxDistance.
        {"diagonal, out of reach", {edge + 2.0f, 2.0f, 0.0f}, 2.5f, false, {}},
        {"diagonal, in reach", {edge + 2.0f, 2.0f, 0.0f}, 3.5f, true, {edge, 0.0f, 0.0f}},
        {"nothing anywhere near", {0.0f, 60.0f, 0.0f}, 1.0f, false, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A value no search could return, to show that a failed call leaves the output as it was.
        const Vec3 untouched{-99.0f, -99.0f, -99.0f};
        Vec3 nearest = untouched;
        ASSERT_EQ(Mesh().SamplePosition(c.point, c.maxDistance, &nearest), c.found);
        if (!c.found)
        {
            EXPECT_EQ(nearest, untouched);
            continue;
        }
        EXPECT_LE(Vec3::Distance(c.point, nearest), c.maxDistance);
        // The tolerance along x is wide because the edge is rounded to voxels, but the next check
        // allows the rounding to go inward alone: a point beyond the agent's clearance would let
        // it hang over the border.
        EXPECT_NEAR(nearest.x, c.expected.x, 0.6f);
        EXPECT_LE(nearest.x, edge + 0.01f);
        EXPECT_NEAR(nearest.y, c.expected.y, 0.15f);
        EXPECT_NEAR(nearest.z, c.expected.z, 0.01f);
    }
}

TEST_F(NavMeshLevelTest, SamplingWithAnAreaMaskFindsOnlyThoseAreasAndSaysWhyItFails)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        const char* name;
        // A pointer, since SampleNavMesh is a free function that also answers for a missing mesh,
        // where a member function could not be called.
        const NavMesh* mesh;
        Vec3 point;
        float maxDistance;
        unsigned mask;
        NavSampleFailure failure;
    };
    // An unreachable point and an area that matches nothing share one reason, NothingWithin, so a
    // caller cannot tell them apart. BadInput is kept for numbers that make no sense: non-finite
    // points, and infinite or negative distances.
    const Case cases[] = {
        {"walkable ground", s_Mesh, {-8.0f, 0.3f, 0.0f}, 1.0f, NAV_AREA_WALKABLE, NavSampleFailure::None},
        {"any area", s_Mesh, {-8.0f, 0.3f, 0.0f}, 1.0f, NAV_AREA_ALL, NavSampleFailure::None},
        {"an area no polygon has", s_Mesh, {-8.0f, 0.3f, 0.0f}, 1.0f, 2u, NavSampleFailure::NothingWithin},
        {"an empty mask", s_Mesh, {-8.0f, 0.3f, 0.0f}, 1.0f, 0u, NavSampleFailure::NothingWithin},
        {"too far above", s_Mesh, {-8.0f, 3.2f, 0.0f}, 3.0f, NAV_AREA_WALKABLE, NavSampleFailure::NothingWithin},
        {"no mesh", nullptr, {-8.0f, 0.3f, 0.0f}, 1.0f, NAV_AREA_WALKABLE, NavSampleFailure::NoMesh},
        {"a point at infinity", s_Mesh, {inf, 0.0f, 0.0f}, 1.0f, NAV_AREA_WALKABLE, NavSampleFailure::BadInput},
        {"a point not a number", s_Mesh, {-8.0f, nan, 0.0f}, 1.0f, NAV_AREA_WALKABLE, NavSampleFailure::BadInput},
        {"an infinite distance", s_Mesh, {-8.0f, 0.3f, 0.0f}, inf, NAV_AREA_WALKABLE, NavSampleFailure::BadInput},
        {"a negative distance", s_Mesh, {-8.0f, 0.3f, 0.0f}, -1.0f, NAV_AREA_WALKABLE, NavSampleFailure::BadInput},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const NavSample sample = SampleNavMesh(c.mesh, c.point, c.maxDistance, c.mask);
        EXPECT_EQ(sample.failure, c.failure);
        // The flag and the reason must agree: a sample is found exactly when its failure is None.
        EXPECT_EQ(sample.found, c.failure == NavSampleFailure::None);
        if (!sample.found)
            continue;
        EXPECT_NEAR(sample.point.x, c.point.x, 1e-3f);
        EXPECT_NEAR(sample.point.y, 0.0f, 0.15f);
        EXPECT_NEAR(sample.point.z, c.point.z, 1e-3f);
    }
}

TEST_F(NavMeshLevelTest, GroundInsideSolidBoxesIsNotWalkable)
{
    struct Case
    {
        const char* name;
        NavSolidBox box;
        // For the turned box the point is 1.8 from the center along x, beyond the half extent of
        // 1.5. In the box's own frame it is 1.8 / sqrt(2), about 1.27, along both axes and so
        // inside.
        Vec3 inside;
    };
    // Both are taller than an agent. The turned box's point lies beyond its unturned half extent,
    // so only a test in the box's frame covers it.
    const Case cases[] = {
        {"center box", CenterBox(), {0.5f, 0.0f, 0.3f}},
        {"turned box", TurnedBox(), {7.0f + 1.8f, 0.0f, -7.0f}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Guards the row itself: if a box is moved or resized and the point falls outside it, the
        // test stops here and does not pass for the wrong reason.
        ASSERT_TRUE(InFootprint(c.box, c.inside, 0.0f));
        // The floor's triangles run on beneath the boxes, so this holds only if the build removes
        // the ground inside a solid.
        EXPECT_FALSE(Mesh().IsOnMesh(c.inside));
        Vec3 nearest;
        ASSERT_TRUE(Mesh().SamplePosition(c.inside, 5.0f, &nearest));
        // The nearest point must be beside the box with some clearance for the agent, and at floor
        // height: the top is walkable too, but it is not the expected answer.
        EXPECT_FALSE(InFootprint(c.box, nearest, 0.2f)) << ToString(nearest);
        EXPECT_NEAR(nearest.y, 0.0f, 0.15f) << ToString(nearest);
    }
}

TEST_F(NavMeshLevelTest, TopsOfSolidBoxesStayWalkable)
{
    // The ramp's top is tilted: marking an upright prism around the box would lose most of it.
    const NavSolidBox boxes[] = {CenterBox(), Ramp()};
    for (const NavSolidBox& box : boxes)
    {
        const Vec3 top = TopCenter(box);
        SCOPED_TRACE(ToString(top));
        Vec3 nearest;
        // With a reach of 0.3 the floor cannot be the answer, as it is 3 below the top of the
        // crate and about 0.97 below the ramp's.
        ASSERT_TRUE(Mesh().SamplePosition(top, 0.3f, &nearest));
        EXPECT_NEAR(nearest.x, top.x, 1e-3f);
        EXPECT_NEAR(nearest.z, top.z, 1e-3f);
    }
}

TEST_F(NavMeshLevelTest, PathGoesAroundTheSolidBox)
{
    const NavSolidBox box = CenterBox();
    // The straight line between the two ends runs through the middle of the box, so a path has to
    // bend to one side.
    const Vec3 from{-6.0f, 0.0f, 0.5f};
    const Vec3 to{6.0f, 0.0f, -0.5f};
    std::vector<Vec3> corners;
    ASSERT_TRUE(Mesh().FindPath(from, to, &corners));
    // Two ends and at least one bend.
    ASSERT_GE(corners.size(), 3u);
    EXPECT_LT(Vec3::Distance(corners.front(), from), 0.2f);
    EXPECT_LT(Vec3::Distance(corners.back(), to), 0.2f);
    // Around, not through: the detour is longer than the straight line by a clear margin.
    EXPECT_GT(PathLength(corners), Vec3::Distance(from, to) + 1.0f);
    for (std::size_t i = 0; i < corners.size(); ++i)
    {
        SCOPED_TRACE("corner " + std::to_string(i) + " " + ToString(corners[i]));
        // Bends must keep 0.2 away from the box. The points sampled along the segments below have
        // to stay out of the box itself, without a margin.
        EXPECT_FALSE(InFootprint(box, corners[i], 0.2f));
        // The first corner has no segment leading to it.
        if (i == 0) continue;
        for (float t = 0.0f; t <= 1.0f; t += 0.02f)
            ASSERT_FALSE(InFootprint(box, Vec3::Lerp(corners[i - 1], corners[i], t), 0.0f))
                << "segment crosses at " << t;
    }
}

TEST_F(NavMeshLevelTest, PathOverOpenFloorIsStraightAndRampIsReachable)
{
    std::vector<Vec3> corners;
    const Vec3 from{-10.0f, 0.0f, -9.0f};
    const Vec3 to{-10.0f, 0.0f, -3.0f};
    ASSERT_TRUE(Mesh().FindPath(from, to, &corners));
    // A straight walk has its two ends and nothing between, although the mesh may divide the floor
    // into several polygons.
    ASSERT_EQ(corners.size(), 2u);
    EXPECT_LT(Vec3::Distance(corners[0], from), 0.2f);
    EXPECT_LT(Vec3::Distance(corners[1], to), 0.2f);

    const Vec3 rampTop = TopCenter(Ramp());
    // Reuses the vector from the first query, so the last corner is right only if the new path
    // replaces the old one.
    ASSERT_TRUE(Mesh().FindPath(from, rampTop, &corners));
    EXPECT_LT(Vec3::Distance(corners.back(), rampTop), 0.2f);
}

TEST_F(NavMeshLevelTest, FindPathFailsWhenAnEndIsOffTheMeshOrUnreachable)
{
    struct Case
    {
        const char* name;
        Vec3 from;
        Vec3 to;
    };
    const Vec3 open{-6.0f, 0.0f, 0.0f};
    const Case cases[] = {
        {"goal beyond the floor", open, {30.0f, 0.0f, 0.0f}},
        {"start inside the box", {0.0f, 0.0f, 0.0f}, open},
        {"goal high above the floor", open, {-6.0f, 4.0f, 0.0f}},
        // Walkable but too high to climb onto: Detour returns a partial path to its foot.
        {"goal on top of the box", open, TopCenter(CenterBox())},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Filled beforehand to show that a failed search empties the vector and leaves no stale or
        // partial path for the caller to follow.
        std::vector<Vec3> corners = {Vec3::One(), Vec3::One()};
        EXPECT_FALSE(Mesh().FindPath(c.from, c.to, &corners));
        EXPECT_TRUE(corners.empty());
        // The corners are optional: without them the call still reports whether a path exists.
        EXPECT_FALSE(Mesh().FindPath(c.from, c.to, nullptr));
    }
}

TEST_F(NavMeshLevelTest, FindPathSaysWhichEndIsOffTheMeshOrThatNoWayLeadsThere)
{
    struct Case
    {
        const char* name;
        Vec3 from;
        Vec3 to;
        NavPathFailure expected;
    };
    const Vec3 open{-6.0f, 0.0f, 0.0f};
    const Vec3 inside{0.0f, 0.0f, 0.0f};
    const Vec3 beyond{30.0f, 0.0f, 0.0f};
    // The ends are judged before the route, and the start before the goal: with both off the mesh
    // the start is reported. NoPath means that both ends are walkable but not connected, like the
    // floor and the top of the box 3 above it.
    const Case cases[] = {
        {"open floor", open, {6.0f, 0.0f, 6.0f}, NavPathFailure::None},
        {"start inside the box", inside, open, NavPathFailure::StartOffMesh},
        {"goal beyond the floor", open, beyond, NavPathFailure::GoalOffMesh},
        {"goal inside the box", open, inside, NavPathFailure::GoalOffMesh},
        {"both ends off: the start is named", inside, beyond, NavPathFailure::StartOffMesh},
        {"goal on top of the box, out of climbing reach", open, TopCenter(CenterBox()),
         NavPathFailure::NoPath},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<Vec3> corners;
        // The two calls start from opposite values. NoPath here shows that success writes None;
        // the reset to None before the second call shows that the NoPath row writes its reason as
        // well.
        NavPathFailure why = NavPathFailure::NoPath;
        EXPECT_EQ(Mesh().FindPath(c.from, c.to, &corners, &why), c.expected == NavPathFailure::None);
        EXPECT_EQ(why, c.expected);
        EXPECT_EQ(corners.empty(), c.expected != NavPathFailure::None);
        // Asking only whether a path exists gives the same answer.
        why = NavPathFailure::None;
        Mesh().FindPath(c.from, c.to, nullptr, &why);
        EXPECT_EQ(why, c.expected);
    }
}

TEST(NavMeshBuildTest, FloorsSeparatedByAGapHaveNoPathBetweenThem)
{
    NavMeshSource source;
    AddFloor(source, -10.0f, -1.0f, -5.0f, 5.0f);
    // Leaves a gap 2 wide, from x = -1 to 1. Both floors belong to one mesh, but no polygon
    // connects them.
    AddFloor(source, 1.0f, 10.0f, -5.0f, 5.0f);
    std::string error;
    const std::unique_ptr<NavMesh> mesh = NavMesh::Build(source, NavMeshSettings{}, &error);
    ASSERT_NE(mesh, nullptr) << error;

    const Vec3 left{-6.0f, 0.0f, 0.0f};
    const Vec3 right{6.0f, 0.0f, 0.0f};
    ASSERT_TRUE(mesh->IsOnMesh(left));
    ASSERT_TRUE(mesh->IsOnMesh(right));
    EXPECT_FALSE(mesh->IsOnMesh({0.0f, 0.0f, 0.0f}));
    std::vector<Vec3> corners;
    // A path within the left floor works, so the failure of the next search comes from the gap and
    // not from its starting point.
    EXPECT_TRUE(mesh->FindPath(left, {-3.0f, 0.0f, 3.0f}, &corners));
    EXPECT_FALSE(mesh->FindPath(left, right, &corners));
    EXPECT_TRUE(corners.empty());
}

TEST(NavMeshBuildTest, BadInputIsRefusedWithAReason)
{
    // The valid base for the cases below: each takes a copy and breaks one thing, or keeps it and
    // breaks one setting.
    NavMeshSource floor;
    AddFloor(floor, -5.0f, 5.0f, -5.0f, 5.0f);
    struct Case
    {
        const char* name;
        NavMeshSource source;
        NavMeshSettings settings;
        const char* mentions;
    };
    std::vector<Case> cases;
    cases.push_back({"empty source", NavMeshSource{}, NavMeshSettings{}, "empty"});
    {
        NavMeshSource s = floor;
        // Seven indices are two triangles and a remainder.
        s.indices.push_back(0);
        cases.push_back({"index count", s, NavMeshSettings{}, "multiple of 3"});
    }
    {
        NavMeshSource s = floor;
        // The floor has 4 vertices, so 17 points past them.
        s.indices[4] = 17;
        cases.push_back({"index out of range", s, NavMeshSettings{}, "outside"});
    }
    {
        NavMeshSource s = floor;
        // Both triangles use vertex 2. A vertex that no triangle uses would not do, since those
        // are ignored.
        s.vertices[2].y = std::numeric_limits<float>::quiet_NaN();
        cases.push_back({"non-finite vertex", s, NavMeshSettings{}, "not finite"});
    }
    {
        NavMeshSource s = floor;
        s.AddBox(Vec3::Zero(), {1.0f, 0.0f, 1.0f});
        cases.push_back({"flat box", s, NavMeshSettings{}, "solid box 0"});
    }
    {
        NavMeshSettings bad;
        bad.cellSize = 0.0f;
        cases.push_back({"zero cell size", floor, bad, "cellSize"});
    }
    {
        NavMeshSettings bad;
        bad.maxSlope = 90.0f;
        cases.push_back({"vertical slope limit", floor, bad, "maxSlope"});
    }
    {
        NavMeshSettings bad;
        // A floor 10 across needs 10000 cells of this size, far over the limit of 4096 per side.
        bad.cellSize = 0.001f;
        cases.push_back({"grid too fine", floor, bad, "limit"});
    }
    {
        NavMeshSource ceiling = floor;
        // Swapping two corners of each triangle reverses its winding, which turns the floor into a
        // ceiling.
        for (std::size_t i = 0; i < ceiling.indices.size(); i += 3)
            std::swap(ceiling.indices[i + 1], ceiling.indices[i + 2]);
        cases.push_back({"floor facing down", ceiling, NavMeshSettings{}, "nothing is walkable"});
    }
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::string error;
        EXPECT_EQ(NavMesh::Build(c.source, c.settings, &error), nullptr);
        EXPECT_NE(error.find(c.mentions), std::string::npos) << error;
        // The message is optional; without a place for it the build must still refuse the input.
        EXPECT_EQ(NavMesh::Build(c.source, c.settings, nullptr), nullptr);
    }
}

// A source of three named parts, as a level gives one per collider: a floor, a crate, and a step made
// of a mesh and the box beneath it. Cases break one of them.
NavMeshSource ThreeParts()
{
    // What is added after a BeginPart belongs to that part until the next one. The floor takes
    // vertices 0 to 3 and indices 0 to 5, the steps take vertices 4 to 7 and indices 6 to 11;
    // solid box 0 is the crate's and box 1 the steps'. The cases below address the arrays by these
    // positions, so adding or reordering parts means updating them.
    NavMeshSource source;
    source.BeginPart("floor");
    AddFloor(source, -8.0f, 8.0f, -8.0f, 8.0f);
    source.BeginPart("crate");
    source.AddBox({4.0f, 1.0f, 4.0f}, {1.0f, 1.0f, 1.0f});
    source.BeginPart("steps");
    const Vec3 steps[4] = {{-4, 0.2f, -4}, {-4, 0.2f, -2}, {-2, 0.2f, -2}, {-2, 0.2f, -4}};
    const int indices[6] = {0, 1, 2, 0, 2, 3};
    source.AddMesh(steps, indices);
    // Reaches from the floor up to 0.2, level with the mesh of the steps above it.
    source.AddBox({-3.0f, 0.1f, -3.0f}, {1.0f, 0.1f, 1.0f});
    return source;
}

TEST(NavMeshBuildTest, AProblemInOnePartIsNamedWithTheIndicesOfThatPart)
{
    // The unbroken source builds, so a failure below comes from what the case changed.
    ASSERT_NE(NavMesh::Build(ThreeParts(), NavMeshSettings{}, nullptr), nullptr);
    struct Case
    {
        const char* name;
        void (*breakIt)(NavMeshSource&);
        int part;
        const char* what;
    };
    // Cases write positions in the whole arrays, and errors report them within the part. Index 8
    // is entry 2 of the steps, which start at 6, and its value 13 is their vertex 9 after their
    // first vertex, 4, is taken off. Removing the last index leaves the steps with 5 of their 6.
    const Case cases[] = {
        {"a vertex of the steps",
         [](NavMeshSource& s) { s.vertices[4 + 1].x = std::numeric_limits<float>::infinity(); }, 2,
         "vertex 1 is not finite"},
        {"an index of the steps", [](NavMeshSource& s) { s.indices[6 + 2] = 4 + 9; }, 2,
         "index 9 at 2 is outside the 4 vertices"},
        {"the steps lose an index", [](NavMeshSource& s) { s.indices.pop_back(); }, 2,
         "the index count 5 is not a multiple of 3"},
        {"the crate, its only box", [](NavMeshSource& s) { s.solidBoxes[0].halfExtents.y = 0.0f; }, 1,
         "its solid box needs a finite center, half extents > 0 and a non-zero rotation"},
        {"the steps' box, after its mesh", [](NavMeshSource& s) { s.solidBoxes[1].center.z = std::nanf(""); },
         2, "its solid box needs a finite center, half extents > 0 and a non-zero rotation"},
        {"a second box in the crate's part, flat",
         [](NavMeshSource& s)
         {
             // The new box goes between the crate's and the steps', so the start of the steps'
             // range must move up with it; otherwise the box would count as theirs. With two boxes
             // in the crate's part the message gives the number, "solid box 1", where a single one
             // is "its solid box".
             s.solidBoxes.insert(s.solidBoxes.begin() + 1, NavSolidBox{{}, {1, 0, 1}, {}});
             ++s.parts[2].firstBox;
         },
         1, "solid box 1 needs a finite center, half extents > 0 and a non-zero rotation"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        NavMeshSource source = ThreeParts();
        c.breakIt(source);
        NavMeshBuildError failure;
        EXPECT_EQ(NavMesh::Build(source, NavMeshSettings{}, failure), nullptr);
        EXPECT_EQ(failure.kind, NavMeshBuildError::Kind::Source);
        EXPECT_EQ(failure.part, c.part);
        EXPECT_EQ(failure.what, c.what);
        std::string message;
        // The overload taking a string wraps the same failure in a sentence with the part's name,
        // such as "nav mesh build: steps: vertex 1 is not finite".
        EXPECT_EQ(NavMesh::Build(source, NavMeshSettings{}, &message), nullptr);
        EXPECT_EQ(message,
                  "nav mesh build: " + source.parts[static_cast<std::size_t>(c.part)].name + ": " + c.what);
    }
}

TEST(NavMeshBuildTest, AProblemOfTheWholeSourceNamesNoPart)
{
    struct Case
    {
        const char* name;
        void (*change)(NavMeshSource&, NavMeshSettings&);
        NavMeshBuildError::Kind kind;
        const char* mentions;
    };
    using Kind = NavMeshBuildError::Kind;
    const Case cases[] = {
        {"all of it a speck",
         [](NavMeshSource& s, NavMeshSettings&)
         {
             // Replaces the source altogether. The pebble is 0.1 across, less than one cell of
             // 0.25, so no grid can be laid over it.
             s = {};
             s.BeginPart("pebble");
             s.AddBox({}, {0.05f, 0.05f, 0.05f});
         },
         Kind::NoGround, "no extent along x or z: all of it is less than one cell (cellSize 0.25) across"},
        {"floors facing down",
         [](NavMeshSource& s, NavMeshSettings&)
         {
             // The first 6 indices are the floor's two triangles. The boxes and the triangles of
             // the steps have to go too, because their tops face up and would leave something
             // walkable.
             for (std::size_t i = 0; i < 6; i += 3)
                 std::swap(s.indices[i + 1], s.indices[i + 2]);
             s.solidBoxes.clear();
             s.indices.resize(6);
         },
         Kind::NoGround, "nothing is walkable"},
        // Cell counts this far out overflow an int: still too large, not "no extent".
        {"a crate far away",
         [](NavMeshSource& s, NavMeshSettings&) {
             // Joins the steps, the last part begun, but the error concerns the size of the whole
             // grid and so still names no part.
             s.AddBox({1e30f, 0, 0}, Vec3::One());
         },
         Kind::Limits, "the limit is 4096"},
        {"a fine grid", [](NavMeshSource&, NavMeshSettings& settings) { settings.cellSize = 0.002f; },
         Kind::Limits, "raise cellSize"},
        {"a bad setting", [](NavMeshSource&, NavMeshSettings& settings) { settings.maxClimb = -1.0f; },
         Kind::Settings, "maxClimb"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        NavMeshSource source = ThreeParts();
        NavMeshSettings settings;
        c.change(source, settings);
        NavMeshBuildError failure;
        EXPECT_EQ(NavMesh::Build(source, settings, failure), nullptr);
        EXPECT_EQ(failure.kind, c.kind);
        // -1 stands for no part, so this must be checked before the number is used to look up a
        // name.
        EXPECT_EQ(failure.part, -1);
        EXPECT_NE(failure.what.find(c.mentions), std::string::npos) << failure.what;
    }
}

TEST(NavMeshBuildTest, VerticesNoTriangleUsesPlayNoPart)
{
    // Neither a broken one nor a far one: the level would not build if they counted.
    NavMeshSource source = ThreeParts();
    // Both join the last part after its indices were set, so no triangle refers to them.
    source.vertices.push_back({std::numeric_limits<float>::quiet_NaN(), 0, 0});
    source.vertices.push_back({1e30f, 0, 0});
    std::string error;
    const std::unique_ptr<NavMesh> mesh = NavMesh::Build(source, NavMeshSettings{}, &error);
    ASSERT_NE(mesh, nullptr) << error;
    // The floor ends at x = 8, so counting the far vertex would push the bound far beyond this.
    EXPECT_LT(mesh->GetBoundsMax().x, 8.5f);
}

TEST(NavMeshBuildTest, MirroredMeshKeepsItsWalkableSide)
{
    const Vec3 corners[4] = {{0, 0, 0}, {0, 0, 8}, {8, 0, 8}, {8, 0, 0}};
    const int indices[6] = {0, 1, 2, 0, 2, 3};
    NavMeshSource source;
    // The mirroring turns x into 2 - x, so the floor runs from -6 to 2 at height 1. A negative
    // scale along one axis also reverses the winding, and unless AddMesh makes up for that the
    // floor would face down and the build would fail.
    source.AddMesh(corners, indices, {2.0f, 1.0f, 0.0f}, Quat::Identity(), {-1.0f, 1.0f, 1.0f});
    std::string error;
    const std::unique_ptr<NavMesh> mesh = NavMesh::Build(source, NavMeshSettings{}, &error);
    ASSERT_NE(mesh, nullptr) << error;
    Vec3 nearest;
    // The middle of the mirrored floor: x = 4 becomes 2 - 4 = -2.
    ASSERT_TRUE(mesh->SamplePosition({-2.0f, 1.0f, 4.0f}, 0.3f, &nearest));
    EXPECT_NEAR(nearest.y, 1.0f, 0.15f);
}

// A 200 x 200 level with a grid of pillars: builds as one tile and a corner-to-corner path
// (hundreds of polygons long) is found in full.
TEST(NavMeshBuildTest, LargeLevelBuildsAndPathsAcrossIt)
{
    constexpr float HALF = 100.0f;
    NavMeshSource source;
    AddFloor(source, -HALF, HALF, -HALF, HALF);
    // Sets 144 pillars 16 apart, with centers from -88 to 88. Depth and rotation vary with the
    // position, so the mesh is cut into irregular polygons and not into a regular grid.
    for (int i = 0; i < 12; ++i)
        for (int j = 0; j < 12; ++j)
            source.AddBox(
                {-88.0f + 16.0f * static_cast<float>(i), 2.0f, -88.0f + 16.0f * static_cast<float>(j)},
                {3.0f, 2.0f, 1.0f + static_cast<float>((i + j) % 3)}, Quat::Euler(0, 30.0f * (i % 3), 0));
    std::string error;
    const std::unique_ptr<NavMesh> mesh = NavMesh::Build(source, NavMeshSettings{}, &error);
    ASSERT_NE(mesh, nullptr) << error;
    // The bounds reach within 1 of the floor's edges, so the level was not cut short. At the
    // default cell size of 0.25 it is 800 cells wide, well under the limit of 4096.
    EXPECT_LT(mesh->GetBoundsMin().x, -HALF + 1.0f);
    EXPECT_GT(mesh->GetBoundsMax().z, HALF - 1.0f);

    std::vector<Vec3> corners;
    const Vec3 from{-95.0f, 0.0f, -95.0f};
    const Vec3 to{95.0f, 0.0f, 95.0f};
    ASSERT_TRUE(mesh->FindPath(from, to, &corners));
    // A path given up halfway would end well short of the goal.
    EXPECT_LT(Vec3::Distance(corners.back(), to), 0.2f);
    // No path can be shorter than the direct distance, about 268.7; the 0.5 allows for the ends
    // being moved onto the mesh.
    EXPECT_GE(PathLength(corners), Vec3::Distance(from, to) - 0.5f);
}

} // namespace
} // namespace vigil
