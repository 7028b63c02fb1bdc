/*
 * Copies the current shot's pose onto the camera's object in late update, and finds the rig that
 * sits beside the main camera.
 */
#include "platform/camera/CameraRig.h"

#include "platform/camera/Camera.h"
#include "platform/scene/SceneObject.h"

namespace vigil
{

CameraRig* CameraRig::OfMainCamera(Runtime& runtime)
{
    Camera* camera = Camera::Main(runtime);
    return camera != nullptr ? camera->GetObject().GetComponent<CameraRig>() : nullptr;
}

void CameraRig::OnLateUpdate()
{
    CameraShot* shot = m_Shot.Get();
    if (shot == nullptr || !shot->IsActiveAndEnabled())
        return;
    ShotPose pose;
    // A shot can decline to give a pose; the object then keeps its last one.
    if (!shot->Pose(pose))
        return;
    SceneObject& object = GetObject();
    object.SetPosition(pose.position);
    object.SetRotation(pose.rotation);
}

} // namespace vigil
