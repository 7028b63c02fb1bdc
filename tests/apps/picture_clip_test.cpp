/*
 * Tests the geometry that fits discs, sectors, polygons and segments to a view rectangle, with
 * sizes from a few pixels to 1e308, infinity and not-a-number. FitRound answers with a kind (an
 * arc, polygons or nothing), and the tests check that first, then the shape that goes with it.
 * Polygons are judged by the area they enclose, the points they cover and whether they stay in the
 * view, so the number, order and direction of their corners are free to change.
 */
#include "apps/vigil/PictureClip.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

namespace vigil::cli::clip
{
namespace
{

constexpr double INF = std::numeric_limits<double>::infinity();
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double PI = std::numbers::pi;
const View VIEW{0, 0, 1000, 800};

// Even-odd rule, as cairo fills by default for these simple shapes.
bool Inside(const std::vector<Point>& polygon, Point p)
{
    bool in = false;
    // j trails i by one and starts at the last corner, which brings in the closing edge. With no
    // corners the loop does not run and the point is outside.
    for (std::size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++)
    {
        const Point a = polygon[i], b = polygon[j];
        // An edge counts when its ends lie on different sides of the point's height, so a level
        // edge is skipped and the division is never by zero.
        if ((a.y > p.y) != (b.y > p.y) && p.x < a.x + (b.x - a.x) * (p.y - a.y) / (b.y - a.y))
            in = !in;
    }
    return in;
}

// Asks the polygons one by one, so a point where two of them overlap is still covered. A round
// without polygons covers nothing, which is why callers assert the kind first.
bool Covers(const Round& round, Point p)
{
    for (const std::vector<Point>& polygon : round.polygons)
        if (Inside(polygon, p))
            return true;
    return false;
}

// Sums trapezoids between the edges and y = 0; the absolute value makes the direction of the
// corners irrelevant. For the view itself the one edge that adds anything is the one at y = 800:
// 1000 * 1600 / 2 = 800000.
double Area(const std::vector<Point>& polygon)
{
    double twice = 0.0;
    for (std::size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++)
        twice += (polygon[j].x - polygon[i].x) * (polygon[j].y + polygon[i].y);
    return std::abs(twice) / 2;
}

bool AllInView(const Round& round)
{
    // The test is written as "not inside" because comparisons with NaN are false: a corner that is
    // not a number fails here instead of slipping through. Corners on the border are in.
    for (const std::vector<Point>& polygon : round.polygons)
        for (Point p : polygon)
            if (!(p.x >= VIEW.x0 && p.x <= VIEW.x1 && p.y >= VIEW.y0 && p.y <= VIEW.y1))
                return false;
    return true;
}

TEST(PictureClip, ARoundNearTheViewKeepsItsSizeOrIsCutToTheFarCorner)
{
    const double corner = std::hypot(500.0, 400.0); // from the middle of the view
    struct Case
    {
        const char* what;
        Point center;
        double radius, a0, a1;
        bool full;
        Round::Kind kind;
        double radiusAtMost; // Arc only
    };
    // A cut sector must end between the farthest corner and 1 pixel beyond it: about 640.3 to
    // 641.3 from the middle, and 1360.1 to 1361.1 from (-300, 400), whose farthest corners are
    // 1300 across and 400 up or down. A full disc that covers the view becomes a polygon instead.
    const Case cases[] = {
        {"a small disc is left as it is", {500, 400}, 30, 0, 0, true, Round::Kind::Arc, 30},
        {"a disc just inside the corners", {500, 400}, corner - 1, 0, 0, true, Round::Kind::Arc, corner - 1},
        {"a sector of radius 1e308", {500, 400}, 1e308, -0.5, 0.5, false, Round::Kind::Arc, corner + 1},
        {"an infinite sector from outside the view", {-300, 400}, INF, -0.5, 0.5, false, Round::Kind::Arc,
         std::hypot(1300.0, 400.0) + 1},
        {"a disc of radius 1e308 covers the view", {500, 400}, 1e308, 0, 0, true, Round::Kind::Polygons, 0},
        {"an infinite disc covers it too", {-5000, 90000}, INF, 0, 0, true, Round::Kind::Polygons, 0},
        {"a disc that does not reach the view", {-100, 400}, 50, 0, 0, true, Round::Kind::Nothing, 0},
        {"a disc far away that does not reach it", {-1e300, 0}, 1e299, 0, 0, true, Round::Kind::Nothing, 0},
        {"no radius", {500, 400}, 0, 0, 0, true, Round::Kind::Nothing, 0},
        {"a negative radius", {500, 400}, -5, 0, 0, true, Round::Kind::Nothing, 0},
        {"a radius that is not a number", {500, 400}, NaN, 0, 0, true, Round::Kind::Nothing, 0},
        {"a centre that is not a number", {NaN, 400}, 10, 0, 0, true, Round::Kind::Nothing, 0},
        {"an infinite centre", {500, INF}, INF, 0, 0, true, Round::Kind::Nothing, 0},
        {"an angle that is not a number", {500, 400}, 10, NaN, 1, false, Round::Kind::Nothing, 0},
        {"an empty sector", {500, 400}, 10, 1, 1, false, Round::Kind::Nothing, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const Round round = FitRound(VIEW, c.center, c.radius, c.a0, c.a1, c.full);
        ASSERT_EQ(round.kind, c.kind);
        if (c.kind == Round::Kind::Arc)
        {
            EXPECT_LE(round.radius, c.radiusAtMost);
            // The rim stays beyond every corner, or where it was.
            EXPECT_TRUE(round.radius == c.radius || round.radius >= c.radiusAtMost - 1) << round.radius;
        }
        if (c.kind == Round::Kind::Polygons)
        {
            ASSERT_EQ(round.polygons.size(), 1u);
            EXPECT_DOUBLE_EQ(Area(round.polygons[0]), 1000.0 * 800.0);
        }
    }
}

TEST(PictureClip, ARoundWithItsCentreFarAwayShowsItsRimWhereItCrossesTheView)
{
    // Rims that cross the view at x = 500: from 1e7 and 1e12 pixels to the left; seen from there the
    // view spans a few thousandths of a degree, and over it the rim is as good as straight.
    for (double far : {1e7, 1e12})
    {
        SCOPED_TRACE(far);
        const Point center{-far, 400};
        const Round disc = FitRound(VIEW, center, far + 500, 0, 0, true);
        ASSERT_EQ(disc.kind, Round::Kind::Polygons);
        EXPECT_TRUE(AllInView(disc));
        // The rim bends by about 390 * 390 / 2e7 = 0.008 pixels between y = 400 and y = 10 at the
        // nearer distance, so points 2 pixels to either side of x = 500 are clearly in or out.
        for (double y : {10.0, 400.0, 790.0})
        {
            EXPECT_TRUE(Covers(disc, {498, y})) << y;
            EXPECT_FALSE(Covers(disc, {502, y})) << y;
        }
    }

    // Sectors of it, in cairo's angles (clockwise from +x on the page: positive angles point down).
    const Point center{-1e7, 400};
    const double radius = 1e7 + 500;
    struct Case
    {
        const char* what;
        double a0, a1;
        bool above, below; // whether it covers (100, 200) and (100, 600)
    };
    // Seen from the centre, the two points lie about 2e-5 radians above and below angle 0. The
    // notch of 1e-6 to each side is just 10 pixels high there, so it misses both. Angles beyond
    // one turn count as their place on the circle: 6 * PI - 0.1 to 6 * PI + 0.1 is the same sector
    // as -0.1 to 0.1.
    const Case cases[] = {
        {"the lower half", 0, PI, false, true},
        {"the upper half", -PI, 0, true, false},
        {"both, the long way round", 0.5 * PI, 2.5 * PI - 1e-9, true, true},
        {"both, a few turns on", 6 * PI - 0.1, 6 * PI + 0.1, true, true},
        {"all but a notch in the view", 1e-6, 2 * PI - 1e-6, true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const Round sector = FitRound(VIEW, center, radius, c.a0, c.a1, false);
        ASSERT_EQ(sector.kind, Round::Kind::Polygons);
        EXPECT_TRUE(AllInView(sector));
        EXPECT_EQ(Covers(sector, {100, 200}), c.above);
        EXPECT_EQ(Covers(sector, {100, 600}), c.below);
        EXPECT_FALSE(Covers(sector, {700, 400})) << "beyond the rim";
    }
    // The whole view lies within about 4e-5 radians of angle 0 (400 / 1e7), far from a sector
    // between 1 and 2.
    EXPECT_EQ(FitRound(VIEW, center, radius, 1, 2, false).kind, Round::Kind::Nothing) << "pointing away";
}

TEST(PictureClip, PolygonsAndSegmentsAreCutToTheView)
{
    // These corners surround the view, but the difference between two of them can be 2e308, more
    // than a double holds, so plain interpolation along an edge would give infinity.
    const std::vector<Point> huge = {{-1e308, -1e308}, {1e308, -1e307}, {1e307, 1e308}, {-1e308, 1e308}};
    const std::vector<Point> cut = ClipPolygon(VIEW, huge);
    ASSERT_GE(cut.size(), 4u);
    EXPECT_DOUBLE_EQ(Area(cut), 1000.0 * 800.0);
    // A quarter of this triangle lies left of the view.
    const std::vector<Point> half = ClipPolygon(VIEW, {{-100, 100}, {100, 100}, {100, 300}});
    // The slanted side crosses x = 0 at y = 200, so a triangle of 5000 is cut from one of 20000
    // and 15000 stays.
    EXPECT_DOUBLE_EQ(Area(half), 200.0 * 200.0 / 2 - 100.0 * 100.0 / 2);
    EXPECT_TRUE(ClipPolygon(VIEW, {{-10, -10}, {-5, -10}, {-5, -5}}).empty()) << "outside";
    EXPECT_TRUE(ClipPolygon(VIEW, {{10, 10}, {NaN, 10}, {20, 20}}).empty()) << "not finite";
    EXPECT_TRUE(ClipPolygon(VIEW, {{10, 10}, {INF, 10}, {20, 20}}).empty()) << "infinite";

    struct Case
    {
        const char* what;
        Point a, b;
        bool kept;
        Point a1, b1; // after the cut
    };
    // The segment past the corner runs along x + y = 10, which enters the view at (0, 10) and
    // leaves it at (10, 0).
    const Case segments[] = {
        {"inside", {10, 10}, {20, 30}, true, {10, 10}, {20, 30}},
        {"across the whole view", {-1e308, 400}, {1e308, 400}, true, {0, 400}, {1000, 400}},
        {"from inside out", {500, 400}, {500, 1e9}, true, {500, 400}, {500, 800}},
        {"outside", {-10, -10}, {-5, -20}, false, {}, {}},
        {"past a corner", {-10, 20}, {20, -10}, true, {0, 10}, {10, 0}},
        {"not finite", {NaN, 10}, {20, 30}, false, {}, {}},
        {"infinite", {10, 10}, {INF, 10}, false, {}, {}},
    };
    for (const Case& c : segments)
    {
        SCOPED_TRACE(c.what);
        // ClipSegment moves the ends it is given, so it works on copies and the case keeps its
        // input.
        Point a = c.a, b = c.b;
        ASSERT_EQ(ClipSegment(VIEW, a, b), c.kept);
        if (!c.kept)
            continue;
        EXPECT_NEAR(a.x, c.a1.x, 1e-9);
        EXPECT_NEAR(a.y, c.a1.y, 1e-9);
        EXPECT_NEAR(b.x, c.b1.x, 1e-9);
        EXPECT_NEAR(b.y, c.b1.y, 1e-9);
    }

    // True when the edge of the round passes through the view, here a circle lying wholly inside
    // it. A round so large that its edge is beyond every corner gives false, as does one that ends
    // at x = -50.
    EXPECT_TRUE(RimInView(VIEW, {500, 400}, 300));
    EXPECT_TRUE(RimInView(VIEW, {-1e7, 400}, 1e7 + 500));
    EXPECT_FALSE(RimInView(VIEW, {500, 400}, 1e308)) << "all around the view";
    EXPECT_FALSE(RimInView(VIEW, {500, 400}, INF));
    EXPECT_FALSE(RimInView(VIEW, {-100, 400}, 50)) << "short of it";
    EXPECT_FALSE(RimInView(VIEW, {500, 400}, NaN));
}

} // namespace
} // namespace vigil::cli::clip
