#include "apps/vigil/PictureRenderer.h"

#include "apps/vigil/PicturePainter.h"

#include "perception/core/AwareStage.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <string_view>

namespace vigil::cli
{

namespace
{
using namespace paint;

constexpr double MARGIN = 24.0;
constexpr double TITLE_HEIGHT = 76.0;
constexpr double MAP_MAX = 1000.0;        // the map's largest side, pixels
constexpr double LEGEND_GAP = 28.0;
constexpr double LEGEND_ROW = 22.0;
constexpr double WORLD_PAD = 1.5;         // world units around everything on the map
constexpr double WORLD_MIN_SIZE = 6.0;    // the smallest map side, world units
constexpr double NAME_COLUMN = 200.0;     // the chart's column of perception names
constexpr double CHART_HEADING = 62.0;
constexpr double LANE_GAP = 34.0;
constexpr double MARK_MERGE = 0.12;       // seconds: closer marks of one sense draw as one bar
constexpr double PATH_DOT_EVERY = 5.0;    // seconds between the dots along a path

constexpr unsigned PALETTE[] = {0x5f3dc4, 0x0b7285, 0xa61e4d, 0x5c940d, 0xd9480f, 0x862e9c, 0x364fc7, 0x495057, 0x087f5b, 0xe8590c};
constexpr unsigned SENSE_COLOR[SENSE_KIND_COUNT] = {0x1c7ed6, 0x7048e8, 0xb5651d, 0x2f9e44};
constexpr const char* SENSE_NAME[SENSE_KIND_COUNT] = {"sees", "hears", "smells", "feels"};
constexpr unsigned BAND_COLOR[4] = {0xf1f3f5, 0xfff3bf, 0xffe8cc, 0xffe0e0};
constexpr const char* STAGE_NAME[4] = {"None", "Suspicious", "Alert", "Aware"};
constexpr unsigned GROUND_FILL = PictureColors::FLOOR, GROUND_EDGE = 0xc9c1ad;
constexpr unsigned SOLID_FILL = 0x5c6470, SOLID_EDGE = 0x343a40;
constexpr unsigned MOVING_FILL = 0x9aa3ae;
constexpr unsigned OBSTRUCTION = 0x6b8e23;
constexpr unsigned TRIGGER = 0x7950f2;
constexpr unsigned DIN = 0x9c36b5;
constexpr unsigned LIGHT_EDGE = 0xc9a227;
constexpr unsigned SYMBOL_LIGHT = 0xffd43b;
constexpr unsigned NOISE = 0x1c7ed6;
constexpr unsigned SCENT = 0xb5651d;

int StageIndex(float level)
{
    switch (GetAwareStage(level))
    {
    case AwareStage::None: return 0;
    case AwareStage::Suspicious: return 1;
    case AwareStage::Alert: return 2;
    case AwareStage::Aware: return 3;
    }
    return 0;
}

double NiceStep(double span, double most)
{
    const double raw = span / std::max(most, 1.0);
    const double power = std::pow(10.0, std::floor(std::log10(std::max(raw, 1e-9))));
    for (double m : {1.0, 2.0, 5.0, 10.0})
        if (m * power >= raw)
            return m * power;
    return 10.0 * power;
}

std::string Format(double value, int decimals)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

// A number without trailing zeros ("5", "0.5", "2.25").
std::string Short(double value)
{
    std::string s = Format(value, 2);
    while (!s.empty() && s.back() == '0')
        s.pop_back();
    if (!s.empty() && s.back() == '.')
        s.pop_back();
    return s;
}

struct WorldBounds
{
    double minX = INFINITY, maxX = -INFINITY, minZ = INFINITY, maxZ = -INFINITY;
    void Add(double x, double z)
    {
        if (!std::isfinite(x) || !std::isfinite(z))
            return;
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minZ = std::min(minZ, z);
        maxZ = std::max(maxZ, z);
    }
    void Add(PlanPoint p) { Add(p.x, p.z); }
    bool Empty() const { return minX > maxX; }
};

// Everything but noises and the reach of lights and eyes decides the map's frame; the paths count
// whole, so pictures of one run at different moments share their frame.
WorldBounds MapBounds(const RunRecord& record)
{
    WorldBounds b;
    const MapSnapshot& map = record.map;
    for (const PlanCollider& c : map.colliders)
    {
        if (c.shape == PlanCollider::Shape::Circle)
        {
            b.Add(c.center.x - c.radius, c.center.z - c.radius);
            b.Add(c.center.x + c.radius, c.center.z + c.radius);
        }
        for (PlanPoint p : c.points)
            b.Add(p);
    }
    for (const PlanLight& l : map.lights)
        if (l.type != LightType::Directional)
            b.Add(l.position);
    for (const PlanDin& d : map.dins)
        b.Add(d.position);
    for (const PlanEvidence& e : map.evidence)
        b.Add(e.position);
    for (const PlanScent& s : map.scents)
        b.Add(s.position);
    for (const PlanActor& a : map.actors)
        b.Add(a.position);
    for (const PlanPerception& p : map.perceptions)
        b.Add(p.position);
    for (const ActorPath& path : record.paths)
        for (const PathPoint& p : path.points)
            b.Add(p.position);
    if (b.Empty())
        b = {-WORLD_MIN_SIZE / 2, WORLD_MIN_SIZE / 2, -WORLD_MIN_SIZE / 2, WORLD_MIN_SIZE / 2};
    b.minX -= WORLD_PAD;
    b.maxX += WORLD_PAD;
    b.minZ -= WORLD_PAD;
    b.maxZ += WORLD_PAD;
    for (double* lo : {&b.minX, &b.minZ})
    {
        double* hi = lo == &b.minX ? &b.maxX : &b.maxZ;
        if (*hi - *lo < WORLD_MIN_SIZE)
        {
            const double mid = (*hi + *lo) / 2;
            *lo = mid - WORLD_MIN_SIZE / 2;
            *hi = mid + WORLD_MIN_SIZE / 2;
        }
    }
    return b;
}

enum class Swatch
{
    Ground,
    Solid,
    Moving,
    Obstruction,
    Trigger,
    Light,
    Din,
    EvidenceNormal,
    EvidenceTampered,
    EvidenceNoise,
    Scent,
    Noise,
    Path,
    Stage,
    SightPrimary,
    SightPeripheral,
    Heading,
    Note,
};

struct LegendEntry
{
    Swatch swatch;
    std::string text;
    unsigned color = 0;
};

std::vector<LegendEntry> LegendEntries(const RunRecord& record)
{
    const MapSnapshot& map = record.map;
    std::vector<LegendEntry> out;
    const auto any = [](const auto& list, auto pred) { return std::any_of(list.begin(), list.end(), pred); };
    out.push_back({Swatch::Heading, "Map", 0});
    if (any(map.colliders, [](const PlanCollider& c) { return c.ground; }))
        out.push_back({Swatch::Ground, "Floor", 0});
    if (any(map.colliders, [](const PlanCollider& c) { return !c.ground && !c.trigger && !c.obstruction && !c.moving; }))
        out.push_back({Swatch::Solid, "Solid collider", 0});
    if (any(map.colliders, [](const PlanCollider& c) { return c.moving && !c.trigger && !c.obstruction; }))
        out.push_back({Swatch::Moving, "Moving body", 0});
    if (any(map.colliders, [](const PlanCollider& c) { return c.obstruction; }))
        out.push_back({Swatch::Obstruction, "Obstruction (dampens senses)", 0});
    if (any(map.colliders, [](const PlanCollider& c) { return c.trigger && !c.obstruction; }))
        out.push_back({Swatch::Trigger, "Trigger", 0});
    if (!map.lights.empty())
        out.push_back({Swatch::Light, "Light and its reach", 0});
    if (!map.dins.empty())
        out.push_back({Swatch::Din, "Din radius (drowns noises)", 0});
    if (any(map.evidence, [](const PlanEvidence& e) { return !e.tampered; }))
        out.push_back({Swatch::EvidenceNormal, "Evidence, untouched", 0});
    if (any(map.evidence, [](const PlanEvidence& e) { return e.tampered; }))
        out.push_back({Swatch::EvidenceTampered, "Evidence, tampered", 0});
    if (any(map.evidence, [](const PlanEvidence& e) { return e.noiseRadius > 0.0f; }))
        out.push_back({Swatch::EvidenceNoise, "Reach of tampered evidence's sound", 0});
    if (!map.scents.empty())
        out.push_back({Swatch::Scent, "Scent trail (fades with age)", 0});
    if (!map.noises.empty())
        out.push_back({Swatch::Noise, "Noise of the last " + Short(MapSnapshot::NOISE_WINDOW) + " s", 0});
    bool pathHeading = false;
    for (const ActorPath& path : record.paths)
    {
        if (path.points.size() < 2)
            continue;
        if (!pathHeading)
        {
            out.push_back({Swatch::Heading, "Paths (a dot every " + Short(PATH_DOT_EVERY) + " s)", 0});
            pathHeading = true;
        }
        out.push_back({Swatch::Path, path.name, TargetColor(record, path.name)});
    }
    if (!map.perceptions.empty())
    {
        out.push_back({Swatch::Heading, "Perceptions, by highest awareness", 0});
        for (int i = 0; i < 4; ++i)
            out.push_back({Swatch::Stage, STAGE_NAME[i], PictureColors::STAGE[i]});
        if (any(map.perceptions, [](const PlanPerception& p) { return p.hasSight; }))
        {
            out.push_back({Swatch::SightPrimary, "Primary vision", 0});
            out.push_back({Swatch::SightPeripheral, "Peripheral vision", 0});
        }
    }
    out.push_back({Swatch::Heading, "At this moment", 0});
    out.push_back({Swatch::Note, "Ambient light " + Short(map.ambientLight), 0});
    out.push_back({Swatch::Note, "Global din " + Short(map.globalDin), 0});
    return out;
}

class PictureDrawer
{
public:
    PictureDrawer(const RunRecord& record, const PictureLayout& layout, cairo_t* cr)
        : m_Record(record), m_Map(record.map), m_Layout(layout), m_P(cr)
    {
    }

