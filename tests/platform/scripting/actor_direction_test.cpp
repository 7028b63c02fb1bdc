// Direction moves: a velocity in world, self or camera space, stopping on zero, weighed against walks.
#include "platform/camera/Camera.h"
#include "platform/runtime/Runtime.h"
#include "platform/runtime/Trace.h"
#include "platform/scripting/Actor.h"
#include "platform/scripting/Navigation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vigil
{
namespace
{

struct DirectionMotion : testing::Test
{
    Runtime runtime{1};
    SceneObject& body = runtime.GetScene().CreateObject("Walker");
    Actor& actor = body.AddConfiguredComponent<Actor>([](Actor& a) { a.m_AngularSpeed = 100000.0f; });

};

TEST_F(DirectionMotion, MovesByTheVelocityInItsSpaceFacingTheWayItGoes)
{
    struct Case
    {
        const char* what;
        Space space;
        float actorYaw;
        float cameraYaw; // no camera when negative
        Vec3 velocity;
        Vec3 expected; // after one second
    };
    // Yaw 90 turns +z into +x and +x into -z, so forward {0, 0, 2} becomes {2, 0, 0} and right {2,
    // 0, 0} becomes {0, 0, -2}. Height is dropped, not turned into speed: {3, 5, 0} covers 3
    // units, not the full length of the vector.
    const std::vector<Case> cases = {
        {"world", Space::World, 90.0f, -1.0f, {0, 0, 2}, {0, 0, 2}},
        {"world ignores height", Space::World, 0.0f, -1.0f, {3, 5, 0}, {3, 0, 0}},
        {"self turned right", Space::Self, 90.0f, -1.0f, {0, 0, 2}, {2, 0, 0}},
        {"camera turned right: up is +x", Space::Camera, 0.0f, 90.0f, {0, 0, 2}, {2, 0, 0}},
        {"camera turned right: right is -z", Space::Camera, 0.0f, 90.0f, {2, 0, 0}, {0, 0, -2}},
        {"camera unturned", Space::Camera, 0.0f, 0.0f, {0, 0, 2}, {0, 0, 2}},
        {"no camera reads as world", Space::Camera, 0.0f, -1.0f, {0, 0, 2}, {0, 0, 2}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A fresh runtime for each case keeps the tagged camera of an earlier row out of the last
        // one, which has to run with no camera at all.
        Runtime local{1};
        SceneObject& walker = local.GetScene().CreateObject("Walker");
        Actor& a = walker.AddConfiguredComponent<Actor>([](Actor& x) { x.m_AngularSpeed = 100000.0f; });
        walker.SetRotation(Quat::Euler(0.0f, c.actorYaw, 0.0f));
        if (c.cameraYaw >= 0.0f)
        {
            SceneObject& camera = local.GetScene().CreateObject("Eye");
            camera.SetTag("MainCamera");
            camera.AddComponent<Camera>();
            // A pitch of 40 must not shorten or lift the move: the expected distance stays 2 and y
            // stays 0.
            camera.SetRotation(Quat::Euler(40.0f, c.cameraYaw, 0.0f));
        }
        a.MoveToDirection(c.velocity, c.space);
        local.Simulate(1.0, 0.1);
        const Vec3 p = walker.GetPosition();
        EXPECT_NEAR(p.x, c.expected.x, 1e-3f);
        EXPECT_NEAR(p.y, c.expected.y, 1e-3f);
        EXPECT_NEAR(p.z, c.expected.z, 1e-3f);
        const Vec3 facing = walker.GetForward();
        const Vec3 want = c.expected.Normalized();
        EXPECT_NEAR(Vec3::Dot(facing, want), 1.0f, 1e-3f);
    }
}

TEST_F(DirectionMotion, ZeroStopsItAndTheTraceShowsStartTurnAndStop)
{
    std::vector<std::string> seen;
    runtime.Service<Trace>().EventRecord.Add([&](const TraceEntry& e) {
        // The fields are read by position: x and z of the unit direction, then the speed, so {3,
        // 0, 0} gives "1,0 3". The cast to int cuts off fractions, so a line for the small turn
        // would show up as an extra "0,0 1".
        if (e.event == "EventMoveDirection")
            seen.push_back(std::to_string(int(std::get<double>(e.fields[0].second))) + "," +
                           std::to_string(int(std::get<double>(e.fields[1].second))) + " " +
                           std::to_string(int(std::get<double>(e.fields[2].second))));
    });
    actor.MoveToDirection({0, 0, 1}, Space::World);
    actor.MoveToDirection({0.01f, 0, 1}, Space::World); // a small turn is not worth a line
    runtime.Simulate(1.0, 0.1);
    actor.MoveToDirection({3, 0, 0}, Space::World);
    runtime.Advance(0.1);
    actor.MoveToDirection({}, Space::World);
    const Vec3 stopped = body.GetPosition();
    runtime.Simulate(1.0, 0.1);
    EXPECT_FALSE(actor.IsMovingToDirection());
    EXPECT_NEAR(Vec3::Distance(body.GetPosition(), stopped), 0.0f, 1e-6f);
    EXPECT_EQ(seen, (std::vector<std::string>{"0,1 1", "1,0 3", "0,0 0"}));
}

TEST_F(DirectionMotion, ReplacesAWalkOfNoHigherPriorityWhichFailsOnceAndYieldsToAHigherOne)
{
    struct Case
    {
        const char* what;
        int walkPriority;
        int steerPriority;
        bool replaced;
    };
    // Steering replaces a walk when its priority is at least as high: 2 against 2 wins, 1 against
    // 3 loses.
    const std::vector<Case> cases = {
        {"lower", 0, 1, true},
        {"equal", 2, 2, true},
        {"higher", 3, 1, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The cases share one actor, so the position goes back to the origin here and the running
        // order is ended at the bottom of the loop.
        body.SetPosition({});
        int calls = 0;
        bool succeeded = true;
        ASSERT_TRUE(actor.Move({0, 0, 10}, 0.1f, [&](Actor&, bool success) {
            ++calls;
            succeeded = success;
        }, c.walkPriority));
        actor.MoveToDirection({5, 0, 0}, Space::World, c.steerPriority);
        runtime.Simulate(1.0, 0.1);
        EXPECT_EQ(actor.IsMovingToDirection(), c.replaced);
        EXPECT_EQ(actor.IsMoving(), !c.replaced);
        if (c.replaced)
        {
            EXPECT_EQ(calls, 1);
            EXPECT_FALSE(succeeded);
            EXPECT_EQ(actor.GetLastFailure(), MoveFailure::Replaced);
            EXPECT_NEAR(body.GetPosition().x, 5.0f, 1e-3f);
        }
        else
        {
            // The walk runs along z and the steering along x, so x still at 0 shows that the
            // refused velocity added nothing.
            EXPECT_EQ(calls, 0);
            EXPECT_NEAR(body.GetPosition().x, 0.0f, 1e-3f);
        }
        // In the higher case the walk is still running and this stop gives it its one answer,
        // taking calls from 0 to 1. It also has to come before the end of the loop body, because
        // the callback refers to locals that go away there.
        actor.Stop();
        EXPECT_EQ(calls, 1); // the callback is never called again
    }
}

TEST_F(DirectionMotion, AWalkOfLowerPriorityIsRefusedWhileSteeringAndAHigherOneTakesOver)
{
    actor.MoveToDirection({1, 0, 0}, Space::World, 2);
    EXPECT_FALSE(actor.Move({0, 0, 5}, 0.1f, {}, 1));
    EXPECT_EQ(actor.GetLastFailure(), MoveFailure::Refused);
    EXPECT_TRUE(actor.IsMovingToDirection());
    // An equal priority is enough to take over, 2 against 2.
    EXPECT_TRUE(actor.Move({0, 0, 5}, 0.1f, {}, 2));
    EXPECT_FALSE(actor.IsMovingToDirection());
}

TEST_F(DirectionMotion, StaysOnTheNavigationMesh)
{
    NavMeshSource source;
    source.AddTriangle({-5, 0, -5}, {-5, 0, 5}, {5, 0, 5});
    source.AddTriangle({-5, 0, -5}, {5, 0, 5}, {5, 0, -5});
    std::string error;
    auto mesh = NavMesh::Build(source, NavMeshSettings{}, &error);
    ASSERT_NE(mesh, nullptr) << error;
    runtime.Service<Navigation>().SetMesh(std::move(mesh));
    actor.MoveToDirection({4, 0, 0}, Space::World);
    // At 4 units a second this would be 16 units of travel, far past the edge at 5, so the end
    // position is set by the mesh and not by the time.
    runtime.Simulate(4.0, 0.1);
    const Vec3 p = body.GetPosition();
    EXPECT_GT(p.x, 4.0f);  // it went the whole way to the edge
    EXPECT_LT(p.x, 5.01f); // and no farther
    EXPECT_TRUE(runtime.Service<Navigation>().GetMesh()->IsOnMesh(p));
}

} // namespace
} // namespace vigil
