#pragma once
// A triangle mesh in the object's local space (m_Center offsets it). Every three indices make one
// triangle; a triangle's front is the side from which its vertices run clockwise (left-handed), and
// only rays meeting the front hit it. Triangles with an index out of range are skipped (and logged).
#include "platform/physics/Collider.h"

#include <vector>

namespace vigil
{

class MeshCollider : public Collider
{
public:
    ColliderShape GetShape() const override { return ColliderShape::Mesh; }
    // A local vertex in world space.
    Vec3 ToWorld(Vec3 localVertex) const;
    // Whether the object's scale mirrors the mesh, which turns its triangles' fronts around.
    bool IsMirrored() const;

    std::vector<Vec3> m_Vertices;
    std::vector<int> m_Indices;

    void Describe(FieldVisitor& v) override
    {
        Collider::Describe(v);
        v("m_Vertices", m_Vertices);
        v("m_Indices", m_Indices);
    }
};

} // namespace vigil
