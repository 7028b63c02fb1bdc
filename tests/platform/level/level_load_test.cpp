/*
 * Loads small levels from JSON text or a file and checks what they leave in the runtime:
 * hierarchy, component fields, variables, trigger graphs, the navigation mesh, and the messages of
 * loads that fail. A probe component has fields of many kinds and, when created, appends a line to
 * a log kept as a runtime service, so start-up order can be compared as plain text. A further load
 * within a test adds to the same scene, because nothing here clears it.
 */
#include "level_fixture.h"

#include "platform/app/TempFolder.h"
#include "platform/scripting/Actor.h"
#include "platform/scripting/BuiltinNodes.h"
#include "platform/scripting/BuiltinSources.h"
#include "platform/scripting/Matches.h"
#include "platform/scripting/Navigation.h"
#include "platform/scripting/SaveSystem.h"
#include "platform/scripting/ScriptTrigger.h"
#include "platform/scripting/Variables.h"
#include "platform/tween/TransitionOptions.h"

#include <fstream>
#include <limits>
#include <vector>

namespace vigil::test
{
namespace
{

// What probes saw when they were created, kept by the runtime.
struct ProbeLog
{
    // In order of creation. Probes, the game start hook and the tests all reach the same log by
    // asking the runtime for this type.
    std::vector<std::string> lines;
};

// A component with one field of every kind a level sets.
class Probe : public Component
{
public:
    // The defaults here differ from the values FieldsOfEveryKind loads, 0 against 3 for this one,
    // so a field the loader skipped shows up as a failure.
    int m_Count = 0;
    float m_Radius = 0.0f;
    double m_Weight = 0.0;
    bool m_Flag = false;
    std::string m_Label;
    Vec3 m_Offset{};
    Quat m_Turn;
    Rgba m_Tint;
    std::vector<Vec3> m_Points;
    std::vector<int> m_Indices;
    Ref<SceneObject> m_Other;
    // Set in a level by the name of an object, like m_Other, but refers to the Actor component on
    // that object.
    Ref<Actor> m_Walker;
    ClockMode m_Clock = ClockMode::GameTime;
    NumberSource m_Number;
    NumberSource m_NumberFull;
    IntegerSource m_Integer;
    BoolSource m_Bool;
    TextSource m_Text;
    PositionSource m_Position;
    RotationSource m_Rotation;
    ObjectSource m_Object;
    ObjectSource m_Named;
    ColorSource m_Color;
    NumberTarget m_Store = NumberTarget::Make<SetNumberNone>();
    TextMatch m_Match;
    NumberComparison m_Compare;
    TransitionOptions m_Transition;

