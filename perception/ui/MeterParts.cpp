/*
 * Turns the meters' continuously moving ratios into sparse trace events.
 */
#include "perception/ui/MeterParts.h"

#include "platform/runtime/Trace.h"

namespace vigil
{

void MeterReport::Offer(Runtime& runtime, const SceneObject& object, std::string_view section, float ratio)
{
    Trace* trace = Tracing(runtime);
    if (trace == nullptr)
        return;
    // Comparing whole hundredths filters out smoothing jitter: 0.501 to 0.504 stays at 50 and
    // records nothing, while 0.506 gives 51 and is recorded.
    const auto hundredths = static_cast<std::int64_t>(std::lround(static_cast<double>(ratio) * 100.0));
    if (hundredths == m_Reported)
        return;
    m_Reported = hundredths;
    trace->Record(&object, TraceEvents::MeterChange,
                  {{TraceEvents::MeterChange.section, std::string(section)},
                   {TraceEvents::MeterChange.ratio, static_cast<double>(hundredths) / 100.0}});
}

} // namespace vigil
