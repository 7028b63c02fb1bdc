#include "platform/tween/SmoothedFloat.h"

#include <algorithm>
#include <cmath>

namespace vigil
{

void SmoothedFloat::Reset(float value)
{
    m_Value = value;
    m_Velocity = 0.0f;
}

float SmoothedFloat::Update(float target, float deltaTime)
{
    if (!(deltaTime > 0.0f)) return m_Value;
    // A critically damped spring of angular frequency omega = 2 / smoothTime, integrated exactly
    // except for exp(-x), which uses its [1/(1 + x + 0.48x^2 + 0.235x^3)] approximation.
    const float smoothTime = std::max(0.0001f, m_SmoothTime);
    const float omega = 2.0f / smoothTime;
    const float x = omega * deltaTime;
    const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);

    const float goal = target;
    float change = m_Value - target;
    if (m_MaxSpeed >= 0.0f) // NaN and negative mean no limit
    {
        const float maxChange = m_MaxSpeed * smoothTime;
        change = std::clamp(change, -maxChange, maxChange);
    }
    const float limitedTarget = m_Value - change;

    const float temp = (m_Velocity + omega * change) * deltaTime;
    m_Velocity = (m_Velocity - omega * temp) * decay;
    float next = limitedTarget + (change + temp) * decay;

    // Never pass the goal: land on it at rest instead.
    if ((goal - m_Value > 0.0f) == (next > goal))
    {
        next = goal;
        m_Velocity = 0.0f;
    }
    m_Value = next;
    return next;
}

} // namespace vigil