    void Draw()
    {
        cairo_t* cr = m_P.Cr();
        m_P.FillRect(0, 0, m_Layout.width, m_Layout.height, 0xffffff);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        DrawTitle();
        DrawMap();
        DrawLegend();
        DrawChart();
    }

private:
    double X(float x) const { return m_Layout.MapX(x); }
    double Y(float z) const { return m_Layout.MapY(z); }
    double X(PlanPoint p) const { return m_Layout.MapX(p.x); }
    double Y(PlanPoint p) const { return m_Layout.MapY(p.z); }

    void DrawTitle()
    {
        m_P.Font(24, true);
        std::string title = m_Record.levelName + "  at t = " + Format(m_Map.time, 2) + " s";
        m_P.Text(MARGIN, 38, title, TEXT);
        m_P.Font(13.5);
        std::string sub = "The level from above at " + Format(m_Map.time, 2) + " s of a " + Short(m_Record.endTime) +
                          " s run (x to the right, z up); below, every perception's awareness over the whole run.";
        m_P.Text(MARGIN, 62, sub, MUTED);
    }

    void PolygonPath(const std::vector<PlanPoint>& points)
    {
        cairo_t* cr = m_P.Cr();
        cairo_new_path(cr);
        for (std::size_t i = 0; i < points.size(); ++i)
        {
            if (i == 0)
                cairo_move_to(cr, X(points[i]), Y(points[i]));
            else
                cairo_line_to(cr, X(points[i]), Y(points[i]));
        }
        cairo_close_path(cr);
    }

    // A wedge around the plan heading (degrees from +z towards +x) of half angle `half`.
    void WedgePath(PlanPoint apex, float heading, float half, float radius)
    {
        cairo_t* cr = m_P.Cr();
        const double cx = X(apex), cy = Y(apex), r = radius * m_Layout.scale;
        cairo_new_path(cr);
        if (half >= 179.9f)
        {
            m_P.Circle(cx, cy, r);
            return;
        }
        // A plan angle h points to (sin h, cos h) in the world, (sin h, -cos h) on the page; cairo
        // angles run clockwise from +x on the page, so h maps to h - 90 degrees.
        const double DEG = std::numbers::pi / 180.0;
        const double a0 = (heading - half - 90.0) * DEG, a1 = (heading + half - 90.0) * DEG;
        cairo_move_to(cr, cx, cy);
        cairo_arc(cr, cx, cy, r, a0, a1);
        cairo_close_path(cr);
    }

    void ColliderPath(const PlanCollider& c)
    {
        if (c.shape == PlanCollider::Shape::Circle)
        {
            cairo_new_path(m_P.Cr());
            m_P.Circle(X(c.center), Y(c.center), c.radius * m_Layout.scale);
        }
        else if (c.shape == PlanCollider::Shape::Outline)
        {
            PolygonPath(c.points);
        }
        else
        {
            cairo_t* cr = m_P.Cr();
            cairo_new_path(cr);
            for (std::size_t i = 0; i + 2 < c.points.size(); i += 3)
            {
                cairo_move_to(cr, X(c.points[i]), Y(c.points[i]));
                cairo_line_to(cr, X(c.points[i + 1]), Y(c.points[i + 1]));
                cairo_line_to(cr, X(c.points[i + 2]), Y(c.points[i + 2]));
                cairo_close_path(cr);
            }
        }
    }

