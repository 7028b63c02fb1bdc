/*
 * Pins down the Base64 text form in both directions: known pairs, round trips over all byte
 * values, and malformed texts with the exact error for each. Decoding returns an optional that is
 * empty on failure, and can also fill a string that names the broken rule and, where one character
 * is at fault, its position counted from zero.
 */
#include "platform/app/Base64.h"

#include <gtest/gtest.h>

#include <string>

namespace vigil
{
namespace
{

TEST(Base64, KnownTextsBothWays)
{
    struct Case
    {
        std::string bytes;
        std::string text;
    };
    // The bytes 00 FF FE split into the six-bit values 0, 15, 63 and 62, hence "AP/+", which
    // covers both symbols of the alphabet.
    const Case cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"en", "ZW4="},
        {std::string("\0\xFF\xFE", 3), "AP/+"},
        {"\xFB\xFF", "+/8="},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Base64Encode(c.bytes), c.text);
        std::string error;
        EXPECT_EQ(Base64Decode(c.text, &error), c.bytes);
        EXPECT_EQ(error, "");
    }
}

TEST(Base64, EveryByteValueAndTurkishTextRoundTrip)
{
    std::string all;
    for (int b = 0; b < 256; ++b)
        all += static_cast<char>(b);
    // The lengths 256, 255 and 254 end in two, no and one padding characters, so each kind of
    // ending is met.
    for (const std::string& bytes : {all, all.substr(1), all.substr(2), std::string("şğüİı")})
    {
        SCOPED_TRACE(bytes.size());
        EXPECT_EQ(Base64Decode(Base64Encode(bytes)), bytes);
    }
}

TEST(Base64, RefusesAnythingButTheCanonicalText)
{
    struct Case
    {
        std::string text;
        std::string error;
    };
    // The length is judged first, so the nine characters with a line break inside fail on length.
    // In "Zh==" the 'h' is 33, binary 100001; only its top two bits belong to the byte, and the
    // rest must be zero.
    const Case cases[] = {
        {"Zm9", "the length, 3 characters, is not a multiple of 4"},
        {"Zg", "the length, 2 characters, is not a multiple of 4"},
        {"Zm9vY", "the length, 5 characters, is not a multiple of 4"},
        {"Zm 9", "character 2 (' ') is not in the Base64 alphabet"},
        {"Zm9v\nZm8=", "the length, 9 characters, is not a multiple of 4"},
        {"Zm9vZm8\n", "character 7 (0x0A) is not in the Base64 alphabet"},
        {"Zm9\t", "character 3 (0x09) is not in the Base64 alphabet"},
        {"Zm-_", "character 2 ('-') is not in the Base64 alphabet"},
        {"Zm\xC3\xA7", "character 2 (0xC3) is not in the Base64 alphabet"},
        {std::string("Zm\0v", 4), "character 2 (0x00) is not in the Base64 alphabet"},
        {"Z=9v", "character 1 ('=') is padding before the end"},
        {"Zm=v", "character 2 ('=') is padding before the end"},
        {"Z===", "character 1 ('=') is padding before the end"},
        {"====", "character 0 ('=') is padding before the end"},
        {"Zg==Zm8=", "character 2 ('=') is padding before the end"},
        {"Zh==", "character 1 ('h') has bits beyond the data that are not zero"},
        {"Zm9=", "character 2 ('9') has bits beyond the data that are not zero"},
        {"ZW5=", "character 2 ('5') has bits beyond the data that are not zero"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        std::string error;
        EXPECT_EQ(Base64Decode(c.text, &error), std::nullopt);
        EXPECT_EQ(error, c.error);
        // The error string is optional, and leaving it out does not change the result.
        EXPECT_EQ(Base64Decode(c.text), std::nullopt);
    }
}

} // namespace
} // namespace vigil