    // Ties each field to its key in the level text. A field added to the probe needs a line here
    // before a level can set it.
    void Describe(FieldVisitor& v) override
    {
        v("m_Count", m_Count);
        v("m_Radius", m_Radius);
        v("m_Weight", m_Weight);
        v("m_Flag", m_Flag);
        v("m_Label", m_Label);
        v("m_Offset", m_Offset);
        v("m_Turn", m_Turn);
        v("m_Tint", m_Tint);
        v("m_Points", m_Points);
        v("m_Indices", m_Indices);
        v("m_Other", m_Other);
        v("m_Walker", m_Walker);
        v("m_Clock", m_Clock);
        v("m_Number", m_Number);
        v("m_NumberFull", m_NumberFull);
        v("m_Integer", m_Integer);
        v("m_Bool", m_Bool);
        v("m_Text", m_Text);
        v("m_Position", m_Position);
        v("m_Rotation", m_Rotation);
        v("m_Object", m_Object);
        v("m_Named", m_Named);
        v("m_Color", m_Color);
        v("m_Store", m_Store);
        v("m_Match", m_Match);
        v("m_Compare", m_Compare);
        v("m_Transition", m_Transition);
    }

protected:
    // Records what the level looked like when this component came to life.
    void OnCreate() override
    {
        // Null when the level leaves m_Other out; the line then ends after the object count.
        const SceneObject* other = m_Other.Get();
        // The count tells whether the whole level was in place at this moment: a probe created too
        // early would report fewer objects than the file has.
        std::string line =
            GetObject().GetName() + " created; objects " + std::to_string(GetScene().GetObjectCount());
        // The parent is recorded as well, because an object could already exist and yet not be
        // attached to its parent.
        if (other != nullptr)
            line += "; other " + other->GetName() + " under " +
                    (other->GetParent() != nullptr ? other->GetParent()->GetName() : std::string("(root)"));
        GetRuntime().Service<ProbeLog>().lines.push_back(line);
    }
};

class LevelLoadTest : public LevelTest
{
protected:
    // The name registered here is what "type" must say in a level. It has to be registered before
    // the first load of a test that uses it.
    LevelLoadTest() { registry.Component<Probe>("Probe"); }
};

// Child is listed before its parent Root, so the loader cannot attach parents while it reads
// objects one by one from top to bottom.
TEST_F(LevelLoadTest, ObjectsHierarchyAndTransforms)
{
    // Children may come before their parents in the file.
    ASSERT_TRUE(Load(R"({
        "objects": [
            {"name": "Child", "parent": "Root", "position": [1, 0, 0], "active": false},
            {"name": "Root", "position": [10, 0, 0], "rotation": [0, 90, 0], "scale": [2, 2, 2],
             "tag": "Base", "layer": 5},
            {"name": "Second", "parent": "Root", "rotation": [30, 0, 0]},
            {"name": "Grandchild", "parent": "Second", "position": [0, 1, 0], "scale": [1, 3, 1]},
            {"name": "Off", "active": false}
        ]
    })"))
        << error;

    SceneObject* root = Find("Root");
    SceneObject* child = Find("Child");
    SceneObject* second = Find("Second");
    SceneObject* grandchild = Find("Grandchild");
    SceneObject* off = Find("Off");
    // Stops the test here if a name was not found, as the checks below dereference all five
    // pointers.
    ASSERT_TRUE(root && child && second && grandchild && off);

    const std::vector<SceneObject*>& roots = runtime.GetScene().GetRoots();
    // Roots keep file order. Child comes first in the file but is no root, so Root leads and Off
    // follows.
    EXPECT_EQ(roots, (std::vector<SceneObject*>{root, off}));
    // Children keep file order too, even though Child was listed before Root and Second after it.
    EXPECT_EQ(root->GetChildren(), (std::vector<SceneObject*>{child, second}));
    EXPECT_EQ(grandchild->GetParent(), second);

    EXPECT_EQ(root->GetTag(), "Base");
    EXPECT_EQ(root->GetLayer(), 5);
    // Child gives neither tag nor layer, so these are the defaults.
    EXPECT_EQ(child->GetTag(), "Untagged");
    EXPECT_EQ(child->GetLayer(), 0);

    // Transforms are local to the parent.
    const Quat yaw = Quat::Euler(0, 90, 0);
    // The local position (1, 0, 0) is doubled by the root's scale to (2, 0, 0), turned by the
    // root's yaw, then moved by the root's position.
    ExpectNear(child->GetPosition(), Vec3{10, 0, 0} + yaw * Vec3{2, 0, 0});
    // Child has no scale of its own in the file, so what remains is the root's 2 on each axis.
    ExpectNear(child->GetLossyScale(), Vec3{2, 2, 2});
    // The local (0, 1, 0) is turned by Second's 30 degrees and then by the root's yaw. The root's
    // scale is uniform, so its doubling can be applied first, which gives (0, 2, 0). Second adds
    // no offset, having no position in the file.
    ExpectNear(grandchild->GetPosition(), Vec3{10, 0, 0} + yaw * (Quat::Euler(30, 0, 0) * Vec3{0, 2, 0}));
    ExpectNear(grandchild->GetLocalScale(), Vec3{1, 3, 1});
    // Rotations are compared by the angle between them, because a quaternion and its negation are
    // the same rotation though their components differ.
    EXPECT_NEAR(Quat::Angle(second->GetLocalRotation(), Quat::Euler(30, 0, 0)), 0.0f, 0.01f);

    // Active flags as in the file; the rest of the level is live.
    EXPECT_TRUE(root->IsActiveInHierarchy());
    EXPECT_FALSE(child->IsActiveSelf());
    EXPECT_TRUE(second->IsActiveInHierarchy());
    EXPECT_TRUE(grandchild->IsActiveInHierarchy());
    EXPECT_FALSE(off->IsActiveSelf());
}

// One level sets each field of the probe. Walker comes after the component that names it, so
// references must be resolved once all objects are known.
TEST_F(LevelLoadTest, FieldsOfEveryKind)
{
    ASSERT_TRUE(Load(R"({
        "globals": {"speed": 3.5},
        "objects": [
            {"name": "Probe", "components": [{
                "type": "Probe",
                "m_Count": 3, "m_Radius": 0.25, "m_Weight": 1e-3, "m_Flag": true, "m_Label": "north",
                "m_Offset": [1, 2, 3], "m_Turn": [0, 90, 0], "m_Tint": [0.5, 0.25, 1],
                "m_Points": [[0, 0, 0], [1, 0, 0], [1, 0, 1]], "m_Indices": [0, 2, 1],
                "m_Other": "Walker", "m_Walker": "Walker", "m_Clock": "UnscaledTime",
                "m_Number": 2.5,
                "m_NumberFull": {"type": "GetDecimalGlobalName", "m_Name": "speed"},
                "m_Integer": 7, "m_Bool": true, "m_Text": "hello",
                "m_Position": [4, 5, 6], "m_Rotation": [0, 0, 90],
                "m_Object": "@target", "m_Named": "Walker",
                "m_Color": [1, 0, 0, 0.5],
                "m_Store": {"type": "SetNumberGlobalName", "m_Name": "stored"},
                "m_Match": {"m_Text": "door"},
                "m_Compare": {"m_Comparison": "GreaterOrEqual", "m_CompareTo": 2},
                "m_Transition": {"m_Duration": 1.5, "m_Easing": "CubicOut", "m_WaitToComplete": false}
            }]},
            {"name": "Walker", "parent": "Probe", "components": [
                {"type": "Actor", "m_Speed": 6},
                {"type": "Remember", "m_SaveId": "walker-1", "m_Memories": [{"type": "MemoryTransform"}]}]}
        ]
    })"))
        << error;

    SceneObject* object = Find("Probe");
    SceneObject* walker = Find("Walker");
    ASSERT_TRUE(object && walker);
    const auto* p = object->GetComponent<Probe>();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->m_Count, 3);
    EXPECT_FLOAT_EQ(p->m_Radius, 0.25f);
    EXPECT_DOUBLE_EQ(p->m_Weight, 1e-3);
    EXPECT_TRUE(p->m_Flag);
    EXPECT_EQ(p->m_Label, "north");
    EXPECT_EQ(p->m_Offset, (Vec3{1, 2, 3}));
    EXPECT_NEAR(Quat::Angle(p->m_Turn, Quat::Euler(0, 90, 0)), 0.0f, 0.01f);
    // The file gives three numbers for the tint; the missing alpha is filled in as 1.
    EXPECT_EQ(p->m_Tint, (Rgba{0.5f, 0.25f, 1.0f, 1.0f}));
    EXPECT_EQ(p->m_Points, (std::vector<Vec3>{{0, 0, 0}, {1, 0, 0}, {1, 0, 1}}));
    EXPECT_EQ(p->m_Indices, (std::vector<int>{0, 2, 1}));
    EXPECT_EQ(p->m_Other.Get(), walker);
    // The same name "Walker" gives the object for m_Other and its Actor component for m_Walker:
    // the type of the reference decides.
    EXPECT_EQ(p->m_Walker.Get(), walker->GetComponent<Actor>());
    EXPECT_EQ(p->m_Clock, ClockMode::UnscaledTime);
    EXPECT_FLOAT_EQ(walker->GetComponent<Actor>()->m_Speed, 6.0f);
    const auto* remember = walker->GetComponent<Remember>();
    ASSERT_NE(remember, nullptr);
    EXPECT_EQ(remember->m_SaveId, "walker-1");
    ASSERT_EQ(remember->m_Memories.size(), 1u);
    // The list holds nodes of differing types, so the cast checks that the "type" in the file
    // chose the class.
    EXPECT_NE(dynamic_cast<const MemoryTransform*>(remember->m_Memories[0].Get()), nullptr);

