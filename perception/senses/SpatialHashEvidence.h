#pragma once
// The index of enabled evidence of a runtime, through which sight finds the evidence near an eye.
// It is created on first use and dropped when play begins.
#include "platform/math/Vec3.h"
#include "platform/runtime/SpatialIndex.h"

#include <vector>

namespace vigil
{

class Evidence;
class Runtime;

class SpatialHashEvidence
{
public:
    static void Insert(Runtime& runtime, Evidence* entry);
    static void Remove(Runtime& runtime, Evidence* entry);
    // Empties `results`, then fills it with the evidence whose object is at most `radius` from `point`,
    // leaving out `except`, in the order the evidence was enabled.
    static void Find(Runtime& runtime, Vec3 point, float radius, std::vector<Evidence*>& results,
                     const Evidence* except = nullptr);
    static SpatialIndex<Evidence>& Value(Runtime& runtime);
    static bool Exists(Runtime& runtime);
};

} // namespace vigil
