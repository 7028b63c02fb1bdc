#pragma once
// The index of active scent markers of a runtime, through which smell finds the markers around a
// nose. Markers insert themselves when their object becomes active and remove themselves when it
// becomes inactive (see SpatialHash).
#include "platform/runtime/SpatialHash.h"

namespace vigil
{

class Scent;
using SpatialHashScent = SpatialHash<Scent>;

} // namespace vigil