    // Sources and targets, short forms and full ones, evaluated the way nodes use them.
    const ScriptArgs args(runtime, object, walker);
    EXPECT_DOUBLE_EQ(p->m_Number.Get(args), 2.5);
    EXPECT_EQ(p->m_Number.ToString(), "2.5");
    // The value comes from the level's "globals", so they must be loaded by the time a source is
    // evaluated.
    EXPECT_DOUBLE_EQ(p->m_NumberFull.Get(args), 3.5);
    EXPECT_EQ(p->m_NumberFull.ToString(), "Global.speed");
    EXPECT_EQ(p->m_Integer.Get(args), 7);
    EXPECT_TRUE(p->m_Bool.Get(args));
    EXPECT_EQ(p->m_Text.Get(args), "hello");
    EXPECT_EQ(p->m_Position.Get(args), (Vec3{4, 5, 6}));
    EXPECT_NEAR(Quat::Angle(p->m_Rotation.Get(args), Quat::Euler(0, 0, 90)), 0.0f, 0.01f);
    // "@target" is not tied to an object at load time. It is looked up in args, where walker is
    // the target.
    EXPECT_EQ(p->m_Object.Get(args), walker);
    EXPECT_EQ(p->m_Object.ToString(), "Target");
    // With neither self nor target given, a source that names an object still finds it.
    EXPECT_EQ(p->m_Named.Get(ScriptArgs(runtime, nullptr, nullptr)), walker);
    EXPECT_EQ(p->m_Color.Get(args), (Rgba{1, 0, 0, 0.5f}));
    // The level declares no global called "stored", so this also shows that a target can write a
    // name that was not there before.
    p->m_Store.Set(args, 9.0);
    EXPECT_DOUBLE_EQ(VariableAsNumber(runtime.Service<GlobalVariables>().Names().Get("stored")), 9.0);

