/*
 * Declares one condition and five instructions as plain data plus a single entry point, Check or
 * Run. Sources are inputs evaluated against the script arguments when the node runs, and targets
 * are the places results are written to. Describe passes the stored fields to a visitor under
 * fixed names, so a field left out there is working state that the visitor does not see. Results
 * reach a graph through the targets; the condition alone answers by its return value.
 */
#pragma once
// Geometric questions for graphs: whether an object's pivot is inside a camera's view, where a ray
// from the pointer or the screen centre meets the world, what a ray from an object hits, where a
// free ray ends, and whether one target stands in a simple vision cone. Each answers at once.
#include "platform/scripting/Nodes.h"
#include "platform/scripting/ValueSource.h"

#include <cstdint>
#include <string>

namespace vigil::game
{

// In two's complement -1 has all 32 bits set, so the default mask lets a ray hit any layer.
inline constexpr std::int32_t ALL_LAYER_BITS = -1;

// Sees by geometry alone: a target hidden behind a wall still counts, because no ray is cast. A
// missing camera object, Camera component or target makes the answer false.
class ConditionIsSeenByCamera final : public Cloneable<ConditionIsSeenByCamera, ConditionNode>
{
public:
    // Holds the object that carries the camera, not the camera itself; Check looks up the
    // component on each call.
    ObjectSource m_Camera;
    ObjectSource m_Target;

    ConditionIsSeenByCamera();
    VIGIL_NODE_INFO("Is Seen By Camera", "Cameras/Is Seen By Camera",
                    "Checks if a Game Objects is Seen by a Camera (this is not raycast, this method is checking if the "
                    "target pivot is within the camera frustum)")
    VIGIL_NODE_PARAMETERS({"Camera", "The Game object that contains a Camera Component"},
                          {"Target", "The Game Object to check if is within the Camera Frustum"})
    std::string Summary() const override { return "Is " + m_Target.ToString() + " Seen by " + m_Camera.ToString(); }
    // The strings are the names the visitor gets for the fields, so renaming a member does not
    // require changing its string, and changing the string alters what a reader has to look for.
    void Describe(FieldVisitor& v) override
    {
        v("m_Camera", m_Camera);
        v("m_Target", m_Target);
    }
    bool Check(const ScriptArgs& args) const override;
};

// Casts from the main camera through the pointer's current screen position, up to 1000 units.
// Without a main camera or a hit the node ends without touching its target.
class instructionLayerRaycastCursor final : public Cloneable<instructionLayerRaycastCursor, InstructionNode>
{
public:
    std::int32_t m_layerMask = ALL_LAYER_BITS;
    PositionTarget m_Position;
    Vec3 m_worldPosition; // the last hit point

    VIGIL_NODE_INFO("Layered Raycast Cursor", "Physics 3D/Layered Raycast Position",
                    "Gets the worldspace position of the cursor as a Vector3 with a layermask.")
    VIGIL_NODE_PARAMETERS({"LayerMask", "The LayerMask included in the raycast"}, {"Position", "The variable to store the Vector3 in"})
    void Describe(FieldVisitor& v) override
    {
        v("m_layerMask", m_layerMask);
        v("m_Position", m_Position);
    }
    // The arguments come by value because Run is a coroutine: its frame keeps its own copy, where
    // a reference could outlive the caller's object.
    Task Run(ScriptArgs args) override;
};

// Starts at the main camera's position and follows its forward vector; the pointer plays no part.
// Otherwise it works as the cursor node does, with the same length, mask handling and behaviour on
// a miss.
class instructionLayerRaycastScreenCenter final : public Cloneable<instructionLayerRaycastScreenCenter, InstructionNode>
{
public:
    std::int32_t m_layerMask = ALL_LAYER_BITS;
    PositionTarget m_Position;
    // Changed only by a hit and not passed to the visitor, so it is a leftover of the last run and
    // not a setting.
    Vec3 m_worldPosition;

    VIGIL_NODE_INFO("Layered Raycast to Screen Center", "Physics 3D/Layered Raycast Screen Center",
                    "Gets the worldspace position of the cursor as a Vector3 with a layermask.")
    VIGIL_NODE_PARAMETERS({"LayerMask", "The LayerMask included in the raycast"}, {"Position", "The variable to store the Vector3 in"})
    void Describe(FieldVisitor& v) override
    {
        v("m_layerMask", m_layerMask);
        v("m_Position", m_Position);
    }
    Task Run(ScriptArgs args) override;
};

// Casts along one of the origin object's own axes, so the ray turns with the object. A hit stores
// an object and a miss stores a position, in two separate targets.
class InstructionRaycastCollision final : public Cloneable<InstructionRaycastCollision, InstructionNode>
{
public:
    // Title uses these numbers as indices into its table of names, so they must run from 0 without
    // gaps and in the same order as that table.
    enum class LocalDirection : std::int32_t { Forward = 0, Backward = 1, Up = 2, Down = 3 };

    ObjectSource m_OriginTransform;
    LocalDirection m_LocalDirection = LocalDirection::Forward;
    // Starts as a constant 50 set by the constructor. On a miss it also fixes the stored point:
    // from (0, 1, 0) facing +z, the result is (0, 1, 50).
    NumberSource m_Distance;
    std::int32_t m_LayerMask = ALL_LAYER_BITS;
    ObjectTarget m_StoreCollision;
    PositionTarget m_StoreNoCollision; // may be absent

