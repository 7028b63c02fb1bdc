#include "platform/scripting/BuiltinEvents.h"

#include "platform/runtime/Runtime.h"
#include "platform/scripting/BuiltinSources.h"
#include "platform/scripting/ScriptTrigger.h"

namespace vigil
{

void EventOnStart::OnStart(ScriptTrigger& trigger) { trigger.Execute(); }

void EventOnUpdate::OnUpdate(ScriptTrigger& trigger) { trigger.Execute(); }

EventOnInterval::EventOnInterval() : m_Interval(ConstantNumber(1.0)) {}

void EventOnInterval::OnEnabled(ScriptTrigger& trigger)
{
    const ScriptArgs args(trigger.GetObject());
    m_NextTime = trigger.GetRuntime().GetTime().Now(m_Time) + m_Interval.Get(args);
}

void EventOnInterval::OnUpdate(ScriptTrigger& trigger)
{
    // A tiny tolerance keeps frame times summed in floating point from missing a due time.
    constexpr double TOLERANCE = 1e-9;
    const double now = trigger.GetRuntime().GetTime().Now(m_Time);
    if (now + TOLERANCE < m_NextTime)
        return;
    const ScriptArgs args(trigger.GetObject());
    const double interval = m_Interval.Get(args);
    // Keep the phase when on time; after a long stall start afresh rather than fire repeatedly.
    m_NextTime += interval > 0.0 ? interval : 0.0;
    if (m_NextTime <= now + TOLERANCE)
        m_NextTime = now + (interval > 0.0 ? interval : 0.0);
    trigger.Execute();
}

} // namespace vigil
