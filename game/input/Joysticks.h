#pragma once
// On-screen sticks and the look area of a phone: OrvaneJoystick is a stick the framework's player
// input reads (StickInput); SimpleJoystick moves the player Actor itself, relative to the camera's
// heading; ScreenControlRightArea turns the current camera shot by drags. All follow the UI's pointer
// events.
#include "platform/camera/CameraRig.h"
#include "platform/math/Vec2.h"
#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"
#include "platform/scripting/Actor.h"
#include "platform/scripting/StickInput.h"
#include "platform/scripting/StickInputs.h"
#include "platform/scripting/ValueSource.h"
#include "platform/ui/PointerHandler.h"
#include "platform/ui/RectTransform.h"

namespace vigil::game
{

// Places a stick's knob at the pointer inside the base's radius; the stick's value (length at most 1),
// or nothing when a piece is missing. A radius of 0 or less gives a value of zero.
std::optional<Vec2> PlaceKnob(RectTransform* base, RectTransform* knob, float radius, const PointerEventData& pointer);

class OrvaneJoystick final : public Component, public PointerHandler, public StickInput
{
public:
    Ref<RectTransform> joystickBackground;
    Ref<RectTransform> joystickKnob;
    float maxMovement = 50.0f;

    Vec2 Value() const override { return m_Value; }
    SceneObject* Root() const override { return &GetObject(); }

    void Describe(FieldVisitor& v) override
    {
        v("joystickBackground", joystickBackground);
        v("joystickKnob", joystickKnob);
        v("maxMovement", maxMovement);
    }
    void OnPointerDown(const PointerEventData& pointer) override;
    void OnDrag(const PointerEventData& pointer) override;
    void OnPointerUp(const PointerEventData& pointer) override;

protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    bool Ticks() const override { return false; }

private:
    Vec2 m_Value{};
};

class SimpleJoystick final : public Component, public PointerHandler
{
public:
    Ref<RectTransform> background;
    Ref<RectTransform> knob;
    float movementRange = 50.0f;
    bool hideWhenInactive = true;
    float sensitivity = 1.0f;
    NumberSource sensitivityVariable;
    float deadzone = 0.1f;
    NumberSource deadzoneVariable;
    Vec2 joystickInput{};
    bool isDragging = false;
    Ref<Actor> playerCharacter;

    SimpleJoystick();
    void Describe(FieldVisitor& v) override
    {
        v("background", background);
        v("knob", knob);
        v("movementRange", movementRange);
        v("hideWhenInactive", hideWhenInactive);
        v("sensitivity", sensitivity);
        v("sensitivityVariable", sensitivityVariable);
        v("deadzone", deadzone);
        v("deadzoneVariable", deadzoneVariable);
    }
    void OnPointerDown(const PointerEventData& pointer) override;
    void OnDrag(const PointerEventData& pointer) override;
    void OnPointerUp(const PointerEventData& pointer) override;

protected:
    void OnStart() override;
    void OnUpdate() override;

private:
    float Sensitivity() const;
    float Deadzone() const;
    void MoveCharacter(Vec2 input);
};

class ScreenControlRightArea final : public Component, public PointerHandler
{
public:
    NumberSource m_RotationSpeed;
    Vec2 m_Rotation{}; // (pitch, yaw) of the last drag step
    Ref<CameraRig> m_Camera;
    bool m_IsRotating = false;
    Ref<CameraShot> m_CurrentShot;

    ScreenControlRightArea();
    void Describe(FieldVisitor& v) override { v("m_RotationSpeed", m_RotationSpeed); }
    void OnBeginDrag(const PointerEventData& pointer) override;
    void OnDrag(const PointerEventData& pointer) override;
    void OnEndDrag(const PointerEventData& pointer) override;

protected:
    void OnStart() override;
};

} // namespace vigil::game
