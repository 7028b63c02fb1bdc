#pragma once
// The drawing layer of the run pictures: a cairo context with the few moves they need (colours,
// lines, shapes, text), and a placer that keeps map labels from covering one another. Shapes are cut
// to the view (PictureClip.h) before cairo sees them, so any size or position draws quickly; shapes
// that are not finite are left out.
#include "apps/vigil/PictureClip.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <string_view>
#include <vector>

namespace vigil::cli::paint
{

// Font settings shared by the drawing layer and the picture.
inline constexpr const char* FONT = "DejaVu Sans";
inline constexpr double LABEL_FONT = 12.5;
inline constexpr unsigned TEXT = 0x212529, MUTED = 0x6c757d;

// A rectangle in picture pixels.
struct Box
{
    double x0 = 0.0, y0 = 0.0, x1 = 0.0, y1 = 0.0;
    bool Overlaps(const Box& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
    bool Inside(const Box& o) const { return x0 >= o.x0 && y0 >= o.y0 && x1 <= o.x1 && y1 <= o.y1; }
    bool Finite() const { return std::isfinite(x0) && std::isfinite(y0) && std::isfinite(x1) && std::isfinite(y1); }
};

// Pixels the view reaches beyond what is seen: more than half the widest line and its smoothing.
inline constexpr double VIEW_MARGIN = 8.0;

struct Rgb
{
    double r, g, b;
};

inline Rgb FromHex(unsigned hex)
{
    return {((hex >> 16) & 0xff) / 255.0, ((hex >> 8) & 0xff) / 255.0, (hex & 0xff) / 255.0};
}

// A cairo context with the few drawing moves the picture needs.
class Painter
{
public:
    // The view starts as the whole surface.
    explicit Painter(cairo_t* cr) : m_Cr(cr)
    {
        Box all;
        cairo_clip_extents(cr, &all.x0, &all.y0, &all.x1, &all.y1);
        SetView(all);
    }
    cairo_t* Cr() const { return m_Cr; }

    // What can be seen of the page from now on; shapes are cut to it (grown by VIEW_MARGIN).
    void SetView(Box visible)
    {
        m_Visible = visible;
        m_View = {visible.x0 - VIEW_MARGIN, visible.y0 - VIEW_MARGIN, visible.x1 + VIEW_MARGIN, visible.y1 + VIEW_MARGIN};
    }
    Box Visible() const { return m_Visible; }
    const clip::View& View() const { return m_View; }

    void Color(unsigned hex, double alpha = 1.0)
    {
        const Rgb c = FromHex(hex);
        cairo_set_source_rgba(m_Cr, c.r, c.g, c.b, alpha);
    }
    void Width(double w) { cairo_set_line_width(m_Cr, w); }
    void Dash(double on, double off)
    {
        const double d[] = {on, off};
        cairo_set_dash(m_Cr, d, 2, 0.0);
    }
    void NoDash() { cairo_set_dash(m_Cr, nullptr, 0, 0.0); }
    void Rect(double x, double y, double w, double h)
    {
        if (std::isfinite(x) && std::isfinite(y) && std::isfinite(w) && std::isfinite(h))
            cairo_rectangle(m_Cr, x, y, w, h);
    }
    // Adds the circle (or what stands in for it near the view) to the path; false when none of it
    // is near the view.
    bool Circle(double x, double y, double r)
    {
        return AddRound(clip::FitRound(m_View, {x, y}, r, 0.0, 0.0, true), x, y, 0.0, 0.0, true);
    }
    // A closed wedge from the centre, between cairo angles a0 and a1 (radians, a1 > a0).
    bool Sector(double x, double y, double r, double a0, double a1)
    {
        return AddRound(clip::FitRound(m_View, {x, y}, r, a0, a1, false), x, y, a0, a1, false);
    }
    // A closed polygon, cut to the view.
    bool Polygon(const std::vector<clip::Point>& points)
    {
        const std::vector<clip::Point> inside = clip::ClipPolygon(m_View, points);
        for (std::size_t i = 0; i < inside.size(); ++i)
        {
            if (i == 0)
                cairo_move_to(m_Cr, inside[i].x, inside[i].y);
            else
                cairo_line_to(m_Cr, inside[i].x, inside[i].y);
        }
        if (!inside.empty())
            cairo_close_path(m_Cr);
        return !inside.empty();
    }
    // An open line through the points, cut to the view.
    void Polyline(const std::vector<clip::Point>& points)
    {
        bool drawing = false;
        clip::Point end; // where the path stands while drawing
        for (std::size_t i = 0; i + 1 < points.size(); ++i)
        {
            clip::Point a = points[i], b = points[i + 1];
            if (!clip::ClipSegment(m_View, a, b))
            {
                drawing = false;
                continue;
            }
            if (!drawing || a.x != end.x || a.y != end.y)
                cairo_move_to(m_Cr, a.x, a.y);
            cairo_line_to(m_Cr, b.x, b.y);
            drawing = true;
            end = b;
        }
    }
    void FillRect(double x, double y, double w, double h, unsigned hex, double alpha = 1.0)
    {
        Rect(x, y, w, h);
        Color(hex, alpha);
        cairo_fill(m_Cr);
    }
    void Line(double x0, double y0, double x1, double y1)
    {
        clip::Point a{x0, y0}, b{x1, y1};
        if (clip::ClipSegment(m_View, a, b))
        {
            cairo_move_to(m_Cr, a.x, a.y);
            cairo_line_to(m_Cr, b.x, b.y);
        }
        cairo_stroke(m_Cr);
    }
    // Fills with one colour and outlines with another.
    void FillStroke(unsigned fill, double fillAlpha, unsigned edge, double edgeAlpha, double width)
    {
        Color(fill, fillAlpha);
        cairo_fill_preserve(m_Cr);
        Color(edge, edgeAlpha);
        Width(width);
        cairo_stroke(m_Cr);
    }

