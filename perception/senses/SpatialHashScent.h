#pragma once
// The index of active scent markers of a runtime, through which smell finds the markers around a
// nose. Markers insert themselves when their object becomes active and remove themselves when it
// becomes inactive. It is created on first use and dropped when play begins.
#include "platform/math/Vec3.h"
#include "platform/runtime/SpatialIndex.h"

#include <vector>

namespace vigil
{

class Runtime;
class Scent;

class SpatialHashScent
{
public:
    static void Insert(Runtime& runtime, Scent* entry);
    // Never creates the index: removing from an index that is gone is nothing to do.
    static void Remove(Runtime& runtime, Scent* entry);
    // Empties `results`, then fills it with the markers whose object is at most `radius` from
    // `point`, leaving out `except`, in the order they became active.
    static void Find(Runtime& runtime, Vec3 point, float radius, std::vector<Scent*>& results,
                     const Scent* except = nullptr);
    // The index itself, created when absent.
    static SpatialIndex<Scent>& Value(Runtime& runtime);
    // Whether the index exists yet (without creating it).
    static bool Exists(Runtime& runtime);
};

} // namespace vigil
