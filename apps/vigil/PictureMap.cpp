/*
 * Draws one moment of a recorded run as a plan seen from above: world x runs right and world z
 * runs up the page. DrawMap leads. It clips to the map's frame, paints areas such as ground, light
 * and sight first, then shapes, walks, rays and markers, and ends with the text. Helpers turn plan
 * points into page pixels, build a path and hand it to the Painter. Names are not drawn where they
 * arise but are given to a LabelPlacer, which keeps what it has accepted until the end, so the
 * order in which names are offered decides who gets the room. The cairo context's dash and font
 * are shared by the helpers, which put them back after changing them.
 */
#include "apps/vigil/PictureDrawing.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <tuple>
#include <vector>

namespace vigil::cli::picture
{

namespace
{
// The map: the level from above at the snapshot's moment, with its labels.
class MapDrawer
{
public:
    MapDrawer(const RunRecord& record, const PictureLayout& layout, Painter& painter)
        : m_Record(record), m_Map(record.map), m_Layout(layout), m_P(painter)
    {
    }

    void Draw() { DrawMap(); }

private:
    double X(float x) const { return m_Layout.MapX(x); }
    double Y(float z) const { return m_Layout.MapY(z); }
    double X(PlanPoint p) const { return m_Layout.MapX(p.x); }
    double Y(PlanPoint p) const { return m_Layout.MapY(p.z); }
    // Used where several plan points go into one path; the overloads of X and Y above keep page
    // coordinates in double, as cairo takes them.
    clip::Point Page(PlanPoint p) const { return {X(p), Y(p)}; }

    // Things of inactive objects are drawn whole and then laid on the map translucent, so they read as
    // there but switched off; their labels stay legible.
    template <typename Draw>
    void Faded(bool inactive, Draw&& draw)
    {
        if (!inactive)
        {
            draw();
            return;
        }
        cairo_t* cr = m_P.Cr();
        // The group collects fill, edge and overlapping parts opaque on a layer of its own, so the
        // alpha is applied once to the finished thing and nothing shows through itself. Pushing a
        // group also saves the drawing state and popping restores it, so a colour or width set by
        // draw() does not leak out. Names offered to the LabelPlacer inside draw() are merely
        // stored and so miss the fading.
        cairo_push_group(cr);
        draw();
        cairo_pop_group_to_source(cr);
        cairo_paint_with_alpha(cr, PictureColors::INACTIVE_ALPHA);
        // The current path is not part of the state that popping a group restores, so what draw()
        // left of it is cleared here before the next shape starts.
        cairo_new_path(cr);
    }

    bool PolygonPath(const std::vector<PlanPoint>& points)
    {
        // Starts a fresh path, so the result tells whether this polygon alone left something to
        // draw after being cut to the view. DrawLightReach relies on that to stop early.
        cairo_new_path(m_P.Cr());
        std::vector<clip::Point> page;
        page.reserve(points.size());
        for (PlanPoint p : points)
            page.push_back(Page(p));
        return m_P.Polygon(page);
    }

    // A wedge around the plan heading (degrees from +z towards +x) of half angle `half`.
    void WedgePath(PlanPoint apex, float heading, float half, float radius)
    {
        const double cx = X(apex), cy = Y(apex), r = radius * m_Layout.scale;
        cairo_new_path(m_P.Cr());
        // A sector this wide would close through its centre and show a seam from there to the rim,
        // so a full circle stands in for it.
        if (half >= 179.9f)
        {
            m_P.Circle(cx, cy, r);
            return;
        }
        // A plan angle h points to (sin h, cos h) in the world, (sin h, -cos h) on the page; cairo
        // angles run clockwise from +x on the page, so h maps to h - 90 degrees.
        const double DEG = std::numbers::pi / 180.0;
        // Heading 0 with half angle 30 gives -120 to -60 degrees, centred on straight up the page;
        // heading 90 gives -30 to 30, centred on the right.
        m_P.Sector(cx, cy, r, (heading - half - 90.0) * DEG, (heading + half - 90.0) * DEG);
    }

