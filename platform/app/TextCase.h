#pragma once
// Comparing UTF-8 texts with or without regard to case, for nodes that look for words in what a
// player or a device typed. Ignoring case folds each letter to one form: the letters of Latin
// (with Turkish: ş Ş, ğ Ğ, ç Ç, ö Ö, ü Ü, and the four i's, i I İ ı, all alike), Greek and Cyrillic.
// Bytes that are not well-formed UTF-8 match only themselves.
#include <string_view>

namespace vigil
{

// The one form a character takes when case is ignored.
char32_t FoldCase(char32_t c);

// Whether `text` contains `part` (an empty part is in every text).
bool ContainsText(std::string_view text, std::string_view part, bool ignoreCase);
// Whether the two texts are the same.
bool EqualText(std::string_view a, std::string_view b, bool ignoreCase);

} // namespace vigil
