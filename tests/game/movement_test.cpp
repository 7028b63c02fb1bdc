// Roaming on a small yard: a 20 x 20 floor with its navigation mesh, a guard and markers.
#include "game/GameTypes.h"
#include "game/nodes/MovementNodes.h"
#include "platform/level/LevelLoader.h"
#include "platform/level/PlatformTypes.h"
#include "platform/runtime/Runtime.h"
#include "platform/scripting/Variables.h"

#include <gtest/gtest.h>

#include <string>

namespace vigil::game
{
namespace
{

// Kept apart from the test fixture so that a case in a loop can build a fresh yard for each pass,
// with its globals and guard back at the start.
struct Yard
{
    Runtime runtime{1};
    TypeRegistry registry;
    std::string error;

    // The level text names its components and nodes by type, so both sets of types have to be
    // registered before Load.
    Yard()
    {
        RegisterPlatformTypes(registry);
        RegisterGameTypes(registry);
    }
    // The yard, a guard at the origin whose graph is `instructions`, and a marker at (6, 0, 6).
    bool Load(const std::string& instructions, const std::string& navigation = "")
    {
        // `navigation` goes in right behind the opening brace, so it is either empty or a whole
        // member with its trailing comma. `instructions` is followed by a comma and must not be
        // empty. The floor's centre at -0.5 and height of 1 put its top at y = 0, and its layer 3
        // is the bit 8 in a ground mask. "after" becomes 1 when the sequence gets past the
        // instructions under test.
        const std::string text = R"({)" + navigation + R"("globals": {"after": 0, "failed": 0}, "objects": [
            {"name": "Floor", "position": [0, -0.5, 0], "layer": 3, "components": [{"type": "BoxCollider", "m_Size": [20, 1, 20]}]},
            {"name": "Marker", "position": [6, 0, 6], "components": [{"type": "MoveMarker"}]},
            {"name": "Guard", "components": [{"type": "Actor", "m_Speed": 4}, {"type": "LocalListVariables"},
                {"type": "ScriptTrigger", "m_TriggerEvent": {"type": "EventOnStart"}, "m_Instructions": [)" +
                                 instructions + R"(,
                    {"type": "InstructionSetNumber", "m_Set": {"type": "SetNumberGlobalName", "m_Name": "after"}, "m_From": 1}]}]}]})";
        return LoadLevelText(runtime, text, "yard.json", registry, &error);
    }
    double Global(const std::string& name) { return VariableAsNumber(runtime.Service<GlobalVariables>().Names().Get(name)); }
    // Dereferences what it finds, so it may be called only once Load has succeeded.
    SceneObject& Guard() { return *runtime.GetScene().Find("Guard"); }
    // Leaves two braces open, those of m_Options and of the node. The caller closes them with "}}"
    // and can put more options in front of that. `extra` goes into the node itself and has to
    // begin with a comma.
    static std::string PatrolNode(const std::string& extra)
    {
        return R"({"type": "Patrol", "m_Character": "Guard", "m_StartingPoint": [0, 0, 0], "m_WalkRange": 6,
                   "m_MaxSearchesBeforeFail": 20)" +
               extra + R"(, "m_Options": {"m_OnFail": [
                   {"type": "InstructionSetNumber", "m_Set": {"type": "SetNumberGlobalName", "m_Name": "failed"}, "m_From": 1}]
               )";
    }
};

struct Roaming : ::testing::Test, Yard
{
};

TEST_F(Roaming, APatrolWalksToGroundWithinRange)
{
    ASSERT_TRUE(Load(PatrolNode(R"(, "m_GroundMask": 8)") + "}}")) << error;
    // Ample time: the farthest point in range is about 8.5 units away, some two seconds at speed
    // 4.
    runtime.Simulate(10.0);
    EXPECT_DOUBLE_EQ(Global("after"), 1.0);
    EXPECT_DOUBLE_EQ(Global("failed"), 0.0);
    const Vec3 p = Guard().GetPosition();
    EXPECT_GT(Vec3::Distance(p, {0, 0, 0}), 0.1f); // it went somewhere
    // The range holds for x and z separately: a corner such as (6, 0, 6) is allowed although it
    // lies 8.5 units from the start.
    EXPECT_LE(std::fabs(p.x), 6.01f);
    EXPECT_LE(std::fabs(p.z), 6.01f);
}

TEST(Patrols, WithNoGroundThePatrolEndsAndItsFailureStopsTheSequenceOrNot)
{
    for (const bool cancel : {true, false})
    {
        Yard yard;
        // A mask of 0 matches no layer, so none of the 20 searches can find ground. The failure
        // instructions run in both passes; the option decides only whether the sequence goes on.
        std::string node = Yard::PatrolNode(R"(, "m_GroundMask": 0)");
        node += cancel ? "}}" : R"(, "m_CancelOnFail": false}})";
        ASSERT_TRUE(yard.Load(node)) << yard.error;
        yard.runtime.Simulate(1.0);
        EXPECT_DOUBLE_EQ(yard.Global("failed"), 1.0) << cancel; // a bounded search, then the move fails
        EXPECT_DOUBLE_EQ(yard.Global("after"), cancel ? 0.0 : 1.0) << cancel;
    }
}

