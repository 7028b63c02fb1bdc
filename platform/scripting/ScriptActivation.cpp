/*
 * Switches an object's own active flag for scripts and records the change when a runtime is
 * tracing; setting the same value again does nothing.
 */
#include "platform/scripting/ScriptActivation.h"

#include "platform/runtime/Trace.h"

namespace vigil
{

void ScriptSetActive(const ScriptArgs& args, SceneObject& object, bool active)
{
    if (object.IsActiveSelf() == active)
        return;
    object.SetActive(active);
    if (Runtime* runtime = args.GetRuntime())
        if (Trace* trace = Tracing(*runtime))
            trace->Record(&object, TraceEvents::ActiveChange, {{TraceEvents::ActiveChange.active, active}});
}

} // namespace vigil