    void Font(double size, bool bold = false)
    {
        cairo_select_font_face(m_Cr, FONT, CAIRO_FONT_SLANT_NORMAL, bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
        cairo_set_font_size(m_Cr, size);
        m_FontSize = size;
    }
    double TextWidth(const std::string& text)
    {
        cairo_text_extents_t e;
        cairo_text_extents(m_Cr, text.c_str(), &e);
        return e.x_advance;
    }
    // Text with its baseline at y; `halo` outlines it in white so it reads over anything.
    void Text(double x, double y, const std::string& text, unsigned hex, bool halo = false)
    {
        if (!std::isfinite(x) || !std::isfinite(y))
            return;
        if (halo)
        {
            cairo_move_to(m_Cr, x, y);
            cairo_text_path(m_Cr, text.c_str());
            cairo_set_line_join(m_Cr, CAIRO_LINE_JOIN_ROUND);
            cairo_set_source_rgba(m_Cr, 1, 1, 1, 0.9);
            Width(3.5);
            cairo_stroke(m_Cr);
        }
        cairo_move_to(m_Cr, x, y);
        Color(hex);
        cairo_show_text(m_Cr, text.c_str());
        cairo_new_path(m_Cr);
    }
    void TextRight(double right, double y, const std::string& text, unsigned hex) { Text(right - TextWidth(text), y, text, hex); }
    void TextCentered(double cx, double y, const std::string& text, unsigned hex, bool halo = false)
    {
        Text(cx - TextWidth(text) / 2, y, text, hex, halo);
    }
    double FontSize() const { return m_FontSize; }

private:
    bool AddRound(const clip::Round& round, double x, double y, double a0, double a1, bool full)
    {
        switch (round.kind)
        {
        case clip::Round::Kind::Nothing:
            return false;
        case clip::Round::Kind::Arc:
            if (full)
                cairo_new_sub_path(m_Cr);
            else
                cairo_move_to(m_Cr, x, y);
            cairo_arc(m_Cr, x, y, round.radius, full ? 0.0 : a0, full ? 2.0 * std::numbers::pi : a1);
            if (!full)
                cairo_close_path(m_Cr);
            return true;
        case clip::Round::Kind::Polygons:
            for (const std::vector<clip::Point>& polygon : round.polygons)
                Polygon(polygon);
            return true;
        }
        return false;
    }

    cairo_t* m_Cr;
    double m_FontSize = 12.0;
    Box m_Visible;
    clip::View m_View;
};

// Names on the map, placed greedily so that none covers another or a marker.
class LabelPlacer
{
public:
    explicit LabelPlacer(Box area) : m_Area(area) {}

    void Reserve(Box box)
    {
        if (box.Finite())
            m_Taken.push_back(box);
    }

