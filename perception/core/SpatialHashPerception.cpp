/*
 * Keeps one index of perceptions per runtime, inside a runtime service. Insert, Remove and Find
 * reach it through Value, which builds an empty index when there is none yet; Exists only looks
 * and builds nothing.
 */
#include "perception/core/SpatialHashPerception.h"

#include "perception/core/Perception.h"
#include "platform/runtime/Runtime.h"

namespace vigil
{

namespace
{
// The runtime service that holds the index; Runtime::BeginPlay drops it with every other service.
struct PerceptionIndexHolder
{
    std::unique_ptr<SpatialIndex<Perception>> value;
};
} // namespace

// Don't keep the returned reference across Runtime::BeginPlay: the index goes with its holder, and
// the next call here builds a new, empty one.
SpatialIndex<Perception>& SpatialHashPerception::Value(Runtime& runtime)
{
    auto& holder = runtime.Service<PerceptionIndexHolder>();
    if (!holder.value)
        holder.value = std::make_unique<SpatialIndex<Perception>>();
    return *holder.value;
}

bool SpatialHashPerception::Exists(Runtime& runtime)
{
    const auto* holder = runtime.GetServices().Find<PerceptionIndexHolder>();
    return holder != nullptr && holder->value != nullptr;
}

void SpatialHashPerception::Insert(Runtime& runtime, Perception* entry) { Value(runtime).Insert(entry); }

void SpatialHashPerception::Remove(Runtime& runtime, Perception* entry) { Value(runtime).Remove(entry); }

void SpatialHashPerception::Find(Runtime& runtime, Vec3 point, float radius, std::vector<Perception*>& results,
                                 const Perception* except)
{
    Value(runtime).Find(point, radius, results, except);
}

} // namespace vigil
