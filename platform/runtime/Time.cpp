/*
 * Guards the two settable clock values: a refused one returns false and leaves the value in force
 * unchanged.
 */
#include "platform/runtime/Time.h"

#include <cmath>

namespace vigil
{

bool Time::SetTimeScale(double scale)
{
    if (!std::isfinite(scale) || scale < 0.0)
        return false;
    m_TimeScale = scale;
    return true;
}

bool Time::SetFixedDeltaTime(double seconds)
{
    if (!std::isfinite(seconds) || seconds <= 0.0)
        return false;
    m_FixedDelta = seconds;
    return true;
}

} // namespace vigil
