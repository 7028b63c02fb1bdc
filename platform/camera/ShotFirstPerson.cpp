/*
 * Places the camera above the target's position and turns it by the shot's own angles; the
 * target's rotation is not read, so the two can face different ways.
 */
#include "platform/camera/ShotFirstPerson.h"

namespace vigil
{

bool ShotFirstPerson::Pose(ShotPose& pose)
{
    const SceneObject* target = m_Target.Get();
    if (target == nullptr)
        return false;
    pose = {target->GetPosition() + Vec3::Up() * m_EyeHeight, Quat::Euler(m_Pitch, m_Yaw, 0.0f)};
    return true;
}

bool ShotFirstPerson::AddRotation(float pitch, float yaw)
{
    Turn("firstPerson", m_Pitch, m_Yaw, pitch, yaw, m_MinPitch, m_MaxPitch);
    return true;
}

} // namespace vigil
