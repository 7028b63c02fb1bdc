#include "platform/physics/PhysicsWorld.h"

#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Collider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/Shapes.h"
#include "platform/physics/SphereCollider.h"
#include "platform/runtime/PointerMap.h"
#include "platform/runtime/Runtime.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"

#include <embree3/rtcore.h>
#include <oneapi/tbb/task_arena.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <string>
#include <type_traits>
#include <vector>

namespace vigil
{

namespace
{

constexpr std::uint32_t NONE = 0xFFFFFFFFu;
constexpr float INF = std::numeric_limits<float>::infinity();
// The static group is compacted once it holds more holes than colliders, and at least this many.
constexpr std::size_t COMPACT_MIN_HOLES = 64;
// Every this many syncs, colliders of the moving group that stood still for as long go back to the
// static group, when there are at least PROMOTE_MIN of them (fewer are not worth a static rebuild).
constexpr std::uint64_t SETTLE_SYNCS = 64;
constexpr std::size_t PROMOTE_MIN = 256;

// Each group lives in an Embree scene of its own, with the same number: the static one is built once
// with the best tree Embree makes (one level, high quality), the moving one cheaply and often.
enum GroupId : std::uint8_t
{
    STATIC_GROUP = 0,
    MOVING_GROUP = 1,
    GROUP_COUNT = 2,
};

// The world-space shape of a box, sphere or capsule collider, whichever it is.
union ShapeData
{
    ShapeData() : box() {}
    BoxShape box;
    SphereShape sphere;
    CapsuleShape capsule;
};

struct alignas(64) Entry
{
    // What a ray's candidate test reads comes first, in one cache line; the collider and its object
    // are read only for an actual hit (trigger flag, layer).
    ColliderShape shape = ColliderShape::Box;
    bool valid = false; // finite shape; invalid ones are left out of the scene
    bool shapeChanged = false;
    std::uint8_t group = STATIC_GROUP;
    std::uint32_t prim = NONE; // boxes, spheres and capsules: their primitive in the group's geometry
    ShapeData data;
    Collider* collider = nullptr; // null while the slot is free
    SceneObject* object = nullptr;
    // The rest is read for hits and syncs.
    SceneObject* body = nullptr;
    std::uint64_t version = 0;    // the object's transform version last read; 0 before the first read
    std::uint64_t lastChange = 0; // the sync that last re-read it
    Bounds bounds;

    // Meshes: their own triangle geometry, vertices in world space.
    RTCGeometry mesh = nullptr;
    unsigned meshId = RTC_INVALID_GEOMETRY_ID;
    float* meshVertices = nullptr;
    const unsigned* meshIndices = nullptr;
    unsigned meshVertexCount = 0;
    bool mirrored = false;
    bool meshMoved = false; // switched to refitting after its first move
    // The scene the mesh is attached to: a mesh of the level as loaded stays in the static scene
    // until it first moves; meshes that move, or come later, are in the moving one.
    std::uint8_t meshScene = STATIC_GROUP;
};

// What the sync scans for every collider, kept apart from the rest so that the scan stays small.
struct Watch
{
    const SceneObject* object = nullptr; // null for a free slot
    std::uint64_t version = 0;           // 0 forces a re-read
    std::uint32_t nextSame = NONE;       // the next watch of the same object
};

static_assert(offsetof(Entry, object) + sizeof(SceneObject*) <= 64, "the candidate test reads one cache line");

struct PrimGroup
{
    PhysicsWorldState* state = nullptr;
    RTCGeometry geometry = nullptr;
    unsigned id = RTC_INVALID_GEOMETRY_ID;
    std::vector<std::uint32_t> primToEntry; // NONE for a free primitive
    std::vector<std::uint32_t> freePrims;
    std::size_t live = 0;
    // Static: a removal leaves its primitive in the tree as a hole the callbacks skip, so taking a
    // collider out (or moving it to the moving group) costs no rebuild.
    bool lazyRemoval = false;
    bool dirty = false;
    bool countChanged = false;
};

bool Accepts(const Entry& e, std::uint32_t mask, TriggerQuery triggers)
{
    if (triggers == TriggerQuery::Ignore && e.collider->m_IsTrigger)
        return false;
    return (mask & LayerBit(e.object->GetLayer())) != 0;
}

bool IsFinite(Bounds b) { return b.min.IsFinite() && b.max.IsFinite(); }

// Widens bounds a little so that rounding in the BVH never culls an exact analytic hit.
Bounds Padded(Bounds b)
{
    const float scale = std::max({std::fabs(b.min.x), std::fabs(b.min.y), std::fabs(b.min.z), std::fabs(b.max.x),
                                  std::fabs(b.max.y), std::fabs(b.max.z)});
    const float pad = 1e-4f + scale * 1e-6f;
    const Vec3 p{pad, pad, pad};
    return {b.min - p, b.max + p};
}

Vec3 Vertex(const float* xyz, unsigned index) { return {xyz[3 * index], xyz[3 * index + 1], xyz[3 * index + 2]}; }

void ReportEmbreeError(void* user, RTCError code, const char* text)
{
    static_cast<Log*>(user)->Error(std::string("physics: Embree error ") + std::to_string(static_cast<int>(code)) +
                                   ": " + (text != nullptr ? text : ""));
}

} // namespace

struct PhysicsWorldState
{
    explicit PhysicsWorldState(Log& log) : log(log) {}

    Log& log;
    RTCDevice device = nullptr;
    // Embree builds in the task arena of the thread that commits. Builds run in this arena of one
    // thread, so that a tree is built the same way every run, and the device is made without a
    // thread count, which Embree would impose on every arena of the process (the worker pool's too).
    oneapi::tbb::task_arena builder{1};
    RTCScene scenes[GROUP_COUNT] = {}; // group g and the meshes whose meshScene is g
    std::vector<Entry> entries;
    std::vector<Watch> watch; // parallel to entries
    std::vector<std::uint32_t> freeEntries;
    std::size_t liveEntries = 0;
    PrimGroup groups[GROUP_COUNT];
    std::size_t meshCount[GROUP_COUNT] = {};
    // Per scene: Embree geometry id -> mesh entry, NONE otherwise.
    std::vector<std::uint32_t> meshEntryOfGeometry[GROUP_COUNT];

