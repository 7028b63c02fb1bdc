#pragma once
// Shapes of the picture cut down to the area of the page they can show, before cairo sees them.
// Cairo splits an arc into pieces by its radius and walks a dash along the whole of a path, so a
// circle of radius 1e308 pixels (a noise heard everywhere) would never be finished; its fixed-point
// coordinates also wrap beyond about 8 million pixels. All of it in picture pixels.
#include <vector>

namespace vigil::cli::clip
{

struct Point
{
    double x = 0.0, y = 0.0;
};

bool Finite(Point p);

// What shapes are cut to: the visible area grown by a margin wider than any line drawn, so that
// edges made by the cut fall outside what is seen.
struct View
{
    double x0 = 0.0, y0 = 0.0, x1 = 0.0, y1 = 0.0;
};

// A disc, or a sector of one, fitted to a view.
struct Round
{
    enum class Kind
    {
        Nothing,  // it does not reach the view, or is not a shape (not finite, no radius)
        Arc,      // cairo can draw it as it is with `radius`, which is no larger than the view needs
        Polygons, // far from its centre: `polygons` stand in for what of it is near the view
    };
    Kind kind = Kind::Nothing;
    double radius = 0.0;
    std::vector<std::vector<Point>> polygons;
};

// Cairo's angles: radians, clockwise from +x on the page. The sector runs from a0 to a1 (a1 >= a0,
// at most a full turn); `full` is the whole disc. The rim of a fitted shape outside the view may
// be moved, but stays outside it, so both filling and outlining the result look as the shape would.
Round FitRound(const View& view, Point center, double radius, double a0, double a1, bool full);

// Whether some of the circle's rim is in the view.
bool RimInView(const View& view, Point center, double radius);

// The polygon cut to the view; empty when nothing is left or a point is not finite.
std::vector<Point> ClipPolygon(const View& view, const std::vector<Point>& points);

// Cuts the segment to the view; false when none of it is inside or a point is not finite.
bool ClipSegment(const View& view, Point& a, Point& b);

} // namespace vigil::cli::clip
