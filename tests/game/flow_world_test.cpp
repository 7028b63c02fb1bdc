/*
 * Checks nodes that steer a graph, such as a loop over a list and a guarded restart, and nodes
 * that deal with the world: audio, sky, quests and application focus. Plain instructions and
 * conditions are run directly, while the restart and the quest event are placed in a
 * ScriptTrigger. Clips, materials and quests are added to the runtime's services before a
 * reference to them is looked up. The helper nodes report into variables owned by the test, which
 * have to outlive the nodes' runs.
 */
#include "GameFixture.h"

#include "game/nodes/FlowNodes.h"
#include "game/nodes/WorldNodes.h"
#include "platform/app/Application.h"
#include "platform/render/RenderSettings.h"
#include "platform/scripting/BuiltinEvents.h"
#include "platform/scripting/BuiltinNodes.h"
#include "platform/scripting/ScriptTrigger.h"

#include <memory>
#include <string>
#include <vector>

namespace vigil::game
{
namespace
{

// Notes the name of its target.
class NoteTarget : public Cloneable<NoteTarget, InstructionNode>
{
public:
    // Not owned, and used by Run without a check, so a node left with the null default must not be
    // run.
    std::vector<std::string>* log = nullptr;
    explicit NoteTarget(std::vector<std::string>* l = nullptr) : log(l) {}
    VIGIL_NODE_INFO("Note Target", "Test/Note Target", "")
    Task Run(ScriptArgs args) override
    {
        // A missing target is noted too, so the log has one entry for each run of the loop's body.
        log->push_back(args.GetTarget() != nullptr ? args.GetTarget()->GetName() : "(none)");
        co_return;
    }
};

// Passes when its target has the given name.
class TargetNamed : public Cloneable<TargetNamed, ConditionNode>
{
public:
    std::string name;
    VIGIL_NODE_INFO("Target Named", "Test/Target Named", "")
    bool Check(const ScriptArgs& args) const override { return args.GetTarget() != nullptr && args.GetTarget()->GetName() == name; }
};

using Flow = testing_support::GameWorld;

TEST_F(Flow, ALoopRunsForEachElementAndBreaksAfterTheOneThatHolds)
{
    std::vector<std::string> seen;
    SceneObject& a = runtime.GetScene().CreateObject("A");
    SceneObject& b = runtime.GetScene().CreateObject("B");
    SceneObject& c = runtime.GetScene().CreateObject("C");
    Globals().List("guards").Replace({Ref<SceneObject>(&a), Ref<SceneObject>(&b), Ref<SceneObject>(&c)});
    InstructionLoopInstruction loop;
    loop.m_ListVariable = ListVariableRef::Global("guards");
    loop.m_Instruction.Add(std::make_unique<NoteTarget>(&seen));
    ASSERT_TRUE(RunToEnd(loop));
    EXPECT_EQ(seen, (std::vector<std::string>{"A", "B", "C"})); // the default break never holds
    seen.clear();
    auto second = std::make_unique<TargetNamed>();
    second->name = "B";
    // Starting from an empty set makes the break depend on the one condition added below.
    loop.m_BreakCondition = ConditionSet();
    loop.m_BreakCondition.Add(std::move(second));
    ASSERT_TRUE(RunToEnd(loop));
    // B is in the log because the break condition is tested after the body has run for an element;
    // C is never reached.
    EXPECT_EQ(seen, (std::vector<std::string>{"A", "B"}));

    seen.clear();
    // Strings are not scene objects, so the body runs once per element without a target.
    // TargetNamed is false for a null target, so the loop does not break early.
    Globals().List("words").Replace({std::string("x"), std::string("y")});
    loop.m_ListVariable = ListVariableRef::Global("words");
    ASSERT_TRUE(RunToEnd(loop));
    EXPECT_EQ(seen, (std::vector<std::string>{"(none)", "(none)"}));
}

TEST_F(Flow, ARestartThatWouldLoopWithinAFrameWaitsForTheNextOnceAtTheThreshold)
{
    int runs = 0;
    self.AddConfiguredComponent<ScriptTrigger>([&](ScriptTrigger& t) {
        t.m_TriggerEvent.Reset(std::make_unique<EventOnStart>());
        t.m_Instructions.Add(std::make_unique<testing_support::CountRuns>(&runs));
        auto restart = std::make_unique<InstructionLogicSafelyRestartInstructions>();
        // The restart goes back to the counting instruction within the same frame until this
        // number is reached, then waits for the next frame. Each Advance therefore adds 100 runs:
        // 100, then 200.
        restart->m_BreakThreshold = 100;
        t.m_Instructions.Add(std::move(restart));
    });
    runtime.Advance(0.1); // returns: the restarts give the frame up
    EXPECT_EQ(runs, 100);
    runtime.Advance(0.1);
    EXPECT_EQ(runs, 200);
}

using World = testing_support::GameWorld;

TEST_F(World, WaitForAudioLastsAsLongAsItsClip)
{
    runtime.Service<AudioClips>().Add(AudioClip{"creak", 2.5f});
    InstructionWaitForAudio wait;
    wait.m_AudioClip = AudioClipRef(runtime.Service<AudioClips>().Find("creak"));
    int frames = 0;
    const RoutineId id = runtime.GetRoutines().Start(wait.Run(args), &self);
    // The cap ends the loop even if the wait never does; the frame count below would then be 100
    // instead of 20.
    while (runtime.GetRoutines().IsRunning(id) && frames < 100)
    {
        // 0.125 is exact in binary, so twenty frames add up to precisely 2.5 s and the frame count
        // can be compared without a tolerance.
        runtime.Advance(0.125);
        ++frames;
    }
    EXPECT_EQ(frames, 20); // 2.5 s
    // With no clip set there is no length to wait for, and the instruction simply ends.
    InstructionWaitForAudio none;
    EXPECT_TRUE(RunToEnd(none, 1));
}

TEST_F(World, TheSkyChangesOnlyWithAMaterial)
{
    runtime.Service<Materials>().Add(Material{"night"});
    SkyboxChange change;
    // The intensity is set before there is a material, so the first run shows that it is not
    // applied on its own.
    change.intensityMultiplier = ConstantNumber(0.2);
    ASSERT_TRUE(RunToEnd(change));
    EXPECT_FLOAT_EQ(runtime.Service<RenderSettings>().AmbientIntensity(), 1.0f); // no material: nothing changes
    change.skyboxMaterial = MaterialSource::Make<GetMaterialConstant>(MaterialRef(runtime.Service<Materials>().Find("night")));
    ASSERT_TRUE(RunToEnd(change));
    EXPECT_EQ(runtime.Service<RenderSettings>().SkyMaterial().Name(), "night");
    EXPECT_FLOAT_EQ(runtime.Service<RenderSettings>().AmbientIntensity(), 0.2f);
}

TEST_F(World, AQuestEventListensOnceAndNotWhileDisabled)
{
    Quests& quests = runtime.Service<Quests>();
    quests.Add(Quest{"Vault", {"open", "loot"}});
    quests.Add(Quest{"Other", {"a"}});
    SceneObject& player = runtime.GetScene().CreateObject("Player");
    player.AddConfiguredComponent<Actor>([](Actor& a) { a.m_IsPlayer = true; });
    QuestJournal& journal = player.AddComponent<QuestJournal>();
    journal.Activate(QuestRef(quests.Find("Vault")));
    journal.Activate(QuestRef(quests.Find("Other")));
    int fired = 0;
    ScriptTrigger& trigger = self.AddConfiguredComponent<ScriptTrigger>([&](ScriptTrigger& t) {
        auto event = std::make_unique<EventOnAnyTaskComplete>();
        event->m_Quest.m_Quest = QuestRef(quests.Find("Vault"));
        t.m_TriggerEvent.Reset(std::move(event));
        t.m_Instructions.Add(std::make_unique<testing_support::CountRuns>(&fired));
    });
    runtime.Advance(0.1);
    // Switching off once and on twice must leave a single subscription. A second one would count
    // the task below twice.
    trigger.SetEnabled(false);
    trigger.SetEnabled(true);
    trigger.SetEnabled(true);
    journal.CompleteTask(*quests.Find("Vault"), "open");
    runtime.Advance(0.1);
    EXPECT_EQ(fired, 1);
    journal.CompleteTask(*quests.Find("Other"), "a"); // another quest
    runtime.Advance(0.1);
    EXPECT_EQ(fired, 1);
    trigger.SetEnabled(false);
    // The quest matches the event and the task is new, so only the disabled trigger can keep the
    // count at 1.
    journal.CompleteTask(*quests.Find("Vault"), "loot");
    runtime.Advance(0.1);
    EXPECT_EQ(fired, 1);

    ConditionQuestsGroupAnyActive any;
    // A name without a quest and a number are passed over, and one active quest is enough. "Other"
    // still counts as active although its only task is complete; it stops counting when it is
    // deactivated.
    Globals().List("quests").Replace({std::string("Nope"), 3.0, std::string("Other")});
    any.m_Quests = ListVariableRef::Global("quests");
    EXPECT_TRUE(any.Check(args));
    journal.Deactivate(*quests.Find("Other"));
    EXPECT_FALSE(any.Check(args));
}

TEST_F(World, FocusIsTheApplications)
{
    ConditionApplicationIsInFocus focus;
    EXPECT_TRUE(focus.Check(args));
    // No frame is advanced before the next check: the condition reads the application's state at
    // the moment it is asked.
    runtime.GetApplication().SetFocus(false);
    EXPECT_FALSE(focus.Check(args));
    // Checked while the focus is lost: the summary describes the condition, not its current
    // result.
    EXPECT_EQ(focus.Summary(), "Application is in Focus");
}

} // namespace
} // namespace vigil::game
