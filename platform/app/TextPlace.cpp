/*
 * Finds the length of a UTF-8 character and turns a byte offset into a line and column for
 * messages. Callers walk a text by the length from Utf8Length and treat 0 as a single stray byte.
 */
#include "platform/app/TextPlace.h"

#include <algorithm>

namespace vigil
{

// `at` must be inside the text, since the lead byte is read unchecked.
std::size_t Utf8Length(std::string_view text, std::size_t at)
{
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80)
        return 1;
    std::size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xbf;
    // 0xc0 and 0xc1 could only start overlong forms, so they fall through to 0.
    if (lead >= 0xc2 && lead <= 0xdf)
        length = 2;
    else if (lead >= 0xe0 && lead <= 0xef)
    {
        length = 3;
        low = lead == 0xe0 ? 0xa0 : 0x80;  // no overlong forms
        high = lead == 0xed ? 0x9f : 0xbf; // no surrogates
    }
    else if (lead >= 0xf0 && lead <= 0xf4)
    {
        length = 4;
        low = lead == 0xf0 ? 0x90 : 0x80;
        high = lead == 0xf4 ? 0x8f : 0xbf; // nothing beyond U+10FFFF
    }
    else
        return 0;
    // The length is checked first, which keeps the reads after it inside the text.
    if (at + length > text.size() || byte(at + 1) < low || byte(at + 1) > high)
        return 0;
    for (std::size_t k = 2; k < length; ++k)
        if ((byte(at + k) & 0xc0) != 0x80)
            return 0;
    return length;
}

std::string TextPlace(std::string_view text, std::size_t offset)
{
    offset = std::min(offset, text.size());
    std::size_t line = 1;
    std::size_t lineStart = 0;
    for (std::size_t k = 0; k < offset; ++k)
        if (text[k] == '\n')
        {
            ++line;
            lineStart = k + 1;
        }
    std::size_t column = 1;
    for (std::size_t k = lineStart; k < offset; ++k)
        if ((static_cast<unsigned char>(text[k]) & 0xc0) != 0x80)
            ++column;
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

} // namespace vigil
