#pragma once
// The rectangle of a UI element, laid out inside its parent's rectangle.
//
// The parent's rectangle is that of the parent's RectTransform, or the canvas's when the parent
// carries the Canvas. The anchors pick two points of it (0 to 1 across, from its lower left); the
// element spans the box between them, grown by m_SizeDelta, and its pivot (0 to 1 across the
// element) sits at the same fraction between the anchors, moved by m_AnchoredPosition:
//
//   anchor points  a0 = parent.min + parent.size * m_AnchorMin, a1 likewise with m_AnchorMax
//   size           (a1 - a0) + m_SizeDelta
//   pivot          a0 + (a1 - a0) * m_Pivot + m_AnchoredPosition, in the parent's space
//
// An element's own space has its origin at its pivot. The layout places the element: its object's
// local position is not read, while its local rotation and scale turn and size it about the pivot
// (seen flat on the screen: a rotation about x or y foreshortens it). On the canvas's own object the
// rectangle is the canvas's and these settings are unused. Units are those of the canvas.
#include "platform/math/Vec2.h"
#include "platform/math/Vec3.h"
#include "platform/scene/Component.h"
#include "platform/ui/Rect.h"

#include <array>

namespace vigil
{

class Camera;
class Canvas;

class RectTransform final : public Component
{
public:
    Vec2 m_AnchorMin{0.5f, 0.5f};
    Vec2 m_AnchorMax{0.5f, 0.5f};
    Vec2 m_Pivot{0.5f, 0.5f};
    Vec2 m_AnchoredPosition{};
    Vec2 m_SizeDelta{100.0f, 100.0f};

    bool Ticks() const override { return false; }
    void Describe(FieldVisitor& v) override
    {
        v("m_AnchorMin", m_AnchorMin);
        v("m_AnchorMax", m_AnchorMax);
        v("m_Pivot", m_Pivot);
        v("m_AnchoredPosition", m_AnchoredPosition);
        v("m_SizeDelta", m_SizeDelta);
    }

    // The parent's rectangle in the parent's space; empty at the origin without a rectangle above.
    Rect GetParentRect() const;
    // In this element's own space (its pivot at the origin).
    Rect GetRect() const;
    // In the parent's space, before this element's rotation and scale.
    Rect GetRectInParent() const;
    // The pivot's place in the parent's space.
    Vec2 GetPivotPosition() const;
    // Bottom left, top left, top right, bottom right; z is 0.
    std::array<Vec3, 4> GetLocalCorners() const;
    // The same corners in screen pixels from the bottom left, through every rotation and scale up to
    // the canvas; without a canvas above, in the space the topmost object is placed in.
    std::array<Vec3, 4> GetWorldCorners() const;
    Canvas* GetCanvas() const;

    // This element's point in screen pixels. False (and `pixel` left alone) without a canvas.
    bool LocalToScreenPoint(Vec2 local, Vec2& pixel) const;
    // The inverse; false without a canvas or when the element is squashed flat: a zero scale, or
    // turned edge-on, so that one side is under a millionth of the other.
    bool ScreenToLocalPoint(Vec2 pixel, Vec2& local) const;
};

// The axis-aligned box, in `relativeTo`'s own space, of `rect`'s four corners. An empty box at the
// origin when `relativeTo` is squashed flat (see ScreenToLocalPoint).
Rect CalculateRelativeRectBounds(const RectTransform& relativeTo, const RectTransform& rect);

// The point of `rect`'s own space under a screen pixel. `camera` is the one that renders the canvas
// (null for an overlay canvas); a ScreenSpaceCamera canvas falls back on its m_WorldCamera. Fails
// (false, `local` left alone) without a canvas, for a camera canvas without a camera, for a
// non-finite pixel and for an element squashed to nothing.
bool ScreenPointToLocalPointInRectangle(const RectTransform& rect, Vec2 screenPoint, const Camera* camera,
                                        Vec2& local);
// Whether a screen pixel falls on `rect` (edges included), converted as above; false where the
// conversion fails.
bool RectangleContainsScreenPoint(const RectTransform& rect, Vec2 screenPoint, const Camera* camera);

} // namespace vigil
