// What a level declares before its objects (sound clips, materials, quests, the sky) and the timeline
// actions on quests, the sky and the application's focus: read with errors that name their place,
// handed to the runtime's services only when the whole level loads, and traced when they run.
#include "level_fixture.h"

#include "platform/app/Log.h"
#include "platform/level/ReadContext.h"
#include "platform/audio/AudioSource.h"
#include "platform/render/RenderSettings.h"
#include "platform/runtime/Trace.h"
#include "platform/scripting/QuestJournal.h"

#include <cmath>
#include <string>
#include <vector>

namespace vigil::test
{
namespace
{

// Loads levels that declare clips, materials, quests and a sky, then checks the services, the log
// and the trace. ASSETS is a fragment of JSON that LevelWith pastes in front of a fixed set of
// objects, which is why it ends in a comma. The fixture attaches its log sink and trace listener
// before a test loads anything, so events raised while a level starts are caught too. Declarations
// are read before the objects, and the objects before the timeline, so a later part can name what
// an earlier one declared.
const std::string ASSETS = R"(
    "audioClips": {"door-creak": {"length": 1.5}, "hum": {"length": 0}},
    "materials": ["night-sky", "dusk"],
    "quests": [{"name": "Find the key", "tasks": ["open-door", "take-key"]}, {"name": "Escape", "tasks": []}],
)";

// Player keeps a journal where "Find the key" starts active; Door plays the creak.
std::string LevelWith(const std::string& top, const std::string& timeline = "")
{
    // `top` must be empty or end in a comma, since "navigation" follows it directly; `timeline`
    // holds the entries without their brackets. Player always asks for "Find the key", so a level
    // whose `top` does not declare that quest fails to load. Crate has no components, for the case
    // of an object without a journal.
    return "{" + top + R"("navigation": {"enabled": false}, "objects": [
        {"name": "Player", "components": [{"type": "QuestJournal", "m_ActiveQuests": ["Find the key"]}]},
        {"name": "Door", "components": [{"type": "AudioSource", "m_Clip": "door-creak", "m_PlayOnAwake": false}]},
        {"name": "Crate"}],
        "timeline": [)" + timeline + "]}";
}

class WorldStateTest : public LevelTest
{
protected:
    WorldStateTest()
    {
        runtime.GetLog().SetSink(&log);
        // Turns each record into one line of text, so a test can compare a whole run with a list
        // of strings.
        runtime.Service<Trace>().EventRecord.Add([this](const TraceEntry& e) {
            // An event that belongs to no object has an empty name here, which leaves a leading
            // space, or two spaces after the frame number.
            std::string line = e.object + " " + e.event;
            for (const auto& [name, value] : e.fields)
            {
                line += " " + name + "=";
                // The value is a variant: a string is copied as it is, a bool spelled out and a
                // double written by ShortestNumber, so 0.25 gives "intensity=0.25". Another type
                // would leave the bare "name=".
                if (const auto* text = std::get_if<std::string>(&value)) line += *text;
                else if (const auto* b = std::get_if<bool>(&value)) line += *b ? "true" : "false";
                else if (const auto* d = std::get_if<double>(&value)) line += ShortestNumber(*d);
            }
            // A timeline record already carries its due time, so it gets no frame number; other
            // events start with the frame they happened in.
            if (e.event != "Timeline") line.insert(0, std::to_string(e.frame) + " ");
            trace.push_back(line);
        });
    }
    // Dereferences without a check, so call it only after a level with Player has loaded.
    // QuestNamed likewise needs the quest to be declared.
    QuestJournal& Journal() { return *Find("Player")->GetComponent<QuestJournal>(); }
    const Quest& QuestNamed(const char* name) { return *runtime.Service<Quests>().Find(name); }

    RecordingLogSink log;
    std::vector<std::string> trace; // "frame object event field=value..." of each record but the timeline's own
};

