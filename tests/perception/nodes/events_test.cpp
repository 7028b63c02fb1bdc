// Perception events: when they start their graphs and with which target, how they follow the
// trigger's enable cycle, what happens when what they listen to goes first, and their level format.
#include "perception/PerceptionTypes.h"
#include "perception/nodes/ConditionEventTypes.h"
#include "perception/nodes/ConditionsFixture.h"
#include "perception/nodes/PerceptionConditions.h"
#include "perception/nodes/PerceptionEvents.h"
#include "platform/level/LevelLoader.h"
#include "platform/level/PlatformTypes.h"

#include <functional>

namespace vigil
{
namespace
{

using testing_support::PerceptionNodesWorld;
using testing_support::RunLog;

// Passing null builds an event with no perception chosen, which the idle test below relies on. The
// event comes back still owned by the caller, so its other settings can be changed before Graph
// moves it into a trigger.
template <typename E>
std::unique_ptr<E> On(Perception* perception)
{
    auto event = std::make_unique<E>();
    event->m_Perception = GetSceneObjectPerception::Create(perception);
    return event;
}

// The evidence counterpart of On: the source is an Evidence instead of a Perception, and null
// again stands for none chosen. The detection setting is a required argument, so a test has to say
// which changes it wants.
std::unique_ptr<EventPerceptionEvidenceTamper> OnTamper(Evidence* evidence, EventPerceptionEvidenceTamper::State state)
{
    auto event = std::make_unique<EventPerceptionEvidenceTamper>();
    event->m_Evidence = GetSceneObjectEvidence::Create(evidence);
    event->m_Detection = state;
    return event;
}

// Adds nothing to the world. It gives these tests their own suite name, and gtest builds a new
// instance, runtime and player included, for each test.
struct Events : PerceptionNodesWorld
{
};

// Pairs the event kinds with a working source and with a missing one, then makes everything happen
// at once. The rows expected to fire show that the provocation was enough, so a silent row is
// silent because of its source.
TEST_F(Events, WithoutTheirPerceptionSensorOrEvidenceEventsStayIdle)
{
    // Every graph sits on a guard that has all the senses, so an event that fell back to its own
    // object's perception would fire.
    Perception& guard = Guard<SensorHear, SensorSee, SensorSmell>("Guard");
    // An empty pack of senses leaves the sensor list cleared, so this perception exists but has no
    // sensor to listen to. It stands one unit from the guard, within reach of the same noise, so
    // distance does not explain its silence.
    Perception& bare = Guard<>("Bare", {0, 1, 1});
    // The friend is the sender of both relays. It stands 50 units away to keep its part in the
    // test separate from what happens around the guard.
    Perception& friendly = Guard<>("Friend", {50, 0, 0});
    Evidence& door = Piece("Door", "door", {0, 1, 4});
    SceneObject& plain = Object("Plain");
    using State = EventPerceptionEvidenceTamper::State;

    // Holds a unique_ptr, so a Case can be moved but not copied. After the graphs are built, the
    // event member is empty and the name and the expectation are what remains to read.
    struct Case
    {
        const char* name;
        std::unique_ptr<EventNode> event;
        bool fires;
    };
    // Not const, because the loop further down moves the events out of the array.
    Case cases[] = {
        {"level", On<EventPerceptionOnAwarenessLevel>(&guard), true},
        {"level, none chosen", On<EventPerceptionOnAwarenessLevel>(nullptr), false},
        {"stage", On<EventPerceptionOnAwarenessStage>(&guard), true},
        {"stage, none chosen", On<EventPerceptionOnAwarenessStage>(nullptr), false},
        {"relayed awareness", On<EventPerceptionRelayedAwareness>(&guard), true},
        {"relayed awareness, none chosen", On<EventPerceptionRelayedAwareness>(nullptr), false},
        {"notice", On<EventPerceptionNoticeEvidence>(&guard), true},
        {"notice, none chosen", On<EventPerceptionNoticeEvidence>(nullptr), false},
        {"relayed evidence", On<EventPerceptionRelayedEvidence>(&guard), true},
        {"relayed evidence, none chosen", On<EventPerceptionRelayedEvidence>(nullptr), false},
        {"tamper", OnTamper(&door, State::Any), true},
        {"tamper, none chosen", OnTamper(nullptr, State::Any), false},
        {"hear", On<EventPerceptionOnHear>(&guard), true},
        {"hear, none chosen", On<EventPerceptionOnHear>(nullptr), false},
        {"hear without hearing", On<EventPerceptionOnHear>(&bare), false},
        {"see", On<EventPerceptionOnSee>(&guard), true},
        {"see, none chosen", On<EventPerceptionOnSee>(nullptr), false},
        {"see without sight", On<EventPerceptionOnSee>(&bare), false},
        {"smell", On<EventPerceptionOnSmell>(&guard), true},
        {"smell, none chosen", On<EventPerceptionOnSmell>(nullptr), false},
        {"smell without smell", On<EventPerceptionOnSmell>(&bare), false},
    };
    // A source naming an object without the component is as good as none.
    auto tamperPlain = std::make_unique<EventPerceptionEvidenceTamper>();
    // Plain was created without components, so the reference resolves to an object but finds no
    // Evidence on it. The hearing event below gets the same treatment with a missing Perception.
    tamperPlain->m_Evidence = ObjectReference(&plain);
    auto hearPlain = std::make_unique<EventPerceptionOnHear>();
    hearPlain->m_Perception = ObjectReference(&plain);
    // Sized once and not grown afterwards: Attach captures the address of its RunLog, so a
    // reallocation would leave the listeners pointing at freed logs. The 21 cases use indices 0 to
    // 20, and the two extra logs at 21 and 22 belong to the events that point at Plain.
    std::vector<RunLog> runs(std::size(cases) + 2);
    for (std::size_t i = 0; i < std::size(cases); ++i)
        Graph(guard.GetObject(), std::move(cases[i].event), runs[i]);
    Graph(guard.GetObject(), std::move(tamperPlain), runs[std::size(cases)]);
    Graph(guard.GetObject(), std::move(hearPlain), runs[std::size(cases) + 1]);

    // Everything each kind listens for, happening to the guard and to the bare perception.
    for (Perception* p : {&guard, &bare, &friendly})
        p->Track(&player);
    // A level of 0.3 lies in the Suspicious stage, so this one change serves both the level event
    // and the stage event with its untouched settings. Tracking has to come first, since awareness
    // is kept in the tracker of a target.
    guard.SetAwareness(&player, 0.3f);
    friendly.SetAwareness(&player, 0.9f);
    friendly.RelayAwareness(&guard);
    // The relayed tag differs from the door's tag. Relaying "door" would make it known to the
    // guard beforehand, and investigating the door would then bring nothing new to notice.
    friendly.SetEvidence("stolen-key");
    friendly.RelayEvidence(&guard);
    // Has to come before the guard investigates, because untampered evidence is not noticed. The
    // same call also provokes the tamper event.
    door.SetTampered(true);
    guard.InvestigateEvidence(door);
    // The noise starts at the guard's own position. Hearing graphs start within this call, whereas
    // sight and smell need the frames run below.
    EmitNoise(runtime, "step", {0, 1, 0}, 10.0f, 0.5f);
    SceneObject& skunk = Object("Skunk", {0.2f, 1, 0});
    runtime.Service<SmellManager>().Emit(&skunk, "musk", 10.0f, 1.0f);
    // 50 frames of 0.02 seconds make one second, which gives the sight and smell sensors time to
    // update and their events time to poll them.
    Frames(50);

    // Checks whether a graph ran, not how often, because sight and smell may fire in many of the
    // 50 frames.
    for (std::size_t i = 0; i < std::size(cases); ++i)
    {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(runs[i].Count() > 0, cases[i].fires) << runs[i].Count();
    }
    EXPECT_EQ(runs[std::size(cases)].Count(), 0u);
    EXPECT_EQ(runs[std::size(cases) + 1].Count(), 0u);
    // A missing source, component or sensor is an accepted setup: the events stay idle without
    // writing to the log.
    EXPECT_EQ(log.Entries().size(), 0u);
}

// Takes one event of each listening kind (perception, sensor, evidence) through the same cycle of
// disabling, deactivating and destroying. HasListeners on the source shows the subscription
// itself, and the run count shows its effect.
TEST_F(Events, ListenersFollowTheEnableCycleAndLetGoWhenTheTriggerIsDestroyed)
{
    Perception& guard = Guard<SensorHear>("Guard", {0, 0, 0});
    Evidence& door = Piece("Door", "door");
    guard.Track(&player);
    SensorHear& hear = *guard.GetSensor<SensorHear>();
    // Grows with each provocation, because setting an unchanged level raises no event. The
    // perception case provokes seven times, so the level ends near 0.7 and each call is a real
    // change.
    float level = 0.0f;
    // Flipped on each provocation for the same reason: setting the state the evidence already has
    // raises nothing.
    bool tampered = false;

    // The members are functions because the steps are repeated and because each graph takes
    // ownership of a newly made event. The lambdas capture locals of the test by reference, so the
    // cases must not outlive it.
    struct Case
    {
        const char* name;
        std::function<std::unique_ptr<EventNode>()> make;
        std::function<void()> provoke; // one occurrence
        std::function<bool()> listened;
    };
    const Case cases[] = {
        {"perception event", [&] { return On<EventPerceptionOnAwarenessLevel>(&guard); },
         [&] { guard.SetAwareness(&player, level += 0.1f); },
         [&] { return guard.EventChangeAwarenessLevel.HasListeners(); }},
        {"sensor event", [&] { return On<EventPerceptionOnHear>(&guard); },
         [&] { EmitNoise(runtime, "step", {1, 0, 0}, 5.0f, 0.5f); },
         [&] { return hear.EventHearNoise.HasListeners(); }},
        {"evidence event", [&] { return OnTamper(&door, EventPerceptionEvidenceTamper::State::Any); },
         [&] { door.SetTampered(tampered = !tampered); },
         [&] { return door.EventChange.HasListeners(); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        RunLog runs;
        ScriptTrigger& trigger = Graph(Object("Brain"), c.make(), runs);
        EXPECT_TRUE(c.listened());
        // Repeats the cycle to expose listeners that pile up: if disabling left one behind or
        // enabling added a second, the first provocation after the loop would count more than one
        // run. The occurrences inside the loop fall while the trigger is disabled, and they must
        // not be made up for on enabling.
        for (int i = 0; i < 3; ++i)
        {
            trigger.SetEnabled(false);
            EXPECT_FALSE(c.listened());
            c.provoke();
            trigger.SetEnabled(true);
        }
        EXPECT_EQ(runs.Count(), 0u);
        c.provoke();
        EXPECT_EQ(runs.Count(), 1u);
        c.provoke();
        EXPECT_EQ(runs.Count(), 2u);

        trigger.GetObject().SetActive(false); // deactivating the object disables the trigger too
        EXPECT_FALSE(c.listened());
        c.provoke();
        EXPECT_EQ(runs.Count(), 2u);
        trigger.GetObject().SetActive(true);
        c.provoke();
        EXPECT_EQ(runs.Count(), 3u);

        // Destroys the trigger component while it is enabled, so the listener has to go as part of
        // the destruction, without an earlier disable. Advancing a frame lets the destruction take
        // effect before the check, and it also detaches the graph from this iteration's RunLog
        // before that goes out of scope.
        runtime.GetScene().Destroy(trigger);
        runtime.Advance(FRAME);
        EXPECT_FALSE(c.listened());
    }
}

// Covers the opposite order of destruction: the sensor, the perception and the evidence go while
// graphs still refer to them. Disabling, enabling and destroying those graphs must then cope with
// sources that no longer exist.
TEST_F(Events, WhatTheyListenToMayGoFirst)
{
    // The order of the senses matters. Guard appends them in the order given, so SensorHear is at
    // index 0 and SensorSee at index 1, the entry erased further down.
    Perception& guard = Guard<SensorHear, SensorSee>("Guard", {0, 0, 0});
    Evidence& door = Piece("Door", "door");
    RunLog levelRuns, hearRuns, seeRuns, tamperRuns;
    // This graph creates the Brain object and the other three are added to it, so destroying that
    // one object at the end tears down the four triggers together.
    ScriptTrigger& level = Graph(Object("Brain"), On<EventPerceptionOnAwarenessLevel>(&guard), levelRuns);
    ScriptTrigger& hear = Graph(level.GetObject(), On<EventPerceptionOnHear>(&guard), hearRuns);
    ScriptTrigger& see = Graph(level.GetObject(), On<EventPerceptionOnSee>(&guard), seeRuns);
    ScriptTrigger& tamper = Graph(level.GetObject(), OnTamper(&door, EventPerceptionEvidenceTamper::State::Any), tamperRuns);
    // Shows that the event was subscribed to begin with. Without this, the checks for not
    // listening at the end could pass for an event that had not listened at all.
    ASSERT_TRUE(EventOf<EventPerceptionOnHear>(hear).IsListening());

    // A sensor taken out of the list is gone: letting go must not reach into it.
    guard.m_Sensors.m_Sensors.erase(guard.m_Sensors.m_Sensors.begin() + 1);
    see.SetEnabled(false);
    EXPECT_FALSE(EventOf<EventPerceptionOnSee>(see).IsListening());

    // The guard goes as a whole object, while of the door just the Evidence component goes and its
    // object stays. The events have to notice the loss in both forms.
    runtime.GetScene().Destroy(guard.GetObject());
    runtime.GetScene().Destroy(door);
    runtime.Advance(FRAME);
    // Disabling makes an event let go of a source that is gone, and enabling makes it look that
    // source up again. The lookup must find nothing and leave the event idle.
    for (ScriptTrigger* t : {&level, &hear, &see, &tamper})
    {
        t->SetEnabled(false);
        t->SetEnabled(true);
    }
    EXPECT_FALSE(EventOf<EventPerceptionOnAwarenessLevel>(level).IsListening());
    EXPECT_FALSE(EventOf<EventPerceptionOnHear>(hear).IsListening());
    EXPECT_FALSE(EventOf<EventPerceptionEvidenceTamper>(tamper).IsListening());
    // The lookup reports the destroyed evidence as null, although the object that carried it is
    // still in the scene.
    EXPECT_EQ(EventOf<EventPerceptionEvidenceTamper>(tamper).SourceEvidence(), nullptr);
    runtime.GetScene().Destroy(level.GetObject());
    runtime.Advance(FRAME);
    EXPECT_EQ(levelRuns.Count() + hearRuns.Count() + seeRuns.Count() + tamperRuns.Count(), 0u);
}

TEST_F(Events, ACopiedGraphListensOnItsOwn)
{
    Perception& guard = Guard<>("Guard");
    guard.Track(&player);
    RunLog runs;
    ScriptTrigger& original = Graph(Object("Brain"), On<EventPerceptionOnAwarenessLevel>(&guard), runs);
    // Cloning the Brain clones its trigger and event, while the source still names the same guard,
    // which is not part of the copied object. The copy needs a log of its own: the count of 1 in
    // the first log after both graphs ran shows that its listener was not carried over.
    SceneObject& copy = runtime.GetScene().Instantiate(original.GetObject());
    RunLog copyRuns;
    copyRuns.Attach(*copy.GetComponent<ScriptTrigger>());

    guard.SetAwareness(&player, 0.2f);
    EXPECT_EQ(runs.Count(), 1u);
    EXPECT_EQ(copyRuns.Count(), 1u);
    runtime.GetScene().Destroy(copy);
    runtime.Advance(FRAME);
    // Uses a new level, since repeating 0.2 would raise no event and the test would prove nothing
    // about the remaining listener.
    guard.SetAwareness(&player, 0.4f);
    EXPECT_EQ(runs.Count(), 2u); // the copy let go of its own listener only
    EXPECT_EQ(copyRuns.Count(), 1u);
}

// The graphs sit on Brain, but the arguments of the run are about the guard: self is the
// perception's object, and the target changes from run to run with whoever's awareness changed.
TEST_F(Events, LevelEventRunsWithThePerceptionAsSelfAndTheChangedTargetAsTarget)
{
    Perception& guard = Guard<>("Guard");
    SceneObject& cat = Object("Cat");
    guard.Track(&player);
    guard.Track(&cat);
    RunLog any, catOnly;
    ScriptTrigger& anyTrigger = Graph(Object("Brain"), On<EventPerceptionOnAwarenessLevel>(&guard), any);
    auto onlyCat = On<EventPerceptionOnAwarenessLevel>(&guard);
    // In this mode the event compares the changed target with m_Object, so the player's change is
    // filtered out before the graph starts.
    onlyCat->m_Target.m_Mode = ObjectMatchMode::Object;
    onlyCat->m_Target.m_Object = ObjectReference(&cat);
    Graph(anyTrigger.GetObject(), std::move(onlyCat), catOnly);

    const auto& event = EventOf<EventPerceptionOnAwarenessLevel>(anyTrigger);
    EXPECT_EQ(event.Source(), &guard.GetObject());
    EXPECT_EQ(event.Args().GetSelf(), &guard.GetObject());
    guard.SetAwareness(&player, 0.2f);
    guard.SetAwareness(&cat, 0.2f);
    guard.SetAwareness(&player, 0.2f); // no change, no event
    EXPECT_EQ(any.targets, (std::vector<std::string>{"Player", "Cat"}));
    EXPECT_EQ(catOnly.targets, (std::vector<std::string>{"Cat"}));
    // The arguments keep the target of the latest run. The last call changed nothing and started
    // no run, so the cat is still there and not the player.
    EXPECT_EQ(event.Args().GetTarget(), &cat);
}

// Writes down who ran it: the self and target of its run.
class RecordRun : public Cloneable<RecordRun, InstructionNode>
{
public:
    // Borrowed, not owned: the vector belongs to the test and has to outlive the graph. Run
    // dereferences it unchecked, so it must be set before the graph can start.
    std::vector<std::string>* seen = nullptr;
    VIGIL_NODE_INFO("Record Run", "Test/Record Run", "")
    Task Run(ScriptArgs args) override
    {
        // Each run adds two entries, self first and then target, so one run by the guard about the
        // player reads "Guard", "Player".
        seen->push_back(args.GetSelf() != nullptr ? args.GetSelf()->GetName() : "(none)");
        seen->push_back(args.GetTarget() != nullptr ? args.GetTarget()->GetName() : "(none)");
        co_return;
    }
};

// Looks at the run from the inside. The test above reads the event's own arguments, while here an
// instruction records what it was handed, which shows that the event's self reaches the
// instructions in place of the Brain that owns the trigger.
TEST_F(Events, AGraphOnAnotherObjectRunsWithThePerceptionAsSelf)
{
    Perception& guard = Guard<>("Guard");
    guard.Track(&player);
    RunLog runs;
    std::vector<std::string> seen;
    ScriptTrigger& trigger = Graph(Object("Brain"), On<EventPerceptionOnAwarenessLevel>(&guard), runs);
    auto record = std::make_unique<RecordRun>();
    record->seen = &seen;
    trigger.m_Instructions.m_Instructions.emplace_back(std::move(record));
    guard.SetAwareness(&player, 0.3f);
    EXPECT_EQ(seen, (std::vector<std::string>{"Guard", "Player"}));
}

// Each case plays steps of awareness and lists the runs they should start. A stage outside the
// mask is ignored. One inside it is compared with the remembered stage: a rise needs OnIncrease, a
// fall needs OnDecrease, and an equal stage fires whatever m_When says. It is then remembered,
// whether or not it fired.
TEST_F(Events, StageEventJudgesTheDirectionAgainstTheStageItLastSaw)
{
    using When = EventPerceptionOnAwarenessStage::When;
    // Leaves out None, so a fall back to no awareness is ignored by a graph using this mask. The
    // mask below adds it, which lets the "falls only" case fire at level 0.
    const AwareMask above = AwareMask::Suspicious | AwareMask::Alert | AwareMask::Aware;
    const AwareMask every = AwareMask::None | above;
    struct Step
    {
        const char* target; // "reenable" disables and enables the trigger
        float level;
    };
    struct Case
    {
        const char* name;
        AwareMask mask;
        When when;
        std::vector<Step> steps;
        std::vector<std::string> fired; // "Cat Alert"
    };
    // The levels used map to stages as 0.0 None, 0.3 Suspicious, 0.6 Alert and 0.99 Aware. With
    // Alert alone, 0.3 is ignored, 0.6 fires and is remembered, 0.99 is ignored, and the second
    // 0.6 meets the remembered Alert and fires again. With a shared memory, the player's Aware
    // makes the cat's first 0.3 a fall, so it is silent but remembered, and the cat's 0.99 then
    // counts as a rise.
    const Case cases[] = {
        {"rises only, into the upper stages", above, When::OnIncrease,
         {{"Player", 0.3f}, {"Player", 0.6f}, {"Player", 0.99f}, {"Player", 0.6f}},
         {"Player Suspicious", "Player Alert", "Player Aware"}},
        {"rises only, Alert alone: the fall back to Alert fires against the remembered Alert", AwareMask::Alert,
         When::OnIncrease,
         {{"Player", 0.3f}, {"Player", 0.6f}, {"Player", 0.99f}, {"Player", 0.6f}},
         {"Player Alert", "Player Alert"}},
        {"the default: both directions into Suspicious", AwareMask::Suspicious, When::OnIncrease | When::OnDecrease,
         {{"Player", 0.3f}, {"Player", 0.6f}, {"Player", 0.3f}, {"Player", 0.0f}},
         {"Player Suspicious", "Player Suspicious"}},
        {"falls only", every, When::OnDecrease,
         {{"Player", 0.3f}, {"Player", 0.6f}, {"Player", 0.99f}, {"Player", 0.6f}, {"Player", 0.0f}},
         {"Player Alert", "Player None"}},
        {"the remembered stage is shared by every target", every, When::OnIncrease,
         {{"Player", 0.99f}, {"Cat", 0.3f}, {"Cat", 0.99f}},
         {"Player Aware", "Cat Aware"}},
        {"neither direction: only the same stage again", every, static_cast<When>(0),
         {{"Player", 0.6f}, {"Cat", 0.6f}, {"Cat", 0.3f}},
         {"Cat Alert"}},
        {"enabling forgets the remembered stage", every, When::OnIncrease,
         {{"Player", 0.99f}, {"reenable", 0}, {"Cat", 0.3f}},
         {"Player Aware", "Cat Suspicious"}},
    };
    // The guard, cat and Brain are new for each case, so no awareness carries over. The player is
    // shared, but its level lives in the tracker of the guard that is destroyed with the case.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Perception& guard = Guard<>("Guard");
        SceneObject& cat = Object("Cat");
        guard.Track(&player);
        guard.Track(&cat);
        auto event = On<EventPerceptionOnAwarenessStage>(&guard);
        event->m_Stage = c.mask;
        event->m_When = c.when;
        RunLog runs;
        ScriptTrigger& trigger = Graph(Object("Brain"), std::move(event), runs);

        std::vector<std::string> fired;
        for (const Step& step : c.steps)
        {
            // Made a std::string so that the comparisons below look at the text; comparing the
            // const char* directly would compare addresses.
            const std::string name = step.target;
            if (name == "reenable")
            {
                trigger.SetEnabled(false);
                trigger.SetEnabled(true);
                // Enabling resets the memory to None. In the case that uses it, the cat's 0.3
                // therefore rises from None and fires, where against the player's Aware it would
                // have been a fall.
                EXPECT_EQ(EventOf<EventPerceptionOnAwarenessStage>(trigger).PreviousStage(), AwareStage::None);
                continue;
            }
            SceneObject& target = name == "Cat" ? cat : player;
            // The graph starts inside SetAwareness, so comparing the count before and after tells
            // which step caused a run, with no frame needed in between.
            const std::size_t before = runs.Count();
            guard.SetAwareness(&target, step.level);
            if (runs.Count() > before)
                fired.push_back(runs.targets.back() + " " + std::string(AwareStageName(GetAwareStage(step.level))));
        }
        EXPECT_EQ(fired, c.fired);
        // Cleans up before the next case reuses the names. The trigger has to be gone before this
        // iteration's RunLog leaves scope, since its listener holds the address of that log.
        runtime.GetScene().Destroy(guard.GetObject());
        runtime.GetScene().Destroy(cat);
        runtime.GetScene().Destroy(trigger.GetObject());
        runtime.Advance(FRAME);
    }
}

// Isolates the rule behind the Alert-alone case above: passing through Aware neither starts the
// graph nor replaces the remembered Alert.
TEST_F(Events, StagesOutsideTheMaskLeaveTheRememberedStage)
{
    Perception& guard = Guard<>("Guard");
    guard.Track(&player);
    auto event = On<EventPerceptionOnAwarenessStage>(&guard);
    event->m_Stage = AwareMask::Alert;
    event->m_When = EventPerceptionOnAwarenessStage::When::OnIncrease;
    RunLog runs;
    ScriptTrigger& trigger = Graph(Object("Brain"), std::move(event), runs);
    const auto& stage = EventOf<EventPerceptionOnAwarenessStage>(trigger);
    guard.SetAwareness(&player, 0.6f);
    EXPECT_EQ(stage.PreviousStage(), AwareStage::Alert);
    guard.SetAwareness(&player, 0.99f);
    EXPECT_EQ(stage.PreviousStage(), AwareStage::Alert);
    EXPECT_EQ(runs.Count(), 1u);
}

// Runs the same three changes against each detection setting and records which of them started the
// graph.
TEST_F(Events, TamperEventFollowsItsDetectionSetting)
{
    using State = EventPerceptionEvidenceTamper::State;
    const std::pair<State, std::vector<std::string>> cases[] = {
        {State::Any, {"tamper", "restore"}},
        {State::OnTamper, {"tamper"}},
        {State::OnRestore, {"restore"}},
    };
    for (const auto& [state, expected] : cases)
    {
        SCOPED_TRACE(static_cast<int>(state));
        Evidence& door = Piece("Door", "door");
        RunLog runs;
        ScriptTrigger& trigger = Graph(Object("Brain"), OnTamper(&door, state), runs);
        std::vector<std::string> fired;
        // The repeated true is deliberate: the door is already tampered, so nothing changes and
        // even State::Any reports two runs, not three.
        for (const bool tampered : {true, true, false})
        {
            const std::size_t before = runs.Count();
            door.SetTampered(tampered);
            if (runs.Count() > before)
                fired.push_back(tampered ? "tamper" : "restore");
        }
        EXPECT_EQ(fired, expected);
        for (const std::string& target : runs.targets)
            EXPECT_EQ(target, "Door"); // self and target are the evidence's object
        EXPECT_EQ(EventOf<EventPerceptionEvidenceTamper>(trigger).Args().GetSelf(), &door.GetObject());
        // Each case has its own door, so the next one starts untampered. Otherwise the first true
        // of a case could be no change at all.
        runtime.GetScene().Destroy(door.GetObject());
        runtime.GetScene().Destroy(trigger.GetObject());
        runtime.Advance(FRAME);
    }
}

// Evidence counts as noticed when it is tampered and its tag is not yet known to the guard. The
// target is the evidence's object, unlike the relayed events, which name the sender.
TEST_F(Events, NoticeEvidenceFiresForNewlyNoticedEvidenceWithItAsTarget)
{
    Perception& guard = Guard<>("Guard");
    Evidence& door = Piece("Door", "door");
    Evidence& hatch = Piece("Hatch", "hatch");
    RunLog any, hatchOnly;
    ScriptTrigger& trigger = Graph(Object("Brain"), On<EventPerceptionNoticeEvidence>(&guard), any);
    auto onlyHatch = On<EventPerceptionNoticeEvidence>(&guard);
    // The text is compared when m_Any is off, so both settings are needed to narrow the event to
    // one tag.
    onlyHatch->m_Tag.m_Any = false;
    onlyHatch->m_Tag.m_Text = "hatch";
    Graph(trigger.GetObject(), std::move(onlyHatch), hatchOnly);

    // The unfiltered event has a text too, yet it fires for "door" and "hatch" below, which shows
    // that the text has no effect while m_Any is left on.
    EXPECT_EQ(EventOf<EventPerceptionNoticeEvidence>(trigger).m_Tag.m_Text, "my-evidence-tag");
    guard.InvestigateEvidence(door); // not tampered: nothing to notice
    door.SetTampered(true);
    hatch.SetTampered(true);
    guard.InvestigateEvidence(door);
    guard.InvestigateEvidence(hatch);
    guard.InvestigateEvidence(door); // already known
    EXPECT_EQ(any.targets, (std::vector<std::string>{"Door", "Hatch"}));
    EXPECT_EQ(hatchOnly.targets, (std::vector<std::string>{"Hatch"}));
}

// Both relays pass on what the captain knows at the moment of the call, so his awareness and
// evidence are set first. The target is the captain who told the guard, not the player the
// awareness is about.
TEST_F(Events, RelayedEventsTargetTheRelayingPerception)
{
    Perception& guard = Guard<>("Guard");
    Perception& captain = Guard<>("Captain");
    guard.Track(&player);
    captain.Track(&player);
    captain.SetAwareness(&player, 0.7f);
    captain.SetEvidence("door");
    RunLog awareness, evidence;
    ScriptTrigger& trigger = Graph(Object("Brain"), On<EventPerceptionRelayedAwareness>(&guard), awareness);
    Graph(trigger.GetObject(), On<EventPerceptionRelayedEvidence>(&guard), evidence);

    captain.RelayAwareness(&guard);
    captain.RelayEvidence(&guard);
    captain.RelayEvidence(&guard); // nothing new: not announced
    EXPECT_EQ(awareness.targets, (std::vector<std::string>{"Captain"}));
    EXPECT_EQ(evidence.targets, (std::vector<std::string>{"Captain"}));
}

// Four noises are emitted and two are heard. The first "step" and "bottle" come before the din is
// raised; the later pair at 0.4 lies under the din of 0.5 and starts nothing. The unfiltered graph
// thus counts 2 and the one for "bottle" counts 1.
TEST_F(Events, OnHearFiresOncePerHeardNoiseAndNeverForADrownedOne)
{
    Perception& guard = Guard<SensorHear>("Guard", {0, 0, 0});
    RunLog any, bottle;
    ScriptTrigger& trigger = Graph(Object("Brain"), On<EventPerceptionOnHear>(&guard), any);
    auto onlyBottle = On<EventPerceptionOnHear>(&guard);
    onlyBottle->m_Noise = TextMatch("bottle");
    Graph(trigger.GetObject(), std::move(onlyBottle), bottle);

    EmitNoise(runtime, "step", {1, 0, 0}, 5.0f, 0.6f);
    EmitNoise(runtime, "bottle", {1, 0, 0}, 5.0f, 0.6f);
    runtime.Service<HearManager>().SetGlobalDin(0.5f);
    EmitNoise(runtime, "step", {1, 0, 0}, 5.0f, 0.4f); // received, but drowned
    EmitNoise(runtime, "bottle", {1, 0, 0}, 5.0f, 0.4f);
    EXPECT_EQ(guard.GetSensor<SensorHear>()->GetIntensity("step"), 0.6f); // the drowned one was received
    EXPECT_EQ(any.Count(), 2u);
    EXPECT_EQ(bottle.Count(), 1u);
    // The run's target stays the perception's object, not the noise.
    EXPECT_EQ(any.targets, (std::vector<std::string>{"Guard", "Guard"}));
    // Differs from the awareness events: self is the Brain that owns the trigger, while the target
    // is the guard's object.
    EXPECT_EQ(EventOf<EventPerceptionOnHear>(trigger).Args().GetSelf(), &trigger.GetObject());
}

// The player and the cat both stand two units ahead of the guard, the cat half a unit to the side,
// so both are in view. Being seen is not enough, as the target also has to be tracked.
TEST_F(Events, OnSeeFiresForTheMatchingTrackedTargetsItSees)
{
    Perception& guard = Guard<SensorSee>("Guard");
    SceneObject& cat = Object("Cat", {0.5f, 1, 2});
    RunLog any, playerOnly;
    ScriptTrigger& trigger = Graph(Object("Brain"), On<EventPerceptionOnSee>(&guard), any);
    auto onlyPlayer = On<EventPerceptionOnSee>(&guard);
    onlyPlayer->m_Target.m_Mode = ObjectMatchMode::Object; // its object is the player by default
    Graph(trigger.GetObject(), std::move(onlyPlayer), playerOnly);

    Frames(5);
    EXPECT_EQ(any.Count(), 0u); // in plain view, but not tracked
    guard.Track(&player);
    guard.Track(&cat);
    // The event polls the sensor while frames pass, so the exact number of runs depends on when
    // the sensor sees. The checks therefore compare the two graphs with each other.
    Frames(5);
    EXPECT_GT(playerOnly.Count(), 0u);
    // Each sighting starts the unfiltered graph once per matching target. With the player and the
    // cat both seen, it runs twice for each run of the graph limited to the player.
    EXPECT_EQ(any.Count(), 2 * playerOnly.Count());
    for (const std::string& target : any.targets)
        EXPECT_EQ(target, "Guard");
}

// Counts the frames that begin with at least one trace and expects exactly that many runs. The two
// scents make the difference visible: one run per trace would exceed the number of frames.
TEST_F(Events, OnSmellFiresInEveryFrameInWhichAMatchingTraceExists)
{
    Perception& guard = Guard<SensorSmell>("Guard", {0, 0, 0});
    const SensorSmell& smell = *guard.GetSensor<SensorSmell>();
    RunLog any, other;
    ScriptTrigger& trigger = Graph(Object("Brain"), On<EventPerceptionOnSmell>(&guard), any);
    auto onlyOther = On<EventPerceptionOnSmell>(&guard);
    onlyOther->m_Scent = TextMatch("other");
    Graph(trigger.GetObject(), std::move(onlyOther), other);
    SceneObject& skunk = Object("Skunk", {1, 0, 0});
    runtime.Service<SmellManager>().Emit(&skunk, "musk", 1.0f, 1.0f);
    runtime.Service<SmellManager>().Emit(&skunk, "sweat", 1.0f, 1.0f);

    // Graphs tick before the perception: a frame fires on the traces the frame before left.
    std::size_t framesWithTraces = 0;
    std::size_t twoTags = 0;
    // The traces are read before Advance because that frame's graph will judge the same state.
    // Reading them afterwards would shift the count by a frame. 100 frames cover two seconds, long
    // enough for the traces to appear and vanish.
    for (int i = 0; i < 100; ++i)
    {
        framesWithTraces += smell.Traces().empty() ? 0 : 1;
        twoTags += smell.Traces().size() == 2 ? 1 : 0;
        runtime.Advance(FRAME);
    }
    // Makes sure there were enough frames with both scents present, since without them the
    // once-a-frame rule would not be put to the test.
    EXPECT_GT(twoTags, 10u);
    EXPECT_GT(framesWithTraces, twoTags - 1);
    EXPECT_LT(framesWithTraces, 100u); // the markers expire within the second
    EXPECT_EQ(any.Count(), framesWithTraces); // once a frame, however many traces
    EXPECT_EQ(other.Count(), 0u);
    EXPECT_EQ(any.targets.front(), "Guard");
}

TEST_F(Events, OnSmellSkipsTracesBelowTheMinimum)
{
    Perception& guard = Guard<SensorSmell>("Guard", {0, 0, 0});
    SensorSmell& smell = *guard.GetSensor<SensorSmell>();
    RunLog runs;
    Graph(Object("Brain"), On<EventPerceptionOnSmell>(&guard), runs);
    SceneObject& skunk = Object("Skunk", {0.2f, 0, 0});
    runtime.Service<SmellManager>().Emit(&skunk, "musk", 10.0f, 1.0f);
    Frames(50);
    // Stops the test if there is no trace, because the first one is indexed just below.
    ASSERT_FALSE(smell.Traces().empty());
    const std::size_t before = runs.Count();
    // Traces stay as the last run left them; a minimum above their score now hides them.
    smell.m_Update = UpdateMode::Manual;
    // Sits 0.01 above the frozen score, so the trace still exists but falls short of the minimum.
    // Manual updating has to be set first, or the score could move between this reading and the
    // frames that follow.
    smell.m_MinIntensity = ConstantNumber(smell.Traces()[0].Score + 0.01);
    Frames(5);
    EXPECT_EQ(runs.Count(), before);
}

// --- the level format ---------------------------------------------------------------------------

struct EventsLevel : testing::Test
{
    // A plain runtime without the player, log sink or ambient light of the other fixture: what a
    // test needs comes from its level text.
    Runtime runtime{1};
    TypeRegistry registry;
    std::string error;

    // Level text refers to types by name, so the platform, perception and node types have to be
    // registered before Load is called.
    void SetUp() override
    {
        RegisterPlatformTypes(registry);
        RegisterPerceptionTypes(registry);
        RegisterPerceptionConditionsAndEvents(registry);
    }
    // Wraps a comma-separated list of objects in a level with navigation turned off. On failure it
    // returns false and the reason is left in error.
    bool Load(const std::string& objects)
    {
        const std::string text = R"({"navigation": {"enabled": false}, "objects": [)" + objects + "]}";
        return LoadLevelText(runtime, text, "test.json", registry, &error);
    }
    // Dereferences the result of the search at once, so the name must belong to an object the
    // level has already created.
    SceneObject& Named(const char* name) { return *runtime.GetScene().Find(name); }
};

// Builds one level with an object per type, each named after the type it carries, so the checks
// can find it again by that name. A type that is not registered would fail the load and be
// reported through error.
TEST_F(EventsLevel, EveryConditionAndEventCanBeNamed)
{
    const std::pair<const char*, const char*> conditions[] = {
        {"ConditionPerceptionAwareness", "Compare Awareness"},
        {"ConditionPerceptionAwareStage", "In Awareness Stage"},
        {"ConditionPerceptionIsEvidenceTampered", "Is Evidence Tampered"},
        {"ConditionCanHearNoise", "Can Hear Noise"},
        {"ConditionHearsNoiseTag", "Hears Noise Tag"},
        {"ConditionPerceptionCanSee", "Can See"},
        {"ConditionPerceptionLuminance", "Compare Luminance At"},
        {"ConditionCanSmellScent", "Can Smell Scent"},
        {"ConditionSmellsScentTag", "Smells Scent Tag"},
    };
    const std::pair<const char*, const char*> events[] = {
        {"EventPerceptionOnAwarenessLevel", "On Change Awareness Level"},
        {"EventPerceptionOnAwarenessStage", "On Change Awareness Stage"},
        {"EventPerceptionRelayedAwareness", "On Relayed Awareness"},
        {"EventPerceptionEvidenceTamper", "On Tamper Evidence"},
        {"EventPerceptionNoticeEvidence", "On Notice Evidence"},
        {"EventPerceptionRelayedEvidence", "On Relayed Evidence"},
        {"EventPerceptionOnHear", "On Hear"},
        {"EventPerceptionOnSee", "On See"},
        {"EventPerceptionOnSmell", "On Smell"},
    };
    std::string objects;
    // The comma is left out before the first object only. The events are appended after the
    // conditions, so their text can start with a comma each time.
    for (const auto& [name, title] : conditions)
        objects += std::string(objects.empty() ? "" : ",") + R"({"name": ")" + name +
                   R"(", "components": [{"type": "ScriptTrigger", "m_Conditions": [{"type": ")" + name + R"("}]}]})";
    for (const auto& [name, title] : events)
        objects += R"(,{"name": ")" + std::string(name) + R"(", "components": [{"type": "ScriptTrigger", "m_TriggerEvent": {"type": ")" +
                   name + R"("}}]})";
    ASSERT_TRUE(Load(objects)) << error;
    for (const auto& [name, title] : conditions)
    {
        SCOPED_TRACE(name);
        const ConditionSet& set = Named(name).GetComponent<ScriptTrigger>()->m_Conditions;
        // Stops here on a wrong count, since the next line indexes the first condition.
        ASSERT_EQ(set.Length(), 1u);
        EXPECT_EQ(set.m_Conditions[0]->TypeTitle(), title);
    }
    for (const auto& [name, title] : events)
    {
        SCOPED_TRACE(name);
        const ScriptTrigger& trigger = *Named(name).GetComponent<ScriptTrigger>();
        ASSERT_TRUE(trigger.m_TriggerEvent);
        EXPECT_EQ(trigger.m_TriggerEvent->TypeTitle(), title);
    }
}

