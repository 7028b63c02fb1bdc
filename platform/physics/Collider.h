#pragma once
// Base of the shapes that queries can hit. A collider follows its object's world transform (position,
// rotation and lossy scale); its layer is its object's layer; while active and enabled it is known to
// its runtime's PhysicsWorld. Colliders on a scene made without a runtime are never registered.
//
// Shape settings (m_Center, sizes, mesh data) are read when the collider is enabled and whenever its
// object's transform changes; after changing them on an enabled collider call NotifyShapeChanged().
// m_IsTrigger and the object's layer are read at every query.
#include "platform/math/Vec3.h"
#include "platform/scene/Component.h"
#include "platform/scene/Event.h"

#include <cstdint>

namespace vigil
{

class PhysicsWorld;

enum class ColliderShape : std::uint8_t
{
    Box,
    Sphere,
    Capsule,
    Mesh,
};

class Collider : public Component
{
public:
    bool Ticks() const override { return false; }
    Collider() = default;
    // Copies keep the settings, not the registration.
    Collider(const Collider& other) : Component(other), m_IsTrigger(other.m_IsTrigger), m_Center(other.m_Center) {}

    virtual ColliderShape GetShape() const = 0;
    int GetLayer() const;
    // The object of the nearest active and enabled PhysicsBody on this collider's object or its
    // ancestors, else this collider's own object. Hits report it.
    SceneObject& GetBodyObject() const;
    // The world position of m_Center.
    Vec3 GetWorldCenter() const;
    // Tells the world to re-read this collider's shape settings before the next query.
    void NotifyShapeChanged();
    // Whether a PhysicsWorld holds it now, so that queries can hit it.
    bool IsRegistered() const { return m_World != nullptr; }

    bool m_IsTrigger = false;
    Vec3 m_Center; // local offset of the shape from the object's pivot, scaled with the object

    // On a trigger collider whose object TriggerVolumes watches: the other collider came in, or left.
    Event<Collider&> EventTriggerEnter;
    Event<Collider&> EventTriggerExit;

    void Describe(FieldVisitor& v) override
    {
        v("m_IsTrigger", m_IsTrigger);
        v("m_Center", m_Center);
    }

protected:
    void OnEnable() final;
    void OnDisable() final;

private:
    friend class PhysicsWorld;

    PhysicsWorld* m_World = nullptr;     // set while registered
    std::uint32_t m_WorldEntry = 0;      // this collider's slot in m_World
};

} // namespace vigil
