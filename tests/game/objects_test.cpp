/*
 * Nodes that show, hide, collect, move and find scene objects are run on small trees of parents
 * and children. What they did is read from the active flags, the child lists, the stored variables
 * and, for misuse, the recorded log. Most nodes are run to their end in one call; the one that
 * shows children over time is started as a routine and stepped, so that its stages can be seen.
 * Numbers, names and lists reach the nodes through global variables or constants.
 */
#include "GameFixture.h"

#include "game/nodes/ObjectNodes.h"
#include "platform/app/Log.h"
#include "platform/runtime/Trace.h"
#include "platform/scripting/BuiltinEvents.h"
#include "platform/scripting/ScriptTrigger.h"

#include <algorithm>
#include <string>
#include <vector>

namespace vigil::game
{
namespace
{

struct Objects : testing_support::GameWorld
{
    RecordingLogSink log;
    void SetUp() override { runtime.GetLog().SetSink(&log); }

    SceneObject& Make(const std::string& name, SceneObject* parent = nullptr)
    {
        return runtime.GetScene().CreateObject(name, parent);
    }
    // The names count up from Child0 and the result is in creation order, so an index in a test is
    // also the child's place under its parent.
    std::vector<SceneObject*> Children(SceneObject& parent, int count)
    {
        std::vector<SceneObject*> out;
        for (int i = 0; i < count; ++i)
            out.push_back(&Make("Child" + std::to_string(i), &parent));
        return out;
    }
    std::vector<std::string> Names(const ListVariableRef& list)
    {
        std::vector<std::string> names;
        for (const VariableValue& v : list.Items(args))
        {
            const SceneObject* o = VariableAsObject(v);
            // An entry that holds no object shows up as "?", so it makes a comparison fail instead
            // of going missing.
            names.push_back(o != nullptr ? o->GetName() : "?");
        }
        return names;
    }
};

TEST_F(Objects, TheFirstNChildrenAreActive)
{
    SceneObject& parent = Make("Parent");
    const std::vector<SceneObject*> children = Children(parent, 5);
    struct Case
    {
        double n;
        int active;
    };
    // Fractions are cut off (2.9 gives 2), negatives count as 0 and 10 stops at the five there
    // are. Infinity gives 0 as well, not all of them. The cases share the same children, so the 10
    // after two empty rounds also shows that hidden ones are switched back on.
    for (const Case c : {Case{3, 3}, Case{0, 0}, Case{-2, 0}, Case{10, 5}, Case{INFINITY, 0}, Case{-INFINITY, 0}, Case{NAN, 0}, Case{2.9, 2}})
    {
        InstructionNumberChildObjectToActive node;
        node.m_ParentObject = ObjectReference(&parent);
        node.m_SetVariable = GlobalNumberTarget("n");
        SetGlobal("n", c.n);
        ASSERT_TRUE(RunToEnd(node));
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(children[static_cast<std::size_t>(i)]->IsActiveSelf(), i < c.active) << c.n << " child " << i;
    }
}

TEST_F(Objects, OnlyRealActivationChangesAreTraced)
{
    std::vector<std::string> changes;
    // Added before the objects exist, so a creation that was traced as an activation would show up
    // in the list too.
    runtime.Service<Trace>().EventRecord.Add([&changes](const TraceEntry& e) {
        if (e.event == "EventActiveChange")
            changes.push_back(e.object + (std::get<bool>(e.fields.at(0).second) ? " on" : " off"));
    });
    SceneObject& parent = Make("Parent");
    Children(parent, 5);
    InstructionNumberChildObjectToActive node;
    node.m_ParentObject = ObjectReference(&parent);
    node.m_SetVariable = GlobalNumberTarget("n");
    SetGlobal("n", 3.0);
    // The children start active, so 3 leaves the first three alone and turns off the last two. The
    // second run finds everything as it should be and must add no entry.
    ASSERT_TRUE(RunToEnd(node));
    ASSERT_TRUE(RunToEnd(node));
    EXPECT_EQ(changes, (std::vector<std::string>{"Child3 off", "Child4 off"}));
}

TEST_F(Objects, ChildrenAreCollectedDepthFirstAndUniqueOnesOnlyOnce)
{
    SceneObject& a = Make("A");
    SceneObject& b = Make("B", &a);
    // D is made under B before C joins A. Depth first gives A, B, D, C, while level by level would
    // give A, B, C, D.
    Make("D", &b);
    Make("C", &a);
    InstructionCollectChildren node;
    node.m_Object = ObjectReference(&a);
    node.m_IncludeGivenObject = true;
    node.m_IncludeSubchildren = true;
    node.m_StoreIn = ListVariableRef::Global("found");
    ASSERT_TRUE(RunToEnd(node));
    EXPECT_EQ(Names(node.m_StoreIn), (std::vector<std::string>{"A", "B", "D", "C"}));
    node.m_CollectionMode = InstructionCollectChildren::CollectionMode::AddOnlyIfUnique;
    ASSERT_TRUE(RunToEnd(node));
    EXPECT_EQ(Names(node.m_StoreIn).size(), 4u); // nothing added the second time
    // Plain adding takes duplicates: the 4 entries already there and A, B and C, with D left out
    // as a child of a child, make 7.
    node.m_CollectionMode = InstructionCollectChildren::CollectionMode::Add;
    node.m_IncludeSubchildren = false;
    ASSERT_TRUE(RunToEnd(node));
    EXPECT_EQ(Names(node.m_StoreIn).size(), 7u);
}

TEST_F(Objects, ActivateAndStoreShowsAFewOneAfterAnother)
{
    SceneObject& parent = Make("Crates");
    const std::vector<SceneObject*> children = Children(parent, 8);
    ActivateAndStoreChildren node;
    node.m_ParentObject = ObjectReference(&parent);
    node.m_StoreIn = ListVariableRef::Global("shown");
    // Started as a routine and not run to its end, because the number of children shown along the
    // way is part of the check.
    const RoutineId id = runtime.GetRoutines().Start(node.Run(args), &self);
    // An eighth of a second is exact in binary, so four steps make exactly 0.5 and the next child
    // is not missed through rounding.
    runtime.Advance(0.125);
    const auto activeCount = [&] {
        return std::count_if(children.begin(), children.end(), [](SceneObject* c) { return c->IsActiveSelf(); });
    };
    EXPECT_EQ(activeCount(), 1); // all hidden, then the first shown
    for (int i = 0; i < 4; ++i)
        runtime.Advance(0.125);
    EXPECT_EQ(activeCount(), 2); // 0.5 s later
    while (runtime.GetRoutines().IsRunning(id))
        runtime.Advance(0.125);
    EXPECT_EQ(activeCount(), 5);
    // Which five of the eight are shown is left open: the stored names are looked up by path, and
    // each has to be an active child.
    const std::vector<std::string> shown = Names(node.m_StoreIn);
    ASSERT_EQ(shown.size(), 5u);
    for (const std::string& name : shown)
        EXPECT_TRUE(runtime.GetScene().FindByPath("Crates/" + name)->IsActiveSelf());
}

TEST_F(Objects, ChildrenMoveByNameAndOneIsActivatedByNameIgnoringCase)
{
    SceneObject& source = Make("Source");
    SceneObject& target = Make("Target");
    for (const char* name : {"A", "a", "B", "C"})
        Make(name, &source);
    SetGlobal("dummy", 0.0);
    // The names are matched with their case, so "A" leaves "a" behind. The number 5 names no child
    // and is passed over, which leaves "a" and "C" with the source.
    runtime.Service<GlobalVariables>().List("names").Replace({std::string("A"), std::string("B"), 5.0});
    MoveChildrenByNameList move;
    move.m_GlobalList = ListVariableRef::Global("names");
    move.m_SourceParent = ObjectReference(&source);
    move.m_TargetParent = ObjectReference(&target);
    ASSERT_TRUE(RunToEnd(move));
    ASSERT_EQ(target.GetChildCount(), 2u);
    EXPECT_EQ(target.GetChild(0)->GetName(), "A");
    EXPECT_EQ(target.GetChild(1)->GetName(), "B");
    EXPECT_EQ(source.GetChildCount(), 2u);

    SceneObject& doors = Make("Doors");
    SceneObject& first = Make("Door", &doors);
    SceneObject& second = Make("door", &doors);
    first.SetActive(false);
    second.SetActive(false);
    ActivateChildByGlobalName byName;
    byName.parentObject = ObjectReference(&doors);
    // Here case does not count: "Door" comes first and is taken, although "door" would match to
    // the letter. The search ends with that one child.
    byName.globalNameVariable = ConstantText("door");
    ASSERT_TRUE(RunToEnd(byName));
    EXPECT_TRUE(first.IsActiveSelf());
    EXPECT_FALSE(second.IsActiveSelf());
    // An empty name is reported in the log, and the instruction still runs to its end.
    byName.globalNameVariable = ConstantText("");
    ASSERT_TRUE(RunToEnd(byName));
    EXPECT_TRUE(log.Contains("Global name variable is null or empty."));
}

TEST_F(Objects, FindingByPathAndFromAParentWithoutOneIsAnError)
{
    SceneObject& yard = Make("Yard");
    // Puts Crate two levels below Yard, so the search has to follow every part of the path.
    SceneObject& crate = Make("Crate", &Make("Stack", &yard));
    InstructionFindSceneObject find;
    find.sceneObjectName = ConstantText("Yard/Stack/Crate");
    find.output = ObjectTarget::Make<SetSceneObjectGlobalName>("found");
    ASSERT_TRUE(RunToEnd(find));
    EXPECT_EQ(VariableAsObject(Globals().Names().Get("found")), &crate);

    // `self` has no parent to search from. The node runs in a trigger of its own here, started by
    // the advance below, and its single run has to leave a single error.
    self.AddConfiguredComponent<ScriptTrigger>([](ScriptTrigger& t) {
        t.m_TriggerEvent.Reset(std::make_unique<EventOnStart>());
        auto node = std::make_unique<InstructionFindSceneObject>();
        node->searchFromParent = true;
        node->sceneObjectName = ConstantText("Stack");
        t.m_Instructions.Add(std::move(node));
    });
    runtime.Advance(0.1);
    EXPECT_EQ(log.Count(LogLevel::Error), 1u);
}

TEST_F(Objects, ToggleChoosesAFewChildrenOrNone)
{
    SceneObject& parent = Make("Lamps");
    const std::vector<SceneObject*> children = Children(parent, 6);
    ToggleListSceneObjects toggle;
    toggle.targetObject = ObjectReference(&parent);
    toggle.maxChildrenToSelect = 4;
    ASSERT_TRUE(RunToEnd(toggle));
    // Every lamp was active, so the four chosen ones are now off. Which four is not fixed, so they
    // are only counted.
    EXPECT_EQ(std::count_if(children.begin(), children.end(), [](SceneObject* c) { return !c->IsActiveSelf(); }), 4);
    // Back to all active, so that any lamp found off below was turned off by the second run.
    for (SceneObject* c : children)
        c->SetActive(true);
    toggle.includeChildren = false;
    ASSERT_TRUE(RunToEnd(toggle));
    EXPECT_TRUE(std::all_of(children.begin(), children.end(), [](SceneObject* c) { return c->IsActiveSelf(); }));
}

} // namespace
} // namespace vigil::game