    // Which objects moved since the last sync, from the scene, and the first watch of each object.
    MovedCursor moved;
    PointerMap<SceneObject> watchOf;
    std::vector<std::uint32_t> touched; // watches registered or with a changed shape since the last sync

    bool pending = true;        // registrations, removals or shape changes not yet synced
    bool bodiesChanged = false; // a PhysicsBody came or went: every collider re-reads its body
    bool sceneDirty[GROUP_COUNT] = {}; // geometries changed since the last commit of that scene
    bool loaded = false;        // synced once: later registrations join the moving group
    std::uint64_t syncedEpoch = 0;
    PhysicsWorldStats stats;
    std::vector<float> overlapDistances; // scratch for OverlapSphere, grown to the largest capacity

    bool IsReady() const { return scenes[STATIC_GROUP] != nullptr; }
    void Commit(RTCScene scene)
    {
        builder.execute([scene] { rtcCommitScene(scene); });
    }
    // Whether a scene holds anything a query could meet.
    bool Holds(int scene) const { return groups[scene].live > 0 || meshCount[scene] > 0; }

    std::uint32_t EntryOfGeometry(int scene, unsigned geomId, unsigned primId) const
    {
        const PrimGroup& g = groups[scene];
        if (geomId == g.id)
            return primId < g.primToEntry.size() ? g.primToEntry[primId] : NONE;
        const std::vector<std::uint32_t>& meshes = meshEntryOfGeometry[scene];
        return geomId < meshes.size() ? meshes[geomId] : NONE;
    }
};

namespace
{

// ---- ray state shared with the Embree callbacks -------------------------------------------------

// Embree hands the context pointer straight to the callbacks, so the query's state rides behind it.
struct RayContext
{
    RTCIntersectContext base;
    const PhysicsWorldState* state;
    Vec3 origin;
    Vec3 dir;
    std::uint32_t mask;
    TriggerQuery triggers;
    // All hits: the caller's buffer, kept sorted; else only the nearest.
    RaycastHit* hits;
    int capacity;
    int count;
    float bestDistance;
    Vec3 bestNormal;
    std::uint32_t bestEntry;
};
static_assert(std::is_standard_layout_v<RayContext>);

bool HitBefore(float distance, const Collider* collider, const RaycastHit& other)
{
    if (distance != other.distance)
        return distance < other.distance;
    return collider->GetInstanceId() < other.collider->GetInstanceId();
}

// Records a hit; returns the distance beyond which no further hit can matter.
float RecordHit(RayContext& ctx, std::uint32_t entryIndex, float distance, Vec3 normal, float currentFar)
{
    const Entry& e = ctx.state->entries[entryIndex];
    if (ctx.hits == nullptr)
    {
        const bool nearer = ctx.bestEntry == NONE || distance < ctx.bestDistance ||
                            (distance == ctx.bestDistance &&
                             e.collider->GetInstanceId() < ctx.state->entries[ctx.bestEntry].collider->GetInstanceId());
        if (nearer)
        {
            ctx.bestDistance = distance;
            ctx.bestNormal = normal;
            ctx.bestEntry = entryIndex;
        }
        return std::min(currentFar, ctx.bestDistance);
    }

    RaycastHit* hits = ctx.hits;
    if (e.shape == ColliderShape::Mesh)
    {
        // A mesh may be entered through several triangles: keep its nearest entry only.
        for (int i = 0; i < ctx.count; ++i)
        {
            if (hits[i].collider != e.collider)
                continue;
            if (!HitBefore(distance, e.collider, hits[i]))
                return currentFar;
            std::move(hits + i + 1, hits + ctx.count, hits + i);
            --ctx.count;
            break;
        }
    }
    if (ctx.count == ctx.capacity)
    {
        if (!HitBefore(distance, e.collider, hits[ctx.count - 1]))
            return currentFar;
        --ctx.count; // the farthest kept hit gives way
    }
    int at = ctx.count;
    while (at > 0 && HitBefore(distance, e.collider, hits[at - 1]))
    {
        hits[at] = hits[at - 1];
        --at;
    }
    hits[at] = RaycastHit{ctx.origin + ctx.dir * distance, normal, distance, e.collider, e.body};
    ++ctx.count;
    return ctx.count == ctx.capacity ? std::min(currentFar, hits[ctx.count - 1].distance) : currentFar;
}

bool EnterEntry(const Entry& e, Vec3 origin, Vec3 dir, float maxDistance, RayEntry& out)
{
    switch (e.shape)
    {
    case ColliderShape::Box:
        return EnterBox(e.data.box, origin, dir, maxDistance, out);
    case ColliderShape::Sphere:
        return EnterSphere(e.data.sphere, origin, dir, maxDistance, out);
    case ColliderShape::Capsule:
        return EnterCapsule(e.data.capsule, origin, dir, maxDistance, out);
    case ColliderShape::Mesh:
        break;
    }
    return false;
}

// The live entry of the primitive a callback was called for, with its index and where the ray
// enters it before `tfar`; null when the ray misses it or the query's layers and triggers leave it
// out. Only the single-ray queries are used: one ray per call.
template <typename Context, typename Arguments>
const Entry* EnteredEntry(const Arguments* args, const float& tfar, std::uint32_t& index, RayEntry& entry)
{
    if (args->N != 1 || args->valid[0] == 0)
        return nullptr;
    const auto& group = *static_cast<const PrimGroup*>(args->geometryUserPtr);
    index = group.primToEntry[args->primID];
    if (index == NONE)
        return nullptr;
    const Context& ctx = *reinterpret_cast<const Context*>(args->context);
    const Entry& e = ctx.state->entries[index];
    if (!e.valid || !EnterEntry(e, ctx.origin, ctx.dir, tfar, entry) || !Accepts(e, ctx.mask, ctx.triggers))
        return nullptr;
    return &e;
}

void IntersectPrimitive(const RTCIntersectFunctionNArguments* args)
{
    auto* rayhit = reinterpret_cast<RTCRayHit*>(args->rayhit);
    std::uint32_t index = NONE;
    RayEntry entry;
    if (EnteredEntry<RayContext>(args, rayhit->ray.tfar, index, entry) == nullptr)
        return;
    auto& ctx = *reinterpret_cast<RayContext*>(args->context);
    const float far = RecordHit(ctx, index, entry.distance, entry.normal, rayhit->ray.tfar);
    if (far < rayhit->ray.tfar)
    {
        rayhit->ray.tfar = far;
        rayhit->hit.geomID = args->geomID;
        rayhit->hit.primID = args->primID;
        rayhit->hit.instID[0] = RTC_INVALID_GEOMETRY_ID;
    }
}

// Whether the ray along `dir` meets triangle `primID` of a mesh from the front (meshes are
// single-sided), with the triangle's outward normal.
bool FrontFace(const Entry& e, unsigned primID, Vec3 dir, Vec3& normal)
{
    const unsigned* tri = e.meshIndices + 3 * primID;
    const Vec3 a = Vertex(e.meshVertices, tri[0]);
    const Vec3 b = Vertex(e.meshVertices, tri[1]);
    const Vec3 c = Vertex(e.meshVertices, tri[2]);
    normal = Vec3::Cross(b - a, c - a).Normalized();
    if (e.mirrored)
        normal = -normal;
    return Vec3::Dot(normal, dir) < 0.0f;
}

void FilterMeshHit(const RTCFilterFunctionNArguments* args)
{
    if (args->N != 1 || args->valid[0] == 0)
        return;
    auto& ctx = *reinterpret_cast<RayContext*>(const_cast<RTCIntersectContext*>(args->context));
    const auto index = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(args->geometryUserPtr));
    const Entry& e = ctx.state->entries[index];
    const auto* ray = reinterpret_cast<const RTCRay*>(args->ray);
    const auto* hit = reinterpret_cast<const RTCHit*>(args->hit);
    Vec3 normal;
    const bool keep = Accepts(e, ctx.mask, ctx.triggers) && FrontFace(e, hit->primID, ctx.dir, normal);
    if (keep)
        RecordHit(ctx, index, ray->tfar, normal, INF);
    // The nearest-hit search lets Embree shorten the ray to an accepted hit; collecting every hit
    // rejects them all so that traversal goes on.
    if (!keep || ctx.hits != nullptr)
        args->valid[0] = 0;
}

// ---- any-hit rays: Embree's occlusion query with the caller's filter ----------------------------

// Meshes a ray may be offered through several triangles; the ones already refused are remembered so
// the filter hears of each once. Past this many in one ray a mesh may be offered again.
constexpr int OFFERED_MESHES = 32;

struct AnyContext
{
    RTCIntersectContext base;
    const PhysicsWorldState* state;
    Vec3 origin;
    Vec3 dir;
    std::uint32_t mask;
    TriggerQuery triggers;
    const HitFilter* accept;
    int offeredCount;
    std::uint32_t offered[OFFERED_MESHES];
};
static_assert(std::is_standard_layout_v<AnyContext>);

void OccludedPrimitive(const RTCOccludedFunctionNArguments* args)
{
    auto* ray = reinterpret_cast<RTCRay*>(args->ray);
    std::uint32_t index = NONE;
    RayEntry entry;
    const Entry* e = EnteredEntry<AnyContext>(args, ray->tfar, index, entry);
    if (e == nullptr)
        return;
    const auto& ctx = *reinterpret_cast<const AnyContext*>(args->context);
    if ((*ctx.accept)(*e->collider))
        ray->tfar = -INF; // Embree's mark for an occluded ray: traversal ends
}

void FilterMeshOcclusion(const RTCFilterFunctionNArguments* args)
{
    if (args->N != 1 || args->valid[0] == 0)
        return;
    auto& ctx = *reinterpret_cast<AnyContext*>(const_cast<RTCIntersectContext*>(args->context));
    const auto index = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(args->geometryUserPtr));
    const Entry& e = ctx.state->entries[index];
    const auto* hit = reinterpret_cast<const RTCHit*>(args->hit);
    Vec3 normal;
    bool accepted = false;
    if (Accepts(e, ctx.mask, ctx.triggers) && FrontFace(e, hit->primID, ctx.dir, normal) &&
        std::find(ctx.offered, ctx.offered + ctx.offeredCount, index) == ctx.offered + ctx.offeredCount)
    {
        accepted = (*ctx.accept)(*e.collider);
        if (!accepted && ctx.offeredCount < OFFERED_MESHES)
            ctx.offered[ctx.offeredCount++] = index;
    }
    // A hit left valid is an occluder: Embree stops there.
    if (!accepted)
        args->valid[0] = 0;
}

