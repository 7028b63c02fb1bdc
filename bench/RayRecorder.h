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
    struct Ray
    {
        Vec3 origin;
        Vec3 direction; // unit
        float maxDistance;
        std::uint32_t mask;
        TriggerQuery triggers;
        bool all; // RaycastAll rather than the nearest hit
    };

    explicit RayRecorder(PhysicsQuery& world) : m_World(world) {}

    std::vector<Ray> rays;
    std::size_t overlaps = 0;

protected:
    int DoRaycastAll(Vec3 origin, Vec3 direction, float maxDistance, RaycastHit* hits, int capacity, std::uint32_t mask,
                     TriggerQuery triggers) override
    {
        rays.push_back({origin, direction, maxDistance, mask, triggers, true});
        return m_World.RaycastAll(origin, direction, maxDistance, hits, capacity, mask, triggers);
    }
    bool DoRaycast(Vec3 origin, Vec3 direction, float maxDistance, RaycastHit* hit, std::uint32_t mask,
                   TriggerQuery triggers) override
    {
        rays.push_back({origin, direction, maxDistance, mask, triggers, false});
        return m_World.Raycast(origin, direction, maxDistance, hit, mask, triggers);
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
