/*
 * Places marker components in a Scene, files them in a SpatialIndex and checks which ones a radius
 * search returns and in what order. The index is told only of inserts and removals; moves are made
 * on the scene objects, and the next search has to take them into account by itself. Results come
 * in insertion order, so the tests compare whole lists. The last tests run long random sequences
 * against a plain scan over the same entries.
 */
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

    // Sets the position before inserting, so the entry starts out where the test wants it and no
    // move is pending from its creation.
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
    // A leftover entry shows that a search replaces the contents of the list instead of adding to
    // them.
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
    // "edge" lies at exactly 5 and must count. "above" differs only in height, which shows that
    // the distance is taken in all three axes.
    index.Find({0, 0, 0}, 5.0f, results);
    EXPECT_EQ(results, (std::vector<Marker*>{&edge, &near, &above}));
    // The optional last argument leaves one entry out, such as the one that is searching.
    index.Find({0, 0, 0}, 5.0f, results, &near);
    EXPECT_EQ(results, (std::vector<Marker*>{&edge, &above}));
    index.Find({0, 0, 0}, 1000.0f, results);
    EXPECT_EQ(results.size(), 4u);
    // The farthest marker comes first because it was inserted first; results are not sorted by
    // distance.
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
        // Only the object is moved. The two searches check that the marker is found at its new
        // place and no longer at the origin.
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
    // The other marker at (53, 0, -40) is about 158 away from (-100, 0, 0) and so in range too,
    // which is why the walker is looked for instead of comparing the whole list.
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
    // Inserting an entry twice is refused with false, as is removing one that is not there.
    EXPECT_FALSE(index.Insert(&a));
    EXPECT_TRUE(index.Remove(&a));
    EXPECT_FALSE(index.Remove(&a));
    index.Find({0, 0, 0}, 3.0f, results);
    EXPECT_EQ(results, (std::vector<Marker*>{&b}));
    index.Insert(&a);
    index.Find({0, 0, 0}, 3.0f, results);
    EXPECT_EQ(results, (std::vector<Marker*>{&b, &a})); // re-inserted entries count as new
}

TEST_F(SpatialIndexTest, AMovedChildOfAMovedParentIsFoundWhereItIsNow)
{
    SceneObject& cart = scene.CreateObject("cart");
    SceneObject& rider = scene.CreateObject("rider", &cart);
    Marker& m = rider.AddComponent<Marker>();
    index.Insert(&m);
    Marker& still = Add("still", {0, 0, 0});
    index.Find({0, 0, 0}, 1.0f, results);
    EXPECT_EQ(results, (std::vector<Marker*>{&m, &still}));
    cart.SetPosition({40, 0, 0});
    // Parent and child both move before the next search. The world position becomes (40, 0, 20),
    // and the marker must be listed once although two moves affect it.
    rider.SetLocalPosition({0, 0, 20});
    index.Find({40, 0, 20}, 1.0f, results);
    EXPECT_EQ(results, (std::vector<Marker*>{&m}));
    cart.SetPosition({-40, 0, 0}); // the parent alone
    // Only the parent moved, but the child's world position is now (-40, 0, 20). Its entry has to
    // follow without a move of its own.
    index.Find({-40, 0, 20}, 1.0f, results);
    EXPECT_EQ(results, (std::vector<Marker*>{&m}));
    index.Find({0, 0, 0}, 1.0f, results);
    EXPECT_EQ(results, (std::vector<Marker*>{&still}));
}

TEST_F(SpatialIndexTest, MovedAwayAndBackBetweenSearchesIsFoundOnce)
{
    Marker& a = Add("a", {1, 0, 1});
    Marker& b = Add("b", {2, 0, 2});
    // This search brings the index up to date, so the two moves that follow are the only news for
    // the next one.
    index.Find({0, 0, 0}, 5.0f, results);
    a.GetObject().SetPosition({100, 0, 100});
    a.GetObject().SetPosition({1, 0, 1});
    index.Find({0, 0, 0}, 5.0f, results);
    // Leaving and returning must not produce a second entry, nor push the marker behind b in the
    // order.
    EXPECT_EQ(results, (std::vector<Marker*>{&a, &b}));
}

