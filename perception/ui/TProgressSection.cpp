/*
 * Writes one ratio straight into each connected UI element, reformatting the percentage text only
 * when its whole number changes. The noise variant runs the same pass first, then switches one
 * more object on or off.
 */
#include "perception/ui/TProgressSection.h"

#include "platform/app/NumberFormat.h"
#include "platform/runtime/Runtime.h"
#include "platform/scene/SceneObject.h"

#include <cmath>
#include <limits>

namespace vigil
{

void TProgressSection::Refresh(float ratio, bool above)
{
    (void)above;
    // Only NaN is replaced; the range is the caller's to keep, since 1.2 would read as 120
    // percent.
    if (std::isnan(ratio))
        ratio = 0.0f;
    if (Image* fill = m_Fill.Get())
        fill->SetFillAmount(ratio);
    if (Graphic* alpha = m_Alpha.Get())
        alpha->m_Color.a = ratio;
    if (RectTransform* scale = m_Scale.Get())
        scale->GetObject().SetLocalScale({ratio, ratio, ratio});
    if (RectTransform* right = m_Right.Get())
        right->m_AnchorMax = {ratio, 1.0f};
    if (RectTransform* left = m_Left.Get())
        left->m_AnchorMin = {ratio, 0.0f};
    if (RectTransform* top = m_Top.Get())
        top->m_AnchorMax = {1.0f, ratio};
    if (RectTransform* bottom = m_Bottom.Get())
        bottom->m_AnchorMin = {0.0f, ratio};
    if (Text* percent = m_Percent.Get())
    {
        const double hundredths = std::nearbyint(static_cast<double>(ratio) * 100.0);
        // Casting an infinite value to an integer is undefined, so it counts as 0.
        const long long whole = std::isfinite(hundredths) ? static_cast<long long>(hundredths) : 0;
        // Ratios 0.42 and 0.424 both give 42, so the second reuses the stored text.
        if (whole != m_ShownPercent || m_ShownText.empty())
        {
            Runtime* runtime = percent->GetScene().GetRuntime();
            const NumberFormat invariant;
            const NumberFormat& numbers = runtime != nullptr ? runtime->Service<NumberFormat>() : invariant;
            numbers.FormatTo(static_cast<double>(whole), "N0", m_ShownText);
            m_ShownPercent = whole;
        }
        // Compared separately from the number, so a label changed elsewhere gets its text back.
        if (percent->m_Text != m_ShownText)
            percent->m_Text = m_ShownText;
    }
}

void ProgressNoise::Refresh(float ratio, bool above)
{
    TProgressSection::Refresh(ratio, above);
    // A NaN ratio fails this comparison, which hides the object.
    if (SceneObject* audible = m_ActiveIfAudible.Get())
        audible->SetActiveQuietly(above && ratio > std::numeric_limits<float>::min());
}

} // namespace vigil