TEST_F(Roaming, APatrolThatDoesNotWaitNeverNoticesAFailure)
{
    // A stop distance of 0 keeps the guard walking, so that there is still a move to break off
    // below.
    ASSERT_TRUE(Load(PatrolNode(R"(, "m_GroundMask": 8, "m_StopDistance": 0)") + R"(, "m_WaitToArrive": false}})")) << error;
    // At speed 4 the guard covers 0.2 units in this time, so "after" being set already shows that
    // the patrol did not wait for it.
    runtime.Simulate(0.05);
    EXPECT_DOUBLE_EQ(Global("after"), 1.0); // done right after the order
    ASSERT_TRUE(Guard().GetComponent<Actor>()->IsMoving());
    Guard().GetComponent<Actor>()->Stop(); // the move fails: cancelled
    runtime.Simulate(1.0);
    EXPECT_DOUBLE_EQ(Global("failed"), 0.0);
}

TEST(Patrols, AMoveThatFailsAtOnceIsNoticedOnlyByAPatrolThatWaits)
{
    struct Case
    {
        bool wait;
        double failed, after;
    };
    for (const Case c : {Case{true, 1.0, 0.0}, Case{false, 0.0, 1.0}})
    {
        SCOPED_TRACE(c.wait ? "waits" : "does not wait");
        Yard yard;
        std::string node = Yard::PatrolNode(R"(, "m_GroundMask": 8)");
        node += c.wait ? "}}" : R"(, "m_WaitToArrive": false}})";
        ASSERT_TRUE(yard.Load(node)) << yard.error;
        // Has to come after Load, which creates the guard, and before the first simulated step, in
        // which the patrol starts. The patrol searches around its fixed starting point and so
        // still finds ground; it is the walk that fails.
        yard.Guard().SetPosition({40, 0, 0}); // far off the yard's mesh: the actor refuses the walk as it is ordered
        yard.runtime.Simulate(1.0);
        EXPECT_EQ(yard.Guard().GetComponent<Actor>()->GetLastFailure(), MoveFailure::StartOffMesh);
        EXPECT_DOUBLE_EQ(yard.Global("failed"), c.failed);
        EXPECT_DOUBLE_EQ(yard.Global("after"), c.after); // cancel on fail is set: a noticed failure ends the sequence
    }
}

TEST_F(Roaming, AGuardHighAboveTheGroundFindsNone)
{
    ASSERT_TRUE(Load(PatrolNode(R"(, "m_GroundMask": 8)") + "}}")) << error;
    // The starting point stays at height 0, yet the search fails, because the candidates take
    // their height from the guard.
    Guard().SetPosition({0, 6, 0}); // the floor is more than 5 units below every candidate
    runtime.Simulate(1.0);
    EXPECT_DOUBLE_EQ(Global("failed"), 1.0);
}

TEST_F(Roaming, AWanderStaysNearHome)
{
    ASSERT_TRUE(Load(R"({"type": "InstructionWander", "m_Character": "Guard", "home": [2, 0, 2], "minTravelDistance": 1,
                        "maxTravelDistance": 3})"))
        << error;
    runtime.Simulate(10.0);
    EXPECT_DOUBLE_EQ(Global("after"), 1.0);
    // Measured from home, not from where the guard set out: the largest travel distance of 3 and
    // half a unit of slack.
    EXPECT_LE(Vec3::Distance(Guard().GetPosition(), {2, 0, 2}), 3.5f);
}

TEST_F(Roaming, AWanderWithoutAMeshGoesNowhere)
{
    ASSERT_TRUE(Load(R"({"type": "InstructionWander", "m_Character": "Guard", "home": [5, 0, 5]})",
                     R"("navigation": {"enabled": false}, )"))
        << error;
    runtime.Simulate(2.0);
    // The wander still ends without a mesh and lets the sequence go on.
    EXPECT_DOUBLE_EQ(Global("after"), 1.0);
    EXPECT_LT(Vec3::Distance(Guard().GetPosition(), {0, 0, 0}), 0.01f); // not walked to a made-up point
}

TEST_F(Roaming, ARandomMarkerOfAOneMarkerListIsThatMarker)
{
    ASSERT_TRUE(Load(R"({"type": "InstructionMoveToRandomMarker", "m_Character": "Guard", "waitTime": 0,
                        "m_MarkersList": {"object": "Guard"}})"))
        << error;
    // The level text says only whose list to use. The list is filled here, before the first step,
    // because the instruction picks its marker when the graph runs.
    runtime.GetScene().Find("Guard")->GetComponent<LocalListVariables>()->m_List.Replace(
        {Ref<SceneObject>(runtime.GetScene().Find("Marker"))});
    // The marker is about 8.5 units away and the guard stops 4 short of it, so the walk takes
    // little more than a second.
    runtime.Simulate(6.0);
    EXPECT_LE(Vec3::Distance(Guard().GetPosition(), {6, 0, 6}), 4.1f); // stop distance 4
    EXPECT_GT(Vec3::Distance(Guard().GetPosition(), {0, 0, 0}), 1.0f);
}

} // namespace
} // namespace vigil::game
