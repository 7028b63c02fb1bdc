// The perception instructions run as a graph would run them: started as routines with the graph's
// arguments, completing at once or when their transition ends.
#include "perception/core/Perception.h"
#include "perception/nodes/EvidenceInstructions.h"
#include "perception/nodes/GlobalValueInstructions.h"
#include "perception/nodes/PerceptionInstructions.h"
#include "perception/nodes/StimulusInstructions.h"
#include "perception/senses/Evidence.h"
#include "perception/senses/HearManager.h"
#include "perception/senses/LuminanceManager.h"
#include "perception/senses/Scent.h"
#include "perception/senses/SensorHear.h"
#include "perception/senses/SmellManager.h"
#include "platform/runtime/Runtime.h"
#include "platform/scripting/Actor.h"
#include "platform/scripting/BuiltinSources.h"

#include <gtest/gtest.h>

namespace vigil
{
namespace
{

// Runs perception instructions one at a time against a small scene: a player at the origin and a
// hearing guard nine units away, both living in the fixture's own runtime. A test sets an
// instruction's fields, starts it as a routine, and reads the effect back from the guard's
// trackers, its hearing sensor or the runtime's services. Members are built in declaration order,
// so the runtime must stay ahead of the objects created in its scene. A transition with a duration
// shows its result only after the runtime has been stepped.
struct Instructions : ::testing::Test
{
    Runtime runtime{1};
    SceneObject& player = Object("Player", {0, 0, 0});
    Perception& guard = Guard("Guard", {9, 0, 0});

    // Instructions whose target or source is left unset find this object as the player, so the
    // flag has to be set before a test body runs.
    Instructions() { player.AddConfiguredComponent<Actor>([](Actor& a) { a.m_IsPlayer = true; }); }