    // Records: fields not in the file keep their defaults.
    EXPECT_FALSE(p->m_Match.m_Any);
    EXPECT_TRUE(p->m_Match.Match("door"));
    EXPECT_EQ(p->m_Compare.m_Comparison, Comparison::GreaterOrEqual);
    // With GreaterOrEqual and 2 in the file, 2.0 passes as the equal case and 1.5 does not.
    EXPECT_TRUE(p->m_Compare.Match(2.0, args));
    EXPECT_FALSE(p->m_Compare.Match(1.5, args));
    EXPECT_DOUBLE_EQ(p->m_Transition.m_Duration, 1.5);
    EXPECT_EQ(p->m_Transition.m_Easing, EasingCurve::CubicOut);
    EXPECT_EQ(p->m_Transition.m_Time, ClockMode::GameTime);
    EXPECT_FALSE(p->m_Transition.m_WaitToComplete);
}

TEST_F(LevelLoadTest, TheLargestFloatAsItIsUsuallyWrittenIsTheLargestFloat)
{
    // "3.4028235e38" reads as a double a little beyond the largest float; it still means that float.
    ASSERT_TRUE(Load(R"({"objects": [{"name": "Edge", "position": [3.4028235e38, -3.4028235e38, 1e-50]}]})")) << error;
    const Vec3 p = runtime.GetScene().Find("Edge")->GetPosition();
    // Compared exactly, without a tolerance: a plain overflow to infinity or a rejected number
    // would both be wrong here.
    EXPECT_EQ(p.x, std::numeric_limits<float>::max());
    EXPECT_EQ(p.y, -std::numeric_limits<float>::max());
    // 1e-50 is far below the smallest float, so it becomes zero and the level still loads.
    EXPECT_EQ(p.z, 0.0f);
}

TEST_F(LevelLoadTest, ComponentsStartOnlyOnceTheWholeLevelIsIn)
{
    // A refers to an object further down the file, whose parent comes later still. Roots start in file
    // order, each before its children.
    ASSERT_TRUE(Load(R"({
        "objects": [
            {"name": "A", "components": [{"type": "Probe", "m_Other": "B"}]},
            {"name": "B", "parent": "C", "components": [{"type": "Probe", "m_Other": "A"}]},
            {"name": "C", "components": [{"type": "Probe", "enabled": false}]}
        ]
    })"))
        << error;
    // The file order is A, B, C, but B is a child of C and so starts after it. All three report 3
    // objects, and A already sees B under C although both come later in the file.
    EXPECT_EQ(runtime.Service<ProbeLog>().lines,
              (std::vector<std::string>{"A created; objects 3; other B under C", "C created; objects 3",
                                        "B created; objects 3; other A under (root)"}));
    SceneObject* c = Find("C");
    ASSERT_NE(c, nullptr);
    // C's probe is disabled and yet has a line in the log above: a component is created whether or
    // not it is enabled.
    EXPECT_FALSE(c->GetComponent<Probe>()->IsEnabled());
    EXPECT_TRUE(Find("A")->GetComponent<Probe>()->IsActiveAndEnabled());
}

TEST_F(LevelLoadTest, TheGameStartsOncePerPlayWhenItsFirstLevelIsIn)
{
    // The hook writes to the same log as the probes, so its place among their lines shows when it
    // ran.
    registry.AtGameStart([](Runtime& r) {
        r.Service<ProbeLog>().lines.push_back("game starts; objects " + std::to_string(r.GetScene().GetObjectCount()));
    });
    // Asks the runtime for the log on each call and returns a copy, so no reference is held across
    // BeginPlay.
    const auto lines = [this] { return runtime.Service<ProbeLog>().lines; };
    // Text in an integer field makes the load fail. No probe may have been created by then, or its
    // line would be in the log.
    EXPECT_FALSE(Load(R"({"objects": [{"name": "A", "components": [{"type": "Probe", "m_Count": "many"}]}]})"));
    EXPECT_TRUE(lines().empty()); // a level that did not load starts nothing
    ASSERT_TRUE(Load(R"({"objects": [{"name": "A", "components": [{"type": "Probe"}]}]})")) << error;
    ASSERT_TRUE(Load(R"({"objects": [{"name": "B", "components": [{"type": "Probe"}]}]})")) << error;
    // The hook runs after the first level's components are created. The second load adds B to the
    // scene, giving 2 objects, but does not start the game again. The count of 1 for A shows that
    // the failed load left no object behind.
    EXPECT_EQ(lines(), (std::vector<std::string>{"A created; objects 1", "game starts; objects 1", "B created; objects 2"}));
    // Begins a new play, so the next successful load runs the hook again. The expected lines below
    // show that the log starts empty while A and B stay in the scene, which makes C the third
    // object.
    runtime.BeginPlay();
    ASSERT_TRUE(Load(R"({"objects": [{"name": "C", "components": [{"type": "Probe"}]}]})")) << error;
    EXPECT_EQ(lines(), (std::vector<std::string>{"C created; objects 3", "game starts; objects 3"}));
}

// Plain JSON values choose the type of a variable: numbers, booleans and strings map directly, and
// an array of three numbers becomes a Vec3.
TEST_F(LevelLoadTest, GlobalsAndLocalVariables)
{
    ASSERT_TRUE(Load(R"({
        "globals": {"alarm": 2, "open": true, "greeting": "hi", "spawn": [1, 0, -4]},
        "objects": [{"name": "Guard", "components": [
            {"type": "LocalNameVariables", "m_Variables": {"suspicion": 0.5, "post": "gate"}},
            {"type": "LocalListVariables", "m_List": [1, "two", false, [0, 1, 0]]}
        ]}]
    })"))
        << error;
    VariableSet& globals = runtime.Service<GlobalVariables>().Names();
    // Names come back in the order of the file, not sorted.
    EXPECT_EQ(globals.Names(), (std::vector<std::string>{"alarm", "open", "greeting", "spawn"}));
    // The file says 2, without a decimal point, and the variable still holds a double.
    EXPECT_EQ(globals.Get("alarm"), VariableValue(2.0));
    EXPECT_EQ(globals.Get("open"), VariableValue(true));
    EXPECT_EQ(globals.Get("greeting"), VariableValue(std::string("hi")));
    EXPECT_EQ(globals.Get("spawn"), VariableValue(Vec3{1, 0, -4}));

    SceneObject* guard = Find("Guard");
    ASSERT_NE(guard, nullptr);
    const VariableSet& locals = guard->GetComponent<LocalNameVariables>()->m_Variables;
    EXPECT_EQ(locals.Names(), (std::vector<std::string>{"suspicion", "post"}));
    EXPECT_EQ(locals.Get("post"), VariableValue(std::string("gate")));
    const VariableList& list = guard->GetComponent<LocalListVariables>()->m_List;
    // The size is asserted before the entries are read by index. Indices start at 0, so 1 is "two"
    // and 3 is the vector.
    ASSERT_EQ(list.Size(), 4u);
    EXPECT_EQ(list.Get(1), VariableValue(std::string("two")));
    EXPECT_EQ(list.Get(3), VariableValue(Vec3{0, 1, 0}));
}

TEST_F(LevelLoadTest, TriggerGraphRuns)
{
    // Both triggers listen for the start event and both write "alarm", so its final value tells
    // which of them ran. The text also holds a // comment between two components, which the loader
    // accepts.
    ASSERT_TRUE(Load(R"({
        "globals": {"alarm": 0, "threshold": 1},
        "objects": [{"name": "Logic", "components": [
            {"type": "ScriptTrigger",
             "m_TriggerEvent": {"type": "EventOnStart"},
             "m_Instructions": [
                 {"type": "InstructionSetNumber", "m_Set": {"type": "SetNumberGlobalName", "m_Name": "alarm"}, "m_From": 4},
                 {"type": "InstructionAddNumber", "m_Set": {"type": "SetNumberGlobalName", "m_Name": "alarm"},
                  "m_Value": {"type": "GetDecimalGlobalName", "m_Name": "threshold"}}
             ]},
            // Never runs: its condition fails.
            {"type": "ScriptTrigger",
             "m_TriggerEvent": {"type": "EventOnStart"},
             "m_Conditions": [{"type": "ConditionCompareNumber",
                               "m_Value": {"type": "GetDecimalGlobalName", "m_Name": "threshold"},
                               "m_Comparison": {"m_Comparison": "Greater", "m_CompareTo": 5}}],
             "m_Instructions": [{"type": "InstructionSetNumber",
                                 "m_Set": {"type": "SetNumberGlobalName", "m_Name": "alarm"}, "m_From": -1}]}
        ]}]
    })"))
        << error;
    VariableSet& globals = runtime.Service<GlobalVariables>().Names();
    // Loading starts nothing by itself; the first frame does.
    EXPECT_EQ(globals.Get("alarm"), VariableValue(0.0));
    runtime.Advance(1.0 / 60.0);
    // The first trigger sets 4 and then adds the threshold of 1, which makes 5. The second needs a
    // threshold greater than 5, finds 1, and so never writes its -1.
    EXPECT_EQ(globals.Get("alarm"), VariableValue(5.0));
    runtime.Advance(1.0 / 60.0);
    EXPECT_EQ(globals.Get("alarm"), VariableValue(5.0));
}

// A 20 x 20 floor, a wall across the middle, and colliders that must not block: a trigger volume
// and a crate that belongs to a body.
constexpr const char* ROOM = R"({
    "navigation": {"agentRadius": 0.3},
    "objects": [
        {"name": "Floor", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "m_Size": [20, 1, 20]}]},
        {"name": "Wall", "position": [0, 1.5, 0], "components": [{"type": "BoxCollider", "m_Size": [16, 3, 1]}]},
        {"name": "Zone", "position": [-6, 1, -6], "components": [
            {"type": "BoxCollider", "m_Size": [3, 2, 3], "m_IsTrigger": true}]},
        {"name": "Cart", "components": [{"type": "PhysicsBody"}]},
        {"name": "Crate", "parent": "Cart", "position": [6, 1, -6], "components": [
            {"type": "BoxCollider", "m_Size": [3, 2, 3]}]}
    ]
})";

