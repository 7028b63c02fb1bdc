#pragma once
// A picture element; its fill amount shows a part of it (a bar, a ring) for progress displays.
#include "platform/ui/Graphic.h"

namespace vigil
{

class Image final : public Graphic
{
public:
    void Describe(FieldVisitor& v) override
    {
        Graphic::Describe(v);
        v("m_FillAmount", m_FillAmount);
    }

    // 0 to 1: a value outside is clamped, NaN counts as 0.
    float GetFillAmount() const;
    void SetFillAmount(float amount);

private:
    float m_FillAmount = 1.0f;
};

} // namespace vigil
