/*
 * Flies an object with the keyboard and mouse, and lets script graphs switch that on or change the
 * main camera's far clip plane. The enabling node finds or adds the component and copies its
 * evaluated inputs into it; the component then reads its speeds on every update, but the cursor
 * choice only at its start.
 */
#include "game/input/FreeCamera.h"

#include "platform/app/Log.h"
#include "platform/camera/Camera.h"
#include "platform/input/Input.h"
#include "platform/runtime/Runtime.h"
#include "platform/scene/SceneObject.h"
#include "platform/scripting/BuiltinSources.h"

#include <algorithm>
#include <cmath>

namespace vigil::game
{

void CameraFreeControl::OnStart()
{
    if (!lockCursor)
        return;
    Input& input = GetRuntime().Service<Input>();
    input.SetCursorLocked(true);
    input.SetCursorVisible(false);
}

void CameraFreeControl::OnUpdate()
{
    Runtime& runtime = GetRuntime();
    const Input& input = runtime.Service<Input>();
    const auto dt = static_cast<float>(runtime.GetTime().GetDeltaTime());
    float up = 0.0f;
    if (input.GetKey(Key::Q))
        up = -moveSpeed * dt;
    if (input.GetKey(Key::E))
        up = moveSpeed * dt; // E wins when both are held
    SceneObject& self = GetObject();
    // Each part is scaled by the frame time: at speed 5 and a 0.02 s frame, a full axis moves 0.1
    // units. The rotation used is the one left by the previous frame, since the look is applied
    // further down.
    const Vec3 local{input.GetAxis("Horizontal") * moveSpeed * dt, up, input.GetAxis("Vertical") * moveSpeed * dt};
    self.Translate(self.GetRotation() * local);
    if (!input.GetMouseButton(1))
        return;
    rotationX += input.GetAxis("Mouse X") * lookSensitivity;
    // Subtracting makes a positive "Mouse Y" lower the pitch. At pitch 85, an axis of -4 with
    // sensitivity 2 gives 93, which is clamped to 90 so the view cannot tip over; yaw has no
    // limit.
    rotationY = std::clamp(rotationY - input.GetAxis("Mouse Y") * lookSensitivity, -90.0f, 90.0f);
    self.SetLocalEulerAngles({rotationY, rotationX, 0.0f});
}

InstructionFreeCamera::InstructionFreeCamera()
    : moveSpeed(NumberSource::Make<GetDecimalConstant>(5.0)),
      lookSensitivity(NumberSource::Make<GetDecimalConstant>(2.0)),
      lockCursor(ConstantBool(true))
{
}

Task InstructionFreeCamera::Run(ScriptArgs args)
{
    SceneObject* self = args.Self.Get();
    if (self == nullptr)
    {
        if (Runtime* runtime = args.GetRuntime())
            runtime->GetLog().Warning("args.Self is null. Free Camera Control cannot be enabled.");
        co_return;
    }
    // An existing component is reused, so running the node again retunes it instead of stacking a
    // second mover. On one that has already started, a new lockCursor value no longer affects the
    // cursor.
    CameraFreeControl* control = self->GetComponent<CameraFreeControl>();
    if (control == nullptr)
        control = &self->AddComponent<CameraFreeControl>();
    control->moveSpeed = static_cast<float>(moveSpeed.Get(args));
    control->lookSensitivity = static_cast<float>(lookSensitivity.Get(args));
    control->lockCursor = lockCursor.Get(args);
}

InstructionSetCameraViewDistanceByVariable::InstructionSetCameraViewDistanceByVariable()
    : m_ViewDistance(NumberSource::Make<GetDecimalGlobalName>(""))
{
}

Task InstructionSetCameraViewDistanceByVariable::Run(ScriptArgs args)
{
    Runtime* runtime = args.GetRuntime();
    if (runtime == nullptr)
        co_return;
    const double distance = m_ViewDistance.Get(args);
    Camera* camera = Camera::Main(*runtime);
    // Zero, negative and non-finite distances leave the camera as it is.
    if (std::isfinite(distance) && distance > 0.0 && camera != nullptr)
        camera->m_FarClipPlane = static_cast<float>(distance);
}

} // namespace vigil::game
