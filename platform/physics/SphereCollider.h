#pragma once
// A sphere of m_Radius around m_Center; it stays a sphere under non-uniform scale, its radius scaled
// by the largest axis of the object's lossy scale.
#include "platform/physics/Collider.h"
#include "platform/physics/Shapes.h"

namespace vigil
{

class SphereCollider : public Collider
{
public:
    ColliderShape GetShape() const override { return ColliderShape::Sphere; }
    SphereShape GetWorldSphere() const;

    float m_Radius = 0.5f;

    void Describe(FieldVisitor& v) override
    {
        Collider::Describe(v);
        v("m_Radius", m_Radius);
    }
};

} // namespace vigil
