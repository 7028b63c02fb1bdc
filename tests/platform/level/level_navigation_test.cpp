/*
 * Loads levels from JSON text and checks which static colliders end up in the navigation mesh,
 * what a failed build reports and how actors walk on the result. The tests go through the
 * fixture's Load, then read its error string or the mesh held by the Navigation service. Two tests
 * also run the simulation and follow a scripted player through the trace; they add their handler
 * before Simulate, because the moves start there.
 */
#include "level_fixture.h"

#include "platform/runtime/Trace.h"
#include "platform/scripting/Actor.h"
#include "platform/scripting/Navigation.h"

#include <string>
#include <vector>

namespace vigil::test
{
namespace
{

class LevelNavigationTest : public LevelTest
{
};

// A 20 x 20 floor first, then `objects` (each a JSON object, comma separated).
std::string FloorAnd(const std::string& objects, const std::string& navigation = "")
{
    // The floor's box is 1 high and centred at y -0.5, so its top lies at y 0 and it spans -10 to
    // 10 in x and z. It is /objects/0, so the first object passed in is /objects/1 in error paths.
    // Both arguments are pasted in as raw text: navigation has to end with a comma, and objects
    // may not be empty, since a comma already stands before it.
    return R"({)" + navigation + R"("objects": [
        {"name": "Floor", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "m_Size": [20, 1, 20]}]},
        )" +
           objects + "]}";
}

TEST_F(LevelNavigationTest, AColliderThatBreaksTheBuildIsNamedWhereTheFileHoldsIt)
{
    const std::string hint =
        " (check its settings and the position, rotation and scale of its object and the object's parents)";
    // The Ramp's vertex 2 has x 3e38 and a scale of 10, so 3e39, past the largest float of about
    // 3.4e38. The Sheet's two scales are finite alone, but 1e30 * 1e20 is not in a float, and even
    // its vertex 0 fails because 0 times infinity is not a number. The Crate's width is again 3e38
    // * 10, and the Ball's radius of 0 breaks the rule of half extents > 0.
    struct Case
    {
        const char* name;
        std::string text;
        // Paths count from 0 and include what is not at fault: the Ramp's MoveMarker is component
        // 0, so its collider is component 1.
        std::string message;
    };
    // A level file refuses numbers beyond a float, so what is not finite comes from scales that
    // multiply finite numbers past the largest float.
    const Case cases[] = {
        {"a mesh vertex out of range, after another component",
         FloorAnd(R"({"name": "Ramp", "scale": [10, 1, 1], "components": [{"type": "MoveMarker"}, {"type": "MeshCollider",
             "m_Vertices": [[0, 0, 0], [0, 0, 1], [3e38, 0, 1], [0.1, 0, 0]], "m_Indices": [0, 1, 2, 0, 2, 3]}]})"),
         "nav.json: /objects/1 (Ramp)/components/1: the MeshCollider of \"Ramp\" cannot be part of the navigation "
         "mesh: vertex 2 is not finite" +
             hint},
        {"a mesh fine in itself, scaled beyond float by its parent",
         FloorAnd(R"({"name": "Huge", "scale": [1e30, 1, 1]},
             {"name": "Sheet", "parent": "Huge", "scale": [1e20, 1, 1], "components": [{"type": "MeshCollider",
                 "m_Vertices": [[0, 0, 0], [0, 0, 1], [1, 0, 1]], "m_Indices": [0, 1, 2]}]})"),
         "nav.json: /objects/2 (Sheet)/components/0: the MeshCollider of \"Sheet\" cannot be part of the navigation "
         "mesh: vertex 0 is not finite" +
             hint},
        {"a box too large for a float",
         FloorAnd(R"({"name": "Wall"}, {"name": "Crate", "position": [3, 0.5, 3], "scale": [10, 1, 1], "components": [
             {"type": "BoxCollider", "m_Size": [3e38, 1, 1]}]})"),
         "nav.json: /objects/2 (Crate)/components/0: the BoxCollider of \"Crate\" cannot be part of the navigation "
         "mesh: its solid box needs a finite center, half extents > 0 and a non-zero rotation" +
             hint},
        {"a ball of no size", FloorAnd(R"({"name": "Ball", "position": [3, 0.5, 3], "components": [
             {"type": "SphereCollider", "m_Radius": 0}]})"),
         "nav.json: /objects/1 (Ball)/components/0: the SphereCollider of \"Ball\" cannot be part of the navigation "
         "mesh: its solid box needs a finite center, half extents > 0 and a non-zero rotation" +
             hint},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(Load(c.text, "nav.json"));
        EXPECT_EQ(error, c.message);
        // The cases share one runtime, so a failed load has to leave nothing for the next one: not
        // even the valid Floor stays in the scene.
        EXPECT_EQ(runtime.GetScene().GetObjectCount(), 0u);
        EXPECT_EQ(runtime.Service<Navigation>().GetMesh(), nullptr);
    }
}

