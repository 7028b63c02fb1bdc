#pragma once
// The level's stand-in for the device the game runs on:
//
//   "device": {"model": "Pixel 7", "operatingSystem": "Android OS 14 / API-34", "graphicsDevice": "Mali-G710",
//              "graphicsApi": "Vulkan", "reachability": "wifi", "qualityLevels": ["Low", "High"]}
//
// read with the other top-level assets (LevelAssets.h) and handed to the runtime's DeviceInfo,
// Reachability and DisplaySettings when the whole level loads; and the timeline action
// {"do": "setReachability", "reachability": "none"}, so that a level alone can take the network away.
#include "platform/device/Reachability.h"
#include "platform/level/ReadContext.h"

#include <optional>
#include <string>
#include <vector>

namespace vigil
{

class Runtime;
class TypeRegistry;

// What the section sets; what it leaves out keeps the runtime's value.
struct LevelDevice
{
    std::optional<std::string> model;
    std::optional<std::string> operatingSystem;
    std::optional<std::string> graphicsDevice;
    std::optional<std::string> graphicsApi;
    std::optional<NetworkReachability> reachability;
    std::optional<std::vector<std::string>> qualityLevels;
};

// Reads the section at `json` (the value of "device"); on failure reports through the state (the
// pointer is at /device) and returns false.
bool ReadLevelDevice(ReadState& state, const LevelJson& json, LevelDevice& device);
// Hands what the section set to the runtime's services.
void CommitLevelDevice(Runtime& runtime, const LevelDevice& device);

// The timeline action "setReachability".
void RegisterDeviceTimelineActions(TypeRegistry& registry);

} // namespace vigil
