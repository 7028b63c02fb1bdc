/*
 * Maps mesh vertices to world space and detects mirroring.
 */
#include "platform/physics/MeshCollider.h"

#include "platform/scene/SceneObject.h"

namespace vigil
{

Vec3 MeshCollider::ToWorld(Vec3 localVertex) const { return GetObject().TransformPoint(localVertex + m_Center); }

bool MeshCollider::IsMirrored() const
{
    const Vec3 s = GetObject().GetLossyScale();
    // Two negative axes cancel: (-1, -1, 1) gives 1.
    return s.x * s.y * s.z < 0.0f;
}

} // namespace vigil
