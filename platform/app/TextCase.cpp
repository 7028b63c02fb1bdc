/*
 * Compares texts byte by byte when case matters; otherwise Decode turns both into lists of code
 * points folded by FoldCase, and those lists are searched or compared. Folding maps one character
 * to exactly one, so pairs that would need more, such as ß and SS, stay different.
 */
#include "platform/app/TextCase.h"

#include "platform/app/TextPlace.h"

#include <algorithm>
#include <vector>

namespace vigil
{

namespace
{
// Characters beyond Unicode stand for stray bytes, so they compare only with the same byte.
constexpr char32_t STRAY_BYTE = 0x110000;

void Decode(std::string_view text, bool fold, std::vector<char32_t>& out)
{
    out.clear();
    for (std::size_t i = 0; i < text.size();)
    {
        const std::size_t length = Utf8Length(text, i);
        if (length == 0)
        {
            // The byte 0xFF becomes 0x1100FF, which no decoded character can equal. It is not
            // folded.
            out.push_back(STRAY_BYTE + static_cast<unsigned char>(text[i]));
            ++i;
            continue;
        }
        const auto byte = [&](std::size_t k) { return static_cast<char32_t>(static_cast<unsigned char>(text[i + k])); };
        char32_t c = 0;
        // Joins the payload bits of the bytes: C5 9F gives (0x05 << 6) | 0x1F = 0x15F, ş, which
        // FoldCase turns into 0x15E, Ş.
        switch (length)
        {
        case 1: c = byte(0); break;
        case 2: c = ((byte(0) & 0x1F) << 6) | (byte(1) & 0x3F); break;
        case 3: c = ((byte(0) & 0x0F) << 12) | ((byte(1) & 0x3F) << 6) | (byte(2) & 0x3F); break;
        default: c = ((byte(0) & 0x07) << 18) | ((byte(1) & 0x3F) << 12) | ((byte(2) & 0x3F) << 6) | (byte(3) & 0x3F); break;
        }
        out.push_back(fold ? FoldCase(c) : c);
        i += length;
    }
}
} // namespace

char32_t FoldCase(char32_t c)
{
    if (c >= U'a' && c <= U'z')
        return c - 0x20;
    if (c < 0x80)
        return c;
    // 0xF7 is the division sign; without the exception it would match the multiplication sign at
    // 0xD7.
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7)
        return c - 0x20;
    if (c == 0xFF)
        return 0x178;
    if (c == 0x130 || c == 0x131) // İ and ı: Turkish i's are one letter with I
        return U'I';
    if (c == 0x17F) // long s
        return U'S';
    // In these blocks the capital is even and its small letter is the next number, so clearing the
    // lowest bit gives the capital.
    if ((c >= 0x100 && c <= 0x12F) || (c >= 0x132 && c <= 0x137) || (c >= 0x14A && c <= 0x177))
        return c & ~char32_t{1};
    // Here the capital is the odd one: 0x13A becomes 0x139.
    if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E))
        return (c & 1) != 0 ? c : c - 1;
    // Has to come before the Greek range, which would turn it into the unassigned 0x3A2.
    if (c == 0x3C2) // final sigma
        return 0x3A3;
    if (c >= 0x3B1 && c <= 0x3C9)
        return c - 0x20;
    if (c >= 0x430 && c <= 0x44F)
        return c - 0x20;
    if (c >= 0x450 && c <= 0x45F)
        return c - 0x50;
    return c;
}

bool ContainsText(std::string_view text, std::string_view part, bool ignoreCase)
{
    if (part.empty())
        return true;
    if (!ignoreCase)
        return text.find(part) != std::string_view::npos;
    std::vector<char32_t> haystack;
    std::vector<char32_t> needle;
    Decode(text, true, haystack);
    Decode(part, true, needle);
    return std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end()) != haystack.end();
}

bool EqualText(std::string_view a, std::string_view b, bool ignoreCase)
{
    if (!ignoreCase)
        return a == b;
    std::vector<char32_t> left;
    std::vector<char32_t> right;
    Decode(a, true, left);
    Decode(b, true, right);
    return left == right;
}

} // namespace vigil