    // Leaves the shape as the current path for the caller to paint. Points that are neither circle
    // nor outline are read as separate triangles, three at a time, and a remainder of one or two
    // is ignored: 7 points make 2 triangles. The test is i + 2 < size, since size - 2 would wrap
    // around for an empty list. The triangles share one path and so are painted in one go.
    void ColliderPath(const PlanCollider& c)
    {
        cairo_new_path(m_P.Cr());
        if (c.shape == PlanCollider::Shape::Circle)
            m_P.Circle(X(c.center), Y(c.center), c.radius * m_Layout.scale);
        else if (c.shape == PlanCollider::Shape::Outline)
            PolygonPath(c.points);
        else
            for (std::size_t i = 0; i + 2 < c.points.size(); i += 3)
                m_P.Polygon({Page(c.points[i]), Page(c.points[i + 1]), Page(c.points[i + 2])});
    }

    Box ColliderBox(const PlanCollider& c) const
    {
        if (c.shape == PlanCollider::Shape::Circle)
        {
            const double r = c.radius * m_Layout.scale;
            return {X(c.center) - r, Y(c.center) - r, X(c.center) + r, Y(c.center) + r};
        }
        // Starts inside out so that the first point sets all four sides. With no points it stays
        // infinite, its middle comes out as NaN, and PlaceOnShape then finds no position inside
        // the map, so such a collider gets no name.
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
        // The order of these tests is the precedence: ground beats the other flags, and an
        // obstruction that is also a trigger keeps the obstruction's colours and takes just the
        // dashes. The passes and the label ranks in DrawMap sort by the same flags and have to
        // agree with it.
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
        // Dashes stay set in the context until cleared, so without this the next outline would
        // inherit them.
        m_P.NoDash();
        cairo_new_path(cr);
    }

    void DrawLightReach(const PlanLight& l)
    {
        cairo_t* cr = m_P.Cr();
        const double alpha = l.forSenses ? 1.0 : 0.5;
        const double cx = X(l.position), cy = Y(l.position);
        bool shown = false;
        if (l.type == LightType::Spot && l.reach.size() >= 3)
            shown = PolygonPath(l.reach);
        else if (l.type == LightType::Point && l.range > 0.0f)
        {
            cairo_new_path(cr);
            shown = m_P.Circle(cx, cy, l.range * m_Layout.scale);
        }
        // Reached by directional lights, by spots with fewer than three points, by point lights
        // without range and by shapes wholly outside the view. None of them leaves a path to fill.
        if (!shown)
            return;
        // Brightest under the light, fading to its edge.
        double reach = l.type == LightType::Point ? l.range * m_Layout.scale : 0.0;
        // Finds the distance in pixels from the light to the farthest corner of its outline, so
        // that the gradient ends where the lit shape does.
        for (PlanPoint p : l.reach)
            reach = std::max(reach, std::hypot(X(p) - cx, Y(p) - cy));
        const Rgb c = FromHex(PictureColors::LIGHT);
        // A gradient is used up to MAX_GLOW pixels; beyond that one flat colour replaces it.
        if (reach <= MAX_GLOW && std::isfinite(cx) && std::isfinite(cy))
        {
            cairo_pattern_t* glow = cairo_pattern_create_radial(cx, cy, 0.0, cx, cy, std::max(reach, 1.0));
            cairo_pattern_add_color_stop_rgba(glow, 0.0, 1.0, 1.0, 0.94, 0.95 * alpha);
            cairo_pattern_add_color_stop_rgba(glow, 1.0, c.r, c.g, c.b, 0.75 * alpha);
            cairo_set_source(cr, glow);
            // The path is kept after filling because the dashed edge below strokes the same one.
            // The context holds its own reference to the pattern, so ours can be dropped at once.
            cairo_fill_preserve(cr);
            cairo_pattern_destroy(glow);
        }
        else
        {
            // Over the few pixels seen of so wide a glow it hardly changes: its colour at the view's middle.
            const Box v = m_P.Visible();
            // f is how far the middle of the view lies from the light towards the edge, 0 to 1,
            // and colour and alpha are mixed between the gradient's two end stops by it. At three
            // quarters of the way f is 0.75 and the alpha 0.95 - 0.20 * 0.75 = 0.80, halved for a
            // light that is not for the senses. An infinite reach counts as 0, the centre colour.
            const double f = std::isfinite(reach) ? std::clamp(std::hypot((v.x0 + v.x1) / 2 - cx, (v.y0 + v.y1) / 2 - cy) / reach, 0.0, 1.0) : 0.0;
            cairo_set_source_rgba(cr, 1.0 + (c.r - 1.0) * f, 1.0 + (c.g - 1.0) * f, 0.94 + (c.b - 0.94) * f,
                                  (0.95 + (0.75 - 0.95) * f) * alpha);
            cairo_fill_preserve(cr);
        }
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
                // Suns moved to the corner stack downwards, 30 pixels apart: 28, 58 and 88 below
                // the map's top. The counter rises just for those, so a sun standing on the map
                // leaves no gap.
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
            // A light shining almost straight down has no direction worth showing in plan, and
            // dividing by its tiny length would blow up noise or divide by zero. It gets the sun
            // without the arrow.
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

    // The area alone, painted early so that shapes and markers cover it. DrawDinSymbol adds the
    // centre and the name once the bodies are drawn.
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
        // Not mandatory, so the name is dropped when no free place is left around the symbol.
        labels.PlaceAround(m_P, d.name, cx, cy, 6, false);
    }