void PrimitiveBounds(const RTCBoundsFunctionArguments* args)
{
    const auto& group = *static_cast<const PrimGroup*>(args->geometryUserPtr);
    const std::uint32_t index = group.primToEntry[args->primID];
    RTCBounds* out = args->bounds_o;
    const Entry* e = index != NONE ? &group.state->entries[index] : nullptr;
    if (e == nullptr || !e->valid)
    {
        // Embree leaves primitives with non-finite bounds out of the build.
        const float nan = std::numeric_limits<float>::quiet_NaN();
        *out = RTCBounds{nan, nan, nan, 0.0f, nan, nan, nan, 0.0f};
        return;
    }
    const Bounds b = Padded(e->bounds);
    *out = RTCBounds{b.min.x, b.min.y, b.min.z, 0.0f, b.max.x, b.max.y, b.max.z, 0.0f};
}

// ---- sphere overlap -------------------------------------------------------------------------------

struct OverlapContext
{
    const PhysicsWorldState* state;
    int scene; // the Embree scene being searched
    Vec3 center;
    float radius;
    std::uint32_t mask;
    TriggerQuery triggers;
    Collider** results;
    float* distances;
    int capacity;
    int count;
};

bool OverlapBefore(float distance, const Collider* collider, float otherDistance, const Collider* other)
{
    if (distance != otherDistance)
        return distance < otherDistance;
    return collider->GetInstanceId() < other->GetInstanceId();
}

