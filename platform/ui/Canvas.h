#pragma once
// The root of a UI tree: the elements (RectTransform) under its object are laid out on the screen.
//
// The canvas's rectangle covers the whole Screen. It is measured in canvas units, one unit being
// m_ScaleFactor pixels, with its origin at the screen's centre: it runs from -size/2 to size/2 with
// size = Screen pixels / scale factor. A screen pixel p (from the bottom left) is the canvas point
// p / scale factor - size / 2.
//
// In ScreenSpaceCamera mode the canvas stands for a plane at the screen, mapped to pixels exactly as
// in overlay mode; the camera is needed only as the one that converts screen points for the canvas
// (see ScreenPointToLocalPointInRectangle), and a conversion without one fails.
#include "platform/camera/Camera.h"
#include "platform/math/Vec2.h"
#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"
#include "platform/ui/Rect.h"

#include <cstdint>

namespace vigil
{

enum class CanvasRenderMode : std::int32_t
{
    ScreenSpaceOverlay,
    ScreenSpaceCamera,
};

class Canvas final : public Component
{
public:
    CanvasRenderMode m_RenderMode = CanvasRenderMode::ScreenSpaceOverlay;
    Ref<Camera> m_WorldCamera; // ScreenSpaceCamera mode only
    float m_ScaleFactor = 1.0f;

    bool Ticks() const override { return false; }
    // Makes sure the runtime's UiPointerSystem runs, so that presses reach the elements.
    void OnEnable() override;
    void Describe(FieldVisitor& v) override
    {
        v("m_RenderMode", m_RenderMode);
        v("m_WorldCamera", m_WorldCamera);
        v("m_ScaleFactor", m_ScaleFactor);
    }

    // m_ScaleFactor, or 1 when it is not a positive finite number.
    float GetScaleFactor() const;
    // Canvas units.
    Vec2 GetSize() const;
    Rect GetRect() const { return {GetSize() * -0.5f, GetSize()}; }
    // The camera that converts screen points for this canvas: none in overlay mode.
    Camera* GetEventCamera() const;
    // Pixels from the bottom left to canvas units, and back.
    Vec2 ScreenToCanvas(Vec2 pixel) const;
    Vec2 CanvasToScreen(Vec2 point) const;
};

// The canvas a UI element belongs to: the first Canvas on the object or its ancestors, or null.
Canvas* FindCanvas(const SceneObject& object);

} // namespace vigil
