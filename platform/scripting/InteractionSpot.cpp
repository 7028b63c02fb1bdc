/*
 * Switches a spot on or off. The flag is stored before the trace and the event, so a listener that
 * reads it sees the new state.
 */
#include "platform/scripting/InteractionSpot.h"

#include "platform/runtime/Runtime.h"
#include "platform/runtime/Trace.h"

namespace vigil
{

void InteractionSpot::SetSpotActive(bool active)
{
    if (active == m_Active)
        return;
    m_Active = active;
    if (Trace* trace = Tracing(GetRuntime()))
        trace->Record(&GetObject(), TraceEvents::Spot, {{TraceEvents::Spot.active, active}});
    (active ? EventOnActivate : EventOnDeactivate).Raise();
}

} // namespace vigil
