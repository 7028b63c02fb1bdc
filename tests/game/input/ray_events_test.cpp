/*
 * Runs event nodes inside a live world and counts how often each one starts its trigger's
 * instructions. The fixture supplies a camera tagged MainCamera, boxes on chosen layers and
 * triggers whose one instruction bumps a counter; a test then turns the eye, moves a box or
 * switches a spot and compares the count. Ray and trigger-enter events need frames to pass between
 * a change and its check, while the hotspot count is read straight after the switch.
 */
#include "../GameFixture.h"

#include "game/input/InputEvents.h"
#include "platform/camera/Camera.h"
#include "platform/physics/BoxCollider.h"
#include "platform/scripting/InteractionSpot.h"

#include <memory>
#include <string>

namespace vigil::game
{
namespace
{

struct RayEvents : testing_support::GameWorld
{
    Scene& scene = runtime.GetScene();
    SceneObject& eye = scene.CreateObject("Eye");
    int runs = 0;

    RayEvents()
    {
        eye.SetTag("MainCamera");
        eye.AddComponent<Camera>();
    }
    SceneObject& Box(const std::string& name, Vec3 position, int layer, bool trigger = false)
    {
        SceneObject& o = scene.CreateObject(name);
        o.SetPosition(position);
        o.SetLayer(layer);
        o.AddConfiguredComponent<BoxCollider>([trigger](BoxCollider& b) { b.m_IsTrigger = trigger; });
        return o;
    }
    // Set up while its object is off, as a level file does, so that the event sees the trigger's
    // creation and enabling.
    ScriptTrigger& Trigger(SceneObject& object, std::unique_ptr<EventNode> event)
    {
        // The earlier state is put back at the end instead of forcing the object on, so one that
        // came in switched off stays off.
        const bool active = object.IsActiveSelf();
        object.SetActive(false);
        auto& trigger = object.AddComponent<ScriptTrigger>();
        trigger.m_TriggerEvent.Reset(std::move(event));
        trigger.m_Instructions.Add(std::make_unique<testing_support::CountRuns>(&runs));
        object.SetActive(active);
        return trigger;
    }
    void Seconds(double seconds)
    {
        // Adding 0.5 rounds to the nearest whole frame: 3.0 s gives 180 frames and 0.25 s gives
        // 15. A plain cast would drop a frame whenever the product lands just under a whole
        // number.
        for (int i = 0; i < static_cast<int>(seconds * 60.0 + 0.5); ++i)
            runtime.Advance(1.0 / 60.0);
    }
};

TEST_F(RayEvents, TheRayEventsFireOnceOnHitAndOnEachChange)
{
    constexpr int GUARDS = 6;
    Box("Guard", {0, 0, 5}, GUARDS);
    auto hitEvent = std::make_unique<EventOnRaycastHitLayer>();
    hitEvent->m_TargetLayers = 1 << GUARDS;
    int changes = 0;
    SceneObject& watcher = scene.CreateObject("Watcher");
    Trigger(watcher, std::move(hitEvent));
    // Counts into its own variable, so one stretch of frames checks both events without mixing
    // their runs.
    auto& changeTrigger = scene.CreateObject("Changes").AddComponent<ScriptTrigger>();
    auto changeEvent = std::make_unique<EventOnRaycastLayerChange>();
    changeEvent->m_TargetLayers = 1 << GUARDS;
    changeTrigger.m_TriggerEvent.Reset(std::move(changeEvent));
    changeTrigger.m_Instructions.Add(std::make_unique<testing_support::CountRuns>(&changes));

    Seconds(3.0); // looking at the guard for a while
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(changes, 1);
    // A yaw of 90 degrees points the eye along +x, where no box stands. Losing the guard is itself
    // a change (1 to 2) and finding it again another (2 to 3), while the hit event counts the new
    // hit alone.
    eye.SetEulerAngles({0, 90, 0}); // away for a sample or two
    Seconds(0.25);
    eye.SetEulerAngles({0, 0, 0});
    Seconds(0.25);
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(changes, 3); // lost and found again
}

TEST_F(RayEvents, TheTriggerEnterEventTakesEveryLayerButTwo)
{
    SceneObject& gate = Box("Gate", {0, 0, 20}, 0, true);
    Trigger(gate, std::make_unique<EventTriggerEnterLayer>());
    struct Case
    {
        int layer;
        int runs;
    };
    for (const Case c : {Case{2, 0}, Case{0, 1}, Case{31, 1}})
    {
        runs = 0;
        SceneObject& walker = Box("Walker" + std::to_string(c.layer), {5, 0, 20}, c.layer);
        Seconds(0.1);
        walker.SetPosition({0, 0, 20});
        Seconds(0.1);
        EXPECT_EQ(runs, c.runs) << "layer " << c.layer;
        // Leaves the gate empty again before the next walker enters it.
        walker.SetPosition({5, 0, 20});
        Seconds(0.1);
    }
}

TEST_F(RayEvents, TheHotspotEventFiresOnEachSwitch)
{
    SceneObject& door = scene.CreateObject("Door");
    auto& spot = door.AddComponent<InteractionSpot>();
    Trigger(door, std::make_unique<EventOnHotspotOnChange>());
    Seconds(0.1);
    spot.SetSpotActive(false);
    spot.SetSpotActive(false); // no change, no run
    spot.SetSpotActive(true);
    // One run for off and one for on.
    EXPECT_EQ(runs, 2);
    door.GetComponent<ScriptTrigger>()->SetEnabled(false);
    spot.SetSpotActive(false);
    EXPECT_EQ(runs, 2);
    door.GetComponent<ScriptTrigger>()->SetEnabled(true); // attached once again, not twice
    spot.SetSpotActive(true);
    EXPECT_EQ(runs, 3);
}

} // namespace
} // namespace vigil::game
