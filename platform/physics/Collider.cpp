/*
 * Enabling a collider enters it in its runtime's PhysicsWorld and disabling takes it out. The
 * world itself sets and clears m_World, so shape changes on an unregistered collider are simply
 * dropped.
 */
#include "platform/physics/Collider.h"

#include "platform/physics/PhysicsBody.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/runtime/Runtime.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneObject.h"

namespace vigil
{

int Collider::GetLayer() const { return GetObject().GetLayer(); }

SceneObject& Collider::GetBodyObject() const
{
    // A disabled body does not end the search; the walk goes on to the parents.
    for (SceneObject* o = &GetObject(); o != nullptr; o = o->GetParent())
        for (const auto& c : o->GetAllComponents())
            if (const auto* body = dynamic_cast<const PhysicsBody*>(c.get()); body != nullptr && body->IsActiveAndEnabled())
                return *o;
    return GetObject();
}

Vec3 Collider::GetWorldCenter() const { return GetObject().TransformPoint(m_Center); }

void Collider::NotifyShapeChanged()
{
    if (m_World != nullptr)
        m_World->MarkShapeChanged(*this);
}

void Collider::OnEnable()
{
    // Register ignores a collider the world already holds.
    if (Runtime* runtime = GetScene().GetRuntime())
        runtime->Service<PhysicsWorld>().Register(*this);
}

void Collider::OnDisable()
{
    if (m_World != nullptr)
        m_World->Unregister(*this);
}

} // namespace vigil
