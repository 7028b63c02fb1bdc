/*
 * Turns keys into names and back through one table indexed by the key's number.
 */
#include "platform/input/Key.h"

#include <array>
#include <string>

namespace vigil
{

namespace
{
// Must follow the order of Key. Too many names do not compile, but too few leave empty ones at the
// end.
constexpr std::array<std::string_view, KEY_COUNT> NAMES = {
    "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z",
    "Alpha0", "Alpha1", "Alpha2", "Alpha3", "Alpha4", "Alpha5", "Alpha6", "Alpha7", "Alpha8", "Alpha9",
    "Space", "Enter", "Escape", "Tab", "Backspace", "LeftShift", "RightShift", "LeftControl", "RightControl", "LeftAlt", "RightAlt",
    "LeftArrow", "RightArrow", "UpArrow", "DownArrow",
};
} // namespace

std::string_view KeyName(Key key)
{
    // Key::Count and other values out of range give "?".
    const auto i = static_cast<std::size_t>(key);
    return i < NAMES.size() ? NAMES[i] : std::string_view("?");
}

std::optional<Key> KeyFromName(std::string_view name)
{
    for (std::size_t i = 0; i < NAMES.size(); ++i)
        if (NAMES[i] == name) return static_cast<Key>(i);
    return std::nullopt;
}

std::vector<std::string> KeyNames() { return {NAMES.begin(), NAMES.end()}; }

} // namespace vigil
