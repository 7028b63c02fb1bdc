/*
 * Exercises the nodes that search, pick from, move between and fill variable lists. The lists live
 * either in the global variables, reached by name, or in a component on an object; a test fills
 * them, runs a node and compares what is left or stored. Lists can mix object references, numbers
 * and text, so the fixture turns them into names and texts to compare content and order at once.
 * The runtime's log goes to a recording sink, because some outcomes show up as messages there.
 */
#include "GameFixture.h"

#include "../platform/app/TempFolder.h"
#include "game/nodes/ListNodes.h"
#include "platform/app/Application.h"
#include "platform/app/Log.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/scripting/BuiltinEvents.h"
#include "platform/scripting/ScriptTrigger.h"

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace vigil::game
{
namespace
{

struct Lists : testing_support::GameWorld
{
    RecordingLogSink log;
    // Set before each test body runs, so messages from its nodes are recorded from the start.
    void SetUp() override { runtime.GetLog().SetSink(&log); }

    SceneObject& Make(const std::string& name, Vec3 at = {}, const std::string& tag = "")
    {
        SceneObject& o = runtime.GetScene().CreateObject(name);
        o.SetPosition(at);
        if (!tag.empty())
            o.SetTag(tag);
        return o;
    }
    VariableList& Global(const std::string& name) { return Globals().List(name); }
    // An element that refers to an object gives the object's name, any other its text. A list
    // holding Boss and the text "key" reads as {"Boss", "key"}, in list order.
    std::vector<std::string> Names(const VariableList& list)
    {
        std::vector<std::string> names;
        for (const VariableValue& v : list.Items())
            names.push_back(VariableAsObject(v) != nullptr ? VariableAsObject(v)->GetName() : VariableAsText(v));
        return names;
    }
};

TEST_F(Lists, ContainsAStringOnlyAsText)
{
    ConditionListVariableContainsString condition;
    condition.m_ListVariable = ListVariableRef::Global("items");
    condition.m_SearchText = ConstantText("5");
    Global("items").Replace({5.0, std::string("5")});
    EXPECT_TRUE(condition.Check(args));
    // With just the number left, a search that compared printed forms could still match "5"; the
    // condition must not.
    Global("items").Replace({5.0});
    EXPECT_FALSE(condition.Check(args));
    // A list that was never filled counts as one without the text.
    condition.m_ListVariable = ListVariableRef::Global("never");
    EXPECT_FALSE(condition.Check(args));
}

TEST_F(Lists, TheSelectorPicksByMethod)
{
    SceneObject& a = Make("A", {0, 0, 5});
    SceneObject& b = Make("B", {0, 0, -5});
    SceneObject& c = Make("C", {0, 0, 9});
    LocalListVariables& locals = self.AddComponent<LocalListVariables>();
    locals.m_List.Replace({Ref<SceneObject>(&a), Ref<SceneObject>(&b), Ref<SceneObject>(&c)});
    // Stands at the origin, so A, B and C are 5, 5 and 9 units away.
    SceneObject& reference = Make("Reference");
    using Method = InstructionListItemSelector::SelectionMethod;
    struct Case
    {
        Method method;
        int index;
        const char* picked; // "" for nothing stored
    };
    // Indexes count from zero: 1 is B, while 3 is one past the end of the three elements. Neither
    // 3 nor -1 is wrapped or clamped to a valid element; the node finishes and stores nothing.
    const Case cases[] = {{Method::FirstItem, 0, "A"}, {Method::LastItem, 0, "C"}, {Method::ByIndex, 1, "B"},
                          {Method::ByIndex, 3, ""},    {Method::ByIndex, -1, ""}, {Method::Closest, 0, "A"}, // A and B tie: the first wins
                          {Method::Farthest, 0, "C"}};
    for (const Case& k : cases)
    {
        InstructionListItemSelector node;
        node.localListVariables = &locals;
        node.m_NameVariables = ObjectTarget::Make<SetSceneObjectGlobalName>("picked");
        node.m_ReferencePoint = &reference;
        node.m_SelectionMethod = k.method;
        node.m_ItemIndex = k.index;
        // Starts every case from a text value, which reads back as no object. Without it, a case
        // that stores nothing would still show the object picked by the case before.
        Globals().Names().Set("picked", std::string("nothing"));
        ASSERT_TRUE(RunToEnd(node));
        const SceneObject* picked = VariableAsObject(Globals().Names().Get("picked"));
        EXPECT_EQ(picked != nullptr ? picked->GetName() : std::string(), std::string(k.picked)) << static_cast<int>(k.method) << " " << k.index;
    }
    // Random picks each element in time.
    InstructionListItemSelector random;
    random.localListVariables = &locals;
    random.m_NameVariables = ObjectTarget::Make<SetSceneObjectGlobalName>("picked");
    random.m_SelectionMethod = Method::RandomItem;
    std::vector<std::string> seen;
    // If the three are equally likely, 60 draws miss a given one with a chance of (2/3)^60, about
    // 3 in 100 billion.
    for (int i = 0; i < 60; ++i)
    {
        ASSERT_TRUE(RunToEnd(random));
        seen.push_back(VariableAsObject(Globals().Names().Get("picked"))->GetName());
    }
    for (const char* name : {"A", "B", "C"})
        EXPECT_NE(std::find(seen.begin(), seen.end(), name), seen.end()) << name;
}

TEST_F(Lists, ADistanceModeWithoutAReferencePointIsAnError)
{
    LocalListVariables& locals = self.AddComponent<LocalListVariables>();
    locals.m_List.Replace({Ref<SceneObject>(&Make("A"))});
    // Runs the node in a started trigger instead of through RunToEnd, so that its failure is
    // reported in the runtime's log, where the sink counts it.
    self.AddConfiguredComponent<ScriptTrigger>([&](ScriptTrigger& t) {
        t.m_TriggerEvent.Reset(std::make_unique<EventOnStart>());
        auto node = std::make_unique<InstructionListItemSelector>();
        node->localListVariables = &locals;
        node->m_SelectionMethod = InstructionListItemSelector::SelectionMethod::Closest;
        t.m_Instructions.Add(std::move(node));
    });
    runtime.Advance(0.1);
    EXPECT_EQ(log.Count(LogLevel::Error), 1u);
}

TEST_F(Lists, ObjectsMoveBetweenListsByNameTagPropertyAndText)
{
    SceneObject& e1 = Make("Grunt", {}, "Enemy");
    SceneObject& ally = Make("Friend", {}, "Ally");
    SceneObject& e2 = Make("Boss", {}, "Enemy");
    using Transfer = CompareAndTransferListObjects;
    // The two lists are the expected contents after the run; the starting contents are set in the
    // loop below.
    struct Case
    {
        const char* name;
        Transfer::CompareType type;
        Transfer::PropertyOption option;
        const char* property;
        const char* text;
        std::vector<std::string> source, target;
    };
    // Matches leave the source whether or not the target takes them. By tag, Grunt and Boss both
    // match "Enemy" and only Friend remains; Boss is already in the target, so Grunt alone is
    // appended. The order of the elements that stay is kept in both lists.
    const Case cases[] = {
        {"by tag", Transfer::CompareType::SceneObject, Transfer::PropertyOption::Tag, "", "Enemy", {"Friend"}, {"Boss", "Grunt"}},
        {"by name", Transfer::CompareType::SceneObject, Transfer::PropertyOption::Name, "", "Friend", {"Grunt", "Boss"}, {"Boss", "Friend"}},
        {"by a property", Transfer::CompareType::SceneObject, Transfer::PropertyOption::Custom, "layer", "3", {"Grunt", "Friend"}, {"Boss"}},
        {"by text", Transfer::CompareType::String, Transfer::PropertyOption::Name, "", "key", {"Grunt", "Friend", "Boss"}, {"Boss", "key"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Needed by the property case, which compares the layer with the text "3" and must find
        // Boss alone.
        e2.SetLayer(3);
        Global("from").Replace({Ref<SceneObject>(&e1), Ref<SceneObject>(&ally), Ref<SceneObject>(&e2)});
        // Puts a plain text between the objects: the text case must move that element and leave
        // all three objects where they are.
        if (std::string(c.name) == "by text")
            Global("from").Replace({Ref<SceneObject>(&e1), std::string("key"), Ref<SceneObject>(&ally), Ref<SceneObject>(&e2)});
        Global("to").Replace({Ref<SceneObject>(&e2)}); // already there: not held twice, still taken from the source
        Transfer node;
        node.m_CompareType = c.type;
        node.m_PropertyOption = c.option;
        node.m_CustomPropertyName = c.property;
        node.m_CompareString = ConstantText(c.text);
        node.m_SourceList = ListVariableRef::Global("from");
        node.m_TargetList = ListVariableRef::Global("to");
        ASSERT_TRUE(RunToEnd(node));
        EXPECT_EQ(Names(Global("from")), c.source);
        EXPECT_EQ(Names(Global("to")), c.target);
    }
    EXPECT_EQ(Transfer().Title(), "Compare & Transfer (String)");
}

TEST_F(Lists, TaggedObjectsAreCollectedAroundAPointAndWrittenToTheJsonFile)
{
    test::TempFolder folder;
    // Must come before the node runs, so that the file is written to the temporary folder, where
    // it is read back below.
    runtime.GetApplication().SetDataFolder(folder.Path());
    const auto crate = [&](const char* name, Vec3 at, const char* tag) {
        SceneObject& o = Make(name, at, tag);
        o.AddConfiguredComponent<BoxCollider>([](BoxCollider& b) { b.m_Size = {0.5f, 0.5f, 0.5f}; });
        return &o;
    };
    crate("AtTwo", {2, 0, 0}, "Loot");
    crate("Beyond", {2.01f, 0, 0.0f}, "Loot"); // placed as a second point just past the minimum
    crate("Rock", {3, 0, 0}, "Stone");
    crate("Far", {20, 0, 0}, "Loot");
    // No frame has run since the boxes were made, so the physics world is brought up to date by
    // hand before the search by radius.
    runtime.Service<PhysicsWorld>().Sync();
    InstructionVariablesCollectObjectsTag node;
    node.m_Tag = "Loot";
    node.m_Origin = ConstantPosition({0, 0, 0});
    node.m_MaxRadius = ConstantNumber(5);
    node.m_MinRadius = ConstantNumber(2);
    node.m_StoreIn = ListVariableRef::Global("loot");
    node.saveAsJson = true;
    ASSERT_TRUE(RunToEnd(node));
    // Of the four, AtTwo lies exactly on the minimum radius, which does not count as past it; Rock
    // is in range but has the wrong tag; Far is outside the 5 units. That leaves Beyond at 2.01.
    EXPECT_EQ(Names(Global("loot")), (std::vector<std::string>{"Beyond"}));
    // The messages are Turkish and matched letter by letter, so rewording them in the node breaks
    // these checks. They say that AtTwo failed the minRadius check, that Rock failed the tag check
    // with Loot expected, and that 1 object was collected in total.
    EXPECT_TRUE(log.Contains("Nesne AtTwo minRadius kontrolünden geçemedi."));
    EXPECT_TRUE(log.Contains("Nesne Rock tag kontrolünden geçemedi. Beklenen Tag: Loot"));
    EXPECT_TRUE(log.Contains("Toplam 1 nesne toplandı."));

    std::ifstream in(folder.Path() / InstructionVariablesCollectObjectsTag::FILE_NAME);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("\"success\": true"), std::string::npos) << text;
    EXPECT_NE(text.find("\"name\": \"Beyond\""), std::string::npos) << text;

    // Without the radius check every active tagged object counts, inactive ones not.
    runtime.GetScene().FindByPath("Far")->SetActive(false);
    node.useRadiusCheck = false;
    node.saveAsJson = false;
    // The second run replaces the list instead of adding to it, or Beyond would appear twice.
    // AtTwo is now included because the minimum radius no longer applies.
    ASSERT_TRUE(RunToEnd(node));
    EXPECT_EQ(Names(Global("loot")), (std::vector<std::string>{"AtTwo", "Beyond"}));
}

TEST(CollectedFile, NamesThatAreNotUtf8StillMakeJson)
{
    Runtime runtime{1};
    SceneObject& a = runtime.GetScene().CreateObject("A");
    // The byte FF can't occur in valid UTF-8, so this name can't go into JSON as it is.
    SceneObject& odd = runtime.GetScene().CreateObject(std::string("B\xff"));
    const std::string text = InstructionVariablesCollectObjectsTag::OrvJson({&a, &odd}, true);
    EXPECT_NE(text.find("\"name\": \"A\""), std::string::npos) << text;
    // The bad byte is replaced by the three bytes EF BF BD, the UTF-8 form of the replacement
    // character U+FFFD; the rest of the name stays.
    EXPECT_NE(text.find("\"name\": \"B\xEF\xBF\xBD\""), std::string::npos) << text;
    EXPECT_LT(text.find("\"success\""), text.find("\"collectedObjects\""));
}

} // namespace
} // namespace vigil::game
