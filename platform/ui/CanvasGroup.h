#pragma once
// Fades a UI element and everything under it: an element's alpha is the product of the groups on it
// and its ancestors.
#include "platform/scene/Component.h"

namespace vigil
{

class CanvasGroup final : public Component
{
public:
    float m_Alpha = 1.0f; // 0 to 1; read clamped

    bool Ticks() const override { return false; }
    void Describe(FieldVisitor& v) override { v("m_Alpha", m_Alpha); }

    // m_Alpha clamped to 0 to 1; 0 for NaN.
    float GetAlpha() const;
};

// The product of the alphas of the enabled CanvasGroups on `object` and its ancestors, up to and
// including the object carrying the canvas; 1 without any.
float GetEffectiveAlpha(const SceneObject& object);

} // namespace vigil
