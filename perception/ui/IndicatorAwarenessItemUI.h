#pragma once
// One awareness indicator on the HUD: the marker of one enemy, placed and refreshed every frame by
// IndicatorAwarenessUI. It tints, fades, turns and shows its connected parts by the enemy's
// awareness of the target; parts left unconnected are skipped.
#include "perception/ui/TProgressSection.h"
#include "platform/math/Rgba.h"
#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"

namespace vigil
{

class IndicatorAwarenessItemUI final : public Component
{
public:
    // m_ActiveIfNotZero, once shown, stays shown while the level is above SMALL_EPSILON; once
    // hidden, it is shown again only above BIG_EPSILON, so a level hovering near zero does not flicker.
    static constexpr float SMALL_EPSILON = 0.001f;
    static constexpr float BIG_EPSILON = 0.01f;

    Ref<Graphic> m_Color;                // tinted with the stage colour
    Ref<CanvasGroup> m_Opacity;          // alpha = the level
    Ref<SceneObject> m_ActiveIfNotZero;  // shown while the level is above zero, with hysteresis
    Ref<SceneObject> m_ActiveIfSuspicious;
    Ref<SceneObject> m_ActiveIfAlert;
    Ref<SceneObject> m_ActiveIfAware;
    Ref<SceneObject> m_ActiveIfOnscreen;  // shown while the item lies wholly inside the content area
    Ref<SceneObject> m_ActiveIfOffscreen; // shown while it does not
    Ref<RectTransform> m_RotateTo;        // turned about its z axis to point at the enemy
    ProgressAwareness m_Awareness;        // shows the level
    float m_PreviousAwareness = 0.0f;     // the level shown at the last refresh

    IndicatorAwarenessItemUI() = default;
    // A copy (a new item from the template) has shown nothing yet.
    IndicatorAwarenessItemUI(const IndicatorAwarenessItemUI& other);

    bool Ticks() const override { return false; }
    void Describe(FieldVisitor& v) override
    {
        v("m_Color", m_Color);
        v("m_Opacity", m_Opacity);
        v("m_ActiveIfNotZero", m_ActiveIfNotZero);
        v("m_ActiveIfSuspicious", m_ActiveIfSuspicious);
        v("m_ActiveIfAlert", m_ActiveIfAlert);
        v("m_ActiveIfAware", m_ActiveIfAware);
        v("m_ActiveIfOnscreen", m_ActiveIfOnscreen);
        v("m_ActiveIfOffscreen", m_ActiveIfOffscreen);
        v("m_RotateTo", m_RotateTo);
        v("m_Awareness", m_Awareness);
    }

    // `rotation` in degrees about the z axis, counter-clockwise seen on the screen.
    void Refresh(float awareness, Rgba color, bool onScreen, float rotation);
};

} // namespace vigil
