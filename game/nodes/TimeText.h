#pragma once
// Seconds as the timers show them: "hh:mm:ss:fff", hours within the day.
#include <string>

namespace vigil::game
{

// The largest number of seconds a time text stands for (about 29,227 years); beyond it, or for a
// value that is not a number, there is no text.
inline constexpr double MAX_TIME_SECONDS = 922337203685.0;

// `seconds` rounded to the nearest millisecond (halves away from zero) as "hh:mm:ss:fff": hours
// within the day (whole days dropped), two-digit minutes and seconds, three-digit milliseconds, no
// sign (-5 gives "00:00:05:000"). False, and `out` untouched, for NaN, infinities and magnitudes
// above MAX_TIME_SECONDS.
bool FormatTimeText(double seconds, std::string& out);

} // namespace vigil::game
