/*
 * Loads broken levels and checks the exact message of each, and that a failed load leaves the
 * scene, global variables, navigation and actors as they were. Cases builds the table: GuardWith
 * and Trigger wrap a fragment of JSON into a whole level, and Add appends a row whose message is
 * also its label. One test runs all the rows on a single runtime, so whatever one row left behind
 * would fail the checks of that row and of those after it. Two further tests cover escaped key
 * names and a level whose navigation mesh can't be built.
 */
#include "level_fixture.h"

#include "platform/scripting/Actor.h"
#include "platform/scripting/Navigation.h"
#include "platform/scripting/Variables.h"

#include <string>
#include <vector>

namespace vigil::test
{
namespace
{

// One row of the table. The message is compared whole, so it includes the file name bad.json and
// the full path to the fault.
struct BrokenLevel
{
    std::string what;
    std::string text;
    std::string message;
};

// A level of one object, Guard, with one component (its JSON object).
std::string GuardWith(const std::string& component)
{
    // Guard is object 0 and the component its component 0, so these messages start at /objects/0
    // (Guard)/components/0. The 46 characters before the component also count in the column
    // numbers expected of parse errors.
    return R"({"objects": [{"name": "Guard", "components": [)" + component + "]}]}";
}

// Puts the instruction at m_Instructions/0 of a ScriptTrigger, the place that the prefix "at" in
// Cases spells out. The text must bring its own braces.
std::string Trigger(const std::string& instruction)
{
    return GuardWith(R"({"type": "ScriptTrigger", "m_Instructions": [)" + instruction + "]}");
}

void Add(std::vector<BrokenLevel>& all, std::string text, std::string message)
{
    // The message is copied twice on purpose: members are initialized from left to right, so
    // moving it into the label would leave the expected message with a moved-from string.
    all.push_back({message, std::move(text), message});
}

// The rows go from the file as a whole down to objects, components and fields, then to the nodes
// inside a trigger, numbers too large to hold and clashing save ids. Each has one fault, because a
// load reports a single message.
std::vector<BrokenLevel> Cases()
{
    std::vector<BrokenLevel> all = {
        {"syntax", "{\"objects\": [\n  {\"name\": \"A\",}\n]}",
         "bad.json: line 2, column 16: syntax error while parsing object key - unexpected '}'; expected "
         "string literal"},
        {"empty file", "",
         "bad.json: line 1, column 1: syntax error while parsing value - unexpected end of input; "
         "expected '[', '{', or a literal"},
        {"top level not an object", "[]",
         "bad.json: expected an object with \"objects\", found an empty array"},
        {"unknown top-level key, close", R"({"objetcs": []})",
         "bad.json: /objetcs: unknown key \"objetcs\", did you mean \"objects\"?"},
        {"unknown top-level key", R"({"lights": []})",
         "bad.json: /lights: unknown key \"lights\" (known keys: objects, globals, navigation, screen, wallClock, timeline, audioClips, materials, ... (15 in all))"},
        {"duplicate key", R"({"objects": [{"name": "A"}, {"name": "B", "tag": "x", "name": "C"}]})",
         "bad.json: /objects/1 (B): the key \"name\" appears twice"},
        {"objects not an array", R"({"objects": {"name": "A"}})",
         "bad.json: /objects: expected an array of objects, found an object"},
        {"object not an object", R"({"objects": ["A"]})",
         "bad.json: /objects/0: expected an object, found a string"},
        {"missing name", R"({"objects": [{"tag": "Enemy"}]})", "bad.json: /objects/0: missing \"name\""},
        {"name written last", R"({"objects": [{"components": [{"type": "Actor", "m_Speed": "x"}], "name": "Late"}]})",
         "bad.json: /objects/0 (Late)/components/0/m_Speed: expected a number, found a string"},
        {"name not a string", R"({"objects": [{"name": 3}]})",
         "bad.json: /objects/0/name: expected a string, found a number"},
        {"empty name", R"({"objects": [{"name": ""}]})",
         "bad.json: /objects/0/name: an object's name may not be empty"},
        {"duplicate name", R"({"objects": [{"name": "Wall"}, {"name": "Door"}, {"name": "Wall"}]})",
         "bad.json: /objects/2 (Wall)/name: another object is already named \"Wall\" (/objects/0)"},
        {"unknown object key", R"({"objects": [{"name": "A", "positon": [0, 0, 0]}]})",
         "bad.json: /objects/0 (A)/positon: unknown key \"positon\", did you mean \"position\"?"},
        {"position too short", R"({"objects": [{"name": "A", "position": [1, 2]}]})",
         "bad.json: /objects/0 (A)/position: expected [x, y, z], found an array of 2 values"},
        {"position element", R"({"objects": [{"name": "A", "position": [1, "2", 3]}]})",
         "bad.json: /objects/0 (A)/position/1: expected a number, found a string"},
        {"rotation", R"({"objects": [{"name": "A", "rotation": 90}]})",
         "bad.json: /objects/0 (A)/rotation: expected [x, y, z] (Euler angles in degrees), found a number"},
        {"active", R"({"objects": [{"name": "A", "active": "yes"}]})",
         "bad.json: /objects/0 (A)/active: expected true or false, found a string"},
        {"layer out of range", R"({"objects": [{"name": "A", "layer": 32}]})",
         "bad.json: /objects/0 (A)/layer: layer 32 is out of range (0 to 31)"},
        {"negative layer", R"({"objects": [{"name": "A", "layer": -1}]})",
         "bad.json: /objects/0 (A)/layer: layer -1 is out of range (0 to 31)"},
        {"fractional layer", R"({"objects": [{"name": "A", "layer": 2.5}]})",
         "bad.json: /objects/0 (A)/layer: expected a layer number, found 2.5"},
        {"missing parent", R"({"objects": [{"name": "Floor"}, {"name": "Lamp", "parent": "Flor"}]})",
         "bad.json: /objects/1 (Lamp)/parent: no object named \"Flor\" in this level, did you mean \"Floor\"?"},
        {"own parent", R"({"objects": [{"name": "A", "parent": "A"}]})",
         "bad.json: /objects/0 (A)/parent: an object cannot be its own parent"},
        {"parent cycle",
         R"({"objects": [{"name": "Root"}, {"name": "A", "parent": "B"}, {"name": "B", "parent": "C"},
                             {"name": "C", "parent": "A"}]})",
         "bad.json: /objects/1 (A)/parent: parent cycle: A -> B -> C -> A"},
        {"components not an array", R"({"objects": [{"name": "A", "components": {"type": "Actor"}}]})",
         "bad.json: /objects/0 (A)/components: expected an array of components, found an object"},
        {"component not an object", R"({"objects": [{"name": "A", "components": ["Actor"]}]})",
         "bad.json: /objects/0 (A)/components/0: expected an object with \"type\", found a string"},
        {"component without type", R"({"objects": [{"name": "A", "components": [{"m_Speed": 2}]}]})",
         "bad.json: /objects/0 (A)/components/0: missing \"type\""},
        {"component type not a string", R"({"objects": [{"name": "A", "components": [{"type": 1}]}]})",
         "bad.json: /objects/0 (A)/components/0/type: expected a component type name, found a number"},
        {"unknown component type, close",
         R"({"objects": [{"name": "A", "components": [{"type": "SphereColider"}]}]})",
         "bad.json: /objects/0 (A)/components/0/type: unknown component type \"SphereColider\", did you mean "
         "\"SphereCollider\"?"},
        {"unknown component type", R"({"objects": [{"name": "A", "components": [{"type": "Light"}]}]})",
         "bad.json: /objects/0 (A)/components/0/type: unknown component type \"Light\" (known: "
         "LocalNameVariables, "
         "LocalListVariables, Actor, MoveMarker, ScriptTrigger, BoxCollider, SphereCollider, "
         "CapsuleCollider, ... "
         "(32 in all))"},
        {"second actor",
         R"({"objects": [{"name": "A"}, {"name": "Guard", "components": [{"type": "Actor"}, {"type": "ScriptTrigger"},
                 {"type": "Actor"}]}]})",
         "bad.json: /objects/1 (Guard)/components/2: a second Actor on \"Guard\": an object holds one at most (the "
         "first "
         "is /objects/1/components/0)"},
        {"enabled", R"({"objects": [{"name": "A", "components": [{"type": "Actor", "enabled": 0}]}]})",
         "bad.json: /objects/0 (A)/components/0/enabled: expected true or false, found a number"},
        {"unknown field, close",
         R"({"objects": [{"name": "A", "components": [{"type": "Actor", "m_Sped": 2}]}]})",
         "bad.json: /objects/0 (A)/components/0/m_Sped: Actor has no field \"m_Sped\", did you mean "
         "\"m_Speed\"?"},
        {"unknown field",
         R"({"objects": [{"name": "A", "components": [{"type": "MoveMarker", "m_Facing": [0, 0, 1]}]}]})",
         "bad.json: /objects/0 (A)/components/0/m_Facing: MoveMarker has no field \"m_Facing\" (its fields: "
         "m_StopDistance)"},
        {"mistyped field",
         R"({"objects": [{"name": "A"}, {"name": "B"}, {"name": "C"}, {"name": "D", "components": [
                 {"type": "MoveMarker"}, {"type": "Actor", "m_Radius": "wide"}]}]})",
         "bad.json: /objects/3 (D)/components/1/m_Radius: expected a number, found a string"},
        {"unknown enum value",
         R"({"objects": [{"name": "A", "components": [{"type": "Actor", "m_Time": "Gametime"}]}]})",
         "bad.json: /objects/0 (A)/components/0/m_Time: unknown value \"Gametime\", did you mean \"GameTime\"?"},
        {"enum not a string",
         R"({"objects": [{"name": "A", "components": [{"type": "Actor", "m_Time": 0}]}]})",
         "bad.json: /objects/0 (A)/components/0/m_Time: expected one of GameTime, UnscaledTime, found a number"},
        {"global value", R"({"globals": {"alarm": 0, "spot": [1, 2]}})",
         "bad.json: /globals/spot: expected a number, true or false, a string or [x, y, z], found an array "
         "of 2 values"},
        {"globals not an object", R"({"globals": [1]})",
         "bad.json: /globals: expected an object of named values, found an array of 1 value"},
        {"navigation setting", R"({"navigation": {"agentRadios": 0.5}})",
         "bad.json: /navigation/agentRadios: unknown navigation setting \"agentRadios\", did you mean "
         "\"agentRadius\"?"},
        {"navigation value", R"({"navigation": {"cellSize": "small"}})",
         "bad.json: /navigation/cellSize: expected a number, found a string"},
    };
    // Graphs: where a node, a source or a target is broken.
    const std::string at = "bad.json: /objects/0 (Guard)/components/0/m_Instructions/0";
    // Left open after "m_From": each use adds the value and the brace that closes the instruction.
    // The target "@none" is valid, so the fault found is the one in m_From.
    const std::string set = R"({"type": "InstructionSetNumber", "m_Set": "@none", "m_From": )";
    // With no "type" key to point at, the path stops at the instruction.
    Add(all, Trigger(R"({"m_From": 1})"), at + ": missing \"type\"");
    Add(all, Trigger(R"({"type": "InstructionSetNumbr"})"),
        at + "/type: unknown type \"InstructionSetNumbr\", did you mean \"InstructionSetNumber\"?");
    // EventOnStart is a known type, but an event and not an instruction. The message differs from
    // that for an unknown type and lists just the types that fit this slot.
    Add(all, Trigger(R"({"type": "EventOnStart"})"),
        at + "/type: type \"EventOnStart\" does not fit here (known here: InstructionWait, "
             "InstructionSetNumber, InstructionAddNumber, InstructionSetText, InstructionSetActive, "
             "InstructionDebugLog, InstructionActorMoveTo, InstructionActorMoveToMarker, ... (9 in all))");
    // The three keys before m_Loop are valid, and a plain 1 is accepted for m_Seconds. m_Loop is
    // four edits from m_Time, too far for a suggestion, so the fields are listed.
    Add(all, Trigger(R"({"type": "InstructionWait", "m_Seconds": 1, "m_Time": "GameTime", "m_Loop": true})"),
        at + "/m_Loop: InstructionWait has no field \"m_Loop\" (its fields: m_Seconds, m_Time)");
    // A number may stand directly for a number source; a string may not, and isn't looked up as a
    // variable's name.
    Add(all, Trigger(set + R"("ten"})"),
        at + "/m_From: expected a number or an object with \"type\", found a string");
    // The short form is a bare number. Once an object is written it must name its type, even if
    // m_Value alone would seem enough.
    Add(all, Trigger(set + R"({"m_Value": 10}})"), at + "/m_From: missing \"type\"");
    // Swapping two letters counts as two edits, which a name of six letters or more is still
    // allowed.
    Add(all, Trigger(set + R"({"type": "GetDecimalConstnat"}})"),
        at + "/m_From/type: unknown type \"GetDecimalConstnat\", did you mean \"GetDecimalConstant\"?");
    // A source of the wrong kind of value is refused by its type, before its own fields matter.
    // Five types fit here, fewer than eight, so the list is whole and has no total.
    Add(all, Trigger(set + R"({"type": "GetBoolConstant"}})"),
        at + "/m_From/type: type \"GetBoolConstant\" does not fit here (known here: GetDecimalConstant, "
             "GetDecimalRandomRange, GetDecimalDistance, GetDecimalLocalName, GetDecimalGlobalName)");
    // A boolean isn't converted to 1 or 0.
    Add(all, Trigger(set + R"({"type": "GetDecimalConstant", "m_Value": true}})"),
        at + "/m_From/m_Value: expected a number, found a boolean");
    // A target is a place to write to, so "@none" is the one string it takes; a bare variable name
    // is refused.
    Add(all, Trigger(R"({"type": "InstructionSetNumber", "m_Set": "alarm"})"),
        at + "/m_Set: expected \"@none\" or an object with \"type\", found a string");
    // Object names are resolved while loading, so a missing marker fails the load and not the
    // later run. Guard is the sole object here and too far from Marker9 to be suggested.
    Add(all, Trigger(R"({"type": "InstructionActorMoveToMarker", "m_Marker": "Marker9"})"),
        at + "/m_Marker: no object named \"Marker9\" in this level");
    // The leading @ makes this a shortcut, so the suggestion comes from the shortcuts and not from
    // the object names.
    Add(all, Trigger(R"({"type": "InstructionActorMoveToMarker", "m_Actor": "@plyer"})"),
        at + "/m_Actor: unknown shortcut \"@plyer\", did you mean \"@player\"?");
    // The path goes on through nested nodes, down to the field that holds the bad name.
    Add(all, Trigger(R"({"type": "InstructionActorMoveTo", "m_Location": {"type": "GetPositionSceneObject",
                                     "m_Object": "Gard"}})"),
        at + "/m_Location/m_Object: no object named \"Gard\" in this level, did you mean \"Guard\"?");
    Add(all, Trigger(R"({"type": "InstructionWait", "m_Seconds": {"type": "GetDecimalLocalName",
                                     "m_Object": 5}})"),
        at + "/m_Seconds/m_Object: expected an object name, \"@self\", \"@target\", \"@player\", "
             "\"@camera\", \"@none\" or an object with \"type\", found a number");
    // A type without fields has nothing to list or suggest, so the message has a wording of its
    // own.
    Add(all,
        GuardWith(R"({"type": "ScriptTrigger", "m_TriggerEvent": {"type": "EventOnStart", "m_Delay": 1}})"),
        "bad.json: /objects/0 (Guard)/components/0/m_TriggerEvent/m_Delay: EventOnStart has no field "
        "\"m_Delay\" (it has no fields)");
    // A single instruction isn't taken as a list of one.
    Add(all, GuardWith(R"({"type": "ScriptTrigger", "m_Instructions": {"type": "InstructionWait"}})"),
        "bad.json: /objects/0 (Guard)/components/0/m_Instructions: expected an array, found an object");
    // The comparison is a record with a field of the same name inside it, hence the doubled step
    // in the path.
    Add(all, GuardWith(R"({"type": "ScriptTrigger", "m_Conditions": [{"type": "ConditionCompareNumber",
                                       "m_Comparison": {"m_Comparison": "Above"}}]})"),
        "bad.json: /objects/0 (Guard)/components/0/m_Conditions/0/m_Comparison/m_Comparison: unknown value "
        "\"Above\" (expected one of: Equal, Different, Less, LessOrEqual, Greater, GreaterOrEqual)");
    // A record has no "type" and so no name to report; the message says "this record" instead.
    Add(all, GuardWith(R"({"type": "ScriptTrigger", "m_Conditions": [{"type": "ConditionCompareNumber",
                                       "m_Comparison": {"m_Comparisn": "Less"}}]})"),
        "bad.json: /objects/0 (Guard)/components/0/m_Conditions/0/m_Comparison/m_Comparisn: this record has no "
        "field \"m_Comparisn\", did you mean \"m_Comparison\"?");
    // The variable's own name, post, is a step of the path. Variables hold plain values, so a
    // nested object is refused.
    Add(all, GuardWith(R"({"type": "LocalNameVariables", "m_Variables": {"post": {"x": 1}}})"),
        "bad.json: /objects/0 (Guard)/components/0/m_Variables/post: expected a number, true or false, a string "
        "or [x, y, z], found an object");

    // Numbers beyond what their field holds: a float's range, or a double's (the parser's infinity).
    Add(all, R"({"objects": [{"name": "Far", "position": [1e39, 0, 0]}]})",
        "bad.json: /objects/0 (Far)/position/0: expected a number within the range of a 32-bit float (about -3.4e38 "
        "to 3.4e38), found 1e+39");
    // Just past the negative end of a float's range: the limit applies to both signs, and the path
    // gives the element, 1.
    Add(all, R"({"objects": [{"name": "Huge", "scale": [1, -4e38, 1]}]})",
        "bad.json: /objects/0 (Huge)/scale/1: expected a number within the range of a 32-bit float (about -3.4e38 "
        "to 3.4e38), found -4e+38");
    // 1e400 is too large even for a double, so the load fails while parsing, before there is a
    // path to give. Column 88 is the first digit: 46 characters from GuardWith, 41 of the
    // component, then the number.
    Add(all, GuardWith(R"({"type": "BoxCollider", "m_Size": [1, 1, 1e400]})"),
        "bad.json: line 1, column 88: the number 1e400 is too large to hold (beyond about 1.8e308)");
    // The column is that of the minus sign: two spaces, "alarm" with its quotes, a colon and a
    // space make 11 characters.
    Add(all, "{\"globals\": {\n  \"alarm\": -1e999}}",
        "bad.json: line 2, column 12: the number -1e999 is too large to hold (beyond about 1.8e308)");
    // 1e300 fits a double but no integer type, so the range has to be checked before converting:
    // in C++ a conversion that doesn't fit is undefined.
    Add(all, R"({"objects": [{"name": "A", "layer": 1e300}]})", "bad.json: /objects/0 (A)/layer: layer 1e+300 is out of range (0 to 31)");
    Add(all, R"({"objects": [{"name": "A", "layer": 32}]})", "bad.json: /objects/0 (A)/layer: layer 32 is out of range (0 to 31)");

    // Two objects saved under one id: one's state would be lost at the next save.
    Add(all, R"({"objects": [{"name": "CrateA", "components": [{"type": "Remember", "m_SaveId": "crate"}]},
                             {"name": "CrateB", "components": [{"type": "BoxCollider"}, {"type": "Remember", "m_SaveId": "crate"}]}]})",
        "bad.json: /objects/1 (CrateB)/components/1: \"CrateB\" is saved under \"crate\", as is \"CrateA\" "
        "(/objects/0/components/0); each Remember needs a save id of its own, or one state would overwrite the other's");
    // Without m_SaveId an object is saved under its own name, so Door's default id clashes with
    // the one written out for Gate. The later object gets the error, and the message points back
    // to the first.
    Add(all, R"({"objects": [{"name": "Door", "components": [{"type": "Remember"}]},
                             {"name": "Gate", "components": [{"type": "Remember", "m_SaveId": "Door"}]}]})",
        "bad.json: /objects/1 (Gate)/components/0: \"Gate\" is saved under \"Door\", as is \"Door\" "
        "(/objects/0/components/0); each Remember needs a save id of its own, or one state would overwrite the other's");
    return all;
}