    Box ColliderBox(const PlanCollider& c) const
    {
        if (c.shape == PlanCollider::Shape::Circle)
        {
            const double r = c.radius * m_Layout.scale;
            return {X(c.center) - r, Y(c.center) - r, X(c.center) + r, Y(c.center) + r};
        }
        Box b{INFINITY, INFINITY, -INFINITY, -INFINITY};
        for (PlanPoint p : c.points)
        {
            b.x0 = std::min(b.x0, X(p));
            b.x1 = std::max(b.x1, X(p));
            b.y0 = std::min(b.y0, Y(p));
            b.y1 = std::max(b.y1, Y(p));
        }
        return b;
    }

    void DrawCollider(const PlanCollider& c)
    {
        cairo_t* cr = m_P.Cr();
        ColliderPath(c);
        m_P.NoDash();
        if (c.ground)
            m_P.FillStroke(GROUND_FILL, 1.0, GROUND_EDGE, 1.0, 1.0);
        else if (c.obstruction)
        {
            if (c.trigger)
                m_P.Dash(5, 3);
            m_P.FillStroke(OBSTRUCTION, 0.45, OBSTRUCTION, 1.0, 1.6);
        }
        else if (c.trigger)
        {
            m_P.Dash(5, 3);
            m_P.FillStroke(TRIGGER, 0.10, TRIGGER, 0.9, 1.4);
        }
        else if (c.moving)
            m_P.FillStroke(MOVING_FILL, 1.0, SOLID_EDGE, 1.0, 1.0);
        else
            m_P.FillStroke(SOLID_FILL, 1.0, SOLID_EDGE, 1.0, 1.0);
        m_P.NoDash();
        cairo_new_path(cr);
    }

    void DrawLightReach(const PlanLight& l)
    {
        cairo_t* cr = m_P.Cr();
        const double alpha = l.forSenses ? 1.0 : 0.5;
        const double cx = X(l.position), cy = Y(l.position);
        if (l.type == LightType::Spot && l.reach.size() >= 3)
            PolygonPath(l.reach);
        else if (l.type == LightType::Point && l.range > 0.0f)
        {
            cairo_new_path(cr);
            m_P.Circle(cx, cy, l.range * m_Layout.scale);
        }
        else
            return;
        // Brightest under the light, fading to its edge.
        double reach = l.type == LightType::Point ? l.range * m_Layout.scale : 0.0;
        for (PlanPoint p : l.reach)
            reach = std::max(reach, std::hypot(X(p) - cx, Y(p) - cy));
        cairo_pattern_t* glow = cairo_pattern_create_radial(cx, cy, 0.0, cx, cy, std::max(reach, 1.0));
        const Rgb c = FromHex(PictureColors::LIGHT);
        cairo_pattern_add_color_stop_rgba(glow, 0.0, 1.0, 1.0, 0.94, 0.95 * alpha);
        cairo_pattern_add_color_stop_rgba(glow, 1.0, c.r, c.g, c.b, 0.75 * alpha);
        cairo_set_source(cr, glow);
        cairo_fill_preserve(cr);
        cairo_pattern_destroy(glow);
        m_P.Dash(l.forSenses ? 2.0 : 6.0, 3.0);
        m_P.Color(LIGHT_EDGE, 0.9);
        m_P.Width(1.3);
        cairo_stroke(cr);
        m_P.NoDash();
    }

    void DrawLightSymbol(const PlanLight& l, LabelPlacer& labels)
    {
        cairo_t* cr = m_P.Cr();
        double cx = X(l.position), cy = Y(l.position);
        if (l.type == LightType::Directional)
        {
            // The sun stands inside the map's top-right corner when its object is off the map.
            if (cx < m_Layout.mapLeft + 20 || cx > m_Layout.mapLeft + m_Layout.mapWidth - 20 || cy < m_Layout.mapTop + 20 ||
                cy > m_Layout.mapTop + m_Layout.mapHeight - 20)
            {
                cx = m_Layout.mapLeft + m_Layout.mapWidth - 28;
                cy = m_Layout.mapTop + 28 + 30.0 * m_Suns++;
            }
            m_P.Color(LIGHT_EDGE);
            m_P.Width(1.8);
            for (int i = 0; i < 8; ++i)
            {
                const double a = i * std::numbers::pi / 4;
                m_P.Line(cx + 9 * std::cos(a), cy + 9 * std::sin(a), cx + 14 * std::cos(a), cy + 14 * std::sin(a));
            }
            cairo_new_path(cr);
            m_P.Circle(cx, cy, 6.5);
            m_P.FillStroke(SYMBOL_LIGHT, 1.0, LIGHT_EDGE, 1.0, 1.5);
            const double len = std::hypot(l.direction.x, l.direction.z);
            if (len > 0.05)
            {
                // Where it shines to, in plan.
                const double dx = l.direction.x / len, dy = -l.direction.z / len;
                m_P.Color(LIGHT_EDGE);
                m_P.Width(2);
                m_P.Line(cx + dx * 16, cy + dy * 16, cx + dx * 30, cy + dy * 30);
            }
            labels.Reserve({cx - 15, cy - 15, cx + 15, cy + 15});
            labels.PlaceAround(m_P, l.name, cx, cy, 15, true);
            return;
        }
        cairo_new_path(cr);
        m_P.Circle(cx, cy, 6);
        m_P.FillStroke(SYMBOL_LIGHT, 1.0, LIGHT_EDGE, 1.0, 1.5);
        cairo_new_path(cr);
        m_P.Circle(cx, cy, 2);
        m_P.Color(LIGHT_EDGE);
        cairo_fill(cr);
        labels.Reserve({cx - 7, cy - 7, cx + 7, cy + 7});
        labels.PlaceAround(m_P, l.name, cx, cy, 7, true);
    }

    void DrawDin(const PlanDin& d)
    {
        cairo_t* cr = m_P.Cr();
        const double cx = X(d.position), cy = Y(d.position);
        cairo_new_path(cr);
        m_P.Circle(cx, cy, d.radius * m_Layout.scale);
        m_P.Dash(7, 4);
        m_P.FillStroke(DIN, 0.07, DIN, 0.8, 1.6);
        m_P.NoDash();
    }

    void DrawDinSymbol(const PlanDin& d, LabelPlacer& labels)
    {
        cairo_t* cr = m_P.Cr();
        const double cx = X(d.position), cy = Y(d.position);
        cairo_new_path(cr);
        m_P.Circle(cx, cy, 5);
        m_P.FillStroke(DIN, 1.0, 0xffffff, 1.0, 1.5);
        labels.Reserve({cx - 6, cy - 6, cx + 6, cy + 6});
        labels.PlaceAround(m_P, d.name, cx, cy, 6, false);
    }

