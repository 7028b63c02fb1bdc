#pragma once
// The scene owns every scene object and drives the component life cycle: activation, the three
// ticks in execution order, and destruction at the end of the frame.
#include "platform/scene/LifeTable.h"
#include "platform/scene/SceneObject.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vigil
{

class Runtime;

class Scene
{
public:
    explicit Scene(Runtime* runtime = nullptr);
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;
    ~Scene();

    // The runtime this scene belongs to; null for a scene made on its own (tests of the scene alone).
    Runtime* GetRuntime() const { return m_Runtime; }

    SceneObject& CreateObject(std::string name, SceneObject* parent = nullptr);
    // A deep copy of `original` and its descendants with their components (settings copied, runtime
    // state fresh). The copy is named like the original with " (Clone)" appended, unless a name is given.
    SceneObject& Instantiate(const SceneObject& original, SceneObject* parent = nullptr, const std::string* name = nullptr);
    // Marks for destruction at the end of the frame (FlushDestroyed); descendants go with it.
    void Destroy(SceneObject& object);
    void Destroy(Component& component);
    // Destroys everything marked so far: disable, then OnDestroy, then free.
    void FlushDestroyed();
    // Whether the object or an ancestor has been marked for destruction (pending or being freed).
    bool IsBeingDestroyed(const SceneObject& object) const;
    // Destroys every object at once (an unload); the scene stays usable.
    void Clear();

    // Root objects in creation order.
    const std::vector<SceneObject*>& GetRoots() const { return m_Roots; }
    std::size_t GetObjectCount() const { return m_Objects.size(); }
    // First active object with this name, searching roots and their descendants in order.
    SceneObject* Find(const std::string& name, bool includeInactive = false) const;
    // The first active object named by the path's first piece (as Find), then down its children by
    // the rest ("Guard/Head/Eyes", see SceneObject::FindChild); null when a piece is empty or missing.
    SceneObject* FindByPath(std::string_view path) const;
    SceneObject* FindWithTag(const std::string& tag) const;
    void FindAllWithTag(const std::string& tag, std::vector<SceneObject*>& out) const;
    // First active-and-enabled component of a kind anywhere in the scene.
    template <typename T>
    T* FindComponent(bool includeInactive = false) const;

    // Runs one tick over every live component, in execution order.
    void Tick(TickPhase phase);

    // Bumps whenever any object's transform changes; lets spatial structures skip rebuilds.
    std::uint64_t GetTransformEpoch() const { return m_TransformEpoch; }
    // Bumps whenever objects or components come, go, switch on or off, or change layer or parent:
    // with the transform epoch, a reader can tell that nothing in the scene changed since it looked.
    std::uint64_t GetStructureVersion() const { return m_StructureVersion; }
    void BumpStructureVersion() { ++m_StructureVersion; }

    const LifeTable& GetLifeTable() const { return m_Life; }

private:
    friend class SceneObject;
    friend class Component;

    void SetLive(Component& component, bool live);
    void ListForTicks(Component& component);
    void UnlistFromTicks(Component& component);
    void RebuildTickList();
    void DestroyNow(SceneObject& object);
    void DestroyComponentNow(Component& component);
    void CollectDestroyOrder(SceneObject& object, std::vector<SceneObject*>& out);
    std::unique_ptr<SceneObject> TakeObject(SceneObject& object);

    Runtime* m_Runtime;
    LifeTable m_Life;
    std::vector<std::unique_ptr<SceneObject>> m_Objects; // ownership, unordered
    std::vector<SceneObject*> m_Roots;

    std::vector<Component*> m_TickList; // sorted by (order, serial); null entries are pending removal
    std::vector<Component*> m_TickPending;
    std::vector<Component*> m_TickMerge; // scratch of RebuildTickList, kept for its capacity
    bool m_TickListDirty = false;
    std::uint64_t m_NextTickSerial = 1;

    std::vector<SceneObject*> m_DestroyObjects;
    std::vector<Component*> m_DestroyComponents;
    std::vector<SceneObject*> m_FlushObjects; // scratch of FlushDestroyed and DestroyNow, kept warm
    std::vector<Component*> m_FlushComponents;
    std::vector<SceneObject*> m_DestroyOrder;
    std::uint64_t m_TransformEpoch = 1;
    std::uint64_t m_StructureVersion = 1;
};

template <typename T>
T* Scene::FindComponent(bool includeInactive) const
{
    for (SceneObject* root : m_Roots)
        if (T* found = root->GetComponentInChildren<T>(includeInactive))
            if (includeInactive || found->IsActiveAndEnabled())
                return found;
    return nullptr;
}

} // namespace vigil
