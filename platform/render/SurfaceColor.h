#pragma once
// The colour the screen render paints the colliders of this object with, before lighting. Colliders
// on objects without one take a default colour by their shape (see DefaultSurfaceColor).
#include "platform/math/Rgba.h"
#include "platform/scene/Component.h"

namespace vigil
{

class SurfaceColor final : public Component
{
public:
    Rgba m_Color{0.7f, 0.7f, 0.7f, 1.0f}; // alpha is not used: surfaces are opaque

    bool Ticks() const override { return false; }
    void Describe(FieldVisitor& v) override { v("m_Color", m_Color); }
};

} // namespace vigil