TEST_F(WorldStateTest, DeclaredAssetsReachTheServicesAndTheSettingsThatNameThem)
{
    ASSERT_TRUE(Load(LevelWith(ASSETS + R"("renderSettings": {"skyMaterial": "dusk", "ambientIntensity": 0.4},)"))) << error;
    const AudioSource& door = *Find("Door")->GetComponent<AudioSource>();
    EXPECT_EQ(door.m_Clip.Name(), "door-creak");
    EXPECT_FLOAT_EQ(door.m_Clip.Length(), 1.5f);
    EXPECT_EQ(door.m_Clip.GetHandle(), runtime.Service<AudioClips>().Find("door-creak")); // one clip, not a copy
    // The names come back in the order of declaration.
    EXPECT_EQ(runtime.Service<Materials>().Names(), (std::vector<std::string>{"night-sky", "dusk"}));
    EXPECT_EQ(QuestNamed("Find the key").tasks, (std::vector<std::string>{"open-door", "take-key"}));
    // Active right after the load, before a frame has been simulated.
    EXPECT_TRUE(Journal().IsActive(QuestNamed("Find the key")));
    EXPECT_FALSE(Journal().IsActive(QuestNamed("Escape")));
    const RenderSettings& render = runtime.Service<RenderSettings>();
    EXPECT_EQ(render.SkyMaterial().Name(), "dusk");
    EXPECT_FLOAT_EQ(render.AmbientIntensity(), 0.4f);
    // Each name the level uses is declared, so there is nothing to warn about.
    EXPECT_EQ(log.Count(LogLevel::Warning), 0u);

    // A later level may name what an earlier one declared.
    ASSERT_TRUE(Load(R"({"navigation": {"enabled": false}, "objects": [
        {"name": "Hall", "components": [{"type": "AudioSource", "m_Clip": "hum"}, {"type": "QuestJournal", "m_ActiveQuests": ["Escape"]}]}],
        "renderSettings": {"skyMaterial": "night-sky"}})")) << error;
    // This level declares no materials, clips or quests of its own: "night-sky", "hum" and
    // "Escape" are found because the services keep what the first level gave them.
    EXPECT_EQ(runtime.Service<RenderSettings>().SkyMaterial().Name(), "night-sky");
    EXPECT_FLOAT_EQ(runtime.Service<RenderSettings>().AmbientIntensity(), 0.4f); // not given: kept
}

TEST_F(WorldStateTest, AClipNotDeclaredStillLoadsWithItsLengthUnknown)
{
    ASSERT_TRUE(Load(R"({"navigation": {"enabled": false}, "objects": [
        {"name": "Radio", "components": [{"type": "AudioSource", "m_Clip": "news"}]},
        {"name": "Mute", "components": [{"type": "AudioSource", "m_Clip": null}]}]})")) << error;
    const AudioSource& radio = *Find("Radio")->GetComponent<AudioSource>();
    // A clip that is not declared keeps its name but has no data behind it: Get is null and Length
    // is 0.
    EXPECT_EQ(radio.m_Clip.Name(), "news");
    EXPECT_EQ(radio.m_Clip.Get(), nullptr);
    EXPECT_FLOAT_EQ(radio.m_Clip.Length(), 0.0f);
    // Ten steps of half a second. A length of 0 has no end to reach, so the source is still
    // playing afterwards.
    runtime.Simulate(5.0, 0.5);
    EXPECT_TRUE(radio.IsPlaying()); // until stopped
    EXPECT_TRUE(log.Contains("level.json: /objects/0 (Radio)/components/0/m_Clip: the clip \"news\" is not declared"));
    // A null clip is empty, which is not the same as an undeclared one: that still has a name.
    EXPECT_TRUE(Find("Mute")->GetComponent<AudioSource>()->m_Clip.IsEmpty());
}

