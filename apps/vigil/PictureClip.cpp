#include "apps/vigil/PictureClip.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vigil::cli::clip
{

namespace
{
constexpr double TURN = 2.0 * std::numbers::pi;
// Pixels: centres at most this far from the view are drawn by cairo with their radius cut to the
// view's far corner; farther ones as polygons, which cairo's coordinates can hold.
constexpr double NEAR = 20000.0;
constexpr double TOLERANCE = 0.1;  // pixels an arc's polygon may fall inside the true rim
constexpr int MAX_ARC_POINTS = 512;

double Distance(Point a, Point b) { return std::hypot(a.x - b.x, a.y - b.y); }

// From the centre to the nearest point of the view (0 inside it) and to its farthest corner.
void Reach(const View& v, Point c, double* nearest, double* farthest)
{
    const double dx = std::max({v.x0 - c.x, 0.0, c.x - v.x1});
    const double dy = std::max({v.y0 - c.y, 0.0, c.y - v.y1});
    *nearest = std::hypot(dx, dy);
    *farthest = std::max({Distance(c, {v.x0, v.y0}), Distance(c, {v.x1, v.y0}), Distance(c, {v.x0, v.y1}),
                          Distance(c, {v.x1, v.y1})});
}

Point OnCircle(Point c, double r, double angle) { return {c.x + r * std::cos(angle), c.y + r * std::sin(angle)}; }

// The band of the sector between radii `inner` and `outer` over the angles from p0 to p1.
std::vector<Point> Band(Point c, double inner, double outer, double p0, double p1)
{
    // Chords of a circle of radius r cut at most TOLERANCE inside it when no longer than this angle.
    const double step = 2.0 * std::sqrt(2.0 * TOLERANCE / outer);
    const int n = std::clamp(static_cast<int>(std::ceil((p1 - p0) / step)), 1, MAX_ARC_POINTS);
    std::vector<Point> out;
    out.reserve(static_cast<std::size_t>(n) + 3);
    for (int i = 0; i <= n; ++i)
        out.push_back(OnCircle(c, outer, p0 + (p1 - p0) * i / n));
    out.push_back(OnCircle(c, inner, p1));
    out.push_back(OnCircle(c, inner, p0));
    return out;
}

// Sutherland-Hodgman, one side of the view at a time: `inside` tells the kept side, `cross` where
// an edge meets the line.
template <typename Inside, typename Cross>
void ClipSide(std::vector<Point>& points, std::vector<Point>& scratch, Inside inside, Cross cross)
{
    scratch.clear();
    for (std::size_t i = 0; i < points.size(); ++i)
    {
        const Point a = points[i], b = points[(i + 1) % points.size()];
        const bool ina = inside(a), inb = inside(b);
        if (ina)
            scratch.push_back(a);
        if (ina != inb)
            scratch.push_back(cross(a, b));
    }
    points.swap(scratch);
}
} // namespace

bool Finite(Point p) { return std::isfinite(p.x) && std::isfinite(p.y); }

Round FitRound(const View& view, Point center, double radius, double a0, double a1, bool full)
{
    Round out;
    if (!Finite(center) || !(radius > 0.0) || (!full && !(std::isfinite(a0) && std::isfinite(a1) && a1 > a0)))
        return out;
    double nearest = 0.0, farthest = 0.0;
    Reach(view, center, &nearest, &farthest);
    if (nearest >= radius)
        return out;
    // Beyond the far corner the rim is out of sight wherever it is.
    const double outer = std::min(radius, farthest + 1.0);
    if (full && radius > farthest)
    {
        out.kind = Round::Kind::Polygons;
        out.polygons.push_back({{view.x0, view.y0}, {view.x1, view.y0}, {view.x1, view.y1}, {view.x0, view.y1}});
        return out;
    }
    if (nearest <= NEAR)
    {
        out.kind = Round::Kind::Arc;
        out.radius = outer;
        return out;
    }

    // The centre is far outside: the view takes up less than half a turn around it, from w0 to w1.
    const double toView = std::atan2((view.y0 + view.y1) / 2 - center.y, (view.x0 + view.x1) / 2 - center.x);
    double lo = 0.0, hi = 0.0;
    for (Point corner : {Point{view.x0, view.y0}, Point{view.x1, view.y0}, Point{view.x0, view.y1}, Point{view.x1, view.y1}})
    {
        const double d = std::remainder(std::atan2(corner.y - center.y, corner.x - center.x) - toView, TURN);
        lo = std::min(lo, d);
        hi = std::max(hi, d);
    }
    const double w0 = toView + lo, w1 = toView + hi;
    // The sector shifted by whole turns to start before w0 meets the window at most twice: as it is
    // and one turn on.
    std::vector<std::pair<double, double>> pieces;
    if (full)
        pieces.emplace_back(w0, w1);
    else
    {
        const double span = std::min(a1 - a0, TURN);
        const double start = a0 - TURN * std::ceil((a0 - w0) / TURN);
        for (double s : {start, start + TURN})
        {
            const double p0 = std::max(s, w0), p1 = std::min(s + span, w1);
            if (p1 > p0)
                pieces.emplace_back(p0, p1);
        }
    }
    const double inner = std::max(nearest - 1.0, 0.0);
    for (const auto& [p0, p1] : pieces)
    {
        std::vector<Point> band = ClipPolygon(view, Band(center, inner, outer, p0, p1));
        if (!band.empty())
            out.polygons.push_back(std::move(band));
    }
    if (!out.polygons.empty())
        out.kind = Round::Kind::Polygons;
    return out;
}

bool RimInView(const View& view, Point center, double radius)
{
    if (!Finite(center) || !(radius > 0.0))
        return false;
    double nearest = 0.0, farthest = 0.0;
    Reach(view, center, &nearest, &farthest);
    return nearest <= radius && radius <= farthest;
}

std::vector<Point> ClipPolygon(const View& view, const std::vector<Point>& points)
{
    if (points.size() < 3 || !std::all_of(points.begin(), points.end(), Finite))
        return {};
    std::vector<Point> out = points, scratch;
    // In long double, where the difference of two doubles cannot overflow.
    using Wide = long double;
    const auto atX = [](Point a, Point b, double x) {
        return Point{x, static_cast<double>(a.y + (Wide(b.y) - a.y) * (Wide(x) - a.x) / (Wide(b.x) - a.x))};
    };
    const auto atY = [](Point a, Point b, double y) {
        return Point{static_cast<double>(a.x + (Wide(b.x) - a.x) * (Wide(y) - a.y) / (Wide(b.y) - a.y)), y};
    };
    ClipSide(out, scratch, [&](Point p) { return p.x >= view.x0; }, [&](Point a, Point b) { return atX(a, b, view.x0); });
    ClipSide(out, scratch, [&](Point p) { return p.x <= view.x1; }, [&](Point a, Point b) { return atX(a, b, view.x1); });
    ClipSide(out, scratch, [&](Point p) { return p.y >= view.y0; }, [&](Point a, Point b) { return atY(a, b, view.y0); });
    ClipSide(out, scratch, [&](Point p) { return p.y <= view.y1; }, [&](Point a, Point b) { return atY(a, b, view.y1); });
    if (out.size() < 3)
        out.clear();
    for (Point& p : out) // rounding may leave a crossing a hair outside
        p = {std::clamp(p.x, view.x0, view.x1), std::clamp(p.y, view.y0, view.y1)};
    return out;
}

bool ClipSegment(const View& view, Point& a, Point& b)
{
    if (!Finite(a) || !Finite(b))
        return false;
    // Liang-Barsky: the segment is a + t (b - a) for t from 0 to 1, narrowed by each side. In long
    // double, where the difference of two doubles cannot overflow.
    using Wide = long double;
    const Wide dx = Wide(b.x) - a.x, dy = Wide(b.y) - a.y;
    const Wide p[4] = {-dx, dx, -dy, dy};
    const Wide q[4] = {Wide(a.x) - view.x0, Wide(view.x1) - a.x, Wide(a.y) - view.y0, Wide(view.y1) - a.y};
    const double side[4] = {view.x0, view.x1, view.y0, view.y1};
    Wide t0 = 0.0, t1 = 1.0;
    int by0 = -1, by1 = -1; // the side that set each end, if one did
    for (int i = 0; i < 4; ++i)
    {
        if (p[i] == 0.0)
        {
            if (q[i] < 0.0)
                return false;
            continue;
        }
        const Wide t = q[i] / p[i];
        if (p[i] < 0.0 && t > t0)
            t0 = t, by0 = i;
        else if (p[i] > 0.0 && t < t1)
            t1 = t, by1 = i;
        if (t0 > t1)
            return false;
    }
    // An end cut by a side lies on it exactly: far-off ends leave too few digits to land there.
    const auto at = [&](Wide t, int by) {
        Point out{static_cast<double>(a.x + t * dx), static_cast<double>(a.y + t * dy)};
        if (by == 0 || by == 1)
            out.x = side[by];
        else if (by == 2 || by == 3)
            out.y = side[by];
        return Point{std::clamp(out.x, view.x0, view.x1), std::clamp(out.y, view.y0, view.y1)};
    };
    const Point start = at(t0, by0), end = at(t1, by1);
    a = by0 < 0 ? a : start;
    b = by1 < 0 ? b : end;
    return true;
}

} // namespace vigil::cli::clip