// Returns whether the query radius shrank.
bool RecordOverlap(OverlapContext& ctx, const Entry& e, float distance, RTCPointQuery* query)
{
    if (e.shape == ColliderShape::Mesh)
    {
        for (int i = 0; i < ctx.count; ++i)
        {
            if (ctx.results[i] != e.collider)
                continue;
            if (!OverlapBefore(distance, e.collider, ctx.distances[i], ctx.results[i]))
                return false;
            std::move(ctx.results + i + 1, ctx.results + ctx.count, ctx.results + i);
            std::move(ctx.distances + i + 1, ctx.distances + ctx.count, ctx.distances + i);
            --ctx.count;
            break;
        }
    }
    if (ctx.count == ctx.capacity)
    {
        if (!OverlapBefore(distance, e.collider, ctx.distances[ctx.count - 1], ctx.results[ctx.count - 1]))
            return false;
        --ctx.count;
    }
    int at = ctx.count;
    while (at > 0 && OverlapBefore(distance, e.collider, ctx.distances[at - 1], ctx.results[at - 1]))
    {
        ctx.results[at] = ctx.results[at - 1];
        ctx.distances[at] = ctx.distances[at - 1];
        --at;
    }
    ctx.results[at] = e.collider;
    ctx.distances[at] = distance;
    ++ctx.count;
    // Full: only colliders nearer than the farthest kept one can still get in.
    if (ctx.count == ctx.capacity && ctx.distances[ctx.count - 1] < query->radius)
    {
        query->radius = ctx.distances[ctx.count - 1];
        return true;
    }
    return false;
}

bool OverlapPrimitive(RTCPointQueryFunctionArguments* args)
{
    auto& ctx = *static_cast<OverlapContext*>(args->userPtr);
    const std::uint32_t index = ctx.state->EntryOfGeometry(ctx.scene, args->geomID, args->primID);
    if (index == NONE)
        return false;
    const Entry& e = ctx.state->entries[index];
    if (!e.valid)
        return false;
    float distance = INF;
    switch (e.shape)
    {
    case ColliderShape::Box:
        distance = DistanceToBox(e.data.box, ctx.center);
        break;
    case ColliderShape::Sphere:
        distance = DistanceToSphere(e.data.sphere, ctx.center);
        break;
    case ColliderShape::Capsule:
        distance = DistanceToCapsule(e.data.capsule, ctx.center);
        break;
    case ColliderShape::Mesh: {
        const unsigned* tri = e.meshIndices + 3 * args->primID;
        distance = DistanceToTriangle(Vertex(e.meshVertices, tri[0]), Vertex(e.meshVertices, tri[1]),
                                      Vertex(e.meshVertices, tri[2]), ctx.center);
        break;
    }
    }
    if (!(distance <= args->query->radius) || !Accepts(e, ctx.mask, ctx.triggers))
        return false;
    return RecordOverlap(ctx, e, distance, args->query);
}

// ---- building the scene -------------------------------------------------------------------------

void ReadShape(Entry& e)
{
    switch (e.shape)
    {
    case ColliderShape::Box:
        e.data.box = static_cast<const BoxCollider&>(*e.collider).GetWorldBox();
        e.bounds = BoundsOf(e.data.box);
        break;
    case ColliderShape::Sphere:
        e.data.sphere = static_cast<const SphereCollider&>(*e.collider).GetWorldSphere();
        e.bounds = BoundsOf(e.data.sphere);
        break;
    case ColliderShape::Capsule:
        e.data.capsule = static_cast<const CapsuleCollider&>(*e.collider).GetWorldCapsule();
        e.bounds = BoundsOf(e.data.capsule);
        break;
    case ColliderShape::Mesh:
        break;
    }
    e.valid = IsFinite(e.bounds);
}

std::uint32_t AllocatePrim(PrimGroup& g, std::uint32_t entry)
{
    std::uint32_t prim;
    if (!g.freePrims.empty())
    {
        prim = g.freePrims.back();
        g.freePrims.pop_back();
        g.primToEntry[prim] = entry;
    }
    else
    {
        prim = static_cast<std::uint32_t>(g.primToEntry.size());
        g.primToEntry.push_back(entry);
        g.countChanged = true;
    }
    ++g.live;
    g.dirty = true;
    return prim;
}

void FreePrim(PrimGroup& g, std::uint32_t prim)
{
    g.primToEntry[prim] = NONE;
    g.freePrims.push_back(prim);
    --g.live;
    if (!g.lazyRemoval)
        g.dirty = true;
    if (g.live == 0)
    {
        // Empty again: drop the holes too.
        g.primToEntry.clear();
        g.freePrims.clear();
        g.countChanged = true;
        g.dirty = true;
    }
}

// Renumbers the primitives without holes.
void Compact(PhysicsWorldState& s, PrimGroup& g)
{
    std::size_t out = 0;
    for (const std::uint32_t index : g.primToEntry)
    {
        if (index == NONE)
            continue;
        s.entries[index].prim = static_cast<std::uint32_t>(out);
        g.primToEntry[out++] = index;
    }
    g.primToEntry.resize(out);
    g.freePrims.clear();
    g.countChanged = true;
    g.dirty = true;
}

void MoveToGroup(PhysicsWorldState& s, Entry& e, std::uint32_t index, GroupId to)
{
    FreePrim(s.groups[e.group], e.prim);
    e.group = to;
    e.prim = AllocatePrim(s.groups[to], index);
}

void AttachMesh(PhysicsWorldState& s, Entry& e, std::uint32_t entryIndex, std::uint8_t scene)
{
    e.meshScene = scene;
    e.meshId = rtcAttachGeometry(s.scenes[scene], e.mesh);
    std::vector<std::uint32_t>& meshes = s.meshEntryOfGeometry[scene];
    if (e.meshId >= meshes.size())
        meshes.resize(e.meshId + 1, NONE);
    meshes[e.meshId] = entryIndex;
    ++s.meshCount[scene];
    s.sceneDirty[scene] = true;
}