TEST_F(WorldStateTest, BadDeclarationsNameTheirPlaceAndLeaveNothingBehind)
{
    struct Case
    {
        const char* what;
        std::string top;
        std::string timeline;
        std::string message;
    };
    const std::string at = "level.json: ";
    // The path ends at the parent when a key is missing and at the key or list index when its
    // value is wrong. Cases about the declarations can leave out ASSETS, because their error comes
    // up before Player's quest is looked for; cases about the sky or the timeline need it to get
    // that far. 1e39 is finite as a double but beyond a float's largest value, about 3.4e38, so it
    // is refused like a negative length. Names are case-sensitive: "Dusk" is unknown, with "dusk"
    // suggested.
    const Case cases[] = {
        {"clips not an object", R"("audioClips": ["hum"],)", "",
         at + "/audioClips: expected an object of clips by name, {\"door-creak\": {\"length\": 1.5}}, found an array of 1 value"},
        {"clip without a length", R"("audioClips": {"hum": {}},)", "",
         at + "/audioClips/hum: missing \"length\" (seconds; 0 plays until stopped)"},
        {"negative length", R"("audioClips": {"hum": {"length": -1}},)", "",
         at + "/audioClips/hum/length: expected a finite number >= 0, found -1"},
        {"length too long for a float", R"("audioClips": {"hum": {"length": 1e39}},)", "",
         at + "/audioClips/hum/length: expected a finite number >= 0, found 1e+39"},
        {"unknown key of a clip", R"("audioClips": {"hum": {"length": 1, "loop": true}},)", "",
         at + "/audioClips/hum/loop: unknown key \"loop\" (known keys: length)"},
        {"material not a name", R"("materials": ["dusk", 3],)", "",
         at + "/materials/1: expected a material's name, found a number"},
        {"material twice", R"("materials": ["dusk", "dusk"],)", "", at + "/materials/1: \"dusk\" is already declared"},
        {"quest without a name", R"("quests": [{"tasks": []}],)", "", at + "/quests/0: missing \"name\""},
        {"quest twice", R"("quests": [{"name": "A"}, {"name": "A"}],)", "",
         at + "/quests/1/name: another quest is already named \"A\""},
        {"task twice", R"("quests": [{"name": "A", "tasks": ["x", "y", "x"]}],)", "",
         at + "/quests/0/tasks/2: the task \"x\" is listed twice"},
        {"journal names an unknown quest", R"("quests": [{"name": "Find the keys"}],)", "",
         at + "/objects/0 (Player)/components/0/m_ActiveQuests/0: unknown quest \"Find the key\", did you mean \"Find the keys\"?"},
        {"sky of an unknown material", ASSETS + R"("renderSettings": {"skyMaterial": "Dusk"},)", "",
         at + "/renderSettings/skyMaterial: unknown material \"Dusk\", did you mean \"dusk\"?"},
        {"negative ambient intensity", ASSETS + R"("renderSettings": {"ambientIntensity": -0.5},)", "",
         at + "/renderSettings/ambientIntensity: expected a finite number >= 0, found -0.5"},
        {"unknown key of the render settings", ASSETS + R"("renderSettings": {"sky": "dusk"},)", "",
         at + "/renderSettings/sky: unknown key \"sky\" (known keys: skyMaterial, ambientIntensity)"},
        {"task the quest does not have", ASSETS,
         R"({"t": 1, "do": "completeTask", "object": "Player", "quest": "Find the key", "task": "open-gate"})",
         at + "/timeline/0/task: unknown task of \"Find the key\" \"open-gate\" (its tasks: open-door, take-key)"},
        {"task without its quest", ASSETS, R"({"t": 1, "do": "completeTask", "object": "Player", "task": "open-door"})",
         at + "/timeline/0: missing \"quest\""},
        {"quest of an object without a journal", ASSETS, R"({"t": 1, "do": "activateQuest", "object": "Crate", "quest": "Escape"})",
         at + "/timeline/0/object: object \"Crate\" has no QuestJournal"},
        {"focus not a flag", ASSETS, R"({"t": 1, "do": "setFocus", "focus": "no"})",
         at + "/timeline/0/focus: expected true or false, found a string"},
        {"sky change of nothing", ASSETS, R"({"t": 1, "do": "setSky"})", at + "/timeline/0: missing \"material\" or \"intensity\""},
    };
    // The cases share one runtime, so something left over from one would also show up in the next.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(Load(LevelWith(c.top, c.timeline)));
        EXPECT_EQ(error, c.message);
        EXPECT_EQ(Find("Player"), nullptr) << "nothing of a bad level stays";
        // Find returns null when a service does not exist, whereas Service<T>() hands one out even
        // before a level is loaded and would hide the result.
        EXPECT_EQ(runtime.GetServices().Find<AudioClips>(), nullptr);
        EXPECT_EQ(runtime.GetServices().Find<Quests>(), nullptr);
        EXPECT_EQ(runtime.GetServices().Find<RenderSettings>(), nullptr);
    }
}

