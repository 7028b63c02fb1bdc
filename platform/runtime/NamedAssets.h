#pragma once
// Assets known by name (sound clips, materials, quests), one list per kind held as a runtime service.
// An asset is immutable once declared and shared: a reference taken from the list keeps its asset
// alive and unchanged even when a later level declares another under the same name, or the runtime
// drops its services (BeginPlay), so no reference ever points at freed memory.
#include "platform/runtime/NameIndex.h"

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vigil
{

// T has a `std::string name`.
template <typename T>
class NamedAssets
{
public:
    using Handle = std::shared_ptr<const T>;

    // The asset of that name, or null.
    Handle Find(std::string_view name) const
    {
        const std::size_t place = m_Index.Find(name, m_Assets.size());
        return place != m_Assets.size() ? m_Assets[place] : nullptr;
    }
    // Declares an asset; one of the same name is replaced in place, keeping the order of declaration.
    Handle Add(T asset) { return Add(std::make_shared<const T>(std::move(asset))); }
    // The same for an asset made elsewhere (one a level read before handing it over); not null.
    Handle Add(Handle made)
    {
        const std::size_t place = m_Index.Find(made->name, m_Assets.size());
        if (place != m_Assets.size())
        {
            m_Assets[place] = made;
            return made;
        }
        m_Index.File(made->name, m_Assets.size());
        m_Assets.push_back(made);
        return made;
    }
    // Every asset, in order of declaration.
    const std::vector<Handle>& All() const { return m_Assets; }
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        names.reserve(m_Assets.size());
        for (const Handle& a : m_Assets)
            names.push_back(a->name);
        return names;
    }

private:
    std::vector<Handle> m_Assets; // in order of declaration
    NameIndex m_Index;            // their places by name
};

// A setting naming one asset. The name is kept even when no such asset was declared (a sound clip
// the level did not list), so that it still shows and compares; Get() is then null.
template <typename T>
class AssetRef
{
public:
    using Handle = std::shared_ptr<const T>;

    AssetRef() = default;
    AssetRef(Handle asset) : m_Asset(std::move(asset))
    {
        if (m_Asset) m_Name = m_Asset->name;
    }

    const std::string& Name() const { return m_Name; }
    // The declared asset, or null.
    const T* Get() const { return m_Asset.get(); }
    const Handle& GetHandle() const { return m_Asset; }
    bool IsEmpty() const { return m_Name.empty(); }
    // Names the same asset.
    bool operator==(const AssetRef& other) const { return m_Name == other.m_Name; }

protected:
    std::string m_Name;
    Handle m_Asset;
};

} // namespace vigil