void DetachMesh(PhysicsWorldState& s, Entry& e)
{
    rtcDetachGeometry(s.scenes[e.meshScene], e.meshId);
    std::vector<std::uint32_t>& meshes = s.meshEntryOfGeometry[e.meshScene];
    if (e.meshId < meshes.size())
        meshes[e.meshId] = NONE;
    --s.meshCount[e.meshScene];
    s.sceneDirty[e.meshScene] = true;
    e.meshId = RTC_INVALID_GEOMETRY_ID;
}

void ReleaseMesh(PhysicsWorldState& s, Entry& e)
{
    if (e.mesh == nullptr)
        return;
    DetachMesh(s, e);
    rtcReleaseGeometry(e.mesh);
    e.mesh = nullptr;
    e.meshVertices = nullptr;
    e.meshIndices = nullptr;
    e.meshVertexCount = 0;
    e.meshMoved = false;
}

// Writes the world-space vertices; false when one is not finite.
bool WriteMeshVertices(Entry& e)
{
    const auto& mesh = static_cast<const MeshCollider&>(*e.collider);
    bool finite = true;
    for (unsigned i = 0; i < e.meshVertexCount; ++i)
    {
        const Vec3 w = mesh.ToWorld(mesh.m_Vertices[i]);
        finite = finite && w.IsFinite();
        e.meshVertices[3 * i] = w.x;
        e.meshVertices[3 * i + 1] = w.y;
        e.meshVertices[3 * i + 2] = w.z;
    }
    e.mirrored = mesh.IsMirrored();
    return finite;
}

void BuildMesh(PhysicsWorldState& s, Entry& e, std::uint32_t entryIndex)
{
    ReleaseMesh(s, e);
    e.valid = false;
    const auto& mesh = static_cast<const MeshCollider&>(*e.collider);
    const std::size_t vertexCount = mesh.m_Vertices.size();
    const std::size_t triangleSlots = mesh.m_Indices.size() / 3;
    std::size_t good = 0;
    for (std::size_t t = 0; t < triangleSlots; ++t)
    {
        bool inRange = true;
        for (std::size_t k = 0; k < 3; ++k)
        {
            const int v = mesh.m_Indices[3 * t + k];
            inRange = inRange && v >= 0 && static_cast<std::size_t>(v) < vertexCount;
        }
        good += inRange ? 1 : 0;
    }
    const std::size_t skipped = triangleSlots - good + (mesh.m_Indices.size() % 3 != 0 ? 1 : 0);
    if (skipped > 0)
        s.log.Warning("physics: mesh collider on '" + e.object->GetName() + "' skips " + std::to_string(skipped) +
                      " triangle(s) with missing or out-of-range indices");
    if (good == 0 || !s.IsReady())
        return;

    RTCGeometry g = rtcNewGeometry(s.device, RTC_GEOMETRY_TYPE_TRIANGLE);
    if (g == nullptr)
        return;
    e.meshVertexCount = static_cast<unsigned>(vertexCount);
    e.meshVertices = static_cast<float*>(rtcSetNewGeometryBuffer(g, RTC_BUFFER_TYPE_VERTEX, 0, RTC_FORMAT_FLOAT3,
                                                                 3 * sizeof(float), vertexCount));
    auto* indices = static_cast<unsigned*>(
        rtcSetNewGeometryBuffer(g, RTC_BUFFER_TYPE_INDEX, 0, RTC_FORMAT_UINT3, 3 * sizeof(unsigned), good));
    if (e.meshVertices == nullptr || indices == nullptr)
    {
        rtcReleaseGeometry(g);
        e.meshVertices = nullptr;
        e.meshVertexCount = 0;
        return;
    }
    std::size_t out = 0;
    for (std::size_t t = 0; t < triangleSlots; ++t)
    {
        const int* tri = &mesh.m_Indices[3 * t];
        bool inRange = true;
        for (std::size_t k = 0; k < 3; ++k)
            inRange = inRange && tri[k] >= 0 && static_cast<std::size_t>(tri[k]) < vertexCount;
        if (!inRange)
            continue;
        for (std::size_t k = 0; k < 3; ++k)
            indices[3 * out + k] = static_cast<unsigned>(tri[k]);
        ++out;
    }
    e.meshIndices = indices;
    // Non-finite vertices make Embree drop their triangles; the mesh stays listed and recovers when
    // its object moves somewhere finite.
    WriteMeshVertices(e);
    rtcSetGeometryUserData(g, reinterpret_cast<void*>(static_cast<std::uintptr_t>(entryIndex)));
    rtcSetGeometryIntersectFilterFunction(g, FilterMeshHit);
    rtcSetGeometryOccludedFilterFunction(g, FilterMeshOcclusion);
    rtcSetGeometryBuildQuality(g, RTC_BUILD_QUALITY_MEDIUM);
    rtcCommitGeometry(g);
    e.mesh = g;
    // What the level holds when it loads is static until it moves; what comes later often moves.
    AttachMesh(s, e, entryIndex, s.loaded ? MOVING_GROUP : STATIC_GROUP);
    e.valid = true;
}

void MoveMesh(PhysicsWorldState& s, Entry& e, std::uint32_t entryIndex)
{
    if (e.mesh == nullptr)
        return;
    WriteMeshVertices(e);
    if (!e.meshMoved)
    {
        // Topology never changes between moves: refitting the tree beats rebuilding it.
        rtcSetGeometryBuildQuality(e.mesh, RTC_BUILD_QUALITY_REFIT);
        e.meshMoved = true;
    }
    rtcUpdateGeometryBuffer(e.mesh, RTC_BUFFER_TYPE_VERTEX, 0);
    rtcCommitGeometry(e.mesh);
    if (e.meshScene == STATIC_GROUP)
    {
        // Its first move: it leaves the static scene for the moving one, where it is refitted.
        DetachMesh(s, e);
        AttachMesh(s, e, entryIndex, MOVING_GROUP);
    }
    s.sceneDirty[e.meshScene] = true;
}

