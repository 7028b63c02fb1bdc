#pragma once
// The index of enabled perceptions of a runtime, through which emitters (noise, evidence, the HUD)
// find the perceptions near a point. It is created on first use and dropped when play begins.
#include "platform/math/Vec3.h"
#include "platform/runtime/SpatialIndex.h"

#include <memory>
#include <vector>

namespace vigil
{

class Perception;
class Runtime;

class SpatialHashPerception
{
public:
    static void Insert(Runtime& runtime, Perception* entry);
    static void Remove(Runtime& runtime, Perception* entry);
    // Empties `results`, then fills it with the perceptions whose object is at most `radius` from
    // `point`, leaving out `except`.
    static void Find(Runtime& runtime, Vec3 point, float radius, std::vector<Perception*>& results,
                     const Perception* except = nullptr);
    // The index itself, created when absent.
    static SpatialIndex<Perception>& Value(Runtime& runtime);
    // Whether the index exists yet (without creating it).
    static bool Exists(Runtime& runtime);
};

} // namespace vigil
