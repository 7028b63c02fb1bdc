/*
 * The public queries check their arguments and pass them to the virtual hooks that do the search;
 * a refused argument gives 0 or false without reaching a hook. Raycasts share PrepareRay, and
 * Linecast gets the same checks by going through Raycast.
 */
#include "platform/physics/PhysicsQuery.h"

#include "platform/physics/HitBuffer.h"

#include <cmath>

namespace vigil
{

namespace
{
// A usable ray, or false: finite origin, direction that normalises, positive length.
bool PrepareRay(Vec3 origin, Vec3& direction, float maxDistance)
{
    // The negated comparison also refuses a NaN length, while infinity passes.
    if (!origin.IsFinite() || !direction.IsFinite() || !(maxDistance > 0.0f))
        return false;
    // Overwrites the caller's copy, so the hook gets a unit vector and distances count in world
    // units: (0, 0, 5) becomes (0, 0, 1).
    direction = direction.Normalized();
    return direction != Vec3::Zero();
}
} // namespace

int PhysicsQuery::RaycastAll(Vec3 origin, Vec3 direction, float maxDistance, RaycastHit* hits, int capacity,
                             std::uint32_t layerMask, TriggerQuery triggers)
{
    if (hits == nullptr || capacity <= 0 || !PrepareRay(origin, direction, maxDistance))
        return 0;
    return DoRaycastAll(origin, direction, maxDistance, hits, capacity, layerMask, triggers);
}

bool PhysicsQuery::Raycast(Vec3 origin, Vec3 direction, float maxDistance, RaycastHit* hit,
                           std::uint32_t layerMask, TriggerQuery triggers)
{
    if (!PrepareRay(origin, direction, maxDistance))
        return false;
    return DoRaycast(origin, direction, maxDistance, hit, layerMask, triggers);
}

bool PhysicsQuery::RaycastAny(Vec3 origin, Vec3 direction, float maxDistance, HitFilter accept,
                              std::uint32_t layerMask, TriggerQuery triggers)
{
    if (!PrepareRay(origin, direction, maxDistance))
        return false;
    return DoRaycastAny(origin, direction, maxDistance, accept, layerMask, triggers);
}

bool PhysicsQuery::DoRaycastAny(Vec3 origin, Vec3 unitDirection, float maxDistance, HitFilter accept,
                                std::uint32_t layerMask, TriggerQuery triggers)
{
    HitBuffer<ANY_HIT_DEFAULT_CAPACITY> hits;
    const int count =
        DoRaycastAll(origin, unitDirection, maxDistance, hits.data(), ANY_HIT_DEFAULT_CAPACITY, layerMask, triggers);
    // The loop stops at count because the slots beyond it were never written.
    for (int i = 0; i < count; ++i)
        if (accept(*hits[i].collider))
            return true;
    return false;
}

bool PhysicsQuery::Linecast(Vec3 from, Vec3 to, RaycastHit* hit, std::uint32_t layerMask, TriggerQuery triggers)
{
    const Vec3 delta = to - from;
    // Raycast normalises delta itself: from (0, 0, 0) to (3, 0, 4) it casts 5 units along (0.6, 0,
    // 0.8). Coinciding points give length 0, which PrepareRay refuses.
    return Raycast(from, delta, delta.Magnitude(), hit, layerMask, triggers);
}

int PhysicsQuery::OverlapSphere(Vec3 center, float radius, Collider** results, int capacity,
                                std::uint32_t layerMask, TriggerQuery triggers)
{
    // A radius of 0 is allowed, but an infinite one is refused, unlike an infinite ray length.
    if (results == nullptr || capacity <= 0 || !center.IsFinite() || !std::isfinite(radius) || radius < 0.0f)
        return 0;
    return DoOverlapSphere(center, radius, results, capacity, layerMask, triggers);
}

} // namespace vigil