    void DrawSight(const PlanPerception& p)
    {
        if (!p.hasSight)
            return;
        const unsigned color = PictureColors::STAGE[StageIndex(p.highest)];
        const PlanSight& s = p.sight;
        // The outer wedge is drawn when it goes beyond the primary one in radius or in angle. The
        // primary wedge then lies over it, and where both cover the ground the fills add up to 1 -
        // 0.90 * 0.78, about 0.30.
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
        // Age runs from 0 for a noise made just now to 1 at the end of the window, and is clamped
        // at both ends. The ring's alpha falls from 0.90 through 0.525 at half the window to 0.15,
        // and its width grows from 1 to 3 pixels with the intensity.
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
        // Counting stops at the first point after the moment, so the points must be in order of
        // time. The small tolerance keeps a point recorded exactly at the moment despite rounding.
        // With fewer than two points nothing is drawn, not even the start square.
        while (count < path.points.size() && path.points[count].time <= m_Map.time + 1e-9)
            ++count;
        if (count < 2)
            return;
        cairo_new_path(cr);
        std::vector<clip::Point> line;
        line.reserve(count);
        for (std::size_t i = 0; i < count; ++i)
            line.push_back(Page(path.points[i].position));
        m_P.Polyline(line);
        m_P.Color(color, 0.85);
        m_P.Width(path.isPlayer ? 3.0 : 2.4);
        cairo_stroke(cr);
        // Where the walk began, and a dot every few seconds.
        const PlanPoint start = path.points[0].position;
        m_P.Rect(X(start) - 4, Y(start) - 4, 8, 8);
        m_P.FillStroke(0xffffff, 1.0, color, 1.0, 1.8);
        // A dot goes on the first recorded point at or after each due time, not on an interpolated
        // place. With an interval of 5 and points at 4, 6 and 17, the dots fall on 6 and 17.
        double next = PATH_DOT_EVERY;
        for (std::size_t i = 1; i < count; ++i)
        {
            if (path.points[i].time + 1e-9 < next)
                continue;
            cairo_new_path(cr);
            m_P.Circle(X(path.points[i].position), Y(path.points[i].position), 3.2);
            m_P.Color(color);
            cairo_fill(cr);
            // Skips the due times a long gap has passed over, so one point gets one dot: after the
            // point at 17, next moves from 10 to 20.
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
            // next is an index into this same list, and a negative one marks a scent with no
            // successor. A list that is filtered or reordered must have its indices rewritten.
            const PlanScent& n = m_Map.scents[static_cast<std::size_t>(s.next)];
            m_P.Color(SCENT, 0.2 + 0.6 * (1.0 - s.ratio));
            m_P.Width(2.0);
            m_P.Dash(3, 3);
            m_P.Line(X(s.position), Y(s.position), X(n.position), Y(n.position));
            m_P.NoDash();
        }
        // A second loop, so that the dots cover the ends of the dashed links. They fade as the
        // ratio grows, from alpha 1.0 at 0 to 0.15 at 1.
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
        m_P.Polygon({{cx, cy - r}, {cx + r, cy}, {cx, cy + r}, {cx - r, cy}});
        m_P.FillStroke(e.tampered ? PictureColors::EVIDENCE_TAMPERED : PictureColors::EVIDENCE_NORMAL, 1.0, 0xffffff, 1.0, 2.0);
        labels.Reserve({cx - r - 1, cy - r - 1, cx + r + 1, cy + r + 1});
        labels.PlaceAround(m_P, e.name, cx, cy, r, true);
    }

