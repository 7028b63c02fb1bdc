#pragma once
// Scene queries against colliders: every hit along a ray into a caller-owned buffer, the nearest hit,
// and the colliders touching a sphere, each filtered by a layer mask and a trigger option.
//
// Rules every backend follows (the public calls check the arguments before a backend sees them):
// - a ray reports a collider where it enters it; a ray that starts inside a collider does not report
//   it; meshes are single-sided, so a ray reports only triangles it meets from the front;
// - a ray reports each collider at most once, at its nearest entry;
// - a zero or non-finite direction, a non-finite origin, or a maxDistance that is not positive gives
//   no hits; the direction need not be unit length; maxDistance may be infinite;
// - a collider is a candidate when the bit (1 << its object's layer) is set in the mask, and, when it
//   is a trigger, only with TriggerQuery::Collide.
// A game that runs on an engine of its own implements the protected hooks with that engine's queries
// and installs it with Physics::SetBackend.
#include "platform/math/Vec3.h"
#include "platform/physics/HitFilter.h"
#include "platform/scene/Fields.h"

#include <cstdint>

namespace vigil
{

class Collider;
class SceneObject;

inline constexpr std::uint32_t ALL_LAYERS = 0xFFFFFFFFu;
// Every layer but layer 2, which rays pass through unless asked for.
inline constexpr std::uint32_t DEFAULT_RAYCAST_LAYERS = 0xFFFFFFFBu;

constexpr std::uint32_t LayerBit(int layer)
{
    return layer >= 0 && layer < 32 ? (1u << static_cast<unsigned>(layer)) : 0u;
}

enum class TriggerQuery
{
    Ignore,
    Collide,
};

struct RaycastHit
{
    Vec3 point;
    // Unit normal of the surface where the ray entered, pointing out of the collider.
    Vec3 normal;
    // From the ray's origin, in world units.
    float distance = 0.0f;
    Collider* collider = nullptr;
    // The object of the collider's body (see Collider::GetBodyObject).
    SceneObject* object = nullptr;
};

// A designer's choice between a layer mask of their own and a query's usual one.
struct LayerMaskOption
{
    bool m_Enabled = false;
    std::int32_t m_Mask = -5; // every layer but 2

    // This option's mask when enabled, else `fallback`.
    constexpr std::uint32_t MaskOr(std::uint32_t fallback = ALL_LAYERS) const
    {
        return m_Enabled ? static_cast<std::uint32_t>(m_Mask) : fallback;
    }
    void Describe(FieldVisitor& v)
    {
        v("m_Enabled", m_Enabled);
        v("m_Mask", m_Mask);
    }
};

class PhysicsQuery
{
public:
    PhysicsQuery() = default;
    PhysicsQuery(const PhysicsQuery&) = delete;
    PhysicsQuery& operator=(const PhysicsQuery&) = delete;
    virtual ~PhysicsQuery() = default;

    // Writes the hits within maxDistance into hits[0, capacity) and returns how many were written.
    // With more hits than capacity the nearest ones are kept. Sorted by distance, then by collider
    // instance id, so equal inputs give equal outputs.
    int RaycastAll(Vec3 origin, Vec3 direction, float maxDistance, RaycastHit* hits, int capacity,
                   std::uint32_t layerMask = DEFAULT_RAYCAST_LAYERS, TriggerQuery triggers = TriggerQuery::Collide);
    // The nearest hit, written to `hit` when it is not null.
    bool Raycast(Vec3 origin, Vec3 direction, float maxDistance, RaycastHit* hit = nullptr,
                 std::uint32_t layerMask = DEFAULT_RAYCAST_LAYERS, TriggerQuery triggers = TriggerQuery::Collide);
    // Whether any hit within maxDistance passes `accept`. The filter is offered the hits' colliders
    // in whatever order the backend meets them (not nearest first), each at most once, until it
    // accepts one; then the search stops. Which colliders are hits follows the rules above, as for
    // RaycastAll. Allocates nothing; answers the same from any thread on a prepared backend.
    bool RaycastAny(Vec3 origin, Vec3 direction, float maxDistance, HitFilter accept,
                    std::uint32_t layerMask = DEFAULT_RAYCAST_LAYERS, TriggerQuery triggers = TriggerQuery::Collide);
    // The nearest hit on the segment from `from` to `to`; nothing when they coincide.
    bool Linecast(Vec3 from, Vec3 to, RaycastHit* hit = nullptr, std::uint32_t layerMask = DEFAULT_RAYCAST_LAYERS,
                  TriggerQuery triggers = TriggerQuery::Collide);
    // Writes the colliders touching the sphere (surface distance to `center` at most `radius`; a
    // solid shape containing the center is at distance 0) into results[0, capacity) and returns the
    // count. Nearest first, then by collider instance id; with more than capacity the nearest are kept.
    // Meshes touch through their triangles only. A negative or non-finite radius finds nothing.
    int OverlapSphere(Vec3 center, float radius, Collider** results, int capacity,
                      std::uint32_t layerMask = ALL_LAYERS, TriggerQuery triggers = TriggerQuery::Collide);

    // Brings the backend up to date with the scene and says whether, from now until the scene next
    // changes, queries may run on several threads at once (a screen render casts a ray per pixel).
    // A backend that cannot promise it answers false, and its queries stay on one thread.
    virtual bool PrepareConcurrentQueries() { return false; }

protected:
    // Called with a finite origin, a unit direction, maxDistance > 0 (maybe infinite), a buffer and
    // capacity > 0.
    virtual int DoRaycastAll(Vec3 origin, Vec3 unitDirection, float maxDistance, RaycastHit* hits, int capacity,
                             std::uint32_t layerMask, TriggerQuery triggers) = 0;
    // `hit` may be null.
    virtual bool DoRaycast(Vec3 origin, Vec3 unitDirection, float maxDistance, RaycastHit* hit,
                           std::uint32_t layerMask, TriggerQuery triggers) = 0;
    // Called with the same arguments as DoRaycast. This default runs DoRaycastAll into a buffer of
    // ANY_HIT_DEFAULT_CAPACITY hits and offers them nearest first, so it sees only the nearest that
    // many; a backend with an occlusion query of its own should override it.
    static constexpr int ANY_HIT_DEFAULT_CAPACITY = 64;
    virtual bool DoRaycastAny(Vec3 origin, Vec3 unitDirection, float maxDistance, HitFilter accept,
                              std::uint32_t layerMask, TriggerQuery triggers);
    // Called with a finite center, a finite radius >= 0, a buffer and capacity > 0.
    virtual int DoOverlapSphere(Vec3 center, float radius, Collider** results, int capacity,
                                std::uint32_t layerMask, TriggerQuery triggers) = 0;
};

} // namespace vigil
