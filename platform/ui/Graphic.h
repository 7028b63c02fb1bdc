#pragma once
// Base of the UI elements that draw: a colour. Nothing is drawn headless; the colour is what game code
// and pictures read.
#include "platform/math/Rgba.h"
#include "platform/scene/Component.h"

namespace vigil
{

class Canvas;

class Graphic : public Component
{
public:
    Rgba m_Color = Rgba::White();

    bool Ticks() const override { return false; }
    void Describe(FieldVisitor& v) override { v("m_Color", m_Color); }

    Canvas* GetCanvas() const;
    // The colour with its alpha multiplied by the canvas groups above (GetEffectiveAlpha).
    Rgba GetShownColor() const;
};

} // namespace vigil
