#pragma once
// The on/off settings the ad components keep in the prefs store: 32-bit integers where exactly 1 is
// on and an absent key reads as 1. Every write is saved at once and traced ("EventPrefWrite").
#include <cstdint>
#include <string_view>

namespace vigil
{
class Runtime;
class SceneObject;
} // namespace vigil

namespace vigil::game
{

// The stored integer, or 1 when the key is absent or the runtime has no prefs store.
std::int32_t ReadPreferenceValue(Runtime& runtime, std::string_view key);
inline bool ReadPreference(Runtime& runtime, std::string_view key) { return ReadPreferenceValue(runtime, key) == 1; }
// Stores 1 or 0 and saves the store; `writer` names who wrote it in the trace. Without a prefs store
// the write is logged as lost.
void WritePreference(Runtime& runtime, const SceneObject& writer, std::string_view key, bool on);

} // namespace vigil::game