    InstructionRaycastCollision();
    VIGIL_NODE_INFO("Raycast Collision", "Physics 3D/Raycast Collision",
                    "Stores the object hit by a ray in a variable. After an idea by an earlier author; it works from "
                    "an object's transform.")
    VIGIL_NODE_PARAMETERS({"OriginTransform", "The object the ray starts from"},
                          {"LocalDirection", "Which of the object's own directions the ray points along"},
                          {"Distance", "How far the ray reaches"}, {"LayerMask", "The layers the ray can hit"},
                          {"Store Collision", "Where to store the object hit"},
                          {"Store No Collision", "Where to store the ray's end point when it hits nothing"})
    std::string Title() const override;
    void Describe(FieldVisitor& v) override
    {
        v("m_OriginTransform", m_OriginTransform);
        v("m_LocalDirection", m_LocalDirection);
        v("m_Distance", m_Distance);
        v("m_LayerMask", m_LayerMask);
        v("m_StoreCollision", m_StoreCollision);
        v("m_StoreNoCollision", m_StoreNoCollision);
    }
    Task Run(ScriptArgs args) override;
};

// Remembers one fact between runs, whether a target was seen. It writes the target on each
// sighting, and null when the candidate fails the test or a seen target is gone; an empty search
// after an empty search writes nothing.
class InstructionSimpleFieldOfView final : public Cloneable<InstructionSimpleFieldOfView, InstructionNode>
{
public:
    ObjectSource m_Origin;
    // Has no default set here, and neither has the angle, unlike the distances of the ray nodes.
    NumberSource m_Radius;
    NumberSource m_Angle; // degrees, 0 to 360
    ObjectTarget m_StoreDetectedTarget; // may be absent
    bool m_IsTargetDetected = false;
    // Both masks start with no layer bit set, in contrast to the ray nodes: target layers have to
    // be chosen before anything can be found, and blocking layers before anything can hide it.
    std::int32_t m_TargetMask = 0;
    std::int32_t m_ObstructionMask = 0;

    VIGIL_NODE_INFO("Simple Field Of View", "Physics 3D/Simple Field of View",
                    "Create a field of view with raycast ( Angle, radius and layers ). Useful for creating A.I. This "
                    "version supports detection of only one target.)")
    VIGIL_NODE_PARAMETERS({"Origin", "The object that looks"}, {"Radius", "How far it sees"},
                          {"Angle", "The width of the cone, in degrees"},
                          {"Store Detected Target", "Where to store the target seen"},
                          {"Target Mask", "The layers of the targets"},
                          {"Obstruction Mask", "The layers that block the view"})
    void Describe(FieldVisitor& v) override
    {
        v("m_Origin", m_Origin);
        v("m_Radius", m_Radius);
        v("m_Angle", m_Angle);
        v("m_StoreDetectedTarget", m_StoreDetectedTarget);
        // The visitor gets the detection flag along with the settings, so the state it starts from
        // can come from described data.
        v("m_IsTargetDetected", m_IsTargetDetected);
        v("m_TargetMask", m_TargetMask);
        v("m_ObstructionMask", m_ObstructionMask);
    }
    Task Run(ScriptArgs args) override;
};

// Works from a free origin and direction, with no object needed. The hit point and the end point
// of a miss go to separate targets, and each run writes just one of them.
class InstructionStoreRaycastPosition final : public Cloneable<InstructionStoreRaycastPosition, InstructionNode>
{
public:
    PositionSource m_Origin;
    // Read as an offset although its type is the one used for positions: (0, 0, 2) points along +z
    // and does not aim at that place in the world.
    PositionSource m_Direction; // a direction vector, not normalised
    NumberSource m_Distance;
    std::int32_t m_LayerMask = ALL_LAYER_BITS;
    PositionTarget m_StoreCollision;
    PositionTarget m_StoreNoCollision; // may be absent

    InstructionStoreRaycastPosition();
    VIGIL_NODE_INFO("Store Raycast Position", "Physics 3D/Store Raycast Position",
                    "Stores the Vector3 position of a raycast collision or end point in a variable")
    VIGIL_NODE_PARAMETERS({"Origin", "Where the ray starts"}, {"Direction", "Where the ray points; its length scales the end point"},
                          {"Distance", "How far the ray reaches"}, {"LayerMask", "The layers the ray can hit"},
                          {"Store Collision", "Where to store the point hit"},
                          {"Store No Collision", "Where to store the ray's end point when it hits nothing"})
    std::string Title() const override
    {
        // Names both targets, since either may receive the result of a run.
        return "Store Raycast Position to " + m_StoreCollision.ToString() + " or " + m_StoreNoCollision.ToString();
    }
    void Describe(FieldVisitor& v) override
    {
        v("m_Origin", m_Origin);
        v("m_Direction", m_Direction);
        v("m_Distance", m_Distance);
        v("m_LayerMask", m_LayerMask);
        v("m_StoreCollision", m_StoreCollision);
        v("m_StoreNoCollision", m_StoreNoCollision);
    }
    Task Run(ScriptArgs args) override;
};

} // namespace vigil::game