    // The main camera's view at the moment, as a wedge of its horizontal field of view.
    void DrawCameraView()
    {
        if (!m_Map.hasCamera)
            return;
        const PlanCamera& c = m_Map.camera;
        // The cap is in plan units, before scaling, and keeps a camera with a very long reach from
        // tinting the whole map.
        const float reach = std::min(c.reach, static_cast<float>(CAMERA_MAX_REACH));
        if (reach > 0.0f && c.halfAngle > 0.0f)
        {
            WedgePath(c.position, c.heading, c.halfAngle, reach);
            m_P.FillStroke(CAMERA_VIEW, 0.10, CAMERA_VIEW, 0.8, 1.3);
        }
        cairo_new_path(m_P.Cr());
    }

    void DrawCameraSymbol(LabelPlacer& labels)
    {
        if (!m_Map.hasCamera)
            return;
        const double cx = X(m_Map.camera.position), cy = Y(m_Map.camera.position);
        cairo_new_path(m_P.Cr());
        m_P.Circle(cx, cy, 5);
        m_P.FillStroke(CAMERA_VIEW, 1.0, 0xffffff, 1.0, 1.5);
        labels.Reserve({cx - 6, cy - 6, cx + 6, cy + 6});
        labels.PlaceAround(m_P, m_Map.camera.name, cx, cy, 6, false);
    }

    // The rays that found something up to the moment, each once however often it was cast.
    void DrawRays()
    {
        cairo_t* cr = m_P.Cr();
        std::vector<std::tuple<long, long, long, long, unsigned>> drawn;
        std::vector<const PlanRay*> rays;
        for (const PlanRay& ray : m_Record.rays)
        {
            // Stopping here instead of skipping relies on the rays being recorded in order of
            // time.
            if (ray.time > m_Map.time + 1e-9)
                break;
            // Two casts count as the same when both ends round to the same pixels and the colour
            // matches: ends at 100.2 and 100.4 merge, 100.4 and 100.6 do not. The search is
            // linear, so its cost grows with the number of different rays.
            const auto k = std::make_tuple(std::lround(X(ray.from)), std::lround(Y(ray.from)), std::lround(X(ray.to)),
                                           std::lround(Y(ray.to)), RayKindOf(ray.node).color);
            if (std::find(drawn.begin(), drawn.end(), k) != drawn.end())
                continue;
            drawn.push_back(k);
            rays.push_back(&ray);
        }
        for (const PlanRay* ray : rays)
        {
            m_P.Color(RayKindOf(ray->node).color, 0.55);
            m_P.Width(1.4);
            m_P.Line(X(ray->from), Y(ray->from), X(ray->to), Y(ray->to));
        }
        // The end dots come after the lines, so that no ray runs across another's hit.
        for (const PlanRay* ray : rays)
        {
            cairo_new_path(cr);
            m_P.Circle(X(ray->to), Y(ray->to), 3.5);
            m_P.FillStroke(RayKindOf(ray->node).color, 1.0, 0xffffff, 1.0, 1.2);
        }
        cairo_new_path(cr);
    }

