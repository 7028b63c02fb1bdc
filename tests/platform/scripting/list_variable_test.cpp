/*
 * Tests lists of script variables from three sides: reaching them through ListVariableRef, tracing
 * their changes, and filling them from a collect instruction. A reference leads either to a named
 * list in the GlobalVariables service or to the list in an object's LocalListVariables component,
 * and a write through it creates whichever of these is absent. Each test gets a fresh Runtime with
 * a chest and a coin, and args makes the chest Self. Tracing is opt-in: a test calls WatchTrace
 * first, and from then on list changes arrive in changes as lines of text.
 */
#include "platform/runtime/Runtime.h"
#include "platform/runtime/Trace.h"
#include "platform/scripting/BuiltinSources.h"
#include "platform/scripting/CollectInstruction.h"
#include "platform/scripting/ListVariableRef.h"
#include "platform/scripting/ScriptError.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vigil
{
namespace
{

struct Lists : testing::Test
{
    Runtime runtime{1};
    SceneObject& chest = runtime.GetScene().CreateObject("Chest");
    SceneObject& coin = runtime.GetScene().CreateObject("Coin");
    ScriptArgs args{chest};
    std::vector<std::string> changes; // "<object> <list> <items>"

    // Subscribes to the trace from this call on, so changes made earlier leave no line. Entries of
    // other events are skipped. The object name comes first and each field follows as "
    // name=value", so a global list, which has no object, gives a line starting with a space.
    // std::get throws if a field of a list change holds anything but text.
    void WatchTrace()
    {
        runtime.Service<Trace>().EventRecord.Add([this](const TraceEntry& e) {
            if (e.event != "EventListChange")
                return;
            std::string line = e.object;
            for (const auto& [name, value] : e.fields)
                line += " " + name + "=" + std::get<std::string>(value);
            changes.push_back(line);
        });
    }
};

TEST_F(Lists, AGlobalListIsFoundByNameAndMadeWhenFilled)
{
    const ListVariableRef loot = ListVariableRef::Global("loot");
    // Resolving and reading must not create the list: both come first here, so a list made by
    // either would show up as a non-null result.
    EXPECT_EQ(loot.Resolve(args), nullptr);
    EXPECT_TRUE(loot.Items(args).empty());
    EXPECT_TRUE(loot.Replace(args, {2.0, std::string("gem")}));
    ASSERT_NE(loot.Resolve(args), nullptr);
    EXPECT_EQ(loot.Resolve(args), runtime.Service<GlobalVariables>().FindList("loot"));
    EXPECT_EQ(loot.Items(args), (std::vector<VariableValue>{2.0, std::string("gem")}));
    EXPECT_EQ(ListVariableRef::Global("other").Resolve(args), nullptr);
    EXPECT_FALSE(loot.Replace(ScriptArgs(), {1.0})); // no runtime to hold it
}

TEST_F(Lists, AnObjectsListIsItsLocalListVariables)
{
    const ListVariableRef mine = ListVariableRef::Local(SelfSource());
    const ListVariableRef coins = ListVariableRef::Local(ObjectReference(&coin));
    // Only the coin gets the component, so the two local references start out different: one has a
    // list to resolve to, the other has none.
    auto& local = coin.AddComponent<LocalListVariables>();
    local.m_List.Push(1.0);
    EXPECT_EQ(mine.Resolve(args), nullptr); // the chest has none yet
    EXPECT_EQ(coins.Resolve(args), &local.m_List);

    int raised = 0;
    // The counter is attached after the first Push, so it sees the replacement alone: three new
    // items raise one change, not three.
    local.m_List.EventChange.Add([&] { ++raised; });
    EXPECT_TRUE(coins.Replace(args, {true, false, true}));
    EXPECT_EQ(raised, 1);
    EXPECT_EQ(local.m_List.Items(), (std::vector<VariableValue>{true, false, true}));

    // Writing through the reference adds the missing component to the chest, just as a global list
    // comes into being on its first write.
    EXPECT_TRUE(mine.Replace(args, {3.0}));
    ASSERT_NE(chest.GetComponent<LocalListVariables>(), nullptr);
    EXPECT_EQ(mine.Items(args), std::vector<VariableValue>{3.0});
    // With no object there is nowhere to add a component, so the write reports false.
    EXPECT_FALSE(ListVariableRef::Local(ObjectReference(nullptr)).Replace(args, {1.0}));
}

TEST_F(Lists, DisplayTextsNameTheList)
{
    EXPECT_EQ(ListVariableRef::Global("loot").DisplayText(), "Global.loot");
    EXPECT_EQ(ListVariableRef::Global("").DisplayText(), "Global.(none)");
    EXPECT_EQ(ListVariableRef::Local(ObjectReference(&coin)).DisplayText(), "List of Coin");
    EXPECT_EQ(ListVariableRef::Local(SelfSource()).DisplayText(), "List of Self");
}

TEST_F(Lists, ChangesOfGlobalAndLocalListsAreTraced)
{
    auto& local = chest.AddComponent<LocalListVariables>();
    // The component is added before watching begins, so changes holds nothing but the five edits
    // below.
    WatchTrace();
    GlobalVariables& globals = runtime.Service<GlobalVariables>();
    globals.List("loot").Push(std::string("gem"));
    // One list may mix kinds of value. Each is written in its own form: 2.0 loses its fraction,
    // the vector takes brackets and the object appears by name.
    globals.List("loot").Replace({1.5, 2.0, Vec3{0, 1, 0}, Ref<SceneObject>(&coin)});
    // A rotation reads as its Euler degrees, a colour as its four parts.
    globals.List("loot").Replace({Quat::Euler(0, 90, 0), Rgba(1, 0.5f, 0, 0.25f)});
    local.m_List.Push(true);
    // Removing the last item still raises a change, traced with empty brackets.
    local.m_List.RemoveAt(0);
    const std::vector<std::string> expected = {
        " list=Global.loot items=[gem]",
        " list=Global.loot items=[1.5, 2, (0, 1, 0), Coin]",
        " list=Global.loot items=[(0, 90, 0), (1, 0.5, 0, 0.25)]",
        "Chest list=Local items=[true]",
        "Chest list=Local items=[]",
    };
    EXPECT_EQ(changes, expected);

    // A copy (an instantiated chest) reports as its own object, not as the original.
    SceneObject& copy = runtime.GetScene().Instantiate(chest);
    // Cleared after the copy is made, so that only the Push on the copy is compared.
    changes.clear();
    copy.GetComponent<LocalListVariables>()->m_List.Push(4.0);
    EXPECT_EQ(changes, std::vector<std::string>{"Chest (Clone) list=Local items=[4]"});
}

// Collects objects of a tag between the radii, in the scene's order.
class CollectTagged : public Cloneable<CollectTagged, CollectInstructionBase>
{
public:
    std::string m_Tag;
    VIGIL_NODE_INFO("Collect Tagged", "Test/Collect Tagged", "")
    std::vector<SceneObject*> Collect(const ScriptArgs& args, Vec3 origin, float maxRadius, float minRadius) override
    {
        std::vector<SceneObject*> tagged;
        args.GetSelf()->GetScene().FindAllWithTag(m_Tag, tagged);
        // Both limits are inclusive: an object exactly at maxRadius or minRadius stays. erase_if
        // keeps the remaining objects in their order, which the stored list then shows.
        std::erase_if(tagged, [&](SceneObject* o) {
            const float d = Vec3::Distance(o->GetPosition(), origin);
            return d > maxRadius || d < minRadius;
        });
        return tagged;
    }
    std::string TitleTarget() const override { return "objects tagged " + m_Tag; }
};

// Runs an instruction to its end, keeping the message of an error it ends with.
Task RunKeepingError(InstructionNode& node, ScriptArgs args, std::string* error)
{
    // An exception from the node is rethrown at the co_await, so it can be caught here like one
    // from a plain call. Without an error the string is left as it was. The node is held by
    // reference and the string by pointer, so both must outlive the routine.
    try
    {
        co_await node.Run(args);
    }
    catch (const ScriptError& e)
    {
        *error = e.message;
    }
}

TEST_F(Lists, ACollectInstructionStoresWhatItFindsInPlaceOfTheList)
{
    // The order of creation matters: 4 comes before 6 with 12 between them, so the expected text
    // shows both the filter and the scene's order. Loot1 is nearer than 2 and Loot12 is beyond the
    // maximum radius, which this first run leaves at its default.
    for (float x : {1.0f, 4.0f, 12.0f, 6.0f})
    {
        SceneObject& loot = runtime.GetScene().CreateObject("Loot" + std::to_string(static_cast<int>(x)));
        loot.SetTag("Loot");
        loot.SetPosition({x, 0, 0});
    }
    // An old item shows that the result takes the place of the list and is not appended to it.
    runtime.Service<GlobalVariables>().List("found").Push(std::string("stale"));
    CollectTagged collect;
    collect.m_Tag = "Loot";
    collect.m_MinRadius = ConstantNumber(2);
    collect.m_StoreIn = ListVariableRef::Global("found");
    EXPECT_EQ(collect.Title(), "Collect objects tagged Loot into Global.found");

    std::string error;
    // Nothing in this instruction waits for a frame, so the routine has finished when Start
    // returns and the list can be read without advancing the runtime.
    runtime.GetRoutines().Start(RunKeepingError(collect, args, &error));
    EXPECT_EQ(error, "");
    // Within 10 of the chest but not nearer than 2, in the scene's order.
    EXPECT_EQ(ListItemsText(runtime.Service<GlobalVariables>().List("found").Items()), "[Loot4, Loot6]");

    // Distances now count from x = 12 and no longer from the chest: 11, 8, 0 and 6 for the four
    // objects. With a maximum of 1 only Loot12 is left, and its distance of 0 passes because the
    // minimum is 0 as well.
    collect.m_Origin = ConstantPosition({12, 0, 0});
    collect.m_MaxRadius = ConstantNumber(1);
    collect.m_MinRadius = ConstantNumber(0);
    runtime.GetRoutines().Start(RunKeepingError(collect, args, &error));
    EXPECT_EQ(ListItemsText(runtime.Service<GlobalVariables>().List("found").Items()), "[Loot12]");
}

TEST_F(Lists, ACollectInstructionWithoutAListFails)
{
    CollectTagged collect;
    // A local reference to no object can never hold a list. The tag stays empty too, which is why
    // the expected title has two spaces in a row.
    collect.m_StoreIn = ListVariableRef::Local(ObjectReference(nullptr));
    EXPECT_EQ(collect.Title(), "Collect objects tagged  into List of (none)");
    std::string error;
    runtime.GetRoutines().Start(RunKeepingError(collect, args, &error));
    EXPECT_EQ(error, "no list to store in (List of (none))");
}

} // namespace
} // namespace vigil
