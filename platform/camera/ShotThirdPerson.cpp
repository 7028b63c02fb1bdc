/*
 * Orbits the camera behind a point above its target. AddRotation changes the stored angles, and
 * Pose turns them into a direction, shortens the distance if a wall is in the way and gives the
 * result.
 */
#include "platform/camera/ShotThirdPerson.h"

#include "platform/physics/Physics.h"

#include <algorithm>

namespace vigil
{

bool ShotThirdPerson::Pose(ShotPose& pose)
{
    const SceneObject* target = m_Target.Get();
    if (target == nullptr)
        return false;
    const Quat rotation = Quat::Euler(m_Pitch, m_Yaw, 0.0f);
    const Vec3 focus = target->GetPosition() + Vec3::Up() * m_Height;
    const Vec3 back = -(rotation * Vec3::Forward());
    float distance = std::max(0.0f, m_Distance);
    if (m_AvoidWalls && distance > 0.0f)
    {
        RaycastHit hits[8];
        // With m_Distance 4 the ray is 4.2 long, so a wall up to WALL_MARGIN behind the camera is
        // noticed as well.
        const int count = Physics::Of(GetRuntime())
                              .RaycastAll(focus, back, distance + WALL_MARGIN, hits, 8, DEFAULT_RAYCAST_LAYERS,
                                          TriggerQuery::Ignore);
        // The target's own body does not block the view of it.
        for (int i = 0; i < count; ++i)
            if (hits[i].object != target)
            {
                // A wall nearer than the margin puts the camera on the focus point, not in front
                // of it: 0.1 - 0.2 is raised to 0.
                distance = std::max(0.0f, hits[i].distance - WALL_MARGIN);
                break;
            }
    }
    pose = {focus + back * distance, rotation};
    return true;
}

bool ShotThirdPerson::AddRotation(float pitch, float yaw)
{
    Turn("thirdPerson", m_Pitch, m_Yaw, pitch, yaw, m_MinPitch, m_MaxPitch);
    return true;
}

} // namespace vigil
