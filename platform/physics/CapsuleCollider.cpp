/*
 * Turns the local capsule into a world-space segment and radius, scaling its length by the chosen
 * axis and its radius by the larger of the other two.
 */
#include "platform/physics/CapsuleCollider.h"

#include "platform/scene/SceneObject.h"

#include <algorithm>
#include <cmath>

namespace vigil
{

CapsuleShape CapsuleCollider::GetWorldCapsule() const
{
    const SceneObject& o = GetObject();
    const Vec3 s = o.GetLossyScale();
    const Vec3 a{std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)};
    // A direction outside 0 to 2 falls back to 1, the Y axis.
    const int dir = m_Direction >= 0 && m_Direction <= 2 ? m_Direction : 1;
    float axisScale = a.y, radiusScale = std::max(a.x, a.z);
    Vec3 axis = Vec3::Up();
    if (dir == 0)
    {
        axisScale = a.x;
        radiusScale = std::max(a.y, a.z);
        axis = Vec3::Right();
    }
    else if (dir == 2)
    {
        axisScale = a.z;
        radiusScale = std::max(a.x, a.y);
        axis = Vec3::Forward();
    }
    const float radius = std::fabs(m_Radius) * radiusScale;
    // The height includes both caps: height 2 and radius 0.5 at scale 1 leave a half segment of
    // 0.5. A height below twice the radius clamps to 0, giving a sphere.
    const float halfSegment = std::max(std::fabs(m_Height) * axisScale * 0.5f - radius, 0.0f);
    const Vec3 center = o.TransformPoint(m_Center);
    const Vec3 worldAxis = o.GetRotation() * axis;
    return {center - worldAxis * halfSegment, center + worldAxis * halfSegment, radius};
}

} // namespace vigil
