/*
 * The shown colour is worked out on each read from a copy, so fading never alters m_Color.
 */
#include "platform/ui/Graphic.h"

#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"

namespace vigil
{

Canvas* Graphic::GetCanvas() const { return FindCanvas(GetObject()); }

Rgba Graphic::GetShownColor() const
{
    Rgba color = m_Color;
    color.a *= GetEffectiveAlpha(GetObject());
    return color;
}

} // namespace vigil
