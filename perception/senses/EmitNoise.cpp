/*
 * Delivers a noise to its listeners. The shorter overloads build the stimulus or borrow a result
 * list and end in the first one, which notes the gizmo, records the trace and then lets
 * ForEachListener offer the noise to each hearing sensor. Recording comes before delivery, so the
 * emission stands in the trace ahead of anything the listeners record in response.
 */
#include "perception/senses/EmitNoise.h"

#include "perception/senses/HearManager.h"
#include "platform/runtime/Runtime.h"
#include "platform/runtime/Trace.h"

namespace vigil
{

void EmitNoise(Runtime& runtime, const StimulusNoise& noise, std::vector<Perception*>& results, const SceneObject* source)
{
    HearManager& manager = runtime.Service<HearManager>();
    manager.AddGizmoNoise(noise.Position(), noise.Radius());
    // The field values, with their copy of the tag, are built only when there is a trace to take
    // them.
    if (Trace* trace = Tracing(runtime))
    {
        const Vec3 p = noise.Position();
        trace->Record(source, TraceEvents::EmitNoise,
                      {{TraceEvents::EmitNoise.tag, noise.Tag()},
                       {TraceEvents::EmitNoise.intensity, static_cast<double>(noise.Intensity())},
                       {TraceEvents::EmitNoise.radius, static_cast<double>(noise.Radius())},
                       {TraceEvents::EmitNoise.x, static_cast<double>(p.x)},
                       {TraceEvents::EmitNoise.y, static_cast<double>(p.y)},
                       {TraceEvents::EmitNoise.z, static_cast<double>(p.z)}});
    }
    ForEachListener(runtime, noise.Position(), noise.Radius(), results,
                    [&](Perception&, SensorHear& hear) { hear.OnReceiveNoise(noise); });
}

void EmitNoise(Runtime& runtime, const StimulusNoise& noise, const SceneObject* source)
{
    HearManager& manager = runtime.Service<HearManager>();
    // The borrowed list is walked while the listeners react, so it must stay acquired until
    // delivery has ended and must not be used after the release.
    std::vector<Perception*>& results = manager.AcquireResults();
    EmitNoise(runtime, noise, results, source);
    manager.ReleaseResults();
}

void EmitNoise(Runtime& runtime, std::string tag, Vec3 position, float radius, float intensity, const SceneObject* source)
{
    EmitNoise(runtime, StimulusNoise(std::move(tag), position, radius, intensity), source);
}

} // namespace vigil
