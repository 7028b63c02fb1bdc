#pragma once
// An object of the scene: identity, name, tag, layer, activation, transform, hierarchy and components.
// World transforms are derived from the parent chain and cached; changing a local value marks the
// object and its descendants dirty and bumps their transform version.
#include "platform/math/Quat.h"
#include "platform/math/Vec3.h"
#include "platform/scene/Component.h"
#include "platform/scene/LifeTable.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace vigil
{

class Scene;

inline constexpr int LAYER_COUNT = 32;

class SceneObject
{
public:
    SceneObject(const SceneObject&) = delete;
    SceneObject& operator=(const SceneObject&) = delete;
    ~SceneObject();

    // Unique while the process runs, never 0.
    std::int32_t GetInstanceId() const { return m_InstanceId; }
    Scene& GetScene() const { return *m_Scene; }

    const std::string& GetName() const { return m_Name; }
    void SetName(std::string name) { m_Name = std::move(name); }
    const std::string& GetTag() const { return m_Tag; }
    void SetTag(std::string tag) { m_Tag = std::move(tag); }
    bool CompareTag(const std::string& tag) const { return m_Tag == tag; }
    int GetLayer() const { return m_Layer; }
    // Layers run from 0 to 31; other values are clamped.
    void SetLayer(int layer);

    bool IsActiveSelf() const { return m_ActiveSelf; }
    bool IsActiveInHierarchy() const { return m_ActiveInHierarchy; }
    // Switches the object's own flag; a real change is part of the level's story (the scene's
    // EventActiveChange, traced by the runtime), whoever makes it: a graph, a game component.
    void SetActive(bool active);
    // The same for the engine's own toggles, which are no part of that story: loading a level, making
    // a copy, pooled scent markers, the parts of the HUD.
    void SetActiveQuietly(bool active);
    bool IsDestroyed() const { return m_DestroyRequested; }

    // Hierarchy.
    SceneObject* GetParent() const { return m_Parent; }
    const std::vector<SceneObject*>& GetChildren() const { return m_Children; }
    std::size_t GetChildCount() const { return m_Children.size(); }
    SceneObject* GetChild(std::size_t index) const { return index < m_Children.size() ? m_Children[index] : nullptr; }
    // The child named `path`, or down a path of child names ("Arm/Hand"): at each step the first
    // direct child of that name, active or not. An empty piece ("a//b", a trailing "/") finds nothing.
    SceneObject* FindChild(std::string_view path) const;
    // Whether this object is `other` or lies below it.
    bool IsChildOf(const SceneObject& other) const;
    SceneObject& GetRoot();
    // Reparents; with keepWorld the world transform stays where it was. A parent that is this object
    // or one of its descendants is refused (returns false), and so is any move of or under an object
    // marked for destruction: a subtree on its way out is freed whole.
    bool SetParent(SceneObject* parent, bool keepWorld = true);
    std::size_t GetSiblingIndex() const;
    void SetSiblingIndex(std::size_t index);

    // Local transform, relative to the parent.
    Vec3 GetLocalPosition() const { return m_LocalPosition; }
    Quat GetLocalRotation() const { return m_LocalRotation; }
    Vec3 GetLocalScale() const { return m_LocalScale; }
    void SetLocalPosition(Vec3 p);
    void SetLocalRotation(Quat r);
    void SetLocalScale(Vec3 s);
    void SetLocalEulerAngles(Vec3 degrees) { SetLocalRotation(Quat::Euler(degrees)); }
    Vec3 GetLocalEulerAngles() const { return m_LocalRotation.EulerAngles(); }

    // World transform.
    Vec3 GetPosition() const;
    Quat GetRotation() const;
    Vec3 GetLossyScale() const;
    void SetPosition(Vec3 p);
    void SetRotation(Quat r);
    void SetPositionAndRotation(Vec3 p, Quat r);
    Vec3 GetEulerAngles() const { return GetRotation().EulerAngles(); }
    void SetEulerAngles(Vec3 degrees) { SetRotation(Quat::Euler(degrees)); }
    Vec3 GetForward() const { return GetRotation() * Vec3::Forward(); }
    Vec3 GetUp() const { return GetRotation() * Vec3::Up(); }
    Vec3 GetRight() const { return GetRotation() * Vec3::Right(); }
    void SetForward(Vec3 forward) { SetRotation(Quat::LookRotation(forward)); }
    void LookAt(Vec3 worldPoint, Vec3 up = Vec3::Up());
    void Translate(Vec3 worldOffset) { SetPosition(GetPosition() + worldOffset); }
    // Point and direction conversions between this object's local space and the world.
    Vec3 TransformPoint(Vec3 local) const;
    Vec3 InverseTransformPoint(Vec3 world) const;
    Vec3 TransformDirection(Vec3 local) const { return GetRotation() * local; }
    Vec3 InverseTransformDirection(Vec3 world) const { return GetRotation().InverseRotate(world); }
    // Changes whenever the world transform of this object may have changed.
    std::uint64_t GetTransformVersion() const { return m_TransformVersion; }

    // Components.
    template <typename T, typename... A>
    T& AddComponent(A&&... args);
    // Adds a component and lets `configure` set it up before it is created and enabled.
    template <typename T, typename F>
    T& AddConfiguredComponent(F&& configure);

    template <typename T>
    T* GetComponent() const;
    template <typename T>
    void GetComponents(std::vector<T*>& out) const;
    // This object first, then its descendants depth-first; inactive objects only when asked.
    template <typename T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <typename T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const;
    // This object first, then its ancestors.
    template <typename T>
    T* GetComponentInParent(bool includeInactive = false) const;
    const std::vector<std::unique_ptr<Component>>& GetAllComponents() const { return m_Components; }
    // Changes whenever a component is added or destroyed; lets callers cache a lookup.
    std::uint64_t GetComponentVersion() const { return m_ComponentVersion; }

    const LifeTable* GetLifeTable() const;
    LifeTable::Slot GetLifeSlot() const { return m_LifeSlot; }

private:
    friend class Scene;
    using Copier = std::unique_ptr<Component> (*)(const Component&);

    SceneObject(Scene& scene, std::string name);

    // `kind` names the component's concrete class (FieldTypeOf), for lookups of final classes.
    Component& Attach(std::unique_ptr<Component> component, Copier copier, FieldType kind);
    void StartComponent(Component& component);
    template <typename T>
    static Copier CopierFor();

    // One bit per kind present (several kinds may share a bit): a lookup of a final class that finds
    // its bit clear is answered without reading the components, which live elsewhere in memory.
    static std::uint64_t KindBit(FieldType kind)
    {
        return std::uint64_t{1} << ((reinterpret_cast<std::uintptr_t>(kind) * 0x9E3779B97F4A7C15ull) >> 58);
    }
    void RefreshKindBits();

    void MarkTransformDirty();
    void UpdateWorld() const;
    void RefreshActiveInHierarchy();
    template <typename T>
    T* SearchChildren(bool includeInactive) const;

    Scene* m_Scene;
    std::size_t m_OwnerIndex = 0; // position in the scene's ownership list
    std::int32_t m_InstanceId;
    LifeTable::Slot m_LifeSlot{};
    std::string m_Name;
    std::string m_Tag = "Untagged";
    int m_Layer = 0;
    bool m_ActiveSelf = true;
    bool m_ActiveInHierarchy = true;
    bool m_DestroyRequested = false;
    bool m_Dying = false; // being freed right now

    SceneObject* m_Parent = nullptr;
    std::vector<SceneObject*> m_Children;
    std::uint32_t m_DyingChildren = 0; // children destroyed in this round of a flush, not yet taken out

    Vec3 m_LocalPosition{};
    Quat m_LocalRotation{};
    Vec3 m_LocalScale = Vec3::One();

    mutable bool m_WorldDirty = true;
    mutable Vec3 m_WorldPosition{};
    mutable Quat m_WorldRotation{};
    mutable Vec3 m_WorldScale = Vec3::One();
    std::uint64_t m_TransformVersion = 1;
    std::uint64_t m_MovedSerial = 0; // of its entry in the scene's journal of moved objects; 0 for none

    std::vector<std::unique_ptr<Component>> m_Components;
    std::vector<Copier> m_Copiers; // parallel to m_Components; null when a kind cannot be copied
    std::uint64_t m_ComponentVersion = 1;
    std::uint64_t m_KindBits = 0;
};

template <typename T>
SceneObject::Copier SceneObject::CopierFor()
{
    if constexpr (std::is_copy_constructible_v<T>)
        return [](const Component& c) -> std::unique_ptr<Component> {
            return std::make_unique<T>(static_cast<const T&>(c));
        };
    else
        return nullptr;
}

template <typename T, typename... A>
T& SceneObject::AddComponent(A&&... args)
{
    static_assert(std::is_base_of_v<Component, T>);
    auto component = std::make_unique<T>(std::forward<A>(args)...);
    T& ref = *component;
    Attach(std::move(component), CopierFor<T>(), FieldTypeOf<T>());
    StartComponent(ref);
    return ref;
}

template <typename T, typename F>
T& SceneObject::AddConfiguredComponent(F&& configure)
{
    static_assert(std::is_base_of_v<Component, T>);
    auto component = std::make_unique<T>();
    T& ref = *component;
    Attach(std::move(component), CopierFor<T>(), FieldTypeOf<T>());
    configure(ref);
    StartComponent(ref);
    return ref;
}

template <typename T>
T* SceneObject::GetComponent() const
{
    // A final class has no subclasses: comparing the kind is enough, and it is much cheaper than a
    // dynamic_cast, which compares type names for every component that does not match.
    if constexpr (std::is_final_v<T>)
    {
        if ((m_KindBits & KindBit(FieldTypeOf<T>())) == 0)
            return nullptr; // no component of this kind: the list need not be read
        for (const auto& c : m_Components)
            if (c->m_Kind == FieldTypeOf<T>())
                return static_cast<T*>(c.get());
        return nullptr;
    }
    else
    {
        for (const auto& c : m_Components)
            if (auto* t = dynamic_cast<T*>(c.get()))
                return t;
        return nullptr;
    }
}

template <typename T>
void SceneObject::GetComponents(std::vector<T*>& out) const
{
    out.clear();
    for (const auto& c : m_Components)
        if (auto* t = dynamic_cast<T*>(c.get()))
            out.push_back(t);
}

template <typename T>
T* SceneObject::SearchChildren(bool includeInactive) const
{
    for (SceneObject* child : m_Children)
    {
        if (!includeInactive && !child->m_ActiveInHierarchy)
            continue;
        if (T* found = child->GetComponent<T>())
            return found;
        if (T* found = child->SearchChildren<T>(includeInactive))
            return found;
    }
    return nullptr;
}

template <typename T>
T* SceneObject::GetComponentInChildren(bool includeInactive) const
{
    if (includeInactive || m_ActiveInHierarchy)
        if (T* found = GetComponent<T>())
            return found;
    return SearchChildren<T>(includeInactive);
}

template <typename T>
void SceneObject::GetComponentsInChildren(std::vector<T*>& out, bool includeInactive) const
{
    out.clear();
    std::vector<const SceneObject*> stack{this};
    while (!stack.empty())
    {
        const SceneObject* o = stack.back();
        stack.pop_back();
        if (!includeInactive && !o->m_ActiveInHierarchy)
            continue;
        for (const auto& c : o->m_Components)
            if (auto* t = dynamic_cast<T*>(c.get()))
                out.push_back(t);
        for (auto it = o->m_Children.rbegin(); it != o->m_Children.rend(); ++it)
            stack.push_back(*it);
    }
}

template <typename T>
T* SceneObject::GetComponentInParent(bool includeInactive) const
{
    for (const SceneObject* o = this; o != nullptr; o = o->m_Parent)
        if (includeInactive || o->m_ActiveInHierarchy)
            if (T* found = o->GetComponent<T>())
                return found;
    return nullptr;
}

} // namespace vigil