TEST_F(LevelNavigationTest, AProblemOfTheWholeLevelSaysSoAndWhatToCheck)
{
    const std::string floorHint =
        "; this concerns the whole level: is there a floor among its static colliders (enabled, not "
        "triggers, "
        "on active objects, not part of a PhysicsBody and not carried by an Actor)?";
    const std::string offHint = " (\"navigation\": {\"enabled\": false} loads the level without one)";
    const std::string cannot = "the navigation mesh could not be built from the static colliders: ";
    // The Pebble is 0.1 across, twice its radius, and so smaller than one cell. The player's 20 x
    // 20 box would be wide enough, but the Actor beside it keeps it out of the mesh.
    const std::string noExtent = "the geometry has no extent along x or z: all of it is less than one cell "
                                 "(cellSize 0.25) across, too "
                                 "small to stand on";
    // The floor was meant to be static, but went on the player: only a pebble is left.
    const std::string floorOnThePlayer =
        R"({"name": "Pebble", "components": [{"type": "SphereCollider", "m_Radius": 0.05}]},
        {"name": "Player", "components": [{"type": "Actor", "m_IsPlayer": true}, {"type": "BoxCollider", "m_Size": [20, 1, 20]}]})";
    struct Case
    {
        const char* name;
        std::string text;
        std::string message;
    };
    // The counts in the last case come from cells of 0.25: the floor starts at x -10 and the
    // Beacon's box ends at 5000.5, so 5010.5 / 0.25 gives 20042, and the floor's 20 units in z
    // give 80. It has a floor, so floorHint is left out.
    const Case cases[] = {
        {"no floor, no settings", "{\"objects\": [" + floorOnThePlayer + "]}",
         "nav.json: " + cannot + noExtent + floorHint + offHint},
        {"no floor, settings given",
         "{\"navigation\": {\"agentRadius\": 0.3}, \"objects\": [" + floorOnThePlayer + "]}",
         "nav.json: /navigation: " + cannot + noExtent + floorHint + offHint},
        {"a level too wide for the default cells",
         FloorAnd(R"({"name": "Beacon", "position": [5000, 0, 0], "components": [{"type": "BoxCollider"}]})"),
         "nav.json: " + cannot +
             "the level is 20042 x 80 x 36 cells; the limit is 4096 along x and z and 8000 along y: raise "
             "cellSize or cellHeight under \"navigation\"" +
             offHint},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(Load(c.text, "nav.json"));
        EXPECT_EQ(error, c.message);
    }
}

TEST_F(LevelNavigationTest, AMeshColliderSkipsWhatNoGoodTriangleUses)
{
    // Vertex 4 is far out (beyond float once scaled), but no triangle names it; the last triangle names
    // a vertex that does not exist. The physics world skips both too, so the level loads.
    ASSERT_TRUE(Load(R"({"objects": [{"name": "Floor", "scale": [2, 1, 1], "components": [{"type": "MeshCollider",
        "m_Vertices": [[-5, 0, -10], [-5, 0, 10], [5, 0, 10], [5, 0, -10], [3e38, 0, 0]],
        "m_Indices": [0, 1, 2, 0, 2, 3, 0, 9, 1]}]}]})"))
        << error;
    const NavMesh* mesh = runtime.Service<Navigation>().GetMesh();
    ASSERT_NE(mesh, nullptr);
    EXPECT_TRUE(mesh->IsOnMesh({0, 0, 0}));
    // The corners at x 5 lie at 10 under the scale of 2. Had vertex 4 counted, the bound would be
    // far beyond the 0.5 of slack.
    EXPECT_LT(mesh->GetBoundsMax().x, 10.5f);
}

