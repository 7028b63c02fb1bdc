#pragma once
// The geometry a navigation mesh is built from, taken from colliders in world space: a box collider
// as a solid box, a sphere or capsule as the solid box of its bounds, a mesh collider as its
// triangles (wound so that the walkable side stays up under a mirroring scale).
#include "platform/nav/NavMeshSource.h"
#include "platform/physics/Collider.h"
#include "platform/scene/SceneObject.h"

namespace vigil
{

// A mesh collider's vertices keep their numbers within what it adds (vertex k is m_Vertices[k]), so
// that a build error about one names the vertex of the file.
void AddColliderGeometry(const Collider& collider, NavMeshSource& source);

// Whether an Actor (enabled or not) is on the object or one of its ancestors. An actor walks, and
// everything below it walks with it: such colliders are never part of the static level.
bool IsCarriedByActor(const SceneObject& object);

} // namespace vigil