void AddLiveColliders(const SceneObject& object, std::vector<Collider*>& out)
{
    if (!object.IsActiveInHierarchy())
        return;
    for (const auto& c : object.GetAllComponents())
        if (auto* collider = dynamic_cast<Collider*>(c.get()); collider != nullptr && collider->IsActiveAndEnabled())
            out.push_back(collider);
    for (const SceneObject* child : object.GetChildren())
        AddLiveColliders(*child, out);
}

} // namespace

// ---- PhysicsWorld -------------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld(Runtime& runtime)
    : m_Runtime(runtime), m_State(std::make_unique<PhysicsWorldState>(runtime.GetLog()))
{
    PhysicsWorldState& s = *m_State;
    s.device = rtcNewDevice(nullptr);
    if (s.device == nullptr)
    {
        s.log.Error("physics: Embree device could not be created (error " +
                    std::to_string(static_cast<int>(rtcGetDeviceError(nullptr))) + "); queries will find nothing");
    }
    else
    {
        rtcSetDeviceErrorFunction(s.device, ReportEmbreeError, &s.log);
        // The static scene: one tree over every primitive of the level as loaded, built for the
        // fastest rays; it is rebuilt only when colliders are added to it (rarely, see Sync).
        s.scenes[STATIC_GROUP] = rtcNewScene(s.device);
        rtcSetSceneBuildQuality(s.scenes[STATIC_GROUP], RTC_BUILD_QUALITY_HIGH);
        rtcSetSceneFlags(s.scenes[STATIC_GROUP], RTC_SCENE_FLAG_NONE);
        // The moving scene: two levels, each geometry keeping its own tree, so a commit rebuilds
        // only what changed and refits moving meshes.
        s.scenes[MOVING_GROUP] = rtcNewScene(s.device);
        rtcSetSceneBuildQuality(s.scenes[MOVING_GROUP], RTC_BUILD_QUALITY_LOW);
        rtcSetSceneFlags(s.scenes[MOVING_GROUP], RTC_SCENE_FLAG_DYNAMIC);
        for (int i = 0; i < GROUP_COUNT; ++i)
        {
            PrimGroup& g = s.groups[i];
            g.state = &s;
            g.geometry = rtcNewGeometry(s.device, RTC_GEOMETRY_TYPE_USER);
            rtcSetGeometryUserPrimitiveCount(g.geometry, 0);
            rtcSetGeometryUserData(g.geometry, &g);
            rtcSetGeometryBoundsFunction(g.geometry, PrimitiveBounds, nullptr);
            rtcSetGeometryIntersectFunction(g.geometry, IntersectPrimitive);
            rtcSetGeometryOccludedFunction(g.geometry, OccludedPrimitive);
            // In the moving scene, low quality builds about three times faster and, with one small
            // shape per primitive, traces faster too (measured on 10,000 boxes). No build splits
            // user primitives, so a ray meets each primitive once and needs no duplicate check.
            rtcSetGeometryBuildQuality(g.geometry, i == STATIC_GROUP ? RTC_BUILD_QUALITY_HIGH : RTC_BUILD_QUALITY_LOW);
            rtcCommitGeometry(g.geometry);
            g.id = rtcAttachGeometry(s.scenes[i], g.geometry);
            s.Commit(s.scenes[i]);
        }
    }
    for (PrimGroup& g : s.groups)
        g.state = &s;
    s.groups[STATIC_GROUP].lazyRemoval = true;

    // Colliders enabled before this world existed (or before play began again) join now.
    std::vector<Collider*> live;
    for (const SceneObject* root : runtime.GetScene().GetRoots())
        AddLiveColliders(*root, live);
    for (Collider* c : live)
        Register(*c);

    m_StepListener = runtime.EventPhysicsStep.Add([this] { Sync(); });
}

PhysicsWorld::~PhysicsWorld()
{
    m_Runtime.EventPhysicsStep.Remove(m_StepListener);
    PhysicsWorldState& s = *m_State;
    for (Entry& e : s.entries)
    {
        if (e.collider != nullptr)
            e.collider->m_World = nullptr;
        if (e.mesh != nullptr)
            rtcReleaseGeometry(e.mesh);
    }
    for (PrimGroup& g : s.groups)
        if (g.geometry != nullptr)
            rtcReleaseGeometry(g.geometry);
    for (RTCScene scene : s.scenes)
        if (scene != nullptr)
            rtcReleaseScene(scene);
    if (s.device != nullptr)
        rtcReleaseDevice(s.device);
}

bool PhysicsWorld::IsReady() const { return m_State->IsReady(); }

PhysicsWorldStats PhysicsWorld::GetStats() const
{
    PhysicsWorldStats stats = m_State->stats;
    stats.colliders = m_State->liveEntries;
    stats.movingColliders = m_State->groups[MOVING_GROUP].live;
    return stats;
}

bool PhysicsWorld::GetBounds(const Collider& collider, Bounds& bounds) const
{
    if (collider.m_World != this)
        return false;
    const Entry& e = m_State->entries[collider.m_WorldEntry];
    if (e.shape == ColliderShape::Mesh || !e.valid || e.version == 0)
        return false;
    bounds = e.bounds;
    return true;
}

void PhysicsWorld::Register(Collider& collider)
{
    if (collider.m_World == this)
        return;
    if (collider.m_World != nullptr)
        collider.m_World->Unregister(collider);
    PhysicsWorldState& s = *m_State;
    std::uint32_t index;
    if (!s.freeEntries.empty())
    {
        index = s.freeEntries.back();
        s.freeEntries.pop_back();
    }
    else
    {
        index = static_cast<std::uint32_t>(s.entries.size());
        s.entries.emplace_back();
        s.watch.emplace_back();
    }
    Entry& e = s.entries[index];
    e = Entry{};
    e.collider = &collider;
    e.object = &collider.GetObject();
    e.shape = collider.GetShape();
    e.shapeChanged = true;
    if (e.shape != ColliderShape::Mesh)
    {
        // What a level holds when it loads is static until it moves; what comes later often moves.
        e.group = s.loaded ? MOVING_GROUP : STATIC_GROUP;
        e.prim = AllocatePrim(s.groups[e.group], index);
    }
    Watch& w = s.watch[index];
    w = Watch{e.object, 0, NONE};
    if (std::size_t* first = s.watchOf.Find(e.object))
    {
        w.nextSame = static_cast<std::uint32_t>(*first);
        *first = index;
    }
    else
    {
        s.watchOf.Set(e.object, index);
    }
    s.touched.push_back(index);
    collider.m_World = this;
    collider.m_WorldEntry = index;
    ++s.liveEntries;
    s.pending = true;
}

