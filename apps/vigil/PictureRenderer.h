#pragma once
// A picture of a run (PNG, drawn with cairo): on top the map of the level from above at the
// snapshot's moment with a legend beside it, below a chart of every perception's awareness of each
// target over the whole run with the moments its senses reported something, and under that, when the
// run had any ads SDK events, one lane per ad format with its state over the run.
#include "apps/vigil/RunRecorder.h"

#include <cstddef>
#include <string>
#include <vector>

namespace vigil::cli
{

// Where things go on the picture, in pixels from its top-left corner.
struct PictureLayout
{
    static constexpr int WIDTH = 1380;
    static constexpr std::size_t MAX_LANES = 12; // perceptions charted; the rest are only counted

    int width = WIDTH;
    int height = 0;

    // The map: world (x, z) to pixels, z up the page.
    double mapLeft = 0.0, mapTop = 0.0, mapWidth = 0.0, mapHeight = 0.0;
    double worldLeft = 0.0; // world x at the map's left edge
    double worldTop = 0.0;  // world z at the map's top edge
    double scale = 1.0;     // pixels per world unit
    double legendLeft = 0.0, legendTop = 0.0;

    // The chart: one lane per perception, each a plot of awareness 0..1 over the run and under it
    // one row of marks per sense.
    double chartTop = 0.0;  // the chart's heading
    double plotLeft = 0.0, plotRight = 0.0;
    double firstLaneTop = 0.0;
    double plotHeight = 110.0;
    double markRowHeight = 12.0;
    double laneHeight = 0.0;
    std::size_t laneCount = 0;
    std::size_t hiddenLanes = 0;
    // The perception (index into RunRecord::perceptions) of each lane: in the record's order, but
    // when there are more than MAX_LANES those whose awareness rose or whose senses reported
    // something come first.
    std::vector<std::size_t> lanes;
    double endTime = 1.0; // the time at the right edge of the plots

    // The ad lanes, under the chart (only when the record has them): one bar per ad format, its
    // state over the run, on the chart's time axis.
    double adsTop = 0.0; // their heading
    double firstAdLaneTop = 0.0;
    double adLaneHeight = 18.0;
    double adLaneGap = 8.0;
    std::size_t adLaneCount = 0;

    double MapX(double x) const { return mapLeft + (x - worldLeft) * scale; }
    double MapY(double z) const { return mapTop + (worldTop - z) * scale; }
    double ChartX(double time) const { return plotLeft + (plotRight - plotLeft) * time / endTime; }
    double LaneTop(std::size_t lane) const { return firstLaneTop + laneHeight * static_cast<double>(lane); }
    double ChartY(std::size_t lane, double level) const { return LaneTop(lane) + plotHeight * (1.0 - level); }
    double AdLaneTop(std::size_t lane) const { return firstAdLaneTop + (adLaneHeight + adLaneGap) * static_cast<double>(lane); }
    // The middle of a sense's row of marks.
    double MarkRowY(std::size_t lane, SenseKind kind) const
    {
        return LaneTop(lane) + plotHeight + 6.0 + markRowHeight * (static_cast<double>(kind) + 0.5);
    }
};

PictureLayout LayoutPicture(const RunRecord& record);

// Colours of the map and chart, 0xRRGGBB, so that callers (and tests) can tell what is drawn.
struct PictureColors
{
    static constexpr unsigned EVIDENCE_NORMAL = 0x2b8a3e;
    static constexpr unsigned EVIDENCE_TAMPERED = 0xc2255c;
    static constexpr unsigned STAGE[4] = {0x868e96, 0xf0b400, 0xf76707, 0xe03131}; // None .. Aware
    static constexpr unsigned PLAYER = 0x1864ab;
    static constexpr unsigned MAP_BACKGROUND = 0xf8f9fa;
    static constexpr unsigned FLOOR = 0xe9e4d8;
    static constexpr unsigned LIGHT = 0xfff3bf; // the edge of a light's reach
    static constexpr double INACTIVE_ALPHA = 0.3; // the opacity of things whose object is inactive
    // An ad lane's states (AdLaneState: empty, loading, held, showing) and its marks (AdMarkKind).
    static constexpr unsigned AD_STATE[AD_LANE_STATE_COUNT] = {0xe9ecef, 0xfcc419, 0x37b24d, 0x1c7ed6};
    static constexpr unsigned AD_MARK[AD_MARK_KIND_COUNT] = {0xe03131, 0x212529, 0xae3ec9}; // failed, clicked, reward
};

// The colour of a tracked target's line and of its path: the player's is PictureColors::PLAYER,
// others take turns from a palette in the order the record lists them.
unsigned TargetColor(const RunRecord& record, const std::string& name);

// Draws the record and writes it to `path` (through a temporary file, so a failure leaves an
// earlier file there whole); returns "" on success, else what went wrong.
std::string WritePicture(const RunRecord& record, const std::string& path);
// The same into memory.
std::string EncodePicture(const RunRecord& record, std::vector<unsigned char>& png);

} // namespace vigil::cli
