#pragma once
// A shot from where its object stands, the way it faces.
#include "platform/camera/CameraShot.h"
#include "platform/scene/SceneObject.h"

namespace vigil
{

class ShotFixed : public CameraShot
{
public:
    ShotType Type() const override { return ShotType::Fixed; }
    bool Pose(ShotPose& pose) override
    {
        pose = {GetObject().GetPosition(), GetObject().GetRotation()};
        return true;
    }
};

} // namespace vigil
