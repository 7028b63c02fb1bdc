/*
 * Copies a level's box colliders into two plain Embree scenes and casts recorded rays through
 * them, for comparison with the physics world. Build comes first, then SetRays, which needs the
 * body indices and layers Build collected, then CastAll or CountMismatches. Solids and characters'
 * bodies share one scene, where a hit blocks the ray; obstructions have their own, where a filter
 * counts the boxes entered. Embree reads the vertex and index arrays of m_Parts in place, so these
 * must stay unchanged once the geometries exist.
 */
#include "BareEmbreeScene.h"

#include "perception/core/Perception.h"
#include "perception/senses/Obstruction.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsQuery.h"
#include "platform/runtime/Runtime.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"
#include "platform/scripting/Actor.h"

#include <embree3/rtcore.h>
#include <oneapi/tbb/task_arena.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace vigil::bench
{

namespace
{

// Indices into m_Parts. Each part becomes a geometry of its own, because each needs a different
// filter.
enum PartId
{
    SOLIDS = 0,
    BODIES = 1,
    OBSTRUCTIONS = 2,
};

// Dividing a triangle's primID by this gives the index of its box within the part: triangle 29
// belongs to box 2. It holds because AddBox appends exactly twelve triangles for each box.
constexpr unsigned TRIANGLES_PER_BOX = 12;
// How far from a ray's start or end a body may be and still count as the one it starts or ends
// in: more than the senses' 0.005 units between a ray's end and its target.
constexpr float END_REACH = 0.02f;
// At most this many hits of one ray are looked at, as sight does.
constexpr int HITS = 64;

// Embree hands the context to the filters; what they need rides behind it.
struct BareContext
{
    // Must stay the first member: the filters receive a pointer to it and cast that to the whole
    // BareContext.
    RTCIntersectContext base;
    const std::uint32_t* ends;
    int endCount;
    Vec3 direction;
    // How many slots of entered are filled, from 0 to HITS; the slots beyond it are not
    // initialised.
    int crossed;
    std::array<std::uint32_t, HITS> entered; // boxes already counted
};

bool Fail(std::string& error, std::string text)
{
    error = std::move(text);
    return false;
}

bool IsCharacter(const SceneObject& o) { return o.GetComponent<Perception>() != nullptr || o.GetComponent<Actor>() != nullptr; }

// Appends 8 vertices, 12 triangles, 12 normals and one collider, in step, so that a primID finds
// its normal directly and its collider after division by TRIANGLES_PER_BOX.
void AddBox(BareEmbreeScene::Part& part, const BoxCollider& box)
{
    const BoxShape shape = box.GetWorldBox();
    // vertices holds single floats, three to a corner. With two boxes already in the part there
    // are 48 floats, so the third box's corners start at index 16.
    const auto first = static_cast<unsigned>(part.vertices.size() / 3);
    std::array<Vec3, 8> corners;
    // The bits of c pick the sign along x, y and z: corner 5, binary 101, lies at +x, -y, +z.
    // FACES relies on this numbering.
    for (unsigned c = 0; c < 8; ++c)
    {
        const Vec3 local{(c & 1) != 0 ? shape.halfExtents.x : -shape.halfExtents.x,
                         (c & 2) != 0 ? shape.halfExtents.y : -shape.halfExtents.y,
                         (c & 4) != 0 ? shape.halfExtents.z : -shape.halfExtents.z};
        corners[c] = shape.center + shape.rotation * local;
        part.vertices.insert(part.vertices.end(), {corners[c].x, corners[c].y, corners[c].z});
    }
    // Each face as two triangles over its four corners, turned so that the winding's normal
    // points out of the box.
    static constexpr unsigned FACES[6][4] = {{0, 2, 6, 4}, {1, 3, 7, 5}, {0, 1, 5, 4},
                                             {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 5, 7, 6}};
    for (const auto& f : FACES)
    {
        for (const std::array<unsigned, 3> t : {std::array<unsigned, 3>{f[0], f[1], f[2]}, std::array<unsigned, 3>{f[0], f[2], f[3]}})
        {
            std::array<unsigned, 3> tri = t;
            Vec3 normal = Vec3::Cross(corners[tri[1]] - corners[tri[0]], corners[tri[2]] - corners[tri[0]]);
            const Vec3 centroid = (corners[tri[0]] + corners[tri[1]] + corners[tri[2]]) / 3.0f;
            // The first triangle of the -x face, corners 0, 2 and 6, has a normal along +x, into
            // the box. The dot product is negative, so two corners are swapped and the normal is
            // turned round. CountEntries needs outward normals to tell entering from leaving.
            if (Vec3::Dot(normal, centroid - shape.center) < 0.0f)
            {
                std::swap(tri[1], tri[2]);
                normal = -normal;
            }
            part.indices.insert(part.indices.end(), {first + tri[0], first + tri[1], first + tri[2]});
            part.normals.push_back(normal);
        }
    }
    part.colliders.push_back(&box);
}

// Occlusion filter for the bodies: clearing valid rejects the hit and traversal goes on, so a ray
// is not blocked by the bodies it starts or ends in. The ends are box indices within the BODIES
// part, so this filter fits no other geometry.
void SkipEnds(const RTCFilterFunctionNArguments* args)
{
    if (args->N != 1 || args->valid[0] == 0)
        return;
    const auto& ctx = *reinterpret_cast<const BareContext*>(args->context);
    const std::uint32_t box = reinterpret_cast<const RTCHit*>(args->hit)->primID / TRIANGLES_PER_BOX;
    for (int i = 0; i < ctx.endCount; ++i)
        if (ctx.ends[i] == box)
            args->valid[0] = 0;
}

// Counts each obstruction the ray enters (front faces only, as the physics world reports them)
// and rejects the hit, so that traversal goes on to the end of the ray.
void CountEntries(const RTCFilterFunctionNArguments* args)
{
    if (args->N != 1 || args->valid[0] == 0)
        return;
    args->valid[0] = 0;
    auto& ctx = *reinterpret_cast<BareContext*>(const_cast<RTCIntersectContext*>(args->context));
    const auto& part = *static_cast<const BareEmbreeScene::Part*>(args->geometryUserPtr);
    const unsigned prim = reinterpret_cast<const RTCHit*>(args->hit)->primID;
    // A normal along the ray's direction means that it is leaving the box, and a right angle that
    // it only grazes the face. Neither counts as an entry.
    if (Vec3::Dot(part.normals[prim], ctx.direction) >= 0.0f)
        return;
    const std::uint32_t box = prim / TRIANGLES_PER_BOX;
    const auto counted = ctx.entered.begin() + std::min(ctx.crossed, HITS);
    // One box can come up more than once, as when the ray meets the diagonal shared by two
    // triangles of a face, or when Embree offers the same triangle again. Only its first entry
    // counts. After 64 different boxes the count stands still, which also keeps the write below
    // within the array.
    if (std::find(ctx.entered.begin(), counted, box) != counted || ctx.crossed == HITS)
        return;
    ctx.entered[static_cast<std::size_t>(ctx.crossed++)] = box;
}

// The buffers are shared, not copied, and the user pointer is the part itself, which CountEntries
// reads. The part must therefore neither move nor grow while the geometry lives.
RTCGeometry NewGeometry(RTCDevice device, BareEmbreeScene::Part& part)
{
    RTCGeometry g = rtcNewGeometry(device, RTC_GEOMETRY_TYPE_TRIANGLE);
    rtcSetSharedGeometryBuffer(g, RTC_BUFFER_TYPE_VERTEX, 0, RTC_FORMAT_FLOAT3, part.vertices.data(), 0,
                               3 * sizeof(float), part.vertices.size() / 3);
    rtcSetSharedGeometryBuffer(g, RTC_BUFFER_TYPE_INDEX, 0, RTC_FORMAT_UINT3, part.indices.data(), 0,
                               3 * sizeof(unsigned), part.indices.size() / 3);
    rtcSetGeometryBuildQuality(g, RTC_BUILD_QUALITY_HIGH);
    rtcSetGeometryUserData(g, &part);
    return g;
}

// High quality makes the build slower in exchange for faster casts.
RTCScene NewScene(RTCDevice device)
{
    RTCScene s = rtcNewScene(device);
    rtcSetSceneBuildQuality(s, RTC_BUILD_QUALITY_HIGH);
    return s;
}

// The scene keeps its own reference to the geometry, so the caller's is released here and g must
// not be used afterwards. Filters have to be set before this call.
void Attach(RTCScene scene, RTCGeometry g)
{
    rtcCommitGeometry(g);
    rtcAttachGeometry(scene, g);
    rtcReleaseGeometry(g);
}

// Walks depth first. An inactive object ends the walk for its whole subtree, while a disabled
// collider is merely left out and its children are still visited.
void CollectColliders(const SceneObject& o, std::vector<const Collider*>& out)
{
    if (!o.IsActiveInHierarchy())
        return;
    for (const auto& c : o.GetAllComponents())
        if (const auto* collider = dynamic_cast<const Collider*>(c.get()); collider != nullptr && collider->IsActiveAndEnabled())
            out.push_back(collider);
    for (const SceneObject* child : o.GetChildren())
        CollectColliders(*child, out);
}

} // namespace

BareEmbreeScene::BareEmbreeScene() = default;

// The handles may be null when Build never ran or failed early. They are released in the body,
// before the members are destroyed, so the shared arrays outlive the scenes that read them.
BareEmbreeScene::~BareEmbreeScene()
{
    if (m_Solids != nullptr)
        rtcReleaseScene(m_Solids);
    if (m_Obstructions != nullptr)
        rtcReleaseScene(m_Obstructions);
    if (m_Device != nullptr)
        rtcReleaseDevice(m_Device);
}

// Meant for one call on a fresh object, since it adds to the parts and sets the handles without
// clearing earlier ones. The first collider it cannot represent ends the build with a message
// naming the object.
bool BareEmbreeScene::Build(Runtime& runtime, std::string& error)
{
    std::vector<const Collider*> colliders;
    for (const SceneObject* root : runtime.GetScene().GetRoots())
        CollectColliders(*root, colliders);
    for (const Collider* c : colliders)
    {
        const auto* box = dynamic_cast<const BoxCollider*>(c);
        if (box == nullptr)
            return Fail(error, "the bare scene holds boxes only; " + c->GetObject().GetName() + " has another shape");
        if (c->m_IsTrigger)
            return Fail(error, "the bare scene has no triggers; " + c->GetObject().GetName() + " is one");
        const SceneObject& o = c->GetObject();
        const SceneObject& body = c->GetBodyObject();
        // The Obstruction is looked for on the collider's own object, the character on the object
        // of its body, so a collider on a character's child still counts as that character's. An
        // Obstruction takes precedence over both other parts.
        const PartId part = o.GetComponent<Obstruction>() != nullptr ? OBSTRUCTIONS : IsCharacter(body) ? BODIES : SOLIDS;
        // Taken before AddBox, when the number of colliders equals the index this box is about to
        // get.
        if (part == BODIES)
            m_BodyBox[c] = static_cast<std::uint32_t>(m_Parts[BODIES].colliders.size());
        AddBox(m_Parts[part], *box);
        m_Layers |= LayerBit(o.GetLayer());
        ++m_BoxCount;
    }

    // Built on one thread, as the physics world builds: a thread count given to the device would
    // bind every task arena of the process, the worker pool's too.
    m_Device = rtcNewDevice(nullptr);
    if (m_Device == nullptr)
        return Fail(error, "Embree could not start");
    m_Solids = NewScene(m_Device);
    m_Obstructions = NewScene(m_Device);
    if (!m_Parts[SOLIDS].colliders.empty())
        Attach(m_Solids, NewGeometry(m_Device, m_Parts[SOLIDS]));
    if (!m_Parts[BODIES].colliders.empty())
    {
        RTCGeometry bodies = NewGeometry(m_Device, m_Parts[BODIES]);
        // Set for occlusion queries only; an intersection query on this scene does not call it.
        rtcSetGeometryOccludedFilterFunction(bodies, SkipEnds);
        Attach(m_Solids, bodies);
    }
    if (!m_Parts[OBSTRUCTIONS].colliders.empty())
    {
        RTCGeometry obstructions = NewGeometry(m_Device, m_Parts[OBSTRUCTIONS]);
        rtcSetGeometryIntersectFilterFunction(obstructions, CountEntries);
        Attach(m_Obstructions, obstructions);
    }
    oneapi::tbb::task_arena(1).execute([this] {
        // Both scenes are committed even when nothing was attached, since a scene must be
        // committed before it can be queried.
        rtcCommitScene(m_Solids);
        rtcCommitScene(m_Obstructions);
    });
    // Embree keeps the first error until it is asked, so this one check covers all the calls since
    // the device was made.
    if (rtcGetDeviceError(m_Device) != RTC_ERROR_NONE)
        return Fail(error, "Embree failed to build the bare scene");
    return true;
}

// Finds the bodies at each ray's ends once, through the physics world, so that the casts need no
// lookups. It replaces the earlier rays; on failure, those converted so far remain.
bool BareEmbreeScene::SetRays(Runtime& runtime, const std::vector<RayRecorder::Ray>& rays, std::string& error)
{
    PhysicsQuery& world = Physics::Of(runtime);
    m_Rays.clear();
    m_Rays.reserve(rays.size());
    std::array<Collider*, 8> found;
    for (const RayRecorder::Ray& r : rays)
    {
        // The casts do not test layers, so a ray's mask has to include every layer present. With
        // layers 0110 held, a mask of 0010 is refused and 1110 passes.
        if ((m_Layers & r.mask) != m_Layers)
            return Fail(error, "a ray's layer mask leaves out layers the bare scene holds");
        Ray ray{r.origin, r.direction, r.maxDistance, r.kind, 0, {}, {}, r.mask, r.triggers};
        const auto addEnds = [&](Vec3 at) {
            const int n = world.OverlapSphere(at, END_REACH, found.data(), static_cast<int>(found.size()));
            for (int i = 0; i < n; ++i)
            {
                const auto body = m_BodyBox.find(found[static_cast<std::size_t>(i)]);
                // Skips colliders that are not bodies, and bodies already listed, as happens when
                // a ray starts and ends in the same one.
                if (body == m_BodyBox.end() ||
                    std::find(ray.ends, ray.ends + ray.endCount, body->second) != ray.ends + ray.endCount)
                    continue;
                if (ray.endCount == MAX_ENDS)
                    return false;
                ray.endColliders[ray.endCount] = body->first;
                ray.ends[ray.endCount++] = body->second;
            }
            return true;
        };
        bool fits = addEnds(r.origin);
        // An infinite ray has no end to look around. Otherwise the probe is centred on the target,
        // 0.02 / 4 = 0.005 past the ray's end: a ray of length 9.995 is probed at 10.
        if (std::isfinite(r.maxDistance))
            fits = addEnds(r.origin + r.direction * (r.maxDistance + END_REACH / 4)) && fits;
        if (!fits)
            return Fail(error, "a ray starts or ends in more bodies than the bare scene skips");
        m_Rays.push_back(ray);
    }
    return true;
}

// Asks the solids first, because a blocked ray needs no count of obstructions. Only a ray that
// gets through is cast again, through the obstructions.
BareEmbreeScene::Answer BareEmbreeScene::CastAllHits(const Ray& r) const
{
    BareContext ctx;
    rtcInitIntersectContext(&ctx.base);
    ctx.ends = r.ends;
    ctx.endCount = r.endCount;
    ctx.direction = r.direction;
    ctx.crossed = 0;
    alignas(16) RTCRay ray{r.origin.x, r.origin.y, r.origin.z, 0.0f, r.direction.x, r.direction.y, r.direction.z,
                           0.0f, r.maxDistance, 0xFFFFFFFFu, 0, 0};
    rtcOccluded1(m_Solids, &ctx.base, &ray);
    // Embree reports occlusion by setting tfar to minus infinity; a clear ray keeps its length.
    if (ray.tfar < 0.0f)
        return {true, 0};
    if (m_Parts[OBSTRUCTIONS].colliders.empty())
        return {};
    alignas(16) RTCRayHit rayhit{};
    rayhit.ray = RTCRay{r.origin.x, r.origin.y, r.origin.z, 0.0f, r.direction.x, r.direction.y, r.direction.z,
                        0.0f, r.maxDistance, 0xFFFFFFFFu, 0, 0};
    rayhit.hit.geomID = RTC_INVALID_GEOMETRY_ID;
    rtcIntersect1(m_Obstructions, &ctx.base, &rayhit);
    // The hit record stays empty because CountEntries rejects each hit; the result is what the
    // filter left in the context.
    return {false, ctx.crossed};
}

bool BareEmbreeScene::CastNearest(const Ray& r) const
{
    BareContext ctx;
    rtcInitIntersectContext(&ctx.base);
    ctx.endCount = 0;
    bool hit = false;
    for (RTCScene scene : {m_Solids, m_Obstructions})
    {
        alignas(16) RTCRayHit rayhit{};
        rayhit.ray = RTCRay{r.origin.x, r.origin.y, r.origin.z, 0.0f, r.direction.x, r.direction.y, r.direction.z,
                            0.0f, r.maxDistance, 0xFFFFFFFFu, 0, 0};
        rayhit.hit.geomID = RTC_INVALID_GEOMETRY_ID;
        rtcIntersect1(scene, &ctx.base, &rayhit);
        hit = hit || rayhit.hit.geomID != RTC_INVALID_GEOMETRY_ID;
    }
    return hit;
}

// Folds the answers into one number, so that the result depends on the casts. A blocked ray adds 1
// and a clear one twice its crossings: one blocked ray and one clear ray through two obstructions
// give 1 + 4 = 5.
long BareEmbreeScene::CastAll() const
{
    long sum = 0;
    for (const Ray& r : m_Rays)
    {
        if (r.kind == RayRecorder::Kind::Nearest)
        {
            sum += CastNearest(r) ? 1 : 0;
            continue;
        }
        const Answer a = CastAllHits(r);
        sum += a.blocked ? 1 : 2 * a.crossed;
    }
    return sum;
}

// Filter for the physics world's any-hit query: true means that this collider stops the ray. The
// ray's end bodies, obstructions and triggers let it through.
bool BareEmbreeScene::RayFilter::Solid(void* context, const Collider& collider)
{
    auto& f = *static_cast<RayFilter*>(context);
    if (std::find(f.ends, f.ends + f.endCount, &collider) != f.ends + f.endCount)
        return false;
    const bool obstruction = collider.GetObject().GetComponent<Obstruction>() != nullptr;
    f.sawObstruction = f.sawObstruction || obstruction;
    return !obstruction && !collider.m_IsTrigger;
}

BareEmbreeScene::RayFilter BareEmbreeScene::RayFilterOf(std::size_t ray) const { return RayFilterOf(m_Rays[ray]); }

// The filter borrows the ray's own list of end colliders, so it must not outlive the ray or a
// later SetRays.
BareEmbreeScene::RayFilter BareEmbreeScene::RayFilterOf(const Ray& r) const
{
    return RayFilter{r.endColliders, r.endCount, false};
}

BareEmbreeScene::Answer BareEmbreeScene::WorldAnswer(PhysicsQuery& world, const Ray& r) const
{
    if (r.kind == RayRecorder::Kind::Nearest)
        return {world.Raycast(r.origin, r.direction, r.maxDistance, nullptr, r.mask, r.triggers), 0};
    if (r.kind == RayRecorder::Kind::Any)
    {
        // As sight asks: any solid but the ends stops the ray; obstructions need every hit.
        const RayFilter filter = RayFilterOf(r);
        if (world.RaycastAny(r.origin, r.direction, r.maxDistance, HitFilter(RayFilter::Solid, const_cast<RayFilter*>(&filter)),
                             r.mask, r.triggers))
            return {true, 0};
        if (!filter.sawObstruction)
            return {};
    }
    std::array<RaycastHit, HITS> hits;
    const int count = world.RaycastAll(r.origin, r.direction, r.maxDistance, hits.data(), HITS, r.mask, r.triggers);
    Answer a;
    for (int i = 0; i < count; ++i)
    {
        const Collider* c = hits[static_cast<std::size_t>(i)].collider;
        if (std::find(r.endColliders, r.endColliders + r.endCount, c) != r.endColliders + r.endCount)
            continue;
        // A solid anywhere among the hits blocks the ray, whatever was counted before it: two
        // obstructions and then a wall give blocked with 0 crossed, as CastAllHits answers.
        if (c->GetObject().GetComponent<Obstruction>() == nullptr)
            return {true, 0};
        ++a.crossed;
    }
    return a;
}

// Casts each ray in both worlds and counts the rays whose answers differ; 0 means that they agree
// on all of them.
std::size_t BareEmbreeScene::CountMismatches(PhysicsQuery& world) const
{
    std::size_t mismatches = 0;
    for (const Ray& r : m_Rays)
    {
        const Answer bare = r.kind != RayRecorder::Kind::Nearest ? CastAllHits(r) : Answer{CastNearest(r), 0};
        const Answer truth = WorldAnswer(world, r);
        // Crossings matter only for clear rays: clear with 2 against clear with 1 is a mismatch,
        // while two blocked answers match.
        if (bare.blocked != truth.blocked || (!bare.blocked && bare.crossed != truth.crossed))
            ++mismatches;
    }
    return mismatches;
}

} // namespace vigil::bench
