#include "../GameFixture.h"

#include "game/input/Joysticks.h"
#include "platform/camera/Camera.h"
#include "platform/camera/Screen.h"
#include "platform/camera/ShotThirdPerson.h"
#include "platform/scripting/StickSteering.h"
#include "platform/ui/Canvas.h"

#include <algorithm>
#include <cmath>

namespace vigil::game
{
namespace
{

// A canvas with a stick base in the middle of the screen, a player and a camera.
struct Sticks : testing_support::GameWorld
{
    Scene& scene = runtime.GetScene();
    SceneObject& canvas = scene.CreateObject("Canvas");
    RectTransform* base = nullptr;
    RectTransform* knob = nullptr;
    SceneObject& player = scene.CreateObject("Player");
    Actor* actor = nullptr;
    SceneObject& cameraObject = scene.CreateObject("Camera");
    Vec2 centre{Screen::DEFAULT_WIDTH / 2.0f, Screen::DEFAULT_HEIGHT / 2.0f};

    Sticks()
    {
        canvas.AddComponent<Canvas>();
        canvas.AddComponent<RectTransform>();
        SceneObject& baseObject = scene.CreateObject("Base", &canvas);
        base = &baseObject.AddConfiguredComponent<RectTransform>([](RectTransform& r) { r.m_SizeDelta = {100, 100}; });
        knob = &scene.CreateObject("Knob", &baseObject).AddComponent<RectTransform>();
        player.SetTag("Player");
        actor = &player.AddComponent<Actor>();
        cameraObject.SetTag("MainCamera");
        cameraObject.AddComponent<Camera>();
    }
    static PointerEventData At(Vec2 position, Vec2 delta = {})
    {
        PointerEventData data;
        data.position = position;
        data.delta = delta;
        data.pressPosition = position;
        return data;
    }
    // The player's ground velocity over a frame of 0.1 s, after one frame for the order to arrive
    // (the actor may tick before the stick that steers it).
    Vec3 Velocity()
    {
        runtime.Advance(0.1);
        const Vec3 before = player.GetPosition();
        runtime.Advance(0.1);
        return (player.GetPosition() - before) / 0.1f;
    }
};

TEST_F(Sticks, TheKnobStaysWithinItsRadius)
{
    struct Case
    {
        Vec2 offset;
        float radius;
        Vec2 knob;
        Vec2 value;
    };
    for (const Case c : {Case{{100, 0}, 50, {50, 0}, {1, 0}}, Case{{0, 20}, 50, {0, 20}, {0, 0.4f}},
                         Case{{-60, 80}, 50, {-30, 40}, {-0.6f, 0.8f}}, Case{{30, 0}, 0, {0, 0}, {0, 0}}})
    {
        const std::optional<Vec2> value = PlaceKnob(base, knob, c.radius, At(centre + c.offset));
        ASSERT_TRUE(value);
        EXPECT_NEAR(knob->m_AnchoredPosition.x, c.knob.x, 1e-3f);
        EXPECT_NEAR(knob->m_AnchoredPosition.y, c.knob.y, 1e-3f);
        EXPECT_NEAR(value->x, c.value.x, 1e-4f);
        EXPECT_NEAR(value->y, c.value.y, 1e-4f); // a radius of 0 reads zero, not NaN
    }
    EXPECT_FALSE(PlaceKnob(base, nullptr, 50, At(centre)));
}

TEST_F(Sticks, TheSimpleStickSteersAtFullSpeedOutsideItsDeadZone)
{
    auto& stick = canvas.AddComponent<SimpleJoystick>();
    stick.background = base;
    stick.knob = knob;
    runtime.Advance(0.0);
    EXPECT_FALSE(base->GetObject().IsActiveSelf()); // hidden while not touched
    struct Case
    {
        float push;     // units up from the centre
        float speed;    // the actor's
        float expected; // ground speed
    };
    for (const Case c : {Case{2.5f, 4, 0}, Case{10, 4, 4}, Case{40, 4, 4}, Case{10, 0.3f, 5}})
    {
        actor->m_Speed = c.speed;
        stick.OnPointerDown(At(centre + Vec2{0, c.push}));
        EXPECT_TRUE(base->GetObject().IsActiveSelf());
        EXPECT_NEAR(knob->m_AnchoredPosition.y, std::min(c.push, 50.0f), 1e-3f);
        EXPECT_EQ(stick.joystickInput, Vec2{}); // a press stores no input: only a drag does
        EXPECT_NEAR(Velocity().Magnitude(), 0.0f, 1e-5f);
        stick.OnDrag(At(centre + Vec2{0, c.push}));
        EXPECT_NEAR(Velocity().Magnitude(), c.expected, 1e-3f) << c.push << " at " << c.speed;
        stick.OnPointerUp(At(centre));
        EXPECT_NEAR(Velocity().Magnitude(), 0.0f, 1e-5f); // stopped once on release
    }
}

TEST_F(Sticks, PushingUpGoesWhereTheCameraLooks)
{
    cameraObject.SetEulerAngles({30, 90, 0}); // turned to +x, pitched down: only the yaw counts
    auto& stick = canvas.AddComponent<SimpleJoystick>();
    stick.background = base;
    stick.knob = knob;
    runtime.Advance(0.0);
    stick.OnPointerDown(At(centre));
    stick.OnDrag(At(centre + Vec2{0, 40}));
    const Vec3 v = Velocity();
    EXPECT_NEAR(v.x, actor->m_Speed, 1e-3f);
    EXPECT_NEAR(v.z, 0.0f, 1e-3f);
}

TEST_F(Sticks, ReleasingTheFrameworkStickStopsThePlayer)
{
    auto& stick = canvas.AddComponent<OrvaneJoystick>();
    stick.joystickBackground = base;
    stick.joystickKnob = knob;
    runtime.Advance(0.0);
    EXPECT_EQ(runtime.Service<StickInputs>().Current(), (Vec2{0, 0}));
    stick.OnPointerDown(At(centre + Vec2{25, 0}));
    EXPECT_NEAR(runtime.Service<StickInputs>().Current().x, 0.5f, 1e-4f); // read by the player's input
    actor->MoveToDirection({1, 0, 0}, Space::World, 0); // moving by other means
    stick.OnPointerUp(At(centre));
    EXPECT_EQ(stick.Value(), (Vec2{0, 0}));
    EXPECT_NEAR(Velocity().Magnitude(), 0.0f, 1e-5f);
}

// The framework's stick input: the player's speed times the push, turned with the camera's heading;
// let go, the walk stops once and later orders are left alone.
TEST_F(Sticks, TheFrameworkStickSteersThePlayerAsFarAsItIsPushed)
{
    cameraObject.SetEulerAngles({0, 90, 0});
    auto& stick = canvas.AddComponent<OrvaneJoystick>();
    stick.joystickBackground = base;
    stick.joystickKnob = knob;
    auto& steering = player.AddComponent<StickSteering>();
    actor->m_Speed = 4;
    runtime.Advance(0.0);
    stick.OnPointerDown(At(centre + Vec2{0, 25}));
    Vec3 v = Velocity();
    EXPECT_NEAR(v.x, 2.0f, 1e-3f); // half pushed, up: along the camera's forward (+x)
    EXPECT_NEAR(v.z, 0.0f, 1e-3f);
    stick.OnDrag(At(centre + Vec2{-200, 0})); // past the rim: full speed, to the camera's left
    v = Velocity();
    EXPECT_NEAR(v.x, 0.0f, 1e-3f);
    EXPECT_NEAR(v.z, 4.0f, 1e-3f);
    stick.OnPointerUp(At(centre));
    EXPECT_NEAR(Velocity().Magnitude(), 0.0f, 1e-5f);
    EXPECT_FALSE(steering.IsSteering());
    actor->MoveToDirection({1, 0, 0}, Space::World, 0); // an order of its own, while the stick rests
    EXPECT_NEAR(Velocity().x, 1.0f, 1e-3f);
}

TEST_F(Sticks, TheLookAreaTurnsTheShotByTheDragTimesTheFrameTime)
{
    SceneObject& shotObject = scene.CreateObject("Shot");
    auto& shot = shotObject.AddComponent<ShotThirdPerson>();
    shot.m_Target = &player;
    auto& rig = cameraObject.AddComponent<CameraRig>();
    rig.SetCurrentShot(&shot);
    auto& area = canvas.AddComponent<ScreenControlRightArea>();
    runtime.Advance(0.1);
    const float pitch = shot.m_Pitch, yaw = shot.m_Yaw;
    area.OnBeginDrag(At(centre));
    area.OnDrag(At(centre, {10, 4})); // right and up
    EXPECT_NEAR(area.m_Rotation.x, -(4 * 5) * 0.1f, 1e-4f); // up pitches by a negative amount
    EXPECT_NEAR(area.m_Rotation.y, 10 * 5 * 0.1f, 1e-4f);
    EXPECT_NEAR(shot.m_Pitch, pitch + area.m_Rotation.x, 1e-3f);
    EXPECT_NEAR(shot.m_Yaw, yaw + area.m_Rotation.y, 1e-3f);
    area.OnEndDrag(At(centre));
    EXPECT_EQ(area.m_Rotation, (Vec2{0, 0}));
}

} // namespace
} // namespace vigil::game
