#pragma once
// The level file's sections of plain settings, read after the objects and handed to the runtime only
// when the whole level loads:
//
//   "globals": {"alarm": 0, "spawn": [0, 0, -8]},
//   "navigation": {"enabled": true, "agentRadius": 0.3},
//   "screen": {"width": 1280, "height": 720},
//   "wallClock": 1767225600
#include "platform/level/ReadContext.h"
#include "platform/nav/NavMesh.h"
#include "platform/scripting/Variables.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vigil
{

struct LevelSections
{
    std::vector<std::pair<std::string, VariableValue>> globals; // in file order
    NavMeshSettings navigation;
    bool navigationGiven = false; // the file has a "navigation" section
    bool navigationEnabled = true;
    std::optional<double> wallClock; // epoch seconds the simulated wall clock starts from
    int screenWidth = 0;             // 0: not given, the Screen keeps its size
    int screenHeight = 0;
};

// Reads the sections of `root` that are present; on failure reports through the state.
bool ReadLevelSections(ReadState& state, const LevelJson& root, LevelSections& sections);
// The message for a wall clock time the clock cannot hold (the level's start, a timeline's jump).
std::string OutOfClockRange(double seconds);

} // namespace vigil
