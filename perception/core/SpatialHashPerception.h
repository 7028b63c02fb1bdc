#pragma once
// The index of enabled perceptions of a runtime, through which emitters (noise, evidence, the HUD)
// find the perceptions near a point (see SpatialHash).
#include "platform/runtime/SpatialHash.h"

namespace vigil
{

class Perception;
using SpatialHashPerception = SpatialHash<Perception>;

} // namespace vigil
