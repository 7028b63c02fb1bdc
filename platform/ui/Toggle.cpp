/*
 * Changes a switch's state and reports only real changes.
 */
#include "platform/ui/Toggle.h"

#include "platform/runtime/Trace.h"
#include "platform/scene/SceneObject.h"

namespace vigil
{

void Toggle::SetIsOn(bool on)
{
    if (on == m_IsOn)
        return;
    // Stored before the listeners run, so one that sets the same value again returns at once.
    m_IsOn = on;
    if (Trace* t = Tracing(GetRuntime()))
        t->Record(&GetObject(), TraceEvents::Toggle, {{TraceEvents::Toggle.on, on}});
    m_OnValueChanged.Invoke(on);
}

} // namespace vigil
