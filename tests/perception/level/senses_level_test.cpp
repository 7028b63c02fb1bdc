// Lights, obstructions, dins and hearing placed by a level file: their settings are read, and the
// noises a graph emits reach the guards' hearing and the run's trace.
#include "perception/PerceptionTypes.h"
#include "perception/core/Perception.h"
#include "perception/senses/Camouflage.h"
#include "perception/senses/Din.h"
#include "perception/senses/Evidence.h"
#include "perception/senses/HearManager.h"
#include "perception/senses/Luminance.h"
#include "perception/senses/LuminanceManager.h"
#include "perception/senses/Obstruction.h"
#include "perception/senses/SensorFeel.h"
#include "perception/senses/SensorHear.h"
#include "perception/senses/SensorSee.h"
#include "perception/senses/SensorSmell.h"
#include "platform/audio/AudioSource.h"
#include "platform/level/LevelLoader.h"
#include "platform/level/PlatformTypes.h"
#include "platform/runtime/Runtime.h"
#include "platform/runtime/Trace.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

namespace vigil
{
namespace
{

// Loads lights, dampers, dins, evidence and sensors from JSON text and checks them in two ways: by
// reading the components straight after the load, and by simulating and comparing the events that
// come out. SetUp registers the types and subscribes a handler that keeps noise and din entries as
// text. Load fills the runtime, and Named then fetches objects from it, so Named is of use only
// after a load that succeeded. The graphs in the later tests start by themselves once Simulate
// runs.
struct SensesLevel : testing::Test
{
    Runtime runtime{1};
    TypeRegistry registry;
    std::string error;
    std::vector<std::string> trace; // "Guard EventHearNoise tag=Step intensity=0.4"