// Adds nothing to LevelTest, which supplies runtime, Load and error; it gives these tests a suite
// name of their own.
class LevelErrorTest : public LevelTest
{
};

TEST_F(LevelErrorTest, EachBrokenFileGivesItsMessageAndLeavesNothingBehind)
{
    // What was there before a failed load stays as it was.
    SceneObject& existing = runtime.GetScene().CreateObject("Existing");
    // A value from before the load, to show that a failure neither clears the variables nor adds
    // to them.
    runtime.Service<GlobalVariables>().Names().Set("kept", 1.0);

    for (const BrokenLevel& broken : Cases())
    {
        // The checks below don't stop the loop, so one run can report several rows; the label
        // tells which row failed.
        SCOPED_TRACE(broken.what);
        EXPECT_FALSE(Load(broken.text, "bad.json"));
        EXPECT_EQ(error, broken.message);
        EXPECT_EQ(runtime.GetScene().GetObjectCount(), 1u);
        // Compares the pointer and not just the count: the object must be the same one, still a
        // root, and not a copy made again after clearing the scene.
        EXPECT_EQ(runtime.GetScene().GetRoots(), (std::vector<SceneObject*>{&existing}));
        // The "global value" row has a valid alarm ahead of its bad spot. Setting variables while
        // still reading them would leave alarm behind here.
        EXPECT_EQ(runtime.Service<GlobalVariables>().Names().Names(), (std::vector<std::string>{"kept"}));
        EXPECT_EQ(runtime.Service<Navigation>().GetMesh(), nullptr);
        // Find may return null where no registry exists, which is as good as an empty one: either
        // way no actor was registered.
        const ActorRegistry* actors = runtime.GetServices().Find<ActorRegistry>();
        EXPECT_TRUE(actors == nullptr || actors->All().empty()) << "a component started";
    }
}

