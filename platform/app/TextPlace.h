#pragma once
// Small helpers for reading text files from outside: where an offset lies, for messages, and the
// shape of UTF-8.
#include <cstddef>
#include <string>
#include <string_view>

namespace vigil
{

// Length of the well-formed UTF-8 sequence starting at text[at]; 0 when the bytes there are not one
// (overlong forms, surrogates and values beyond U+10FFFF are not).
std::size_t Utf8Length(std::string_view text, std::size_t at);

// "line 3, column 14" of a byte offset in the text (at most its end); lines and columns count from
// 1, columns in characters.
std::string TextPlace(std::string_view text, std::size_t offset);

} // namespace vigil