// The floor is 1 thick and centred at -0.5, so its top is at height 0, where the points are
// tested. The wall covers x from -8 to 8 on a floor that reaches from -10 to 10, which leaves a
// gap of 2 at each end.
TEST_F(LevelLoadTest, NavigationMeshComesFromStaticColliders)
{
    ASSERT_TRUE(Load(ROOM)) << error;
    const NavMesh* mesh = runtime.Service<Navigation>().GetMesh();
    ASSERT_NE(mesh, nullptr);
    // The radius comes from the level's "navigation" member.
    EXPECT_FLOAT_EQ(mesh->GetSettings().agentRadius, 0.3f);
    EXPECT_TRUE(mesh->IsOnMesh({-6, 0, -6})) << "a trigger does not block";
    // Crate has no body of its own; the body is on its parent Cart. A collider is left out when an
    // object above it has the body.
    EXPECT_TRUE(mesh->IsOnMesh({6, 0, -6})) << "a body's collider does not block";
    EXPECT_FALSE(mesh->IsOnMesh({0, 0, 0})) << "the wall is solid";

    // The way from one side of the wall to the other goes round its end.
    std::vector<Vec3> path;
    ASSERT_TRUE(mesh->FindPath({0, 0, -5}, {0, 0, 5}, &path));
    float length = 0.0f;
    // Adds up the distances between neighbouring points. A path with fewer than two points gives 0
    // and fails the check below.
    for (std::size_t i = 1; i < path.size(); ++i)
        length += Vec3::Distance(path[i - 1], path[i]);
    // Straight through the wall the way would be 10 long. Going round an end means at least 8
    // sideways and 8 back, hence more than 16.
    EXPECT_GT(length, 16.0f);
}

