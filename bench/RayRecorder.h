#pragma once
// A PhysicsQuery backend that passes every query on to another one (the runtime's physics world)
// and writes down what was asked: the rays with all their settings, and how many sphere overlaps.
// Install it with Physics::SetBackend for the frames to record. It keeps the default answer of
// PrepareConcurrentQueries (false), so whatever it records was asked from one thread.
#include "platform/physics/PhysicsQuery.h"

#include <cstddef>
#include <vector>

namespace vigil::bench
{

class RayRecorder final : public PhysicsQuery
{
public:
    enum class Kind
    {
        All,     // RaycastAll
        Nearest, // Raycast
        Any,     // RaycastAny (the filter is the caller's and is not kept)
    };
    struct Ray
    {
        Vec3 origin;
        Vec3 direction; // unit
        float maxDistance;
        std::uint32_t mask;
        TriggerQuery triggers;
        Kind kind;
    };

    explicit RayRecorder(PhysicsQuery& world) : m_World(world) {}

    std::vector<Ray> rays;
    std::size_t overlaps = 0;

protected:
    int DoRaycastAll(Vec3 origin, Vec3 direction, float maxDistance, RaycastHit* hits, int capacity, std::uint32_t mask,
                     TriggerQuery triggers) override
    {
        rays.push_back({origin, direction, maxDistance, mask, triggers, Kind::All});
        return m_World.RaycastAll(origin, direction, maxDistance, hits, capacity, mask, triggers);
    }
    bool DoRaycast(Vec3 origin, Vec3 direction, float maxDistance, RaycastHit* hit, std::uint32_t mask,
                   TriggerQuery triggers) override
    {
        rays.push_back({origin, direction, maxDistance, mask, triggers, Kind::Nearest});
        return m_World.Raycast(origin, direction, maxDistance, hit, mask, triggers);
    }
    bool DoRaycastAny(Vec3 origin, Vec3 direction, float maxDistance, HitFilter accept, std::uint32_t mask,
                      TriggerQuery triggers) override
    {
        rays.push_back({origin, direction, maxDistance, mask, triggers, Kind::Any});
        return m_World.RaycastAny(origin, direction, maxDistance, accept, mask, triggers);
    }
    int DoOverlapSphere(Vec3 center, float radius, Collider** results, int capacity, std::uint32_t mask,
                        TriggerQuery triggers) override
    {
        ++overlaps;
        return m_World.OverlapSphere(center, radius, results, capacity, mask, triggers);
    }

private:
    PhysicsQuery& m_World;
};

} // namespace vigil::bench