    // A body with a nose towards where it faces.
    void DrawBody(PlanPoint at, PlanPoint facing, double radius, unsigned fill, unsigned edge)
    {
        cairo_t* cr = m_P.Cr();
        const double cx = X(at), cy = Y(at);
        // A zero facing means no direction is known, and the body stays a plain circle. Otherwise
        // the facing is used at the length it has: with length 1, radius 9 and facing +x, the tip
        // lies 16 pixels right of the centre and the base corners 7.2 above and below it. The
        // circle drawn afterwards hides the base.
        if (facing.x != 0.0f || facing.z != 0.0f)
        {
            const double dx = facing.x, dy = -facing.z;
            cairo_new_path(cr);
            m_P.Polygon({{cx + dx * (radius + 7), cy + dy * (radius + 7)},
                         {cx - dy * radius * 0.8, cy + dx * radius * 0.8},
                         {cx + dy * radius * 0.8, cy - dx * radius * 0.8}});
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
        // The painter's view is not part of cairo's state, so it is kept by hand here and put back
        // after cairo_restore. The clip cuts pixels exactly at the frame, while the view cuts
        // shapes a little outside it, so that their cut edges stay out of sight.
        const Box page = m_P.Visible();
        m_P.SetView({L.mapLeft, L.mapTop, L.mapLeft + L.mapWidth, L.mapTop + L.mapHeight});
        m_P.FillRect(L.mapLeft, L.mapTop, L.mapWidth, L.mapHeight, PictureColors::MAP_BACKGROUND);

        LabelPlacer labels({L.mapLeft + 2, L.mapTop + 2, L.mapLeft + L.mapWidth - 2, L.mapTop + L.mapHeight - 2});
        // Names are measured in the current font when they are placed and drawn in it at the end.
        // DrawScaleBar and DrawAxes switch to another size and must therefore return to this one.
        m_P.Font(LABEL_FONT);

        for (const PlanCollider& c : m_Map.colliders)
            if (c.ground)
                Faded(c.inactive, [&] { DrawCollider(c); });
        for (const PlanLight& l : m_Map.lights)
            Faded(l.inactive, [&] { DrawLightReach(l); });
        for (const PlanDin& d : m_Map.dins)
            Faded(d.inactive, [&] { DrawDin(d); });
        for (const PlanPerception& p : m_Map.perceptions)
            DrawSight(p);
        DrawCameraView();
        // Triggers under obstructions under solids.
        for (int pass = 0; pass < 3; ++pass)
            for (const PlanCollider& c : m_Map.colliders)
                if (!c.ground && (pass == 0 ? c.trigger && !c.obstruction : pass == 1 ? c.obstruction : !c.trigger && !c.obstruction))
                    Faded(c.inactive, [&] { DrawCollider(c); });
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
        DrawRays();

        // The scale bar and the axes are fixed furniture: labels keep off them.
        const Box scaleBox = DrawScaleBar();
        labels.Reserve(scaleBox);
        labels.Reserve(DrawAxes());

        // Markers first reserve their places, so that no label covers any of them.
        for (const PlanPerception& p : m_Map.perceptions)
            labels.Reserve({X(p.position) - 17, Y(p.position) - 17, X(p.position) + 17, Y(p.position) + 17});
        // Actors that perceive are left to the perceptions list, here and below, so they are not
        // drawn or named twice. The reserved boxes follow DrawBody: radius 9 and a nose of 7 fit
        // in 17 pixels, radius 7.5 and the nose in 15. Change these sizes together.
        for (const PlanActor& a : m_Map.actors)
            if (!a.perceives)
                labels.Reserve({X(a.position) - 15, Y(a.position) - 15, X(a.position) + 15, Y(a.position) + 15});
        for (const PlanEvidence& e : m_Map.evidence)
            labels.Reserve({X(e.position) - 10, Y(e.position) - 10, X(e.position) + 10, Y(e.position) + 10});

        // Evidence offers its names while being drawn, ahead of the bodies' names further down,
        // and so has first choice of the free places.
        for (const PlanEvidence& e : m_Map.evidence)
            Faded(e.inactive, [&] { DrawEvidence(e, labels); });
        for (const PlanActor& a : m_Map.actors)
            if (!a.perceives)
                Faded(a.inactive, [&] {
                    DrawBody(a.position, a.facing, 7.5, a.isPlayer ? PictureColors::PLAYER : TargetColor(m_Record, a.name), 0x1b1e21);
                });
        for (const PlanPerception& p : m_Map.perceptions)
            Faded(p.inactive,
                  [&] { DrawBody(p.position, p.facing, 9.0, PictureColors::STAGE[StageIndex(p.highest)], 0x1b1e21); });

        DrawCameraSymbol(labels);

        // Names, most important first.
        for (const PlanPerception& p : m_Map.perceptions)
            labels.PlaceAround(m_P, p.name, X(p.position), Y(p.position), 16, true);
        // The placer ignores a text it has already accepted, so an object that appears in several
        // lists is named by the first one that finds room for it.
        for (const PlanActor& a : m_Map.actors)
            if (!a.perceives)
                labels.PlaceAround(m_P, a.name, X(a.position), Y(a.position), 14, true);
        for (const PlanLight& l : m_Map.lights)
            Faded(l.inactive, [&] { DrawLightSymbol(l, labels); });
        for (const PlanDin& d : m_Map.dins)
            Faded(d.inactive, [&] { DrawDinSymbol(d, labels); });
        for (int pass = 0; pass < 4; ++pass)
        {
            for (const PlanCollider& c : m_Map.colliders)
            {
                // Ranks are the order of naming: solids, obstructions, triggers, then ground. A
                // trigger that is also an obstruction ranks as 1, in line with its colours. Moving
                // colliders are not named here, and solids alone may carry white text inside.
                const int rank = c.ground ? 3 : c.trigger && !c.obstruction ? 2 : c.obstruction ? 1 : 0;
                if (rank == pass && !c.moving)
                    labels.PlaceOnShape(m_P, c.name, ColliderBox(c), X(c.center), Y(c.center), rank == 0);
            }
        }
        // One label per kind of noise, on the newest ring: at its top, bottom or sides, inside the map.
        for (auto it = m_Map.noises.rbegin(); it != m_Map.noises.rend(); ++it)
        {
            const double r = it->radius * L.scale, cx = X(it->position), cy = Y(it->position);
            // Going backwards makes the newest ring claim its kind's label, provided noises are
            // stored oldest first. Rings without a tag, or whose rim is out of view, leave the
            // label to an older one.
            if (it->tag.empty() || !clip::RimInView(m_P.View(), {cx, cy}, r))
                continue;
            const std::string text = "noise: " + it->tag;
            const double w = m_P.TextWidth(text), h = LABEL_FONT + 3.0;
            // Four places outside the rim come first, then four just inside it. For cy 200, r 50
            // and h 15.5 the first box spans 132.5 to 148, above the rim at 150, and the fifth 152
            // to 167.5, below it. If none is free this ring stays unnamed.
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
        m_P.SetView(page);

        // The frame is stroked after the clip is lifted, since the clip would cut off the outer
        // half of its line.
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
        // Rounding can make the bar too long for a narrow map. With 600 pixels at 200 per unit, a
        // step of 1 would take 200 pixels, over the limit of 180, so it becomes 0.5 and 100
        // pixels.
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
        // Flat ends make the bar exactly len long; round ones would add a pixel on both sides at
        // this width. Round caps are then set outright, not restored to an earlier value, and the
        // axes are drawn with them.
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
        // Covers the arrows and both letters, so the caller can keep names off them.
        return {x - 8, y - 48, x + 44, y + 8};
    }

    // These are references, so the record, layout and painter must outlive the drawer; m_Map
    // points into the same record.
    const RunRecord& m_Record;
    const MapSnapshot& m_Map;
    const PictureLayout& m_Layout;
    Painter& m_P;
    int m_Suns = 0;
};
} // namespace

// A new drawer for each call starts the count of moved suns at zero, so one picture does not shift
// the suns of the next.
void DrawMap(const RunRecord& record, const PictureLayout& layout, Painter& painter) { MapDrawer(record, layout, painter).Draw(); }

} // namespace vigil::cli::picture
