#include "platform/runtime/SpatialIndex.h"

#include "platform/runtime/Random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace vigil
{
namespace
{

class Marker : public Component
{
};

struct SpatialIndexTest : testing::Test
{
    Scene scene;
    SpatialIndex<Marker> index{4.0f};
    std::vector<Marker*> results;

    Marker& Add(const char* name, Vec3 position)
    {
        SceneObject& o = scene.CreateObject(name);
        o.SetPosition(position);
        Marker& m = o.AddComponent<Marker>();
        index.Insert(&m);
        return m;
    }
};

TEST_F(SpatialIndexTest, SearchBeforeAnyEntryFindsNothing)
{
    results.push_back(nullptr);
    index.Find({0, 0, 0}, 100.0f, results);
    EXPECT_TRUE(results.empty());
}

TEST_F(SpatialIndexTest, FindsWithinTheRadiusInclusiveInInsertionOrder)
{
    Marker& far = Add("far", {30, 0, 0});
    Marker& edge = Add("edge", {5, 0, 0});
    Marker& near = Add("near", {1, 0, 1});
    Marker& above = Add("above", {0, 4.9f, 0});
    index.Find({0, 0, 0}, 5.0f, results);
    EXPECT_EQ(results, (std::vector<Marker*>{&edge, &near, &above}));
    index.Find({0, 0, 0}, 5.0f, results, &near);
    EXPECT_EQ(results, (std::vector<Marker*>{&edge, &above}));
    index.Find({0, 0, 0}, 1000.0f, results);
    EXPECT_EQ(results.size(), 4u);
    EXPECT_EQ(results.front(), &far);
}

TEST_F(SpatialIndexTest, EntriesThatMoveAreFoundWhereTheyAreNow)
{
    Marker& walker = Add("walker", {0, 0, 0});
    Add("still", {53, 0, -40});
    index.Find({0, 0, 0}, 2.0f, results);
    EXPECT_EQ(results, (std::vector<Marker*>{&walker}));
    for (int step = 1; step <= 10; ++step)
    {
        walker.GetObject().SetPosition({step * 5.0f, 0, step * 5.0f});
        index.Find({step * 5.0f, 0, step * 5.0f}, 1.0f, results);
        ASSERT_EQ(results.size(), 1u) << "step " << step;
        EXPECT_EQ(results[0], &walker);
        index.Find({0, 0, 0}, 2.0f, results);
        EXPECT_TRUE(results.empty()) << "step " << step;
    }
    // Moving a parent moves an entry on a child object too.
    SceneObject& carrier = scene.CreateObject("carrier");
    walker.GetObject().SetParent(&carrier);
    carrier.SetPosition({-100, 0, 0});
    index.Find({-100, 0, 0}, 200.0f - 1.0f, results);
    EXPECT_NE(std::find(results.begin(), results.end(), &walker), results.end());
}

TEST_F(SpatialIndexTest, EveryCellCountsIncludingTheOneBelowTheOrigin)
{
    // Cell (-1, -1) packs to the all-ones key; it must not read as an empty slot.
    Marker& corner = Add("corner", {-2, 0, -2});
    Add("elsewhere", {9, 0, 9});
    index.Find({-2, 0, -2}, 1.0f, results);
    EXPECT_EQ(results, (std::vector<Marker*>{&corner}));
}

TEST_F(SpatialIndexTest, RemoveAndReinsert)
{
    Marker& a = Add("a", {0, 0, 0});
    Marker& b = Add("b", {1, 0, 0});
    EXPECT_FALSE(index.Insert(&a));
    EXPECT_TRUE(index.Remove(&a));
    EXPECT_FALSE(index.Remove(&a));
    index.Find({0, 0, 0}, 3.0f, results);
    EXPECT_EQ(results, (std::vector<Marker*>{&b}));
    index.Insert(&a);
    index.Find({0, 0, 0}, 3.0f, results);
    EXPECT_EQ(results, (std::vector<Marker*>{&b, &a})); // re-inserted entries count as new
}

TEST_F(SpatialIndexTest, AgreesWithABruteForceScan)
{
    Random random(3);
    std::vector<Marker*> all;
    for (int i = 0; i < 2000; ++i)
        all.push_back(&Add("m", {random.Range(-200.0f, 200.0f), random.Range(-5.0f, 5.0f), random.Range(-200.0f, 200.0f)}));
    for (int q = 0; q < 200; ++q)
    {
        const Vec3 p{random.Range(-220.0f, 220.0f), 0, random.Range(-220.0f, 220.0f)};
        const float r = random.Range(0.0f, 30.0f);
        index.Find(p, r, results);
        std::vector<Marker*> expected;
        for (Marker* m : all)
            if (Vec3::SqrDistance(m->GetObject().GetPosition(), p) <= r * r)
                expected.push_back(m);
        ASSERT_EQ(results, expected) << "query " << q;
    }
}

} // namespace
} // namespace vigil
