#pragma once
// A box of m_Size around m_Center in the object's local frame; the object's lossy scale scales each
// axis of the box.
#include "platform/physics/Collider.h"
#include "platform/physics/Shapes.h"

namespace vigil
{

class BoxCollider : public Collider
{
public:
    ColliderShape GetShape() const override { return ColliderShape::Box; }
    BoxShape GetWorldBox() const;

    Vec3 m_Size = Vec3::One();

    void Describe(FieldVisitor& v) override
    {
        Collider::Describe(v);
        v("m_Size", m_Size);
    }
};

} // namespace vigil