void PhysicsWorld::Unregister(Collider& collider)
{
    if (collider.m_World != this)
        return;
    PhysicsWorldState& s = *m_State;
    const std::uint32_t index = collider.m_WorldEntry;
    Entry& e = s.entries[index];
    if (e.shape == ColliderShape::Mesh)
        ReleaseMesh(s, e);
    else
        FreePrim(s.groups[e.group], e.prim);
    e = Entry{};
    // Out of its object's list of watches.
    Watch& w = s.watch[index];
    std::size_t* first = s.watchOf.Find(w.object);
    if (*first == index)
    {
        if (w.nextSame == NONE)
            s.watchOf.Erase(w.object);
        else
            *first = w.nextSame;
    }
    else
    {
        std::uint32_t at = static_cast<std::uint32_t>(*first);
        while (s.watch[at].nextSame != index)
            at = s.watch[at].nextSame;
        s.watch[at].nextSame = w.nextSame;
    }
    w = Watch{};
    s.freeEntries.push_back(index);
    --s.liveEntries;
    collider.m_World = nullptr;
    s.pending = true;
}

void PhysicsWorld::MarkShapeChanged(Collider& collider)
{
    if (collider.m_World != this)
        return;
    m_State->entries[collider.m_WorldEntry].shapeChanged = true;
    m_State->watch[collider.m_WorldEntry].version = 0;
    m_State->touched.push_back(collider.m_WorldEntry);
    m_State->pending = true;
}

void PhysicsWorld::MarkBodiesChanged()
{
    m_State->bodiesChanged = true;
    m_State->pending = true;
}

void PhysicsWorld::Sync()
{
    PhysicsWorldState& s = *m_State;
    Scene& scene = m_Runtime.GetScene();
    const std::uint64_t epoch = scene.GetTransformEpoch();
    if (!s.pending && epoch == s.syncedEpoch)
        return;
    const std::uint64_t serial = ++s.stats.syncs;
    const bool structural = s.pending;
    std::size_t updated = 0;
    // Re-reads the collider of watch i when its object's transform version changed.
    const auto reread = [&](std::uint32_t i) {
        Watch& w = s.watch[i];
        if (w.object == nullptr)
            return;
        const std::uint64_t version = w.object->GetTransformVersion();
        if (version == w.version)
            return;
        w.version = version;
        Entry& e = s.entries[i];
        const bool moved = e.version != 0 && version != e.version;
        ++updated;
        e.body = &e.collider->GetBodyObject();
        e.version = version;
        e.lastChange = serial;
        if (e.shape == ColliderShape::Mesh)
        {
            if (e.shapeChanged)
                BuildMesh(s, e, i);
            else
                MoveMesh(s, e, i);
        }
        else
        {
            if (moved && e.group == STATIC_GROUP)
                MoveToGroup(s, e, i, MOVING_GROUP);
            ReadShape(e);
            s.groups[e.group].dirty = true;
        }
        e.shapeChanged = false;
    };
    // Only the watches of the objects that moved, and of the colliders that came or changed; every
    // watch when the scene's journal cannot tell (the first sync, or after falling far behind), or
    // when so much moved that a plain walk over the watches is cheaper than looking each one up.
    if (s.moved.GetScene() != &scene)
        scene.OpenCursor(s.moved);
    const bool journal = scene.ReadMoved(
        s.moved,
        [&](const SceneObject& object) {
            if (const std::size_t* first = s.watchOf.Find(&object))
                for (std::uint32_t i = static_cast<std::uint32_t>(*first); i != NONE; i = s.watch[i].nextSame)
                    reread(i);
        },
        std::max<std::size_t>(64, s.watch.size() / 4));
    if (journal)
        for (const std::uint32_t i : s.touched)
            reread(i);
    else
        for (std::uint32_t i = 0; i < s.watch.size(); ++i)
            reread(i);
    s.touched.clear();
    if (s.bodiesChanged)
        for (Entry& e : s.entries)
            if (e.collider != nullptr)
                e.body = &e.collider->GetBodyObject();

    PrimGroup& moving = s.groups[MOVING_GROUP];
    if (serial % SETTLE_SYNCS == 0 && moving.live >= PROMOTE_MIN)
    {
        std::size_t settled = 0;
        for (const std::uint32_t index : moving.primToEntry)
            settled += index != NONE && serial - s.entries[index].lastChange >= SETTLE_SYNCS ? 1 : 0;
        if (settled >= PROMOTE_MIN)
            for (std::uint32_t prim = 0; prim < moving.primToEntry.size(); ++prim)
                if (const std::uint32_t index = moving.primToEntry[prim];
                    index != NONE && serial - s.entries[index].lastChange >= SETTLE_SYNCS)
                    MoveToGroup(s, s.entries[index], index, STATIC_GROUP);
    }
    PrimGroup& fixed = s.groups[STATIC_GROUP];
    if (fixed.freePrims.size() >= COMPACT_MIN_HOLES && fixed.freePrims.size() > fixed.live)
        Compact(s, fixed);

    if (s.IsReady())
    {
        for (int i = 0; i < GROUP_COUNT; ++i)
        {
            PrimGroup& g = s.groups[i];
            if (g.countChanged)
                rtcSetGeometryUserPrimitiveCount(g.geometry, static_cast<unsigned>(g.primToEntry.size()));
            if (g.dirty || g.countChanged)
            {
                rtcCommitGeometry(g.geometry);
                s.sceneDirty[i] = true;
            }
        }
        bool committed = false;
        for (int i = 0; i < GROUP_COUNT; ++i)
            if (s.sceneDirty[i])
            {
                s.Commit(s.scenes[i]);
                committed = true;
            }
        if (committed)
            ++s.stats.sceneCommits;
    }
    for (PrimGroup& g : s.groups)
        g.dirty = g.countChanged = false;
    for (bool& dirty : s.sceneDirty)
        dirty = false;
    s.pending = false;
    s.bodiesChanged = false;
    s.loaded = true;
    s.syncedEpoch = epoch;
    s.stats.lastSyncUpdated = updated;
    if (structural || updated > 0)
        ++s.stats.changes;
}

