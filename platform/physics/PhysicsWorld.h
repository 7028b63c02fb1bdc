#pragma once
// The default PhysicsQuery backend, one per runtime (runtime.Service<PhysicsWorld>()), on Embree.
//
// Colliders register themselves while active and enabled. Before each physics step
// (Runtime::EventPhysicsStep) and before any query, the world re-reads the colliders whose objects
// moved (it learns which from the scene's journal of moved objects, Scene::ReadMoved, and checks
// only those), or that were added or had their shape changed, and commits the Embree scenes only
// when something did change; a query therefore always sees current transforms.
//
// Boxes, spheres and capsules are Embree user primitives with exact entry tests, in two groups. What
// the level holds at the first sync is static; a collider moves to the moving group the first time
// its object moves, and colliders registered later start there. The static group, with the meshes of
// the level as loaded, sits in an Embree scene of its own built once at high quality in one level,
// for the fastest rays; the moving group and the meshes that moved or came later sit in a two-level
// scene where only what changed is rebuilt (the moving group's tree) or refitted (meshes). Queries
// search the static scene, then the moving one with what is left of the ray, into one sorted result.
// Any-hit rays (RaycastAny) are Embree's occlusion query on the same scenes, the caller's filter
// run in the occlusion callbacks. Removals leave holes in the static tree instead of rebuilding it;
// a large batch of movers that stood still for a while goes back to the static group (a rebuild of
// the static scene). Each mesh is its own triangle geometry. Layer and trigger filtering run in the
// callbacks (Debian's Embree may lack ray masks). Queries allocate nothing: their state lives on the stack and sphere overlaps
// reuse one scratch buffer.
// Embree builds on one thread, in a task arena of its own (see PhysicsWorldState::builder). Everything
// here belongs to the main thread, except queries on a prepared world (PrepareConcurrentQueries).
#include "platform/physics/PhysicsQuery.h"
#include "platform/physics/Shapes.h"
#include "platform/scene/Event.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace vigil
{

class Collider;
class Runtime;
struct PhysicsWorldState;

struct PhysicsWorldStats
{
    std::size_t colliders = 0;
    // Boxes, spheres and capsules in the moving group (meshes are not counted).
    std::size_t movingColliders = 0;
    // Syncs that looked for changes (something may have changed), and syncs that committed Embree
    // scenes (one or both).
    std::uint64_t syncs = 0;
    std::uint64_t sceneCommits = 0;
    // Colliders re-read by the last sync.
    std::size_t lastSyncUpdated = 0;
    // Syncs that found something changed: a collider moved, came, went or changed its shape or body.
    std::uint64_t changes = 0;
};

class PhysicsWorld final : public PhysicsQuery
{
public:
    explicit PhysicsWorld(Runtime& runtime);
    ~PhysicsWorld() override;

    // Brings the colliders up to date with their objects; nothing happens when nothing changed.
    void Sync();
    // Once synced, a query only reads the world: any number may run at once.
    bool PrepareConcurrentQueries() override
    {
        Sync();
        return true;
    }
    // False when Embree could not start (logged); queries then find nothing.
    bool IsReady() const;
    PhysicsWorldStats GetStats() const;
    // The world-space box around a registered box, sphere or capsule collider as of the last sync;
    // false for meshes and colliders the world does not hold.
    bool GetBounds(const Collider& collider, Bounds& bounds) const;

protected:
    int DoRaycastAll(Vec3 origin, Vec3 unitDirection, float maxDistance, RaycastHit* hits, int capacity,
                     std::uint32_t layerMask, TriggerQuery triggers) override;
    bool DoRaycast(Vec3 origin, Vec3 unitDirection, float maxDistance, RaycastHit* hit, std::uint32_t layerMask,
                   TriggerQuery triggers) override;
    // Embree's occlusion query: the filter runs in the callbacks, and the first hit it accepts ends
    // the search.
    bool DoRaycastAny(Vec3 origin, Vec3 unitDirection, float maxDistance, HitFilter accept,
                      std::uint32_t layerMask, TriggerQuery triggers) override;
    int DoOverlapSphere(Vec3 center, float radius, Collider** results, int capacity, std::uint32_t layerMask,
                        TriggerQuery triggers) override;

private:
    friend class Collider;
    friend class PhysicsBody;

    void Register(Collider& collider);
    void Unregister(Collider& collider);
    void MarkShapeChanged(Collider& collider);
    void MarkBodiesChanged();

    Runtime& m_Runtime;
    std::unique_ptr<PhysicsWorldState> m_State;
    EventConnection m_StepListener = 0;
};

} // namespace vigil
