#pragma once
// The timeline actions that stand for a player's hands and devices, played by the headless input
// backend (HeadlessInput):
//
//   {"t": 2, "do": "touch", "path": [[100, 500], [160, 500]], "duration": 1, "finger": 0}
//   {"t": 3, "do": "key", "key": "W", "duration": 2}
//   {"t": 1, "do": "mouse", "button": 1, "path": [[400, 300], [460, 300]], "duration": 1}
//   {"t": 5, "do": "device", "change": "added", "kind": "gamepad", "name": "Wireless Controller"}
namespace vigil
{

class TypeRegistry;

// "touch", "key", "mouse" and "device".
void RegisterInputTimelineActions(TypeRegistry& registry);

} // namespace vigil
