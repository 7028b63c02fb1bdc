#pragma once
// Values that scripting nodes remember between one check and the next ("did this number rise since
// I last looked?"), kept per node class under a key naming what was watched. One runtime service
// (runtime.Service<RememberedValues>()): the maps live as long as the runtime, which stands for the
// game's process, and every node of a class shares its class's map.
#include "platform/scene/Fields.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace vigil
{

class RememberedValues
{
public:
    // The map of the class named `owner` holding values of type V; created empty on first use.
    template <typename V>
    std::unordered_map<std::string, V>& Map(std::string_view owner)
    {
        auto& slot = m_Maps[{std::string(owner), FieldTypeOf<V>()}];
        if (!slot)
            slot = std::make_unique<MapOf<V>>();
        return static_cast<MapOf<V>&>(*slot).values;
    }
    // Empties one class's map (a class that starts afresh with each game).
    template <typename V>
    void Clear(std::string_view owner)
    {
        Map<V>(owner).clear();
    }

private:
    struct MapBase
    {
        virtual ~MapBase() = default;
    };
    template <typename V>
    struct MapOf final : MapBase
    {
        std::unordered_map<std::string, V> values;
    };
    std::map<std::pair<std::string, FieldType>, std::unique_ptr<MapBase>> m_Maps;
};

} // namespace vigil