    void SetUp() override
    {
        RegisterPlatformTypes(registry);
        RegisterPerceptionTypes(registry);
        runtime.Service<Trace>().EventRecord.Add([this](const TraceEntry& e) {
            // Matches "Noise" anywhere in the name, so both EmitNoise and EventHearNoise pass. The
            // change of the global din lacks that word and is let through by its full name.
            if (e.event.find("Noise") == std::string::npos && e.event != "EventChangeGlobalDin")
                return;
            std::string line = e.object + " " + e.event;
            for (const auto& [name, value] : e.fields)
            {
                // Positions are left out, which keeps the expected lines to tag, intensity and
                // radius.
                if (name == "x" || name == "y" || name == "z")
                    continue;
                // A field that needs more than 63 characters is cut short by snprintf. %g prints
                // six significant digits without trailing zeros, so a float 0.4 stored as a double
                // still reads "0.4", and 6 reads "6".
                char buffer[64];
                if (const std::string* s = std::get_if<std::string>(&value))
                    std::snprintf(buffer, sizeof buffer, " %s=%s", name.c_str(), s->c_str());
                else if (const double* d = std::get_if<double>(&value))
                    std::snprintf(buffer, sizeof buffer, " %s=%g", name.c_str(), *d);
                else
                    continue;
                line += buffer;
            }
            trace.push_back(line);
        });
    }
    bool Load(const std::string& objects)
    {
        const std::string text = R"({"navigation": {"enabled": false}, "objects": [)" + objects + "]}";
        return LoadLevelText(runtime, text, "test.json", registry, &error);
    }
    // Dereferences the result of Find at once, so the name must belong to an object in the loaded
    // level.
    SceneObject& Named(const char* name) { return *runtime.GetScene().Find(name); }
};

TEST_F(SensesLevel, EverySettingIsRead)
{
    ASSERT_TRUE(Load(R"(
        {"name": "Lamp", "position": [0, 3, 0], "components": [
            {"type": "LightSource", "m_Type": "Spot", "m_Range": 12, "m_SpotAngle": 70, "m_InnerSpotAngle": 50, "m_Intensity": 0.8},
            {"type": "Luminance", "m_Multiplier": 0.5, "m_LayerMask": 1}]},
        {"name": "Curtain", "components": [
            {"type": "BoxCollider", "m_IsTrigger": true},
            {"type": "Obstruction", "m_SightDamping": 0.4, "m_NoiseDamping": 0.3, "m_ScentDamping": 0.2}]},
        {"name": "Cloak", "components": [{"type": "Camouflage", "m_SightDamping": 0.25}]},
        {"name": "Generator", "components": [
            {"type": "AudioSource", "m_Clip": "hum", "m_Loop": true, "m_Volume": 0.9},
            {"type": "Din", "m_Radius": 8, "m_RollOff": 6, "m_Level": 0.6, "m_Volume": 0.7, "m_AudioSource": "Generator",
             "m_UseObstruction": {"m_Enabled": true, "m_Mask": 256}}]},
        {"name": "Door", "components": [
            {"type": "Evidence", "m_Tag": "door-open", "m_OnSight": false, "m_EmitNoise": true, "m_NoiseRadius": 4,
             "m_NoiseLevel": 0.6, "m_StartTampered": true}]},
        {"name": "Guard", "position": [20, 0, 0], "components": [{"type": "Perception", "m_Sensors": [
            {"type": "SensorHear", "m_UseObstruction": {"m_Enabled": true}, "m_MinIntensity": 0.1, "m_MaxIntensity": 0.9,
             "m_DecayTime": 3}]}]}
    )")) << error;

    const LightSource& light = *Named("Lamp").GetComponent<LightSource>();
    EXPECT_EQ(light.Type(), LightType::Spot);
    EXPECT_FLOAT_EQ(light.Range(), 12.0f);
    EXPECT_FLOAT_EQ(light.SpotAngle(), 70.0f);
    EXPECT_FLOAT_EQ(light.InnerSpotAngle(), 50.0f);
    EXPECT_FLOAT_EQ(light.m_Intensity, 0.8f);
    Luminance& lum = *Named("Lamp").GetComponent<Luminance>();
    // The level never tells Luminance which light to use; it takes the LightSource on its own
    // object.
    EXPECT_EQ(lum.GetLight(), &light);
    EXPECT_EQ(lum.m_LayerMask, 1);
    // The component is already listed with the manager after loading, before any Simulate.
    EXPECT_EQ(runtime.Service<LuminanceManager>().List().size(), 1u);

    // The three dampings have different values, so a mix-up between sight, noise and scent would
    // show. Each getter takes the object that is sensing, here the guard.
    Obstruction& curtain = *Named("Curtain").GetComponent<Obstruction>();
    EXPECT_FLOAT_EQ(curtain.GetSightDamp(&Named("Guard")), 0.4f);
    EXPECT_FLOAT_EQ(curtain.GetNoiseDamp(&Named("Guard")), 0.3f);
    EXPECT_FLOAT_EQ(curtain.GetScentDamp(&Named("Guard")), 0.2f);
    EXPECT_FLOAT_EQ(Named("Cloak").GetComponent<Camouflage>()->GetSightDamp(&Named("Guard")), 0.25f);

    const Din& din = *Named("Generator").GetComponent<Din>();
    EXPECT_FLOAT_EQ(din.m_Radius, 8.0f);
    EXPECT_EQ(din.m_RollOff, 6);
    EXPECT_TRUE(din.m_UseObstruction.m_Enabled);
    EXPECT_EQ(din.m_UseObstruction.m_Mask, 256);
    EXPECT_FLOAT_EQ(din.m_Volume, 0.7f);
    // The level gives the name of an object, and the reference resolves to the AudioSource on it.
    // Here that is the din's own object.
    EXPECT_EQ(din.m_AudioSource.Get(), Named("Generator").GetComponent<AudioSource>());
    EXPECT_TRUE(din.m_AudioSource->IsPlaying());
    // Like the light, the din registers on load. With its radius of 8 it counts as a local din.
    EXPECT_EQ(runtime.Service<HearManager>().LocalDinCount(), 1u);

    Evidence& door = *Named("Door").GetComponent<Evidence>();
    EXPECT_EQ(door.GetTag(&Named("Guard")), "door-open");
    EXPECT_FALSE(door.m_OnSight);
    EXPECT_TRUE(door.m_EmitNoise);
    EXPECT_TRUE(door.m_StartTampered);

    SensorHear& hear = *Named("Guard").GetComponent<Perception>()->GetSensor<SensorHear>();
    EXPECT_TRUE(hear.m_UseObstruction.m_Enabled);
    // The level sets only m_Enabled, so the mask keeps its default. As a bit pattern, -5 has every
    // bit set except the one worth 4.
    EXPECT_EQ(hear.m_UseObstruction.m_Mask, -5);
    // The lower bound is inclusive: 0.1 is heard with a minimum of 0.1. The next line tries 0.95,
    // which lies above the maximum of 0.9 and is not heard.
    EXPECT_TRUE(hear.CanHearStimulusIntensity(0.1f));
    EXPECT_FALSE(hear.CanHearStimulusIntensity(0.95f));
    EXPECT_FLOAT_EQ(hear.DecayTime(), 3.0f);
}

TEST_F(SensesLevel, SensorsReadEverySettingAndTheStandardListHasTheFourSensesInOrder)
{
    ASSERT_TRUE(Load(R"(
        {"name": "Head"},
        {"name": "Guard", "components": [{"type": "Perception", "m_Sensors": [
            {"type": "SensorSee", "m_Update": "Interval", "m_Interval": 0.25, "m_DetectionSpeed": 2, "m_LayerMask": 1,
             "m_Optics": "Head", "m_OffsetPosition": [0, 1.5, 0], "m_OffsetRotation": [10, 0, 0], "m_UseLuminance": false,
             "m_DimThreshold": 0.1, "m_LitThreshold": 0.6, "m_PrimaryAngle": 90, "m_PrimaryRadius": 6, "m_PrimaryHeight": 3,
             "m_PeripheralRadius": 1, "m_PeripheralAngle": 30, "m_PeripheralHeight": 0.5},
            {"type": "SensorFeel", "IsEnabled": false, "m_Update": "Manual", "m_DetectionSpeed": 0.5, "m_Radius": 2, "m_LayerMask": 3},
            {"type": "SensorSmell", "m_Update": "EveryFrame", "m_Radius": 7, "m_UseObstruction": {"m_Enabled": true, "m_Mask": 8},
             "m_MinIntensity": 0.3}
        ]}]},
        {"name": "Plain", "components": [{"type": "Perception"}]}
    )")) << error;
    Perception& guard = *Named("Guard").GetComponent<Perception>();
    ASSERT_EQ(guard.m_Sensors.Length(), 3u);
    const auto& see = *guard.GetSensor<SensorSee>();
    EXPECT_EQ(see.m_Update, UpdateMode::Interval);
    EXPECT_EQ(see.m_LayerMask, 1);
    EXPECT_FALSE(see.m_UseLuminance);
    EXPECT_EQ(see.m_OffsetPosition, Vec3(0, 1.5f, 0));
    EXPECT_EQ(see.m_OffsetRotation, Vec3(10, 0, 0));
    // Values such as the optics and the radii are resolved against the perception's Args when
    // asked for, so they are read through Get and not as plain fields.
    EXPECT_EQ(see.m_Optics.Get(guard.Args()), &Named("Head"));
    // Head has no position in the level and stands at the origin, so the result is the offset
    // alone.
    EXPECT_EQ(see.OpticsPosition(), Vec3(0, 1.5f, 0));
    EXPECT_DOUBLE_EQ(see.m_PrimaryRadius.Get(guard.Args()), 6.0);
    EXPECT_DOUBLE_EQ(see.m_PeripheralHeight.Get(guard.Args()), 0.5);
    EXPECT_EQ(guard.GetSensor<SensorFeel>(), nullptr); // not enabled
    // GetSensor passes over a disabled sensor, so this one is taken from the list by index. The
    // cast relies on SensorFeel being second in the level text; reordering the sensors there means
    // changing this index.
    const auto& feel = static_cast<const SensorFeel&>(*guard.m_Sensors.m_Sensors[1]);
    EXPECT_EQ(feel.m_Update, UpdateMode::Manual);
    EXPECT_EQ(feel.m_LayerMask, 3);
    EXPECT_DOUBLE_EQ(feel.m_Radius.Get(guard.Args()), 2.0);
    const auto& smell = *guard.GetSensor<SensorSmell>();
    EXPECT_FLOAT_EQ(smell.Radius(), 7.0f);
    EXPECT_FLOAT_EQ(smell.MinIntensity(), 0.3f);
    EXPECT_EQ(smell.m_UseObstruction.m_Mask, 8);

    // Plain leaves m_Sensors out and so receives the standard list, while an explicit list, as on
    // Guard, replaces it completely.
    const SensorList& standard = Named("Plain").GetComponent<Perception>()->m_Sensors;
    ASSERT_EQ(standard.Length(), 4u);
    std::vector<std::string> titles;
    for (const auto& sensor : standard.m_Sensors)
        titles.push_back(sensor->Title());
    // The order is compared too, not only which senses are present.
    EXPECT_EQ(titles, (std::vector<std::string>{"See", "Feel", "Hear", "Smell"}));
}

TEST_F(SensesLevel, BadSettingsNameTheirPlace)
{
    struct Case
    {
        const char* objects;
        const char* message;
    };
    // Some messages stop early because only their start is compared. In the second case the
    // LightSource is component 0 and the first Luminance is component 1, so the error at 2 means
    // that one Luminance is accepted and another on the same object is refused.
    const Case cases[] = {
        {R"({"name": "L", "components": [{"type": "LightSource", "m_Type": "Neon"}]})",
         "test.json: /objects/0 (L)/components/0/m_Type: unknown"},
        {R"({"name": "L", "components": [{"type": "LightSource"}, {"type": "Luminance"}, {"type": "Luminance"}]})",
         "test.json: /objects/0 (L)/components/2"},
        {R"({"name": "D", "components": [{"type": "Din", "m_UseObstruction": true}]})",
         "test.json: /objects/0 (D)/components/0/m_UseObstruction: expected"},
        {R"({"name": "D", "components": [{"type": "Din", "m_AudioSource": "Nobody"}]})",
         "test.json: /objects/0 (D)/components/0/m_AudioSource"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.objects);
        error.clear();
        EXPECT_FALSE(Load(c.objects));
        EXPECT_EQ(error.rfind(c.message, 0), 0u) << error;
    }
}

TEST_F(SensesLevel, EmittedNoisesReachTheTraceHeardOrDrowned)
{
    // Step starts at Hero with radius 6: Guard, 4 units away, is within reach, and Mechanic, about
    // 10 away, is not. Bottle sounds at x 8 with radius 12 and reaches both. Mechanic stands 1
    // unit from the generator, inside its din of radius 4, while Guard is 6 units away and outside
    // it. Moving any of them can change who hears what.
    ASSERT_TRUE(Load(R"(
        {"name": "Hero", "position": [0, 0, 0], "components": [
            {"type": "Actor", "m_IsPlayer": true},
            {"type": "ScriptTrigger", "m_TriggerEvent": {"type": "EventOnStart"}, "m_Instructions": [
                {"type": "InstructionPerceptionEmitNoise", "m_Tag": "Step", "m_Intensity": 0.4, "m_Radius": 6},
                {"type": "InstructionWait", "m_Seconds": 0.1},
                {"type": "InstructionPerceptionEmitNoise", "m_Tag": "Bottle", "m_Intensity": 0.9, "m_Radius": 12,
                 "m_Position": [8, 0, 0]}
            ]}]},
        {"name": "Generator", "position": [10, 0, 0], "components": [{"type": "Din", "m_Radius": 4, "m_Level": 0.95}]},
        {"name": "Guard", "position": [4, 0, 0], "components": [{"type": "Perception"}]},
        {"name": "Mechanic", "position": [10, 0, 1], "components": [{"type": "Perception"}]}
    )")) << error;
    runtime.Simulate(0.5, 0.02);
    // Receiving comes before hearing, and only a noise that gets past the din leads to the second
    // event. For Mechanic, 0.9 is below the din's 0.95, so the list ends with the receipt. The
    // intensity is traced as emitted: Guard gets 0.4 although it stands 4 units into a radius of
    // 6.
    EXPECT_EQ(trace, (std::vector<std::string>{
                         "Hero EmitNoise tag=Step intensity=0.4 radius=6",
                         "Guard EventReceiveNoise tag=Step intensity=0.4",
                         "Guard EventHearNoise tag=Step intensity=0.4",
                         "Hero EmitNoise tag=Bottle intensity=0.9 radius=12",
                         "Guard EventReceiveNoise tag=Bottle intensity=0.9",
                         "Guard EventHearNoise tag=Bottle intensity=0.9",
                         "Mechanic EventReceiveNoise tag=Bottle intensity=0.9", // drowned by the generator
                     }));
}

TEST_F(SensesLevel, GraphsTamperRestoreAndRelayEvidence)
{
    std::vector<std::string> events;
    // The evidence can be given as a GetSceneObjectEvidence source or simply by object name, and
    // both forms must reach the same Door. Captain stands 40 units away, so the relay is how it
    // learns of the door. The wait gives Guard time to notice the noise first, since a relay
    // passes on what the source already knows.
    ASSERT_TRUE(Load(R"(
        {"name": "Door", "position": [0, 0, 0], "components": [{"type": "Evidence", "m_Tag": "door", "m_EmitNoise": true}]},
        {"name": "Guard", "position": [3, 0, 0], "components": [{"type": "Perception"}]},
        {"name": "Captain", "position": [40, 0, 0], "components": [{"type": "Perception"}]},
        {"name": "Player", "components": [
            {"type": "ScriptTrigger", "m_TriggerEvent": {"type": "EventOnStart"}, "m_Instructions": [
                {"type": "InstructionPerceptionEvidenceRestore", "m_Evidence": {"type": "GetSceneObjectEvidence", "m_Evidence": "Door"}},
                {"type": "InstructionPerceptionEvidenceTamper", "m_Evidence": {"type": "GetSceneObjectEvidence", "m_Evidence": "Door"}},
                {"type": "InstructionPerceptionEvidenceTamper", "m_Evidence": "Door"},
                {"type": "InstructionWait", "m_Seconds": 0.1},
                {"type": "InstructionPerceptionEvidenceRelay", "m_Source": "Guard", "m_Target": "Captain"},
                {"type": "InstructionPerceptionEvidenceRelay", "m_Source": "Guard", "m_Target": "Guard"},
                {"type": "InstructionPerceptionEvidenceRestore", "m_Evidence": "Door"}
            ]}]}
    )")) << error;
    // Added after the load but before Simulate, which is early enough: the graph waits for
    // EventOnStart and nothing has run yet. The fixture's own handler stays subscribed beside this
    // one.
    runtime.Service<Trace>().EventRecord.Add([&](const TraceEntry& e) {
        if (e.event == "EventTamper" || e.event == "EventChange" || e.event.find("Evidence") != std::string::npos)
            events.push_back(e.object + " " + e.event);
    });
    runtime.Simulate(0.5, 0.02);
    // The relay from Guard to itself leaves no entry. The final restore gives EventChange without
    // EventTamper, so a listener has to look at the state to tell the two kinds of change apart.
    EXPECT_EQ(events, (std::vector<std::string>{
                          "Door EventTamper", "Door EventChange", // once, though tampered twice; the restore before did nothing
                          "Guard EventNoticeEvidence",            // heard from 3 units away
                          "Captain EventRelayedEvidence",
                          "Door EventChange",
                      }));
    // Captain keeps what it was told: restoring the door afterwards resets the evidence itself but
    // does not take back the relayed knowledge.
    EXPECT_TRUE(Named("Captain").GetComponent<Perception>()->GetEvidence("door"));
    EXPECT_FALSE(Named("Door").GetComponent<Evidence>()->IsTampered());
}

} // namespace
} // namespace vigil
