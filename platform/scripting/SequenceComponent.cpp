#include "platform/scripting/SequenceComponent.h"

#include "platform/runtime/Runtime.h"
#include "platform/runtime/Trace.h"

#include <algorithm>
#include <memory>

namespace vigil
{

bool SequenceComponent::Start(const ScriptArgs& given)
{
    if (!IsActiveAndEnabled())
        return false;
    SceneObject& self = GetObject();
    SceneObject* givenSelf = given.GetSelf();
    SceneObject* givenTarget = given.GetTarget();
    const ScriptArgs args(givenSelf != nullptr ? *givenSelf : self, givenTarget != nullptr ? givenTarget : &self);
    Runtime& runtime = GetRuntime();
    if (Trace* trace = Tracing(runtime))
        trace->Record(&self, TraceEvents::SequenceRun,
                      {{TraceEvents::SequenceRun.target, TraceName(args.GetTarget())}});
    RoutineScheduler& routines = runtime.GetRoutines();
    // Runs that ended with their owner's deactivation say nothing; forget them here.
    std::erase_if(m_Running, [&routines](RoutineId id) { return !routines.IsRunning(id); });
    // Runs end before the component goes (OnDisable and OnDestroy stop them), so the handler may
    // hold it plainly. Its id is known only once Start returns (0 when the run ended at once).
    auto id = std::make_shared<RoutineId>(0);
    *id = routines.Start(Run(args), &self, [this, id] { std::erase(m_Running, *id); });
    if (*id != 0)
        m_Running.push_back(*id);
    return true;
}

void SequenceComponent::StopAll()
{
    RoutineScheduler& routines = GetRuntime().GetRoutines();
    while (!m_Running.empty())
    {
        const RoutineId id = m_Running.back();
        m_Running.pop_back();
        routines.Stop(id);
    }
}

} // namespace vigil
