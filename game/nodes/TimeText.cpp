/*
 * Turns seconds into clock text by rounding once to whole milliseconds and splitting that integer.
 */
#include "game/nodes/TimeText.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

namespace vigil::game
{

bool FormatTimeText(double seconds, std::string& out)
{
    if (!std::isfinite(seconds) || std::fabs(seconds) > MAX_TIME_SECONDS)
        return false;
    // Rounding before the split lets carries through: 59.9996 becomes 60000 ms, "00:01:00:000".
    const auto millis = static_cast<std::int64_t>(std::llround(std::fabs(seconds) * 1000.0));
    const std::int64_t ms = millis % 1000;
    const std::int64_t totalSeconds = millis / 1000;
    const std::int64_t s = totalSeconds % 60;
    const std::int64_t m = (totalSeconds / 60) % 60;
    // 90000 seconds are 25 hours, shown as 01.
    const std::int64_t h = (totalSeconds / 3600) % 24;
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%02d:%02d:%02d:%03d", static_cast<int>(h), static_cast<int>(m),
                  static_cast<int>(s), static_cast<int>(ms));
    out = buffer;
    return true;
}

} // namespace vigil::game
