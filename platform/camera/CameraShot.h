#pragma once
// One way of placing the camera: a CameraRig on the camera's object puts the camera where its current
// shot says every frame. Shots that turn with the player's look (third and first person) accept
// AddRotation; asking any other shot is harmless and answers false.
#include "platform/math/Quat.h"
#include "platform/math/Vec3.h"
#include "platform/scene/Component.h"

namespace vigil
{

enum class ShotType
{
    Fixed,
    ThirdPerson,
    FirstPerson,
    Other,
};

// Where the camera stands and how it is turned.
struct ShotPose
{
    Vec3 position;
    Quat rotation;
};

class CameraShot : public Component
{
public:
    bool Ticks() const override { return false; }

    virtual ShotType Type() const { return ShotType::Other; }
    // The pose for this frame; false leaves the camera where it is (a shot with no target).
    virtual bool Pose(ShotPose& pose) = 0;
    // Turns the shot by degrees (pitch: positive looks down; yaw: positive turns right). False when
    // the shot does not turn.
    virtual bool AddRotation(float pitch, float yaw)
    {
        (void)pitch;
        (void)yaw;
        return false;
    }

protected:
    // Adds to a pitch and yaw pair, the pitch kept within its range, and traces EventShotRotate with
    // the angles reached when either changed.
    void Turn(const char* shot, float& pitch, float& yaw, float addPitch, float addYaw, float minPitch, float maxPitch);
};

// Yaw kept in (-180, 180].
float WrapYaw(float degrees);

} // namespace vigil
