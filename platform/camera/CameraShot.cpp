/*
 * Holds the turning arithmetic for shots: yaw wraps round while pitch stops at its limits, and a
 * rotation is traced only when an angle changes.
 */
#include "platform/camera/CameraShot.h"

#include "platform/runtime/Runtime.h"
#include "platform/runtime/Trace.h"

#include <algorithm>
#include <cmath>

namespace vigil
{

float WrapYaw(float degrees)
{
    // fmod keeps the sign of its input and stays within 360 either way, so one correction is
    // enough: 540 leaves 180 as it is, -190 becomes 170 and -180 becomes 180.
    float wrapped = std::fmod(degrees, 360.0f);
    if (wrapped > 180.0f)
        wrapped -= 360.0f;
    else if (wrapped <= -180.0f)
        wrapped += 360.0f;
    return wrapped;
}

void CameraShot::Turn(const char* shot, float& pitch, float& yaw, float addPitch, float addYaw, float minPitch,
                      float maxPitch)
{
    // std::clamp needs its low bound first, so the limits are sorted and may be given in either
    // order.
    const float newPitch = std::clamp(pitch + addPitch, std::min(minPitch, maxPitch), std::max(minPitch, maxPitch));
    const float newYaw = WrapYaw(yaw + addYaw);
    if (newPitch == pitch && newYaw == yaw)
        return;
    pitch = newPitch;
    yaw = newYaw;
    if (Trace* trace = Tracing(GetRuntime()))
        trace->Record(&GetObject(), TraceEvents::ShotRotate,
                      {{TraceEvents::ShotRotate.shot, std::string(shot)},
                       {TraceEvents::ShotRotate.pitch, double(pitch)},
                       {TraceEvents::ShotRotate.yaw, double(yaw)}});
}

} // namespace vigil
