// The level's timeline: entries checked when the level loads, run in time order at the first frame
// whose unscaled time reaches them, each with its effect and a trace.
#include "level_fixture.h"

#include "platform/level/ReadContext.h"
#include "platform/level/Timeline.h"
#include "platform/runtime/Trace.h"
#include "platform/runtime/WallClock.h"
#include "platform/scripting/Animator.h"
#include "platform/scripting/SequenceComponent.h"
#include "platform/scripting/Variables.h"

#include <string>
#include <vector>

namespace vigil::test
{
namespace
{

// Guard has local variables and an Animator; Vault a sequence that adds 1 to the global "runs".
std::string LevelWith(const std::string& timeline, const std::string& top = "")
{
    // The top argument goes in front of "navigation" and has to end with a comma; timeline is the
    // inside of the array and may be empty. Crate has no components, for the entries that need one
    // and must be refused. The Animator's 1.5, 2 and true give it a float, an int and a bool
    // parameter.
    return R"({)" + top + R"("navigation": {"enabled": false}, "objects": [
        {"name": "Guard", "components": [{"type": "LocalNameVariables", "m_Variables": {"mood": "calm"}},
                                          {"type": "Animator", "m_Parameters": {"speed": 1.5, "shots": 2, "crouch": true}}]},
        {"name": "Vault", "components": [{"type": "SequenceComponent", "m_Sequence": [
            {"type": "InstructionAddNumber", "m_Set": {"type": "SetNumberGlobalName", "m_Name": "runs"}}]}]},
        {"name": "Crate"}],
        "timeline": [)" + timeline + "]}";
}

class TimelineTest : public LevelTest
{
protected:
    // Added in the constructor, so the handler is in place before a test loads or simulates
    // anything.
    TimelineTest()
    {
        runtime.Service<Trace>().EventRecord.Add([this](const TraceEntry& e) {
            if (e.event != "Timeline")
                return;
            // An entry without an object leaves the name empty, which gives the two spaces in
            // expected lines such as "3  do=setVariable".
            std::string line = std::to_string(e.frame) + " " + e.object;
            // Fields that do not hold text are left out, so the expected lines show neither times
            // nor numbers.
            for (const auto& [name, value] : e.fields)
                if (const auto* text = std::get_if<std::string>(&value))
                    line += " " + name + "=" + *text;
            ran.push_back(line);
        });
    }
    VariableValue Global(const std::string& name) { return runtime.Service<GlobalVariables>().Names().Get(name); }

    std::vector<std::string> ran; // frame, object and text fields of each entry run
};

