#pragma once
// A float that follows a target with critically damped smoothing: it accelerates toward the target,
// slows down as it arrives and never overshoots it. Good for camera distances, meters and alpha
// values that chase a changing goal. Frame-rate independent to within a small fraction.
#include "platform/scene/Fields.h"

#include <limits>

namespace vigil
{

class SmoothedFloat : public Describable
{
public:
    // Roughly the seconds to reach the target; values below 0.0001 s act as 0.0001 s.
    float m_SmoothTime = 0.1f;
    // Units per second; infinity (or a negative value) is no limit.
    float m_MaxSpeed = std::numeric_limits<float>::infinity();

    SmoothedFloat() = default;
    explicit SmoothedFloat(float value, float smoothTime = 0.1f,
                           float maxSpeed = std::numeric_limits<float>::infinity())
        : m_SmoothTime(smoothTime), m_MaxSpeed(maxSpeed), m_Value(value)
    {
    }

    // Moves toward `target` over `deltaTime` seconds and returns the new value. A delta of 0 or less
    // (or NaN) changes nothing.
    float Update(float target, float deltaTime);
    // Jumps to `value` at rest.
    void Reset(float value);

    float GetValue() const { return m_Value; }
    // Units per second.
    float GetVelocity() const { return m_Velocity; }

    void Describe(FieldVisitor& v) override
    {
        v("m_SmoothTime", m_SmoothTime);
        v("m_MaxSpeed", m_MaxSpeed);
    }

private:
    float m_Value = 0.0f;
    float m_Velocity = 0.0f;
};

} // namespace vigil
