// Perceptions placed by a level file: their settings are read, and the events of a graph that
// tracks the player and raises awareness reach the run's trace.
#include "perception/PerceptionTypes.h"
#include "perception/core/Perception.h"
#include "platform/app/Log.h"
#include "platform/level/LevelLoader.h"
#include "platform/level/PlatformTypes.h"
#include "platform/level/ReadContext.h"
#include "platform/runtime/Runtime.h"
#include "platform/runtime/Trace.h"

#include <gtest/gtest.h>

namespace vigil
{
namespace
{

// Loads perceptions and script triggers from JSON text, then checks the settings read, the exact
// error or warning texts, and the events a running graph produces. SetUp registers the types and
// hooks the trace before any level is loaded, so no entry is missed. Load puts the objects into
// the shared runtime and leaves a failure's message in error. Tests that load several valid or
// very deep levels make a fresh Runtime for each, so that one case's objects don't stay around for
// the next.
struct PerceptionLevel : testing::Test
{
    Runtime runtime{1};
    TypeRegistry registry;
    std::string error;
    std::vector<std::string> trace;

    void SetUp() override
    {
        RegisterPlatformTypes(registry);
        RegisterPerceptionTypes(registry);
        runtime.Service<Trace>().EventRecord.Add([this](const TraceEntry& e) {
            // Changes of level and runs of triggers are dropped, which leaves tracking and changes
            // of stage to be compared as one short list.
            if (e.event == "EventChangeAwarenessLevel" || e.event == "TriggerRun")
                return;
            std::string line = e.object + " " + e.event;
            // Only text fields are written out, so expected lines hold names such as target and
            // stage but no numbers.
            for (const auto& [name, value] : e.fields)
                if (const std::string* s = std::get_if<std::string>(&value))
                    line += " " + name + "=" + *s;
            trace.push_back(line);
        });
    }
    bool Load(const std::string& objects)
    {
        const std::string text = R"({"navigation": {"enabled": false}, "objects": [)" + objects + "]}";
        return LoadLevelText(runtime, text, "test.json", registry, &error);
    }
};

TEST_F(PerceptionLevel, SettingsAndAnEmptySensorListAreRead)
{
    ASSERT_TRUE(Load(R"({"name": "Guard", "components": [
        {"type": "Perception", "m_CanForget": true, "m_Duration": 12, "m_ForgetDelay": 0.5, "m_ForgetSpeed": 2, "m_Sensors": []}]})"))
        << error;
    Perception* p = runtime.GetScene().Find("Guard")->GetComponent<Perception>();
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(p->m_CanForget);
    EXPECT_FLOAT_EQ(p->AwareDuration(), 12.0f);
    EXPECT_FLOAT_EQ(p->ForgetDelay(), 0.5f);
    EXPECT_FLOAT_EQ(p->ForgetSpeed(), 2.0f);
    // An empty list is kept as no sensors at all. It is not the same as leaving m_Sensors out,
    // which gives the standard sensors.
    EXPECT_EQ(p->m_Sensors.Length(), 0u);
}

TEST_F(PerceptionLevel, BadPerceptionSettingsNameTheirPlace)
{
    struct Case
    {
        const char* objects;
        const char* message;
    };
    // Indexes in a place count from 0, and the object's name follows its index in brackets. The
    // place goes as deep as the faulty value: a bad list is reported at m_Sensors, an unknown
    // sensor at its own type field. The last case shows that the number 1 is not taken for true.
    const Case cases[] = {
        {R"({"name": "G", "components": [{"type": "Perception", "m_Sensors": {}}]})",
         "test.json: /objects/0 (G)/components/0/m_Sensors: expected an array of sensors"},
        {R"({"name": "G", "components": [{"type": "Perception", "m_Sensors": [{"type": "SensorTaste"}]}]})",
         "test.json: /objects/0 (G)/components/0/m_Sensors/0/type: unknown type \"SensorTaste\""},
        {R"({"name": "G", "components": [{"type": "Perception", "m_CanForget": 1}]})",
         "test.json: /objects/0 (G)/components/0/m_CanForget: expected true or false"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.objects);
        // Without this, a load that failed without a message would be judged by the one left from
        // the case before.
        error.clear();
        EXPECT_FALSE(Load(c.objects));
        // Compares only the start of the error, so more text may follow the expected message.
        EXPECT_EQ(error.rfind(c.message, 0), 0u) << error;
    }
}

TEST_F(PerceptionLevel, NodesNestedBeyondTheLimitAreRefusedWhereTheLimitIsPassed)
{
    // Each source asks for the evidence last noticed by the perception the next one gives.
    const auto nested = [](int depth) {
        // The text is built from the inside out. Depth 0 leaves plain "@self"; depth 2 gives a
        // source whose m_Perception is a source whose m_Perception is "@self".
        std::string source = R"("@self")";
        for (int i = 0; i < depth; ++i)
            source = R"({"type": "GetSceneObjectLastEvidence", "m_Perception": )" + source + "}";
        return R"({"name": "Guard", "components": [{"type": "ScriptTrigger", "m_Instructions": [
            {"type": "InstructionSetActive", "m_Object": )" + source + "}]}]}";
    };
    // The instruction and 63 sources inside it: at the limit, and read.
    ASSERT_TRUE(Load(nested(MAX_NODE_DEPTH - 1))) << error;
    // The instruction counts as a node too, so MAX_NODE_DEPTH sources make 65 nodes, one more than
    // the 64 allowed. A depth of 5000 must fail at the same place, which shows that reading stops
    // at the limit and not at the bottom.
    for (const int depth : {MAX_NODE_DEPTH, 5000})
    {
        SCOPED_TRACE(depth);
        Runtime fresh{1};
        const std::string text = R"({"navigation": {"enabled": false}, "objects": [)" + nested(depth) + "]}";
        EXPECT_FALSE(LoadLevelText(fresh, text, "deep.json", registry, &error));
        // m_Object leads to the first source, which is node 2. The loop adds 63 steps and so
        // reaches node 65, the first one past the limit.
        std::string place = "/objects/0 (Guard)/components/0/m_Instructions/0/m_Object";
        for (int i = 1; i < MAX_NODE_DEPTH; ++i)
            place += "/m_Perception";
        EXPECT_EQ(error, "deep.json: " + place +
                             ": nodes are nested more than 64 deep here (sources, instructions and conditions inside one another)");
    }
}

