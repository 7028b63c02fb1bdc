#pragma once
// A ratio from 0 to 1 shown through whichever UI elements the designer connected: a fill, an alpha,
// a scale, a rectangle that grows to one side, a percentage text. Unconnected elements are skipped.
// The HUD's indicator items and meters each hold one per thing they show.
#include "platform/scene/Fields.h"
#include "platform/scene/Ref.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

#include <climits>
#include <string>

namespace vigil
{

class TProgressSection : public Describable
{
public:
    Ref<Image> m_Fill;          // fill amount = ratio
    Ref<Graphic> m_Alpha;       // colour's alpha = ratio, red, green and blue kept
    Ref<RectTransform> m_Scale; // local scale = (ratio, ratio, ratio)
    Ref<RectTransform> m_Right; // anchor maximum = (ratio, 1): grows to the right
    Ref<RectTransform> m_Left;  // anchor minimum = (ratio, 0)
    Ref<RectTransform> m_Top;   // anchor maximum = (1, ratio): grows upwards
    Ref<RectTransform> m_Bottom; // anchor minimum = (0, ratio)
    Ref<Text> m_Percent;        // ratio x 100, whole, in the runtime's number culture ("N0")

    ~TProgressSection() override = default;

    void Describe(FieldVisitor& v) override
    {
        v("m_Fill", m_Fill);
        v("m_Alpha", m_Alpha);
        v("m_Scale", m_Scale);
        v("m_Right", m_Right);
        v("m_Left", m_Left);
        v("m_Top", m_Top);
        v("m_Bottom", m_Bottom);
        v("m_Percent", m_Percent);
    }

    // `above` is for subclasses; the base ignores it. A ratio that is not a number shows as 0. The
    // percentage is rounded half to even (0.125 shows 12).
    virtual void Refresh(float ratio, bool above);

protected:
    // Only the subclasses are made.
    TProgressSection() = default;
    TProgressSection(const TProgressSection&) = default;
    TProgressSection& operator=(const TProgressSection&) = default;

private:
    // The percentage last formatted and its text, so that an unchanged value formats nothing. A
    // change of the number culture shows from the next new value on.
    long long m_ShownPercent = LLONG_MIN;
    std::string m_ShownText;
};

// Shows an indicator item's awareness level.
class ProgressAwareness final : public TProgressSection
{
};

// The stimulus meters' sections.
class ProgressAmbient final : public TProgressSection
{
};

class ProgressLuminance final : public TProgressSection
{
};

class ProgressSmell final : public TProgressSection
{
};

// The noise meter's section: also shows m_ActiveIfAudible while the loudest noise is heard over the
// din (`above`) and is not zero.
class ProgressNoise final : public TProgressSection
{
public:
    Ref<SceneObject> m_ActiveIfAudible;

    void Describe(FieldVisitor& v) override
    {
        TProgressSection::Describe(v);
        v("m_ActiveIfAudible", m_ActiveIfAudible);
    }
    void Refresh(float ratio, bool above) override;
};

} // namespace vigil