TEST_F(EventsLevel, SettingsAreReadAndAGraphReactsToAHeardNoise)
{
    ASSERT_TRUE(Load(R"(
        {"name": "Hero", "position": [0, 0, 0], "components": [
            {"type": "Actor", "m_IsPlayer": true},
            {"type": "ScriptTrigger", "m_TriggerEvent": {"type": "EventOnStart"}, "m_Instructions": [
                {"type": "InstructionPerceptionEmitNoise", "m_Tag": "Step", "m_Intensity": 0.4, "m_Radius": 6}]}]},
        {"name": "Door", "components": [{"type": "Evidence", "m_Tag": "door"}]},
        {"name": "Guard", "position": [3, 0, 0], "components": [
            {"type": "Perception"},
            {"type": "ScriptTrigger",
             "m_TriggerEvent": {"type": "EventPerceptionOnHear",
                                "m_Perception": {"type": "GetSceneObjectPerception", "m_Perception": "Guard"},
                                "m_Noise": {"m_Any": false, "m_Text": "Step"}},
             "m_Conditions": [{"type": "ConditionHearsNoiseTag",
                               "m_Perception": {"type": "GetSceneObjectPerception", "m_Perception": "Guard"},
                               "m_NoiseTag": "Step", "m_Value": {"m_Comparison": "Greater", "m_CompareTo": 0.3}}],
             "m_Instructions": [{"type": "InstructionPerceptionTrack",
                                 "m_Perception": {"type": "GetSceneObjectPerception", "m_Perception": "Guard"}}]}]},
        {"name": "Stages", "components": [{"type": "ScriptTrigger", "m_TriggerEvent": {
            "type": "EventPerceptionOnAwarenessStage", "m_Stage": ["Alert", "Aware"], "m_When": ["OnDecrease"]}}]},
        {"name": "Both", "components": [{"type": "ScriptTrigger", "m_TriggerEvent": {
            "type": "EventPerceptionOnAwarenessStage", "m_When": 17}}]},
        {"name": "Tamper", "components": [{"type": "ScriptTrigger", "m_TriggerEvent": {
            "type": "EventPerceptionEvidenceTamper", "m_Evidence": {"type": "GetSceneObjectEvidence", "m_Evidence": "Door"},
            "m_Detection": "OnRestore"}}]}
    )")) << error;
    using When = EventPerceptionOnAwarenessStage::When;
    // The cast is unchecked and relies on the level text having named this event type for the
    // object.
    const auto& stages = static_cast<const EventPerceptionOnAwarenessStage&>(*Named("Stages").GetComponent<ScriptTrigger>()->m_TriggerEvent);
    // A list of names is combined into one mask, here two stages. The m_When list beneath it works
    // the same way with a single entry.
    EXPECT_EQ(stages.m_Stage, AwareMask::Alert | AwareMask::Aware);
    EXPECT_EQ(stages.m_When, When::OnDecrease);
    const auto& both = static_cast<const EventPerceptionOnAwarenessStage&>(*Named("Both").GetComponent<ScriptTrigger>()->m_TriggerEvent);
    // m_When may also be given as a number of bits: 17 is 16 + 1, which sets both directions.
    EXPECT_EQ(both.m_When, When::OnIncrease | When::OnDecrease);
    const auto& tamper = static_cast<const EventPerceptionEvidenceTamper&>(*Named("Tamper").GetComponent<ScriptTrigger>()->m_TriggerEvent);
    EXPECT_EQ(tamper.m_Detection, EventPerceptionEvidenceTamper::State::OnRestore);
    // The level names the door by text, and the source resolves that name to the Evidence
    // component on the object.
    EXPECT_EQ(tamper.SourceEvidence(), Named("Door").GetComponent<Evidence>());

    // Five steps of 0.02 seconds, enough for the start event, the noise and the guard's reaction
    // to follow one another.
    runtime.Simulate(0.1, 0.02);
    // The guard heard the step, remembers it above 0.3, and so tracks the hero.
    EXPECT_TRUE(Named("Guard").GetComponent<Perception>()->IsTracking(&Named("Hero")));
}

// Tries the three forms m_When can take with a bad value in each: an unknown name, a number with a
// bit that is no direction (2 shares none with 17), and a list whose element is not a name.
TEST_F(EventsLevel, BadDirectionsNameTheirPlace)
{
    const std::pair<const char*, const char*> cases[] = {
        {R"("OnRise")", "unknown direction \"OnRise\""},
        {"2", "expected direction bits"},
        {"[1]", "element 0: expected a direction name"},
    };
    for (const auto& [when, message] : cases)
    {
        SCOPED_TRACE(when);
        // Emptied for each case so that a message left by the previous one cannot satisfy the
        // checks.
        error.clear();
        EXPECT_FALSE(Load(std::string(R"({"name": "S", "components": [{"type": "ScriptTrigger", "m_TriggerEvent": {"type": "EventPerceptionOnAwarenessStage", "m_When": )") +
                          when + "}}]}"));
        // The place is a path through the level: object index and name, component index, then the
        // fields down to the bad one. It is checked apart from the message, so a failure shows
        // which half is wrong.
        EXPECT_NE(error.find("/objects/0 (S)/components/0/m_TriggerEvent/m_When"), std::string::npos) << error;
        EXPECT_NE(error.find(message), std::string::npos) << error;
    }
}

} // namespace
} // namespace vigil