TEST_F(LevelErrorTest, AnEscapedPointerNamesOddKeys)
{
    // JSON pointers escape "~" and "/" in keys.
    EXPECT_FALSE(Load(R"({"globals": {"a/b~c": null}})", "bad.json"));
    // "~" is written as ~0 and "/" as ~1, so a/b~c becomes a~1b~0c. The "~" has to be replaced
    // first, or the one in ~1 would be escaped again.
    EXPECT_EQ(
        error,
        "bad.json: /globals/a~1b~0c: expected a number, true or false, a string or [x, y, z], found null");
}

TEST_F(LevelErrorTest, ALevelWithNothingWalkableNeedsNavigationTurnedOff)
{
    // A lone pebble: too small to stand on once the agent's radius is taken off its edges.
    const std::string pebble =
        R"({"objects": [{"name": "Pebble", "components": [{"type": "SphereCollider", "m_Radius": 0.1}]}])";
    // The pebble text leaves the outer object open, so that this load can close it and the later
    // one can add a navigation key first. Without that key a mesh is built.
    EXPECT_FALSE(Load(pebble + "}", "bad.json"));
    const std::string expected =
        "bad.json: the navigation mesh could not be built from the static colliders: ";
    // Only the start of the message and the hint are checked; the builder's reason between them
    // may change freely.
    EXPECT_EQ(error.substr(0, expected.size()), expected) << error;
    EXPECT_NE(error.find("(\"navigation\": {\"enabled\": false} loads the level without one)"),
              std::string::npos);
    // The JSON and the object are valid, so this failure comes late, from building the mesh, and
    // still no Pebble may remain.
    EXPECT_EQ(runtime.GetScene().GetObjectCount(), 0u);

    // The same level loads once navigation is off, on the same runtime, so the failed attempt
    // doesn't block the next one.
    EXPECT_TRUE(Load(pebble + R"(, "navigation": {"enabled": false}})")) << error;
    EXPECT_EQ(runtime.GetScene().GetObjectCount(), 1u);
}

} // namespace
} // namespace vigil::test
