/*
 * Keeps one index of Evidence entries per runtime and routes insertion, removal and radius
 * searches to it. The index is made when first needed, not when the runtime starts.
 */
#include "perception/senses/SpatialHashEvidence.h"

#include "perception/senses/Evidence.h"
#include "platform/runtime/Runtime.h"

#include <memory>

namespace vigil
{

namespace
{
// The runtime service that holds the index; Runtime::BeginPlay drops it with every other service.
struct EvidenceIndexHolder
{
    std::unique_ptr<SpatialIndex<Evidence>> value;
};
} // namespace

SpatialIndex<Evidence>& SpatialHashEvidence::Value(Runtime& runtime)
{
    auto& holder = runtime.Service<EvidenceIndexHolder>();
    // A new holder has a null pointer, so the first call makes the index and later calls return
    // that same one.
    if (!holder.value)
        holder.value = std::make_unique<SpatialIndex<Evidence>>();
    return *holder.value;
}

bool SpatialHashEvidence::Exists(Runtime& runtime)
{
    const auto* holder = runtime.GetServices().Find<EvidenceIndexHolder>();
    return holder != nullptr && holder->value != nullptr;
}

void SpatialHashEvidence::Insert(Runtime& runtime, Evidence* entry) { Value(runtime).Insert(entry); }

void SpatialHashEvidence::Remove(Runtime& runtime, Evidence* entry)
{
    // Value would make an index just to remove from it; without one there is nothing to remove, as
    // after the services were dropped.
    if (Exists(runtime))
        Value(runtime).Remove(entry);
}

void SpatialHashEvidence::Find(Runtime& runtime, Vec3 point, float radius, std::vector<Evidence*>& results,
                               const Evidence* except)
{
    Value(runtime).Find(point, radius, results, except);
}

} // namespace vigil
