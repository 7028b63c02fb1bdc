/*
 * Checks the scent markers that a moving source leaves behind: how long they live, how they link
 * into a trail and how they are pooled. Each emission takes an idle marker of its tag's pool or
 * makes a new one, links the source's previous marker to it and enters it in the spatial index.
 * Frames age the markers, and an expired one goes inactive and waits for reuse under the same id.
 * An id therefore names a marker and not one particular drop, which is why several tests check
 * that old links do not lead into a newer trail.
 */
#include "perception/senses/ScentFixture.h"

#include <cmath>
#include <limits>
#include <vector>

namespace vigil
{
namespace
{

using testing_support::ScentWorld;

// ScentWorld is not itself a gtest fixture, so a test can also create separate worlds of its own.
struct Scents : ::testing::Test, ScentWorld
{
    const std::string tag = "Player";
    // The pool of a tag exists only after the first emission for it; before that GetScents returns
    // null and this must not be called.
    const SmellManager::Scents& Pool() { return *Manager().GetScents(tag); }
};

TEST_F(Scents, ATrailOfOneSourceLinksOlderToNewerAndReusesExpiredMarkersWithTheirIds)
{
    // A source walking along x drops a marker of duration 5 every second at dissipation 0.
    SceneObject& source = Object("Runner", {0, 0, 0});
    std::vector<Scent*> dropped;
    std::vector<std::int32_t> ids;
    std::vector<Vec3> dropPositions;
    // Counted after the source was created, so the difference later is the pool's own objects
    // only.
    const std::size_t objectsBefore = runtime.GetScene().GetObjectCount();
    std::size_t objectsAfterWarmUp = 0;
    for (int second = 0; second <= 12; ++second)
    {
        SCOPED_TRACE("emission at second " + std::to_string(second));
        source.SetPosition({static_cast<float>(second), 0, 0});
        Scent* marker = Emit(source, tag, 5.0f);
        ASSERT_NE(marker, nullptr);
        EXPECT_EQ(marker->Position(), source.GetPosition());
        EXPECT_EQ(marker->NextScentId(), Scent::SCENT_ID_NONE);
        // The pool remembers the last marker per source, and the next emission uses that to link
        // the two.
        EXPECT_EQ(Pool().PreviousId(source.GetInstanceId()), marker->Id());
        if (!ids.empty())
        {
            // The previous marker is one second into a life of five, so it is still running and
            // can be found.
            Scent* previous = Manager().GetScent(tag, ids.back());
            ASSERT_NE(previous, nullptr);
            EXPECT_EQ(previous->NextScentId(), marker->Id());
            EXPECT_EQ(Manager().GetNextScent(tag, ids.back()), marker);
        }
        // The markers of seconds k-5 .. k are alive: the one of k-5 has ratio exactly 1 and goes
        // on the next frame. Markers stay where they were dropped while the source moves on.
        EXPECT_EQ(Pool().RunningCount(), std::min(second + 1, 6)) << "five or six alive";
        EXPECT_EQ(SpatialHashScent::Value(runtime).Size(), Pool().RunningCount());
        // The lists do not hold the current emission yet, so this covers the five before it. Older
        // entries must be left out: from second 6 on their markers are reused and stand elsewhere.
        // The size test keeps the unsigned subtraction from wrapping.
        for (std::size_t k = ids.size() >= 5 ? ids.size() - 5 : 0; k < ids.size(); ++k)
            EXPECT_EQ(dropped[k]->Position(), dropPositions[k]);

        if (second < 6)
        {
            EXPECT_EQ(Pool().Markers().size(), static_cast<std::size_t>(second + 1)) << "a new marker each time";
        }
        else
        {
            // The first emission after a marker expired takes the oldest idle one: the same id.
            EXPECT_EQ(marker->Id(), ids[static_cast<std::size_t>(second - 6)]);
            EXPECT_EQ(marker, dropped[static_cast<std::size_t>(second - 6)]);
            EXPECT_EQ(Pool().Markers().size(), 6u);
        }
        // By now all six markers exist and reuse has begun, so the object count must not grow any
        // more.
        if (second == 6)
            objectsAfterWarmUp = runtime.GetScene().GetObjectCount();
        ids.push_back(marker->Id());
        dropped.push_back(marker);
        dropPositions.push_back(source.GetPosition());
        Frames(1.0);
    }
    // Pooled, never destroyed: one container and six markers, whatever the number of emissions.
    EXPECT_EQ(runtime.GetScene().GetObjectCount(), objectsAfterWarmUp);
    EXPECT_EQ(objectsAfterWarmUp, objectsBefore + 7);
    SceneObject* container = Pool().Container();
    ASSERT_NE(container, nullptr);
    EXPECT_EQ(container->GetName(), tag);
    for (Scent* marker : Pool().Markers())
    {
        EXPECT_EQ(marker->GetObject().GetName(), "Scent");
        EXPECT_EQ(marker->GetObject().GetParent(), container);
        EXPECT_FALSE(marker->GetObject().IsDestroyed());
    }
}

TEST_F(Scents, IdleMarkersAreInactiveOutOfTheIndexAndNotFound)
{
    SceneObject& source = Object("Runner", {1, 0, 2});
    Scent* marker = Emit(source, tag, 1.0f);
    ASSERT_NE(marker, nullptr);
    const std::int32_t id = marker->Id();
    EXPECT_TRUE(SpatialHashScent::Value(runtime).Contains(marker));

    Frames(1.0); // ratio exactly 1: still running
    EXPECT_TRUE(marker->GetObject().IsActiveSelf());
    // One frame past ratio 1 the marker is switched off, taken out of the index and moved from the
    // running to the ready list.
    Frames(FRAME);
    EXPECT_FALSE(marker->GetObject().IsActiveSelf());
    EXPECT_FALSE(SpatialHashScent::Value(runtime).Contains(marker));
    EXPECT_EQ(Manager().GetScent(tag, id), nullptr);
    EXPECT_EQ(Pool().RunningCount(), 0u);
    ASSERT_EQ(Pool().ReadyCount(), 1u);
    EXPECT_EQ(Pool().Ready(0), marker);

    EXPECT_EQ(Emit(source, tag, 1.0f), marker); // runs again under the same id
    EXPECT_EQ(Manager().GetScent(tag, id), marker);
    EXPECT_TRUE(SpatialHashScent::Value(runtime).Contains(marker));

    // The id that means no marker finds nothing, so the end of a trail can be looked up without a
    // check.
    EXPECT_EQ(Manager().GetScent(tag, Scent::SCENT_ID_NONE), nullptr);
    EXPECT_EQ(Manager().GetScent("Unknown", id), nullptr);
    EXPECT_EQ(Manager().GetScents("Unknown"), nullptr);
}

TEST_F(Scents, LifeIsTheDurationOverDissipationPlusOne)
{
    struct Case
    {
        const char* name;
        float duration;
        float dissipation;
        double life; // seconds; a multiple of the frame or below one frame
    };
    // Life is the duration, raised to at least 0.01, divided by dissipation + 1: 10 / (3 + 1) =
    // 2.5, and -3 becomes 0.01 / (1 + 1) = 0.005.
    const Case cases[] = {
        {"no dissipation", 4.0f, 0.0f, 4.0},
        {"dissipation 1 halves the life", 4.0f, 1.0f, 2.0},
        {"dissipation 3", 10.0f, 3.0f, 2.5},
        {"zero duration lives the minimum", 0.0f, 0.0f, 0.01},
        {"negative duration lives the minimum over dissipation + 1", -3.0f, 1.0f, 0.005},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A world per case starts with its own clock and an empty pool, so no dissipation or idle
        // marker carries over.
        ScentWorld world;
        world.Manager().SetDissipation(c.dissipation);
        // A start time of 1 cannot be mistaken for a field that was never set.
        world.Frames(1.0); // a drop later than time 0
        SceneObject& source = world.Object("Source", {});
        Scent* marker = world.Emit(source, tag, c.duration);
        ASSERT_NE(marker, nullptr);
        EXPECT_NEAR(marker->Life(), c.life, 1e-6);
        EXPECT_FLOAT_EQ(marker->Ratio(), 0.0f);
        EXPECT_FLOAT_EQ(marker->StartTime(), 1.0f);
        // A life shorter than one frame has no half-way point to look at; such a marker is gone
        // after the single frame below.
        if (c.life >= FRAME)
        {
            world.Frames(c.life / 2);
            EXPECT_NEAR(marker->Ratio(), 0.5f, 1e-6f);
            world.Frames(c.life / 2);
            EXPECT_NEAR(marker->Ratio(), 1.0f, 1e-6f);
            EXPECT_TRUE(marker->GetObject().IsActiveSelf()) << "expires only once the ratio passes 1";
        }
        world.Frames(FRAME);
        EXPECT_FALSE(marker->GetObject().IsActiveSelf());
    }
}

TEST_F(Scents, RaisingTheDissipationShortensRunningMarkersAtOnce)
{
    SceneObject& source = Object("Source", {});
    Scent* marker = Emit(source, tag, 4.0f);
    Frames(1.0);
    EXPECT_NEAR(marker->Ratio(), 0.25f, 1e-6f);
    Manager().SetDissipation(1.0f);
    // The ratio follows from the start time and the current life, and is not added up frame by
    // frame: one second of 4 is 0.25, and the same second of 4 / (1 + 1) is 0.5.
    EXPECT_NEAR(marker->Ratio(), 0.5f, 1e-6f);
    Frames(1.0);
    // Two seconds in, the ratio is exactly 1, which still counts as alive.
    EXPECT_TRUE(marker->GetObject().IsActiveSelf());
    Frames(FRAME);
    EXPECT_FALSE(marker->GetObject().IsActiveSelf());
}

TEST_F(Scents, DissipationIsNeverNegative)
{
    struct Case
    {
        float written;
        float stored;
    };
    const float inf = std::numeric_limits<float>::infinity();
    // Not a number becomes 0 like the negatives, and infinity becomes the largest finite float. An
    // infinite divisor would turn every life into 0.
    const Case cases[] = {
        {-0.5f, 0.0f}, {0.0f, 0.0f}, {0.75f, 0.75f}, {-inf, 0.0f}, {std::nanf(""), 0.0f},
        {inf, std::numeric_limits<float>::max()},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.written);
        Manager().SetDissipation(c.written);
        EXPECT_EQ(Manager().Dissipation(), c.stored);
    }
}

TEST_F(Scents, TwoSourcesBuildSeparateTrailsAndAReusedMarkerLeavesItsOldTrail)
{
    SceneObject& a = Object("A", {0, 0, 0});
    SceneObject& b = Object("B", {20, 0, 0});
    Scent* a1 = Emit(a, tag, 10.0f);
    Scent* b1 = Emit(b, tag, 10.0f);
    Frames(0.5);
    a.SetPosition({1, 0, 0});
    // Dropped at 0.5 with a life of 1, it ends at 1.5; the others last 10 seconds and outlive the
    // test.
    Scent* a2 = Emit(a, tag, 1.0f); // a short-lived link in A's trail
    b.SetPosition({21, 0, 0});
    Scent* b2 = Emit(b, tag, 10.0f);
    EXPECT_EQ(a1->NextScentId(), a2->Id());
    EXPECT_EQ(b1->NextScentId(), b2->Id());
    EXPECT_EQ(Manager().GetNextScent(tag, a1->Id()), a2);
    EXPECT_EQ(Manager().GetNextScent(tag, b1->Id()), b2);
    EXPECT_EQ(Manager().GetNextScent(tag, a2->Id()), nullptr) << "the newest of its trail";

    const std::int32_t a2Id = a2->Id();
    // The clock is now at 1.75, past the end of a2 only.
    Frames(1.25); // a2 expires: A's trail breaks there
    EXPECT_EQ(Manager().GetScent(tag, a2Id), nullptr);
    // A link to an idle marker leads nowhere, even though a1 itself is still running.
    EXPECT_EQ(Manager().GetNextScent(tag, a1->Id()), nullptr);

    b.SetPosition({22, 0, 3});
    Scent* b3 = Emit(b, tag, 10.0f);
    EXPECT_EQ(b3, a2) << "the expired marker is reused";
    EXPECT_EQ(b3->Id(), a2Id);
    EXPECT_EQ(b3->Source(), &b);
    EXPECT_EQ(b3->Position(), Vec3(22, 0, 3)) << "placed at its new source";
    EXPECT_EQ(Manager().GetNextScent(tag, b2->Id()), b3);
    // A's old link still names that id, but the marker now runs on B's trail: following A's trail
    // must not jump onto B's.
    EXPECT_EQ(a1->NextScentId(), a2Id);
    // The id alone would find b3, which is running, so following a link has to check more than
    // that the id is alive.
    EXPECT_EQ(Manager().GetNextScent(tag, a1->Id()), nullptr);
}

TEST_F(Scents, AReusedMarkerIsNeverLinkedToItself)
{
    SceneObject& source = Object("Source", {});
    Scent* first = Emit(source, tag, 1.0f);
    // The pool still holds this marker as the source's last one, so the emission below gets the
    // same marker as both the previous and the new one. Linking them would make a trail that loops
    // forever.
    Frames(1.25); // expired, and still its source's previous marker
    Scent* again = Emit(source, tag, 1.0f);
    ASSERT_EQ(again, first);
    EXPECT_EQ(again->NextScentId(), Scent::SCENT_ID_NONE);
    EXPECT_EQ(Manager().GetNextScent(tag, again->Id()), nullptr);
}

TEST_F(Scents, EmittingForAMissingSourceDropsNothingButMakesThePool)
{
    // The pool and its container are made before the source is checked, so they exist even though
    // nothing was dropped.
    Manager().Emit(nullptr, tag, 5.0f, 1.0f);
    ASSERT_NE(Manager().GetScents(tag), nullptr);
    EXPECT_EQ(Pool().Markers().size(), 0u);
    ASSERT_NE(Pool().Container(), nullptr);
    EXPECT_EQ(Pool().Container()->GetName(), tag);

    SceneObject& source = Object("Source", {});
    Scent* marker = Emit(source, tag, 5.0f);
    // The object can still be reached until the frame ends, so Emit has to notice that it is being
    // destroyed and not merely that it is null.
    runtime.GetScene().Destroy(source); // on its way out until the end of the frame
    Manager().Emit(&source, tag, 5.0f, 1.0f);
    Manager().Emit(&source, "Other", 5.0f, 1.0f);
    EXPECT_EQ(Pool().Markers().size(), 1u);
    EXPECT_EQ(Pool().RunningCount(), 1u);
    // The refused emission left the trail as it was: the last marker is the same and has no
    // successor.
    EXPECT_EQ(Pool().PreviousId(source.GetInstanceId()), marker->Id());
    EXPECT_EQ(marker->NextScentId(), Scent::SCENT_ID_NONE);
    ASSERT_NE(Manager().GetScents("Other"), nullptr);
    EXPECT_EQ(Manager().GetScents("Other")->Markers().size(), 0u);
    EXPECT_EQ(Manager().PoolCount(), 2u);

    Frames(FRAME); // the source is gone; its marker stays where it was dropped
    // The marker reports no source once the object is gone, but it stays in its pool and can be
    // found until it expires.
    EXPECT_EQ(marker->Source(), nullptr);
    EXPECT_EQ(Manager().GetScent(tag, marker->Id()), marker);
}

TEST_F(Scents, PoolsSurviveTheSceneBeingUnloadedAndTheManagerBeingDropped)
{
    SceneObject& source = Object("Source", {});
    Emit(source, tag, 1.0f);
    Frames(1.5);
    Emit(source, tag, 5.0f); // one idle marker, one running
    runtime.GetScene().Clear();
    // The pool object outlives the scene, but its lists and container are emptied, so it holds no
    // pointers to destroyed markers.
    EXPECT_EQ(Pool().Markers().size(), 0u);
    EXPECT_EQ(Pool().ReadyCount(), 0u);
    EXPECT_EQ(Pool().RunningCount(), 0u);
    EXPECT_EQ(Pool().Container(), nullptr);

    SceneObject& next = Object("Next", {3, 0, 0});
    Scent* marker = Emit(next, tag, 1.0f);
    ASSERT_NE(marker, nullptr);
    // The next emission builds a new container in place of the one that went with the scene.
    ASSERT_NE(Pool().Container(), nullptr);
    EXPECT_EQ(marker->GetObject().GetParent(), Pool().Container());

    // A new play drops the manager while its markers are in the scene: they leave with it and the
    // next frames and the next manager do not reach the old one.
    runtime.BeginPlay();
    EXPECT_FALSE(marker->GetObject().IsActiveSelf());
    Frames(1.0);
    EXPECT_EQ(runtime.GetScene().Find(tag, true), nullptr);
    // Frames alone do not bring a manager back; the emission below creates the next one.
    EXPECT_EQ(runtime.GetServices().Find<SmellManager>(), nullptr);
    Scent* fresh = Emit(next, tag, 1.0f);
    ASSERT_NE(fresh, nullptr);
    Frames(1.25);
    // The marker had a life of 1, so it being ready after 1.25 seconds shows that the new manager
    // is driven by the frames.
    EXPECT_EQ(Pool().ReadyCount(), 1u);
}

TEST_F(Scents, ACopyKeepsTheSettingsAndListsThemInOrder)
{
    // Collects the field names in the order in which Describe visits them, copied to strings so
    // that they outlast the call.
    struct Names : FieldVisitor
    {
        std::vector<std::string> names;
        void Visit(std::string_view name, FieldType, void*) override { names.emplace_back(name); }
    };
    SceneObject& source = Object("Source", {});
    Scent* marker = Emit(source, tag, 3.0f, 0.7f);
    Names names;
    marker->Describe(names);
    // Only these four settings are described. Id and next link are missing from the list, in
    // keeping with the copy below having its own id and no successor.
    EXPECT_EQ(names.names, (std::vector<std::string>{"m_ScentTag", "m_Source", "m_Duration", "m_Level"}));

    Frames(FRAME);
    SceneObject& copy = runtime.GetScene().Instantiate(marker->GetObject());
    Scent* copied = copy.GetComponent<Scent>();
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->ScentTag(), tag);
    EXPECT_EQ(copied->Source(), &source);
    EXPECT_FLOAT_EQ(copied->Duration(), 3.0f);
    EXPECT_FLOAT_EQ(copied->Level(), 0.7f);
    EXPECT_EQ(copied->NextScentId(), Scent::SCENT_ID_NONE);
    EXPECT_NE(copied->Id(), marker->Id());
    // Instantiating a marker bypasses the manager, so the copy has an id that no lookup finds and
    // the pool keeps its single marker.
    EXPECT_EQ(Manager().GetScent(tag, copied->Id()), nullptr) << "in no pool";
    EXPECT_EQ(Pool().Markers().size(), 1u);
}

} // namespace
} // namespace vigil
