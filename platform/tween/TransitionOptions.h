#pragma once
// How a designer-configured change plays out over time: its length, curve and clock, and whether the
// script that started it waits for it.
#include "platform/math/EasingCurve.h"
#include "platform/math/MathUtil.h"
#include "platform/runtime/ClockMode.h"
#include "platform/scene/Fields.h"

namespace vigil
{

class TransitionOptions : public Describable
{
public:
    // Seconds on m_Time; 0 or less applies the change at once.
    double m_Duration = 0.0;
    EasingCurve m_Easing = EasingCurve::QuadInOut;
    ClockMode m_Time = ClockMode::GameTime;
    bool m_WaitToComplete = true;

    // Only a change that actually takes time can be waited for.
    bool WaitsToComplete() const
    {
        return m_Duration > static_cast<double>(FLOAT_EPSILON) && m_WaitToComplete;
    }

    void Describe(FieldVisitor& v) override
    {
        v("m_Duration", m_Duration);
        v("m_Easing", m_Easing);
        v("m_Time", m_Time);
        v("m_WaitToComplete", m_WaitToComplete);
    }
};

} // namespace vigil
