/*
 * Checks how an actor carries out move orders, from the order to its answer. The motion tests run
 * single walks, mostly as coroutines awaiting MoveTo, over a navigation mesh or, without one, in a
 * straight line. The order tests mostly use Move with callbacks and compare the answers, their
 * sequence and their failures with what is expected and traced. The registry test covers the order
 * actors are listed in and which one is the player. Game time passes only when a test calls
 * Advance or Simulate, and what a callback captures has to live until its order is answered.
 */
#include "platform/runtime/Runtime.h"
#include "platform/runtime/Trace.h"
#include "platform/scripting/Actor.h"
#include "platform/scripting/Navigation.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace vigil
{
namespace
{

// Sets `done` once MoveTo has finished, whatever the result. The destination and stop distance are
// copied into the coroutine, but `actor`, `result` and `done` are not, so they have to outlive the
// walk.
Task Walk(Actor& actor, Vec3 to, float stop, MoveResult* result, bool* done)
{
    co_await actor.MoveTo(to, stop, 0.0f, result);
    *done = true;
}

// A 20 x 20 floor with a tall box in the middle, and a separate island far away.
void BuildNavigation(Runtime& runtime)
{
    NavMeshSource source;
    // Two triangles that share the diagonal from (x0, z0) to (x1, z1). With x0 < x1 and z0 < z1
    // both are wound to face up; keep the two windings alike when changing this.
    const auto floor = [&](float x0, float z0, float x1, float z1) {
        source.AddTriangle({x0, 0, z0}, {x0, 0, z1}, {x1, 0, z1});
        source.AddTriangle({x0, 0, z0}, {x1, 0, z1}, {x1, 0, z0});
    };
    floor(-10, -10, 10, 10);
    // Nothing bridges x = 10 to x = 30, so a point here is on the mesh but cannot be reached from
    // the main floor.
    floor(30, -5, 40, 5);
    // Centre, then half sizes: the box covers -2 to 2 in x and z and stands from y = 0 to 3.
    source.AddBox({0, 1.5f, 0}, {2, 1.5f, 2});
    std::string error;
    auto mesh = NavMesh::Build(source, NavMeshSettings{}, &error);
    // A failed ASSERT returns from this helper only: the test is marked as failed, but its caller
    // runs on without a mesh.
    ASSERT_NE(mesh, nullptr) << error;
    runtime.Service<Navigation>().SetMesh(std::move(mesh));
}

// A fresh runtime with one actor for each test. `body` and `actor` refer into `runtime`, so it has
// to be declared first. No mesh is set until a test calls BuildNavigation, and the tests that
// don't call it rely on straight walks.
struct ActorMotion : testing::Test
{
    Runtime runtime{1};
    SceneObject& body = runtime.GetScene().CreateObject("Walker");
    Actor& actor = body.AddConfiguredComponent<Actor>([](Actor& a) { a.m_Speed = 4.0f; });

    // The qualification is needed: the member's name hides the free function.
    void BuildNavigation() { vigil::BuildNavigation(runtime); }
};

TEST_F(ActorMotion, WalksAroundAnObstacleAlongTheNavMeshAndArrives)
{
    BuildNavigation();
    body.SetPosition({0, 0, -8});
    MoveResult result = MoveResult::None;
    bool done = false;
    // Start already runs the coroutine up to its first wait, so the order is under way before any
    // time has passed.
    runtime.GetRoutines().Start(Walk(actor, {0, 0, 8}, 0.1f, &result, &done));
    ASSERT_TRUE(actor.IsMoving());
    EXPECT_GT(actor.GetPath().size(), 2u); // a detour, not a straight line
    // Caps the walk at about 10 seconds of game time, so one that doesn't end fails the test
    // instead of hanging it.
    double maxTime = 10.0;
    while (!done && maxTime > 0)
    {
        runtime.Advance(0.02);
        maxTime -= 0.02;
        const Vec3 p = body.GetPosition();
        // 1.9 lies just inside the box's half size of 2, so brushing along a side passes and only
        // a point well within it in both x and z fails.
        EXPECT_FALSE(std::fabs(p.x) < 1.9f && std::fabs(p.z) < 1.9f) << "walked through the box at " << p.x << ", " << p.z;
    }
    ASSERT_TRUE(done);
    EXPECT_EQ(result, MoveResult::Arrived);
    // The stop distance plus a little slack.
    EXPECT_LE(Vec3::Distance(body.GetPosition(), {0, 0, 8}), 0.1f + 0.05f);
    EXPECT_GT(runtime.GetTime().GetTime(), 16.0 / 4.0); // longer than the straight line would take
}

TEST_F(ActorMotion, FailsAtOnceWhenNoPathExists)
{
    BuildNavigation();
    body.SetPosition({0, 0, -8});
    int failures = 0;
    actor.EventMoveFail.Add([&] { ++failures; });
    MoveResult result = MoveResult::None;
    bool done = false;
    // The island is on the mesh, so the destination itself is valid; it is the route that is
    // missing.
    runtime.GetRoutines().Start(Walk(actor, {35, 0, 0}, 0.1f, &result, &done));
    EXPECT_TRUE(done); // completes without waiting a frame
    EXPECT_EQ(result, MoveResult::NoPath);
    EXPECT_EQ(failures, 1);
    EXPECT_FALSE(actor.IsMoving());
    EXPECT_EQ(body.GetPosition(), Vec3(0, 0, -8));
}

TEST_F(ActorMotion, AFailedMoveSaysWhyInTheTrace)
{
    BuildNavigation();
    std::vector<TraceEntry> failures;
    // The trace passes on other events too, such as the order itself, so only the failures are
    // kept.
    runtime.Service<Trace>().EventRecord.Add([&](const TraceEntry& e) {
        if (e.event == "EventMoveFail") failures.push_back(e);
    });
    struct Case
    {
        const char* name;
        Vec3 from;
        Vec3 to;
        MoveFailure failure;
        const char* reason;
    };
    // In this order, so that a good order after a failed one is seen to clear the failure.
    const Case cases[] = {
        {"to the island", {0, 0, -8}, {35, 0, 0}, MoveFailure::NoPath, "no path"},
        {"into the box", {0, 0, -8}, {0, 0, 0}, MoveFailure::DestinationOffMesh,
         "destination off the navigation mesh"},
        {"across the floor", {0, 0, -8}, {6, 0, 6}, MoveFailure::None, ""},
        {"from inside the box", {0, 0, 0}, {0, 0, -8}, MoveFailure::StartOffMesh,
         "start off the navigation mesh"},
        {"from high above the floor", {0, 5, -8}, {6, 0, 6}, MoveFailure::StartOffMesh,
         "start off the navigation mesh"},
        {"past the edge of the floor", {0, 0, -8}, {0, 0, -14}, MoveFailure::DestinationOffMesh,
         "destination off the navigation mesh"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        failures.clear();
        // Each case sets its own start, whatever the one before it left behind.
        body.SetPosition(c.from);
        MoveResult result = MoveResult::None;
        bool done = false;
        runtime.GetRoutines().Start(Walk(actor, c.to, 0.1f, &result, &done));
        EXPECT_EQ(actor.GetLastFailure(), c.failure);
        EXPECT_STREQ(MoveFailureText(c.failure), c.reason);
        if (c.failure == MoveFailure::None)
        {
            EXPECT_TRUE(actor.IsMoving());
            EXPECT_TRUE(failures.empty());
            // This walk would otherwise still be running when the next case gives its order.
            actor.StopMoving();
            runtime.Advance(0.02); // lets the walk end while `result` and `done` still exist
            EXPECT_TRUE(done);
            continue;
        }
        EXPECT_TRUE(done);
        // The result is NoPath for all three kinds of failure; only GetLastFailure and the trace
        // tell them apart.
        EXPECT_EQ(result, MoveResult::NoPath);
        ASSERT_EQ(failures.size(), 1u);
        EXPECT_EQ(failures[0].object, "Walker");
        // The destination first, as it always was, then the reason.
        const std::vector<std::pair<std::string, TraceValue>> fields = {{"x", double(c.to.x)},
                                                                          {"y", double(c.to.y)},
                                                                          {"z", double(c.to.z)},
                                                                          {"reason", std::string(c.reason)}};
        // Compares names, values and their order. The coordinates are widened to double above
        // because that is the type the trace holds them in.
        EXPECT_EQ(failures[0].fields, fields);
    }
}

TEST_F(ActorMotion, WithoutANavMeshWalksStraightAndANewOrderCancelsTheOld)
{
    MoveResult first = MoveResult::None;
    MoveResult second = MoveResult::None;
    bool firstDone = false;
    bool secondDone = false;
    runtime.GetRoutines().Start(Walk(actor, {10, 0, 0}, 0.0f, &first, &firstDone));
    runtime.Simulate(0.5, 0.02);
    // 0.5 s at 4 units a second.
    EXPECT_NEAR(body.GetPosition().x, 2.0f, 1e-3f);
    EXPECT_NEAR(body.GetForward().x, 1.0f, 1e-3f); // turned to face the way it walks
    // From (2, 0, 0) the target is 4 units away; stopping 1 short leaves 3 to walk, or 0.75 s,
    // well within the second simulated below.
    runtime.GetRoutines().Start(Walk(actor, {2, 0, 4}, 1.0f, &second, &secondDone));
    // One step has to be enough for the first walk's coroutine to resume and finish as cancelled.
    runtime.Advance(0.02);
    EXPECT_TRUE(firstDone);
    EXPECT_EQ(first, MoveResult::Cancelled);
    runtime.Simulate(1.0, 0.02);
    EXPECT_TRUE(secondDone);
    EXPECT_EQ(second, MoveResult::Arrived);
    EXPECT_NEAR(Vec3::Distance(body.GetPosition(), {2, 0, 4}), 1.0f, 1e-3f); // stopped at the stop distance
}

TEST_F(ActorMotion, TheUnscaledClockWalksWhileTheGameIsPaused)
{
    actor.m_Time = ClockMode::UnscaledTime;
    runtime.GetTime().SetTimeScale(0.0);
    actor.StartMove({10, 0, 0}, 0.0f);
    runtime.Simulate(1.0, 0.02);
    // 1 s of unscaled time at 4 units a second; scaled time would have left the actor at 0.
    EXPECT_NEAR(body.GetPosition().x, 4.0f, 1e-3f);
}

TEST_F(ActorMotion, ThePlayerIsTheFirstEnabledPlayerActor)
{
    // The fixture's Walker is enabled but not marked as a player, so being an actor is not enough.
    EXPECT_EQ(FindPlayer(runtime), nullptr);
    SceneObject& hero = runtime.GetScene().CreateObject("Hero");
    hero.AddConfiguredComponent<Actor>([](Actor& a) { a.m_IsPlayer = true; });
    EXPECT_EQ(FindPlayer(runtime), &hero);
    hero.SetActive(false);
    EXPECT_EQ(FindPlayer(runtime), nullptr);
}


// Every answer an order got: which order, success, and the failure the actor reported then.
struct Answer
{
    int order;
    bool success;
    // Taken inside the callback, because a later order changes what GetLastFailure returns.
    MoveFailure failure;
    // Lets whole vectors of answers be compared, so a missing, extra or misplaced answer fails as
    // well as a wrong one.
    bool operator==(const Answer&) const = default;
};

struct Orders
{
    std::vector<Answer> answers;
    // The callback holds a pointer to this object, so an Orders must stay where it is while an
    // order it was given to is unanswered.
    Actor::MoveCallback For(int order)
    {
        return [this, order](Actor& a, bool success) { answers.push_back({order, success, a.GetLastFailure()}); };
    }
};

TEST(ActorOrders, EveryOrderIsAnsweredOnceSayingWhyItEnded)
{
    struct World
    {
        Orders orders; // outlives the runtime, which may answer orders as it goes
        Runtime runtime{1};
        SceneObject& body = runtime.GetScene().CreateObject("Walker");
        Actor& actor = body.AddConfiguredComponent<Actor>([](Actor& a) { a.m_Speed = 4.0f; });
        SceneObject& spot = runtime.GetScene().CreateObject("Spot");
        MoveMarker& marker = spot.AddConfiguredComponent<MoveMarker>([](MoveMarker& m) { m.m_StopDistance = 0.5f; });
    };
    struct Case
    {
        const char* name;
        std::function<void(World&)> play;
        // In the order the answers come, which need not be the order in which the orders were
        // given.
        std::vector<Answer> answers;
    };
    const auto none = MoveFailure::None;
    const Case cases[] = {
        {"arrives", [](World& w) { w.actor.Move({2, 0, 0}, 0.1f, w.orders.For(0)); }, {{0, true, none}}},
        {"no path",
         [](World& w) {
             BuildNavigation(w.runtime);
             w.body.SetPosition({0, 0, -8});
             w.actor.Move({35, 0, 0}, 0.1f, w.orders.For(0));
         },
         {{0, false, MoveFailure::NoPath}}},
        {"stopped",
         [](World& w) {
             // 20 units take about 5 s, longer than the 2 s run below, so this order cannot end by
             // arriving. The other cases that break off a walk use the same distance.
             w.actor.Move({20, 0, 0}, 0.1f, w.orders.For(0));
             w.runtime.Advance(0.1);
             w.actor.Stop();
         },
         {{0, false, MoveFailure::Cancelled}}},
        {"replaced by an equal priority",
         [](World& w) {
             w.actor.Move({20, 0, 0}, 0.1f, w.orders.For(0), 1);
             w.actor.Move({-2, 0, 0}, 0.1f, w.orders.For(1), 1);
         },
         {{0, false, MoveFailure::Replaced}, {1, true, none}}},
        {"replaced by a higher priority",
         [](World& w) {
             w.actor.Move({20, 0, 0}, 0.1f, w.orders.For(0), 1);
             w.actor.Move({-2, 0, 0}, 0.1f, w.orders.For(1), 2);
         },
         {{0, false, MoveFailure::Replaced}, {1, true, none}}},
        {"a lower priority is refused and the running order walks on",
         [](World& w) {
             w.actor.Move({2, 0, 0}, 0.1f, w.orders.For(0), 1);
             // Refused on the spot, while order 0 still needs about half a second to arrive, so
             // answer 1 comes before answer 0.
             w.actor.Move({-20, 0, 0}, 0.1f, w.orders.For(1), 0);
         },
         {{1, false, MoveFailure::Refused}, {0, true, none}}},
        {"the actor disabled, then ordered while disabled",
         [](World& w) {
             w.actor.Move({20, 0, 0}, 0.1f, w.orders.For(0));
             w.body.SetActive(false);
             // The failure is Disabled and not Refused, which is kept for an order outranked by
             // the running one.
             w.actor.Move({-2, 0, 0}, 0.1f, w.orders.For(1));
         },
         {{0, false, MoveFailure::Disabled}, {1, false, MoveFailure::Disabled}}},
        {"the actor destroyed",
         [](World& w) {
             w.actor.Move({20, 0, 0}, 0.1f, w.orders.For(0));
             // Destroying the actor is answered like disabling it; there is no failure of its own
             // for it.
             w.runtime.GetScene().Destroy(w.body);
         },
         {{0, false, MoveFailure::Disabled}}},
        {"the marker reached",
         [](World& w) {
             w.spot.SetPosition({3, 0, 0});
             // A negative stop distance means the marker's own, 0.5 here, so the actor walks 2.5
             // units.
             w.actor.Move(w.marker, -1.0f, w.orders.For(0));
         },
         {{0, true, none}}},
        {"the marker destroyed on the way",
         [](World& w) {
             w.spot.SetPosition({20, 0, 0});
             w.actor.Move(w.marker, 0.1f, w.orders.For(0));
             w.runtime.Advance(0.1);
             w.runtime.GetScene().Destroy(w.spot);
         },
         {{0, false, MoveFailure::MarkerDestroyed}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        World w;
        std::vector<std::string> reasons;
        int ordered = 0;
        // Added before the orders are given, since some fail on the spot and would be missed by a
        // later listener.
        w.runtime.Service<Trace>().EventRecord.Add([&](const TraceEntry& e) {
            ordered += e.event == "EventMoveOrder" ? 1 : 0;
            // Relies on the reason being the last field and a string; std::get throws for another
            // type.
            if (e.event == "EventMoveFail")
                reasons.push_back(std::get<std::string>(e.fields.back().second));
        });
        c.play(w);
        // Long enough for each case to have all its orders answered. They must be, because the
        // listener writes to locals that are destroyed before `w`.
        w.runtime.Simulate(2.0, 0.02);
        EXPECT_EQ(w.orders.answers, c.answers);
        // The trace has to give the same failures in the same order as the callbacks; an arrival
        // adds no reason.
        std::vector<std::string> expected;
        for (const Answer& a : c.answers)
            if (!a.success)
                expected.push_back(MoveFailureText(a.failure));
        EXPECT_EQ(reasons, expected);
        // A refused order is traced as an order too, so the count matches the answers and not the
        // walks begun.
        EXPECT_EQ(ordered, std::ssize(c.answers));
    }
}

TEST(ActorOrders, AnOrderIsTracedWithItsDestinationAndPriority)
{
    std::vector<TraceEntry> entries; // outlives the runtime, whose end disables the walking actor
    Runtime runtime{1};
    Actor& actor = runtime.GetScene().CreateObject("Walker").AddComponent<Actor>();
    runtime.Service<Trace>().EventRecord.Add([&](const TraceEntry& e) { entries.push_back(e); });
    // An empty callback is allowed. The priority of 3 is traced as a 64-bit integer, unlike the
    // coordinates, which are doubles.
    actor.Move({1, 2, 3}, 0.0f, {}, 3);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].event, "EventMoveOrder");
    const std::vector<std::pair<std::string, TraceValue>> fields = {
        {"x", 1.0}, {"y", 2.0}, {"z", 3.0}, {"priority", std::int64_t{3}}};
    EXPECT_EQ(entries[0].fields, fields);
}

TEST(ActorOrders, AMarkerOrderStopsAtTheMarkersDistanceUnlessGivenOne)
{
    struct Case
    {
        float stopDistance;
        float expectedX;
    };
    // With the marker at x = 3 and its own distance at 0.5, -1 gives 3 - 0.5 = 2.5, 0 gives 3 and
    // 1 gives 2. Zero is thus a real distance, and only the negative one falls back to the
    // marker's.
    for (const Case c : {Case{-1.0f, 2.5f}, Case{0.0f, 3.0f}, Case{1.0f, 2.0f}})
    {
        SCOPED_TRACE(c.stopDistance);
        Runtime runtime{1};
        Actor& actor = runtime.GetScene().CreateObject("Walker").AddComponent<Actor>();
        SceneObject& spot = runtime.GetScene().CreateObject("Spot");
        spot.SetPosition({3, 0, 0});
        spot.AddConfiguredComponent<MoveMarker>([](MoveMarker& m) { m.m_StopDistance = 0.5f; });
        ASSERT_TRUE(actor.Move(*spot.GetComponent<MoveMarker>(), c.stopDistance));
        // The actor keeps its default speed here, which has to cover 3 units in these 2 s.
        runtime.Simulate(2.0, 0.02);
        EXPECT_EQ(actor.GetLastResult(), MoveResult::Arrived);
        EXPECT_NEAR(actor.GetObject().GetPosition().x, c.expectedX, 1e-3f);
    }
}

TEST(ActorOrders, ACallbackMayOrderAgainOrDestroyTheActor)
{
    Runtime runtime{1};
    SceneObject& body = runtime.GetScene().CreateObject("Walker");
    Actor& actor = body.AddConfiguredComponent<Actor>([](Actor& a) { a.m_Speed = 4.0f; });
    Orders orders;

    // On arrival, on to the next point; the second arrival destroys the actor.
    Ref<SceneObject> alive(body);
    // The second order is given while the first is still being answered, so it must not be lost
    // when this callback returns. Each leg is 1 unit, or 0.25 s, and both fit in the second
    // simulated.
    actor.Move({1, 0, 0}, 0.0f, [&](Actor& a, bool success) {
        orders.answers.push_back({0, success, a.GetLastFailure()});
        a.Move({1, 0, 1}, 0.0f, [&](Actor& b, bool arrived) {
            orders.answers.push_back({1, arrived, b.GetLastFailure()});
            // Destroys the object from within its own actor's callback; the run has to go on from
            // there, and `alive` turns false.
            b.GetRuntime().GetScene().Destroy(b.GetObject());
        });
    });
    runtime.Simulate(1.0, 0.02);
    EXPECT_EQ(orders.answers, (std::vector<Answer>{{0, true, MoveFailure::None}, {1, true, MoveFailure::None}}));
    EXPECT_FALSE(alive);
}

TEST(ActorOrders, AnOrderGivenByTheCallbackOfTheOneItReplacesIsWeighedFirst)
{
    Runtime runtime{1};
    Actor& actor = runtime.GetScene().CreateObject("Walker").AddComponent<Actor>();
    Orders orders;
    // The replaced order answers with an urgent order of its own, which the newcomer cannot replace.
    actor.Move({20, 0, 0}, 0.0f, [&](Actor& a, bool success) {
        orders.answers.push_back({0, success, a.GetLastFailure()});
        a.Move({0, 0, 20}, 0.0f, orders.For(2), 5);
    });
    // Order 1 replaces order 0, whose callback gives order 2 with priority 5 before order 1 is
    // placed. Order 1 is then weighed against 5 and refused, so Move returns false.
    EXPECT_FALSE(actor.Move({-20, 0, 0}, 0.0f, orders.For(1), 1));
    // Order 2 has no answer yet, because it is the one being walked.
    EXPECT_EQ(orders.answers, (std::vector<Answer>{{0, false, MoveFailure::Replaced}, {1, false, MoveFailure::Refused}}));
    EXPECT_TRUE(actor.IsMoving());
    EXPECT_EQ(actor.GetPriority(), 5);
    EXPECT_EQ(actor.GetDestination(), Vec3(0, 0, 20));

    // Disabled: the callback's new order is refused, and each is answered once.
    actor.GetObject().SetActive(false);
    EXPECT_EQ(orders.answers.back(), (Answer{2, false, MoveFailure::Disabled}));
    actor.Move({1, 0, 0}, 0.0f, [&](Actor& a, bool success) {
        orders.answers.push_back({3, success, a.GetLastFailure()});
        a.Move({2, 0, 0}, 0.0f, orders.For(4));
    });
    // Leaves time for a second answer to the same order to show up; the count of 5 then proves one
    // each for orders 0 to 4.
    runtime.Simulate(1.0, 0.02);
    EXPECT_EQ(orders.answers.size(), 5u);
    EXPECT_EQ(orders.answers[3], (Answer{3, false, MoveFailure::Disabled}));
    EXPECT_EQ(orders.answers[4], (Answer{4, false, MoveFailure::Disabled}));
}

// Actors that leave together (a teardown, a wave of guards switched off) leave the rest in the
// order they were enabled; one enabled again comes last, and the player is found whoever is gone.
TEST(ActorRegistry, KeepsTheOrderOfEnablingThroughManyLeavingAtOnce)
{
    Runtime runtime{1};
    std::vector<Actor*> actors;
    for (int i = 0; i < 8; ++i)
        actors.push_back(&runtime.GetScene().CreateObject("A" + std::to_string(i)).AddComponent<Actor>());
    // Set after the actor was enabled, so the registry has to notice a player marked later.
    actors[5]->m_IsPlayer = true;
    const auto names = [&] {
        std::string out;
        // Adds a space after each name, the last included, hence the trailing space in the
        // expected strings.
        for (const Actor* a : runtime.Service<ActorRegistry>().All())
            out += a->GetObject().GetName() + " ";
        return out;
    };
    for (int i : {0, 2, 3, 6})
        actors[i]->GetObject().SetActive(false);
    // actors[7] must not be used from here on; the other pointers stay valid, as their objects are
    // only switched off.
    runtime.GetScene().Destroy(actors[7]->GetObject());
    runtime.Advance(0.02);
    EXPECT_EQ(names(), "A1 A4 A5 ");
    EXPECT_EQ(runtime.Service<ActorRegistry>().GetPlayer(), actors[5]);

    actors[5]->SetEnabled(false);
    EXPECT_EQ(runtime.Service<ActorRegistry>().GetPlayer(), nullptr);
    actors[2]->GetObject().SetActive(true);
    actors[5]->SetEnabled(true);
    // A2 was enabled again before A5, so they follow A4 in that order, and A5 loses its earlier
    // place although only its component was switched.
    EXPECT_EQ(names(), "A1 A4 A2 A5 ");
    EXPECT_EQ(runtime.Service<ActorRegistry>().GetPlayer(), actors[5]);
}

} // namespace
} // namespace vigil
