#pragma once
// A runtime's index of the enabled components of one kind (a SpatialIndex<T> held as a runtime
// service), through which others find the components near a point: perceptions for emitters and the
// HUD, evidence for sight, scent markers for smell. It is created on first use (Insert, Find, Value)
// and dropped when play begins, with every other service; removing never creates it.
#include "platform/math/Vec3.h"
#include "platform/runtime/Runtime.h"
#include "platform/runtime/SpatialIndex.h"

#include <vector>

namespace vigil
{

template <typename T>
class SpatialHash
{
public:
    static void Insert(Runtime& runtime, T* entry) { Value(runtime).Insert(entry); }
    // Removing from an index that is gone (or never was) is nothing to do.
    static void Remove(Runtime& runtime, T* entry)
    {
        if (Holder* holder = runtime.GetServices().Find<Holder>())
            holder->index.Remove(entry);
    }
    // Empties `results`, then fills it with the entries whose object is at most `radius` from
    // `point`, leaving out `except`, in the order they were inserted.
    static void Find(Runtime& runtime, Vec3 point, float radius, std::vector<T*>& results, const T* except = nullptr)
    {
        Value(runtime).Find(point, radius, results, except);
    }
    // The index itself, created when absent.
    static SpatialIndex<T>& Value(Runtime& runtime) { return runtime.Service<Holder>().index; }
    // Whether the index exists yet (without creating it).
    static bool Exists(Runtime& runtime) { return runtime.GetServices().Find<Holder>() != nullptr; }

private:
    // The service's own kind, so that no other user of SpatialIndex<T> as a service meets this one.
    struct Holder
    {
        SpatialIndex<T> index;
    };
};

} // namespace vigil
