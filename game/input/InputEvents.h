#pragma once
// Graphs started by the player's input and by what the camera looks at: a trigger run by a tap on
// its own object, events on a ray from the main camera, on objects of chosen layers entering a
// trigger volume, on an interaction spot switching, and on input devices coming and going, and
// conditions on a gamepad or a touchscreen being there.
#include "platform/camera/Camera.h"
#include "platform/input/Input.h"
#include "platform/physics/PhysicsQuery.h"
#include "platform/scene/Ref.h"
#include "platform/scripting/InteractionSpot.h"
#include "platform/scripting/Nodes.h"
#include "platform/scripting/ScriptTrigger.h"
#include "platform/scripting/ValueSource.h"

#include <cstdint>
#include <string>

namespace vigil::game
{

// A trigger that runs when its own object is tapped: the first touch's ray from the camera must hit
// one of this object's colliders first (something in front blocks the tap). Touches only: a mouse
// click does nothing.
class TriggerOnTouchOrClick final : public ScriptTrigger, public NodeTexts
{
public:
    static constexpr float RAY_LENGTH = 1000.0f;

    VIGIL_NODE_INFO("On Touch or Click", "Input/On Touch or Click",
                    "Triggers when this object is tapped or clicked (works for mobile and desktop)")

    std::int32_t layerMask = -1;
    Ref<Camera> targetCamera; // none: the main camera, remembered here
    bool checkDistance = false;
    float maxDistance = 10.0f;
    bool IsActive = true;

    void Describe(FieldVisitor& v) override
    {
        ScriptTrigger::Describe(v);
        v("layerMask", layerMask);
        v("targetCamera", targetCamera);
        v("checkDistance", checkDistance);
        v("maxDistance", maxDistance);
        v("IsActive", IsActive);
    }

protected:
    void OnUpdate() override;
};

// Samples a ray from the main camera's position along its forward every m_CheckInterval seconds of
// game time; fires when it starts hitting the layers.
class EventOnRaycastHitLayer : public Cloneable<EventOnRaycastHitLayer, EventNode>
{
public:
    std::int32_t m_TargetLayers = -1;
    float m_MaxDistance = 10.0f;
    float m_CheckInterval = 0.1f;
    float m_NextCheckTime = 0.0f;
    bool m_WasHit = false;

    VIGIL_NODE_INFO("On Raycast Hit Layer", "Physics/On Raycast Hit Layer", "Triggers when raycast hits a specific layer")
    VIGIL_NODE_KEYWORDS("Raycast", "Layer", "Detection", "Sight", "Vision")
    void Describe(FieldVisitor& v) override
    {
        v("m_TargetLayers", m_TargetLayers);
        v("m_MaxDistance", m_MaxDistance);
        v("m_CheckInterval", m_CheckInterval);
    }
    void OnUpdate(ScriptTrigger& trigger) override;

protected:
    // The sample's result when one is due now; nothing between samples or without a camera.
    std::optional<bool> Sample(ScriptTrigger& trigger);
    // Traces a change of the ray's state, with the ray of the last sample when it hit.
    void TraceChange(ScriptTrigger& trigger, bool hit, std::string_view node) const;

private:
    Vec3 m_SampleFrom;    // the last sample's ray start
    RaycastHit m_SampleHit; // and what it hit
};

class EventOnRaycastLayerChange final : public Cloneable<EventOnRaycastLayerChange, EventOnRaycastHitLayer>
{
public:
    bool m_TriggerOnHit = true;
    bool m_TriggerOnMiss = true;

    VIGIL_NODE_INFO("On Raycast Layer Change", "Physics/On Raycast Layer Change", "Triggers when raycast starts/stops hitting a layer")
    VIGIL_NODE_KEYWORDS("Raycast", "Layer", "Detection")
    void Describe(FieldVisitor& v) override
    {
        EventOnRaycastHitLayer::Describe(v);
        v("m_TriggerOnHit", m_TriggerOnHit);
        v("m_TriggerOnMiss", m_TriggerOnMiss);
    }
    void OnUpdate(ScriptTrigger& trigger) override;
};

class EventTriggerEnterLayer final : public Cloneable<EventTriggerEnterLayer, EventNode>
{
public:
    std::int32_t m_LayerMask = ~(1 << 2); // every layer but 2

    VIGIL_NODE_INFO("On Trigger Enter Layer", "Physics/On Trigger Enter Layer",
                    "Executed when a game object belongs to any of the layer mask values and enters the Trigger collider")
    VIGIL_NODE_PARAMETERS({"Layer Mask", "A bitmask of Layer values"})
    VIGIL_NODE_KEYWORDS("Pass", "Through", "Touch", "Collision", "Collide", "Mask", "Physics", "Belong", "Has")
    void Describe(FieldVisitor& v) override { v("m_LayerMask", m_LayerMask); }
    bool WantsTriggerContacts() const override { return true; }
    void OnCreated(ScriptTrigger& trigger) override;
    // The framework keeps the last entering object for GetSceneObjectLastTriggerEnter.
    void OnTriggerEnter(ScriptTrigger& trigger, Collider& other) override;
};

class EventOnHotspotOnChange final : public Cloneable<EventOnHotspotOnChange, EventNode>
{
public:
    ObjectSource m_Hotspot;

