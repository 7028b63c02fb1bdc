#pragma once
// Settings a designer keeps apart from any object, under a name ("AdsBanner"), so that several
// components, or other settings, can share one: a level file declares them under "settings"
//
//   "settings": {"AdsBanner": {"type": "BannerSettings", "m_Height": 50, "m_Group": "AdsGroup"}}
//
// A module derives its kind from SettingsAsset, lists the fields in Describe as a component does and
// registers it with TypeRegistry::Settings<T>("BannerSettings"). A SettingsRef<T> field names one.
// The assets of the levels loaded live in the runtime's SettingsAssets service; they are shared, so
// a reference keeps its asset alive even when a later level declares another under the same name.
#include "platform/runtime/NameIndex.h"
#include "platform/scene/Fields.h"

#include <algorithm>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vigil
{

class SettingsAsset : public Describable
{
public:
    const std::string& GetName() const { return m_Name; }
    // The name its kind was registered under.
    const std::string& GetTypeName() const { return m_TypeName; }
    // Set once, by whoever declares the asset (the level loader).
    void Declare(std::string name, std::string typeName)
    {
        m_Name = std::move(name);
        m_TypeName = std::move(typeName);
    }

private:
    std::string m_Name;
    std::string m_TypeName;
};

// Lets go of a reference. Settings may chain one to the next many thousands long, and freeing the
// first would free the rest inside one another until the stack runs out; a release met while
// another is under way waits for it instead, so a chain of any length is freed one asset at a time.
void ReleaseSettings(std::shared_ptr<const SettingsAsset> asset) noexcept;

template <typename T>
class SettingsRef
{
public:
    using SettingsTarget = T;

    // The reference as visitors that follow settings references see it (FieldVisitor::VisitSettings).
    class Field final : public SettingsField
    {
    public:
        explicit Field(SettingsRef& ref) : m_Ref(ref) {}
        const SettingsAsset* Target() const override { return m_Ref.Get(); }
        void Clear() override { m_Ref.Reset(); }

    private:
        SettingsRef& m_Ref;
    };

    SettingsRef() = default;
    SettingsRef(std::nullptr_t) {}
    explicit SettingsRef(std::shared_ptr<T> asset) : m_Asset(std::move(asset)) {}
    SettingsRef(const SettingsRef&) = default;
    SettingsRef(SettingsRef&&) noexcept = default;
    SettingsRef& operator=(SettingsRef other) noexcept
    {
        std::swap(m_Asset, other.m_Asset);
        return *this; // `other` lets go of the old asset
    }
    ~SettingsRef() { Reset(); }

    T* Get() const { return m_Asset.get(); }
    T* operator->() const { return m_Asset.get(); }
    explicit operator bool() const { return m_Asset != nullptr; }
    const std::shared_ptr<T>& Shared() const { return m_Asset; }
    void Reset() { ReleaseSettings(std::move(m_Asset)); }
    Field AsField() { return Field(*this); }

private:
    std::shared_ptr<T> m_Asset;
};

// The settings assets declared so far, by name; a runtime service.
class SettingsAssets
{
public:
    using Handle = std::shared_ptr<SettingsAsset>;

    Handle Find(std::string_view name) const
    {
        const std::size_t place = m_Index.Find(name, m_Assets.size());
        return place != m_Assets.size() ? m_Assets[place] : nullptr;
    }
    // One of the same name is replaced in place; references to the old one keep it.
    void Add(Handle asset)
    {
        const std::size_t place = m_Index.Find(asset->GetName(), m_Assets.size());
        if (place != m_Assets.size())
        {
            m_Assets[place] = std::move(asset);
            return;
        }
        m_Index.File(asset->GetName(), m_Assets.size());
        m_Assets.push_back(std::move(asset));
    }
    // The first asset of kind T, or null: for code that wants "the" settings of a kind.
    template <typename T> std::shared_ptr<T> FindFirst() const
    {
        for (const Handle& a : m_Assets)
            if (auto typed = std::dynamic_pointer_cast<T>(a)) return typed;
        return nullptr;
    }
    const std::vector<Handle>& All() const { return m_Assets; }
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (const Handle& a : m_Assets)
            names.push_back(a->GetName());
        return names;
    }

private:
    std::vector<Handle> m_Assets; // in order of declaration
    NameIndex m_Index;            // their places by name
};

} // namespace vigil
