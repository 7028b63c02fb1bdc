// The perception value sources: what they read from a guard that has seen, heard, smelled and
// noticed things, the neutral values when a piece is missing, scent trails with expired and reused
// markers, display texts, and their names in level files.
#include "perception/PerceptionTypes.h"
#include "perception/nodes/MemoryEvidences.h"
#include "perception/nodes/PerceptionSources.h"
#include "perception/nodes/ScentSources.h"
#include "perception/nodes/SourceTypes.h"
#include "perception/nodes/StimulusSources.h"
#include "perception/senses/Din.h"
#include "perception/senses/Evidence.h"
#include "perception/senses/HearManager.h"
#include "perception/senses/Luminance.h"
#include "perception/senses/LuminanceManager.h"
#include "perception/senses/ScentFixture.h"
#include "perception/senses/SensorHear.h"
#include "perception/senses/SensorSee.h"
#include "perception/senses/SensorSmell.h"
#include "platform/app/Log.h"
#include "platform/level/LevelLoader.h"
#include "platform/level/PlatformTypes.h"
#include "platform/light/LightSource.h"
#include "platform/physics/BoxCollider.h"
#include "platform/runtime/Runtime.h"
#include "platform/scripting/Actor.h"
#include "platform/scripting/BuiltinSources.h"
#include "platform/scripting/Variables.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace vigil
{
namespace
{

// An object source that counts its readings.
class CountedObject : public Cloneable<CountedObject, ValueKind<SceneObject*>>
{
public:
    // Must point at an int that outlives the node before the first reading, because Get writes
    // through it unchecked. It is a pointer so that the test can still see the count after the
    // node has been moved into a setting.
    int* reads = nullptr;
    VIGIL_NODE_INFO("Counted", "Test/Counted", "")
    SceneObject* Get(const ScriptArgs&) const override
    {
        // The count goes up before the empty result is returned, so a caller that asks and then
        // gives up on the missing object has still been counted.
        ++*reads;
        return nullptr;
    }
    std::string DisplayText() const override { return "counted"; }
};

// The text counterpart of CountedObject. It answers with a real tag rather than an empty text, so
// a zero position in the test comes from the missing perception and not from an empty tag.
class CountedText : public Cloneable<CountedText, ValueKind<std::string>>
{
public:
    int* reads = nullptr;
    VIGIL_NODE_INFO("Counted", "Test/Counted", "")
    std::string Get(const ScriptArgs&) const override
    {
        ++*reads;
        return "Step";
    }
    std::string DisplayText() const override { return "counted"; }
};

// A guard at (0, 1, 0) facing +z that sees, hears and smells (smell runs only when asked), the
// player in front of it, a door, and two objects that lack what the sources need.
struct Sources : testing::Test
{
    // Members are initialised in the order they are declared, so the runtime has to stand above
    // everything that calls Place: each of those initialisers creates an object in its scene.
    Runtime runtime{1};
    RecordingLogSink log;
    SceneObject& player = Place("Player", {0, 1, 2});
    SceneObject& guardObject = Place("Guard", {0, 1, 0});
    // The sensor list is emptied first, so the guard has exactly these three senses whatever a new
    // Perception starts with. Smell is set to Manual so that a test decides at which moment the
    // markers are sampled, by calling Smell().Run().
    Perception& guard = guardObject.AddConfiguredComponent<Perception>([](Perception& p) {
        p.m_Sensors.m_Sensors.clear();
        p.m_Sensors.m_Sensors.emplace_back(std::make_unique<SensorSee>());
        p.m_Sensors.m_Sensors.emplace_back(std::make_unique<SensorHear>());
        auto smell = std::make_unique<SensorSmell>();
        smell->m_Update = UpdateMode::Manual;
        p.m_Sensors.m_Sensors.emplace_back(std::move(smell));
    });
    SceneObject& stranger = Place("Stranger", {0, 0, -6}); // no perception
    SceneObject& deafObject = Place("Deaf", {0, 0, -8});
    // Unlike the stranger, this object does have a Perception, but with an empty sensor list. A
    // source gets past the perception lookup here and has to cope with the missing sense one step
    // later.
    Perception& deaf = deafObject.AddConfiguredComponent<Perception>([](Perception& p) { p.m_Sensors.m_Sensors.clear(); });
    SceneObject& doorObject = Place("Door", {5, 0, -5});
    Evidence& door = doorObject.AddConfiguredComponent<Evidence>([](Evidence& e) {
        e.m_Tag = ConstantText("door-open");
        e.m_OnSight = false;
    });
    // Self is the guard and the target is the player. SelfSource() read with these arguments
    // therefore leads to the guard's perception.
    ScriptArgs args{guardObject, &player};

    Sources()
    {
        runtime.GetLog().SetSink(&log);
        player.AddConfiguredComponent<BoxCollider>([](BoxCollider& b) { b.m_Size = {0.5f, 0.5f, 0.5f}; });
        // Several kinds take the player as their default target. Without an Actor marked as the
        // player, the tests that leave m_Target alone would find nobody.
        player.AddConfiguredComponent<Actor>([](Actor& a) { a.m_IsPlayer = true; });
        Lights().AmbientIntensity = 1.0f;
    }

    SceneObject& Place(const std::string& name, Vec3 position)
    {
        SceneObject& o = runtime.GetScene().CreateObject(name);
        o.SetPosition(position);
        return o;
    }
    // The sensor pointer is dereferenced unchecked, which holds for the guard because its setup
    // adds this sensor. The same call on the deaf perception would have nothing to dereference.
    SensorHear& Hear() { return *guard.GetSensor<SensorHear>(); }
    SensorSmell& Smell() { return *guard.GetSensor<SensorSmell>(); }
    LuminanceManager& Lights() { return runtime.Service<LuminanceManager>(); }
    HearManager& Hearing() { return runtime.Service<HearManager>(); }
    // Time moves in steps of 0.02 seconds, so Frames(0.5) runs 25 steps and Frames(2.0) runs 100.
    // A shorter step would change how often fading and sensing are applied, but not the total
    // time.
    void Frames(double seconds) { runtime.Simulate(seconds, 0.02); }

    // Everything the sources read: the player tracked, seen and fully aware, a step heard, a boot
    // trail of two markers smelled, the tampered door noticed.
    void Experience()
    {
        // Tracking comes before the frames, so that sight has two seconds in which to record where
        // the player stands. The last seen position comes from this.
        guard.Track(&player);
        SceneObject& rat = Place("Rat", {0.5f, 1, 0});
        SmellManager& smell = runtime.Service<SmellManager>();
        // The same source emits the same tag twice at different places, which links the two
        // markers into one trail. With a single marker there would be no next one, and the follow
        // sources would read neutral even on the guard.
        smell.Emit(&rat, "Boot", 10.0f, 1.0f);
        rat.SetPosition({3, 1, 0});
        smell.Emit(&rat, "Boot", 10.0f, 1.0f);
        Frames(2.0);
        // Smell is manual, so without this call no trace would exist and every scent source would
        // read neutral.
        Smell().Run();
        // Set after the frames, so two seconds of sensing and fading cannot move the value away
        // from 1.
        guard.SetAwareness(&player, 1.0f);
        // Heard last for the same reason: hearing memory loses 0.5 per second, so a noise of 0.5
        // received before the two seconds of frames would be gone by now. Its place is away from
        // the origin because a zero position counts as neutral.
        Hear().OnReceiveNoise(StimulusNoise("Step", {2, 0, 3}, 10, 0.5f));
        door.SetTampered(true);
        guard.InvestigateEvidence(door);
    }
};

// K is always named explicitly by the callers, so a lambda converts to this type without
// deduction. An empty function stands for no further setup.
template <typename K>
using Configure = std::function<void(K&)>;

// A kind whose perception is `perception`, set up further by `setup`, read with `args`.
template <typename K>
typename K::Value Read(const ObjectSource& perception, const ScriptArgs& args, const Configure<K>& setup = {})
{
    // A fresh kind for each reading, so settings cannot leak from one reading into the next.
    // Whatever the setup leaves alone keeps its default, which is how the tests reach the default
    // targets.
    K kind;
    kind.m_Perception = perception;
    // Calling an empty std::function throws, and the default argument is an empty one.
    if (setup)
        setup(kind);
    return kind.Get(args);
}

// Whether a kind reads the neutral value of its type.
template <typename K>
std::function<bool(const ObjectSource&, const ScriptArgs&)> Neutral(Configure<K> setup = {})
{
    // The setup is captured by value because the returned function is stored in a table and called
    // long after the parameter is gone. Neutral means the value-initialised result: false, 0, no
    // object, the zero position or an empty text.
    return [setup](const ObjectSource& perception, const ScriptArgs& args) {
        return Read<K>(perception, args, setup) == typename K::Value{};
    };
}

// Each kind is read four times: once on the guard, where it must have something to tell, and once
// for each way a piece can be missing. The first reading is the control, since a kind that
// answered neutral everywhere would otherwise pass.
TEST_F(Sources, EveryPerceptionReadingIsNeutralWhenThePerceptionOrItsSenseIsMissing)
{
    Experience();
    const Configure<GetDecimalNoiseAt> step = [](GetDecimalNoiseAt& k) { k.m_NoiseTag = TextMatch("Step"); };
    const Configure<GetDecimalScentAt> boot = [](GetDecimalScentAt& k) { k.m_ScentTag = TextMatch("Boot"); };
    const Configure<GetPositionLastNoise> stepAt = [](GetPositionLastNoise& k) { k.m_NoiseTag = IdText("Step"); };
    // Generic because four different kinds share the m_ScentTag field. Each Neutral call turns it
    // into a function for its own kind.
    const auto trail = [](auto& k) { k.m_ScentTag = IdText("Boot"); };
    struct Case
    {
        const char* kind;
        std::function<bool(const ObjectSource&, const ScriptArgs&)> neutral;
    };
    // The din at a perception is left out because it follows another rule: it needs a perception
    // but no hearing sensor, so the deaf perception still reads the global din. Its own test
    // covers that.
    const Case cases[] = {
        {"Awareness In Stage", Neutral<GetBoolAwarenessInStage>()},
        {"Awareness", Neutral<GetDecimalAwareness>()},
        {"Noise At", Neutral<GetDecimalNoiseAt>(step)},
        {"Scent At", Neutral<GetDecimalScentAt>(boot)},
        {"Last Evidence Noticed (object)", Neutral<GetSceneObjectLastEvidence>()},
        {"Last Evidence Noticed (position)", Neutral<GetPositionLastEvidence>()},
        {"Last Evidence Tag", Neutral<GetStringLastEvidence>()},
        {"Last Noise Position", Neutral<GetPositionLastNoise>(stepAt)},
        {"Last Seen Position", Neutral<GetPositionLastSeen>()},
        {"Last Noise Tag", Neutral<GetStringLastNoiseTag>()},
        {"Main Scent Tag", Neutral<GetStringScentTagMostIntense>()},
        {"Current Scent (object)", Neutral<GetSceneObjectScentCurrent>(trail)},
        {"Current Scent (position)", Neutral<GetPositionScentCurrent>(trail)},
        {"Follow Scent (object)", Neutral<GetSceneObjectScentNext>(trail)},
        {"Follow Scent (position)", Neutral<GetPositionScentNext>(trail)},
    };
    struct Missing
    {
        const char* name;
        ObjectSource perception;
    };
    // The lookup breaks one step later in each row: no object at all, then an object without the
    // component, then a component without the sense or memory that the kind asks for.
    const Missing missing[] = {
        {"no perception chosen", GetSceneObjectPerception::Create()},
        {"an object without a perception", ObjectReference(&stranger)},
        {"a perception without senses or memory", GetSceneObjectPerception::Create(&deaf)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.kind);
        // The guard itself (here as the graph's self) has something to tell for every kind.
        EXPECT_FALSE(c.neutral(SelfSource(), args));
        for (const Missing& m : missing)
        {
            SCOPED_TRACE(m.name);
            EXPECT_TRUE(c.neutral(m.perception, args));
        }
    }
    // A missing piece is a normal state and not an error, so none of the readings may write to the
    // log. The sink has been recording since the fixture was built, so this covers Experience as
    // well.
    EXPECT_TRUE(log.Entries().empty());
}

TEST_F(Sources, AwarenessReadsTheTrackerOfTheTargetAndItsStage)
{
    SceneObject& cat = Place("Cat", {0, 0, 9});
    const ObjectSource self = SelfSource();
    // The target is passed as a pointer so that null can be tried as well. Both the target and the
    // stage mask replace the defaults of the kind.
    const auto inStage = [&](SceneObject* target, AwareMask mask) {
        return Read<GetBoolAwarenessInStage>(self, args, [&](GetBoolAwarenessInStage& k) {
            k.m_Target = ObjectReference(target);
            k.m_Stage = mask;
        });
    };
    EXPECT_FALSE(inStage(&player, AwareMask::Aware)) << "untracked";
    // A missing tracker must not be mistaken for a tracked target in stage None. Graphs that test
    // for None rely on this difference.
    EXPECT_FALSE(inStage(&player, AwareMask::None)) << "untracked is no stage at all";

    guard.Track(&player);
    guard.Track(&cat);
    // No frames run in this test, so the values are read back exactly as they are set here,
    // whatever the guard could see.
    guard.SetAwareness(&player, 0.96f);
    guard.SetAwareness(&cat, 0.9f);
    EXPECT_TRUE(Read<GetBoolAwarenessInStage>(self, args)) << "the default: the player, Aware";
    EXPECT_FALSE(inStage(&cat, AwareMask::Aware));
    // At 0.9 the cat is Alert but not yet Aware, while the player at 0.96 is Aware. The mask
    // matches if the current stage is one of its flags, so adding Alert turns the same reading
    // from false to true.
    EXPECT_TRUE(inStage(&cat, AwareMask::Alert | AwareMask::Aware));
    EXPECT_FALSE(inStage(nullptr, AwareMask::Alert | AwareMask::Aware));

    EXPECT_NEAR(Read<GetDecimalAwareness>(self, args), 0.96, 1e-6);
    EXPECT_NEAR(Read<GetDecimalAwareness>(self, args, [&](GetDecimalAwareness& k) { k.m_Target = ObjectReference(&cat); }), 0.9, 1e-6);
    // The stranger exists but is not tracked, and that reads the same as no awareness.
    EXPECT_EQ(Read<GetDecimalAwareness>(self, args, [&](GetDecimalAwareness& k) { k.m_Target = ObjectReference(&stranger); }), 0.0);
}

TEST_F(Sources, NoiseReadingsFollowTheHearingMemory)
{
    const ObjectSource self = SelfSource();
    // Takes a TextMatch, which can name one tag or accept any. The position source below takes one
    // plain tag instead, as it has to pick a single noise.
    const auto noiseAt = [&](TextMatch tag) {
        return Read<GetDecimalNoiseAt>(self, args, [&](GetDecimalNoiseAt& k) { k.m_NoiseTag = tag; });
    };
    const auto lastAt = [&](const char* tag) {
        return Read<GetPositionLastNoise>(self, args, [&](GetPositionLastNoise& k) { k.m_NoiseTag = IdText(tag); });
    };
    EXPECT_EQ(Read<GetStringLastNoiseTag>(self, args), "") << "before any noise";
    EXPECT_EQ(noiseAt(TextMatch::Any()), 0.0);

    Hear().OnReceiveNoise(StimulusNoise("Step", {1, 0, 1}, 10, 0.3f));
    Hear().OnReceiveNoise(StimulusNoise("Bottle", {4, 0, 4}, 10, 0.6f));
    // With any tag accepted the loudest noise counts and not the sum: 0.3 and 0.6 give 0.6.
    EXPECT_NEAR(noiseAt(TextMatch::Any()), 0.6, 1e-6);
    EXPECT_NEAR(noiseAt(TextMatch("Step")), 0.3, 1e-6);
    EXPECT_EQ(noiseAt(TextMatch("Never")), 0.0);
    EXPECT_EQ(lastAt("Step"), Vec3(1, 0, 1));
    EXPECT_EQ(lastAt("Bottle"), Vec3(4, 0, 4));
    // An unknown tag gives the origin, so a graph cannot tell it from a noise that was really made
    // there.
    EXPECT_EQ(lastAt("Never"), Vec3::Zero());
    EXPECT_EQ(Read<GetStringLastNoiseTag>(self, args), "Bottle");

    // Drowned by the din: remembered with its place, but not heard.
    Hearing().SetGlobalDin(0.8f);
    // The noise arrives with 0.5 under a din of 0.8. The memory keeps its full 0.5 instead of the
    // part above the din, but the last heard tag does not move on from the bottle.
    Hear().OnReceiveNoise(StimulusNoise("Whisper", {-2, 0, 0}, 10, 0.5f));
    EXPECT_EQ(Read<GetStringLastNoiseTag>(self, args), "Bottle");
    EXPECT_NEAR(noiseAt(TextMatch("Whisper")), 0.5, 1e-6);
    EXPECT_EQ(lastAt("Whisper"), Vec3(-2, 0, 0));

    // The values fade with the memory: decay time 2, so 0.25 per half second.
    Frames(0.5);
    // Each step of 0.02 seconds takes 0.02 / 2 = 0.01, so 25 steps take 0.25: the bottle goes from
    // 0.6 to 0.35 and the whisper from 0.5 to 0.25. The tolerance is wider than above because
    // rounding adds up over the steps.
    EXPECT_NEAR(noiseAt(TextMatch::Any()), 0.35, 1e-5);
    EXPECT_NEAR(noiseAt(TextMatch("Whisper")), 0.25, 1e-5);
}

TEST_F(Sources, DinIsTheGlobalValueOrALouderLocalOneAtThePerception)
{
    const ObjectSource self = SelfSource();
    Hearing().SetGlobalDin(0.3f);
    EXPECT_NEAR(GetDecimalDinGlobal().Get(args), 0.3, 1e-6);
    // Empty arguments carry no object, so there is no runtime through which to reach the hearing
    // manager and its 0.3.
    EXPECT_EQ(GetDecimalDinGlobal().Get(ScriptArgs()), 0.0) << "a reading without a runtime";
    EXPECT_NEAR(Read<GetDecimalDinIntensityAt>(self, args), 0.3, 1e-6);

    // Placed exactly where the guard stands. The louder value wins and the two are not added, so
    // 0.3 and 0.9 give 0.9 and not 1.2.
    Place("Generator", {0, 1, 0}).AddConfiguredComponent<Din>([](Din& d) { d.m_Level = ConstantNumber(0.9); });
    EXPECT_NEAR(Read<GetDecimalDinIntensityAt>(self, args), 0.9, 1e-6) << "at the din's centre";
    EXPECT_EQ(Read<GetDecimalDinIntensityAt>(GetSceneObjectPerception::Create(), args), 0.0);
    // The global din is 0.3 here too, but without a Perception on the object the reading is 0. The
    // object's place alone is not enough.
    EXPECT_EQ(Read<GetDecimalDinIntensityAt>(ObjectReference(&stranger), args), 0.0);
    // The deaf object is eight units behind the guard, out of reach of the generator, so the
    // global value is what remains.
    EXPECT_NEAR(Read<GetDecimalDinIntensityAt>(GetSceneObjectPerception::Create(&deaf), args), 0.3, 1e-6)
        << "a perception without hearing still has a din around it";
}

TEST_F(Sources, LuminanceIsTheLightAtTheTargetAndNothingWithoutOneOrWhenItCannotBeMeasured)
{
    // Replaces the fixture's ambient level of 1. There is no light source yet, so the ambient part
    // is all that reaches the player.
    Lights().AmbientIntensity = 0.4f;
    GetDecimalLuminanceAt luminance;
    EXPECT_NEAR(luminance.Get(args), 0.4, 1e-6) << "the default target: the player";
    luminance.m_Target = ObjectReference(nullptr);
    EXPECT_EQ(luminance.Get(args), 0.0) << "not the ambient level";

    SceneObject& panel = Place("Panel", {0, 3, 0});
    // An area light cannot be measured, so the reading fails as a whole.
    panel.AddConfiguredComponent<LightSource>([](LightSource& l) { l.SetType(LightType::Area); });
    panel.AddComponent<Luminance>();
    // The target was cleared above. It has to be the player again, or the zero below would come
    // from the missing target and not from the light.
    luminance.m_Target = PlayerSource();
    Lights().ClearCache(); // the first reading of this frame is cached
    // Not 0.4: when one light cannot be measured, the ambient part is not returned on its own
    // either. The log entry tells this zero apart from real darkness.
    EXPECT_EQ(luminance.Get(args), 0.0);
    EXPECT_TRUE(log.Contains("Area lights are not Luminance types supported"));
}

TEST_F(Sources, TheLastSightingOfATargetStaysAfterItLeaves)
{
    // The guard looks along +z, so a cat at z = -3 stands behind it. It is tracked like the player
    // but stays out of sight, which separates tracking from seeing.
    SceneObject& cat = Place("Cat", {0, 1, -3});
    guard.Track(&player);
    guard.Track(&cat);
    // Five steps with the player in view, enough for sight to record the position (0, 1, 2).
    Frames(0.1);
    player.SetPosition({0, 1, -4}); // behind the guard
    // The player is now behind the guard for 25 steps. If sight recorded tracked targets it cannot
    // see, the stored position would change to z = -4.
    Frames(0.5);
    const ObjectSource self = SelfSource();
    const auto seen = [&](SceneObject* target) {
        return Read<GetPositionLastSeen>(self, args, [&](GetPositionLastSeen& k) { k.m_Target = ObjectReference(target); });
    };
    EXPECT_EQ(Read<GetPositionLastSeen>(self, args), Vec3(0, 1, 2)) << "the default target: the player";
    EXPECT_EQ(seen(&cat), Vec3::Zero()) << "never seen";
    EXPECT_EQ(seen(nullptr), Vec3::Zero());
}

TEST_F(Sources, TheLastNoticedEvidenceGivesItsObjectPlaceAndTag)
{
    const ObjectSource self = SelfSource();
    door.SetTampered(true);
    guard.InvestigateEvidence(door);
    doorObject.SetPosition({6, 0, -5}); // read where it is now
    EXPECT_EQ(Read<GetSceneObjectLastEvidence>(self, args), &doorObject);
    // The memory leads to the evidence and not to a stored place: a copy taken when it was noticed
    // would still give (5, 0, -5).
    EXPECT_EQ(Read<GetPositionLastEvidence>(self, args), Vec3(6, 0, -5));
    EXPECT_EQ(Read<GetStringLastEvidence>(self, args), "door-open");
}

TEST_F(Sources, IsEvidenceTamperedNeedsATamperedActiveEvidence)
{
    // The source is taken by value and moved in, so each call reads a new kind with just this
    // evidence.
    const auto tampered = [&](ObjectSource evidence) {
        GetBoolEvidenceIsTampered kind;
        kind.m_Evidence = std::move(evidence);
        return kind.Get(args);
    };
    EXPECT_FALSE(tampered(GetSceneObjectEvidence::Create(&door)));
    door.SetTampered(true);
    EXPECT_TRUE(tampered(GetSceneObjectEvidence::Create(&door)));
    // The kind accepts any object source and looks for the Evidence on the object it gets, so a
    // plain reference works as well as the evidence source.
    EXPECT_TRUE(tampered(ObjectReference(&doorObject)));
    EXPECT_FALSE(tampered(GetSceneObjectEvidence::Create())) << "the default: no evidence chosen";
    EXPECT_FALSE(tampered(ObjectReference(&stranger)));
    doorObject.SetActive(false);
    // The evidence is still tampered at this point. Only its object has been switched off, and
    // that alone makes the answer false.
    EXPECT_FALSE(tampered(GetSceneObjectEvidence::Create(&door)));
}

// Reading a setting can have effects of its own, as the counters show. Returning early on a
// missing perception would make those effects depend on the guard, so both settings are read
// first.
TEST_F(Sources, PerceptionAndTargetOrTagAreBothReadEvenWhenThePerceptionIsMissing)
{
    int targetReads = 0;
    GetPositionLastSeen seen;
    seen.m_Perception = ObjectReference(&stranger);
    auto target = std::make_unique<CountedObject>();
    // Has to be set before the node is moved into the setting, because the local pointer is empty
    // after that.
    target->reads = &targetReads;
    seen.m_Target.SetKind(std::move(target));
    EXPECT_EQ(seen.Get(args), Vec3::Zero());
    // Exactly one: zero would mean an early return, and two would mean that the source is
    // evaluated again for the same answer.
    EXPECT_EQ(targetReads, 1);

    int tagReads = 0;
    // The perception is left at its default of none chosen, so this covers the other way for it to
    // be missing.
    GetPositionLastNoise noise;
    auto tag = std::make_unique<CountedText>();
    tag->reads = &tagReads;
    noise.m_NoiseTag.SetKind(std::move(tag));
    EXPECT_EQ(noise.Get(args), Vec3::Zero());
    EXPECT_EQ(tagReads, 1);
}

TEST_F(Sources, ReferencesGiveTheComponentsObjectForAnyArguments)
{
    const GetSceneObjectPerception perception(&guard);
    EXPECT_EQ(perception.Get(args), &guardObject);
    // The argument is another object, and the answer is still the guard's. The reference carries
    // its own component and ignores self and target.
    EXPECT_EQ(perception.Get(&stranger), &guardObject);
    EXPECT_EQ(perception.Get(nullptr), &guardObject);
    // An empty reference does not fall back to self, even though self has a Perception here.
    EXPECT_EQ(GetSceneObjectPerception().Get(&guardObject), nullptr);
    const GetSceneObjectEvidence evidence(&door);
    EXPECT_EQ(evidence.Get(ScriptArgs()), &doorObject);
    EXPECT_EQ(evidence.Get(&guardObject), &doorObject);
    // PerceptionOf and EvidenceOf go one step further than Get: they read the object from the
    // source and then find the component on it.
    EXPECT_EQ(PerceptionOf(GetSceneObjectPerception::Create(&guard), ScriptArgs()), &guard);
    EXPECT_EQ(EvidenceOf(GetSceneObjectEvidence::Create(&door), ScriptArgs()), &door);

    // The frame lets the destruction take effect. From here on door and doorObject must not be
    // used, while the source notices the loss by itself and reads as empty.
    runtime.GetScene().Destroy(doorObject);
    Frames(0.02);
    EXPECT_EQ(evidence.Get(args), nullptr);
    EXPECT_EQ(evidence.DisplayText(), "(none)");
}

TEST_F(Sources, DisplayTextsAreBuiltFromTheSettings)
{
    GetBoolAwarenessInStage alertOrAware;
    alertOrAware.m_Perception = SelfSource();
    alertOrAware.m_Stage = AwareMask::Alert | AwareMask::Aware;
    GetDecimalNoiseAt anyNoise;
    anyNoise.m_Perception = GetSceneObjectPerception::Create(&guard);
    // A match on any tag has no name to show, so the text drops the brackets: "Guard Noise"
    // instead of "Guard[my-noise-tag] Noise".
    anyNoise.m_NoiseTag = TextMatch::Any();
    GetDecimalScentAt anyScent;
    anyScent.m_ScentTag = TextMatch::Any();
    GetPositionScentNext follow;
    follow.m_Perception = GetSceneObjectPerception::Create(&guard);
    follow.m_ScentTag = IdText("Boot");
    GetPositionLastSeen seen;
    seen.m_Perception = GetSceneObjectPerception::Create(&guard);
    GetBoolEvidenceIsTampered tampered;
    tampered.m_Evidence = GetSceneObjectEvidence::Create(&door);
    struct Case
    {
        // A string and not a character pointer, because DisplayText returns a temporary that is
        // gone once the table is built.
        std::string text;
        std::string expected;
    };
    const Case cases[] = {
        {GetSceneObjectPerception().DisplayText(), "(none)"},
        {GetSceneObjectPerception(&guard).DisplayText(), "Guard"},
        {GetBoolAwarenessInStage().DisplayText(), "(none)[Player] = Aware"},
        {alertOrAware.DisplayText(), "Self[Player] = Alert, Aware"},
        {GetDecimalAwareness().DisplayText(), "(none)[Player] Awareness"},
        {GetDecimalNoiseAt().DisplayText(), "(none)[my-noise-tag] Noise"},
        {anyNoise.DisplayText(), "Guard Noise"},
        {GetDecimalScentAt().DisplayText(), "(none)[my-scent-tag] Scent"},
        {anyScent.DisplayText(), "(none) Scent"},
        {GetPositionLastNoise().DisplayText(), "(none) Head my-noise-tag"},
        {GetSceneObjectScentCurrent().DisplayText(), "(none)[my-scent-tag]"},
        {follow.DisplayText(), "Guard[Boot] Next"},
        {seen.DisplayText(), "Guard Seen Player"},
        {GetDecimalLuminanceAt().DisplayText(), "Player Luminance"},
        {GetDecimalDinGlobal().DisplayText(), "Global Din"},
        {GetDecimalDinIntensityAt().DisplayText(), "(none) Din"},
        {tampered.DisplayText(), "Door Is Tampered"},
        {GetStringLastNoiseTag().DisplayText(), "(none) Last Noise tag"},
        {GetStringLastEvidence().DisplayText(), "(none) Last Evidence Tag"},
        {GetStringScentTagMostIntense().DisplayText(), "(none) Main Scent"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.text, c.expected);

    // A copy is a deep one: changing it leaves the original as it was.
    const std::unique_ptr<ValueKind<Vec3>> copy = follow.Clone();
    // The cast is valid because a clone has the same class as its original, although it is handed
    // out as a plain position kind.
    static_cast<GetPositionScentNext&>(*copy).m_ScentTag = IdText("Blood");
    EXPECT_EQ(copy->DisplayText(), "Guard[Blood] Next");
    EXPECT_EQ(follow.DisplayText(), "Guard[Boot] Next");

    // The factories hold a new kind with its defaults.
    EXPECT_EQ(GetBoolAwarenessInStage::Create().ToString(), "(none)[Player] = Aware");
    // A property made by a factory shows the text of the kind it holds, so these strings match the
    // DisplayText results above.
    EXPECT_EQ(GetPositionScentNext::Create().ToString(), "(none)[my-scent-tag] Next");
    EXPECT_EQ(GetSceneObjectEvidence::Create(&door).ToString(), "Door");
}

// ---- scent trails -------------------------------------------------------------------------------

const std::string BOOT = "Boot";
const std::string BLOOD = "Blood";

// A nose at the origin whose smell runs when asked, and a rat that leaves a boot trail: a marker at
// (0.5, 0, 0) for 10 seconds, then one at (3, 0, 0) for 2.5 seconds. A bleeder's single blood
// marker at (0, 0, 0.5) lasts 3 seconds. Read at 2 seconds the first boot marker is the strongest.
struct ScentTrail : testing::Test, testing_support::ScentWorld
{
    // The order of these members is the order of events: the nose, the rat, its first marker, then
    // its second. The first marker can only be linked to the second because both come from the
    // same rat with the same tag.
    Perception& nose = Nose("Guard", {0, 0, 0}, [](SensorSmell& s) { s.m_Update = UpdateMode::Manual; });
    SceneObject& rat = Object("Rat", {0.5f, 0, 0});
    Scent* first = Emit(rat, BOOT, 10.0f);
    Scent* second = MoveAndEmit(rat, {3, 0, 0}, BOOT, 2.5f);
    Scent* blood = Emit(Object("Bleeder", {0, 0, 0.5f}), BLOOD, 3.0f);
    ScriptArgs args{nose.GetObject()};

    // The source moves before it emits, since the marker is left where the source stands. It
    // serves as an initialiser, which works because the ScentWorld base is complete before the
    // members are built.
    Scent* MoveAndEmit(SceneObject& source, Vec3 to, const std::string& tag, float duration)
    {
        source.SetPosition(to);
        return Emit(source, tag, duration);
    }
    template <typename K>
    typename K::Value Read(const std::string& tag)
    {
        K kind;
        // Self is the nose through args, so the helpers below all read what this one nose has
        // smelled.
        kind.m_Perception = SelfSource();
        kind.m_ScentTag = IdText(tag);
        return kind.Get(args);
    }
    SceneObject* Current(const std::string& tag) { return Read<GetSceneObjectScentCurrent>(tag); }
    SceneObject* Next(const std::string& tag) { return Read<GetSceneObjectScentNext>(tag); }
    Vec3 CurrentAt(const std::string& tag) { return Read<GetPositionScentCurrent>(tag); }
    Vec3 NextAt(const std::string& tag) { return Read<GetPositionScentNext>(tag); }
    // The pointer stays usable after a marker expires, because idle markers are kept for reuse. It
    // then names the same object, though perhaps on another trail.
    static SceneObject* ObjectOf(Scent* s) { return &s->GetObject(); }
};

TEST_F(ScentTrail, FollowingLeadsFromTheStrongestMarkerToTheNewerOne)
{
    // The link is made when the second marker is emitted and does not depend on smelling. It is
    // asserted because the readings below mean nothing without it.
    ASSERT_EQ(first->NextScentId(), second->Id());
    EXPECT_EQ(Current(BOOT), nullptr) << "nothing smelled before the first run";
    EXPECT_EQ(NextAt(BOOT), Vec3::Zero());

    Frames(2.0);
    // At 2 seconds the first boot marker has 8 of its 10 seconds left and the second 0.5 of 2.5.
    // The second can reach at most 0.2, against 0.4 for the first, so the older marker is the
    // current one and following has somewhere to lead.
    ScentWorld::Smell(nose).Run();
    ASSERT_EQ(ScentWorld::Smell(nose).GetScentId(BOOT), first->Id());
    EXPECT_EQ(Current(BOOT), ObjectOf(first));
    EXPECT_EQ(CurrentAt(BOOT), Vec3(0.5f, 0, 0));
    EXPECT_EQ(Next(BOOT), ObjectOf(second));
    EXPECT_EQ(NextAt(BOOT), Vec3(3, 0, 0));
    EXPECT_EQ(Current(BLOOD), ObjectOf(blood));
    // A marker without a successor has no next one. This differs from a successor that has
    // expired, where the marker itself is given.
    EXPECT_EQ(Next(BLOOD), nullptr) << "the newest marker of its trail";
    EXPECT_EQ(NextAt(BLOOD), Vec3::Zero());
    EXPECT_EQ(Current("Never"), nullptr);

    GetDecimalScentAt scent;
    scent.m_Perception = SelfSource();
    scent.m_ScentTag = TextMatch(BLOOD);
    // The distance part is 1 - 0.5 / 3.333 = 0.85, and one of the three seconds is left, so the
    // result is 0.85 / 3, about 0.283. That is below the 0.4 of the boot marker, which makes boot
    // the main scent.
    EXPECT_NEAR(scent.Get(args), (1.0 - 0.5 / (5.0 * 2.0 / 3.0)) * (1.0 / 3.0), 1e-5);
    scent.m_ScentTag = TextMatch::Any();
    EXPECT_NEAR(scent.Get(args), 0.4, 1e-5); // the first boot marker: (1 - 0.5 / 1) * 0.8
    GetStringScentTagMostIntense main;
    main.m_Perception = SelfSource();
    EXPECT_EQ(main.Get(args), BOOT);
}

TEST_F(ScentTrail, ExpiredMarkersAreNoneAndAnExpiredSuccessorLeavesTheMarkerItself)
{
    Frames(2.0);
    ScentWorld::Smell(nose).Run();
    // The clock is now at 3.5 seconds. The second boot marker ended at 2.5 and the blood marker at
    // 3, while the first boot marker lasts until 10.
    Frames(1.5); // the second boot marker and the blood marker expire; the traces stay until the next run
    ASSERT_EQ(Manager().GetScent(BOOT, second->Id()), nullptr);
    // The nose still holds the id of the blood marker. The sources therefore have to ask the
    // manager whether that marker is alive and cannot rely on the trace alone.
    ASSERT_EQ(ScentWorld::Smell(nose).GetScentId(BLOOD), blood->Id());

    EXPECT_EQ(Current(BLOOD), nullptr);
    EXPECT_EQ(CurrentAt(BLOOD), Vec3::Zero());
    EXPECT_EQ(Next(BLOOD), nullptr);
    EXPECT_EQ(Current(BOOT), ObjectOf(first));
    // The trail goes on but its next marker is gone, so the nose is kept at the last place it
    // knows instead of being given nothing.
    EXPECT_EQ(Next(BOOT), ObjectOf(first));
    EXPECT_EQ(NextAt(BOOT), Vec3(0.5f, 0, 0));
}

TEST_F(ScentTrail, ASuccessorReusedOnAnotherTrailIsNotFollowed)
{
    Frames(2.0);
    ScentWorld::Smell(nose).Run();
    Frames(1.0); // the second boot marker expires and waits for reuse
    SceneObject& cat = Object("Cat", {-4, 0, 0});
    // The cat uses the same tag as the rat, so the tag cannot tell the two trails apart.
    Scent* reused = Emit(cat, BOOT, 10.0f);
    ASSERT_EQ(reused, second) << "the idle marker is reused with its id";
    // The link of the first marker still matches by id, but that id now belongs to a marker at
    // (-4, 0, 0). Following by id and tag alone would send the guard to the cat, so the trail has
    // to be checked too.
    ASSERT_EQ(first->NextScentId(), reused->Id());

    EXPECT_EQ(Next(BOOT), ObjectOf(first)) << "not the cat's marker";
    EXPECT_EQ(NextAt(BOOT), Vec3(0.5f, 0, 0));
}

TEST(ScentSensesMissing, MainScentTagIsEmptyWithoutASmellSensorOrTraces)
{
    // A world of its own, since the fixture above would bring its nose and markers along.
    testing_support::ScentWorld world;
    Perception& nose = world.Nose("Nose", {0, 0, 0}, [](SensorSmell& s) { s.m_Update = UpdateMode::Manual; });
    GetStringScentTagMostIntense main;
    // Self is resolved on each reading, so this one source serves both objects: the arguments
    // decide whose perception is meant.
    main.m_Perception = SelfSource();
    EXPECT_EQ(main.Get(ScriptArgs(nose.GetObject())), "") << "no traces";
    SceneObject& plain = world.Object("Plain", {0, 0, 0});
    // A Perception without sensors, so that the reading fails at the sensor and not already at the
    // perception.
    plain.AddConfiguredComponent<Perception>([](Perception& p) { p.m_Sensors.m_Sensors.clear(); });
    EXPECT_EQ(main.Get(ScriptArgs(plain)), "") << "no smell sensor";
}

// ---- level files --------------------------------------------------------------------------------

struct SourcesLevel : testing::Test
{
    Runtime runtime{1};
    TypeRegistry registry;
    std::string error;

    // The loader resolves the type names in a level through this registry, so the platform types,
    // the perception types and the sources all have to be in it before a test calls Load.
    void SetUp() override
    {
        RegisterPlatformTypes(registry);
        RegisterPerceptionTypes(registry);
        RegisterPerceptionSources(registry);
    }
    // Wraps a list of objects into a complete level, with navigation switched off because the
    // tests do not use it. It returns false when the text is refused, and error then holds the
    // reason.
    bool Load(const std::string& objects)
    {
        const std::string text = R"({"navigation": {"enabled": false}, "objects": [)" + objects + "]}";
        return LoadLevelText(runtime, text, "test.json", registry, &error);
    }
    VariableValue Global(const std::string& name) { return runtime.Service<GlobalVariables>().Names().Get(name); }
};

template <typename Base, typename K>
std::function<bool(const TypeRegistry&)> Registered(const char* name)
{
    // A known name is not enough: the node it makes must also be of class K, so a name registered
    // for the wrong class fails. The lookup goes through the field type of Base, so a kind filed
    // under another value type is not found either.
    return [name](const TypeRegistry& r) {
        const TypeRegistry::KindType* kind = r.FindKind(FieldTypeOf<Base>(), name);
        // Answers false for an unknown name, so a missing registration fails its own row and the
        // rest of the table still runs.
        if (kind == nullptr)
            return false;
        const std::unique_ptr<Describable> node = kind->make();
        return dynamic_cast<K*>(node.get()) != nullptr;
    };
}

TEST_F(SourcesLevel, EveryKindIsKnownByItsNameUnderItsValueType)
{
    using Object = ValueKind<SceneObject*>;
    using Number = ValueKind<double>;
    using Bool = ValueKind<bool>;
    using Position = ValueKind<Vec3>;
    using Text = ValueKind<std::string>;
    struct Case
    {
        const char* name;
        std::function<bool(const TypeRegistry&)> registered;
    };
    // The last row is a save memory and not a value source, so it is looked up under SaveMemory.
    const Case cases[] = {
        {"GetSceneObjectPerception", Registered<Object, GetSceneObjectPerception>("GetSceneObjectPerception")},
        {"GetSceneObjectEvidence", Registered<Object, GetSceneObjectEvidence>("GetSceneObjectEvidence")},
        {"GetSceneObjectLastEvidence", Registered<Object, GetSceneObjectLastEvidence>("GetSceneObjectLastEvidence")},
        {"GetSceneObjectScentCurrent", Registered<Object, GetSceneObjectScentCurrent>("GetSceneObjectScentCurrent")},
        {"GetSceneObjectScentNext", Registered<Object, GetSceneObjectScentNext>("GetSceneObjectScentNext")},
        {"GetBoolAwarenessInStage", Registered<Bool, GetBoolAwarenessInStage>("GetBoolAwarenessInStage")},
        {"GetBoolEvidenceIsTampered", Registered<Bool, GetBoolEvidenceIsTampered>("GetBoolEvidenceIsTampered")},
        {"GetDecimalAwareness", Registered<Number, GetDecimalAwareness>("GetDecimalAwareness")},
        {"GetDecimalDinGlobal", Registered<Number, GetDecimalDinGlobal>("GetDecimalDinGlobal")},
        {"GetDecimalDinIntensityAt", Registered<Number, GetDecimalDinIntensityAt>("GetDecimalDinIntensityAt")},
        {"GetDecimalLuminanceAt", Registered<Number, GetDecimalLuminanceAt>("GetDecimalLuminanceAt")},
        {"GetDecimalNoiseAt", Registered<Number, GetDecimalNoiseAt>("GetDecimalNoiseAt")},
        {"GetDecimalScentAt", Registered<Number, GetDecimalScentAt>("GetDecimalScentAt")},
        {"GetPositionLastEvidence", Registered<Position, GetPositionLastEvidence>("GetPositionLastEvidence")},
        {"GetPositionLastNoise", Registered<Position, GetPositionLastNoise>("GetPositionLastNoise")},
        {"GetPositionLastSeen", Registered<Position, GetPositionLastSeen>("GetPositionLastSeen")},
        {"GetPositionScentCurrent", Registered<Position, GetPositionScentCurrent>("GetPositionScentCurrent")},
        {"GetPositionScentNext", Registered<Position, GetPositionScentNext>("GetPositionScentNext")},
        {"GetStringLastEvidence", Registered<Text, GetStringLastEvidence>("GetStringLastEvidence")},
        {"GetStringLastNoiseTag", Registered<Text, GetStringLastNoiseTag>("GetStringLastNoiseTag")},
        {"GetStringScentTagMostIntense", Registered<Text, GetStringScentTagMostIntense>("GetStringScentTagMostIntense")},
        {"MemoryEvidences", Registered<SaveMemory, MemoryEvidences>("MemoryEvidences")},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(c.registered(registry));
    }
}

TEST_F(SourcesLevel, AGraphReadsTheSourcesWithTheSettingsOfTheFile)
{
    // The first trigger emits the noise before it reads anything, since its instructions run in
    // order and the readings need the noise in memory. The other two triggers write their number
    // only if their condition holds, so the variable shows the result of the condition.
    // Perceptions are given both as "@self" and by object name, which covers both ways of writing
    // them.
    ASSERT_TRUE(Load(R"(
        {"name": "Hero", "position": [0, 0, -20], "components": [{"type": "Actor", "m_IsPlayer": true}]},
        {"name": "Door", "position": [2, 0, 0], "components": [{"type": "Evidence", "m_OnSight": false, "m_StartTampered": true}]},
        {"name": "Guard", "components": [
            {"type": "Perception", "m_Sensors": [{"type": "SensorHear"}]},
            {"type": "Remember", "m_SaveId": "guard", "m_Memories": [{"type": "MemoryEvidences"}]},
            {"type": "ScriptTrigger", "m_TriggerEvent": {"type": "EventOnStart"}, "m_Instructions": [
                {"type": "InstructionPerceptionEmitNoise", "m_Position": [3, 0, 4], "m_Radius": 10, "m_Tag": "Bottle", "m_Intensity": 0.6},
                {"type": "InstructionSetNumber", "m_Set": {"type": "SetNumberGlobalName", "m_Name": "loudest"},
                 "m_From": {"type": "GetDecimalNoiseAt", "m_Perception": "@self", "m_NoiseTag": {"m_Any": true}}},
                {"type": "InstructionSetNumber", "m_Set": {"type": "SetNumberGlobalName", "m_Name": "other"},
                 "m_From": {"type": "GetDecimalNoiseAt", "m_Perception": "@self", "m_NoiseTag": {"m_Text": "Step"}}},
                {"type": "InstructionSetNumber", "m_Set": {"type": "SetNumberGlobalName", "m_Name": "toNoise"},
                 "m_From": {"type": "GetDecimalDistance", "m_To": [0, 0, 0], "m_From": {"type": "GetPositionLastNoise",
                    "m_Perception": {"type": "GetSceneObjectPerception", "m_Perception": "Guard"}, "m_NoiseTag": "Bottle"}}},
                {"type": "InstructionSetText", "m_Set": {"type": "SetStringGlobalName", "m_Name": "lastTag"},
                 "m_From": {"type": "GetStringLastNoiseTag", "m_Perception": "@self"}}
            ]},
            {"type": "ScriptTrigger", "m_TriggerEvent": {"type": "EventOnStart"},
             "m_Conditions": [{"type": "ConditionBool", "m_Value": {"type": "GetBoolEvidenceIsTampered",
                 "m_Evidence": {"type": "GetSceneObjectEvidence", "m_Evidence": "Door"}}}],
             "m_Instructions": [{"type": "InstructionSetNumber", "m_Set": {"type": "SetNumberGlobalName", "m_Name": "doorOpen"}, "m_From": 1}]},
            {"type": "ScriptTrigger", "m_TriggerEvent": {"type": "EventOnStart"},
             "m_Conditions": [{"type": "ConditionBool", "m_Value": {"type": "GetBoolAwarenessInStage", "m_Perception": "@self",
                 "m_Target": "@player", "m_Stage": ["None", "Suspicious"]}}],
             "m_Instructions": [{"type": "InstructionSetNumber", "m_Set": {"type": "SetNumberGlobalName", "m_Name": "untracked"}, "m_From": 1}]}
        ]}
    )")) << error;
    // One step is enough to start the level and run the three start triggers to their end.
    runtime.Simulate(0.02, 0.02);
    EXPECT_NEAR(VariableAsNumber(Global("loudest")), 0.6, 1e-6);
    EXPECT_EQ(VariableAsNumber(Global("other")), 0.0);
    // The noise is at (3, 0, 4), so its distance to the origin is the root of 9 + 16, which is 5.
    // A noise that was not found would read as the origin and give 0.
    EXPECT_NEAR(VariableAsNumber(Global("toNoise")), 5.0, 1e-5);
    EXPECT_EQ(VariableAsText(Global("lastTag")), "Bottle");
    EXPECT_EQ(VariableAsNumber(Global("doorOpen")), 1.0);
    // The mask in the file contains None, so this repeats through a level file the rule that
    // having no tracker is not the same as stage None. The variable is never written and reads as
    // 0.
    EXPECT_EQ(VariableAsNumber(Global("untracked")), 0.0) << "an untracked target is in no stage";
}

TEST_F(SourcesLevel, ABadSettingOfASourceNamesItsPlace)
{
    struct Case
    {
        const char* from;
        const char* message;
    };
    // The noise tag of this kind is a match with fields such as m_Text or m_Any, so a plain text
    // is refused. The first two rows expect the path to the faulty setting, and the third expects
    // a suggestion for a misspelled type name.
    const Case cases[] = {
        {R"({"type": "GetDecimalNoiseAt", "m_NoiseTag": "Step"})", "/m_From/m_NoiseTag: "},
        {R"({"type": "GetDecimalScentAt", "m_Radius": 2})", "/m_From/m_Radius: "},
        {R"({"type": "GetDecimalAwarenes"})", "did you mean \"GetDecimalAwareness\"?"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.from);
        // Cleared for each row, so a message left by the row before cannot satisfy the search
        // below.
        error.clear();
        EXPECT_FALSE(Load(std::string(R"({"name": "G", "components": [{"type": "ScriptTrigger", "m_Instructions": [
            {"type": "InstructionSetNumber", "m_From": )") + c.from + "}]}]}"));
        // Searches for a part of the message, so the wording around the path may change without
        // breaking the test. The full error is printed when the part is not found.
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
}

} // namespace
} // namespace vigil
