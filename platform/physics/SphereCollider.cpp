/*
 * Builds the world sphere from the object's current transform on each call; fabs keeps its radius
 * non-negative under mirroring scales or a negative m_Radius.
 */
#include "platform/physics/SphereCollider.h"

#include "platform/scene/SceneObject.h"

#include <algorithm>
#include <cmath>

namespace vigil
{

SphereShape SphereCollider::GetWorldSphere() const
{
    const SceneObject& o = GetObject();
    const Vec3 s = o.GetLossyScale();
    const float scale = std::max({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)});
    return {o.TransformPoint(m_Center), std::fabs(m_Radius) * scale};
}

} // namespace vigil
