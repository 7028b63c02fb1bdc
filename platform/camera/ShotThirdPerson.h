#pragma once
// Follows a target from behind: the camera orbits the point m_Height above the target at m_Distance,
// turned by pitch and yaw (world yaw, so the orbit does not swing when the target turns). With
// m_AvoidWalls it comes closer when a solid collider stands between that point and the camera.
#include "platform/camera/CameraShot.h"
#include "platform/scene/Ref.h"
#include "platform/scene/SceneObject.h"

namespace vigil
{

class ShotThirdPerson : public CameraShot
{
public:
    // How near a wall the camera stays, world units.
    static constexpr float WALL_MARGIN = 0.2f;

    Ref<SceneObject> m_Target;
    float m_Distance = 4.0f;
    float m_Height = 1.6f;
    float m_Pitch = 15.0f; // degrees, positive looks down on the target
    float m_Yaw = 0.0f;
    float m_MinPitch = -30.0f;
    float m_MaxPitch = 70.0f;
    bool m_AvoidWalls = true;

    void Describe(FieldVisitor& v) override
    {
        v("m_Target", m_Target);
        v("m_Distance", m_Distance);
        v("m_Height", m_Height);
        v("m_Pitch", m_Pitch);
        v("m_Yaw", m_Yaw);
        v("m_MinPitch", m_MinPitch);
        v("m_MaxPitch", m_MaxPitch);
        v("m_AvoidWalls", m_AvoidWalls);
    }

    ShotType Type() const override { return ShotType::ThirdPerson; }
    bool Pose(ShotPose& pose) override;
    bool AddRotation(float pitch, float yaw) override;
};

} // namespace vigil
