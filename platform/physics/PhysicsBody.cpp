#include "platform/physics/PhysicsBody.h"

#include "platform/physics/PhysicsWorld.h"
#include "platform/runtime/Runtime.h"
#include "platform/scene/Scene.h"

namespace vigil
{

void PhysicsBody::TellWorld() const
{
    // A world made later reads the bodies when it registers the colliders.
    if (Runtime* runtime = GetScene().GetRuntime())
        if (PhysicsWorld* world = runtime->GetServices().Find<PhysicsWorld>())
            world->MarkBodiesChanged();
}

void PhysicsBody::OnEnable() { TellWorld(); }

void PhysicsBody::OnDisable() { TellWorld(); }

} // namespace vigil
