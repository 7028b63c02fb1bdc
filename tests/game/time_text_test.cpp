/*
 * Checks the text made from a number of seconds, and that values out of range are refused without
 * touching the output.
 */
#include "game/nodes/TimeText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace vigil::game
{
namespace
{

TEST(TimeText, SecondsBecomeHoursMinutesSecondsAndMilliseconds)
{
    struct Case
    {
        double seconds;
        const char* text;
    };
    // The value is rounded to milliseconds before it is split, so 59.9996 carries into the
    // minutes. Hours wrap at 24: 90005 s is 25 hours and 5 seconds and shows 01. The sign is
    // dropped, and the maximum itself is still accepted.
    const Case cases[] = {{3725.5, "01:02:05:500"},  {90005, "01:00:05:000"}, {59.9996, "00:01:00:000"},
                          {-5, "00:00:05:000"},      {0, "00:00:00:000"},     {0.0004, "00:00:00:000"},
                          {0.0005, "00:00:00:001"},  {86399.999, "23:59:59:999"}, {MAX_TIME_SECONDS, "02:48:05:000"}};
    for (const Case& c : cases)
    {
        std::string text;
        ASSERT_TRUE(FormatTimeText(c.seconds, text)) << c.seconds;
        EXPECT_EQ(text, c.text) << c.seconds;
    }
}

TEST(TimeText, NoTextForWhatNoTimeStandsFor)
{
    for (const double bad : {std::nan(""), std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                             MAX_TIME_SECONDS * 2, 1e300})
    {
        // Filled beforehand to show that a refusal leaves the caller's text alone.
        std::string text = "kept";
        EXPECT_FALSE(FormatTimeText(bad, text)) << bad;
        EXPECT_EQ(text, "kept");
    }
}

} // namespace
} // namespace vigil::game
