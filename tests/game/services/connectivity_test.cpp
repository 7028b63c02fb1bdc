/*
 * Sets the runtime's Reachability service by hand and checks how conditions, events and
 * instructions respond to it. The condition and the instructions read the state at the moment they
 * run. The events sit in ScriptTriggers and need frames to pass after a change before they fire.
 * Results are read from a run counter, global variables and the log.
 */
#include "../GameFixture.h"

#include "game/services/ConnectivityNodes.h"
#include "platform/app/Log.h"
#include "platform/device/Reachability.h"
#include "platform/scripting/ScriptTrigger.h"

#include <string>

namespace vigil::game
{
namespace
{

using R = NetworkReachability;

struct Connectivity : testing_support::GameWorld
{
    RecordingLogSink log;
    void SetUp() override { runtime.GetLog().SetSink(&log); }
    // The sink is a member of this fixture and is destroyed before the base class's runtime, so
    // the runtime must let go of it first.
    void TearDown() override { runtime.GetLog().SetSink(nullptr); }
    void Reach(R value) { runtime.Service<Reachability>().Set(value); }
    // Steps the runtime at 60 frames per second. Setting the reachability alone runs no frames, so
    // tests call this after a change to let the events notice it.
    void Frames(int count)
    {
        for (int i = 0; i < count; ++i)
            runtime.Advance(1.0 / 60.0);
    }
};

TEST_F(Connectivity, ConnectedMeansAnyReachability)
{
    struct Case
    {
        R reachability;
        bool expected;
        bool passes;
    };
    // The check passes when the actual state equals the expected one, so an expected false makes
    // it a test for being offline. Both kinds of network count as connected.
    for (const Case c : {Case{R::NotReachable, true, false}, Case{R::ReachableViaCarrierDataNetwork, true, true},
                         Case{R::ReachableViaLocalAreaNetwork, true, true}, Case{R::NotReachable, false, true},
                         Case{R::ReachableViaLocalAreaNetwork, false, false}})
    {
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.reachability) << " expected " << c.expected);
        Reach(c.reachability);
        ConditionIsInternetConnected condition;
        condition.m_Expected = c.expected;
        EXPECT_EQ(condition.Check(args), c.passes);
        // The summary follows the expected state alone and stays the same whatever the network is
        // doing.
        EXPECT_EQ(condition.Summary(), c.expected ? "Internet is Connected" : "Internet is Not Connected");
    }
}

TEST_F(Connectivity, EachEventFiresOncePerEnableOnTheFirstChangeItsWay)
{
    struct Case
    {
        const char* what;
        bool connectedEvent;
        R atEnable;
    };
    // Each event is enabled once in the state it waits for and once in the opposite one, since the
    // two call for different handling of the starting state.
    for (const Case c : {Case{"connected, enabled offline", true, R::NotReachable},
                         Case{"connected, enabled online", true, R::ReachableViaLocalAreaNetwork},
                         Case{"disconnected, enabled online", false, R::ReachableViaCarrierDataNetwork},
                         Case{"disconnected, enabled offline", false, R::NotReachable}})
    {
        SCOPED_TRACE(c.what);
        Reach(c.atEnable);
        SceneObject& object = runtime.GetScene().CreateObject(c.what);
        // Kept inactive while the trigger gets its event and instruction, so that enabling happens
        // once, with everything in place and the reachability already set.
        object.SetActive(false);
        auto& trigger = object.AddComponent<ScriptTrigger>();
        int runs = 0;
        if (c.connectedEvent)
        {
            auto event = std::make_unique<EventOnInternetConnected>();
            event->m_OutputStringStatus = true;
            event->m_TargetStringVariable = GlobalTextTarget("status");
            trigger.m_TriggerEvent.Reset(std::move(event));
        }
        else
            trigger.m_TriggerEvent.Reset(std::make_unique<EventOnInternetDisconnected>());
        trigger.m_Instructions.Add(std::make_unique<testing_support::CountRuns>(&runs));
        object.SetActive(true);
        Frames(3);
        EXPECT_EQ(runs, 0); // the state found at enable does not count

        const R on = R::ReachableViaLocalAreaNetwork, off = R::NotReachable;
        // For the connected event away is offline and toward is online; for the disconnected event
        // it is the reverse.
        const R away = c.connectedEvent ? off : on, toward = c.connectedEvent ? on : off;
        // Going away first guarantees a real change. An event enabled in its own state would
        // otherwise see the same value again and have nothing to react to.
        Reach(away);
        Frames(2);
        Reach(toward);
        Frames(2);
        EXPECT_EQ(runs, 1);
        if (c.connectedEvent)
        {
            EXPECT_EQ(Text("status"), "Connected");
        }
        // A second full round trip: the change is as real as the first, but the event has used up
        // its one firing.
        Reach(away);
        Frames(2);
        Reach(toward);
        Frames(2);
        EXPECT_EQ(runs, 1); // once per enable

        // At this point the state is already toward, so the new enable must again ignore what it
        // finds. The count reaches 2 through the next round trip and not through the enabling
        // itself.
        object.SetActive(false);
        object.SetActive(true); // re-armed
        Reach(away);
        Frames(2);
        Reach(toward);
        Frames(2);
        EXPECT_EQ(runs, 2);
    }
}

TEST_F(Connectivity, TheStatusIsStoredAndTheTypeLogged)
{
    struct Case
    {
        R reachability;
        const char* message;
        const char* type;
    };
    const Case cases[] = {
        {R::NotReachable, "Internet Connection Status (bool): False (Stored in variable), (string): 'Not Connected' (Stored in variable)", "Bağlantı Yok"},
        {R::ReachableViaCarrierDataNetwork, "Internet Connection Status (bool): True (Stored in variable), (string): 'Connected' (Stored in variable)", "Mobil Veri"},
        {R::ReachableViaLocalAreaNetwork, "Internet Connection Status (bool): True (Stored in variable), (string): 'Connected' (Stored in variable)", "WiFi Bağlantısı"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.type);
        Reach(c.reachability);
        // Cleared for each case, because the two connected cases log the same status message and
        // the second could otherwise pass on the first one's entry.
        log.Clear();
        InstructionStoreInternetStatus store;
        store.m_TargetVariable = BoolTarget::Make<SetBoolGlobalName>("online");
        store.m_StoreStringStatus = true;
        store.m_TargetStringVariable = GlobalTextTarget("onlineText");
        ASSERT_TRUE(RunToEnd(store, 0));
        // Both network kinds store true; the difference between them shows up in the type text
        // alone.
        EXPECT_EQ(VariableAsBool(Globals().Names().Get("online")), c.reachability != R::NotReachable);
        EXPECT_TRUE(log.Contains(c.message)) << c.message;
        InstructionLogAdConnectionType type;
        type.setTarget = GlobalTextTarget("type");
        ASSERT_TRUE(RunToEnd(type, 0));
        EXPECT_EQ(Text("type"), c.type);
        EXPECT_TRUE(log.Contains(std::string("Ad Connection Type: ") + c.type));
    }
    InstructionStoreInternetStatus plain; // the text part only when asked for
    // Clearing makes entry 0 the first line of this run. It says True because the last case left
    // the local network reachable. Comparing the whole text proves that the string part is absent.
    log.Clear();
    ASSERT_TRUE(RunToEnd(plain, 0));
    EXPECT_EQ(log.Entries().at(0).text, "Internet Connection Status (bool): True (Stored in variable)");
}

} // namespace
} // namespace vigil::game
