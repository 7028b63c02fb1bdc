#pragma once
// The geometry a navigation mesh is built from, taken from colliders in world space: a box collider
// as a solid box, a sphere or capsule as the solid box of its bounds, a mesh collider as its
// triangles (wound so that the walkable side stays up under a mirroring scale).
#include "platform/nav/NavMeshSource.h"
#include "platform/physics/Collider.h"

namespace vigil
{

void AddColliderGeometry(const Collider& collider, NavMeshSource& source);

} // namespace vigil
