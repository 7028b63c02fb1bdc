#pragma once
// What a level file says of the headless microphone (platform/audio/capture/TimelineCapture.h):
//
//   "microphone": {"devices": ["Headset Mic"],
//                  "segments": [{"t": 0, "kind": "silence"},
//                               {"t": 2, "kind": "tone", "frequency": 440, "amplitude": 0.3},
//                               {"t": 4, "kind": "noise", "amplitude": 0.5}]}
//
// read with the other top-level assets (LevelAssets.h) and handed to the runtime's Microphone when
// the whole level loads; and the timeline's "microphone" action, which switches what it hears.
#include "platform/audio/capture/TimelineCapture.h"
#include "platform/level/ReadContext.h"

namespace vigil
{

class TypeRegistry;

// Reads the section at `json` (the value of "microphone") into `script`; on failure reports through
// the state (the pointer is at /microphone) and returns false.
bool ReadMicrophoneScript(ReadState& state, const LevelJson& json, MicrophoneScript& script);

// The timeline action "microphone".
void RegisterMicrophoneTimelineActions(TypeRegistry& registry);

} // namespace vigil