TEST_F(WorldStateTest, TimelineActionsChangeQuestsTheSkyAndTheFocusAndAreTraced)
{
    ASSERT_TRUE(Load(LevelWith(ASSETS, R"(
        {"t": 0.1, "do": "completeTask", "object": "Player", "quest": "Find the key", "task": "open-door"},
        {"t": 0.2, "do": "activateQuest", "object": "Player", "quest": "Escape"},
        {"t": 0.3, "do": "call", "object": "Player", "component": "QuestJournal", "operation": "CompleteTask",
         "args": ["Find the key", "take-key"]},
        {"t": 0.4, "do": "deactivateQuest", "object": "Player", "quest": "Find the key"},
        {"t": 0.5, "do": "setSky", "material": "night-sky", "intensity": 0.25},
        {"t": 0.6, "do": "setSky", "intensity": 0.25},
        {"t": 0.7, "do": "setFocus", "focus": false},
        {"t": 0.8, "do": "setFocus", "focus": true})"))) << error;
    // Ten frames of 0.1 s, so the entry due at 0.1 runs in frame 1, the one at 0.2 in frame 2, and
    // so on; the frame numbers in the expected trace follow from this.
    runtime.Simulate(1.0, 0.1);

    // Still true after the quest was deactivated at 0.4: completed tasks outlive the quest's
    // active state.
    EXPECT_TRUE(Journal().IsTaskCompleted(QuestNamed("Find the key"), "take-key"));
    // Finishing both tasks does not end the quest. The trace shows it deactivated in frame 4, by
    // the timeline's own entry.
    EXPECT_FALSE(Journal().IsActive(QuestNamed("Find the key")));
    EXPECT_TRUE(Journal().IsActive(QuestNamed("Escape")));
    EXPECT_TRUE(runtime.GetApplication().HasFocus());
    // Each action is traced before the event it causes. The setSky at 0.6 names no material, so
    // its line shows the current one.
    const std::vector<std::string> expected = {
        "0 Player EventQuestActivated quest=Find the key", // the journal's own, as the level starts
        "Player Timeline do=completeTask due=0.1 quest=Find the key task=open-door",
        "1 Player EventTaskCompleted quest=Find the key task=open-door",
        "Player Timeline do=activateQuest due=0.2 quest=Escape",
        "2 Player EventQuestActivated quest=Escape",
        "Player Timeline do=call due=0.3 component=QuestJournal operation=CompleteTask args=Find the key, take-key",
        "3 Player EventTaskCompleted quest=Find the key task=take-key",
        "Player Timeline do=deactivateQuest due=0.4 quest=Find the key",
        "4 Player EventQuestDeactivated quest=Find the key",
        " Timeline do=setSky due=0.5 material=night-sky intensity=0.25",
        "5  EventSkyChange material=night-sky intensity=0.25",
        " Timeline do=setSky due=0.6 material=night-sky intensity=0.25", // no change: no event
        " Timeline do=setFocus due=0.7 focus=false",
        "7  EventFocusChange focus=false",
        " Timeline do=setFocus due=0.8 focus=true",
        "8  EventFocusChange focus=true",
    };
    // Compares the whole list, so an extra event, a missing one or a changed order fails as well.
    EXPECT_EQ(trace, expected);
}

TEST_F(WorldStateTest, TheSkyKeepsItsIntensityInRangeAndRaisesOnlyChanges)
{
    RenderSettings& render = runtime.Service<RenderSettings>();
    // Added straight to the service, without a level, to have a material to set.
    const MaterialRef dusk = runtime.Service<Materials>().Add({"dusk"});
    int changes = 0;
    render.EventSkyChange.Add([&changes](const RenderSettings&) { ++changes; });
    struct Case
    {
        float given;
        float kept;
    };
    // Negative, NaN and infinite values are kept as 0. The order matters for the count: after -2
    // has brought the intensity to 0, NaN and infinity leave it there and raise nothing.
    const Case cases[] = {{0.5f, 0.5f}, {-2.0f, 0.0f}, {std::nanf(""), 0.0f}, {INFINITY, 0.0f}, {3.0f, 3.0f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.given);
        render.SetAmbientIntensity(c.given);
        EXPECT_FLOAT_EQ(render.AmbientIntensity(), c.kept);
    }
    // The changes are to 0.5, then to 0, then to 3.
    EXPECT_EQ(changes, 3);
    render.SetSkyMaterial(dusk);
    render.SetSkyMaterial(dusk);
    // The first call changes the material and raises the fourth event; the second sets the same
    // one and raises none.
    EXPECT_EQ(changes, 4);
    EXPECT_EQ(render.SkyMaterial().Name(), "dusk");
}

} // namespace
} // namespace vigil::test
