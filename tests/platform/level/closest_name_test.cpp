#include "platform/level/ReadContext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <random>
#include <string>
#include <vector>

namespace vigil::test
{
namespace
{

// The whole table of edits, case-insensitive: what the quick search must agree with.
std::size_t FullEditDistance(const std::string& a, const std::string& b)
{
    std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
    for (std::size_t i = 0; i <= a.size(); ++i)
        d[i][0] = i;
    for (std::size_t j = 0; j <= b.size(); ++j)
        d[0][j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i)
        for (std::size_t j = 1; j <= b.size(); ++j)
        {
            const bool same = std::tolower(static_cast<unsigned char>(a[i - 1])) == std::tolower(static_cast<unsigned char>(b[j - 1]));
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (same ? 0 : 1)});
        }
    return d[a.size()][b.size()];
}

// The rule spelled out: a candidate differing only by case wins at once; else the first of the
// nearest within the limit, the name itself not counting.
std::string ReferenceClosest(const std::string& name, const std::vector<std::string>& candidates)
{
    const std::size_t limit = name.size() >= 6 ? 2 : (name.size() >= 3 ? 1 : 0);
    std::string best;
    std::size_t bestDistance = limit + 1;
    for (const std::string& candidate : candidates)
    {
        const std::size_t d = FullEditDistance(name, candidate);
        if (d == 0 && candidate != name) return candidate;
        if (d > 0 && d < bestDistance)
        {
            best = candidate;
            bestDistance = d;
        }
    }
    return best;
}

TEST(ClosestName, PicksTheFirstOfTheNearestWithinTheLimit)
{
    struct Case
    {
        std::string name;
        std::vector<std::string> candidates;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"Guard", {"Gaurd", "Guards", "Guard"}, "Guards"},           // the name itself is no suggestion
        {"Guard", {"Guardz", "Guards"}, "Guardz"},                     // a tie: the first wins
        {"Guard", {"Gurd", "guard"}, "guard"},                         // case alone beats one edit
        {"Guard", {"GUARD", "guard"}, "GUARD"},                        // two case-only: the first
        {"Alarm", {"Alarms", "Alrm", "Alarm2"}, "Alarms"},             // three ties at one edit
        {"Camera", {"Cameras12", "Kamra", "Camra"}, "Camra"},          // six letters allow two; the nearer wins
        {"Camera", {"Camera12", "Kamra"}, "Camera12"},                 // two edits each: the first
        {"Camera", {"Cam", "Cameras123"}, ""},                         // lengths alone rule these out
        {"Door", {"Doxxr", "Dor"}, "Dor"},                             // three to five letters: one edit
        {"Door", {"Dxxr"}, ""},
        {"ab", {"AB", "abc"}, "AB"},                                   // under three letters: case only
        {"ab", {"abc", "a"}, ""},
        {"", {"a", ""}, ""},
        {"Patrol", {"Ptarol", "Patorl", "Patrl"}, "Patrl"},            // a swap is two edits, a drop one
        {"Patrol", {}, ""},
        {"Sentinel", {"Sentinal", "sentinel"}, "sentinel"},
        {"WallClock", {"WallClok", "WalClok", "WallClock1"}, "WallClok"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ClosestName(c.name, c.candidates), c.expected);
        EXPECT_EQ(ReferenceClosest(c.name, c.candidates), c.expected);
    }
}

TEST(ClosestName, AgreesWithTheWholeTableOnRandomNames)
{
    std::mt19937 random(1234);
    const std::string letters = "abAB";
    std::uniform_int_distribution<std::size_t> letter(0, letters.size() - 1);
    const auto word = [&](std::size_t length)
    {
        std::string w;
        for (std::size_t i = 0; i < length; ++i)
            w += letters[letter(random)];
        return w;
    };
    std::uniform_int_distribution<std::size_t> length(0, 9);
    for (int round = 0; round < 3000; ++round)
    {
        const std::string name = word(length(random));
        std::vector<std::string> candidates;
        for (int i = 0; i < 12; ++i)
            candidates.push_back(word(length(random)));
        SCOPED_TRACE(name);
        ASSERT_EQ(ClosestName(name, candidates), ReferenceClosest(name, candidates));
    }
}

} // namespace
} // namespace vigil::test
