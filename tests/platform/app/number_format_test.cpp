/*
 * Checks how doubles become text in the N, F and P formats, in the invariant culture and in a
 * custom one, and what an unknown format gives. Each table of value, format and expected text runs
 * through ExpectAll, which tries both the function that returns a string and FormatTo, which fills
 * one the caller keeps.
 */
#include "platform/app/NumberFormat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace vigil
{
namespace
{

struct Case
{
    double value;
    const char* format;
    const char* expected;
};

void ExpectAll(const NumberFormat& numbers, const std::vector<Case>& cases)
{
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.format) + " of " + std::to_string(c.value));
        EXPECT_EQ(FormatNumber(numbers, c.value, c.format), c.expected);
        // Starting with old text shows that FormatTo replaces the content and does not append to
        // it.
        std::string reused = "left over from before";
        numbers.FormatTo(c.value, c.format, reused);
        EXPECT_EQ(reused, c.expected);
    }
}

TEST(NumberFormatTest, FormatsInTheInvariantCulture)
{
    const NumberFormat numbers;
    // Rounding goes by the exact value of the double: 9.995 is stored slightly low and gives 9.99,
    // while -0.005 is stored slightly beyond the half and gives -0.01. Without a digit count two
    // decimals are used. 9007199254740993 has no double of its own, so the literal is already
    // ...992 before it is formatted.
    ExpectAll(numbers, {
                           {1234.5, "N0", "1,235"},
                           {-0.005, "N2", "-0.01"},
                           {2.25, "F1", "2.3"},    // an exact half goes away from zero
                           {-2.25, "F1", "-2.3"},
                           {0.125, "F2", "0.13"},
                           {2.675, "F2", "2.67"},  // the double is a little below 2.675
                           {0.256, "P0", "26 %"},
                           {-0.5, "P1", "-50.0 %"},
                           {12.3456, "P", "1,234.56 %"},
                           {1234567.891, "N2", "1,234,567.89"},
                           {1234567.891, "n", "1,234,567.89"},
                           {999.5, "N0", "1,000"},  // a carry adds a digit and a group
                           {9.995, "F2", "9.99"},
                           {99.96, "F1", "100.0"},
                           {0.0, "N2", "0.00"},
                           {-0.001, "N2", "0.00"}, // rounds to zero: no sign
                           {-0.0, "F0", "0"},
                           {123.0, "N0", "123"},
                           {-0.4, "N0", "0"},
                           {-1234.5, "N0", "-1,235"},
                           {9007199254740993.0, "N0", "9,007,199,254,740,992"},
                           {1e21, "N0", "1,000,000,000,000,000,000,000"},
                           {1e-300, "F3", "0.000"},
                           {0.5, "F0", "1"},
                           {1.5, "F0", "2"},
                           {12345.678, "F", "12345.68"},
                           {std::nan(""), "N2", "NaN"},
                           {std::numeric_limits<double>::infinity(), "N0", "Infinity"},
                           {-std::numeric_limits<double>::infinity(), "P0", "-Infinity"},
                       });
}

TEST(NumberFormatTest, AnUnknownFormatGivesTheShortestRoundTripText)
{
    const NumberFormat numbers;
    // The whole format has to match: "N123" and "N2x" start like a known one but are not read as N
    // with some digits.
    ExpectAll(numbers, {
                           {0.1, "X2", "0.1"},
                           {0.1, "", "0.1"},
                           {1234.5, "N123", "1234.5"},
                           {1234.5, "N2x", "1234.5"},
                           {1e21, "G", "1e+21"},
                           {-3.0, "R", "-3"},
                       });
}

TEST(NumberFormatTest, ACultureOfItsOwnChangesTheMarks)
{
    NumberFormat numbers;
    numbers.SetCulture({".", ",", "-", "%", ""});
    // The first mark separates groups and the second the decimals, the reverse of the invariant
    // culture, and the percent sign goes in front: 0.256 gives "%26" instead of "26 %".
    ExpectAll(numbers, {
                           {1234567.891, "N2", "1.234.567,89"},
                           {-1234.5, "F1", "-1234,5"},
                           {0.256, "P0", "%26"},
                           {-1234567.0, "N0", "-1.234.567"},
                       });
    numbers.SetCulture(NumberCulture::Invariant());
    EXPECT_EQ(numbers.Format(1234.5, "N1"), "1,234.5");
}

} // namespace
} // namespace vigil
