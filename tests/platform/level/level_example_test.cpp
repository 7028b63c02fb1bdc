// The example level of docs/level-format.md, copied verbatim: it must load and play as described.
#include "level_fixture.h"

#include "platform/scripting/Actor.h"
#include "platform/scripting/Navigation.h"
#include "platform/scripting/Variables.h"

#include <cmath>

namespace vigil::test
{
namespace
{

// The text keeps its // comments, so the loader has to accept them. The floor is 1 high and
// centred at y -0.5, which puts its top at 0, where the actors stand. The wall spans x from -6 to
// 6 and z from -0.25 to 0.25, right across the straight line from the player at z -6 to Marker1 at
// z 6. Marker positions are relative to Route.
constexpr const char* EXAMPLE = R"json({
    // A guard room: a floor, a wall across it, the player walking a route of two markers round the
    // wall, and a guard who grows more suspicious every two seconds.
    "globals": {
        "alarm": 0,
        "routeDone": 0
    },
    "navigation": {"agentRadius": 0.3},
    "objects": [
        {
            "name": "Floor",
            "position": [0, -0.5, 0],
            "components": [{"type": "BoxCollider", "m_Size": [20, 1, 20]}]
        },
        {
            "name": "Wall",
            "position": [0, 1.5, 0],
            "layer": 8,
            "components": [{"type": "BoxCollider", "m_Size": [12, 3, 0.5]}]
        },
        {"name": "Route", "position": [0, 0, 6]},
        {
            "name": "Marker1",
            "parent": "Route",
            "components": [{"type": "MoveMarker", "m_StopDistance": 0.25}]
        },
        {
            "name": "Marker2",
            "parent": "Route",
            "position": [7, 0, 0],
            "components": [{"type": "MoveMarker", "m_StopDistance": 0.25}]
        },
        {
            "name": "Player",
            "tag": "Player",
            "position": [0, 0, -6],
            "components": [
                {"type": "Actor", "m_IsPlayer": true, "m_Speed": 5},
                {
                    "type": "ScriptTrigger",
                    "m_TriggerEvent": {"type": "EventOnStart"},
                    "m_Instructions": [
                        {"type": "InstructionActorMoveToMarker", "m_Marker": "Marker1"},
                        {"type": "InstructionActorMoveToMarker", "m_Marker": "Marker2"},
                        {
                            "type": "InstructionSetNumber",
                            "m_Set": {"type": "SetNumberGlobalName", "m_Name": "routeDone"},
                            "m_From": 1
                        },
                        {"type": "InstructionDebugLog", "m_Message": "Route walked"}
                    ]
                }
            ]
        },
        {
            "name": "Guard",
            "tag": "Enemy",
            "position": [6, 0, -6],
            "rotation": [0, -90, 0],
            "components": [
                {"type": "Actor", "m_Speed": 3},
                {"type": "LocalNameVariables", "m_Variables": {"suspicion": 0}},
                {
                    // Every two seconds, while the alarm is below 3: raise it and the guard's suspicion.
                    "type": "ScriptTrigger",
                    "m_TriggerEvent": {"type": "EventOnInterval", "m_Interval": 2},
                    "m_Conditions": [
                        {
                            "type": "ConditionCompareNumber",
                            "m_Value": {"type": "GetDecimalGlobalName", "m_Name": "alarm"},
                            "m_Comparison": {"m_Comparison": "Less", "m_CompareTo": 3}
                        }
                    ],
                    "m_Instructions": [
                        {
                            "type": "InstructionAddNumber",
                            "m_Set": {"type": "SetNumberGlobalName", "m_Name": "alarm"},
                            "m_Value": 1
                        },
                        {
                            "type": "InstructionAddNumber",
                            "m_Set": {"type": "SetNumberLocalName", "m_Object": "@self", "m_Name": "suspicion"},
                            "m_Value": 0.5
                        }
                    ]
                }
            ]
        }
    ]
}
)json";

class ExampleLevelTest : public LevelTest
{
};

// Loads the example and plays ten seconds of it, then checks what both graphs have done: the
// player's, which runs once from the start, and the guard's, which repeats on an interval.
TEST_F(ExampleLevelTest, LoadsAndPlays)
{
    RecordingLogSink log;
    // The sink is set before the load, so messages from loading are recorded along with those from
    // play.
    runtime.GetLog().SetSink(&log);
    ASSERT_TRUE(Load(EXAMPLE, "guard-room.json")) << error;
    // Floor, Wall, Route, the two markers, Player and Guard.
    EXPECT_EQ(runtime.GetScene().GetObjectCount(), 7u);
    // The moves to the markers need a mesh. The example changes only the agent's radius and leaves
    // navigation on.
    ASSERT_NE(runtime.Service<Navigation>().GetMesh(), nullptr);
    SceneObject* player = Find("Player");
    SceneObject* guard = Find("Guard");
    SceneObject* marker2 = Find("Marker2");
    // The three are dereferenced below, so the test must stop here if one is not found.
    ASSERT_TRUE(player && guard && marker2);
    EXPECT_EQ(FindPlayer(runtime), player);
    // Parent and local position add up: (0, 0, 6) + (7, 0, 0).
    ExpectNear(marker2->GetPosition(), Vec3{7, 0, 6});

    // Ten seconds of play. The player walks round the wall, never through it.
    bool crossedWall = false;
    // 600 frames of 1/60 s make the ten seconds.
    for (int frame = 0; frame < 600; ++frame)
    {
        runtime.Advance(1.0 / 60.0);
        const Vec3 p = player->GetPosition();
        // The wall's footprint, taken from its size of 12 by 0.5 about the origin. It is tested
        // after each frame, since the final position alone would not show a walk through the wall.
        // Once set, the flag stays set.
        crossedWall = crossedWall || (std::fabs(p.x) < 6.0f && std::fabs(p.z) < 0.25f);
    }
    EXPECT_FALSE(crossedWall);
    // Marker2 lets the player stop 0.25 short of it; the limit leaves 0.1 to spare.
    EXPECT_LT(Vec3::Distance(player->GetPosition(), marker2->GetPosition()), 0.35f);

    VariableSet& globals = runtime.Service<GlobalVariables>().Names();
    // The instruction setting routeDone comes after both moves, so the value 1 shows that the list
    // got past them. The log message follows as its last step.
    EXPECT_EQ(globals.Get("routeDone"), VariableValue(1.0));
    EXPECT_TRUE(log.Contains("Route walked"));
    // The guard's graph ran at 2, 4 and 6 seconds; from then on its condition fails.
    EXPECT_EQ(globals.Get("alarm"), VariableValue(3.0));
    // Three runs of 0.5 each. The graph names its target "@self", which must lead to the variables
    // on Guard, the object holding the trigger.
    EXPECT_EQ(guard->GetComponent<LocalNameVariables>()->m_Variables.Get("suspicion"), VariableValue(1.5));
    // The log belongs to this function and the runtime to the fixture, which outlives it. Left in
    // place, the sink would point at a destroyed object during teardown.
    runtime.GetLog().SetSink(nullptr);
}

} // namespace
} // namespace vigil::test
