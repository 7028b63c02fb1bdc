#pragma once
// The index of enabled evidence of a runtime, through which sight finds the evidence near an eye
// (see SpatialHash).
#include "platform/runtime/SpatialHash.h"

namespace vigil
{

class Evidence;
using SpatialHashEvidence = SpatialHash<Evidence>;

} // namespace vigil