    void DrawSight(const PlanPerception& p)
    {
        if (!p.hasSight)
            return;
        const unsigned color = PictureColors::STAGE[StageIndex(p.highest)];
        const PlanSight& s = p.sight;
        if (s.outerRadius > s.primaryRadius || s.outerHalfAngle > s.primaryHalfAngle)
        {
            WedgePath(s.eye, s.heading, s.outerHalfAngle, s.outerRadius);
            m_P.Dash(5, 3);
            m_P.FillStroke(color, 0.10, color, 0.9, 1.4);
            m_P.NoDash();
        }
        if (s.primaryRadius > 0.0f && s.primaryHalfAngle > 0.0f)
        {
            WedgePath(s.eye, s.heading, s.primaryHalfAngle, s.primaryRadius);
            m_P.FillStroke(color, 0.22, color, 1.0, 2.0);
        }
    }

    void DrawNoise(const PlanNoise& n)
    {
        const double age = std::clamp((m_Map.time - n.time) / MapSnapshot::NOISE_WINDOW, 0.0, 1.0);
        cairo_new_path(m_P.Cr());
        m_P.Circle(X(n.position), Y(n.position), n.radius * m_Layout.scale);
        m_P.Color(NOISE, 0.15 + 0.75 * (1.0 - age));
        m_P.Width(1.0 + 2.0 * std::clamp(static_cast<double>(n.intensity), 0.0, 1.0));
        cairo_stroke(m_P.Cr());
    }

    void DrawPath(const ActorPath& path)
    {
        cairo_t* cr = m_P.Cr();
        const unsigned color = TargetColor(m_Record, path.name);
        std::size_t count = 0;
        while (count < path.points.size() && path.points[count].time <= m_Map.time + 1e-9)
            ++count;
        if (count < 2)
            return;
        cairo_new_path(cr);
        for (std::size_t i = 0; i < count; ++i)
        {
            const PlanPoint p = path.points[i].position;
            if (i == 0)
                cairo_move_to(cr, X(p), Y(p));
            else
                cairo_line_to(cr, X(p), Y(p));
        }
        m_P.Color(color, 0.85);
        m_P.Width(path.isPlayer ? 3.0 : 2.4);
        cairo_stroke(cr);
        // Where the walk began, and a dot every few seconds.
        const PlanPoint start = path.points[0].position;
        m_P.Rect(X(start) - 4, Y(start) - 4, 8, 8);
        m_P.FillStroke(0xffffff, 1.0, color, 1.0, 1.8);
        double next = PATH_DOT_EVERY;
        for (std::size_t i = 1; i < count; ++i)
        {
            if (path.points[i].time + 1e-9 < next)
                continue;
            cairo_new_path(cr);
            m_P.Circle(X(path.points[i].position), Y(path.points[i].position), 3.2);
            m_P.Color(color);
            cairo_fill(cr);
            while (next <= path.points[i].time + 1e-9)
                next += PATH_DOT_EVERY;
        }
    }

    void DrawScents()
    {
        cairo_t* cr = m_P.Cr();
        for (const PlanScent& s : m_Map.scents)
        {
            if (s.next < 0)
                continue;
            const PlanScent& n = m_Map.scents[static_cast<std::size_t>(s.next)];
            m_P.Color(SCENT, 0.2 + 0.6 * (1.0 - s.ratio));
            m_P.Width(2.0);
            m_P.Dash(3, 3);
            m_P.Line(X(s.position), Y(s.position), X(n.position), Y(n.position));
            m_P.NoDash();
        }
        for (const PlanScent& s : m_Map.scents)
        {
            cairo_new_path(cr);
            m_P.Circle(X(s.position), Y(s.position), 4.5);
            m_P.Color(SCENT, 0.15 + 0.85 * (1.0 - s.ratio));
            cairo_fill(cr);
        }
    }

    void DrawEvidence(const PlanEvidence& e, LabelPlacer& labels)
    {
        cairo_t* cr = m_P.Cr();
        const double cx = X(e.position), cy = Y(e.position), r = 9.0;
        cairo_new_path(cr);
        cairo_move_to(cr, cx, cy - r);
        cairo_line_to(cr, cx + r, cy);
        cairo_line_to(cr, cx, cy + r);
        cairo_line_to(cr, cx - r, cy);
        cairo_close_path(cr);
        m_P.FillStroke(e.tampered ? PictureColors::EVIDENCE_TAMPERED : PictureColors::EVIDENCE_NORMAL, 1.0, 0xffffff, 1.0, 2.0);
        labels.Reserve({cx - r - 1, cy - r - 1, cx + r + 1, cy + r + 1});
        labels.PlaceAround(m_P, e.name, cx, cy, r, true);
    }

    // A body with a nose towards where it faces.
    void DrawBody(PlanPoint at, PlanPoint facing, double radius, unsigned fill, unsigned edge)
    {
        cairo_t* cr = m_P.Cr();
        const double cx = X(at), cy = Y(at);
        if (facing.x != 0.0f || facing.z != 0.0f)
        {
            const double dx = facing.x, dy = -facing.z;
            cairo_new_path(cr);
            cairo_move_to(cr, cx + dx * (radius + 7), cy + dy * (radius + 7));
            cairo_line_to(cr, cx - dy * radius * 0.8, cy + dx * radius * 0.8);
            cairo_line_to(cr, cx + dy * radius * 0.8, cy - dx * radius * 0.8);
            cairo_close_path(cr);
            m_P.FillStroke(edge, 1.0, edge, 1.0, 1.0);
        }
        cairo_new_path(cr);
        m_P.Circle(cx, cy, radius);
        m_P.FillStroke(fill, 1.0, edge, 1.0, 2.0);
    }

