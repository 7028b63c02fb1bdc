/*
 * Turns one collider at a time into boxes or triangles appended to a NavMeshSource, so calls for
 * several colliders build up one source. The collider's dynamic type picks the shape, and a kind
 * not handled here adds nothing. AddColliderGeometry does not ask whether the collider moves with
 * an actor; IsCarriedByActor answers that separately.
 */
#include "platform/level/StaticGeometry.h"

#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/SphereCollider.h"
#include "platform/scripting/Actor.h"

#include <cstddef>
#include <vector>

namespace vigil
{

namespace
{

// A solid box may not be flat: a collider of zero thickness becomes one this thin (world units).
constexpr float MIN_HALF_EXTENT = 0.001f;

// Converts corners to centre and half size: min (0, 0, 0) and max (2, 4, 6) give (1, 2, 3) for
// both.
void AddBounds(NavMeshSource& source, Bounds bounds)
{
    source.AddBox((bounds.min + bounds.max) * 0.5f, (bounds.max - bounds.min) * 0.5f);
}

void AddTriangles(const MeshCollider& mesh, NavMeshSource& source)
{
    const std::vector<Vec3>& local = mesh.m_Vertices;
    const std::vector<int>& indices = mesh.m_Indices;
    const bool mirrored = mesh.IsMirrored();
    const auto valid = [&](int k) { return k >= 0 && static_cast<std::size_t>(k) < local.size(); };
    // Taken before the vertices are appended: with 8 already in the source, local index 2 becomes
    // 10.
    const int base = static_cast<int>(source.vertices.size());
    for (const Vec3& v : local)
        source.vertices.push_back(mesh.ToWorld(v));
    // One or two indices left over at the end form no triangle and are ignored.
    for (std::size_t t = 0; t + 2 < indices.size(); t += 3)
    {
        const int a = indices[t];
        const int b = indices[t + 1];
        const int c = indices[t + 2];
        if (!valid(a) || !valid(b) || !valid(c)) continue; // the physics world skips (and logs) these too
        source.indices.push_back(base + a);
        // Swapping the last two corners reverses the winding, so (0, 1, 2) becomes (0, 2, 1).
        source.indices.push_back(base + (mirrored ? c : b));
        source.indices.push_back(base + (mirrored ? b : c));
    }
}

} // namespace

void AddColliderGeometry(const Collider& collider, NavMeshSource& source)
{
    if (const auto* box = dynamic_cast<const BoxCollider*>(&collider))
    {
        const BoxShape shape = box->GetWorldBox();
        source.AddBox(shape.center,
                      Vec3::Max(shape.halfExtents, {MIN_HALF_EXTENT, MIN_HALF_EXTENT, MIN_HALF_EXTENT}),
                      shape.rotation);
    }
    else if (const auto* sphere = dynamic_cast<const SphereCollider*>(&collider))
    {
        AddBounds(source, BoundsOf(sphere->GetWorldSphere()));
    }
    else if (const auto* capsule = dynamic_cast<const CapsuleCollider*>(&collider))
    {
        AddBounds(source, BoundsOf(capsule->GetWorldCapsule()));
    }
    else if (const auto* mesh = dynamic_cast<const MeshCollider*>(&collider))
    {
        AddTriangles(*mesh, source);
    }
}

bool IsCarriedByActor(const SceneObject& object)
{
    return object.GetComponentInParent<Actor>(true) != nullptr;
}

} // namespace vigil
