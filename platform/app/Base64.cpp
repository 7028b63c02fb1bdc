/*
 * Converts bytes to Base64 text and back by moving bits through an integer: three bytes make four
 * characters of six bits each. Encoding indexes ALPHABET, and decoding uses VALUES, the reverse
 * table built from it at compile time, so the two cannot disagree. Decoding checks length,
 * padding, characters and leftover bits before it produces a byte, which lets its final loop run
 * without checks.
 */
#include "platform/app/Base64.h"

#include <array>
#include <cstdint>
#include <cstdio>

namespace vigil
{

namespace
{
constexpr std::string_view ALPHABET = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
// Cannot clash with a real value, as those run from 0 to 63.
constexpr std::uint8_t NOT_BASE64 = 0xFF;

constexpr std::array<std::uint8_t, 256> MakeValues()
{
    std::array<std::uint8_t, 256> values{};
    values.fill(NOT_BASE64);
    for (std::size_t i = 0; i < ALPHABET.size(); ++i)
        values[static_cast<unsigned char>(ALPHABET[i])] = static_cast<std::uint8_t>(i);
    return values;
}
constexpr std::array<std::uint8_t, 256> VALUES = MakeValues();

// A character as a person can read it in a message, control and non-ASCII bytes in hex.
std::string Shown(char c)
{
    // Unsigned, so that a byte of 0x80 or more is not taken as negative.
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x21 && byte < 0x7F)
        return std::string("'") + c + "'";
    if (byte == ' ')
        return "' '";
    char hex[8];
    std::snprintf(hex, sizeof hex, "0x%02X", byte);
    return hex;
}

// Returns the empty result itself, so a caller can report and leave in one statement.
std::optional<std::string> Refuse(std::string* error, std::string message)
{
    if (error != nullptr)
        *error = std::move(message);
    return std::nullopt;
}
} // namespace

std::string Base64Encode(std::string_view bytes)
{
    std::string text;
    // Rounds up to whole groups: 5 bytes give (5 + 2) / 3 * 4 = 8 characters.
    text.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3)
    {
        // The casts through unsigned char stop a byte of 0x80 or more from being sign-extended
        // over its neighbours. "Man" gives 0x4D616E, which splits into 19, 22, 5 and 46: "TWFu".
        const std::uint32_t group = static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i])) << 16 |
                                    static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i + 1])) << 8 |
                                    static_cast<unsigned char>(bytes[i + 2]);
        text += ALPHABET[group >> 18 & 63];
        text += ALPHABET[group >> 12 & 63];
        text += ALPHABET[group >> 6 & 63];
        text += ALPHABET[group & 63];
    }
    const std::size_t rest = bytes.size() - i;
    if (rest == 0)
        return text;
    // One or two bytes remain, placed at the top of the group with zeros below. "A" gives
    // 0x410000, so 16 and 16, then padding: "QQ==".
    std::uint32_t group = static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i])) << 16;
    if (rest == 2)
        group |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i + 1])) << 8;
    text += ALPHABET[group >> 18 & 63];
    text += ALPHABET[group >> 12 & 63];
    text += rest == 2 ? ALPHABET[group >> 6 & 63] : '=';
    text += '=';
    return text;
}

std::optional<std::string> Base64Decode(std::string_view text, std::string* error)
{
    if (text.size() % 4 != 0)
        return Refuse(error, "the length, " + std::to_string(text.size()) + " characters, is not a multiple of 4");
    // Padding is the one or two last characters, and only where the data leaves room for it.
    std::size_t padding = 0;
    // Reading the character before the last is in range, since the text is not empty and its
    // length is a multiple of 4.
    if (!text.empty() && text.back() == '=')
        padding = text[text.size() - 2] == '=' ? 2 : 1;
    const std::size_t data = text.size() - padding;
    for (std::size_t i = 0; i < data; ++i)
    {
        if (VALUES[static_cast<unsigned char>(text[i])] != NOT_BASE64)
            continue;
        // With at most two "=" counted as padding, "====" is refused here at character 0.
        if (text[i] == '=')
            return Refuse(error, "character " + std::to_string(i) + " ('=') is padding before the end");
        return Refuse(error, "character " + std::to_string(i) + " (" + Shown(text[i]) + ") is not in the Base64 alphabet");
    }
    if (padding > 0)
    {
        // The last data character carries 4 (before "==") or 2 (before "=") bits beyond the last byte.
        const std::size_t last = data - 1;
        // In "QR==" the R is 17, binary 010001; its low four bits are not zero, so the text is
        // refused.
        const std::uint8_t unused = padding == 2 ? 0x0F : 0x03;
        if ((VALUES[static_cast<unsigned char>(text[last])] & unused) != 0)
            return Refuse(error, "character " + std::to_string(last) + " (" + Shown(text[last]) +
                                     ") has bits beyond the data that are not zero");
    }
    std::string bytes;
    bytes.reserve(data * 3 / 4);
    std::uint32_t group = 0;
    int bits = 0;
    for (std::size_t i = 0; i < data; ++i)
    {
        // Fewer than 8 bits are pending before each step, so the 24 kept are more than enough.
        // "QUI=" has 12 bits after U, yielding 'A' with 4 left, then 10 after I, yielding 'B' with
        // 2 left, already checked to be zero.
        group = (group << 6 | VALUES[static_cast<unsigned char>(text[i])]) & 0xFFFFFF;
        bits += 6;
        if (bits >= 8)
        {
            bits -= 8;
            bytes += static_cast<char>(group >> bits & 0xFF);
        }
    }
    return bytes;
}

} // namespace vigil
