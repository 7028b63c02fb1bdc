#pragma once
// Loads a level file (JSON, comments allowed) into a runtime's scene. docs/level-format.md describes
// the format for designers. In outline:
//
//   {"objects": [{"name": "Floor", "position": [0, 0, 0], "components": [{"type": "BoxCollider", ...}]}],
//    "globals": {"alarm": 0}, "navigation": {"agentRadius": 0.4}, "screen": {"width": 1280, "height": 720},
//    "wallClock": 1767225600, "timeline": [{"t": 2, "do": "setVariable", "name": "coins", "value": 12}]}
//
// Loading is all or nothing. Every object is created inactive, then parented, then given its
// components and their fields (references by name resolve against every object of the file, in any
// order); the globals, navigation, screen, wall clock and timeline are read next. Only when all of it is valid
// are the globals stored, the Screen sized, the navigation mesh built from the static colliders and
// handed to the runtime's Navigation service, the wall clock's start and the timeline's entries handed
// to the WallClock and Timeline services, and the roots activated (their own active flags as in the file), which is when
// the level's components are created and enabled. On any error whatever was created is destroyed and
// the message names the file, the place in it (with the name of the object it is in) and what was
// expected:
//
//   demo.json: /objects/3 (Guard)/components/1/m_Radius: expected a number, found a string
//
// A level without objects loads with a warning; a file that cannot be read gives the system's reason.
// Only a regular file of at most 1 GiB is read (LevelFile.h).
#include "platform/level/TypeRegistry.h"
#include "platform/runtime/Runtime.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace vigil
{

// On failure returns false with the message in *error, or in the runtime's log when error is null.
bool LoadLevel(Runtime& runtime, const std::filesystem::path& file, const TypeRegistry& registry,
               std::string* error);
// The same for text already in memory; fileLabel stands for the file in messages.
bool LoadLevelText(Runtime& runtime, std::string_view text, std::string_view fileLabel,
                   const TypeRegistry& registry, std::string* error);

} // namespace vigil