    SceneObject& Object(const std::string& name, Vec3 position)
    {
        SceneObject& o = runtime.GetScene().CreateObject(name);
        o.SetPosition(position);
        return o;
    }
    // A guard that only hears, so nothing else raises its awareness.
    Perception& Guard(const std::string& name, Vec3 position)
    {
        return Object(name, position).AddConfiguredComponent<Perception>([](Perception& p) {
            // Emptied first, so that whatever sensors a new Perception starts with are gone before
            // hearing goes in.
            p.m_Sensors.m_Sensors.clear();
            p.m_Sensors.m_Sensors.emplace_back(std::make_unique<SensorHear>());
        });
    }
    // Starts the instruction as a graph would (self = the guard); true when it completed at once.
    bool Run(InstructionNode& node, SceneObject* self = nullptr)
    {
        bool finished = false;
        // A null self stands for the guard's object, which is what SelfSource then resolves to.
        // The flag is read straight after Start, so true means the routine reached its end within
        // that call.
        runtime.GetRoutines().Start(node.Run(ScriptArgs(runtime, self != nullptr ? self : &guard.GetObject(), nullptr)),
                                    nullptr, [&finished] { finished = true; });
        return finished;
    }
    float Level(const SceneObject& target) const
    {
        const Tracker* t = guard.GetTracker(&target);
        // -1 marks a missing tracker, which keeps an untracked target apart from one tracked at
        // awareness zero.
        return t != nullptr ? t->GetAwareness() : -1.0f;
    }
};

TEST_F(Instructions, AwarenessRisesToItsMaximumAndFallsToZeroOnTrackedTargetsOnly)
{
    InstructionPerceptionAwarenessAdd add;
    add.m_Perception = SelfSource();
    add.m_Increment = ConstantNumber(0.3);
    add.m_MaxLevel = ConstantNumber(0.5);
    EXPECT_TRUE(Run(add));
    EXPECT_EQ(guard.GetTracker(&player), nullptr); // not tracked: nothing

    InstructionPerceptionTrack track;
    track.m_Perception = SelfSource();
    EXPECT_TRUE(Run(track)); // the player by default
    // An ASSERT, because the awareness steps below mean nothing unless the player is tracked.
    ASSERT_TRUE(guard.IsTracking(&player));
    // 0.4 + 0.3 would give 0.7, so the first run is cut to the 0.5 maximum, and the second run,
    // starting at the maximum, must leave it there.
    guard.SetAwareness(&player, 0.4f);
    Run(add);
    EXPECT_FLOAT_EQ(Level(player), 0.5f);
    Run(add);
    EXPECT_FLOAT_EQ(Level(player), 0.5f);

    InstructionPerceptionAwarenessSubtract subtract;
    subtract.m_Perception = SelfSource();
    // Close enough to zero that the default decrement reaches the floor; the result must be zero
    // and not negative.
    guard.SetAwareness(&player, 0.05f);
    Run(subtract);
    EXPECT_FLOAT_EQ(Level(player), 0.0f);

    InstructionPerceptionUntrack untrack;
    untrack.m_Perception = SelfSource();
    Run(untrack);
    EXPECT_FALSE(guard.IsTracking(&player));

    // The defaults name no perception: nothing happens.
    InstructionPerceptionTrack unset;
    // The player is untracked by now, so a track that fell back to the guard would show up in the
    // check below.
    Run(unset);
    EXPECT_FALSE(guard.IsTracking(&player));
}

TEST_F(Instructions, EmitNoiseWithItsDefaultsReachesGuardsWithinTenUnitsOfThePlayer)
{
    // With the player at the origin, the guard at 9 and this one at 11 bracket the ten-unit
    // radius.
    Perception& far = Guard("Far", {11, 0, 0});
    InstructionPerceptionEmitNoise emit;
    EXPECT_TRUE(Run(emit));
    // At nine units the intensity is still the full default of 0.5: here distance decides whether
    // the noise arrives, not how strong it is.
    EXPECT_FLOAT_EQ(guard.GetSensor<SensorHear>()->GetIntensity("my-noise-tag"), 0.5f);
    EXPECT_EQ(guard.GetSensor<SensorHear>()->LastNoiseReceived().Tag(), "my-noise-tag"); // heard
    EXPECT_TRUE(far.GetSensor<SensorHear>()->Noises().empty());
}

TEST_F(Instructions, EmitScentDropsAMarkerWhereTheSourceIsAndNothingWithoutOne)
{
    // Without a source nothing is dropped, but the tag's pool is there from then on.
    InstructionPerceptionEmitScent sourceless;
    sourceless.m_Source = ObjectReference(nullptr);
    sourceless.m_Tag = ConstantText("blood");
    EXPECT_TRUE(Run(sourceless));
    const SmellManager::Scents* blood = runtime.Service<SmellManager>().GetScents("blood");
    // The null check tells a pool that was never created from one that exists and is empty.
    ASSERT_NE(blood, nullptr);
    EXPECT_EQ(blood->RunningCount(), 0u);
    EXPECT_TRUE(blood->Markers().empty());

    // Moved off the origin, so a marker left at a zero position could not pass for a correct one.
    player.SetPosition({3, 0, 4});
    InstructionPerceptionEmitScent emit;
    EXPECT_TRUE(Run(emit));
    const SmellManager::Scents* pool = runtime.Service<SmellManager>().GetScents("my-scent-tag");
    ASSERT_NE(pool, nullptr);
    ASSERT_EQ(pool->RunningCount(), 1u);
    const Scent& marker = *pool->Markers().front();
    EXPECT_EQ(marker.Position(), Vec3(3, 0, 4));
    EXPECT_FLOAT_EQ(marker.Duration(), 5.0f);
    EXPECT_FLOAT_EQ(marker.Level(), 1.0f);

    // The same instruction with its source cleared: the count staying at 1 shows that no second
    // marker was dropped into the existing pool.
    emit.m_Source = ObjectReference(nullptr);
    Run(emit);
    EXPECT_EQ(pool->RunningCount(), 1u);
}

TEST_F(Instructions, RelayAwarenessTellsThePlayerByDefault)
{
    // Only a perception on the target listens: a player with one, tracking the thief too, learns
    // what the guard knows of it.
    Perception& ears = player.AddConfiguredComponent<Perception>([](Perception& p) { p.m_Sensors.m_Sensors.clear(); });
    SceneObject& thief = Object("Thief", {1, 0, 0});
    guard.Track(&thief);
    ears.Track(&thief);
    // Set on the guard's tracker alone, so the 0.6 found later on the player's tracker must have
    // come through the relay.
    guard.SetAwareness(&thief, 0.6f);
    InstructionPerceptionAwarenessRelay relay;
    relay.m_Perception = SelfSource();
    EXPECT_EQ(relay.Title(), "Relay Awareness Self -> Player");
    EXPECT_TRUE(Run(relay));
    ASSERT_NE(ears.GetTracker(&thief), nullptr);
    EXPECT_FLOAT_EQ(ears.GetTracker(&thief)->GetAwareness(), 0.6f);
}

TEST_F(Instructions, TheGlobalDinJumpsWithTheDefaultTransitionAndDrownsQuieterNoises)
{
    InstructionPerceptionGlobalDin din;
    // No duration is set, so the default transition ends within the start call and the din is in
    // place without stepping the runtime.
    EXPECT_TRUE(Run(din));
    EXPECT_FLOAT_EQ(runtime.Service<HearManager>().GlobalDin(), 0.75f);
    InstructionPerceptionEmitNoise emit; // 0.5 at the player
    Run(emit);
    // The sensor keeps two records: the intensity that reached it, and the last noise that got
    // past the din. 0.5 is below the din of 0.75, so the first is filled in while the noise does
    // not become the second.
    SensorHear& hear = *guard.GetSensor<SensorHear>();
    EXPECT_FLOAT_EQ(hear.GetIntensity("my-noise-tag"), 0.5f); // received
    EXPECT_EQ(hear.LastNoiseReceived().Tag(), "");            // not heard
}

TEST_F(Instructions, AGlobalValueAnimatesWaitsAndASecondAnimationTakesOverFromWhereItIs)
{
    InstructionPerceptionGlobalDin slow;
    slow.m_Din = ConstantNumber(1.0);
    slow.m_Transition.m_Duration = 2.0;
    // Linear makes the midpoint predictable: from 0 to 1 over two seconds, one second gives 0.5.
    // Each 0.02 step adds 0.01, so the tolerance below allows for a step or two.
    slow.m_Transition.m_Easing = EasingCurve::Linear;
    std::vector<float> written;
    runtime.Service<HearManager>().EventChangeGlobalDin.Add([&] { written.push_back(runtime.Service<HearManager>().GlobalDin()); });

    bool slowDone = false;
    // Started directly and not through Run, because completion is looked at after later steps and
    // Run reports only what finishes at once.
    runtime.GetRoutines().Start(slow.Run(ScriptArgs(runtime, &guard.GetObject(), nullptr)), nullptr, [&] { slowDone = true; });
    runtime.Simulate(1.0, 0.02);
    EXPECT_FALSE(slowDone);
    const float halfway = runtime.Service<HearManager>().GlobalDin();
    EXPECT_NEAR(halfway, 0.5f, 0.02f);
    // One second holds about 50 steps; more than 40 notices rules out a value written only at the
    // start and end.
    EXPECT_GT(written.size(), 40u); // every step goes through the setter

    InstructionPerceptionGlobalDin down;
    down.m_Din = ConstantNumber(0.0);
    down.m_Transition = slow.m_Transition;
    down.m_Transition.m_WaitToComplete = false;
    EXPECT_TRUE(Run(down)); // does not wait
    // One step is enough for both checks: the new animation has replaced the slow one on the same
    // value, and it has moved about 0.5 * 0.02 / 2 = 0.005 down from halfway.
    runtime.Advance(0.02);
    EXPECT_TRUE(slowDone);                                          // cancelled: the waiting graph goes on
    EXPECT_LT(runtime.Service<HearManager>().GlobalDin(), halfway); // from where it was, downwards
    // Slightly longer than the two-second transition, so the value has landed on its target and
    // can be compared without a tolerance.
    runtime.Simulate(2.1, 0.02);
    EXPECT_FLOAT_EQ(runtime.Service<HearManager>().GlobalDin(), 0.0f);
}

TEST_F(Instructions, TheOtherGlobalValuesAnimateByTheirOwnKeysSideBySide)
{
    InstructionPerceptionAmbientLuminance night;
    night.m_Luminance = ConstantNumber(0.1);
    night.m_Transition.m_Duration = 1.0;
    InstructionPerceptionDissipation wind;
    wind.m_Dissipation = ConstantNumber(0.5);
    wind.m_Transition.m_Duration = 1.0;
    // Set before the start, so the luminance has a known way to go, from 1.0 down to 0.1.
    runtime.Service<LuminanceManager>().AmbientIntensity = 1.0f;
    Run(night);
    // Both animations now overlap. If they shared a key, this start would take over from the first
    // and the luminance would stop short of 0.1.
    Run(wind);
    runtime.Simulate(1.1, 0.02);
    EXPECT_FLOAT_EQ(runtime.Service<LuminanceManager>().AmbientIntensity, 0.1f);
    EXPECT_FLOAT_EQ(runtime.Service<SmellManager>().Dissipation(), 0.5f);

    // A negative setting ends up as 0, the lower bound of dissipation; the zero duration makes it
    // apply without simulating.
    wind.m_Dissipation = ConstantNumber(-1.0);
    wind.m_Transition.m_Duration = 0.0;
    Run(wind);
    EXPECT_FLOAT_EQ(runtime.Service<SmellManager>().Dissipation(), 0.0f);
}

TEST_F(Instructions, EvidenceIsTamperedOnceRestoredOnlyWhenTamperedAndNotRelayedToItself)
{
    Evidence& door = Object("Door", {1, 0, 0}).AddComponent<Evidence>();
    int changes = 0;
    door.EventChange.Add([&] { ++changes; });
    InstructionPerceptionEvidenceRestore restore;
    restore.m_Evidence = ObjectReference(&door.GetObject());
    // The door has not been tampered with yet, so restoring it must raise no event.
    Run(restore);
    EXPECT_EQ(changes, 0);
    InstructionPerceptionEvidenceTamper tamper;
    tamper.m_Evidence = ObjectReference(&door.GetObject());
    Run(tamper);
    // The second tamper finds the door already tampered, so the count stays at 1.
    Run(tamper);
    EXPECT_EQ(changes, 1);

    // Gives the guard something to relay, so the zero below comes from source and target being the
    // same object.
    guard.SetEvidence("my-evidence-tag");
    int relayed = 0;
    guard.EventRelayedEvidence.Add([&](SceneObject*) { ++relayed; });
    InstructionPerceptionEvidenceRelay relay;
    relay.m_Source = SelfSource();
    relay.m_Target = SelfSource();
    Run(relay);
    EXPECT_EQ(relayed, 0);
}

TEST_F(Instructions, TitlesAreBuiltFromTheSettingsAndThePickerHasItsHelp)
{
    InstructionPerceptionAwarenessAdd add;
    EXPECT_EQ(add.Title(), "Awareness on (none) + 0.1");
    InstructionPerceptionEmitNoise noise;
    EXPECT_EQ(noise.Title(), "Noise my-noise-tag of 0.5");
    InstructionPerceptionGlobalDin din;
    EXPECT_EQ(din.Title(), "Global Din = 0.75");
    InstructionPerceptionEvidenceRelay relay;
    EXPECT_EQ(relay.Title(), "Relay Evidences (none) -> (none)");

    // An ASSERT, because entries 0 and 3 are indexed next.
    ASSERT_EQ(add.Parameters().size(), 4u);
    EXPECT_EQ(add.Parameters()[0].name, "Perception");
    EXPECT_EQ(add.Parameters()[3].text, "The maximum Awareness this increment can reach");
    EXPECT_NE(add.Example().find("throwing a bottle"), std::string_view::npos);
    // Copied into a vector so that the whole list is compared, order included.
    EXPECT_EQ(std::vector<std::string_view>(noise.Keywords().begin(), noise.Keywords().end()),
              (std::vector<std::string_view>{"Sound", "Noise", "Distract", "Alert", "Aural", "Hear"}));
    EXPECT_EQ(InstructionPerceptionDissipation().Category(), "Perception/Smell/Set Dissipation");
}

} // namespace
} // namespace vigil
