#pragma once
// A capsule around m_Center along a local axis (m_Direction: 0 = x, 1 = y, 2 = z). m_Height is the
// total length including both caps; a height under twice the radius makes a sphere. The axis scale of
// the object scales the height; the larger of the two other axes scales the radius.
#include "platform/physics/Collider.h"
#include "platform/physics/Shapes.h"

namespace vigil
{

class CapsuleCollider : public Collider
{
public:
    ColliderShape GetShape() const override { return ColliderShape::Capsule; }
    CapsuleShape GetWorldCapsule() const;

    float m_Radius = 0.5f;
    float m_Height = 2.0f;
    int m_Direction = 1; // values outside 0..2 count as 1

    void Describe(FieldVisitor& v) override
    {
        Collider::Describe(v);
        v("m_Radius", m_Radius);
        v("m_Height", m_Height);
        v("m_Direction", m_Direction);
    }
};

} // namespace vigil
