#pragma once
// Base of everything attached to a scene object. Life cycle, driven by the scene and the frame loop:
//   OnCreate      once, the first time the object is active in the hierarchy
//   OnEnable      each time the component becomes active and enabled
//   OnStart       once, before the component's first tick
//   OnPhysicsStep each fixed physics step, OnUpdate each frame, OnLateUpdate after each frame
//   OnDisable     each time it stops being active and enabled
//   OnDestroy     once, when the object or the component is destroyed at the end of a frame
// Ticks run in ascending ExecutionOrder(); components of equal order run in the order they were enabled.
#include "platform/scene/Fields.h"
#include "platform/scene/LifeTable.h"

#include <cstdint>

namespace vigil
{

class SceneObject;
class Scene;
class Runtime;

enum class TickPhase
{
    PhysicsStep,
    Update,
    LateUpdate,
};

class Component : public Describable
{
public:
    Component() = default;
    // A copy (see Scene::Instantiate) keeps the settings but none of the runtime links.
    Component(const Component& other) : Describable(other), m_Enabled(other.m_Enabled) {}
    Component& operator=(const Component&) = delete;
    ~Component() override = default;

    SceneObject& GetObject() const { return *m_Object; }
    Scene& GetScene() const;
    Runtime& GetRuntime() const;

    bool IsEnabled() const { return m_Enabled; }
    void SetEnabled(bool enabled);
    // Enabled and its object active in the hierarchy: the state in which it receives ticks.
    bool IsActiveAndEnabled() const { return m_Live; }
    bool IsDestroyed() const { return m_DestroyRequested; }
    std::int32_t GetInstanceId() const { return m_InstanceId; }

    // Fixed for the life of the component; lower runs first.
    virtual int ExecutionOrder() const { return 0; }
    // False for a kind that overrides none of OnStart, OnPhysicsStep, OnUpdate and OnLateUpdate (a
    // collider, a light): the scene leaves it out of its tick walks, which would otherwise call three
    // empty hooks on it every frame. A subclass that adds a tick hook must answer true again.
    virtual bool Ticks() const { return true; }
    std::uint64_t GetTickSerial() const { return m_TickSerial; }

    const LifeTable* GetLifeTable() const;
    LifeTable::Slot GetLifeSlot() const { return m_LifeSlot; }

protected:
    virtual void OnCreate() {}
    virtual void OnEnable() {}
    virtual void OnStart() {}
    virtual void OnPhysicsStep() {}
    virtual void OnUpdate() {}
    virtual void OnLateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

private:
    friend class Scene;
    friend class SceneObject;

    SceneObject* m_Object = nullptr;
    FieldType m_Kind = nullptr; // the concrete class, as FieldTypeOf names it
    LifeTable::Slot m_LifeSlot{};
    std::int32_t m_InstanceId = 0;
    std::uint64_t m_TickSerial = 0; // order among equal execution orders
    std::int32_t m_TickIndex = -1;  // position in the scene's tick list, -1 when not listed
    bool m_Enabled = true;
    bool m_Live = false;
    bool m_Created = false;
    bool m_Started = false;
    bool m_DestroyRequested = false;
    bool m_DestroyCalled = false;
};

} // namespace vigil