TEST_F(TimelineTest, BadEntriesNameTheirPlace)
{
    struct Case
    {
        const char* what;
        std::string timeline;
        std::string message;
    };
    // Paths count from 0 in file order, so the case with two entries reports /timeline/1, and a
    // wrong second argument is /args/1.
    const std::string at = "level.json: /timeline/0";
    // An unknown key is reported before a missing one: "secs" in place of "seconds" gives the
    // message about the key. A close misspelling gets a suggestion, other names get a list. That
    // list of actions ends with their total, so the last message changes whenever a built-in
    // action is added or removed.
    const Case cases[] = {
        {"not an object", R"(5)", at + ": expected an object with \"t\" and \"do\", found a number"},
        {"no time", R"({"do": "setWallClock", "seconds": 1})", at + ": missing \"t\""},
        {"time not a number", R"({"t": "soon", "do": "setWallClock", "seconds": 1})", at + "/t: expected a number, found a string"},
        {"negative time", R"({"t": -1, "do": "setWallClock", "seconds": 1})",
         at + "/t: a time is seconds since play began, 0 or more; found -1"},
        {"no action", R"({"t": 1})", at + ": missing \"do\""},
        {"action not a name", R"({"t": 1, "do": 3})", at + "/do: expected an action name, found a number"},
        {"unknown action", R"({"t": 1, "do": "setVariabel"})",
         at + "/do: unknown timeline action \"setVariabel\", did you mean \"setVariable\"?"},
        {"unknown key", R"({"t": 1, "do": "setWallClock", "secs": 1})",
         at + "/secs: unknown key of setWallClock \"secs\" (known keys: t, do, seconds)"},
        {"missing field", R"({"t": 1, "do": "setWallClock"})", at + ": missing \"seconds\""},
        {"field of the wrong type", R"({"t": 1, "do": "setWallClock", "seconds": "noon"})",
         at + "/seconds: expected a number, found a string"},
        {"variable without a value", R"({"t": 1, "do": "setVariable", "name": "coins"})", at + ": missing \"value\""},
        {"variable with an empty name", R"({"t": 1, "do": "setVariable", "name": "", "value": 1})",
         at + "/name: a variable's name may not be empty"},
        {"variable of an unknown object", R"({"t": 1, "do": "setVariable", "object": "Gaurd", "name": "a", "value": 1})",
         at + "/object: no object named \"Gaurd\" in this level"},
        {"variable of an object without variables",
         R"({"t": 1, "do": "setVariable", "object": "Crate", "name": "a", "value": 1})",
         at + "/object: object \"Crate\" has no LocalNameVariables"},
        {"call of an unknown component type",
         R"({"t": 1, "do": "call", "object": "Vault", "component": "Sequence", "operation": "Run"})",
         at + "/component: unknown component type \"Sequence\" (types with operations: Button, Toggle, SequenceComponent, Animator, QuestJournal)"},
        {"call of an unknown operation",
         R"({"t": 1, "do": "call", "object": "Guard", "component": "Animator", "operation": "SetTriger", "args": ["a"]})",
         at + "/operation: unknown operation of Animator \"SetTriger\", did you mean \"SetTrigger\"?"},
        {"call on an object without the component",
         R"({"t": 1, "do": "call", "object": "Crate", "component": "Animator", "operation": "SetTrigger", "args": ["a"]})",
         at + "/object: \"Crate\" has no Animator"},
        {"call with too few arguments",
         R"({"t": 1, "do": "call", "object": "Guard", "component": "Animator", "operation": "SetTrigger"})",
         at + "/args: Animator.SetTrigger takes 1 argument, given 0"},
        {"call with an argument of the wrong kind",
         R"({"t": 1, "do": "call", "object": "Guard", "component": "Animator", "operation": "SetBool", "args": ["crouch", 1]})",
         at + "/args/1: expected true or false for Animator.SetBool"},
        {"later entry", R"({"t": 1, "do": "setWallClock", "seconds": 1}, {"t": 2, "do": "jump"})",
         "level.json: /timeline/1/do: unknown timeline action \"jump\" (known: setWallClock, setVariable, call, click, setToggle, setSpot, activateQuest, deactivateQuest, ... (23 in all))"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(Load(LevelWith(c.timeline)));
        EXPECT_EQ(error, c.message);
        // The objects in this level are valid, so this shows that a bad timeline entry takes the
        // whole level down with it.
        EXPECT_EQ(Find("Guard"), nullptr) << "nothing of a bad level stays";
        EXPECT_EQ(runtime.GetServices().Find<Timeline>(), nullptr);
    }
    EXPECT_FALSE(Load(R"({"timeline": {}})"));
    EXPECT_EQ(error, "level.json: /timeline: expected an array of timed actions, found an object");
    EXPECT_FALSE(Load(R"({"wallClock": "noon"})"));
    EXPECT_EQ(error, "level.json: /wallClock: expected a number of seconds since 1970-01-01 UTC, found a string");
}

// With steps of 0.1 s, frame n reaches n * 0.1 s. The entry at 0.25 thus waits for frame 3, the
// two at 0.5 share frame 5 and keep their file order, and the one at 1 runs in frame 10. The first
// Simulate stops at 0.2, before any is due.
TEST_F(TimelineTest, EntriesRunInTimeOrderThenFileOrderEvenWhilePaused)
{
    ASSERT_TRUE(Load(LevelWith(R"(
        {"t": 0.5, "do": "setVariable", "name": "b", "value": "second"},
        {"t": 0.25, "do": "setVariable", "name": "a", "value": "first"},
        {"t": 0.5, "do": "setVariable", "name": "c", "value": "third"},
        {"t": 1, "do": "setVariable", "object": "Guard", "name": "mood", "value": "tense"})"))) << error;
    // At scale 0 game time stands still, so a timeline that followed it would never run an entry.
    ASSERT_TRUE(runtime.GetTime().SetTimeScale(0.0)); // the timeline follows unscaled time
    runtime.Simulate(0.2, 0.1);
    EXPECT_TRUE(ran.empty());
    runtime.Simulate(0.9, 0.1);
    const std::vector<std::string> expected = {
        "3  do=setVariable name=a value=first", "5  do=setVariable name=b value=second",
        "5  do=setVariable name=c value=third", "10 Guard do=setVariable name=mood value=tense"};
    EXPECT_EQ(ran, expected);
    EXPECT_EQ(runtime.Service<Timeline>().Pending(), 0u);
}

TEST_F(TimelineTest, EachActionHasItsEffect)
{
    ASSERT_TRUE(Load(LevelWith(R"(
        {"t": 0.1, "do": "setVariable", "name": "coins", "value": 12},
        {"t": 0.1, "do": "setVariable", "name": "spawn", "value": [1, 2, 3]},
        {"t": 0.1, "do": "setVariable", "object": "Guard", "name": "mood", "value": true},
        {"t": 0.1, "do": "call", "object": "Guard", "component": "Animator", "operation": "SetTrigger", "args": ["Alert"]},
        {"t": 0.1, "do": "call", "object": "Guard", "component": "Animator", "operation": "SetInt", "args": ["shots", 5]},
        {"t": 0.1, "do": "call", "object": "Vault", "component": "SequenceComponent", "operation": "Run"},
        {"t": 0.2, "do": "call", "object": "Vault", "component": "SequenceComponent", "operation": "Run"},
        {"t": 0.2, "do": "setWallClock", "seconds": 1767229200})"))) << error;
    WallClock& clock = runtime.Service<WallClock>();
    // Without a simulated clock the setWallClock entry would change nothing and just log a
    // warning, as the next test shows.
    clock.UseSimulatedClock(100.0);
    runtime.Simulate(0.3, 0.1);
    // A JSON number becomes a double and an array of three numbers a Vec3.
    EXPECT_TRUE(VariableEquals(Global("coins"), 12.0));
    EXPECT_TRUE(VariableEquals(Global("spawn"), Vec3(1, 2, 3)));
    // The mood started as the text "calm", so setting a variable may also change its type.
    EXPECT_TRUE(VariableEquals(Find("Guard")->GetComponent<LocalNameVariables>()->m_Variables.Get("mood"), true));
    Animator& animator = *Find("Guard")->GetComponent<Animator>();
    EXPECT_TRUE(animator.ConsumeTrigger("Alert"));
    EXPECT_EQ(animator.GetInt("shots"), 5);
    // The speed and crouch parameters were not touched by any entry and keep their values from the
    // level.
    EXPECT_FLOAT_EQ(animator.GetFloat("speed"), 1.5f);
    EXPECT_TRUE(animator.GetBool("crouch"));
    // Vault's sequence adds 1 per run, and its two calls fall in frames 1 and 2.
    EXPECT_TRUE(VariableEquals(Global("runs"), 2.0));
    // The clock is set in frame 2 and then moves on with the simulation: frame 3 adds its 0.1 s.
    EXPECT_NEAR(clock.Now(), 1767229200.1, 1e-3);
    // The fourth entry in the file is the fourth to run, since the first six share the time 0.1.
    EXPECT_EQ(ran[3], "1 Guard do=call component=Animator operation=SetTrigger args=Alert");
}

TEST_F(TimelineTest, TheRealClockIsNotSetButWarnedAbout)
{
    // An entry at 0 is due in the first frame, so one step is enough to get the warning.
    ASSERT_TRUE(Load(LevelWith(R"({"t": 0, "do": "setWallClock", "seconds": 5})", R"("wallClock": 86400, )"))) << error;
    WallClock& clock = runtime.Service<WallClock>();
    EXPECT_EQ(clock.LevelStart(), std::optional<double>(86400.0));
    EXPECT_FALSE(clock.IsSimulated()); // the library's default; the level only says where a simulated one starts
    RecordingLogSink sink;
    runtime.GetLog().SetSink(&sink);
    runtime.Simulate(0.1, 0.1);
    // The sink is a local and the runtime outlives it, so the log has to let go of its pointer
    // before the test ends.
    runtime.GetLog().SetSink(nullptr);
    ASSERT_EQ(sink.Entries().size(), 1u);
    EXPECT_EQ(sink.Entries()[0].text,
              "timeline at 0 s: setWallClock is for the simulated wall clock; the real clock is left as it is");
    // Real time is far past both the 5 of the entry and the 86400 of the level, so neither was
    // applied.
    EXPECT_GT(clock.Now(), 1e9);
}

TEST_F(TimelineTest, ASimulatedClockWithoutAStartOfItsOwnStartsAtTheLevels)
{
    // No start is given and the clock is switched before Load, so the level's wallClock fills it
    // in.
    runtime.Service<WallClock>().UseSimulatedClock();
    ASSERT_TRUE(Load(LevelWith("", R"("wallClock": 86400, )"))) << error;
    EXPECT_DOUBLE_EQ(runtime.Service<WallClock>().Now(), 86400.0);
}

TEST_F(TimelineTest, ACallOnAnObjectDestroyedSinceDoesNothing)
{
    ASSERT_TRUE(Load(LevelWith(R"({"t": 0.1, "do": "call", "object": "Vault", "component": "SequenceComponent", "operation": "Run"})")))
        << error;
    // Destroy and the flush both come before the first frame, so the object that was found at load
    // is gone when its entry falls due. The entry still leaves a trace, with "gone" in place of
    // the object's name.
    runtime.GetScene().Destroy(*Find("Vault"));
    runtime.GetScene().FlushDestroyed();
    runtime.Simulate(0.2, 0.1);
    // A global that was never set compares equal to a default VariableValue, which shows that the
    // sequence did not run.
    EXPECT_TRUE(VariableEquals(Global("runs"), VariableValue()));
    EXPECT_EQ(ran, std::vector<std::string>{"1  do=call gone=Vault component=SequenceComponent operation=Run args="});
}

// What another module's action looks like: its own fields, read when the level loads, and its own
// entry for the trace.
constexpr TraceActionInfo RING{"ring"};

// Built once by the reader while the level loads, then run in the frame that reaches its time; the
// count has to be stored in between.
class Ring final : public TimelineAction
{
public:
    explicit Ring(int times) : m_Times(times) {}
    void Run(Runtime& runtime, double t) override
    {
        // The null pointer stands for an action without an object, and the empty braces add no
        // fields, so the recorded line is just the frame and "do=ring".
        TraceTimeline(runtime, nullptr, RING, t, {});
        runtime.Service<GlobalVariables>().Names().Set("rings", static_cast<double>(m_Times));
    }

private:
    int m_Times;
};

TEST_F(TimelineTest, AModuleAddsActionsOfItsOwn)
{
    // The list names the keys this action accepts besides "t" and "do". The reader hands its
    // action over through the second parameter; returning false makes the load fail.
    registry.Timeline().Add("ring", {"times"}, [](ReadContext& context, std::unique_ptr<TimelineAction>& action) {
        int times = 1;
        // ReadMember is called only if the key is there, so an entry without "times" keeps 1,
        // while one of the wrong type fails with the path to the field.
        if (context.Value().contains("times") && !context.ReadMember("times", times))
            return false;
        action = std::make_unique<Ring>(times);
        return true;
    });
    EXPECT_FALSE(Load(LevelWith(R"({"t": 0, "do": "ring", "times": "twice"})")));
    EXPECT_EQ(error, "level.json: /timeline/0/times: expected an integer, found a string");
    ASSERT_TRUE(Load(LevelWith(R"({"t": 0, "do": "ring", "times": 3})"))) << error;
    runtime.Simulate(0.1, 0.1);
    EXPECT_TRUE(VariableEquals(Global("rings"), 3.0));
    EXPECT_EQ(ran, std::vector<std::string>{"1  do=ring"});
}

// Whether a parameter is an int or a float follows from how the number is written and whether it
// fits 32 bits. The values need names, so an array is refused even if it holds valid numbers.
TEST_F(TimelineTest, AnimatorParametersAreNumbersOrTruthValues)
{
    EXPECT_FALSE(Load(R"({"objects": [{"name": "G", "components": [{"type": "Animator", "m_Parameters": {"speed": "fast"}}]}]})"));
    EXPECT_EQ(error, "level.json: /objects/0 (G)/components/0/m_Parameters/speed: expected a number, true or false (a whole "
                     "number from -2147483648 to 2147483647 is an int), found a string");
    EXPECT_FALSE(Load(R"({"objects": [{"name": "G", "components": [{"type": "Animator", "m_Parameters": [1]}]}]})"));
    EXPECT_EQ(error, "level.json: /objects/0 (G)/components/0/m_Parameters: expected an object of named parameters, found an array of 1 value");
}

} // namespace
} // namespace vigil::test
