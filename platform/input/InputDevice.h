#pragma once
// A device the player plays with, and what can happen to one. The numbers of the changes are kept
// stable: game code may store or compare them.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vigil
{

enum class InputDeviceKind
{
    Gamepad,
    Touchscreen,
    Keyboard,
    Mouse,
};

enum class InputDeviceChange
{
    Added = 0,
    Removed = 1,
    Disconnected = 2,
    Reconnected = 3,
    Enabled = 4,
    Disabled = 5,
    UsageChanged = 6,
    ConfigurationChanged = 7,
    SoftReset = 8,
    HardReset = 9,
    Destroyed = 10,
};

struct InputDevice
{
    std::string displayName;
    InputDeviceKind kind = InputDeviceKind::Gamepad;
    bool connected = true; // false between Disconnected and Reconnected
};

// Names as a level file writes them: "gamepad", "touchscreen"; "added", "usageChanged", "softReset".
std::string_view InputDeviceKindName(InputDeviceKind kind);
std::optional<InputDeviceKind> InputDeviceKindFromName(std::string_view name);
std::vector<std::string> InputDeviceKindNames();
std::string_view InputDeviceChangeName(InputDeviceChange change);
std::optional<InputDeviceChange> InputDeviceChangeFromName(std::string_view name);
std::vector<std::string> InputDeviceChangeNames();

} // namespace vigil
