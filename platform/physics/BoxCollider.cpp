/*
 * Turns the local box into a world-space one given by centre, rotation and half extents.
 */
#include "platform/physics/BoxCollider.h"

#include "platform/scene/SceneObject.h"

#include <cmath>

namespace vigil
{

BoxShape BoxCollider::GetWorldBox() const
{
    const SceneObject& o = GetObject();
    // The signs are dropped below, so mirrored objects keep non-negative extents: size 2 at scale
    // -3 gives 3.
    const Vec3 size = Vec3::Scale(o.GetLossyScale(), m_Size);
    return {o.TransformPoint(m_Center), o.GetRotation(),
            Vec3{std::fabs(size.x), std::fabs(size.y), std::fabs(size.z)} * 0.5f};
}

} // namespace vigil
