/*
 * Draws the awareness chart of the picture: a key, then a lane for each charted perception. A lane
 * stacks stage bands, time grid, the map's moment and one line per target, with a row of bars for
 * each sense below and a column of names on the left. The layout decides which perceptions get a
 * lane and converts times and levels to positions, while the record supplies the samples and
 * marks. Later drawing covers earlier drawing, so the order of steps within a lane is part of the
 * result.
 */
#include "apps/vigil/PictureDrawing.h"

#include <cairo.h>

#include <algorithm>

namespace vigil::cli::picture
{

namespace
{
// The chart: a lane per perception with its awareness of each target over the run and the moments
// its senses reported something.
class ChartDrawer
{
public:
    // Keeps references only, so the record, layout and painter must outlive the drawer; DrawChart
    // uses it within a single expression.
    ChartDrawer(const RunRecord& record, const PictureLayout& layout, Painter& painter)
        : m_Record(record), m_Map(record.map), m_Layout(layout), m_P(painter)
    {
    }

    void Draw()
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
        // The limits in these texts are written out by hand, while DrawLane takes its bounds from
        // the AWARE_STAGE constants. Both have to change together.
        const char* bandText[4] = {"None (to 0.05)", "Suspicious (to 0.5)", "Alert (to 0.95)", "Aware"};
        for (int i = 0; i < 4; ++i)
        {
            m_P.Rect(x, y - 11, 16, 14);
            m_P.FillStroke(BAND_COLOR[i], 1.0, PictureColors::STAGE[i], 1.0, 1.0);
            m_P.Text(x + 21, y, bandText[i], TEXT);
            // 21 is the swatch of 16 and a space of 5 before the text, and 16 more separates it
            // from the next entry.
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
        // lane counts positions on the page, and L.lanes gives the index of the perception shown
        // there. The two can differ, so record.perceptions must not be indexed by lane.
        for (std::size_t lane = 0; lane < L.laneCount; ++lane)
            DrawLane(lane, m_Record.perceptions[L.lanes[lane]], tickStep);
        if (L.hiddenLanes > 0)
        {
            m_P.Font(13);
            // The note stands where the next lane would have begun.
            m_P.Text(MARGIN, L.LaneTop(L.laneCount) + 4,
                     "and " + std::to_string(L.hiddenLanes) + " more perceptions, not charted", MUTED);
        }
    }

private:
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
            // The merging below compares neighbours only, so the times must ascend.
            std::sort(times.begin(), times.end());
            const double cy = L.MarkRowY(lane, static_cast<SenseKind>(k));
            m_P.Color(SENSE_COLOR[k]);
            for (std::size_t i = 0; i < times.size();)
            {
                std::size_t j = i;
                // The gap is measured from one mark to the next, not from the start of the bar. A
                // steady series of marks, each within MARK_MERGE of the last, thus becomes one
                // long bar however long it goes on.
                while (j + 1 < times.size() && times[j + 1] - times[j] <= MARK_MERGE)
                    ++j;
                // Widening by 1.25 on each side gives a single mark a bar 2.5 wide, so it stays
                // visible.
                const double x0 = L.ChartX(times[i]) - 1.25, x1 = std::max(L.ChartX(times[j]) + 1.25, x0 + 2.5);
                m_P.Rect(x0, cy - L.markRowHeight * 0.38, x1 - x0, L.markRowHeight * 0.76);
                cairo_fill(m_P.Cr());
                // Goes on with the first mark that was too far away to join this bar.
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
            // y grows downwards, so the upper bound of the band gives the top edge y0 and the
            // lower bound gives y1.
            const double y0 = L.ChartY(lane, bounds[i + 1]), y1 = L.ChartY(lane, bounds[i]);
            m_P.FillRect(left, y0, width, y1 - y0, BAND_COLOR[i]);
        }
        // Only the three inner bounds get a dashed line; levels 0 and 1 lie on the frame.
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
        // Takes the Feel row as the lowest one. The grid, the map's line and the time labels all
        // hang on this edge, so a sense placed below Feel would need it moved.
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
            // Keeps the centre of the first and last labels 8 units inside the plot.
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
            // The line is repeated in each lane, but its label is needed only above the topmost.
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
                // GAP is a marker and not a level, so it must be caught before ChartY. The next
                // real sample then starts a new piece with a move: levels 0.2, 0.4, GAP, 0.3, 0.6
                // give two separate lines, with no bridge from 0.4 to 0.3.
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
            // The key in the name column asks for the colour with the same target, which is what
            // ties a line to its name.
            m_P.Color(TargetColor(m_Record, series.target));
            m_P.Width(2.4);
            cairo_stroke(cr);
        }
        // Lifts the clip, without which the sense bars below the plot and the names to its left
        // would be cut away.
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
        // Up to five targets are all listed. With six, the first four are named and the fifth row
        // reads "and 2 more", so the key never takes more than five rows.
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

    const RunRecord& m_Record;
    const MapSnapshot& m_Map;
    const PictureLayout& m_Layout;
    Painter& m_P;
};
} // namespace

void DrawChart(const RunRecord& record, const PictureLayout& layout, Painter& painter) { ChartDrawer(record, layout, painter).Draw(); }

} // namespace vigil::cli::picture
