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
    // Whether presses on it reach the handlers of its element (UiPointerSystem); a label over a
    // button turns it off.
    bool m_RaycastTarget = true;

    bool Ticks() const override { return false; }
    void Describe(FieldVisitor& v) override
    {
        v("m_Color", m_Color);
        v("m_RaycastTarget", m_RaycastTarget);
    }

    Canvas* GetCanvas() const;
    // The colour with its alpha multiplied by the canvas groups above (GetEffectiveAlpha).
    Rgba GetShownColor() const;
};

} // namespace vigil
