#pragma once

namespace vigil
{

// Which clock a timed behaviour follows: game time stops when the time scale is 0, unscaled time never does.
enum class ClockMode
{
    GameTime,
    UnscaledTime,
};

} // namespace vigil
