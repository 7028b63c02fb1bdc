#pragma once
// Turns trace entries into the readable timeline (one line per event) and JSON Lines.
#include "platform/runtime/Trace.h"

#include <iosfwd>
#include <string>

namespace vigil::cli
{

// "   1.250  Guard            EventChangeAwarenessStage  target=Player stage=Suspicious"
std::string FormatTimelineLine(const TraceEntry& entry);
// {"t":1.25,"frame":75,"object":"Guard","event":"EventChangeAwarenessStage","target":"Player",...}
std::string FormatJsonLine(const TraceEntry& entry);

} // namespace vigil::cli
