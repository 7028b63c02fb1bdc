#pragma once
// Emitting a noise: every enabled perception within `radius` of `position` that has an enabled
// hearing sensor is offered the noise at its full intensity (intensity does not fall with distance
// inside the radius), in the order the perception index returns them. The emitter's own perception
// is offered it like any other. Scripts ("Emit Noise") and tampered evidence both emit through here.
#include "perception/core/Perception.h"
#include "perception/core/SpatialHashPerception.h"
#include "perception/senses/SensorHear.h"
#include "platform/math/Vec3.h"

#include <string>
#include <vector>

namespace vigil
{

// The listeners a noise at `position` reaches: calls visit(Perception&, SensorHear&) for every
// perception within `radius` that has an enabled hearing sensor, in the index's order. `results` is
// the caller's reused list. Perceptions are destroyed only between frames, so every one found is
// still there while the visits run.
template <typename Visit>
void ForEachListener(Runtime& runtime, Vec3 position, float radius, std::vector<Perception*>& results, Visit&& visit)
{
    SpatialHashPerception::Find(runtime, position, radius, results);
    for (Perception* perception : results)
        if (auto* hear = perception->GetSensor<SensorHear>())
            visit(*perception, *hear);
}

// `results` is the caller's reused list for the perceptions found; it is emptied first. `source`,
// when given, names the emitter in the trace.
void EmitNoise(Runtime& runtime, const StimulusNoise& noise, std::vector<Perception*>& results,
               const SceneObject* source = nullptr);
// The same with a result list of the runtime's HearManager.
void EmitNoise(Runtime& runtime, const StimulusNoise& noise, const SceneObject* source = nullptr);
void EmitNoise(Runtime& runtime, std::string tag, Vec3 position, float radius, float intensity,
               const SceneObject* source = nullptr);

} // namespace vigil