TEST_F(SpatialIndexTest, EntriesRemovedWhileTheirObjectMovedAreGoneAndTheRestFollow)
{
    SceneObject& o = scene.CreateObject("o");
    // Three markers share one object, so a single move concerns several entries at once.
    Marker& first = o.AddComponent<Marker>();
    Marker& second = o.AddComponent<Marker>();
    Marker& third = o.AddComponent<Marker>();
    index.Insert(&first);
    Marker& other = Add("other", {0, 0, 0});
    index.Insert(&second);
    index.Insert(&third);
    index.Find({0, 0, 0}, 1.0f, results);
    // Both objects have moved but no search has run yet, so the removals below happen while the
    // index still has these moves to take in.
    o.SetPosition({30, 0, 30});
    other.GetObject().SetPosition({30, 0, 31});
    EXPECT_TRUE(index.Remove(&first)); // the last entry takes its place
    EXPECT_TRUE(index.Remove(&third));
    index.Find({30, 0, 30}, 2.0f, results);
    // "other" was inserted before "second" and stays ahead of it, even though removals rearrange
    // the stored entries.
    EXPECT_EQ(results, (std::vector<Marker*>{&other, &second}));
    o.SetPosition({-30, 0, 0});
    index.Find({-30, 0, 0}, 1.0f, results);
    EXPECT_EQ(results, (std::vector<Marker*>{&second}));
    index.Find({0, 0, 0}, 1.0f, results);
    EXPECT_TRUE(results.empty());
}

TEST_F(SpatialIndexTest, FarBehindTheScenesJournalItRereadsEverything)
{
    Marker& walker = Add("walker", {0, 0, 0});
    index.Find({0, 0, 0}, 1.0f, results);
    // A second reader that takes in each move as it happens, while the index makes no search and
    // falls further and further behind.
    MovedCursor busy;
    scene.OpenCursor(busy);
    for (int i = 1; i <= 20000; ++i)
    {
        walker.GetObject().SetPosition({0.01f * static_cast<float>(i), 0, 0});
        scene.ReadMoved(busy, [](SceneObject&) {});
    }
    // The last step put the walker at 0.01 times 20000, or 200. The index has to find it there and
    // drop the old place at the origin.
    index.Find({200, 0, 0}, 1.0f, results);
    EXPECT_EQ(results, (std::vector<Marker*>{&walker}));
    index.Find({0, 0, 0}, 1.0f, results);
    EXPECT_TRUE(results.empty());
}

TEST_F(SpatialIndexTest, AgreesWithABruteForceScanWhileEntriesMoveComeAndGo)
{
    Random random(11);
    std::vector<SceneObject*> carts;
    for (int i = 0; i < 20; ++i)
        carts.push_back(&scene.CreateObject("cart"));
    std::vector<Marker*> all;
    for (int i = 0; i < 400; ++i)
    {
        // About one in four markers hangs under a cart, so that moving a cart moves entries whose
        // own objects are not touched.
        SceneObject& o = scene.CreateObject("m", random.Range(0, 4) == 0 ? carts[static_cast<std::size_t>(random.Range(0, 20))] : nullptr);
        o.SetLocalPosition({random.Range(-60.0f, 60.0f), 0, random.Range(-60.0f, 60.0f)});
        all.push_back(&o.AddComponent<Marker>());
    }
    // The model for the expected order: removing closes the gap and inserting again adds at the
    // end, as the index must do.
    std::vector<Marker*> inserted; // in insertion order
    for (int round = 0; round < 300; ++round)
    {
        for (int k = 0; k < 10; ++k)
        {
            Marker* m = all[static_cast<std::size_t>(random.Range(0, 400))];
            if (index.Contains(m))
            {
                index.Remove(m);
                inserted.erase(std::find(inserted.begin(), inserted.end(), m));
            }
            else
            {
                index.Insert(m);
                inserted.push_back(m);
            }
        }
        // The picked objects may not be in the index at the moment, so a move also has to be right
        // for an entry that is inserted later.
        for (int k = 0; k < 10; ++k)
            all[static_cast<std::size_t>(random.Range(0, 400))]->GetObject().Translate({random.Range(-9.0f, 9.0f), 0, random.Range(-9.0f, 9.0f)});
        carts[static_cast<std::size_t>(random.Range(0, 20))]->Translate({random.Range(-9.0f, 9.0f), 0, random.Range(-9.0f, 9.0f)});
        const Vec3 p{random.Range(-70.0f, 70.0f), 0, random.Range(-70.0f, 70.0f)};
        const float r = random.Range(0.0f, 25.0f);
        index.Find(p, r, results);
        std::vector<Marker*> expected;
        for (Marker* m : inserted)
            if (Vec3::SqrDistance(m->GetObject().GetPosition(), p) <= r * r)
                expected.push_back(m);
        // Compares order as well as content, and stops at the first round that differs.
        ASSERT_EQ(results, expected) << "round " << round;
    }
}

TEST_F(SpatialIndexTest, AgreesWithABruteForceScan)
{
    // The fixed seed makes a failing query come up again in the next run.
    Random random(3);
    std::vector<Marker*> all;
    for (int i = 0; i < 2000; ++i)
        all.push_back(&Add("m", {random.Range(-200.0f, 200.0f), random.Range(-5.0f, 5.0f), random.Range(-200.0f, 200.0f)}));
    for (int q = 0; q < 200; ++q)
    {
        // The centres reach 20 units beyond the area that holds markers, so searches at its border
        // and in empty space are covered too.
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