// Shared by both ray casts: the callbacks collect into `ctx` (every hit, or the nearest one).
static void CastRay(PhysicsWorldState& s, RayContext& ctx, Vec3 origin, Vec3 unitDirection, float maxDistance,
             std::uint32_t layerMask, TriggerQuery triggers)
{
    rtcInitIntersectContext(&ctx.base);
    ctx.state = &s;
    ctx.origin = origin;
    ctx.dir = unitDirection;
    ctx.mask = layerMask;
    ctx.triggers = triggers;
    ctx.bestEntry = NONE;
    // The static scene first (the level: its hits shorten the ray), then the moving one with what
    // is left of the ray. Both record into the same context, so the result is what one scene holding
    // everything would give: the callbacks keep hits sorted and break ties by collider, and a ray's
    // far end only shrinks to a distance where a hit is already kept.
    float far = maxDistance;
    for (int scene = 0; scene < GROUP_COUNT; ++scene)
    {
        if (!s.Holds(scene))
            continue;
        RTCRayHit rayhit{};
        rayhit.ray = RTCRay{origin.x, origin.y, origin.z, 0.0f, unitDirection.x, unitDirection.y, unitDirection.z,
                            0.0f, far, 0xFFFFFFFFu, 0, 0};
        rayhit.hit.geomID = RTC_INVALID_GEOMETRY_ID;
        rtcIntersect1(s.scenes[scene], &ctx.base, &rayhit);
        far = rayhit.ray.tfar;
    }
}

int PhysicsWorld::DoRaycastAll(Vec3 origin, Vec3 unitDirection, float maxDistance, RaycastHit* hits, int capacity,
                               std::uint32_t layerMask, TriggerQuery triggers)
{
    Sync();
    PhysicsWorldState& s = *m_State;
    if (!s.IsReady() || s.liveEntries == 0)
        return 0;
    RayContext ctx{};
    ctx.hits = hits;
    ctx.capacity = capacity;
    CastRay(s, ctx, origin, unitDirection, maxDistance, layerMask, triggers);
    return ctx.count;
}

bool PhysicsWorld::DoRaycast(Vec3 origin, Vec3 unitDirection, float maxDistance, RaycastHit* hit,
                             std::uint32_t layerMask, TriggerQuery triggers)
{
    Sync();
    PhysicsWorldState& s = *m_State;
    if (!s.IsReady() || s.liveEntries == 0)
        return false;
    RayContext ctx{};
    ctx.bestDistance = INF;
    CastRay(s, ctx, origin, unitDirection, maxDistance, layerMask, triggers);
    if (ctx.bestEntry == NONE)
        return false;
    if (hit != nullptr)
    {
        const Entry& e = s.entries[ctx.bestEntry];
        *hit = RaycastHit{origin + unitDirection * ctx.bestDistance, ctx.bestNormal, ctx.bestDistance, e.collider,
                          e.body};
    }
    return true;
}

bool PhysicsWorld::DoRaycastAny(Vec3 origin, Vec3 unitDirection, float maxDistance, HitFilter accept,
                                std::uint32_t layerMask, TriggerQuery triggers)
{
    Sync();
    PhysicsWorldState& s = *m_State;
    if (!s.IsReady() || s.liveEntries == 0)
        return false;
    AnyContext ctx;
    rtcInitIntersectContext(&ctx.base);
    ctx.state = &s;
    ctx.origin = origin;
    ctx.dir = unitDirection;
    ctx.mask = layerMask;
    ctx.triggers = triggers;
    ctx.accept = &accept;
    ctx.offeredCount = 0;
    // The static scene first: the level is where a ray is most likely to be stopped.
    for (int scene = 0; scene < GROUP_COUNT; ++scene)
    {
        if (!s.Holds(scene))
            continue;
        RTCRay ray{origin.x, origin.y, origin.z, 0.0f, unitDirection.x, unitDirection.y, unitDirection.z,
                   0.0f, maxDistance, 0xFFFFFFFFu, 0, 0};
        rtcOccluded1(s.scenes[scene], &ctx.base, &ray);
        if (ray.tfar < 0.0f)
            return true;
    }
    return false;
}

int PhysicsWorld::DoOverlapSphere(Vec3 center, float radius, Collider** results, int capacity,
                                  std::uint32_t layerMask, TriggerQuery triggers)
{
    Sync();
    PhysicsWorldState& s = *m_State;
    if (!s.IsReady() || s.liveEntries == 0)
        return 0;
    if (s.overlapDistances.size() < static_cast<std::size_t>(capacity))
        s.overlapDistances.resize(static_cast<std::size_t>(capacity));
    OverlapContext ctx{&s, 0, center, radius, layerMask, triggers, results, s.overlapDistances.data(), capacity, 0};
    alignas(16) RTCPointQuery query{};
    query.x = center.x;
    query.y = center.y;
    query.z = center.z;
    query.radius = radius;
    query.time = 0.0f;
    // Both scenes into one sorted list; the radius a full list shrank to carries to the second.
    for (int scene = 0; scene < GROUP_COUNT; ++scene)
    {
        if (!s.Holds(scene))
            continue;
        ctx.scene = scene;
        RTCPointQueryContext pointContext;
        rtcInitPointQueryContext(&pointContext);
        rtcPointQuery(s.scenes[scene], &query, &pointContext, OverlapPrimitive, &ctx);
    }
    return ctx.count;
}

} // namespace vigil
