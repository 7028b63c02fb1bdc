// Sight and feel runs must not allocate once warm, however many targets and pieces of evidence they
// look at. This binary replaces the global operator new to count allocations while a test asks.
#include "perception/senses/SightFixture.h"
#include "support/AllocationCounter.h"

namespace
{
vigil::testing_support::AllocationCounter& allocations = vigil::testing_support::Allocations();
} // namespace
namespace vigil
{
namespace
{

// Counts only inside the physics step: switched on as the step begins, off by a component that
// ticks after every perception.
class StopCounting : public Component
{
public:
    int ExecutionOrder() const override { return 1000; }

protected:
    void OnPhysicsStep() override { allocations.counting = false; }
};

// Moves its object a little every frame, so light, last-seen positions and the indexes keep changing.
class Sway : public Component
{
protected:
    void OnUpdate() override { GetObject().Translate({0.001f, 0, 0}); }
};
struct SightAllocation : testing_support::SightWorld
{
};

TEST_F(SightAllocation, SteadyStatePhysicsStepsAllocateNothing)
{
    Lights().AmbientIntensity = 0.5f;
    SceneObject& lamp = Object("Lamp", {0, 4, 1});
    lamp.AddConfiguredComponent<LightSource>([](LightSource& l) { l.SetType(LightType::Point); });
    lamp.AddComponent<Luminance>();

    Perception& guard = Watcher<SensorSee, SensorFeel>("Guard", {0, 1, 0});
    SceneObject& player = Body("Player", {0, 1, 2});
    SceneObject& cloaked = Body("Cloaked", {1, 1, 3});
    Camouflaged(cloaked, 0.3);
    SceneObject& glazed = Body("Glazed", {-1, 1, 3.5f});
    Obstruct(Wall("Glass", {-1, 1, 2.5f}, {1, 2, 0.1f}), 0.3, 0, 0);
    SceneObject& close = Body("Close", {0.6f, 1, -0.5f}); // behind, felt
    SceneObject& walled = Body("Walled", {-2, 1, 1});
    Wall("Wall", {-1.2f, 1, 0.6f}, {0.1f, 2, 2});
    SceneObject& far = Body("Far", {0, 1, 9});
    player.AddComponent<Sway>();
    for (SceneObject* target : {&player, &cloaked, &glazed, &close, &walled, &far})
        guard.Track(target);

    Evidence& door = Object("Door", {1.5f, 1, 1.5f}).AddComponent<Evidence>();
    door.m_Tag = ConstantText("door");
    Evidence& safe = Object("Safe", {-2.5f, 1, 1.2f}).AddComponent<Evidence>(); // behind the wall
    safe.m_Tag = ConstantText("safe");
    Object("Vase", {0.5f, 1, 1}).AddComponent<Evidence>().m_Tag = ConstantText("vase");
    door.SetTampered(true);
    safe.SetTampered(true); // never seen, so looked at in every run

    int seen = 0;
    int felt = 0;
    SensorSee& see = *guard.GetSensor<SensorSee>();
    see.EventSee.Add([&](SceneObject*) { ++seen; });
    guard.GetSensor<SensorFeel>()->EventFeel.Add([&](SceneObject*) { ++felt; });
    Object("Stop", {}).AddComponent<StopCounting>();
    runtime.EventPhysicsStep.Add([] { allocations.counting = true; });

    runtime.Simulate(0.5, 0.02); // warm-up: the first sightings fill the maps and pools
    ASSERT_TRUE(guard.GetEvidence("door"));
    allocations.counting = false;
    allocations.count = 0;

    // The counter itself sees allocations.
    allocations.counting = true;
    ::operator delete(::operator new(16));
    allocations.counting = false;
    ASSERT_EQ(allocations.count, 1);

    allocations.count = 0;
    seen = 0;
    felt = 0;
    guard.SetAwareness(&player, 0); // levels keep rising while counted
    runtime.Simulate(1.0, 0.02);
    allocations.counting = false;

    EXPECT_EQ(allocations.count, 0);
    EXPECT_EQ(seen, 3 * 50); // player, cloaked and glazed, every step
    EXPECT_EQ(felt, 50);
    EXPECT_FALSE(guard.GetEvidence("safe"));
    EXPECT_GT(Level(guard, player), 0.0f);
    EXPECT_FLOAT_EQ(Level(guard, walled), 0);
    EXPECT_FLOAT_EQ(Level(guard, far), 0);
    EXPECT_EQ(see.GetPositionLastSeen(&glazed), glazed.GetPosition());
    EXPECT_GT(see.GetPositionLastSeen(&player).x, 0.05f); // it kept following the drifting player
}

} // namespace
} // namespace vigil
