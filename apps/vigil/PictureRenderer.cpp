/*
 * Turns a finished run record into a PNG. EncodePicture has Render compute a PictureLayout from
 * the record, create a cairo surface of that size, paint it and hand it back; the PNG bytes then
 * go into the caller's vector. WritePicture puts those bytes in a file. The layout is fixed before
 * any drawing because the page height depends on the legend, the lanes and the ads. Errors travel
 * up as text, where an empty string means success.
 */
#include "apps/vigil/PictureRenderer.h"

#include "apps/vigil/OutputFile.h"
#include "apps/vigil/PictureDrawing.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

namespace vigil::cli
{

namespace
{
using namespace picture;

// Starts inverted, with the minimum at +infinity and the maximum at -infinity, so the first point
// added sets all four sides and Empty() holds until then.
struct WorldBounds
{
    double minX = INFINITY, maxX = -INFINITY, minZ = INFINITY, maxZ = -INFINITY;
    void Add(double x, double z)
    {
        // One infinite coordinate would make the extent infinite and the map's scale 0.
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
        // Two opposite corners of the enclosing square are enough: centre (3, 1) with radius 2
        // gives x 1..5 and z -1..3.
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
    // Must come before the padding: infinite bounds would stay infinite however much is added.
    if (b.Empty())
        b = {-WORLD_MIN_SIZE / 2, WORLD_MIN_SIZE / 2, -WORLD_MIN_SIZE / 2, WORLD_MIN_SIZE / 2};
    b.minX -= WORLD_PAD;
    b.maxX += WORLD_PAD;
    b.minZ -= WORLD_PAD;
    b.maxZ += WORLD_PAD;
    // Takes each axis in turn; the address in lo tells which maximum belongs to it. A short axis
    // grows about its middle, so 2..4 stays centred on 3. This also keeps LayoutPicture from
    // dividing by a zero extent when everything lies on one point or line.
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

void DrawTitle(const RunRecord& record, Painter& p)
{
    const MapSnapshot& map = record.map;
    p.Font(24, true);
    std::string title = record.levelName + "  at t = " + Format(map.time, 2) + " s";
    p.Text(MARGIN, 38, title, TEXT);
    p.Font(13.5);
    std::string sub = "The level from above at " + Format(map.time, 2) + " s of a " + Short(record.endTime) +
                      " s run (x to the right, z up); below, every perception's awareness over the whole run" +
                      (record.ads.empty() ? "." : ", and the ads of each format.");
    p.Text(MARGIN, 62, sub, MUTED);
}

void Draw(const RunRecord& record, const PictureLayout& layout, cairo_t* cr)
{
    Painter p(cr);
    // A new RGB24 surface is black, so the white page has to be painted before everything else.
    p.FillRect(0, 0, layout.width, layout.height, 0xffffff);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    DrawTitle(record, p);
    DrawMap(record, layout, p);
    DrawLegend(record, layout, p);
    DrawChart(record, layout, p);
    if (!record.ads.empty())
        DrawAdLanes(record, layout, p);
}

// Cairo calls this repeatedly with successive pieces of the PNG, so each piece is appended to the
// vector behind closure.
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
    // Cairo returns an error surface rather than null, so the status has to be asked for.
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS)
    {
        *error = std::string("cannot make the picture: ") + cairo_status_to_string(cairo_surface_status(surface));
        cairo_surface_destroy(surface);
        return nullptr;
    }
    cairo_t* cr = cairo_create(surface);
    Draw(record, layout, cr);
    // A cairo context keeps its first error and ignores later drawing, so one check after all the
    // drawing is enough. It must be read before the context is destroyed.
    const cairo_status_t status = cairo_status(cr);
    cairo_destroy(cr);
    if (status != CAIRO_STATUS_SUCCESS)
    {
        *error = std::string("drawing the picture failed: ") + cairo_status_to_string(status);
        cairo_surface_destroy(surface);
        return nullptr;
    }
    // The caller now owns the surface and must destroy it.
    cairo_surface_flush(surface);
    return surface;
}
} // namespace

// A name's colour is its place among the distinct names, paths first, then chart targets. With
// non-player paths Bob and Cat and series for Bob and Dog, Bob gets 0, Cat 1 and Dog 2, wrapping
// round when the palette runs out.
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
    // Catches a player who is on the map but has no path.
    for (const PlanActor& actor : record.map.actors)
        if (actor.name == name && actor.isPlayer)
            return PictureColors::PLAYER;
    for (const PerceptionHistory& history : record.perceptions)
        for (const AwarenessSeries& series : history.series)
            add(series.target, false);
    const auto it = std::find(order.begin(), order.end(), name);
    // An unlisted name gets the turn after the last listed one.
    const std::size_t index = it == order.end() ? order.size() : static_cast<std::size_t>(it - order.begin());
    return PALETTE[index % std::size(PALETTE)];
}