TEST_F(PerceptionLevel, AMatchWrittenInPartWarnsOfTheFieldThatDecides)
{
    struct Case
    {
        const char* name;
        const char* event;
        const char* warning; // empty: none
    };
    // A warning is due only when the deciding field is left out while the field it governs is
    // given. Writing "m_Any": true has the same effect as leaving it out, but it is said on
    // purpose and so stays silent.
    const Case cases[] = {
        {"a tag without its mode", R"({"type": "EventPerceptionOnHear", "m_Noise": {"m_Text": "Bottle"}})",
         R"(test.json: /objects/0 (Guard)/components/0/m_TriggerEvent/m_Noise: "m_Any" is not given and stays true here, so any text matches and "m_Text" is ignored; "m_Any" decides: write "m_Any": false to match only "Bottle")"},
        {"the full form", R"({"type": "EventPerceptionOnHear", "m_Noise": {"m_Any": false, "m_Text": "Bottle"}})", ""},
        {"any, said outright", R"({"type": "EventPerceptionOnHear", "m_Noise": {"m_Any": true, "m_Text": "Bottle"}})", ""},
        {"an object match's tag without its mode", R"({"type": "EventPerceptionOnSee", "m_Target": {"m_Tag": "Player"}})",
         R"(test.json: /objects/0 (Guard)/components/0/m_TriggerEvent/m_Target: "m_Mode" is not given and stays "Any" here, so "m_Tag" is ignored; "m_Mode" decides: write "m_Mode": "Tag" as well)"},
        {"an object match in full", R"({"type": "EventPerceptionOnSee", "m_Target": {"m_Mode": "Tag", "m_Tag": "Player"}})", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Runtime fresh{1};
        RecordingLogSink log;
        // The sink has to be in place before the load, because the warnings are logged while the
        // level is read.
        fresh.GetLog().SetSink(&log);
        const std::string text = std::string(R"({"navigation": {"enabled": false}, "objects": [{"name": "Guard", "components": [)") +
                                 R"({"type": "ScriptTrigger", "m_TriggerEvent": )" + c.event + "}]}]}";
        ASSERT_TRUE(LoadLevelText(fresh, text, "test.json", registry, &error)) << error;
        if (*c.warning == '\0')
        {
            EXPECT_TRUE(log.Entries().empty());
        }
        else
        {
            // Stops the test unless there is exactly one entry, so the index below is valid and a
            // second, unexpected warning also fails.
            ASSERT_EQ(log.Entries().size(), 1u);
            EXPECT_EQ(log.Entries()[0], (RecordingLogSink::Entry{LogLevel::Warning, c.warning}));
        }
    }
}

TEST_F(PerceptionLevel, AGraphThatTracksAndRaisesAwarenessShowsTheStagesInTheTrace)
{
    // The track instruction names no target; the trace shows that it picks Hero, the actor marked
    // as the player. The last increment would bring awareness to 0.3 + 0.3 + 0.5 = 1.1, but
    // m_MaxLevel holds it at 0.9.
    ASSERT_TRUE(Load(R"(
        {"name": "Hero", "position": [0, 0, -20], "components": [{"type": "Actor", "m_IsPlayer": true}]},
        {"name": "Guard", "components": [
            {"type": "Perception", "m_ForgetDelay": 1, "m_ForgetSpeed": 1},
            {"type": "ScriptTrigger", "m_TriggerEvent": {"type": "EventOnStart"}, "m_Instructions": [
                {"type": "InstructionPerceptionTrack", "m_Perception": "@self"},
                {"type": "InstructionPerceptionAwarenessAdd", "m_Perception": "@self", "m_Increment": 0.3},
                {"type": "InstructionWait", "m_Seconds": 0.1},
                {"type": "InstructionPerceptionAwarenessAdd", "m_Perception": "@self", "m_Increment": 0.3},
                {"type": "InstructionPerceptionAwarenessAdd", "m_Perception": "@self", "m_Increment": 0.5, "m_MaxLevel": 0.9}
            ]}]}
    )")) << error;
    // Three seconds cover the graph's wait of 0.1, the forget delay of 1 and the fall from 0.9
    // back to nothing. A shorter run could end before the last two stages are traced.
    runtime.Simulate(3.0, 0.02);
    EXPECT_EQ(trace, (std::vector<std::string>{
                         "Guard EventTrack target=Hero",
                         "Guard EventChangeAwarenessStage target=Hero stage=Suspicious",
                         "Guard EventChangeAwarenessStage target=Hero stage=Alert",
                         "Guard EventChangeAwarenessStage target=Hero stage=Suspicious",
                         "Guard EventChangeAwarenessStage target=Hero stage=None",
                     }));
}

} // namespace
} // namespace vigil