    // Tries positions around a point marker of `clearance` pixels; a `mandatory` label goes to the
    // first position inside the map when none is free.
    void PlaceAround(Painter& p, const std::string& text, double x, double y, double clearance, bool mandatory)
    {
        if (!std::isfinite(x) || !std::isfinite(y))
            return;
        const double w = p.TextWidth(text), h = LABEL_FONT + 3.0;
        std::vector<Box> candidates;
        for (double ring : {0.0, 12.0, 26.0})
        {
            const double r = clearance + 3.0 + ring, d = r * 0.72;
            candidates.push_back({x + r, y - h / 2, x + r + w, y + h / 2});           // right
            candidates.push_back({x - r - w, y - h / 2, x - r, y + h / 2});           // left
            candidates.push_back({x - w / 2, y - r - h, x + w / 2, y - r});           // above
            candidates.push_back({x - w / 2, y + r, x + w / 2, y + r + h});           // below
            candidates.push_back({x + d, y - d - h, x + d + w, y - d});               // above right
            candidates.push_back({x + d, y + d, x + d + w, y + d + h});               // below right
            candidates.push_back({x - d - w, y - d - h, x - d, y - d});               // above left
            candidates.push_back({x - d - w, y + d, x - d, y + d + h});               // below left
        }
        Place(p, text, candidates, mandatory);
    }

    // Tries each box in turn.
    void PlaceAt(Painter& p, const std::string& text, const std::vector<Box>& candidates) { Place(p, text, candidates, false); }

    // Inside a shape when it fits there (in white on a dark shape), else just outside its box.
    void PlaceOnShape(Painter& p, const std::string& text, Box shape, double cx, double cy, bool dark)
    {
        const double w = p.TextWidth(text), h = LABEL_FONT + 3.0;
        std::vector<Box> candidates;
        if (shape.x1 - shape.x0 >= w + 4.0 && shape.y1 - shape.y0 >= h * 0.8)
        {
            const Box inside{cx - w / 2, cy - h / 2, cx + w / 2, cy + h / 2};
            if (dark && inside.Inside(m_Area) && Free(inside))
            {
                if (!Named(text))
                    Accept(text, inside, true);
                return;
            }
            candidates.push_back(inside);
        }
        const double mx = (shape.x0 + shape.x1) / 2, my = (shape.y0 + shape.y1) / 2;
        candidates.push_back({mx - w / 2, shape.y0 - 3 - h, mx + w / 2, shape.y0 - 3});
        candidates.push_back({mx - w / 2, shape.y1 + 3, mx + w / 2, shape.y1 + 3 + h});
        candidates.push_back({shape.x1 + 4, my - h / 2, shape.x1 + 4 + w, my + h / 2});
        candidates.push_back({shape.x0 - 4 - w, my - h / 2, shape.x0 - 4, my + h / 2});
        Place(p, text, candidates, false);
    }

    void Draw(Painter& p)
    {
        for (const Label& l : m_Labels)
            p.Text(l.box.x0, l.box.y1 - 4.0, l.text, l.onDark ? 0xffffff : TEXT, !l.onDark);
    }

private:
    void Place(Painter&, const std::string& text, const std::vector<Box>& candidates, bool mandatory)
    {
        if (Named(text))
            return;
        const Box* fallback = nullptr;
        for (const Box& c : candidates)
        {
            if (!c.Inside(m_Area))
                continue;
            if (fallback == nullptr)
                fallback = &c;
            if (Free(c))
            {
                Accept(text, c, false);
                return;
            }
        }
        if (mandatory && fallback != nullptr)
            Accept(text, *fallback, false);
    }
    // One object may show several things (a generator's box and its din): one name is enough.
    bool Named(const std::string& text) const
    {
        return text.empty() || std::any_of(m_Labels.begin(), m_Labels.end(), [&](const Label& l) { return l.text == text; });
    }
    bool Free(const Box& c) const
    {
        const Box padded{c.x0 - 2, c.y0 - 1, c.x1 + 2, c.y1 + 1};
        return std::none_of(m_Taken.begin(), m_Taken.end(), [&](const Box& t) { return t.Overlaps(padded); });
    }
    void Accept(const std::string& text, Box box, bool onDark)
    {
        m_Taken.push_back(box);
        m_Labels.push_back({text, box, onDark});
    }

    struct Label
    {
        std::string text;
        Box box;
        bool onDark = false;
    };
    Box m_Area;
    std::vector<Box> m_Taken;
    std::vector<Label> m_Labels;
};

} // namespace vigil::cli::paint