    void DrawMap()
    {
        cairo_t* cr = m_P.Cr();
        const PictureLayout& L = m_Layout;
        cairo_save(cr);
        m_P.Rect(L.mapLeft, L.mapTop, L.mapWidth, L.mapHeight);
        cairo_clip(cr);
        m_P.FillRect(L.mapLeft, L.mapTop, L.mapWidth, L.mapHeight, PictureColors::MAP_BACKGROUND);

        LabelPlacer labels({L.mapLeft + 2, L.mapTop + 2, L.mapLeft + L.mapWidth - 2, L.mapTop + L.mapHeight - 2});
        m_P.Font(LABEL_FONT);

        for (const PlanCollider& c : m_Map.colliders)
            if (c.ground)
                DrawCollider(c);
        for (const PlanLight& l : m_Map.lights)
            DrawLightReach(l);
        for (const PlanDin& d : m_Map.dins)
            DrawDin(d);
        for (const PlanPerception& p : m_Map.perceptions)
            DrawSight(p);
        // Triggers under obstructions under solids.
        for (int pass = 0; pass < 3; ++pass)
            for (const PlanCollider& c : m_Map.colliders)
                if (!c.ground && (pass == 0 ? c.trigger && !c.obstruction : pass == 1 ? c.obstruction : !c.trigger && !c.obstruction))
                    DrawCollider(c);
        for (const PlanNoise& n : m_Map.noises)
            DrawNoise(n);
        for (const PlanEvidence& e : m_Map.evidence)
        {
            if (e.noiseRadius <= 0.0f)
                continue;
            cairo_new_path(cr);
            m_P.Circle(X(e.position), Y(e.position), e.noiseRadius * L.scale);
            m_P.Color(NOISE, 0.8);
            m_P.Width(1.6);
            m_P.Dash(2, 3);
            cairo_stroke(cr);
            m_P.NoDash();
        }
        // The player's walk on top: followers tread the same ground.
        for (int pass = 0; pass < 2; ++pass)
            for (const ActorPath& path : m_Record.paths)
                if (path.isPlayer == (pass == 1))
                    DrawPath(path);
        DrawScents();

        // The scale bar and the axes are fixed furniture: labels keep off them.
        const Box scaleBox = DrawScaleBar();
        labels.Reserve(scaleBox);
        labels.Reserve(DrawAxes());

        // Markers first reserve their places, so that no label covers any of them.
        for (const PlanPerception& p : m_Map.perceptions)
            labels.Reserve({X(p.position) - 17, Y(p.position) - 17, X(p.position) + 17, Y(p.position) + 17});
        for (const PlanActor& a : m_Map.actors)
            if (!a.perceives)
                labels.Reserve({X(a.position) - 15, Y(a.position) - 15, X(a.position) + 15, Y(a.position) + 15});
        for (const PlanEvidence& e : m_Map.evidence)
            labels.Reserve({X(e.position) - 10, Y(e.position) - 10, X(e.position) + 10, Y(e.position) + 10});

        for (const PlanEvidence& e : m_Map.evidence)
            DrawEvidence(e, labels);
        for (const PlanActor& a : m_Map.actors)
            if (!a.perceives)
                DrawBody(a.position, a.facing, 7.5, a.isPlayer ? PictureColors::PLAYER : TargetColor(m_Record, a.name), 0x1b1e21);
        for (const PlanPerception& p : m_Map.perceptions)
            DrawBody(p.position, p.facing, 9.0, PictureColors::STAGE[StageIndex(p.highest)], 0x1b1e21);

        // Names, most important first.
        for (const PlanPerception& p : m_Map.perceptions)
            labels.PlaceAround(m_P, p.name, X(p.position), Y(p.position), 16, true);
        for (const PlanActor& a : m_Map.actors)
            if (!a.perceives)
                labels.PlaceAround(m_P, a.name, X(a.position), Y(a.position), 14, true);
        for (const PlanLight& l : m_Map.lights)
            DrawLightSymbol(l, labels);
        for (const PlanDin& d : m_Map.dins)
            DrawDinSymbol(d, labels);
        for (int pass = 0; pass < 4; ++pass)
        {
            for (const PlanCollider& c : m_Map.colliders)
            {
                const int rank = c.ground ? 3 : c.trigger && !c.obstruction ? 2 : c.obstruction ? 1 : 0;
                if (rank == pass && !c.moving)
                    labels.PlaceOnShape(m_P, c.name, ColliderBox(c), X(c.center), Y(c.center), rank == 0);
            }
        }
        // One label per kind of noise, on the newest ring: at its top, bottom or sides, inside the map.
        for (auto it = m_Map.noises.rbegin(); it != m_Map.noises.rend(); ++it)
        {
            if (it->tag.empty())
                continue;
            const std::string text = "noise: " + it->tag;
            const double w = m_P.TextWidth(text), h = LABEL_FONT + 3.0, r = it->radius * L.scale;
            const double cx = X(it->position), cy = Y(it->position);
            labels.PlaceAt(m_P, text,
                           {{cx - w / 2, cy - r - h - 2, cx + w / 2, cy - r - 2},
                            {cx - w / 2, cy + r + 2, cx + w / 2, cy + r + 2 + h},
                            {cx + r + 4, cy - h / 2, cx + r + 4 + w, cy + h / 2},
                            {cx - r - 4 - w, cy - h / 2, cx - r - 4, cy + h / 2},
                            {cx - w / 2, cy - r + 2, cx + w / 2, cy - r + 2 + h},
                            {cx - w / 2, cy + r - 2 - h, cx + w / 2, cy + r - 2},
                            {cx + r - 4 - w, cy - h / 2, cx + r - 4, cy + h / 2},
                            {cx - r + 4, cy - h / 2, cx - r + 4 + w, cy + h / 2}});
        }
        labels.Draw(m_P);
        cairo_restore(cr);

        m_P.Rect(L.mapLeft, L.mapTop, L.mapWidth, L.mapHeight);
        m_P.Color(0x868e96);
        m_P.Width(1.0);
        cairo_stroke(cr);
    }

    Box DrawScaleBar()
    {
        const PictureLayout& L = m_Layout;
        // About a sixth of the map, rounded to 1, 2 or 5 of a power of ten.
        double units = NiceStep(L.mapWidth / L.scale / 6.0, 1.0);
        if (units * L.scale > L.mapWidth * 0.3)
            units /= 2;
        const double len = units * L.scale;
        m_P.Font(12);
        const std::string text = Short(units) + (units == 1.0 ? " unit" : " units");
        const double w = std::max(len, m_P.TextWidth(text)) + 20;
        const double x = L.mapLeft + 12, y = L.mapTop + L.mapHeight - 44;
        const Box box{x, y, x + w, y + 34};
        m_P.Rect(box.x0, box.y0, w, 34);
        m_P.Color(0xffffff, 0.85);
        cairo_fill(m_P.Cr());
        m_P.Color(TEXT);
        m_P.Width(2);
        cairo_set_line_cap(m_P.Cr(), CAIRO_LINE_CAP_BUTT);
        m_P.Line(x + 10, y + 26, x + 10 + len, y + 26);
        m_P.Line(x + 10, y + 21, x + 10, y + 30);
        m_P.Line(x + 10 + len, y + 21, x + 10 + len, y + 30);
        cairo_set_line_cap(m_P.Cr(), CAIRO_LINE_CAP_ROUND);
        m_P.Text(x + 10, y + 15, text, TEXT);
        m_P.Font(LABEL_FONT);
        return box;
    }

    Box DrawAxes()
    {
        const PictureLayout& L = m_Layout;
        const double x = L.mapLeft + L.mapWidth - 58, y = L.mapTop + L.mapHeight - 16;
        m_P.Color(TEXT);
        m_P.Width(1.6);
        m_P.Line(x, y, x + 30, y);
        m_P.Line(x + 30, y, x + 25, y - 4);
        m_P.Line(x + 30, y, x + 25, y + 4);
        m_P.Line(x, y, x, y - 30);
        m_P.Line(x, y - 30, x - 4, y - 25);
        m_P.Line(x, y - 30, x + 4, y - 25);
        m_P.Font(12);
        m_P.Text(x + 34, y + 4, "x", TEXT, true);
        m_P.Text(x - 4, y - 34, "z", TEXT, true);
        m_P.Font(LABEL_FONT);
        return {x - 8, y - 48, x + 44, y + 8};
    }

