#include "platform/runtime/WallClock.h"

#include "platform/runtime/Runtime.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace vigil
{

double WallClock::Unscaled() const
{
    return m_Runtime.GetTime().GetUnscaledTime();
}

double WallClock::Now() const
{
    if (m_Simulated)
        return m_Base + (Unscaled() - m_BaseUnscaled);
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    return std::chrono::duration<double>(since).count();
}

std::int64_t WallClock::NowSeconds() const
{
    // A simulated clock starts within MAX_SECONDS, and no run lasts long enough to leave it by far;
    // the clamp keeps the conversion defined whatever the real clock says.
    return static_cast<std::int64_t>(std::clamp(std::floor(Now()), -MAX_SECONDS, MAX_SECONDS));
}

void WallClock::UseSimulatedClock(std::optional<double> epochSeconds)
{
    m_Simulated = true;
    m_FollowsLevel = !epochSeconds;
    const double start = epochSeconds.value_or(m_LevelStart.value_or(DEFAULT_SIMULATED_START));
    m_Base = CanHold(start) ? start : DEFAULT_SIMULATED_START;
    m_BaseUnscaled = Unscaled();
}

void WallClock::SetLevelStart(double epochSeconds)
{
    if (!CanHold(epochSeconds))
        return;
    m_LevelStart = epochSeconds;
    if (m_Simulated && m_FollowsLevel)
        Set(epochSeconds);
}

bool WallClock::Set(double epochSeconds)
{
    if (!m_Simulated || !CanHold(epochSeconds))
        return false;
    m_Base = epochSeconds;
    m_BaseUnscaled = Unscaled();
    return true;
}

} // namespace vigil
