/*
 * Keeps one index of Scent markers per runtime and routes insertion, removal and radius searches
 * to it. Insertion and searching make the index on demand, while removal leaves a runtime without
 * one as it is.
 */
#include "perception/senses/SpatialHashScent.h"

#include "perception/senses/Scent.h"
#include "platform/runtime/Runtime.h"

#include <memory>

namespace vigil
{

namespace
{
// The runtime service that holds the index; Runtime::BeginPlay drops it with every other service.
struct ScentIndexHolder
{
    std::unique_ptr<SpatialIndex<Scent>> value;
};
} // namespace

SpatialIndex<Scent>& SpatialHashScent::Value(Runtime& runtime)
{
    auto& holder = runtime.Service<ScentIndexHolder>();
    // The holder can exist before its index does, so Exists tests both pointers and this line
    // fills the second.
    if (!holder.value)
        holder.value = std::make_unique<SpatialIndex<Scent>>();
    return *holder.value;
}

bool SpatialHashScent::Exists(Runtime& runtime)
{
    const auto* holder = runtime.GetServices().Find<ScentIndexHolder>();
    return holder != nullptr && holder->value != nullptr;
}

void SpatialHashScent::Insert(Runtime& runtime, Scent* entry) { Value(runtime).Insert(entry); }

void SpatialHashScent::Remove(Runtime& runtime, Scent* entry)
{
    // A marker may leave after its runtime dropped the index; asking first keeps that removal from
    // making an empty one.
    if (Exists(runtime))
        Value(runtime).Remove(entry);
}

void SpatialHashScent::Find(Runtime& runtime, Vec3 point, float radius, std::vector<Scent*>& results,
                            const Scent* except)
{
    Value(runtime).Find(point, radius, results, except);
}

} // namespace vigil