// Each of the four obstacles stands in its own quarter of the floor, so one point per quarter
// tells whether that obstacle blocks.
TEST_F(LevelLoadTest, MeshFloorsAndRoundObstacles)
{
    // The floor is mirrored along x: kept as it is, its triangles would face down and nothing would be
    // walkable. Round colliders block their bounds; inactive objects and disabled colliders do not block.
    ASSERT_TRUE(Load(R"({"objects": [
        {"name": "Floor", "scale": [-1, 1, 1], "components": [{"type": "MeshCollider",
            "m_Vertices": [[-10, 0, -10], [-10, 0, 10], [10, 0, 10], [10, 0, -10]], "m_Indices": [0, 1, 2, 0, 2, 3]}]},
        {"name": "Ball", "position": [5, 1, 5], "components": [{"type": "SphereCollider", "m_Radius": 1.5}]},
        {"name": "Post", "position": [-5, 1, 5], "components": [{"type": "CapsuleCollider", "m_Radius": 1, "m_Height": 3}]},
        {"name": "Ghost", "position": [5, 1, -5], "active": false, "components": [{"type": "BoxCollider", "m_Size": [3, 2, 3]}]},
        {"name": "Off", "position": [-5, 1, -5], "components": [
            {"type": "BoxCollider", "m_Size": [3, 2, 3], "enabled": false}]}
    ]})"))
        << error;
    const NavMesh* mesh = runtime.Service<Navigation>().GetMesh();
    ASSERT_NE(mesh, nullptr);
    // Holds only if the triangles were turned over to make up for the negative scale, since
    // mirroring one axis reverses their winding.
    EXPECT_TRUE(mesh->IsOnMesh({0, 0, 0}));
    // The ball is centred at height 1 with radius 1.5, so it reaches below the floor's surface and
    // covers this point.
    EXPECT_FALSE(mesh->IsOnMesh({5, 0, 5}));
    EXPECT_FALSE(mesh->IsOnMesh({-5, 0, 5}));
    // Ghost is an inactive object, while Off, tested next, is an active object with a disabled
    // collider. These are separate flags, and either one must keep a collider out of the mesh.
    EXPECT_TRUE(mesh->IsOnMesh({5, 0, -5}));
    EXPECT_TRUE(mesh->IsOnMesh({-5, 0, -5}));
}