    EventOnHotspotOnChange();
    EventOnHotspotOnChange(const EventOnHotspotOnChange& other) : Cloneable(other), m_Hotspot(other.m_Hotspot) {}
    VIGIL_NODE_INFO("On Hotspot Change", "Logic/On Hotspot Change", "Executed when its associated Hotspot changes its active state")
    VIGIL_NODE_KEYWORDS("Spot", "Activate", "Deactivate")
    void Describe(FieldVisitor& v) override { v("m_Hotspot", m_Hotspot); }
    void OnEnabled(ScriptTrigger& trigger) override;
    void OnDisabled(ScriptTrigger& trigger) override;

private:
    void Detach();

    Ref<InteractionSpot> m_Cache;
    EventConnection m_OnActivate = 0;
    EventConnection m_OnDeactivate = 0;
};

class EventOnInputDeviceChange final : public Cloneable<EventOnInputDeviceChange, EventNode>
{
public:
    InputDeviceChange m_ChangeType = InputDeviceChange::Added;
    TextTarget m_StoreDeviceNameTo;
    bool m_ShowDeviceNameDebug = false;

    EventOnInputDeviceChange() = default;
    // A copy listens to nothing until its own trigger starts.
    EventOnInputDeviceChange(const EventOnInputDeviceChange& other)
        : Cloneable(other), m_ChangeType(other.m_ChangeType), m_StoreDeviceNameTo(other.m_StoreDeviceNameTo),
          m_ShowDeviceNameDebug(other.m_ShowDeviceNameDebug)
    {
    }
    ~EventOnInputDeviceChange() override;
    VIGIL_NODE_INFO("On Input Device Change", "Input/On Input Device Change",
                    "Detects when Input Device was changed. Useful for detecting of gamepad connection and disconnection")
    VIGIL_NODE_KEYWORDS("Down", "Up", "Press", "Release", "Keyboard", "Mouse", "Button", "Gamepad", "Controller", "Joystick")
    void Describe(FieldVisitor& v) override
    {
        v("m_ChangeType", m_ChangeType);
        v("m_StoreDeviceNameTo", m_StoreDeviceNameTo);
        v("m_ShowDeviceNameDebug", m_ShowDeviceNameDebug);
    }
    void OnStart(ScriptTrigger& trigger) override;

private:
    void Unsubscribe();

    // The subscription ends with the node, that is with its trigger. The scene goes before the
    // runtime's services, so the input service is still there then.
    Input* m_Input = nullptr;
    EventConnection m_Connection = 0;
    Ref<ScriptTrigger> m_Trigger;
};

class ConditionInputIsGamepadConnected final : public Cloneable<ConditionInputIsGamepadConnected, ConditionNode>
{
public:
    TextTarget m_StoreDeviceNameTo;

    VIGIL_NODE_INFO("Is Gamepad Connected", "Input/Is Gamepad Connected",
                    "Returns true if any gamepad connected and optionally stores current gamepad name to the variable")
    VIGIL_NODE_PARAMETERS({"Store current gamepad name to", "The variable to store current gamepad name if connected"})
    VIGIL_NODE_KEYWORDS("Gamepad", "Controller", "Input")
    std::string Summary() const override { return "Gamepad Connected"; }
    void Describe(FieldVisitor& v) override { v("m_StoreDeviceNameTo", m_StoreDeviceNameTo); }
    bool Check(const ScriptArgs& args) const override;
};

class ConditionInputIsTouchscreenConnected final : public Cloneable<ConditionInputIsTouchscreenConnected, ConditionNode>
{
public:
    TextTarget m_StoreDeviceNameTo;

    VIGIL_NODE_INFO("Is Touchscreen Connected", "Input/Is Touchscreen Connected",
                    "Returns true if any touchscreen connected and optionally stores current touchscreen name to the variable")
    VIGIL_NODE_PARAMETERS({"Store current touchscreen name to", "The variable to store current touchscreen name if connected"})
    VIGIL_NODE_KEYWORDS("Touchscreen", "Controller", "Input")
    std::string Summary() const override { return "Touchscreen Connected"; }
    void Describe(FieldVisitor& v) override { v("m_StoreDeviceNameTo", m_StoreDeviceNameTo); }
    bool Check(const ScriptArgs& args) const override;
};

} // namespace vigil::game
