/*
 * Shows one awareness level on an item's connected parts. Refresh looks each part up through its
 * reference every time and passes over those that yield null. The stage objects are switched
 * together from a single stage computed for the level.
 */
#include "perception/ui/IndicatorAwarenessItemUI.h"

#include "perception/core/AwareStage.h"
#include "platform/scene/SceneObject.h"

#include <cmath>

namespace vigil
{

namespace
{
// Wraps into the range from 0 up to but excluding 360: -90 becomes 270, while NaN or infinity
// becomes 0.
float NormalizedDegrees(float degrees)
{
    if (!std::isfinite(degrees))
        return 0.0f;
    float d = std::fmod(degrees, 360.0f);
    if (d < 0.0f)
        d += 360.0f;
    // A tiny negative such as -0.000001 rounds to exactly 360 after the addition, which would fall
    // outside the range.
    return d >= 360.0f ? 0.0f : d;
}

void Show(const Ref<SceneObject>& part, bool shown)
{
    if (SceneObject* object = part.Get())
        object->SetActiveQuietly(shown);
}
} // namespace

// m_PreviousAwareness is not copied and starts at 0; a new field needs an entry here to be copied.
IndicatorAwarenessItemUI::IndicatorAwarenessItemUI(const IndicatorAwarenessItemUI& other)
    : Component(other), m_Color(other.m_Color), m_Opacity(other.m_Opacity), m_ActiveIfNotZero(other.m_ActiveIfNotZero),
      m_ActiveIfSuspicious(other.m_ActiveIfSuspicious), m_ActiveIfAlert(other.m_ActiveIfAlert),
      m_ActiveIfAware(other.m_ActiveIfAware), m_ActiveIfOnscreen(other.m_ActiveIfOnscreen),
      m_ActiveIfOffscreen(other.m_ActiveIfOffscreen), m_RotateTo(other.m_RotateTo), m_Awareness(other.m_Awareness)
{
}

void IndicatorAwarenessItemUI::Refresh(float awareness, Rgba color, bool onScreen, float rotation)
{
    if (Graphic* graphic = m_Color.Get())
        graphic->m_Color = color;
    if (CanvasGroup* group = m_Opacity.Get())
        group->m_Alpha = awareness;
    if (RectTransform* arrow = m_RotateTo.Get())
    {
        SceneObject& object = arrow->GetObject();
        const Vec3 angles = object.GetLocalEulerAngles();
        object.SetLocalEulerAngles({NormalizedDegrees(angles.x), NormalizedDegrees(angles.y), NormalizedDegrees(rotation)});
    }
    if (SceneObject* notZero = m_ActiveIfNotZero.Get())
    {
        // The part's own active flag is the memory: at level 0.005 a shown part stays shown and a
        // hidden one stays hidden.
        const float threshold = notZero->IsActiveSelf() ? SMALL_EPSILON : BIG_EPSILON;
        notZero->SetActiveQuietly(awareness > threshold);
    }
    const AwareStage stage = GetAwareStage(awareness);
    Show(m_ActiveIfSuspicious, stage == AwareStage::Suspicious);
    Show(m_ActiveIfAlert, stage == AwareStage::Alert);
    Show(m_ActiveIfAware, stage == AwareStage::Aware);
    Show(m_ActiveIfOnscreen, onScreen);
    Show(m_ActiveIfOffscreen, !onScreen);
    m_Awareness.Refresh(awareness, false);
    m_PreviousAwareness = awareness;
}

} // namespace vigil
