#pragma once
// The level's part in the scripted HTTP client (platform/net/ScriptedHttpClient.h):
//
//   "http": {"responses": [
//       {"url": "https://example.test/version.txt", "status": 200, "body": "1.2.0\n", "delay": 0.5},
//       {"url": "https://example.test/down", "error": "connection", "message": "Could not resolve host"}]}
//
// read with the other top-level assets (LevelAssets.h) and handed to the runtime's HttpService when
// the whole level loads; and the timeline's "setHttpAnswer" (the keys of an answer), which replaces
// the answers of its URL from then on.
#include "platform/level/ReadContext.h"
#include "platform/net/ScriptedHttpClient.h"

namespace vigil
{

class TypeRegistry;

// Reads the section at `json` (the value of "http") into `settings`; on failure reports through the
// state (the pointer is at /http) and returns false.
bool ReadHttpSettings(ReadState& state, const LevelJson& json, ScriptedHttpSettings& settings);
// Reads one answer at the context's value; `checkKeys` refuses keys other than an answer's.
bool ReadHttpAnswer(ReadContext& context, ScriptedHttpAnswer& answer, bool checkKeys);

// The timeline actions "setHttpAnswer" and "httpGet".
void RegisterHttpTimelineActions(TypeRegistry& registry);

} // namespace vigil