TEST_F(LevelLoadTest, NavigationCanBeLeftOut)
{
    std::string text = ROOM;
    // 18 is the length of the replaced text, so the member becomes {"enabled": false}. A change to
    // how ROOM writes the radius must be matched here in both the search text and the length.
    text.replace(text.find(R"("agentRadius": 0.3)"), 18, R"("enabled": false)");
    ASSERT_TRUE(Load(text)) << error;
    // A null mesh is how the service shows that none was built, though the level has a floor that
    // could carry one.
    EXPECT_EQ(runtime.Service<Navigation>().GetMesh(), nullptr);
}

TEST_F(LevelLoadTest, LoadsFromAFile)
{
    TempFolder folder;
    const auto path = folder / "room.json";
    // The stream is a temporary that is destroyed at the end of this statement, which closes the
    // file before it is read below. The first line is a comment, accepted in files as in text.
    std::ofstream(path) << "// a comment\n{\"objects\": [{\"name\": \"Lamp\", \"position\": [0, 3, 0]}]}\n";
    ASSERT_TRUE(LoadLevel(runtime, path, registry, &error)) << error;
    ASSERT_NE(Find("Lamp"), nullptr);
    EXPECT_EQ(Find("Lamp")->GetPosition(), (Vec3{0, 3, 0}));

    // A file that cannot be read gives the system's reason.
    const std::pair<std::filesystem::path, const char*> unreadable[] = {
        {folder / "missing.json", "No such file or directory"},
        {folder.Path(), "Is a directory"},
        {path / "inner.json", "Not a directory"},
    };
    // Three ways to fail: nothing at the path, a folder in place of a file, and a path that treats
    // the written room.json as a folder. The last one needs that file to exist.
    for (const auto& [file, reason] : unreadable)
    {
        SCOPED_TRACE(file);
        EXPECT_FALSE(LoadLevel(runtime, file, registry, &error));
        // The whole string is compared. These calls bypass the fixture's Load and its clearing, so
        // the match also shows that a new message replaces the previous one. The reasons are the
        // system's own wording and differ between platforms.
        EXPECT_EQ(error, file.string() + ": the file cannot be read: " + reason);
    }
}