PictureLayout LayoutPicture(const RunRecord& record)
{
    PictureLayout L;
    const WorldBounds b = MapBounds(record);
    const double worldWidth = b.maxX - b.minX, worldHeight = b.maxZ - b.minZ;
    // The tighter axis decides, so both share one scale and shapes keep their proportions: a 40 by
    // 20 world fills MAP_MAX across and half of it down.
    L.scale = std::min(MAP_MAX / worldWidth, MAP_MAX / worldHeight);
    L.mapWidth = std::round(worldWidth * L.scale);
    L.mapHeight = std::round(worldHeight * L.scale);
    L.mapLeft = MARGIN;
    L.mapTop = TITLE_HEIGHT + 8;
    L.worldLeft = b.minX;
    // Pixels count downwards while z points up, so the largest z sits at the top edge.
    L.worldTop = b.maxZ;
    // Measured from MAP_MAX, not mapWidth, so the legend keeps its column beside a narrow map.
    L.legendLeft = MARGIN + MAP_MAX + LEGEND_GAP;
    L.legendTop = L.mapTop;
    const double legendHeight = static_cast<double>(LegendEntries(record).size()) * LEGEND_ROW + 40.0;
    const double mapBottom = L.mapTop + std::max(L.mapHeight, legendHeight);

    L.chartTop = mapBottom + 36;
    L.plotLeft = MARGIN + NAME_COLUMN;
    L.plotRight = L.width - MARGIN - 16;
    L.firstLaneTop = L.chartTop + CHART_HEADING + 12;
    // The 6.0 is the same gap MarkRowY uses between plot and marks. LaneTop needs this height, so
    // it is set before the bottom is worked out.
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
        // Stable, so the record's order survives within both groups. With 15 perceptions of which
        // only 13 and 14 are active, the lanes are 13, 14, 0..9 and three are hidden.
        std::stable_partition(L.lanes.begin(), L.lanes.end(), active);
        L.lanes.resize(PictureLayout::MAX_LANES);
    }
    L.laneCount = L.lanes.size();
    L.hiddenLanes = record.perceptions.size() - L.laneCount;
    // ChartX divides by this, so a run of no length counts as one second.
    L.endTime = record.endTime > 0.0 ? record.endTime : 1.0;
    // LaneTop of the count is where the next lane would start, hence the end of the last one.
    double bottom = L.laneCount == 0 ? L.firstLaneTop + 40 : L.LaneTop(L.laneCount);
    if (L.hiddenLanes > 0)
        bottom += 24;
    if (!record.ads.empty())
    {
        L.adsTop = bottom + 4;
        L.firstAdLaneTop = L.adsTop + AD_HEADING;
        L.adLaneCount = record.ads.size();
        // Three ad lanes of 18 with gaps of 8 put AdLaneTop(3) 78 below the first; less the
        // trailing gap, the last lane ends at 70.
        bottom = L.AdLaneTop(L.adLaneCount) - L.adLaneGap + 22; // and the time under the last lane
    }
    L.height = static_cast<int>(std::ceil(bottom + MARGIN));
    return L;
}

std::string EncodePicture(const RunRecord& record, std::vector<unsigned char>& png)
{
    std::string error;
    cairo_surface_t* surface = Render(record, &error);
    if (surface == nullptr)
        return error;
    // Cleared only once drawing has succeeded, so a failed Render leaves the caller's bytes alone;
    // a failed encoding may leave part of a PNG.
    png.clear();
    const cairo_status_t status = cairo_surface_write_to_png_stream(surface, AppendToVector, &png);
    cairo_surface_destroy(surface);
    if (status != CAIRO_STATUS_SUCCESS)
        return std::string("encoding the picture failed: ") + cairo_status_to_string(status);
    return {};
}

std::string WritePicture(const RunRecord& record, const std::string& path)
{
    OutputFile file("the picture", path);
    // Opened before drawing, so an output that cannot be opened fails without the work of
    // rendering.
    if (!file.Open())
        return file.Error();
    std::vector<unsigned char> png;
    if (std::string error = EncodePicture(record, png); !error.empty())
        return error;
    file.Write({reinterpret_cast<const char*>(png.data()), png.size()});
    return file.Commit() ? std::string() : file.Error();
}

} // namespace vigil::cli
