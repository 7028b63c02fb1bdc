/*
 * Turns pointer events on the screen into player movement and camera turns. Both sticks share one
 * helper that keeps the knob inside its base and yields the value. One stick publishes that value
 * for the framework to read, while the other orders the player to move on each update as long as a
 * finger drags it past the dead zone. On release both zero their value and tell the player to
 * stop. The look area acts once per drag step, on the shot it picked up when the drag began.
 */
#include "game/input/Joysticks.h"

#include "platform/app/Log.h"
#include "platform/camera/Camera.h"
#include "platform/math/Quat.h"
#include "platform/runtime/Runtime.h"
#include "platform/runtime/Trace.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"
#include "platform/scripting/BuiltinSources.h"

#include <cmath>

namespace vigil::game
{

namespace
{

constexpr float FALLBACK_SPEED = 5.0f;
constexpr float SLOWEST_SPEED = 0.5f;

// Null when nothing carries the tag or the tagged object has no Actor; Stop accepts that null.
Actor* PlayerActor(Runtime& runtime)
{
    SceneObject* player = runtime.GetScene().FindWithTag("Player");
    return player != nullptr ? player->GetComponent<Actor>() : nullptr;
}

void Stop(Actor* actor)
{
    if (actor != nullptr)
        actor->MoveToDirection(Vec3::Zero(), Space::World, 0);
}

// A stick's value when it changes: a frequent event, shown with --all.
void TraceStick(const Component& stick, Vec2 before, Vec2 after)
{
    // An exact comparison: a drag event that leaves the value unchanged adds no record.
    if (before == after)
        return;
    if (Trace* trace = Tracing(stick.GetRuntime()))
        trace->Record(&stick.GetObject(), TraceEvents::Stick,
                      {{TraceEvents::Stick.x, static_cast<double>(after.x)},
                       {TraceEvents::Stick.y, static_cast<double>(after.y)}});
}

} // namespace

// With a radius of 50, a pointer at (60, 80) from the base's origin is 100 away, so the knob is
// pulled back to (30, 40) and the value is (0.6, 0.8). A pointer at (0, 25) is inside, so the knob
// sits there and the value is (0, 0.5).
std::optional<Vec2> PlaceKnob(RectTransform* base, RectTransform* knob, float radius, const PointerEventData& pointer)
{
    if (base == nullptr || knob == nullptr)
        return std::nullopt;
    Vec2 p;
    if (!ScreenPointToLocalPointInRectangle(*base, pointer.position, pointer.pressEventCamera, p))
        return std::nullopt;
    // A stick that cannot travel sits still and reads zero.
    if (!(radius > 0.0f))
    {
        knob->m_AnchoredPosition = Vec2{};
        return Vec2{};
    }
    // Squared lengths are compared, so a root is needed only when the knob has to be pulled back.
    if (p.SqrMagnitude() > radius * radius)
        p = p.Normalized() * radius;
    knob->m_AnchoredPosition = p;
    return p / radius;
}

void OrvaneJoystick::OnCreate()
{
    if (joystickKnob.Get() == nullptr || joystickBackground.Get() == nullptr)
        GetRuntime().GetLog().Error("Joystick için gerekli UI bileşenleri atanmamış!");
}

// The service is handed this object's own pointer, so the Add on enabling needs its matching
// Remove on disabling.
void OrvaneJoystick::OnEnable() { GetRuntime().Service<StickInputs>().Add(this); }
void OrvaneJoystick::OnDisable() { GetRuntime().Service<StickInputs>().Remove(this); }

// A press counts as a drag here, so the stick has a value before the finger moves.
void OrvaneJoystick::OnPointerDown(const PointerEventData& pointer) { OnDrag(pointer); }

void OrvaneJoystick::OnDrag(const PointerEventData& pointer)
{
    // When the knob can't be placed, the last value stays in force.
    if (const std::optional<Vec2> value = PlaceKnob(joystickBackground.Get(), joystickKnob.Get(), maxMovement, pointer))
    {
        TraceStick(*this, m_Value, *value);
        m_Value = *value;
    }
}

void OrvaneJoystick::OnPointerUp(const PointerEventData& pointer)
{
    (void)pointer;
    if (RectTransform* knob = joystickKnob.Get())
        knob->m_AnchoredPosition = Vec2{};
    TraceStick(*this, m_Value, Vec2{});
    m_Value = Vec2{};
    Stop(PlayerActor(GetRuntime()));
}

SimpleJoystick::SimpleJoystick()
    : sensitivityVariable(NumberSource::Make<GetDecimalConstant>(1.0)), deadzoneVariable(NumberSource::Make<GetDecimalConstant>(0.1))
{
}

// The source wins over the plain field as long as it has a kind. The constructor gives both
// sources a constant, so sensitivity and deadzone count only once their source has been emptied.
float SimpleJoystick::Sensitivity() const
{
    SceneObject& self = GetObject();
    return sensitivityVariable.GetKind() != nullptr ? static_cast<float>(sensitivityVariable.Get(ScriptArgs(self, &self))) : sensitivity;
}

float SimpleJoystick::Deadzone() const
{
    SceneObject& self = GetObject();
    return deadzoneVariable.GetKind() != nullptr ? static_cast<float>(deadzoneVariable.Get(ScriptArgs(self, &self))) : deadzone;
}

void SimpleJoystick::OnStart()
{
    // Looked up once. Without a player the knob still follows the finger, but OnUpdate moves
    // nobody.
    playerCharacter = PlayerActor(GetRuntime());
    // The base is a part of the HUD, shown under the finger: its toggles stay out of the trace (the
    // touches that cause them are in it).
    if (hideWhenInactive)
        if (RectTransform* base = background.Get())
            base->GetObject().SetActiveQuietly(false);
}

void SimpleJoystick::OnPointerDown(const PointerEventData& pointer)
{
    isDragging = true;
    if (hideWhenInactive)
        if (RectTransform* base = background.Get())
            base->GetObject().SetActiveQuietly(true);
    // The knob goes under the finger, but the stick steers only once the finger drags.
    PlaceKnob(background.Get(), knob.Get(), movementRange, pointer);
}

void SimpleJoystick::OnDrag(const PointerEventData& pointer)
{
    if (const std::optional<Vec2> value = PlaceKnob(background.Get(), knob.Get(), movementRange, pointer))
    {
        TraceStick(*this, joystickInput, *value);
        joystickInput = *value;
    }
}

void SimpleJoystick::OnPointerUp(const PointerEventData& pointer)
{
    (void)pointer;
    isDragging = false;
    // Traced before the value is cleared, since the trace compares the old value with the new one.
    TraceStick(*this, joystickInput, Vec2{});
    joystickInput = Vec2{};
    if (RectTransform* k = knob.Get())
        k->m_AnchoredPosition = Vec2{};
    if (hideWhenInactive)
        if (RectTransform* base = background.Get())
            base->GetObject().SetActiveQuietly(false);
    // OnUpdate gives no more orders once isDragging is false, so the stop has to be sent from
    // here.
    Stop(playerCharacter.Get());
}

void SimpleJoystick::OnUpdate()
{
    // Runs on every update, not just on drag events, so a finger held still keeps the player
    // moving.
    if (isDragging && joystickInput.Magnitude() > Deadzone() && playerCharacter.Get() != nullptr)
        MoveCharacter(joystickInput);
}

// With the default sensitivity, a camera heading of 0 and an actor speed of 4, input (0.3, 0.4)
// becomes direction (0.3, 0, 0.4), is scaled to length 1 as (0.6, 0, 0.8), and is sent as (2.4, 0,
// 3.2).
void SimpleJoystick::MoveCharacter(Vec2 input)
{
    Actor* actor = playerCharacter.Get();
    if (actor == nullptr)
        return;
    Vec2 v = input;
    if (v.Magnitude() < Deadzone())
        v = Vec2{};
    else
    {
        v = v * Sensitivity();
        if (v.SqrMagnitude() > 1.0f)
            v = v.Normalized();
    }
    // The stick's y becomes the world's z. Only the camera's heading is applied, so looking up or
    // down doesn't tilt the movement off the ground plane.
    Vec3 direction{v.x, 0.0f, v.y};
    if (const Camera* camera = Camera::Main(GetRuntime()))
        direction = Quat::AngleAxis(camera->GetObject().GetEulerAngles().y, Vec3::Up()) * direction;
    float speed = actor->GetLinearSpeed();
    // An actor speed of 0.3 is replaced by 5, while 0.5 is kept.
    if (speed < SLOWEST_SPEED)
        speed = FALLBACK_SPEED;
    // Only the direction steers: outside the dead zone the player moves at full speed.
    direction = direction.Magnitude() > 0.00001f ? direction / direction.Magnitude() : Vec3::Zero();
    actor->MoveToDirection(direction * speed, Space::World, 0);
}

ScreenControlRightArea::ScreenControlRightArea() : m_RotationSpeed(NumberSource::Make<GetDecimalConstant>(5.0)) {}

void ScreenControlRightArea::OnStart() { m_Camera = CameraRig::OfMainCamera(GetRuntime()); }

void ScreenControlRightArea::OnBeginDrag(const PointerEventData& pointer)
{
    (void)pointer;
    m_IsRotating = true;
    // Taken once per drag, so a drag goes on turning the shot it began with even if the rig
    // switches to another.
    if (CameraRig* rig = m_Camera.Get())
        m_CurrentShot = rig->GetCurrentShot();
}

void ScreenControlRightArea::OnDrag(const PointerEventData& pointer)
{
    CameraShot* shot = m_CurrentShot.Get();
    if (m_Camera.Get() == nullptr || shot == nullptr)
        return;
    SceneObject& self = GetObject();
    const auto k = static_cast<float>(m_RotationSpeed.Get(ScriptArgs(self, &self)));
    const auto dt = static_cast<float>(GetRuntime().GetTime().GetDeltaTime());
    // With a speed of 5 and a frame of 0.02 s, a step of (10, 4) gives a pitch of -0.4 and a yaw
    // of 1. The minus sign makes a positive y step lower the pitch.
    const float pitch = -(pointer.delta.y * k) * dt;
    const float yaw = pointer.delta.x * k * dt;
    m_Rotation = Vec2{pitch, yaw};
    // Third-person and first-person shots turn; any other shot only if it offers AddRotation.
    shot->AddRotation(pitch, yaw);
}

void ScreenControlRightArea::OnEndDrag(const PointerEventData& pointer)
{
    (void)pointer;
    m_IsRotating = false;
    m_Rotation = Vec2{};
}

} // namespace vigil::game
