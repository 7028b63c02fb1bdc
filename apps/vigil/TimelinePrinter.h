#pragma once
// Turns trace entries into the readable timeline (one line per event) and JSON Lines.
#include "platform/runtime/Trace.h"

#include <iosfwd>
#include <string>
#include <string_view>

namespace vigil::cli
{

// Text from a level as the terminal should see it: control characters written as escapes ("\\n",
// "\\x1b"), so that it forges no line and drives no terminal; UTF-8 text as it is.
std::string PrintableText(std::string_view text);
// "   1.250  Guard            EventChangeAwarenessStage  target=Player stage=Suspicious"
std::string FormatTimelineLine(const TraceEntry& entry);
// {"t":1.25,"frame":75,"object":"Guard","event":"EventChangeAwarenessStage","target":"Player",...}
std::string FormatJsonLine(const TraceEntry& entry);

} // namespace vigil::cli
