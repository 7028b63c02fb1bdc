/*
 * Runs substring search, equality and single-letter folding over samples in the Latin, Greek and
 * Cyrillic alphabets. The first test walks a table in which each row gives the text, the part, the
 * case flag and the answer. The last test compares folded letters directly, so a failed match can
 * be told apart from a bad fold.
 */
#include "platform/app/TextCase.h"

#include <gtest/gtest.h>

namespace vigil
{
namespace
{

TEST(TextCase, ContainsWithAndWithoutCase)
{
    struct Case
    {
        const char* text;
        const char* part;
        bool ignoreCase;
        bool found;
    };
    const Case cases[] = {
        {"Hello World", "world", true, true},
        {"Hello World", "world", false, false},
        {"Hello World", "", false, true},
        {"", "", true, true},
        {"", "a", true, false},
        {"ŞEHİR IŞIKLARI", "şehir ışıkları", true, true},
        {"Ağaç Göl Üzüm", "AĞAÇ GÖL ÜZÜM", true, true},
        {"İstanbul", "istanbul", true, true},
        {"Diyarbakır", "DIYARBAKIR", true, true},
        {"İstanbul", "istanbul", false, false},
        {"Straße", "STRASSE", true, false}, // one letter never becomes two
        {"ΣΟΦΊΑ", "σοφ", true, true},
        {"Москва", "МОСК", true, true},
        {"a\xff" "b", "\xff" "B", true, true}, // a stray byte matches itself
        {"a\xfe" "b", "\xff", true, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ContainsText(c.text, c.part, c.ignoreCase), c.found)
            << '"' << c.text << "\" / \"" << c.part << "\" ignoreCase=" << c.ignoreCase;
}

TEST(TextCase, EqualWithAndWithoutCase)
{
    EXPECT_TRUE(EqualText("door", "Door", true));
    EXPECT_FALSE(EqualText("door", "Door", false));
    EXPECT_TRUE(EqualText("KAPI", "kapı", true));
    EXPECT_FALSE(EqualText("door", "doors", true));
    EXPECT_TRUE(EqualText("", "", true));
}

TEST(TextCase, FoldingPairsLettersOfLatinGreekAndCyrillic)
{
    struct Case
    {
        char32_t lower, upper;
    };
    const Case pairs[] = {{U'a', U'A'}, {U'é', U'É'}, {U'ş', U'Ş'}, {U'ğ', U'Ğ'}, {U'ç', U'Ç'}, {U'ł', U'Ł'},
                          {U'ž', U'Ž'}, {U'ÿ', U'Ÿ'}, {U'ω', U'Ω'}, {U'ς', U'Σ'}, {U'я', U'Я'}, {U'ё', U'Ё'}};
    for (const Case& p : pairs)
        EXPECT_EQ(FoldCase(p.lower), FoldCase(p.upper)) << static_cast<unsigned>(p.lower);
    // ÷ lies 0x20 above × in Latin-1, the same gap as é to É, so folding that whole block by
    // offset would change it.
    EXPECT_EQ(FoldCase(U'÷'), U'÷');
    EXPECT_EQ(FoldCase(U'1'), U'1');
}

} // namespace
} // namespace vigil