TEST_F(LevelLoadTest, ALevelWithoutObjectsLoadsAndWarnsOfIt)
{
    // The log is given a pointer to this local sink, so the sink has to stay alive for as long as
    // it is set.
    RecordingLogSink sink;
    runtime.GetLog().SetSink(&sink);
    const std::string warning = "bare.json: the level has no objects (\"objects\" is left out or empty)";
    struct Case
    {
        const char* text;
        bool warns;
    };
    // Globals and a timeline do not stand in for objects: the third level has both and still
    // warns.
    const Case cases[] = {
        {"{}", true},
        {R"({"objects": []})", true},
        {R"({"globals": {"alarm": 0}, "timeline": [{"t": 1, "do": "setVariable", "name": "alarm", "value": 1}]})", true},
        {R"({"objects": [{"name": "A"}]})", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        // Drops the entries of the case before, so that the comparison below sees those of one
        // load only.
        sink.Clear();
        ASSERT_TRUE(LoadLevelText(runtime, c.text, "bare.json", registry, &error)) << error;
        using Entries = std::vector<RecordingLogSink::Entry>;
        // Comparing the whole list also catches a second warning or any other message. The load
        // itself succeeded, so an empty level is worth a warning but is not an error.
        EXPECT_EQ(sink.Entries(), (c.warns ? Entries{{LogLevel::Warning, warning}} : Entries{}));
    }
    // A level that does not load says only what is wrong.
    sink.Clear();
    // "globals" must be an object, so this array fails the load. The level has no objects either,
    // and yet the warning must not appear beside the error.
    EXPECT_FALSE(LoadLevelText(runtime, R"({"globals": [1]})", "bare.json", registry, &error));
    EXPECT_TRUE(sink.Entries().empty());
    // The runtime belongs to the fixture and outlives the sink, which ends with this function, so
    // the log must let go of the pointer here.
    runtime.GetLog().SetSink(nullptr);
}

TEST_F(LevelLoadTest, WithoutAnErrorStringTheMessageGoesToTheLog)
{
    RecordingLogSink sink;
    runtime.GetLog().SetSink(&sink);
    // With a null error pointer there is no string to fill, and the log is the one place left for
    // the message.
    EXPECT_FALSE(LoadLevelText(runtime, R"({"objects": [{"name": 3}]})", "quiet.json", registry, nullptr));
    // Asserted because the checks below read entry 0. Exactly one entry also means that the
    // failure is reported once.
    ASSERT_EQ(sink.Entries().size(), 1u);
    EXPECT_EQ(sink.Entries()[0].level, LogLevel::Error);
    // The text has the same form as a returned error: the label, the path to the value, then what
    // was expected and what was found.
    EXPECT_EQ(sink.Entries()[0].text, "quiet.json: /objects/0/name: expected a string, found a number");
    runtime.GetLog().SetSink(nullptr);
}

} // namespace
} // namespace vigil::test
