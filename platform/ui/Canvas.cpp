/*
 * Converts between screen pixels and canvas units through one guarded scale factor, and finds the
 * canvas above an object. Nothing is cached here: each conversion asks for the Screen's size
 * again.
 */
#include "platform/ui/Canvas.h"

#include "platform/camera/Camera.h"
#include "platform/camera/Screen.h"
#include "platform/runtime/Runtime.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/UiPointerSystem.h"

#include <cmath>

namespace vigil
{

float Canvas::GetScaleFactor() const
{
    return std::isfinite(m_ScaleFactor) && m_ScaleFactor > 0.0f ? m_ScaleFactor : 1.0f;
}

// Asking for the service is what creates it, so the result is dropped.
void Canvas::OnEnable() { GetRuntime().Service<UiPointerSystem>(); }

Vec2 Canvas::GetSize() const { return GetRuntime().Service<Screen>().GetSize() / GetScaleFactor(); }

Camera* Canvas::GetEventCamera() const
{
    return m_RenderMode == CanvasRenderMode::ScreenSpaceCamera ? m_WorldCamera.Get() : nullptr;
}

// On a 1920 by 1080 screen with factor 2 the size is 960 by 540, so pixel (1920, 1080) becomes
// (480, 270).
Vec2 Canvas::ScreenToCanvas(Vec2 pixel) const { return pixel / GetScaleFactor() - GetSize() * 0.5f; }

Vec2 Canvas::CanvasToScreen(Vec2 point) const { return (point + GetSize() * 0.5f) * GetScaleFactor(); }

Canvas* FindCanvas(const SceneObject& object)
{
    for (const SceneObject* o = &object; o != nullptr; o = o->GetParent())
        if (Canvas* canvas = o->GetComponent<Canvas>())
            return canvas;
    return nullptr;
}

} // namespace vigil
