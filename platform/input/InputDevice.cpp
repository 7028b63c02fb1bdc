/*
 * Turns device kinds and changes into names and back. An enum value is the index of its name in a
 * table, so the tables and the enums in the header must keep the same order.
 */
#include "platform/input/InputDevice.h"

#include <array>

namespace vigil
{

namespace
{
constexpr std::array<std::string_view, 4> KIND_NAMES = {"gamepad", "touchscreen", "keyboard", "mouse"};
// Entry 6 is "usageChanged" because UsageChanged is 6.
constexpr std::array<std::string_view, 11> CHANGE_NAMES = {
    "added",   "removed",  "disconnected",         "reconnected", "enabled",  "disabled",
    "usageChanged", "configurationChanged", "softReset", "hardReset", "destroyed"};

// Linear search for an exact, case-sensitive match; nullopt when there is none.
template <std::size_t N> std::optional<std::size_t> IndexOf(const std::array<std::string_view, N>& names, std::string_view name)
{
    for (std::size_t i = 0; i < N; ++i)
        if (names[i] == name) return i;
    return std::nullopt;
}
} // namespace

// `at` throws std::out_of_range for a value outside the table.
std::string_view InputDeviceKindName(InputDeviceKind kind) { return KIND_NAMES.at(static_cast<std::size_t>(kind)); }

std::optional<InputDeviceKind> InputDeviceKindFromName(std::string_view name)
{
    const auto i = IndexOf(KIND_NAMES, name);
    return i ? std::optional(static_cast<InputDeviceKind>(*i)) : std::nullopt;
}

std::vector<std::string> InputDeviceKindNames() { return {KIND_NAMES.begin(), KIND_NAMES.end()}; }

std::string_view InputDeviceChangeName(InputDeviceChange change)
{
    return CHANGE_NAMES.at(static_cast<std::size_t>(change));
}

std::optional<InputDeviceChange> InputDeviceChangeFromName(std::string_view name)
{
    const auto i = IndexOf(CHANGE_NAMES, name);
    return i ? std::optional(static_cast<InputDeviceChange>(*i)) : std::nullopt;
}

std::vector<std::string> InputDeviceChangeNames() { return {CHANGE_NAMES.begin(), CHANGE_NAMES.end()}; }

} // namespace vigil
