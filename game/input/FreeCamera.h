#pragma once
// A fly-through camera for looking around a level with keyboard and mouse, the node that puts it on
// an object, and a node that sets how far the main camera sees.
#include "platform/scene/Component.h"
#include "platform/scripting/Nodes.h"
#include "platform/scripting/ValueSource.h"

namespace vigil::game
{

// Moves its object along its own axes from "Horizontal", "Vertical" and Q/E, and turns it from the
// mouse while the right button is held. The look starts from 0 whatever the object's rotation was.
class CameraFreeControl final : public Component
{
public:
    float moveSpeed = 5.0f;       // units per second, 1 to 20
    float lookSensitivity = 2.0f; // degrees per axis unit, 0.1 to 10
    bool lockCursor = true;       // read once, when the component starts
    float rotationX = 0.0f;       // yaw, degrees
    float rotationY = 0.0f;       // pitch, degrees, -90 to 90

    void Describe(FieldVisitor& v) override
    {
        v("moveSpeed", moveSpeed);
        v("lookSensitivity", lookSensitivity);
        v("lockCursor", lockCursor);
        v("rotationX", rotationX);
        v("rotationY", rotationY);
    }

protected:
    void OnStart() override;
    void OnUpdate() override;
};

class InstructionFreeCamera final : public Cloneable<InstructionFreeCamera, InstructionNode>
{
public:
    NumberSource moveSpeed;
    NumberSource lookSensitivity;
    BoolSource lockCursor;

    InstructionFreeCamera();
    VIGIL_NODE_INFO("Free Camera Control", "Camera/Free Camera", "Moves and turns this object as a free camera with keyboard and mouse")
    std::string Title() const override { return "Enable Free Camera Control"; }
    void Describe(FieldVisitor& v) override
    {
        v("moveSpeed", moveSpeed);
        v("lookSensitivity", lookSensitivity);
        v("lockCursor", lockCursor);
    }
    Task Run(ScriptArgs args) override;
};

class InstructionSetCameraViewDistanceByVariable final
    : public Cloneable<InstructionSetCameraViewDistanceByVariable, InstructionNode>
{
public:
    NumberSource m_ViewDistance;

    InstructionSetCameraViewDistanceByVariable();
    VIGIL_NODE_INFO("Set Camera View Distance By Variable", "Camera/View/Set Camera View Distance By Variable",
                    "Sets the main camera's view distance (far clip plane) based on a selected variable.")
    VIGIL_NODE_PARAMETERS({"ViewDistance", "The variable that defines the camera's view distance (far clip plane)"})
    VIGIL_NODE_KEYWORDS("Camera", "View", "Distance", "Far Clip", "Variable", "Global", "Set")
    void Describe(FieldVisitor& v) override { v("m_ViewDistance", m_ViewDistance); }
    Task Run(ScriptArgs args) override;
};

} // namespace vigil::game
