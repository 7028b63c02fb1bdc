#pragma once
// Looks out of the target's eyes: m_EyeHeight above its position, turned by pitch and world yaw.
#include "platform/camera/CameraShot.h"
#include "platform/scene/Ref.h"
#include "platform/scene/SceneObject.h"

namespace vigil
{

class ShotFirstPerson : public CameraShot
{
public:
    Ref<SceneObject> m_Target;
    float m_EyeHeight = 1.7f;
    float m_Pitch = 0.0f; // degrees, positive looks down
    float m_Yaw = 0.0f;
    float m_MinPitch = -85.0f;
    float m_MaxPitch = 85.0f;

    void Describe(FieldVisitor& v) override
    {
        v("m_Target", m_Target);
        v("m_EyeHeight", m_EyeHeight);
        v("m_Pitch", m_Pitch);
        v("m_Yaw", m_Yaw);
        v("m_MinPitch", m_MinPitch);
        v("m_MaxPitch", m_MaxPitch);
    }

    ShotType Type() const override { return ShotType::FirstPerson; }
    bool Pose(ShotPose& pose) override;
    bool AddRotation(float pitch, float yaw) override;
};

} // namespace vigil
