/*
 * Each case sets some input on the runtime's Input service, lets a frame pass where the result is
 * due on a frame, and reads the outcome from the scene, the cursor state or a counter. Input has
 * to be set before the frame that should see it. The fixture's scene and input are references into
 * the runtime of its base, so everything works on one world. The check of the picker texts needs
 * no world and stands on its own.
 */
#include "../GameFixture.h"

#include "game/input/FreeCamera.h"
#include "game/input/InputEvents.h"
#include "platform/camera/Camera.h"
#include "platform/camera/Screen.h"
#include "platform/input/Input.h"
#include "platform/physics/BoxCollider.h"

#include <memory>
#include <string>

namespace vigil::game
{
namespace
{

struct InputNodes : testing_support::GameWorld
{
    Scene& scene = runtime.GetScene();
    Input& input = runtime.Service<Input>();
    // Speeds are checked against this step: 5 units a second is 5/60 of a unit per frame.
    void Frame() { runtime.Advance(1.0 / 60.0); }
};

TEST_F(InputNodes, TheFreeCameraMovesOnItsAxesAndLooksWhileTheRightButtonIsHeld)
{
    SceneObject& eye = scene.CreateObject("Eye");
    eye.SetEulerAngles({0, 45, 0}); // replaced by the first look
    InstructionFreeCamera node;
    ScriptArgs here{runtime, &eye, &eye};
    // The components are counted before any frame runs, so both starts must have done their adding
    // at once, and the second must have found what the first one added.
    runtime.GetRoutines().Start(node.Run(here), &eye);
    runtime.GetRoutines().Start(node.Run(here), &eye); // twice: still one component
    std::vector<CameraFreeControl*> controls;
    eye.GetComponents(controls);
    ASSERT_EQ(controls.size(), 1u);
    Frame();
    EXPECT_TRUE(input.IsCursorLocked());
    EXPECT_FALSE(input.IsCursorVisible());

    input.SetKey(Key::Q, true);
    input.SetKey(Key::E, true); // E wins
    // Read after the first frame, so that the difference covers one frame of movement. E alone
    // gives +5/60; keys that cancelled each other would give 0.
    const Vec3 before = eye.GetPosition();
    Frame();
    EXPECT_NEAR(eye.GetPosition().y - before.y, 5.0f / 60.0f, 1e-4f);
    input.SetKey(Key::Q, false);
    input.SetKey(Key::E, false);

    input.SetMousePosition({600, 300}); // moving without the button turns nothing
    Frame();
    EXPECT_NEAR(eye.GetEulerAngles().y, 45.0f, 1e-3f);
    input.SetMouseButton(1, true);
    // 100 pixels make 10 on the axis, and 10 on the axis make -20 degrees, so a pixel is worth 0.2
    // degrees of pitch. x stays at 600 from here on, so the yaw gets no input at all.
    input.SetMousePosition({600, 400}); // up 100 pixels: "Mouse Y" 10
    Frame();
    EXPECT_NEAR(input.GetAxis("Mouse Y"), 10.0f, 1e-4f);
    EXPECT_NEAR(controls[0]->rotationY, -20.0f, 1e-3f); // mouse up pitches the view up
    // Another 100 pixels per frame: -40, -60, -80, and the fourth step would reach -100 but is
    // held at -90. The remaining frames show that the pitch stays there instead of running on.
    for (int i = 0; i < 20; ++i)
    {
        input.SetMousePosition({600, 400.0f + 100.0f * static_cast<float>(i + 1)});
        Frame();
    }
    EXPECT_NEAR(controls[0]->rotationY, -90.0f, 1e-3f); // stops at the top
    EXPECT_NEAR(eye.GetEulerAngles().y, 0.0f, 1e-3f);   // the look starts from 0, whatever the turn before
}

TEST_F(InputNodes, TheViewDistanceTakesOnlyAPositiveFiniteNumber)
{
    SceneObject& eye = scene.CreateObject("Eye");
    eye.SetTag("MainCamera");
    Camera& camera = eye.AddComponent<Camera>();
    InstructionSetCameraViewDistanceByVariable node;
    // The node is given a number but no camera; the change has to land on the one tagged
    // MainCamera.
    node.m_ViewDistance = GlobalNumber("far");
    // The valid 250 has to come first: the four values after it are refused, and the check is that
    // 250 is still there. A refused number still lets the instruction finish, hence the same
    // assertion on every pass.
    for (const double value : {250.0, 0.0, -5.0, std::nan(""), static_cast<double>(INFINITY)})
    {
        SetGlobal("far", value);
        ASSERT_TRUE(RunToEnd(node, 0));
        EXPECT_EQ(camera.m_FarClipPlane, 250.0f) << value;
    }
}

TEST(InputPieces, CarryTheTextsOfTheDesignersPicker)
{
    // Holds a reference, so triggers, events and conditions go through one base without being
    // copied. The pieces are locals declared ahead of the loop and outlive the rows that refer to
    // them.
    struct Case
    {
        const NodeTexts& piece;
        std::string_view title, category, description;
    };
    const TriggerOnTouchOrClick tap;
    const EventOnRaycastHitLayer hitLayer;
    const EventOnRaycastLayerChange layerChange;
    const EventTriggerEnterLayer enterLayer;
    const EventOnHotspotOnChange hotspot;
    const EventOnInputDeviceChange device;
    const ConditionInputIsGamepadConnected gamepad;
    const ConditionInputIsTouchscreenConnected touchscreen;
    for (const Case& c : {
             Case{tap, "On Touch or Click", "Input/On Touch or Click",
                  "Triggers when this object is tapped or clicked (works for mobile and desktop)"},
             Case{hitLayer, "On Raycast Hit Layer", "Physics/On Raycast Hit Layer", "Triggers when raycast hits a specific layer"},
             Case{layerChange, "On Raycast Layer Change", "Physics/On Raycast Layer Change",
                  "Triggers when raycast starts/stops hitting a layer"},
             Case{enterLayer, "On Trigger Enter Layer", "Physics/On Trigger Enter Layer",
                  "Executed when a game object belongs to any of the layer mask values and enters the Trigger collider"},
             Case{hotspot, "On Hotspot Change", "Logic/On Hotspot Change", "Executed when its associated Hotspot changes its active state"},
             Case{device, "On Input Device Change", "Input/On Input Device Change",
                  "Detects when Input Device was changed. Useful for detecting of gamepad connection and disconnection"},
             Case{gamepad, "Is Gamepad Connected", "Input/Is Gamepad Connected",
                  "Returns true if any gamepad connected and optionally stores current gamepad name to the variable"},
             Case{touchscreen, "Is Touchscreen Connected", "Input/Is Touchscreen Connected",
                  "Returns true if any touchscreen connected and optionally stores current touchscreen name to the variable"},
         })
    {
        SCOPED_TRACE(c.title);
        EXPECT_EQ(c.piece.TypeTitle(), c.title);
        EXPECT_EQ(c.piece.Category(), c.category);
        EXPECT_EQ(c.piece.Description(), c.description);
    }
    // The summary is a text of its own: it drops the "Is" of the title.
    EXPECT_EQ(gamepad.Summary(), "Gamepad Connected");
    EXPECT_EQ(touchscreen.Summary(), "Touchscreen Connected");
}

TEST_F(InputNodes, ATapRunsTheTriggerOfTheObjectHitFirstOnly)
{
    SceneObject& eye = scene.CreateObject("Eye");
    eye.SetTag("MainCamera");
    eye.AddComponent<Camera>();
    // The default box reaches half a unit from its centre, so one placed at z = 10.5 has its near
    // face at 10.
    const auto box = [&](const std::string& name, float z) -> SceneObject& {
        SceneObject& o = scene.CreateObject(name);
        o.SetPosition({0, 0, z});
        o.AddComponent<BoxCollider>();
        return o;
    };
    SceneObject& door = box("Door", 10.5f);
    auto& tap = door.AddComponent<TriggerOnTouchOrClick>();
    int runs = 0;
    tap.m_Instructions.Add(std::make_unique<testing_support::CountRuns>(&runs));
    const Vec2 centre{Screen::DEFAULT_WIDTH / 2.0f, Screen::DEFAULT_HEIGHT / 2.0f};
    // The release gets a frame of its own, so the next call begins a new touch and does not
    // continue the last one.
    const auto tapAt = [&](Vec2 p) {
        input.PressTouch(0, p);
        Frame();
        input.ReleaseTouch(0);
        Frame();
    };
    tapAt(centre);
    EXPECT_EQ(runs, 1);
    tap.checkDistance = true; // the face is 10 units away: at the limit, it runs
    tapAt(centre);
    EXPECT_EQ(runs, 2);
    // The face at 10 is now beyond the limit, so the count stays at 2.
    tap.maxDistance = 9.5f;
    tapAt(centre);
    EXPECT_EQ(runs, 2);
    // With the distance check off again, the crate is the one thing that can keep the tap from the
    // door.
    tap.checkDistance = false;
    SceneObject& crate = box("Crate", 5);
    tapAt(centre);
    EXPECT_EQ(runs, 2); // the crate in front takes the tap
    // Out of the way, so that the door is hit first again and the last check depends on the
    // fingers alone. Finger 0 is still down when finger 1 lands on the door.
    crate.SetActive(false);
    input.PressTouch(0, {10, 10}); // a first finger elsewhere, then a second on the door
    Frame();
    input.PressTouch(1, centre);
    Frame();
    EXPECT_EQ(runs, 2);
}

TEST_F(InputNodes, DeviceEventsAndConditions)
{
    SceneObject& object = scene.CreateObject("Pad");
    auto& trigger = object.AddComponent<ScriptTrigger>();
    auto event = std::make_unique<EventOnInputDeviceChange>();
    event->m_StoreDeviceNameTo = GlobalTextTarget("device");
    // The event is handed over here, so its store target has to be set before this line; the local
    // pointer is null afterwards.
    trigger.m_TriggerEvent.Reset(std::move(event));
    int runs = 0;
    trigger.m_Instructions.Add(std::make_unique<testing_support::CountRuns>(&runs));
    // A frame passes before the first device change, so the trigger is not asked to react before
    // the world has run.
    Frame();
    ConditionInputIsGamepadConnected gamepad;
    gamepad.m_StoreDeviceNameTo = GlobalTextTarget("pad");
    EXPECT_FALSE(gamepad.Check(args));
    // No frame follows: the trigger has run and the name is stored by the time this call returns.
    input.ChangeDevice("Wireless Controller", InputDeviceKind::Gamepad, InputDeviceChange::Added);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(Text("device"), "Wireless Controller");
    EXPECT_TRUE(gamepad.Check(args));
    EXPECT_EQ(Text("pad"), "Wireless Controller");
    input.ChangeDevice("Wireless Controller", InputDeviceKind::Gamepad, InputDeviceChange::Removed);
    EXPECT_EQ(runs, 1); // the default kind is "added"
    EXPECT_FALSE(gamepad.Check(args));
    // Nothing has been added for this one: a touchscreen counts as connected from the start.
    ConditionInputIsTouchscreenConnected screen;
    EXPECT_TRUE(screen.Check(args));

    scene.Destroy(object); // the subscription ends with its trigger
    Frame();
    // An added gamepad is just what raised the count before, so an unchanged count means that
    // nobody is listening any more.
    input.ChangeDevice("Second Pad", InputDeviceKind::Gamepad, InputDeviceChange::Added);
    EXPECT_EQ(runs, 1);
}

} // namespace
} // namespace vigil::game
