/*
 * Builds the picture's legend in two steps: the run record is first turned into an ordered list of
 * entries, then that list is walked from top to bottom and painted. Kinds of object get a row only
 * when the record holds one, so the legend's length varies with the record. An entry carries its
 * swatch, its text and, where the record or a table decides it, a colour; the other swatches take
 * their colours from the shared style constants. Drawing recomputes the list from the same record
 * and starts at the position the layout gives.
 */
#include "apps/vigil/PictureDrawing.h"

#include <cairo.h>

#include <algorithm>

namespace vigil::cli::picture
{

// The order of the pushes is the order of the rows on the page. A record with nothing in it still
// yields four entries: the "Map" heading, the "At this moment" heading and its two notes.
std::vector<LegendEntry> LegendEntries(const RunRecord& record)
{
    const MapSnapshot& map = record.map;
    std::vector<LegendEntry> out;
    // False for an empty list, so an absent kind of object needs no check of its own.
    const auto any = [](const auto& list, auto pred) { return std::any_of(list.begin(), list.end(), pred); };
    out.push_back({Swatch::Heading, "Map", 0});
    if (any(map.colliders, [](const PlanCollider& c) { return c.ground; }))
        out.push_back({Swatch::Ground, "Floor", 0});
    // The tests rank the flags of a collider: obstruction wins over trigger, and trigger over
    // moving, so a moving trigger asks only for the Trigger row. Ground is tested apart from
    // these: a collider both ground and moving asks for Floor and Moving body.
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
    // Generic, so one test serves all six lists. The row comes on top of the object's own: an
    // inactive light asks for both Light and Inactive.
    const auto off = [](const auto& thing) { return thing.inactive; };
    if (any(map.colliders, off) || any(map.lights, off) || any(map.dins, off) || any(map.evidence, off) ||
        any(map.actors, off) || any(map.perceptions, off))
        out.push_back({Swatch::Inactive, "Inactive object (faded)", 0});
    if (map.hasCamera)
        out.push_back({Swatch::CameraView, "Main camera's view", 0});
    // Rows are told apart by their text, not by node: the two camera ray nodes share one text and
    // so make one row. Rays of nodes missing from RAY_KINDS likewise share the OTHER_RAY row. Rows
    // stand in the order their kinds first occur.
    std::vector<std::string> rayTexts;
    for (const PlanRay& ray : record.rays)
    {
        // Rays cast after the map's moment are left out. The slack keeps one cast at that very
        // moment when rounding puts its time a hair later.
        if (ray.time > map.time + 1e-9)
            continue;
        const RayKind& kind = RayKindOf(ray.node);
        if (std::find(rayTexts.begin(), rayTexts.end(), kind.text) == rayTexts.end())
        {
            rayTexts.push_back(kind.text);
            out.push_back({Swatch::Ray, kind.text, kind.color});
        }
    }
    bool pathHeading = false;
    for (const ActorPath& path : record.paths)
    {
        // Fewer than two points make no line to explain.
        if (path.points.size() < 2)
            continue;
        // Pushed with the first path that qualifies, so the heading never stands without a row
        // under it.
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
        // All four stages are listed as a scale, even those no perception reached. The index
        // matches StageIndex, so name and colour must keep the same order.
        for (int i = 0; i < 4; ++i)
            out.push_back({Swatch::Stage, STAGE_NAME[i], PictureColors::STAGE[i]});
        if (any(map.perceptions, [](const PlanPerception& p) { return p.hasSight; }))
        {
            out.push_back({Swatch::SightPrimary, "Primary vision", 0});
            out.push_back({Swatch::SightPeripheral, "Peripheral vision", 0});
        }
    }
    out.push_back({Swatch::Heading, "At this moment", 0});
    // Short rounds to two decimals and drops trailing zeros: 0.5 reads "0.5", and 0.004 reads "0".
    out.push_back({Swatch::Note, "Ambient light " + Short(map.ambientLight), 0});
    out.push_back({Swatch::Note, "Global din " + Short(map.globalDin), 0});
    return out;
}

namespace
{
class LegendDrawer
{
public:
    LegendDrawer(const RunRecord& record, const PictureLayout& layout, Painter& painter)
        : m_Record(record), m_Layout(layout), m_P(painter)
    {
    }

    // Here y is the top of the current row. Each entry takes LEGEND_ROW, and each heading but the
    // first 8 more: from a top of 100, "Map" is at 100, one row under it at 122, and a heading
    // after that at 152. The whole needs 22 pixels per entry plus 8 per later heading.
    void Draw()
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
                // The swatch is 26 wide, so text at x + 36 leaves a gap of 10.
                DrawSwatch(e, x, y + 2);
                m_P.Font(13);
                m_P.Text(x + 36, y + 13, e.text, TEXT);
            }
            first = false;
            y += LEGEND_ROW;
        }
    }

private:
    // Takes the top left corner of a 26 by 14 box. Dashes stay set in cairo until changed, so each
    // case that sets one clears it before leaving.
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
        case Swatch::Inactive:
            m_P.Rect(x, y, w, h);
            m_P.FillStroke(SOLID_FILL, PictureColors::INACTIVE_ALPHA, SOLID_EDGE, PictureColors::INACTIVE_ALPHA, 1.0);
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
            // The dot needs a path of its own, apart from the box behind it.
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
            // A diamond reaching 8 from the centre, one pixel above and below the 14 high box.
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
            // Centres fall at x + 3, x + 13 and x + 23, the ends and middle of the line, with
            // opacities 0.25, 0.625 and 1, showing the fading.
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
                // The inner ring gets 0.9, the outer 0.5.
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
            // Starting at the apex makes cairo_arc join it to the rim with a straight edge;
            // closing the path adds the other. The radius is w, so the wedge spans the swatch's
            // width.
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
        case Swatch::CameraView:
            cairo_move_to(cr, x, cy);
            cairo_arc(cr, x, cy, w, -0.5, 0.5);
            cairo_close_path(cr);
            m_P.FillStroke(CAMERA_VIEW, 0.12, CAMERA_VIEW, 0.9, 1.4);
            cairo_new_path(cr);
            m_P.Circle(x + 3, cy, 3.5);
            m_P.Color(CAMERA_VIEW);
            cairo_fill(cr);
            break;
        case Swatch::Ray:
            m_P.Color(e.color, 0.85);
            m_P.Width(1.6);
            // Stops 4 short of the box so that the end dot, of radius 3.5, fits.
            m_P.Line(x, cy, x + w - 4, cy);
            cairo_new_path(cr);
            m_P.Circle(x + w - 4, cy, 3.5);
            m_P.FillStroke(e.color, 1.0, 0xffffff, 1.0, 1.2);
            break;
        // Draw writes these as text and never passes them here; listing them keeps every Swatch
        // named in the switch.
        case Swatch::Heading:
        case Swatch::Note:
            break;
        }
        // Leaves no path behind for whatever is drawn next.
        cairo_new_path(cr);
    }

    // References only: the drawer must not outlive the arguments. DrawLegend uses it as a
    // temporary within one statement.
    const RunRecord& m_Record;
    const PictureLayout& m_Layout;
    Painter& m_P;
};
} // namespace

void DrawLegend(const RunRecord& record, const PictureLayout& layout, Painter& painter) { LegendDrawer(record, layout, painter).Draw(); }

} // namespace vigil::cli::picture
