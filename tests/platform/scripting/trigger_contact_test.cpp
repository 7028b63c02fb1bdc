// Colliders entering and leaving trigger colliders, heard by a ScriptTrigger's event.
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsBody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/physics/TriggerVolumes.h"
#include "platform/runtime/Runtime.h"
#include "platform/runtime/Trace.h"
#include "platform/scripting/BuiltinSources.h"
#include "platform/scripting/ScriptTrigger.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vigil
{
namespace
{

// Writes "enter Ball 5" / "exit Ball 5" (the other object's name and layer) into a log.
class EventContactLog : public Cloneable<EventContactLog, EventNode>
{
public:
    // Must be set before the first contact: Write dereferences it unchecked, and the node does not
    // own the vector.
    std::vector<std::string>* m_Log = nullptr;
    VIGIL_NODE_INFO("Contact Log", "Test/Contact Log", "Logs trigger contacts")
    bool WantsTriggerContacts() const override { return true; }
    void OnTriggerEnter(ScriptTrigger&, Collider& other) override { Write("enter", other); }
    void OnTriggerExit(ScriptTrigger&, Collider& other) override { Write("exit", other); }

private:
    void Write(const char* what, Collider& other)
    {
        m_Log->push_back(std::string(what) + " " + other.GetObject().GetName() + " " + std::to_string(other.GetLayer()));
    }
};

// The zone is a trigger box of size 2 and the ball a sphere of radius 0.25 parked at x = 10, well
// apart. Neither gets a physics body or a ScriptTrigger here, because some tests depend on their
// absence; the others add them.
struct TriggerContacts : testing::Test
{
    Runtime runtime{4};
    std::vector<std::string> log;
    std::vector<std::string> traced;
    // These references are initialised from runtime, so runtime has to stay declared above them:
    // members are built in declaration order.
    SceneObject& zone = runtime.GetScene().CreateObject("Zone");
    SceneObject& ball = runtime.GetScene().CreateObject("Ball");

    TriggerContacts()
    {
        // Entries other than EventTriggerEnter are dropped, so an exit leaves nothing in traced.
        // The first field is read as a string, and std::get throws if it holds another type.
        runtime.Service<Trace>().EventRecord.Add([this](const TraceEntry& e) {
            if (e.event == "EventTriggerEnter")
                traced.push_back(e.object + " " + std::get<std::string>(e.fields[0].second));
        });
        zone.AddConfiguredComponent<BoxCollider>([](BoxCollider& b) {
            b.m_IsTrigger = true;
            b.m_Size = {2, 2, 2};
        });
        ball.SetLayer(5);
        ball.SetPosition({10, 0, 0});
        ball.AddConfiguredComponent<SphereCollider>([](SphereCollider& s) { s.m_Radius = 0.25f; });
    }
    // Gives the zone its listener. The node gets its log pointer before it is moved into
    // m_TriggerEvent, since node is null after the move.
    ScriptTrigger& Listen()
    {
        return zone.AddConfiguredComponent<ScriptTrigger>([this](ScriptTrigger& t) {
            auto node = std::make_unique<EventContactLog>();
            node->m_Log = &log;
            t.m_TriggerEvent.Reset(std::move(node));
        });
    }
    // Puts the ball at x and runs a few physics steps.
    void BallAt(float x)
    {
        ball.SetPosition({x, 0, 0});
        runtime.Simulate(0.1, 0.02);
    }
};

TEST_F(TriggerContacts, AnEntryIsToldOnceAndSoIsTheExitEachTime)
{
    ball.AddComponent<PhysicsBody>();
    Listen();
    int colliderEnters = 0;
    int colliderExits = 0;
    zone.GetComponent<BoxCollider>()->EventTriggerEnter.Add([&](Collider&) { ++colliderEnters; });
    zone.GetComponent<BoxCollider>()->EventTriggerExit.Add([&](Collider&) { ++colliderExits; });
    // Runs once with the ball still at x = 10, so the entry at 0.5 is a real crossing from
    // outside.
    runtime.Simulate(0.1, 0.02);
    BallAt(0.5f);
    BallAt(0.0f); // still inside
    BallAt(10.0f);
    // At -1.1 the centre lies beyond the box face at -1, but the radius carries the sphere to
    // -0.85, so this counts as an entry.
    BallAt(-1.1f); // back in, touching at the edge
    EXPECT_EQ(log, (std::vector<std::string>{"enter Ball 5", "exit Ball 5", "enter Ball 5"}));
    EXPECT_EQ(traced, (std::vector<std::string>{"Zone Ball", "Zone Ball"}));
    EXPECT_EQ(colliderEnters, 2);
    EXPECT_EQ(colliderExits, 1);
}

TEST_F(TriggerContacts, OneOfThePairNeedsABody)
{
    struct Case
    {
        const char* what;
        bool ballBody;
        bool zoneBody;
        bool told;
    };
    const std::vector<Case> cases = {
        {"neither", false, false, false},
        {"the entering one", true, false, true},
        {"the trigger's, as RequirePhysicsBody adds it", false, true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A runtime per case keeps the bodies and contacts of one case out of the next.
        Runtime local{4};
        std::vector<std::string> heard;
        SceneObject& z = local.GetScene().CreateObject("Zone");
        z.AddConfiguredComponent<BoxCollider>([](BoxCollider& b) { b.m_IsTrigger = true; });
        ScriptTrigger& trigger = z.AddConfiguredComponent<ScriptTrigger>([&heard](ScriptTrigger& t) {
            auto node = std::make_unique<EventContactLog>();
            node->m_Log = &heard;
            t.m_TriggerEvent.Reset(std::move(node));
        });
        if (c.zoneBody)
        {
            trigger.RequirePhysicsBody();
            trigger.RequirePhysicsBody(); // once is enough
        }
        SceneObject& b = local.GetScene().CreateObject("Ball");
        b.SetPosition({10, 0, 0});
        b.AddComponent<SphereCollider>();
        if (c.ballBody)
            b.AddComponent<PhysicsBody>();
        local.Simulate(0.1, 0.02);
        b.SetPosition({});
        local.Simulate(0.1, 0.02);
        EXPECT_EQ(heard.size(), c.told ? 1u : 0u);
        std::vector<PhysicsBody*> bodies;
        z.GetComponents<PhysicsBody>(bodies);
        // The count shows that the second RequirePhysicsBody call added no second body, and that a
        // ScriptTrigger alone adds none.
        EXPECT_EQ(bodies.size(), c.zoneBody ? 1u : 0u);
    }
}

TEST_F(TriggerContacts, AStillLevelDoesNoWorkAfterItsFirstLook)
{
    ball.AddComponent<PhysicsBody>();
    ball.SetPosition({0.5f, 0, 0}); // inside from the start
    Listen();
    runtime.Simulate(0.1, 0.02);
    const TriggerVolumes& volumes = runtime.Service<TriggerVolumes>();
    // The count is cumulative, so any later check would raise it above this baseline.
    const std::uint64_t first = volumes.GetCheckedPairs();
    EXPECT_GT(first, 0u);
    EXPECT_EQ(log, std::vector<std::string>{"enter Ball 5"});
    runtime.GetScene().CreateObject("Lamp").SetPosition({3, 3, 3}); // a moving object with no collider
    // Two seconds are about a hundred steps; the ball rests inside the zone throughout, and the
    // pair must not be checked again.
    runtime.Simulate(2.0, 0.02);
    EXPECT_EQ(volumes.GetCheckedPairs(), first);
    // A move of 0.1 that stays inside is enough to make the pair due for a new check.
    BallAt(0.6f);
    EXPECT_GT(volumes.GetCheckedPairs(), first);
}

TEST_F(TriggerContacts, NobodyListeningMeansNothingIsCheckedOrTraced)
{
    ball.AddComponent<PhysicsBody>();
    runtime.Simulate(0.1, 0.02);
    BallAt(0.0f);
    // Find returns null for a service that does not exist, so this shows the trigger service is
    // not even created while no ScriptTrigger asks for it.
    EXPECT_EQ(runtime.GetServices().Find<TriggerVolumes>(), nullptr);
    EXPECT_TRUE(traced.empty());
}

TEST_F(TriggerContacts, TheLastEnteringObjectIsReadableAndADisabledListenerHearsNoMore)
{
    ball.AddComponent<PhysicsBody>();
    ScriptTrigger& trigger = Listen();
    const ScriptArgs args(zone);
    EXPECT_EQ(GetSceneObjectLastTriggerEnter().Get(args), nullptr);
    BallAt(0.0f);
    EXPECT_EQ(trigger.LastTriggerEnterObject(), &ball);
    EXPECT_EQ(GetSceneObjectLastTriggerEnter().Get(args), &ball);
    // The ball has no ScriptTrigger, so asking on its behalf gives null even though it took part
    // in the contact.
    EXPECT_EQ(GetSceneObjectLastTriggerEnter().Get(ScriptArgs(ball)), nullptr);

    trigger.SetEnabled(false);
    // Leaves and comes back while the listener is disabled; neither the exit nor the new entry may
    // reach the log.
    BallAt(10.0f);
    BallAt(0.0f);
    EXPECT_EQ(log, std::vector<std::string>{"enter Ball 5"});
}

} // namespace
} // namespace vigil
