#include "platform/runtime/Runtime.h"
#include "platform/runtime/Trace.h"
#include "platform/scripting/Actor.h"
#include "platform/scripting/Navigation.h"

#include <gtest/gtest.h>

namespace vigil
{
namespace
{

Task Walk(Actor& actor, Vec3 to, float stop, MoveResult* result, bool* done)
{
    co_await actor.MoveTo(to, stop, 0.0f, result);
    *done = true;
}

struct ActorMotion : testing::Test
{
    Runtime runtime{1};
    SceneObject& body = runtime.GetScene().CreateObject("Walker");
    Actor& actor = body.AddConfiguredComponent<Actor>([](Actor& a) { a.m_Speed = 4.0f; });

    // A 20 x 20 floor with a tall box in the middle, and a separate island far away.
    void BuildNavigation()
    {
        NavMeshSource source;
        const auto floor = [&](float x0, float z0, float x1, float z1) {
            source.AddTriangle({x0, 0, z0}, {x0, 0, z1}, {x1, 0, z1});
            source.AddTriangle({x0, 0, z0}, {x1, 0, z1}, {x1, 0, z0});
        };
        floor(-10, -10, 10, 10);
        floor(30, -5, 40, 5);
        source.AddBox({0, 1.5f, 0}, {2, 1.5f, 2});
        std::string error;
        auto mesh = NavMesh::Build(source, NavMeshSettings{}, &error);
        ASSERT_NE(mesh, nullptr) << error;
        runtime.Service<Navigation>().SetMesh(std::move(mesh));
    }
};

TEST_F(ActorMotion, WalksAroundAnObstacleAlongTheNavMeshAndArrives)
{
    BuildNavigation();
    body.SetPosition({0, 0, -8});
    MoveResult result = MoveResult::None;
    bool done = false;
    runtime.GetRoutines().Start(Walk(actor, {0, 0, 8}, 0.1f, &result, &done));
    ASSERT_TRUE(actor.IsMoving());
    EXPECT_GT(actor.GetPath().size(), 2u); // a detour, not a straight line
    double maxTime = 10.0;
    while (!done && maxTime > 0)
    {
        runtime.Advance(0.02);
        maxTime -= 0.02;
        const Vec3 p = body.GetPosition();
        EXPECT_FALSE(std::fabs(p.x) < 1.9f && std::fabs(p.z) < 1.9f) << "walked through the box at " << p.x << ", " << p.z;
    }
    ASSERT_TRUE(done);
    EXPECT_EQ(result, MoveResult::Arrived);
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
            actor.StopMoving();
            runtime.Advance(0.02); // lets the walk end while `result` and `done` still exist
            EXPECT_TRUE(done);
            continue;
        }
        EXPECT_TRUE(done);
        EXPECT_EQ(result, MoveResult::NoPath);
        ASSERT_EQ(failures.size(), 1u);
        EXPECT_EQ(failures[0].object, "Walker");
        // The destination first, as it always was, then the reason.
        const std::vector<std::pair<std::string, TraceValue>> fields = {{"x", double(c.to.x)},
                                                                          {"y", double(c.to.y)},
                                                                          {"z", double(c.to.z)},
                                                                          {"reason", std::string(c.reason)}};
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
    EXPECT_NEAR(body.GetPosition().x, 2.0f, 1e-3f);
    EXPECT_NEAR(body.GetForward().x, 1.0f, 1e-3f); // turned to face the way it walks
    runtime.GetRoutines().Start(Walk(actor, {2, 0, 4}, 1.0f, &second, &secondDone));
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
    EXPECT_NEAR(body.GetPosition().x, 4.0f, 1e-3f);
}

TEST_F(ActorMotion, ThePlayerIsTheFirstEnabledPlayerActor)
{
    EXPECT_EQ(FindPlayer(runtime), nullptr);
    SceneObject& hero = runtime.GetScene().CreateObject("Hero");
    hero.AddConfiguredComponent<Actor>([](Actor& a) { a.m_IsPlayer = true; });
    EXPECT_EQ(FindPlayer(runtime), &hero);
    hero.SetActive(false);
    EXPECT_EQ(FindPlayer(runtime), nullptr);
}

} // namespace
} // namespace vigil
