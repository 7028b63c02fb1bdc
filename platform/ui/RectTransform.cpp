#include "platform/ui/RectTransform.h"

#include "platform/scene/SceneObject.h"
#include "platform/ui/Canvas.h"

#include <algorithm>
#include <cmath>

namespace vigil
{

namespace
{

// p -> (a p.x + b p.y, c p.x + d p.y) + t
struct Affine2
{
    float a = 1.0f, b = 0.0f, c = 0.0f, d = 1.0f;
    Vec2 t{};

    Vec2 Apply(Vec2 p) const { return {a * p.x + b * p.y + t.x, c * p.x + d * p.y + t.y}; }
    // This after `inner`.
    Affine2 After(const Affine2& inner) const
    {
        return {a * inner.a + b * inner.c, a * inner.b + b * inner.d, c * inner.a + d * inner.c,
                c * inner.b + d * inner.d, Apply(inner.t)};
    }
    bool Inverse(Affine2& out) const
    {
        const float det = a * d - b * c;
        // Squashed flat, by a zero scale or by turning edge-on: one side is under a millionth of the
        // other (or both are zero), and points on it can no longer be told apart.
        constexpr float MIN_ASPECT = 1e-6f;
        const float longest = std::max(a * a + c * c, b * b + d * d);
        if (!std::isfinite(det) || !(std::fabs(det) > MIN_ASPECT * longest)) return false;
        Affine2 inv{d / det, -b / det, -c / det, a / det, {}};
        inv.t = -Vec2{inv.a * t.x + inv.b * t.y, inv.c * t.x + inv.d * t.y};
        out = inv;
        return true;
    }
};

// From an object's space to its parent's: the layout's pivot (or the plain object's local position)
// after its local rotation and scale, flattened onto the screen.
Affine2 ToParent(const SceneObject& object)
{
    const Quat rotation = object.GetLocalRotation();
    const Vec3 scale = object.GetLocalScale();
    const Vec3 x = rotation * Vec3{scale.x, 0.0f, 0.0f};
    const Vec3 y = rotation * Vec3{0.0f, scale.y, 0.0f};
    Vec2 origin{object.GetLocalPosition().x, object.GetLocalPosition().y};
    if (const RectTransform* rect = object.GetComponent<RectTransform>()) origin = rect->GetPivotPosition();
    return {x.x, y.x, x.y, y.y, origin};
}

// From `object`'s space to screen pixels; false when no canvas is above (the map then ends at the root).
bool ToScreen(const SceneObject& object, Affine2& map)
{
    map = Affine2{};
    for (const SceneObject* o = &object; o != nullptr; o = o->GetParent())
    {
        if (const Canvas* canvas = o->GetComponent<Canvas>())
        {
            const float scale = canvas->GetScaleFactor();
            map = Affine2{scale, 0.0f, 0.0f, scale, canvas->CanvasToScreen({})}.After(map);
            return true;
        }
        map = ToParent(*o).After(map);
    }
    return false;
}

} // namespace

Canvas* RectTransform::GetCanvas() const { return FindCanvas(GetObject()); }

Rect RectTransform::GetParentRect() const
{
    const SceneObject* parent = GetObject().GetParent();
    if (parent == nullptr) return {};
    if (const Canvas* canvas = parent->GetComponent<Canvas>()) return canvas->GetRect();
    if (const RectTransform* rect = parent->GetComponent<RectTransform>()) return rect->GetRect();
    return {};
}

Rect RectTransform::GetRectInParent() const
{
    if (const Canvas* canvas = GetObject().GetComponent<Canvas>()) return canvas->GetRect();
    const Rect parent = GetParentRect();
    const Vec2 a0{parent.min.x + parent.size.x * m_AnchorMin.x, parent.min.y + parent.size.y * m_AnchorMin.y};
    const Vec2 a1{parent.min.x + parent.size.x * m_AnchorMax.x, parent.min.y + parent.size.y * m_AnchorMax.y};
    const Vec2 size = a1 - a0 + m_SizeDelta;
    const Vec2 pivot = a0 + Vec2{(a1.x - a0.x) * m_Pivot.x, (a1.y - a0.y) * m_Pivot.y} + m_AnchoredPosition;
    return {pivot - Vec2{size.x * m_Pivot.x, size.y * m_Pivot.y}, size};
}

Vec2 RectTransform::GetPivotPosition() const
{
    if (GetObject().GetComponent<Canvas>() != nullptr) return {};
    const Rect r = GetRectInParent();
    return r.min + Vec2{r.size.x * m_Pivot.x, r.size.y * m_Pivot.y};
}

Rect RectTransform::GetRect() const
{
    // Each level reads its parent's rectangle once, so a deep tree costs its depth, not twice that
    // per level.
    if (const Canvas* canvas = GetObject().GetComponent<Canvas>()) return canvas->GetRect();
    const Rect inParent = GetRectInParent();
    return {-Vec2{inParent.size.x * m_Pivot.x, inParent.size.y * m_Pivot.y}, inParent.size};
}

std::array<Vec3, 4> RectTransform::GetLocalCorners() const
{
    const Rect r = GetRect();
    const Vec2 hi = r.Max();
    return {Vec3{r.min.x, r.min.y, 0.0f}, Vec3{r.min.x, hi.y, 0.0f}, Vec3{hi.x, hi.y, 0.0f}, Vec3{hi.x, r.min.y, 0.0f}};
}

std::array<Vec3, 4> RectTransform::GetWorldCorners() const
{
    Affine2 map;
    ToScreen(GetObject(), map);
    std::array<Vec3, 4> corners = GetLocalCorners();
    for (Vec3& corner : corners)
    {
        const Vec2 p = map.Apply({corner.x, corner.y});
        corner = {p.x, p.y, 0.0f};
    }
    return corners;
}

bool RectTransform::LocalToScreenPoint(Vec2 local, Vec2& pixel) const
{
    Affine2 map;
    if (!ToScreen(GetObject(), map)) return false;
    pixel = map.Apply(local);
    return true;
}

bool RectTransform::ScreenToLocalPoint(Vec2 pixel, Vec2& local) const
{
    Affine2 map;
    Affine2 inverse;
    if (!ToScreen(GetObject(), map) || !map.Inverse(inverse)) return false;
    local = inverse.Apply(pixel);
    return true;
}

Rect CalculateRelativeRectBounds(const RectTransform& relativeTo, const RectTransform& rect)
{
    Affine2 from;
    Affine2 to;
    Affine2 back;
    ToScreen(rect.GetObject(), from);
    ToScreen(relativeTo.GetObject(), to);
    if (!to.Inverse(back)) return {};
    const Affine2 map = back.After(from);
    Vec2 lo{INFINITY, INFINITY};
    Vec2 hi{-INFINITY, -INFINITY};
    for (const Vec3& corner : rect.GetLocalCorners())
    {
        const Vec2 p = map.Apply({corner.x, corner.y});
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
    }
    return {lo, hi - lo};
}

bool ScreenPointToLocalPointInRectangle(const RectTransform& rect, Vec2 screenPoint, const Camera* camera,
                                        Vec2& local)
{
    const Canvas* canvas = rect.GetCanvas();
    if (canvas == nullptr || !std::isfinite(screenPoint.x) || !std::isfinite(screenPoint.y)) return false;
    if (canvas->m_RenderMode == CanvasRenderMode::ScreenSpaceCamera && camera == nullptr &&
        canvas->GetEventCamera() == nullptr)
        return false;
    return rect.ScreenToLocalPoint(screenPoint, local);
}

bool RectangleContainsScreenPoint(const RectTransform& rect, Vec2 screenPoint, const Camera* camera)
{
    Vec2 local;
    if (!ScreenPointToLocalPointInRectangle(rect, screenPoint, camera, local)) return false;
    // A negative size (crossed anchors) spans the other way.
    const Rect r = rect.GetRect();
    const Vec2 hi = r.Max();
    return local.x >= std::min(r.min.x, hi.x) && local.x <= std::max(r.min.x, hi.x) &&
           local.y >= std::min(r.min.y, hi.y) && local.y <= std::max(r.min.y, hi.y);
}

} // namespace vigil
