#include "perception/core/Tracker.h"

#include "perception/core/Perception.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vigil
{

Tracker::Tracker(Perception& perception, SceneObject& target)
    : m_LastIncreaseTime(perception.Time()), m_Perception(&perception), m_Target(target), m_TargetId(target.GetInstanceId())
{
}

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
    // A destroyed target reads as null for listeners.
    SceneObject* target = m_Target.Get();
    if (m_Cortex != nullptr)
    {
        if ((old > 0.0f) != (value > 0.0f))
            m_Cortex->m_Raised += value > 0.0f ? 1 : -1;
        m_Cortex->OnAwarenessChangeAwareness(target, value);
    }
    EventChangeAwareness.Raise(target, value);
    const AwareStage stage = GetAwareStage(value);
    if (GetAwareStage(old) == stage)
        return;
    if (m_Cortex != nullptr) // a listener of the level may have untracked it
        m_Cortex->OnAwarenessChangeStage(target, stage);
    EventChangeStage.Raise(target, stage);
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
