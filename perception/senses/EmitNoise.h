#pragma once
// Emitting a noise: every enabled perception within `radius` of `position` that has an enabled
// hearing sensor is offered the noise at its full intensity (intensity does not fall with distance
// inside the radius), in the order the perception index returns them. The emitter's own perception
// is offered it like any other. Scripts ("Emit Noise") and tampered evidence both emit through here.
#include "platform/math/Vec3.h"

#include <string>
#include <vector>

namespace vigil
{

class Perception;
class Runtime;
class SceneObject;
class StimulusNoise;

// `results` is the caller's reused list for the perceptions found; it is emptied first. `source`,
// when given, names the emitter in the trace.
void EmitNoise(Runtime& runtime, const StimulusNoise& noise, std::vector<Perception*>& results,
               const SceneObject* source = nullptr);
// The same with a result list of the runtime's HearManager.
void EmitNoise(Runtime& runtime, const StimulusNoise& noise, const SceneObject* source = nullptr);
void EmitNoise(Runtime& runtime, std::string tag, Vec3 position, float radius, float intensity,
               const SceneObject* source = nullptr);

} // namespace vigil
