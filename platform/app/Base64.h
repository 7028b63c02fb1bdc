#pragma once
// Base64 of RFC 4648 with its standard alphabet (A-Z a-z 0-9 + /) and "=" padding, no line breaks.
// Decoding is strict: only the one text that Base64Encode would write for some bytes is accepted, so a
// value read back is the value written. Refused are a length that is not a multiple of 4, any
// character outside the alphabet (white space and line breaks included), "=" anywhere but as the one or
// two last characters, and a last character whose bits beyond the data are not zero ("QR==" for "A").
#include <optional>
#include <string>
#include <string_view>

namespace vigil
{

std::string Base64Encode(std::string_view bytes);

// The bytes `text` stands for, or nullopt with `*error` (when given) saying what is wrong and at which
// character, counted from 0: "character 4 (' ') is not in the Base64 alphabet".
std::optional<std::string> Base64Decode(std::string_view text, std::string* error = nullptr);

} // namespace vigil