    void DrawSwatch(const LegendEntry& e, double x, double y)
    {
        cairo_t* cr = m_P.Cr();
        const double w = 26, h = 14, cx = x + w / 2, cy = y + h / 2;
        cairo_new_path(cr);
        switch (e.swatch)
        {
        case Swatch::Ground:
            m_P.Rect(x, y, w, h);
            m_P.FillStroke(GROUND_FILL, 1.0, GROUND_EDGE, 1.0, 1.0);
            break;
        case Swatch::Solid:
            m_P.Rect(x, y, w, h);
            m_P.FillStroke(SOLID_FILL, 1.0, SOLID_EDGE, 1.0, 1.0);
            break;
        case Swatch::Moving:
            m_P.Rect(x, y, w, h);
            m_P.FillStroke(MOVING_FILL, 1.0, SOLID_EDGE, 1.0, 1.0);
            break;
        case Swatch::Obstruction:
            m_P.Rect(x, y, w, h);
            m_P.FillStroke(OBSTRUCTION, 0.45, OBSTRUCTION, 1.0, 1.6);
            break;
        case Swatch::Trigger:
            m_P.Rect(x, y, w, h);
            m_P.Dash(5, 3);
            m_P.FillStroke(TRIGGER, 0.10, TRIGGER, 0.9, 1.4);
            m_P.NoDash();
            break;
        case Swatch::Light:
            m_P.Rect(x, y, w, h);
            m_P.Dash(2, 3);
            m_P.FillStroke(PictureColors::LIGHT, 1.0, LIGHT_EDGE, 0.9, 1.3);
            m_P.NoDash();
            cairo_new_path(cr);
            m_P.Circle(cx, cy, 4.5);
            m_P.FillStroke(SYMBOL_LIGHT, 1.0, LIGHT_EDGE, 1.0, 1.3);
            break;
        case Swatch::Din:
            m_P.Rect(x, y, w, h);
            m_P.Dash(5, 3);
            m_P.FillStroke(DIN, 0.07, DIN, 0.8, 1.6);
            m_P.NoDash();
            cairo_new_path(cr);
            m_P.Circle(cx, cy, 3.5);
            m_P.Color(DIN);
            cairo_fill(cr);
            break;
        case Swatch::EvidenceNormal:
        case Swatch::EvidenceTampered:
            cairo_move_to(cr, cx, cy - 8);
            cairo_line_to(cr, cx + 8, cy);
            cairo_line_to(cr, cx, cy + 8);
            cairo_line_to(cr, cx - 8, cy);
            cairo_close_path(cr);
            m_P.FillStroke(e.swatch == Swatch::EvidenceTampered ? PictureColors::EVIDENCE_TAMPERED : PictureColors::EVIDENCE_NORMAL, 1.0,
                           0xffffff, 1.0, 1.5);
            break;
        case Swatch::EvidenceNoise:
            m_P.Circle(cx, cy, 7);
            m_P.Color(NOISE, 0.8);
            m_P.Width(1.6);
            m_P.Dash(2, 3);
            cairo_stroke(cr);
            m_P.NoDash();
            break;
        case Swatch::Scent:
            m_P.Color(SCENT, 0.7);
            m_P.Width(2);
            m_P.Dash(3, 3);
            m_P.Line(x + 3, cy, x + w - 3, cy);
            m_P.NoDash();
            for (int i = 0; i < 3; ++i)
            {
                cairo_new_path(cr);
                m_P.Circle(x + 3 + i * 10, cy, 4);
                m_P.Color(SCENT, 0.25 + 0.375 * i);
                cairo_fill(cr);
            }
            break;
        case Swatch::Noise:
            for (double r : {3.0, 6.5})
            {
                cairo_new_path(cr);
                m_P.Circle(cx, cy, r);
                m_P.Color(NOISE, r < 4 ? 0.9 : 0.5);
                m_P.Width(1.8);
                cairo_stroke(cr);
            }
            break;
        case Swatch::Path:
            m_P.Color(e.color, 0.85);
            m_P.Width(3);
            m_P.Line(x, cy, x + w, cy);
            cairo_new_path(cr);
            m_P.Circle(cx, cy, 3.2);
            m_P.Color(e.color);
            cairo_fill(cr);
            break;
        case Swatch::Stage:
            m_P.Circle(cx, cy, 7);
            m_P.FillStroke(e.color, 1.0, 0x1b1e21, 1.0, 2.0);
            break;
        case Swatch::SightPrimary:
            cairo_move_to(cr, x, cy);
            cairo_arc(cr, x, cy, w, -0.45, 0.45);
            cairo_close_path(cr);
            m_P.FillStroke(PictureColors::STAGE[0], 0.22, PictureColors::STAGE[0], 1.0, 2.0);
            break;
        case Swatch::SightPeripheral:
            cairo_move_to(cr, x, cy);
            cairo_arc(cr, x, cy, w, -0.45, 0.45);
            cairo_close_path(cr);
            m_P.Dash(5, 3);
            m_P.FillStroke(PictureColors::STAGE[0], 0.10, PictureColors::STAGE[0], 0.9, 1.4);
            m_P.NoDash();
            break;
        case Swatch::Heading:
        case Swatch::Note:
            break;
        }
        cairo_new_path(cr);
    }

    void DrawLegend()
    {
        double y = m_Layout.legendTop;
        const double x = m_Layout.legendLeft;
        bool first = true;
        for (const LegendEntry& e : LegendEntries(m_Record))
        {
            if (e.swatch == Swatch::Heading)
            {
                if (!first)
                    y += 8;
                m_P.Font(14, true);
                m_P.Text(x, y + 14, e.text, TEXT);
            }
            else if (e.swatch == Swatch::Note)
            {
                m_P.Font(13);
                m_P.Text(x, y + 13, e.text, TEXT);
            }
            else
            {
                DrawSwatch(e, x, y + 2);
                m_P.Font(13);
                m_P.Text(x + 36, y + 13, e.text, TEXT);
            }
            first = false;
            y += LEGEND_ROW;
        }
    }

