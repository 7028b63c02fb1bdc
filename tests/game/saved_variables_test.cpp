/*
 * Saves and loads values through a PrefsStore that lives in a temporary folder, and turns a list
 * of records into JSON. The save node writes texts as Base64 under a key and the load node decodes
 * them into a global text, while InstructionLoadPrefs reads plain values into a local variable.
 * Checks look at the store in memory, at a second store opened on the same file, at the log and at
 * the target variables. The store must be registered as a service before a node runs, which SetUp
 * does.
 */
#include "GameFixture.h"

#include "../platform/app/TempFolder.h"
#include "game/nodes/SavedVariableNodes.h"
#include "platform/app/Base64.h"
#include "platform/app/Log.h"
#include "platform/app/PrefsStore.h"
#include "platform/scripting/ScriptTrigger.h"
#include "platform/scripting/BuiltinEvents.h"

#include <filesystem>
#include <fstream>

namespace vigil::game
{
namespace
{

struct SavedVariables : testing_support::GameWorld
{
    test::TempFolder folder;
    RecordingLogSink log;
    // Not owned: it points at the service registered with the runtime, and must be set again
    // whenever a test registers another store.
    PrefsStore* store = nullptr;

    void SetUp() override
    {
        runtime.GetLog().SetSink(&log);
        store = &runtime.GetServices().Emplace<PrefsStore>(folder.Path() / "prefs.txt", runtime.GetLog());
    }
    InstructionSaveVarToJSON Save(const char* key, const char* value)
    {
        InstructionSaveVarToJSON save;
        save.variableName = ConstantText(key);
        save.valueToSave = ConstantText(value);
        return save;
    }
    InstructionLoadVarFromJSON Load(const char* key)
    {
        InstructionLoadVarFromJSON load;
        load.variableName = ConstantText(key);
        load.storeResult = GlobalTextTarget("result");
        return load;
    }
};

TEST_F(SavedVariables, TextsSurviveASaveAndALoadAsBase64)
{
    // All values share one key, so each save also has to replace the one before it. The last value
    // has letters outside ASCII, which take several bytes each and must come back unchanged.
    for (const char* value : {"en", "", "şğüİı çalışıyor"})
    {
        SCOPED_TRACE(value);
        InstructionSaveVarToJSON save = Save("language", value);
        ASSERT_TRUE(RunToEnd(save));
        EXPECT_EQ(store->GetString("language"), Base64Encode(value));
        // From the file, as the next launch reads it.
        PrefsStore reread(store->Path(), runtime.GetLog());
        EXPECT_EQ(reread.GetString("language"), Base64Encode(value));
        // A marker that differs from all the saved values, so a load that writes nothing cannot
        // pass unnoticed.
        SetGlobal("result", std::string("unchanged"));
        InstructionLoadVarFromJSON load = Load("language");
        ASSERT_TRUE(RunToEnd(load));
        EXPECT_EQ(Text("result"), value);
    }
    EXPECT_EQ(store->GetString("language"), Base64Encode("şğüİı çalışıyor"));
    // A node without settings still writes to the language key, replacing the last value of the
    // loop.
    InstructionSaveVarToJSON defaults;
    ASSERT_TRUE(RunToEnd(defaults));
    EXPECT_EQ(store->GetString("language"), "ZW4=");
    EXPECT_TRUE(log.Contains("[InstructionSaveVarToJSON] Saved language = ZW4="));
}

TEST_F(SavedVariables, AMissingKeyWarnsAndChangesNothing)
{
    SetGlobal("result", std::string("unchanged"));
    InstructionLoadVarFromJSON load = Load("never-saved");
    ASSERT_TRUE(RunToEnd(load));
    // The target keeps its old text instead of being cleared, so a default placed there beforehand
    // remains in force.
    EXPECT_EQ(Text("result"), "unchanged");
    EXPECT_TRUE(log.Contains("[InstructionLoadVarFromJSON] Key not found in PrefsStore: never-saved"));
}

TEST_F(SavedVariables, AStoredValueThatIsNotBase64EndsTheGraphWithAnError)
{
    // Three characters without padding: Base64 text comes in groups of four, and the decoder is
    // expected to insist on that.
    store->SetString("language", "ZW4");
    SetGlobal("result", std::string("unchanged"));
    // The load keeps its default key, which is why the broken text was put under "language".
    // Running inside a trigger shows what the error does to the rest of the sequence.
    ScriptTrigger& trigger = self.AddConfiguredComponent<ScriptTrigger>([](ScriptTrigger& t) {
        t.m_TriggerEvent.Reset(std::make_unique<EventOnStart>());
        auto load = std::make_unique<InstructionLoadVarFromJSON>();
        load->storeResult = TextTarget::Make<SetStringGlobalName>("result");
        t.m_Instructions.Add(std::move(load));
        // Acts as a marker: the key "after" would exist in the store if the sequence went on past
        // the failed load.
        auto after = std::make_unique<InstructionSaveVarToJSON>();
        after->variableName = ConstantText("after");
        t.m_Instructions.Add(std::move(after));
    });
    runtime.Simulate(0.1);
    EXPECT_FALSE(trigger.IsExecuting());
    EXPECT_EQ(Text("result"), "unchanged");
    EXPECT_FALSE(store->HasKey("after")); // the sequence stopped there
    EXPECT_EQ(log.Count(LogLevel::Error), 1u);
    EXPECT_TRUE(log.Contains("not Base64")) << log.Entries().back().text;
}

TEST_F(SavedVariables, AFailedSaveWarnsInsteadOfReportingSuccess)
{
    // The store's file cannot be written: its folder is a file.
    const std::filesystem::path blocked = folder.Path() / "blocked";
    { std::ofstream(blocked) << "x"; }
    // Registers a second store and repoints the member, so the node and the checks below use the
    // one that cannot write.
    store = &runtime.GetServices().Emplace<PrefsStore>(blocked / "prefs.txt", runtime.GetLog());
    InstructionSaveVarToJSON save = Save("language", "tr");
    ASSERT_TRUE(RunToEnd(save));
    EXPECT_FALSE(log.Contains("Saved language"));
    // A failed write is a warning and not an error, so the graph runs on and RunToEnd still
    // succeeds.
    EXPECT_EQ(log.Count(LogLevel::Warning), 1u);
    EXPECT_TRUE(log.Contains("could not be written"));
    EXPECT_EQ(store->GetString("language"), "dHI="); // kept in memory for this run
}

TEST_F(SavedVariables, PlainIntegersAndTextsLoadIntoALocalVariable)
{
    // Written directly to the store without Base64, because InstructionLoadPrefs reads plain
    // values.
    store->SetInt("cooldown", 42);
    store->SetString("name", "Kemal");
    LocalNameVariables& locals = self.AddComponent<LocalNameVariables>();
    struct Case
    {
        const char* key;
        bool isInteger;
        VariableValue expected;
    };
    // Variables hold numbers as double, so the stored integer 42 is expected as 42.0. A missing
    // key yields the zero value of the requested type.
    const Case cases[] = {{"cooldown", true, 42.0}, {"name", false, std::string("Kemal")},
                          {"missing", true, 0.0}, {"missing", false, std::string()}};
    for (const Case& c : cases)
    {
        // All cases write to the same variable "v". The missing integer must therefore replace
        // "Kemal" with 0, and the missing text must replace that 0 in turn.
        InstructionLoadPrefs node;
        node.myLocalNameVariable = &locals;
        node.prefsName = c.key;
        node.variable = "v";
        node.isInteger = c.isInteger;
        ASSERT_TRUE(RunToEnd(node));
        EXPECT_TRUE(VariableEquals(locals.m_Variables.Get("v"), c.expected)) << c.key;
    }
}

TEST_F(SavedVariables, AListOfRecordsBecomesCompactJson)
{
    InstructionJSONCreateJSONList node;
    node.stringToConvertToJSONList = GlobalTextTarget("json");
    ASSERT_TRUE(RunToEnd(node));
    EXPECT_EQ(Text("json"), R"({"_currentIndex":0,"_count":0,"_jsonlist":[]})");

    InstructionJSONCreateJSONList::JSONListElement a;
    a._name = "coin";
    a._bool = true;
    a._integer = 3;
    a._decimal = 2.5;
    // 0.1f has to print as 0.1; widened to double and printed in full it would show extra digits.
    a._vector2 = {0.1f, 2};
    a._color = {1, 0.5f, 0, 1};
    InstructionJSONCreateJSONList::JSONListElement b;
    b._string = "say \"hi\"";
    node.jsonList._jsonlist = {a, b};
    // Set to a wrong value on purpose: the run resets the index to 0 and takes the count from the
    // list's size, here 2.
    node.jsonList._currentIndex = 7;
    ASSERT_TRUE(RunToEnd(node));
    // The comparison is exact, so key order and the absence of spaces are part of the format. The
    // value of _decimal does not appear in the text. Being raw literals, the lines show the
    // backslashes before the inner quotes just as they stand in the output.
    EXPECT_EQ(Text("json"),
              R"({"_currentIndex":0,"_count":2,"_jsonlist":[)"
              R"({"_name":"coin","_description":"","_string":"","_bool":true,"_integer":3,"_vector2":{"x":0.1,"y":2},)"
              R"("_vector3":{"x":0,"y":0,"z":0},"_color":{"r":1,"g":0.5,"b":0,"a":1}},)"
              R"({"_name":"","_description":"","_string":"say \"hi\"","_bool":false,"_integer":0,"_vector2":{"x":0,"y":0},)"
              R"("_vector3":{"x":0,"y":0,"z":0},"_color":{"r":0,"g":0,"b":0,"a":0}}]})");
    EXPECT_EQ(node.jsonList._count, 2); // the node keeps them
    EXPECT_EQ(node.jsonList._currentIndex, 0);
}

} // namespace
} // namespace vigil::game
