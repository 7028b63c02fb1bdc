/*
 * Draws the ads part of the picture: a heading with a key, then one horizontal lane per ad format
 * with its state over time as coloured stretches. The work is done in layers, and the order
 * matters: first the lanes, then the time grid and the map's moment, then the marks, so that no
 * later lane or line covers a mark. Positions come from the layout and times are turned into x by
 * its ChartX.
 */
#include "apps/vigil/PictureDrawing.h"

#include <cairo.h>

namespace vigil::cli::picture
{

namespace
{
// Indexed by the number of the state, as is AD_STATE, so the order must follow the enum; MARK_NAME
// follows AdMarkKind in the same way.
constexpr const char* STATE_NAME[AD_LANE_STATE_COUNT] = {"no ad", "loading", "held (loaded, not shown)", "showing"};
constexpr const char* MARK_NAME[AD_MARK_KIND_COUNT] = {"failed", "clicked", "reward"};

// A mark's symbol centred at (x, y) in a lane of height h.
void DrawMark(Painter& p, AdMarkKind kind, double x, double y, double h)
{
    cairo_t* cr = p.Cr();
    const unsigned color = PictureColors::AD_MARK[static_cast<int>(kind)];
    switch (kind)
    {
    case AdMarkKind::Failed:
        // The bar stands out 3 units above and below the lane, so it shows against any state
        // colour.
        p.FillRect(x - 1.5, y - h / 2 - 3, 3, h + 6, color);
        break;
    case AdMarkKind::Clicked:
        // cairo_arc joins the arc to a current point with a line, so any earlier path is cleared
        // first.
        cairo_new_path(cr);
        cairo_arc(cr, x, y, 4.0, 0, 2 * 3.14159265358979);
        p.FillStroke(0xffffff, 1.0, color, 1.0, 1.8);
        break;
    case AdMarkKind::Reward:
        cairo_new_path(cr);
        cairo_move_to(cr, x, y - 6);
        cairo_line_to(cr, x + 5, y);
        cairo_line_to(cr, x, y + 6);
        cairo_line_to(cr, x - 5, y);
        cairo_close_path(cr);
        p.FillStroke(color, 1.0, 0xffffff, 1.0, 1.2);
        break;
    }
}
} // namespace

void DrawAdLanes(const RunRecord& record, const PictureLayout& L, Painter& p)
{
    const double left = L.plotLeft, right = L.plotRight, width = right - left, h = L.adLaneHeight;
    p.Font(18, true);
    p.Text(MARGIN, L.adsTop + 20, "Ads SDK: what each format's ads did, 0 to " + Short(L.endTime) + " s", TEXT);
    // The key of states and marks.
    double x = MARGIN;
    const double y = L.adsTop + 44;
    p.Font(12);
    p.Text(x, y, "States:", MUTED);
    x += p.TextWidth("States:") + 8;
    for (int i = 0; i < AD_LANE_STATE_COUNT; ++i)
    {
        p.Rect(x, y - 11, 16, 14);
        p.FillStroke(PictureColors::AD_STATE[i], 1.0, 0xadb5bd, 1.0, 1.0);
        p.Text(x + 21, y, STATE_NAME[i], TEXT);
        x += 21 + p.TextWidth(STATE_NAME[i]) + 16;
    }
    x += 18;
    p.Text(x, y, "Marks:", MUTED);
    x += p.TextWidth("Marks:") + 14;
    for (int k = 0; k < AD_MARK_KIND_COUNT; ++k)
    {
        DrawMark(p, static_cast<AdMarkKind>(k), x, y - 4, 12);
        p.Text(x + 10, y, MARK_NAME[k], TEXT);
        x += 10 + p.TextWidth(MARK_NAME[k]) + 18;
    }

    const double tickStep = NiceStep(L.endTime, 14.0);
    // The top of the lane after the last, less the gap between lanes, is the last lane's lower
    // edge.
    const double lanesTop = L.AdLaneTop(0), lanesBottom = L.AdLaneTop(L.adLaneCount) - L.adLaneGap;
    for (std::size_t lane = 0; lane < L.adLaneCount; ++lane)
    {
        const AdLane& ad = record.ads[lane];
        const double top = L.AdLaneTop(lane);
        // The states, each from its change to the next.
        AdLaneState state = AdLaneState::Empty;
        // Each change closes the stretch before it. With loading at 2 s and showing at 5 s in a 10
        // s run, the fills are no ad 0 to 2, loading 2 to 5 and showing 5 to 10. This needs the
        // changes in time order.
        double from = 0.0;
        const auto fill = [&](double until) {
            // Times outside the run are clamped to its ends; a stretch left without width is not
            // drawn.
            const double x0 = L.ChartX(std::clamp(from, 0.0, L.endTime)), x1 = L.ChartX(std::clamp(until, 0.0, L.endTime));
            if (x1 > x0)
                p.FillRect(x0, top, x1 - x0, h, PictureColors::AD_STATE[static_cast<int>(state)]);
        };
        for (const AdLaneChange& change : ad.changes)
        {
            fill(change.time);
            state = change.state;
            from = change.time;
        }
        // The last state lasts to the end of the run; a lane without changes is filled as Empty
        // throughout.
        fill(L.endTime);
        p.Rect(left, top, width, h);
        p.Color(0xadb5bd);
        p.Width(1);
        cairo_stroke(p.Cr());
        p.Font(12.5, true);
        p.TextRight(left - 10, top + h / 2 + 4.5, ad.format, TEXT);
    }
    // The time grid over the lanes, the map's moment, then the marks over all.
    p.Color(0x000000, 0.1);
    p.Width(1);
    // Skips both ends, where the lane frames already have a line; the small tolerance absorbs
    // rounding from the repeated addition.
    for (double t = tickStep; t < L.endTime - 1e-9; t += tickStep)
        p.Line(L.ChartX(t), lanesTop, L.ChartX(t), lanesBottom);
    if (record.map.time < L.endTime - 1e-6)
    {
        const double mx = L.ChartX(record.map.time);
        p.Color(TEXT, 0.75);
        p.Width(1.4);
        p.Dash(5, 3);
        p.Line(mx, lanesTop - 4, mx, lanesBottom + 4);
        p.NoDash();
    }
    for (std::size_t lane = 0; lane < L.adLaneCount; ++lane)
        for (const AdMark& mark : record.ads[lane].marks)
            DrawMark(p, mark.kind, L.ChartX(std::clamp(mark.time, 0.0, L.endTime)), L.AdLaneTop(lane) + h / 2, h);
    p.Font(10);
    for (double t = 0.0; t <= L.endTime + 1e-9; t += tickStep)
    {
        const std::string text = Short(t) + (t == 0.0 ? " s" : "");
        // Labels at the ends are pulled 8 units inwards.
        p.TextCentered(std::clamp(L.ChartX(t), left + 8, right - 8), lanesBottom + 14, text, MUTED);
    }
}

} // namespace vigil::cli::picture