    // The moments one sense reported, merged into bars where they follow closely.
    void DrawMarks(std::size_t lane, const PerceptionHistory& history)
    {
        const PictureLayout& L = m_Layout;
        for (int k = 0; k < SENSE_KIND_COUNT; ++k)
        {
            std::vector<double> times;
            for (const SenseMark& m : history.marks)
                if (static_cast<int>(m.kind) == k)
                    times.push_back(m.time);
            std::sort(times.begin(), times.end());
            const double cy = L.MarkRowY(lane, static_cast<SenseKind>(k));
            m_P.Color(SENSE_COLOR[k]);
            for (std::size_t i = 0; i < times.size();)
            {
                std::size_t j = i;
                while (j + 1 < times.size() && times[j + 1] - times[j] <= MARK_MERGE)
                    ++j;
                const double x0 = L.ChartX(times[i]) - 1.25, x1 = std::max(L.ChartX(times[j]) + 1.25, x0 + 2.5);
                m_P.Rect(x0, cy - L.markRowHeight * 0.38, x1 - x0, L.markRowHeight * 0.76);
                cairo_fill(m_P.Cr());
                i = j + 1;
            }
        }
    }

    void DrawLane(std::size_t lane, const PerceptionHistory& history, double tickStep)
    {
        cairo_t* cr = m_P.Cr();
        const PictureLayout& L = m_Layout;
        const double top = L.LaneTop(lane), left = L.plotLeft, right = L.plotRight, width = right - left;
        // The stage bands.
        const double bounds[5] = {0.0, AWARE_STAGE_SUSPICIOUS, AWARE_STAGE_ALERT, AWARE_STAGE_AWARE, 1.0};
        for (int i = 0; i < 4; ++i)
        {
            const double y0 = L.ChartY(lane, bounds[i + 1]), y1 = L.ChartY(lane, bounds[i]);
            m_P.FillRect(left, y0, width, y1 - y0, BAND_COLOR[i]);
        }
        for (int i = 1; i < 4; ++i)
        {
            m_P.Color(PictureColors::STAGE[i], 0.7);
            m_P.Width(1);
            m_P.Dash(4, 3);
            m_P.Line(left, L.ChartY(lane, bounds[i]), right, L.ChartY(lane, bounds[i]));
        }
        m_P.NoDash();
        // Time grid and the rows of marks.
        for (int k = 0; k < SENSE_KIND_COUNT; ++k)
        {
            const double cy = L.MarkRowY(lane, static_cast<SenseKind>(k));
            m_P.FillRect(left, cy - L.markRowHeight / 2, width, L.markRowHeight, k % 2 == 0 ? 0xf1f3f5 : 0xf8f9fa);
            m_P.Font(11);
            m_P.TextRight(left - 6, cy + 4, SENSE_NAME[k], SENSE_COLOR[k]);
        }
        m_P.Color(0x000000, 0.08);
        m_P.Width(1);
        const double rowsBottom = L.MarkRowY(lane, SenseKind::Feel) + L.markRowHeight / 2;
        for (double t = tickStep; t < L.endTime - 1e-9; t += tickStep)
            m_P.Line(L.ChartX(t), top, L.ChartX(t), rowsBottom);
        // The frame and its scale.
        m_P.Rect(left, top, width, L.plotHeight);
        m_P.Color(0xadb5bd);
        m_P.Width(1);
        cairo_stroke(cr);
        m_P.Font(10);
        for (double level : {0.0, 0.5, 1.0})
            m_P.TextRight(left - 6, L.ChartY(lane, level) + 3.5, Short(level), MUTED);
        m_P.Font(10);
        for (double t = 0.0; t <= L.endTime + 1e-9; t += tickStep)
        {
            const std::string text = Short(t) + (t == 0.0 ? " s" : "");
            m_P.TextCentered(std::clamp(L.ChartX(t), left + 8, right - 8), rowsBottom + 13, text, MUTED);
        }

        // The map's moment, under the lines and marks.
        if (m_Map.time < L.endTime - 1e-6)
        {
            const double x = L.ChartX(m_Map.time);
            m_P.Color(TEXT, 0.75);
            m_P.Width(1.4);
            m_P.Dash(5, 3);
            m_P.Line(x, top - 4, x, rowsBottom);
            m_P.NoDash();
            if (lane == 0)
            {
                m_P.Font(10.5, true);
                m_P.TextCentered(x, top - 7, "map", TEXT, true);
            }
        }

        // The levels, one line per target, broken where it was not tracked.
        cairo_save(cr);
        m_P.Rect(left, top - 2, width, L.plotHeight + 4);
        cairo_clip(cr);
        for (const AwarenessSeries& series : history.series)
        {
            cairo_new_path(cr);
            bool drawing = false;
            for (const AwarenessSample& s : series.samples)
            {
                if (s.level == AwarenessSeries::GAP)
                {
                    drawing = false;
                    continue;
                }
                const double x = L.ChartX(s.time), y = L.ChartY(lane, s.level);
                if (drawing)
                    cairo_line_to(cr, x, y);
                else
                    cairo_move_to(cr, x, y);
                drawing = true;
            }
            m_P.Color(TargetColor(m_Record, series.target));
            m_P.Width(2.4);
            cairo_stroke(cr);
        }
        cairo_restore(cr);
        DrawMarks(lane, history);


        // The name column: the perception and a key of its targets.
        m_P.Font(15, true);
        double y = top + 14;
        m_P.Text(MARGIN, y, history.name, TEXT);
        m_P.Font(12);
        if (history.series.empty())
        {
            y += 19;
            m_P.Text(MARGIN, y, "tracks nothing", MUTED);
        }
        std::size_t shown = 0;
        for (const AwarenessSeries& series : history.series)
        {
            y += 19;
            if (shown == 4 && history.series.size() > 5)
            {
                m_P.Text(MARGIN, y, "and " + std::to_string(history.series.size() - shown) + " more", MUTED);
                break;
            }
            m_P.Color(TargetColor(m_Record, series.target));
            m_P.Width(3);
            m_P.Line(MARGIN, y - 4, MARGIN + 18, y - 4);
            m_P.Text(MARGIN + 24, y, series.target, TEXT);
            ++shown;
        }
    }

    void DrawChart()
    {
        const PictureLayout& L = m_Layout;
        m_P.Font(18, true);
        m_P.Text(MARGIN, L.chartTop + 20, "Awareness of each tracked target, 0 to " + Short(L.endTime) + " s", TEXT);
        // The key of bands and marks.
        double x = MARGIN;
        const double y = L.chartTop + 44;
        m_P.Font(12);
        m_P.Text(x, y, "Stages:", MUTED);
        x += m_P.TextWidth("Stages:") + 8;
        const char* bandText[4] = {"None (to 0.05)", "Suspicious (to 0.5)", "Alert (to 0.95)", "Aware"};
        for (int i = 0; i < 4; ++i)
        {
            m_P.Rect(x, y - 11, 16, 14);
            m_P.FillStroke(BAND_COLOR[i], 1.0, PictureColors::STAGE[i], 1.0, 1.0);
            m_P.Text(x + 21, y, bandText[i], TEXT);
            x += 21 + m_P.TextWidth(bandText[i]) + 16;
        }
        x += 18;
        m_P.Text(x, y, "Senses reported:", MUTED);
        x += m_P.TextWidth("Senses reported:") + 8;
        for (int k = 0; k < SENSE_KIND_COUNT; ++k)
        {
            m_P.FillRect(x, y - 10, 5, 11, SENSE_COLOR[k]);
            m_P.Text(x + 10, y, SENSE_NAME[k], TEXT);
            x += 10 + m_P.TextWidth(SENSE_NAME[k]) + 14;
        }

        if (m_Record.perceptions.empty())
        {
            m_P.Font(14);
            m_P.Text(MARGIN, L.firstLaneTop + 20, "No perceptions in this level.", MUTED);
            return;
        }
        const double tickStep = NiceStep(L.endTime, 14.0);
        for (std::size_t lane = 0; lane < L.laneCount; ++lane)
            DrawLane(lane, m_Record.perceptions[L.lanes[lane]], tickStep);
        if (L.hiddenLanes > 0)
        {
            m_P.Font(13);
            m_P.Text(MARGIN, L.LaneTop(L.laneCount) + 4,
                     "and " + std::to_string(L.hiddenLanes) + " more perceptions, not charted", MUTED);
        }
    }

