// The sticks and the tap trigger written in a level file, driven by touches through the UI's pointer
// events as a phone would send them; the free camera turned by the timeline's mouse.
#include "game/GameTypes.h"
#include "game/input/FreeCamera.h"
#include "platform/camera/Camera.h"
#include "platform/input/Input.h"
#include "platform/level/LevelLoader.h"
#include "platform/level/PlatformTypes.h"
#include "platform/runtime/Runtime.h"
#include "platform/scene/Scene.h"
#include "platform/scripting/Variables.h"

#include <gtest/gtest.h>

#include <string>

namespace vigil::game
{
namespace
{

// A camera at the origin looking along +z; a door 10 units ahead whose collider is its own, a gate
// whose collider is on a child, a crate that can be put in front of the door; the stick at the
// bottom left of the screen.
constexpr const char* LEVEL = R"({"navigation": {"enabled": false}, "globals": {"door": 0, "gate": 0},
    "objects": [
        {"name": "Eye", "tag": "MainCamera", "components": [{"type": "Camera"}]},
        {"name": "Player", "tag": "Player", "position": [0, 0, -20], "components": [{"type": "Actor", "m_Speed": 3}]},
        {"name": "Door", "position": [0, 0, 10], "components": [
            {"type": "BoxCollider"},
            {"type": "TriggerOnTouchOrClick", "m_Instructions": [
                {"type": "InstructionAddNumber", "m_Set": {"type": "SetNumberGlobalName", "m_Name": "door"}, "m_Value": 1}]}]},
        {"name": "Gate", "position": [4, 0, 10], "components": [
            {"type": "TriggerOnTouchOrClick", "m_Instructions": [
                {"type": "InstructionAddNumber", "m_Set": {"type": "SetNumberGlobalName", "m_Name": "gate"}, "m_Value": 1}]}]},
        {"name": "GateLeaf", "parent": "Gate", "components": [{"type": "BoxCollider"}]},
        {"name": "Crate", "active": false, "position": [0, 0, 5], "components": [{"type": "BoxCollider"}]},
        {"name": "Touch", "components": [{"type": "Canvas"}]},
        {"name": "StickArea", "parent": "Touch", "components": [
            {"type": "RectTransform", "m_AnchorMin": [0, 0], "m_AnchorMax": [0.5, 1], "m_SizeDelta": [0, 0]},
            {"type": "SimpleJoystick", "background": "StickBase", "knob": "StickKnob", "movementRange": 50}]},
        {"name": "StickBase", "parent": "StickArea", "components": [
            {"type": "RectTransform", "m_AnchorMin": [0, 0], "m_AnchorMax": [0, 0], "m_AnchoredPosition": [200, 200],
             "m_SizeDelta": [100, 100]}]},
        {"name": "StickKnob", "parent": "StickBase", "components": [{"type": "RectTransform"}]}
    ]})";

struct InputLevel : ::testing::Test
{
    Runtime runtime{1};
    TypeRegistry registry;
    std::string error;
    Input& input = runtime.Service<Input>();

    void SetUp() override
    {
        RegisterPlatformTypes(registry);
        RegisterGameTypes(registry);
        ASSERT_TRUE(LoadLevelText(runtime, LEVEL, "input.json", registry, &error)) << error;
        Frame();
    }
    void Frame() { runtime.Advance(1.0 / 60.0); }
    SceneObject& Object(const char* name) { return *runtime.GetScene().Find(name, true); }
    double Global(const std::string& name) { return VariableAsNumber(runtime.Service<GlobalVariables>().Names().Get(name)); }
    // Where an object's pivot shows on the screen.
    Vec2 OnScreen(const char* name)
    {
        const Vec3 p = Camera::Main(runtime)->WorldToScreenPoint(Object(name).GetPosition());
        return {p.x, p.y};
    }
    void Tap(Vec2 at)
    {
        input.PressTouch(0, at);
        Frame();
        input.ReleaseTouch(0);
        Frame();
    }
};

TEST_F(InputLevel, ATapRunsOnlyTheObjectWhoseOwnColliderTheRayHitsFirst)
{
    Tap(OnScreen("Door"));
    EXPECT_EQ(Global("door"), 1);
    Tap(OnScreen("Gate")); // its collider is its child's: the tap is the child's, not the gate's
    EXPECT_EQ(Global("gate"), 0);
    Object("Crate").SetActive(true);
    Tap(OnScreen("Door")); // the crate in front takes it
    EXPECT_EQ(Global("door"), 1);
    Object("Crate").SetActive(false);
    Tap(OnScreen("Door"));
    EXPECT_EQ(Global("door"), 2);
}

TEST_F(InputLevel, ThePressedStickStaysStillUntilTheFingerDrags)
{
    SceneObject& player = Object("Player");
    const Vec3 start = player.GetPosition();
    input.PressTouch(0, {200, 240}); // pressed off the centre, held there
    for (int i = 0; i < 10; ++i)
        Frame();
    EXPECT_EQ(player.GetPosition(), start);
    input.MoveTouch(0, {200, 260}); // dragged past the threshold, it steers: up is the camera's forward
    for (int i = 0; i < 31; ++i)
        Frame();
    const Vec3 moved = player.GetPosition() - start;
    EXPECT_NEAR(moved.x, 0.0f, 1e-4f);
    EXPECT_NEAR(moved.z, 3.0f * 0.5f, 3.0f / 60.0f);
    input.ReleaseTouch(0);
    Frame();
    Frame();
    const Vec3 stopped = player.GetPosition();
    Frame();
    EXPECT_EQ(player.GetPosition(), stopped);
}

// A drag turns the camera by its length alone: the pointer appears where the drag starts (not from
// the screen's corner, nor from where the last drag ended), and all of its movement is seen with the
// button held.
TEST(FreeCameraLevel, ADragOfTheTimelineTurnsTheCameraByItsLengthOnly)
{
    Runtime runtime{1};
    TypeRegistry registry;
    RegisterPlatformTypes(registry);
    RegisterGameTypes(registry);
    std::string error;
    ASSERT_TRUE(LoadLevelText(runtime, R"({"navigation": {"enabled": false},
        "objects": [{"name": "Eye", "components": [{"type": "CameraFreeControl", "lockCursor": false}]}],
        "timeline": [
            {"t": 0.5, "do": "mouse", "button": 1, "path": [[600, 300], [700, 300]], "duration": 0.5},
            {"t": 1.5, "do": "mouse", "button": 1, "path": [[100, 100], [100, 150]], "duration": 0.3}]})",
                              "camera.json", registry, &error))
        << error;
    const CameraFreeControl& camera = *runtime.GetScene().Find("Eye")->GetComponent<CameraFreeControl>();
    // Degrees per pixel: pixels to axis units, times the camera's degrees per axis unit (2).
    const float perPixel = Input::MOUSE_SENSITIVITY * camera.lookSensitivity;

    runtime.Simulate(1.25, 1.0 / 60.0); // the first drag, 100 pixels to the right, is over
    EXPECT_NEAR(camera.rotationX, 100 * perPixel, 1e-3f); // 20 degrees of yaw
    EXPECT_EQ(camera.rotationY, 0.0f);

    runtime.Simulate(0.75, 1.0 / 60.0); // the second, 50 pixels up from elsewhere on the screen
    EXPECT_NEAR(camera.rotationX, 100 * perPixel, 1e-3f);
    EXPECT_NEAR(camera.rotationY, -50 * perPixel, 1e-3f); // up pitches the view up: 10 degrees
}

} // namespace
} // namespace vigil::game
