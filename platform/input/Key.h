#pragma once
// The keys the input state follows: enough for moving on keys (WASD and the arrows), a jump, a menu
// and a few more for game code.
#include <optional>
#include <string_view>
#include <vector>

namespace vigil
{

enum class Key
{
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Alpha0, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
    Space, Enter, Escape, Tab, Backspace, LeftShift, RightShift, LeftControl, RightControl, LeftAlt, RightAlt,
    LeftArrow, RightArrow, UpArrow, DownArrow,
    Count, // not a key: the number of them
};

constexpr int KEY_COUNT = static_cast<int>(Key::Count);

// "A", "Alpha1", "Space", "LeftArrow": the name a level file writes.
std::string_view KeyName(Key key);
std::optional<Key> KeyFromName(std::string_view name);
std::vector<std::string> KeyNames();

} // namespace vigil
