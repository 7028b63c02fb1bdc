/*
 * Checks how a level's JSON is read into list references and condition sets, for good input and
 * for mistakes. Each test walks a table of cases; a case loads a scene whose only varying part is
 * the fields of one component on Guard, then compares that component or the error text. Loading
 * clears the scene first, so no case sees objects of the one before.
 */
#include "level_fixture.h"

#include "platform/scripting/InstructionSequence.h"
#include "platform/scripting/ListVariableRef.h"

#include <string>
#include <vector>

namespace vigil::test
{
namespace
{

// Holds the settings read here.
class ListHolder : public Component
{
public:
    ListVariableRef m_Store;
    ConditionSet m_Conditions;
    // The names given here are the keys the level text must use, and they reappear as the last
    // part of the path in error messages.
    void Describe(FieldVisitor& v) override
    {
        v("m_Store", m_Store);
        v("m_Conditions", m_Conditions);
    }
};

class LevelLists : public LevelTest
{
protected:
    LevelLists() { registry.Component<ListHolder>("ListHolder"); }

    // Splices fields unchanged after the "type" member, so it must be one or more key and value
    // pairs without outer braces or a trailing comma.
    bool LoadHolder(const std::string& fields)
    {
        runtime.GetScene().Clear(); // each case loads into an empty scene
        return Load(R"({"objects": [{"name": "Chest"}, {"name": "Guard", "components": [{"type": "ListHolder", )" +
                    fields + "}]}]}");
    }
    // Call only after a load that succeeded, since neither the object nor the component is checked
    // for null.
    ListHolder& Holder() { return *Find("Guard")->GetComponent<ListHolder>(); }
};

TEST_F(LevelLists, ListReferencesNameAGlobalListOrAnObjectsList)
{
    struct Case
    {
        const char* store;
        ListScope scope;
        const char* text;
    };
    const std::vector<Case> cases = {
        {R"({"global": "loot"})", ListScope::Global, "Global.loot"},
        {R"({"object": "Chest"})", ListScope::Local, "List of Chest"},
        {R"({"object": "@self"})", ListScope::Local, "List of Self"},
    };
    // The load is asserted, not just expected, because Holder() would dereference a missing Guard.
    for (const Case& c : cases)
    {
        ASSERT_TRUE(LoadHolder(std::string(R"("m_Store": )") + c.store)) << error;
        EXPECT_EQ(Holder().m_Store.m_Scope, c.scope) << c.store;
        EXPECT_EQ(Holder().m_Store.DisplayText(), c.text);
    }
}

TEST_F(LevelLists, ConditionSetsReadAsAnArrayOrWithAMode)
{
    struct Case
    {
        const char* conditions;
        ConditionMode mode;
        std::size_t length;
    };
    // Stands in for each % of a case: "[%, %]" becomes an array of two conditions and must give a
    // length of 2.
    const char* yes = R"({"type": "ConditionBool", "m_Value": true})";
    // A mode left out reads as And, and a list left out reads as empty.
    const std::vector<Case> cases = {
        {"[%, %]", ConditionMode::And, 2},
        {R"({"mode": "Or", "list": [%, %]})", ConditionMode::Or, 2},
        {R"({"mode": "And", "list": [%]})", ConditionMode::And, 1},
        {R"({"list": [%]})", ConditionMode::And, 1},
        {R"({"mode": "Or"})", ConditionMode::Or, 0},
    };
    for (const Case& c : cases)
    {
        std::string text = c.conditions;
        // The loop ends because the inserted text holds no % itself.
        for (std::size_t at = text.find('%'); at != std::string::npos; at = text.find('%'))
            text.replace(at, 1, yes);
        ASSERT_TRUE(LoadHolder(R"("m_Conditions": )" + text)) << error;
        EXPECT_EQ(Holder().m_Conditions.m_Mode, c.mode) << text;
        EXPECT_EQ(Holder().m_Conditions.Length(), c.length) << text;
    }
}

TEST_F(LevelLists, MistakesAreNamedByPlace)
{
    // Guard is the second object of the text LoadHolder builds, hence index 1, and the holder is
    // its first component, index 0.
    const std::string at = "level.json: /objects/1 (Guard)/components/0/";
    struct Case
    {
        const char* fields;
        std::string message;
    };
    // The path stops at the field when its whole shape is wrong and goes one step deeper when a
    // single member is to blame.
    const std::vector<Case> cases = {
        {R"("m_Store": "loot")", at + "m_Store: expected {\"global\": \"<list name>\"} or {\"object\": <object>}, found a string"},
        {R"("m_Store": {})", at + "m_Store: a list is named by one member, \"global\" or \"object\"; found 0"},
        {R"("m_Store": {"global": "a", "object": "Chest"})",
         at + "m_Store: a list is named by one member, \"global\" or \"object\"; found 2"},
        {R"("m_Store": {"globl": "loot"})", at + "m_Store/globl: unknown kind of list \"globl\", did you mean \"global\"?"},
        {R"("m_Store": {"global": 3})", at + "m_Store/global: expected a string, found a number"},
        {R"("m_Store": {"object": "Chets"})", at + "m_Store/object: no object named \"Chets\" in this level"},
        {R"("m_Conditions": {"mode": "Xor"})", at + "m_Conditions/mode: unknown"},
        {R"("m_Conditions": {"mode": "Or", "lsit": []})", at + "m_Conditions/lsit: unknown member of a condition set \"lsit\" (known: mode, list)"},
        {R"("m_Conditions": true)", at + "m_Conditions: expected an array of conditions or {\"mode\", \"list\"}, found a boolean"},
    };
    for (const Case& c : cases)
    {
        EXPECT_FALSE(LoadHolder(c.fields)) << c.fields;
        // Only the start is compared, so a row may give just the part it cares about, as the "Xor"
        // row does with "unknown".
        EXPECT_EQ(error.substr(0, c.message.size()), c.message) << c.fields << "\n" << error;
    }
}

} // namespace
} // namespace vigil::test
