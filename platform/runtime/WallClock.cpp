/*
 * Simulated time is an anchor pair, an epoch second and the unscaled time it was set at; reads add
 * the unscaled time elapsed since, while real mode ignores the pair.
 */
#include "platform/runtime/WallClock.h"

#include "platform/runtime/Runtime.h"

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
    // Floor, as a bare cast rounds toward zero: -0.5 must give -1, not 0.
    return static_cast<std::int64_t>(std::floor(Now()));
}

void WallClock::UseSimulatedClock(std::optional<double> epochSeconds)
{
    m_Simulated = true;
    // Any explicit start, even a non-finite one replaced by the default, stops later level starts
    // from moving the clock.
    m_FollowsLevel = !epochSeconds;
    const double start = epochSeconds.value_or(m_LevelStart.value_or(DEFAULT_SIMULATED_START));
    m_Base = std::isfinite(start) ? start : DEFAULT_SIMULATED_START;
    m_BaseUnscaled = Unscaled();
}

void WallClock::SetLevelStart(double epochSeconds)
{
    if (!std::isfinite(epochSeconds))
        return;
    // Stored in real mode too, for a later UseSimulatedClock.
    m_LevelStart = epochSeconds;
    if (m_Simulated && m_FollowsLevel)
        Set(epochSeconds);
}

bool WallClock::Set(double epochSeconds)
{
    if (!m_Simulated || !std::isfinite(epochSeconds))
        return false;
    m_Base = epochSeconds;
    m_BaseUnscaled = Unscaled();
    return true;
}

} // namespace vigil
