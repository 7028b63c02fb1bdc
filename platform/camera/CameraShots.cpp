/*
 * Works out camera poses and applies them. On a late update the rig asks its active shot for a
 * pose and copies it to its own object; the third-person shot orbits a point above its target and
 * the first-person shot sits at eye height. Rotation requests only change the angles stored in the
 * shot, so the camera turns when Pose next reads them.
 */
#include "platform/camera/Camera.h"
#include "platform/camera/CameraRig.h"
#include "platform/camera/CameraShot.h"
#include "platform/camera/ShotFirstPerson.h"
#include "platform/camera/ShotThirdPerson.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/runtime/Runtime.h"
#include "platform/runtime/Trace.h"

#include <algorithm>
#include <cmath>

namespace vigil
{

float WrapYaw(float degrees)
{
    // The remainder has the sign of the input, so both ends need a test: 270 becomes -90 and -270
    // becomes 90.
    float wrapped = std::fmod(degrees, 360.0f);
    if (wrapped > 180.0f)
        wrapped -= 360.0f;
    else if (wrapped <= -180.0f)
        wrapped += 360.0f;
    return wrapped;
}

void CameraShot::TraceRotation(const char* shot, float pitch, float yaw)
{
    if (Trace* trace = Tracing(GetRuntime()))
        trace->Record(&GetObject(), "EventShotRotate",
                      {{"shot", std::string(shot)}, {"pitch", double(pitch)}, {"yaw", double(yaw)}});
}

namespace
{

// Adds to a pitch and yaw pair, the pitch kept within its range; true when either changed.
bool Turn(float& pitch, float& yaw, float addPitch, float addYaw, float minPitch, float maxPitch)
{
    const float newPitch = std::clamp(pitch + addPitch, std::min(minPitch, maxPitch), std::max(minPitch, maxPitch));
    const float newYaw = WrapYaw(yaw + addYaw);
    // Compared before the new angles are stored, since afterwards both pairs would be equal.
    // Pushing against a limit is no change: pitch 70 plus 5 with a maximum of 70 stays 70.
    const bool changed = newPitch != pitch || newYaw != yaw;
    pitch = newPitch;
    yaw = newYaw;
    return changed;
}

} // namespace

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
        // The ray reaches WALL_MARGIN past the wanted distance, so a wall just behind the camera
        // counts too: at distance 4, a wall at 4.1 brings the camera to 3.9.
        const int count = Physics::Of(GetRuntime())
                              .RaycastAll(focus, back, distance + WALL_MARGIN, hits, 8, DEFAULT_RAYCAST_LAYERS,
                                          TriggerQuery::Ignore);
        // The target's own body does not block the view of it.
        for (int i = 0; i < count; ++i)
            if (hits[i].object != target)
            {
                distance = std::max(0.0f, hits[i].distance - WALL_MARGIN);
                break;
            }
    }
    pose = {focus + back * distance, rotation};
    return true;
}

bool ShotThirdPerson::AddRotation(float pitch, float yaw)
{
    if (Turn(m_Pitch, m_Yaw, pitch, yaw, m_MinPitch, m_MaxPitch))
        TraceRotation("thirdPerson", m_Pitch, m_Yaw);
    // The answer says that this shot can turn, so it is true even when the pitch is at its limit
    // and nothing moved.
    return true;
}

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
    if (Turn(m_Pitch, m_Yaw, pitch, yaw, m_MinPitch, m_MaxPitch))
        TraceRotation("firstPerson", m_Pitch, m_Yaw);
    return true;
}

CameraRig* CameraRig::OfMainCamera(Runtime& runtime)
{
    Camera* camera = Camera::Main(runtime);
    // Null also when there is a main camera but its object carries no CameraRig, so callers must
    // test the result.
    return camera != nullptr ? camera->GetObject().GetComponent<CameraRig>() : nullptr;
}

void CameraRig::OnLateUpdate()
{
    CameraShot* shot = m_Shot.Get();
    if (shot == nullptr || !shot->IsActiveAndEnabled())
        return;
    ShotPose pose;
    // When Pose answers false it has not filled the pose in, so nothing may be copied from it.
    if (!shot->Pose(pose))
        return;
    SceneObject& object = GetObject();
    object.SetPosition(pose.position);
    object.SetRotation(pose.rotation);
}

} // namespace vigil
