// Perception conditions: what they answer for tracked and untracked targets, heard, smelled and seen
// stimuli and light, the neutral false for every missing piece, and the summaries graphs show.
#include "perception/nodes/ConditionsFixture.h"
#include "perception/nodes/PerceptionConditions.h"
#include "perception/senses/Luminance.h"
#include "platform/light/LightSource.h"

#include <functional>

namespace vigil
{
namespace
{

using testing_support::PerceptionNodesWorld;

// Asks condition nodes directly for their answers in a small simulated world and compares those
// answers, and the summary texts, with what is expected. A test places guards, evidence or stimuli
// through the inherited world, points a condition at a perception through RefTo and evaluates it
// through Check. Conditions are asked without a graph or trigger around them, so an answer
// reflects the state at the moment of the call. The world is rebuilt for each test, so din,
// ambient light and trackers do not carry over. Order matters within a test: a target is tracked
// before its level is set, and a scent needs frames before it can be smelled.
struct Conditions : PerceptionNodesWorld
{
    static ObjectSource RefTo(Perception& p) { return GetSceneObjectPerception::Create(&p); }
    // The player is the object the arguments are built from, so a condition whose target is left
    // at its default is answered for the player; rows that want another target set m_Target
    // themselves.
    bool Check(const ConditionNode& c) { return c.Check(ScriptArgs(player)); }
};

TEST_F(Conditions, EveryMissingPieceAnswersFalseWhereThePresentOneAnswersTrue)
{
    // Has no sensors at all but is a real perception that tracks the player, so a false answer for
    // it comes from the absent sense and not from an absent perception or tracker.
    Perception& deaf = Guard<>("Deaf");
    Perception& guard = Guard<SensorHear, SensorSee, SensorSmell>("Guard");
    Evidence& door = Piece("Door", "door");
    door.SetTampered(true);
    // Serves two rows of failure: it is an existing object that no guard tracks, and it has no
    // Evidence component. Do not track it here, or the untracked rows lose their meaning.
    SceneObject& cat = Object("Cat", {0, 1, 3});
    guard.Track(&player);
    deaf.Track(&player);

    const auto none = [] { return ObjectSource::Make<GetSceneObjectNone>(); };
    // Accepts the lowest level, 0, so that a reading which exists passes: the freshly tracked
    // player stands at 0, and 0 >= 0 holds. A false answer then means there was nothing to
    // compare, not that the comparison failed.
    const auto atLeastZero = [] { return NumberComparison(Comparison::GreaterOrEqual, 0.0); };
    // With all four stage bits set, a tracker passes whatever its stage, so the stage rows test
    // whether a tracker exists and nothing else.
    const AwareMask everyStage = AwareMask::None | AwareMask::Suspicious | AwareMask::Alert | AwareMask::Aware;

    struct Case
    {
        const char* name;
        // A factory rather than a finished node: the lambdas capture the locals above by reference
        // and run inside the loop, after the guards are tracked and the door is tampered.
        std::function<std::unique_ptr<ConditionNode>()> make;
        bool expected;
    };
    const Case cases[] = {
        {"awareness of a tracked target", [&] {
             auto c = std::make_unique<ConditionPerceptionAwareness>();
             c->m_Perception = RefTo(guard);
             c->m_Value = atLeastZero();
             return c; }, true},
        {"awareness, no perception chosen", [&] {
             auto c = std::make_unique<ConditionPerceptionAwareness>();
             c->m_Value = atLeastZero();
             return c; }, false},
        {"awareness of an untracked target", [&] {
             auto c = std::make_unique<ConditionPerceptionAwareness>();
             c->m_Perception = RefTo(guard);
             // Replaces the default target, the player, whom this guard does track; without this
             // line the row would answer true.
             c->m_Target = ObjectReference(&cat);
             c->m_Value = atLeastZero();
             return c; }, false},
        {"awareness of no target", [&] {
             auto c = std::make_unique<ConditionPerceptionAwareness>();
             c->m_Perception = RefTo(guard);
             // A source that yields no object, which is a different path from the cat's row, where
             // the object exists but has no tracker.
             c->m_Target = none();
             c->m_Value = atLeastZero();
             return c; }, false},
        {"stage of a tracked target", [&] {
             auto c = std::make_unique<ConditionPerceptionAwareStage>();
             c->m_Perception = RefTo(guard);
             c->m_Stage = everyStage;
             return c; }, true},
        {"stage, no perception chosen", [&] {
             auto c = std::make_unique<ConditionPerceptionAwareStage>();
             c->m_Stage = everyStage;
             return c; }, false},
        {"stage of an untracked target", [&] {
             auto c = std::make_unique<ConditionPerceptionAwareStage>();
             c->m_Perception = RefTo(guard);
             c->m_Target = ObjectReference(&cat);
             c->m_Stage = everyStage;
             return c; }, false},
        {"tampered evidence", [&] {
             auto c = std::make_unique<ConditionPerceptionIsEvidenceTampered>();
             c->m_Evidence = GetSceneObjectEvidence::Create(&door);
             return c; }, true},
        {"evidence, none chosen", [&] { return std::make_unique<ConditionPerceptionIsEvidenceTampered>(); }, false},
        {"evidence source naming an object without evidence", [&] {
             auto c = std::make_unique<ConditionPerceptionIsEvidenceTampered>();
             // The source resolves to a live object, so the answer depends on how the condition
             // handles a failed component lookup.
             c->m_Evidence = ObjectReference(&cat);
             return c; }, false},
        {"can hear", [&] {
             // No noise is emitted for this row. The condition judges an imagined noise from its
             // own settings, so a perception with hearing is all it needs.
             auto c = std::make_unique<ConditionCanHearNoise>();
             c->m_Perception = RefTo(guard);
             return c; }, true},
        {"can hear, no perception chosen", [&] { return std::make_unique<ConditionCanHearNoise>(); }, false},
        {"can hear without hearing", [&] {
             auto c = std::make_unique<ConditionCanHearNoise>();
             c->m_Perception = RefTo(deaf);
             return c; }, false},
        {"hears tag", [&] {
             // No noise with this tag was ever emitted, yet the row is true: with a hearing sensor
             // present an unknown tag reads as 0, and 0 >= 0 holds. Without the sensor, as in the
             // next row, there is no reading and the answer is false.
             auto c = std::make_unique<ConditionHearsNoiseTag>();
             c->m_Perception = RefTo(guard);
             c->m_Value = atLeastZero();
             return c; }, true},
        {"hears tag without hearing", [&] {
             auto c = std::make_unique<ConditionHearsNoiseTag>();
             c->m_Perception = RefTo(deaf);
             c->m_Value = atLeastZero();
             return c; }, false},
        {"can see", [&] {
             // Holds because the player stands at (0, 1, 2), two units in front of a guard at (0,
             // 1, 0) that faces +z, in the full ambient light set by the world.
             auto c = std::make_unique<ConditionPerceptionCanSee>();
             c->m_Perception = RefTo(guard);
             return c; }, true},
        {"can see without sight", [&] {
             auto c = std::make_unique<ConditionPerceptionCanSee>();
             c->m_Perception = RefTo(deaf);
             return c; }, false},
        {"can see no target", [&] {
             auto c = std::make_unique<ConditionPerceptionCanSee>();
             c->m_Perception = RefTo(guard);
             c->m_Target = none();
             return c; }, false},
        {"luminance at the player", [&] {
             auto c = std::make_unique<ConditionPerceptionLuminance>();
             c->m_Value = atLeastZero();
             return c; }, true},
        {"luminance at no target", [&] {
             auto c = std::make_unique<ConditionPerceptionLuminance>();
             c->m_Target = none();
             c->m_Value = atLeastZero();
             return c; }, false},
        {"can smell", [&] {
             auto c = std::make_unique<ConditionCanSmellScent>();
             c->m_Perception = RefTo(guard);
             return c; }, true},
        {"can smell without smell", [&] {
             auto c = std::make_unique<ConditionCanSmellScent>();
             c->m_Perception = RefTo(deaf);
             return c; }, false},
        {"smells tag", [&] {
             // As with noises, a scent that was never emitted reads as 0 while the sensor exists,
             // which separates "smells nothing" from "cannot smell".
             auto c = std::make_unique<ConditionSmellsScentTag>();
             c->m_Perception = RefTo(guard);
             c->m_Value = atLeastZero();
             return c; }, true},
        {"smells tag without smell", [&] {
             auto c = std::make_unique<ConditionSmellsScentTag>();
             c->m_Perception = RefTo(deaf);
             c->m_Value = atLeastZero();
             return c; }, false},
        {"smells tag, no perception chosen", [&] {
             auto c = std::make_unique<ConditionSmellsScentTag>();
             c->m_Value = atLeastZero();
             return c; }, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The node is built, asked and destroyed within this statement, so no row can see settings
        // left by another.
        EXPECT_EQ(Check(*c.make()), c.expected);
    }
    EXPECT_EQ(log.Entries().size(), 0u); // nothing is logged for a missing piece
}

TEST_F(Conditions, CompareAwarenessReadsTheTrackerNotAFallback)
{
    // Without senses nothing but the explicit calls below can move the awareness level.
    Perception& guard = Guard<>("Guard");
    ConditionPerceptionAwareness above;
    above.m_Perception = RefTo(guard);
    above.m_Value = NumberComparison(Comparison::Greater, 0.5);
    ConditionPerceptionAwareness zero; // the default: equal to 0
    zero.m_Perception = RefTo(guard);

    EXPECT_FALSE(Check(above));
    EXPECT_FALSE(Check(zero)); // untracked: no level to compare, not a level of 0
    guard.Track(&player);
    EXPECT_FALSE(Check(above));
    // Tracking alone creates a level of 0. That satisfies the default comparison while the one
    // above 0.5 still fails.
    EXPECT_TRUE(Check(zero));
    guard.SetAwareness(&player, 0.6f);
    EXPECT_TRUE(Check(above));
    EXPECT_FALSE(Check(zero));
}

TEST_F(Conditions, InAwarenessStageWithTheDefaultMaskHoldsAboveHalfUpToTheAwareBound)
{
    Perception& guard = Guard<>("Guard");
    guard.Track(&player);
    ConditionPerceptionAwareStage alert;
    alert.m_Perception = RefTo(guard);
    // The copy takes the perception source along, so it has to be made after m_Perception is set.
    ConditionPerceptionAwareStage calm = alert;
    // The two lower stages. Together with the default mask they still leave the Aware stage
    // uncovered, so at 0.96 and 1.0 both conditions answer false.
    calm.m_Stage = AwareMask::None | AwareMask::Suspicious;

    // The bounds belong to the lower stage: 0.5 is not yet Alert but 0.51 is, and 0.95 is still
    // Alert while 0.96 is already past it.
    const std::pair<float, bool> cases[] = {{0.0f, false}, {0.3f, false}, {0.5f, false}, {0.51f, true},
                                            {0.8f, true},  {0.95f, true}, {0.96f, false}, {1.0f, false}};
    for (const auto& [level, expected] : cases)
    {
        SCOPED_TRACE(level);
        guard.SetAwareness(&player, level);
        EXPECT_EQ(Check(alert), expected);
        EXPECT_EQ(Check(calm), level <= 0.5f);
    }
}

TEST_F(Conditions, CanHearNoiseIgnoresDistanceButNotTheDin)
{
    Perception& guard = Guard<SensorHear>("Guard", {0, 0, 0});
    // Ten times the default radius away, so the true answer below shows that range plays no part
    // in this condition.
    player.SetPosition({100, 0, 0});
    ConditionCanHearNoise hear; // the player's position, radius 10, intensity 1
    hear.m_Perception = RefTo(guard);
    // A reference to the runtime's own manager: a changed din counts for the very next check, with
    // no frame in between.
    HearManager& din = runtime.Service<HearManager>();

    EXPECT_TRUE(Check(hear));
    din.SetGlobalDin(1.0f); // an intensity equal to the din is heard
    EXPECT_TRUE(Check(hear));
    din.SetGlobalDin(1.01f);
    EXPECT_FALSE(Check(hear));
    // The din is cleared first so that the next refusal can only come from the intensity itself.
    din.SetGlobalDin(0.0f);
    hear.m_Intensity = ConstantNumber(1.2); // above the default window's top
    EXPECT_FALSE(Check(hear));
    EXPECT_TRUE(guard.GetSensor<SensorHear>()->Noises().empty()); // asking changes nothing
}

TEST_F(Conditions, HearsNoiseTagFollowsTheFadingMemoryEvenOfADrownedNoise)
{
    Perception& guard = Guard<SensorHear>("Guard", {0, 0, 0});
    runtime.Service<HearManager>().SetGlobalDin(2.0f); // drowns every noise
    ConditionHearsNoiseTag mine; // "my-noise-tag"
    mine.m_Perception = RefTo(guard);
    // Strictly greater, because a tag that is not remembered reads as 0 and has to fail here.
    mine.m_Value = NumberComparison(Comparison::Greater, 0.0);
    ConditionHearsNoiseTag other = mine;
    other.m_NoiseTag = IdText("other");

    EXPECT_FALSE(Check(mine));
    // One unit away with a radius of 5, so in range, but at intensity 1 under a din of 2. The
    // memory is there as soon as the call returns, which is why no frame runs before the check.
    EmitNoise(runtime, "my-noise-tag", {1, 0, 0}, 5.0f, 1.0f);
    EXPECT_TRUE(Check(mine));
    EXPECT_FALSE(Check(other));
    Frames(90); // 1.8 s of the default 2 s decay
    EXPECT_TRUE(Check(mine));
    Frames(15); // 2.1 s
    EXPECT_FALSE(Check(mine));
}

TEST_F(Conditions, CanSeeAsksSightNow)
{
    Perception& guard = Guard<SensorSee>("Guard");
    ConditionPerceptionCanSee see;
    see.m_Perception = RefTo(guard);
    EXPECT_TRUE(Check(see)); // two units ahead, in full light
    // The distance stays at two units and only the direction changes. No frame is advanced either,
    // so the false answer must be worked out at the time of asking.
    player.SetPosition({0, 1, -2});
    EXPECT_FALSE(Check(see)); // behind
}

TEST_F(Conditions, CompareLuminanceIsFalseWhenTheLightCannotBeMeasured)
{
    // Chosen to lie between the two thresholds: 0.4 passes the test above 0.3, fails the one above
    // 0.5 and passes the one at or below 0.5.
    runtime.Service<LuminanceManager>().AmbientIntensity = 0.4f;
    ConditionPerceptionLuminance lit;
    lit.m_Value = NumberComparison(Comparison::Greater, 0.3);
    ConditionPerceptionLuminance bright = lit;
    bright.m_Value = NumberComparison(Comparison::Greater, 0.5);
    ConditionPerceptionLuminance dark = lit;
    dark.m_Value = NumberComparison(Comparison::LessOrEqual, 0.5);
    EXPECT_TRUE(Check(lit));
    EXPECT_FALSE(Check(bright));
    EXPECT_TRUE(Check(dark));

    SceneObject& panel = Object("Panel", {0, 5, 0});
    // An Area light with a Luminance component is what makes the reading unavailable at the
    // player's position.
    panel.AddConfiguredComponent<LightSource>([](LightSource& l) { l.SetType(LightType::Area); });
    panel.AddComponent<Luminance>();
    runtime.Advance(FRAME); // a fresh frame: nothing cached
    // Held at 0.4 before the panel came. The pair of checks matters: a fallback reading of 0 would
    // make the second one true, and a high one would make this one true.
    EXPECT_FALSE(Check(lit));
    EXPECT_FALSE(Check(dark)); // neither side of the comparison holds without a reading
}

TEST_F(Conditions, CanSmellScentTestsTheDistance)
{
    Perception& guard = Guard<SensorSmell>("Guard", {0, 0, 0});
    ConditionCanSmellScent smell; // radius 10, intensity 1
    smell.m_Perception = RefTo(guard);
    // The radius is 10, so 3 and 9 units are inside and 20 is outside. Unlike the hearing
    // condition, this one does refuse a distant source, and it needs no emitted scent to answer.
    const std::pair<Vec3, bool> cases[] = {{{3, 0, 0}, true}, {{9, 0, 0}, true}, {{20, 0, 0}, false}};
    for (const auto& [position, expected] : cases)
    {
        SCOPED_TRACE(position.x);
        smell.m_Position = ConstantPosition(position);
        EXPECT_EQ(Check(smell), expected);
    }
}

TEST_F(Conditions, SmellsScentTagComparesTheTraceOfThatTag)
{
    Perception& guard = Guard<SensorSmell>("Guard", {0, 0, 0});
    SceneObject& source = Object("Source", {0.2f, 0, 0});
    // The source is 0.2 units from the guard's position, but the scent still has to be carried
    // there by frames; asking straight away would be too early.
    runtime.Service<SmellManager>().Emit(&source, "my-scent-tag", 10.0f, 1.0f);
    ConditionSmellsScentTag mine; // "my-scent-tag"
    mine.m_Perception = RefTo(guard);
    mine.m_Value = NumberComparison(Comparison::Greater, 0.0);
    ConditionSmellsScentTag other = mine;
    other.m_ScentTag = IdText("other");

    Frames(50); // the marker spreads until it reaches the nose
    // Reads the sensor directly before the condition is asked, so a scent that failed to arrive
    // shows up here and is not mistaken for a fault in the comparison.
    EXPECT_GT(guard.GetSensor<SensorSmell>()->GetIntensity("my-scent-tag"), 0.0f);
    EXPECT_TRUE(Check(mine));
    EXPECT_FALSE(Check(other));
}

TEST_F(Conditions, EvidenceTamperedOnlyWhileActiveAndEnabled)
{
    Evidence& door = Piece("Door", "door");
    ConditionPerceptionIsEvidenceTampered tampered;
    // The condition is built once and asked again after each change, so it must look at the
    // evidence each time instead of keeping an earlier answer.
    tampered.m_Evidence = GetSceneObjectEvidence::Create(&door);
    EXPECT_FALSE(Check(tampered));
    door.SetTampered(true);
    EXPECT_TRUE(Check(tampered));
    // Nothing has restored the door at this point, so the false answer comes from the disabled
    // component alone.
    door.SetEnabled(false);
    EXPECT_FALSE(Check(tampered));
    door.SetEnabled(true);
    door.SetTampered(false);
    EXPECT_FALSE(Check(tampered));
}

TEST_F(Conditions, SummariesAreBuiltFromTheSettings)
{
    Perception& guard = Guard<>("Guard");
    const auto ref = [&] { return RefTo(guard); };
    ConditionPerceptionAwareness awareness;
    awareness.m_Perception = ref();
    awareness.m_Value = NumberComparison(Comparison::Greater, 0.5);
    ConditionPerceptionAwareStage stage;
    stage.m_Perception = ref();
    ConditionPerceptionAwareStage stages = stage;
    stages.m_Stage = AwareMask::Alert | AwareMask::Aware;
    ConditionCanSmellScent smell;
    smell.m_Perception = ref();
    ConditionPerceptionCanSee see;
    see.m_Perception = ref();
    // Aims the condition at the guard itself so that the summary cannot pass by printing the
    // default target, Player.
    see.m_Target = ObjectReference(&guard.GetObject());
    ConditionPerceptionLuminance luminance;
    luminance.m_Value = NumberComparison(Comparison::Less, 0.25);

    // These four keep their defaults: an unset source appears as (none), and the tag conditions
    // show their default tags and the default comparison, = 0.
    const ConditionPerceptionIsEvidenceTampered evidence;
    const ConditionCanHearNoise hear;
    const ConditionHearsNoiseTag noiseTag;
    const ConditionSmellsScentTag scentTag;
    const std::pair<const ConditionNode*, const char*> cases[] = {
        {&awareness, "Guard[Player] Awareness > 0.5"},
        {&stage, "Guard[Player] is Alert"},
        {&stages, "Guard[Player] is Alert, Aware"},
        {&evidence, "(none) is Tampered"},
        {&hear, "(none) hear Noise at Player"},
        {&noiseTag, "(none)[my-noise-tag] Noise = 0"},
        {&see, "Guard can see Guard"},
        {&luminance, "Player Luminance < 0.25"},
        {&smell, "Guard smell Scent at Player"},
        {&scentTag, "(none)[my-scent-tag] Scent = 0"},
    };
    for (const auto& [node, expected] : cases)
    {
        SCOPED_TRACE(expected);
        EXPECT_EQ(node->Summary(), expected);
    }

    // The picker's help names the settings as designers see them.
    ASSERT_EQ(noiseTag.Parameters().size(), 3u);
    // The size assertion just above ends the test on a mismatch, so index 1 is known to exist
    // here.
    EXPECT_EQ(noiseTag.Parameters()[1].name, "Noise Tag");
    EXPECT_EQ(noiseTag.Parameters()[1].text, "The Noise Tag to check");
    EXPECT_EQ(noiseTag.Category(), "Perception/Hear/Hears Noise Tag");
}

} // namespace
} // namespace vigil
