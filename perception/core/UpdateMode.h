#pragma once
#include <cstdint>

namespace vigil
{

// When a sensor with timing does its work.
enum class UpdateMode : std::int32_t
{
    EveryFrame = 0, // every tick of its loop (for sight and feel, every physics step)
    Interval = 1,   // when its interval has elapsed on the perception's clock
    Manual = 2,     // only when a script calls Run
};

// Refresh timing of the HUD meters.
enum class UpdateInterval : std::int32_t
{
    EveryFrame = 0,
    Interval = 1,
};

} // namespace vigil
