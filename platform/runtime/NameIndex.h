#pragma once
// The places of named things in a list, by name, for lists that a level may fill with many thousands:
// finding or replacing one by name stays constant-time where a walk of the list would make a level
// of N of them cost N^2.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace vigil
{

class NameIndex
{
public:
    // The place filed under `name`, or `absent`.
    std::size_t Find(std::string_view name, std::size_t absent) const
    {
        const auto found = m_Places.find(name);
        return found != m_Places.end() ? found->second : absent;
    }
    void File(std::string name, std::size_t place) { m_Places.insert_or_assign(std::move(name), place); }

private:
    // Looks a std::string_view up without making a std::string of it.
    struct Hash
    {
        using is_transparent = void;
        std::size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
    };
    std::unordered_map<std::string, std::size_t, Hash, std::equal_to<>> m_Places;
};

} // namespace vigil