    const RunRecord& m_Record;
    const MapSnapshot& m_Map;
    const PictureLayout& m_Layout;
    Painter m_P;
    int m_Suns = 0;
};

cairo_status_t AppendToVector(void* closure, const unsigned char* data, unsigned int length)
{
    auto* out = static_cast<std::vector<unsigned char>*>(closure);
    out->insert(out->end(), data, data + length);
    return CAIRO_STATUS_SUCCESS;
}

// Draws into a new surface; null with *error set when cairo cannot.
cairo_surface_t* Render(const RunRecord& record, std::string* error)
{
    const PictureLayout layout = LayoutPicture(record);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, layout.width, layout.height);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS)
    {
        *error = std::string("cannot make the picture: ") + cairo_status_to_string(cairo_surface_status(surface));
        cairo_surface_destroy(surface);
        return nullptr;
    }
    cairo_t* cr = cairo_create(surface);
    PictureDrawer(record, layout, cr).Draw();
    const cairo_status_t status = cairo_status(cr);
    cairo_destroy(cr);
    if (status != CAIRO_STATUS_SUCCESS)
    {
        *error = std::string("drawing the picture failed: ") + cairo_status_to_string(status);
        cairo_surface_destroy(surface);
        return nullptr;
    }
    cairo_surface_flush(surface);
    return surface;
}
} // namespace

unsigned TargetColor(const RunRecord& record, const std::string& name)
{
    std::vector<std::string> order;
    const auto add = [&](const std::string& n, bool isPlayer) {
        if (!isPlayer && std::find(order.begin(), order.end(), n) == order.end())
            order.push_back(n);
    };
    for (const ActorPath& path : record.paths)
    {
        if (path.name == name && path.isPlayer)
            return PictureColors::PLAYER;
        add(path.name, path.isPlayer);
    }
    for (const PlanActor& actor : record.map.actors)
        if (actor.name == name && actor.isPlayer)
            return PictureColors::PLAYER;
    for (const PerceptionHistory& history : record.perceptions)
        for (const AwarenessSeries& series : history.series)
            add(series.target, false);
    const auto it = std::find(order.begin(), order.end(), name);
    const std::size_t index = it == order.end() ? order.size() : static_cast<std::size_t>(it - order.begin());
    return PALETTE[index % std::size(PALETTE)];
}

PictureLayout LayoutPicture(const RunRecord& record)
{
    PictureLayout L;
    const WorldBounds b = MapBounds(record);
    const double worldWidth = b.maxX - b.minX, worldHeight = b.maxZ - b.minZ;
    L.scale = std::min(MAP_MAX / worldWidth, MAP_MAX / worldHeight);
    L.mapWidth = std::round(worldWidth * L.scale);
    L.mapHeight = std::round(worldHeight * L.scale);
    L.mapLeft = MARGIN;
    L.mapTop = TITLE_HEIGHT + 8;
    L.worldLeft = b.minX;
    L.worldTop = b.maxZ;
    L.legendLeft = MARGIN + MAP_MAX + LEGEND_GAP;
    L.legendTop = L.mapTop;
    const double legendHeight = static_cast<double>(LegendEntries(record).size()) * LEGEND_ROW + 40.0;
    const double mapBottom = L.mapTop + std::max(L.mapHeight, legendHeight);

    L.chartTop = mapBottom + 36;
    L.plotLeft = MARGIN + NAME_COLUMN;
    L.plotRight = L.width - MARGIN - 16;
    L.firstLaneTop = L.chartTop + CHART_HEADING + 12;
    L.laneHeight = L.plotHeight + 6.0 + L.markRowHeight * SENSE_KIND_COUNT + LANE_GAP;
    for (std::size_t i = 0; i < record.perceptions.size(); ++i)
        L.lanes.push_back(i);
    if (L.lanes.size() > PictureLayout::MAX_LANES)
    {
        const auto active = [&](std::size_t i) {
            const PerceptionHistory& p = record.perceptions[i];
            if (!p.marks.empty())
                return true;
            for (const AwarenessSeries& s : p.series)
                for (const AwarenessSample& sample : s.samples)
                    if (sample.level > 0.0f)
                        return true;
            return false;
        };
        std::stable_partition(L.lanes.begin(), L.lanes.end(), active);
        L.lanes.resize(PictureLayout::MAX_LANES);
    }
    L.laneCount = L.lanes.size();
    L.hiddenLanes = record.perceptions.size() - L.laneCount;
    L.endTime = record.endTime > 0.0 ? record.endTime : 1.0;
    double bottom = L.laneCount == 0 ? L.firstLaneTop + 40 : L.LaneTop(L.laneCount);
    if (L.hiddenLanes > 0)
        bottom += 24;
    L.height = static_cast<int>(std::ceil(bottom + MARGIN));
    return L;
}

std::string EncodePicture(const RunRecord& record, std::vector<unsigned char>& png)
{
    std::string error;
    cairo_surface_t* surface = Render(record, &error);
    if (surface == nullptr)
        return error;
    png.clear();
    const cairo_status_t status = cairo_surface_write_to_png_stream(surface, AppendToVector, &png);
    cairo_surface_destroy(surface);
    if (status != CAIRO_STATUS_SUCCESS)
        return std::string("encoding the picture failed: ") + cairo_status_to_string(status);
    return {};
}

std::string WritePicture(const RunRecord& record, const std::string& path)
{
    std::string error;
    cairo_surface_t* surface = Render(record, &error);
    if (surface == nullptr)
        return error;
    const cairo_status_t status = cairo_surface_write_to_png(surface, path.c_str());
    cairo_surface_destroy(surface);
    if (status != CAIRO_STATUS_SUCCESS)
        return "cannot write the picture '" + path + "': " + cairo_status_to_string(status);
    return {};
}

} // namespace vigil::cli
