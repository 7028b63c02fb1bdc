#pragma once
// The rays the input nodes cast, for the run's trace (and the picture's map): each cast that finds
// something is a RayHit from the ray's start to the point found, with the object hit and the node
// that cast it. Nothing is built when nobody traces.
#include "platform/math/Vec3.h"

#include <string_view>

namespace vigil
{
class Runtime;
class SceneObject;
} // namespace vigil

namespace vigil::game
{

void TraceRayHit(Runtime& runtime, const SceneObject* by, std::string_view node, Vec3 from, Vec3 to, const SceneObject* hit);

} // namespace vigil::game
