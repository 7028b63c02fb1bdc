#include "perception/core/Tracker.h"

#include "perception/core/Perception.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vigil
{

void Tracker::SetAwareness(float value)
{
    if (std::isnan(value))
        return; // a broken reading (0 / 0 in a source) must not poison the level for good
    value = std::clamp(value, 0.0f, 1.0f);
    if (std::fabs(value - m_Awareness) < std::numeric_limits<float>::denorm_min())
        return;
    if (value > m_Awareness)
        m_LastIncreaseTime = m_Perception->Time();
    const float old = m_Awareness;
    m_Awareness = value;
    if (m_Tracked)
        m_Perception->OnTrackerLevel(*this, old, value); // listeners may untrack this very tracker
}

void Tracker::Update()
{
    // Nothing is left to forget at 0, and an Aware target that can never be forgotten is held for
    // good: neither needs the settings read.
    if (m_Awareness <= 0.0f || (m_Awareness > AWARE_STAGE_AWARE && !m_Perception->m_CanForget))
        return;
    const float delay = m_Awareness > AWARE_STAGE_AWARE
                            ? std::max(m_Perception->ForgetDelay(), m_Perception->AwareDuration())
                            : m_Perception->ForgetDelay();
    if (!(m_Perception->Time() > m_LastIncreaseTime + delay))
        return;
    SetAwareness(m_Awareness - m_Perception->DeltaTime() * m_Perception->ForgetSpeed());
}

} // namespace vigil