// The Actor component decides, enabled or not, and its effect reaches child objects: the Lantern's
// box touches the floor at (5, 0, -5), yet the mesh stays open there.
TEST_F(LevelNavigationTest, WhatAnActorCarriesIsNoObstacle)
{
    // The player's capsule has no PhysicsBody, the guard carries a lantern with a collider of its own
    // and the statue's actor is switched off; the crate is a plain obstacle.
    ASSERT_TRUE(Load(FloorAnd(R"(
        {"name": "Player", "position": [-5, 0, -5], "components": [{"type": "Actor", "m_IsPlayer": true},
            {"type": "CapsuleCollider", "m_Center": [0, 1, 0], "m_Radius": 0.8, "m_Height": 3}]},
        {"name": "Guard", "position": [5, 0, -5], "components": [{"type": "Actor"}]},
        {"name": "Lantern", "parent": "Guard", "position": [0, 1, 0], "components": [
            {"type": "BoxCollider", "m_Size": [2, 2, 2]}]},
        {"name": "Statue", "position": [-5, 0, 5], "components": [{"type": "Actor", "enabled": false},
            {"type": "BoxCollider", "m_Size": [2, 4, 2], "m_Center": [0, 2, 0]}]},
        {"name": "Crate", "position": [5, 1, 5], "components": [{"type": "BoxCollider", "m_Size": [2, 2, 2]}]})")))
        << error;
    const NavMesh* mesh = runtime.Service<Navigation>().GetMesh();
    ASSERT_NE(mesh, nullptr);
    struct Case
    {
        const char* name;
        Vec3 point;
        bool onMesh;
    };
    // The Crate is the counterpart: it covers x and z from 4 to 6. Without it the test would also
    // pass if obstacles were never baked in at all.
    const Case cases[] = {
        {"under the player", {-5, 0, -5}, true},
        {"under the guard's lantern", {5, 0, -5}, true},
        {"under the statue", {-5, 0, 5}, true},
        {"under the crate", {5, 0, 5}, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(mesh->IsOnMesh(c.point), c.onMesh);
    }
}

TEST_F(LevelNavigationTest, APlayerWithACapsuleWalksWhereItIsSentAndAFailedMoveSaysWhy)
{
    // As a new level's player often is: a collider, no PhysicsBody, standing on the floor.
    ASSERT_TRUE(Load(FloorAnd(R"(
        {"name": "Marker", "position": [6, 0, 6], "components": [{"type": "MoveMarker", "m_StopDistance": 0.1}]},
        {"name": "Player", "position": [-6, 0, -6], "components": [
            {"type": "Actor", "m_IsPlayer": true, "m_Speed": 5},
            {"type": "CapsuleCollider", "m_Center": [0, 1, 0]},
            {"type": "ScriptTrigger", "m_TriggerEvent": {"type": "EventOnStart"}, "m_Instructions": [
                {"type": "InstructionActorMoveToMarker", "m_Marker": "Marker"},
                {"type": "InstructionActorMoveTo", "m_Location": [40, 0, 0]}]}]})")))
        << error;
    std::vector<TraceEntry> moves;
    runtime.Service<Trace>().EventRecord.Add(
        [&](const TraceEntry& e)
        {
            if (e.event == "EventArrive" || e.event == "EventMoveFail") moves.push_back(e);
        });
    // The marker is about 17 units away, some 3.4 s at speed 5, so 5 s leave time to arrive and to
    // try the second move. That one aims at x 40, past the floor's edge at 10.
    runtime.Simulate(5.0, 1.0 / 60.0);
    ExpectNear(Find("Player")->GetPosition(), {6, 0, 6}, 0.2f);
    ASSERT_EQ(moves.size(), 2u);
    EXPECT_EQ(moves[0].event, "EventArrive");
    EXPECT_EQ(moves[1].event, "EventMoveFail");
    ASSERT_EQ(moves[1].fields.size(), 4u);
    EXPECT_EQ(moves[1].fields[3], (std::pair<std::string, TraceValue>{
                                      "reason", std::string("destination off the navigation mesh")}));
}

TEST_F(LevelNavigationTest, AWalkToAMarkerDestroyedOnTheWayFailsAndTheScriptGoesOn)
{
    ASSERT_TRUE(Load(FloorAnd(R"(
        {"name": "Marker", "position": [6, 0, 6], "components": [{"type": "MoveMarker"}]},
        {"name": "Player", "position": [-6, 0, -6], "components": [
            {"type": "Actor", "m_IsPlayer": true, "m_Speed": 5},
            {"type": "ScriptTrigger", "m_TriggerEvent": {"type": "EventOnStart"}, "m_Instructions": [
                {"type": "InstructionActorMoveToMarker", "m_Marker": "Marker"},
                {"type": "InstructionDebugLog", "m_Message": "walked"}]}]})")))
        << error;
    std::vector<std::string> events;
    runtime.Service<Trace>().EventRecord.Add([&](const TraceEntry& e) {
        // The last field holds the reason of a failed move and the message of a log entry.
        // std::get throws if that field is not text, so the order of the fields matters here.
        if (e.event == "EventMoveFail")
            events.push_back(std::get<std::string>(e.fields.back().second));
        else if (e.event == "EventArrive")
            events.push_back(e.event);
        else if (e.event == "Log")
            events.push_back(e.object + ": " + std::get<std::string>(e.fields.back().second));
    });
    // Half a second at speed 5 covers about 2.5 of the 17 units, so the marker goes while the
    // player is still walking.
    runtime.Simulate(0.5, 1.0 / 60.0);
    runtime.GetScene().Destroy(*Find("Marker"));
    runtime.Simulate(3.0, 1.0 / 60.0);
    EXPECT_EQ(events, (std::vector<std::string>{"marker destroyed", "Player: walked"}));
    EXPECT_FALSE(Find("Player")->GetComponent<Actor>()->IsMoving());
}

// Having no static collider is no error: Load succeeds and GetMesh gives null. The Pebble level
// above differs, as it has one static collider that is too small, and fails.
TEST_F(LevelNavigationTest, ALevelWhoseOnlyCollidersAreActorsHasNoMeshAndLoads)
{
    // Were the player's collider baked in, the level would not load: its box alone is too small to walk on.
    ASSERT_TRUE(Load(R"({"objects": [{"name": "Player", "components": [{"type": "Actor", "m_IsPlayer": true},
        {"type": "BoxCollider", "m_Size": [1, 2, 1]}]}]})"))
        << error;
    EXPECT_EQ(runtime.Service<Navigation>().GetMesh(), nullptr);
}

} // namespace
} // namespace vigil::test
