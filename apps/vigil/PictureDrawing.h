#pragma once
// The pieces of a run picture, each drawn by a file of its own (PictureMap.cpp, PictureLegend.cpp,
// PictureChart.cpp), and the style they share. Only the picture's own files include this; callers
// use PictureRenderer.h.
#include "apps/vigil/PicturePainter.h"
#include "apps/vigil/PictureRenderer.h"

#include "perception/core/AwareStage.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace vigil::cli::picture
{

using namespace paint;

inline constexpr double MARGIN = 24.0;
inline constexpr double TITLE_HEIGHT = 76.0;
inline constexpr double MAP_MAX = 1000.0;        // the map's largest side, pixels
inline constexpr double LEGEND_GAP = 28.0;
inline constexpr double LEGEND_ROW = 22.0;
inline constexpr double WORLD_PAD = 1.5;         // world units around everything on the map
inline constexpr double WORLD_MIN_SIZE = 6.0;    // the smallest map side, world units
inline constexpr double NAME_COLUMN = 200.0;     // the chart's column of perception names
inline constexpr double CHART_HEADING = 62.0;
inline constexpr double LANE_GAP = 34.0;
inline constexpr double AD_HEADING = 66.0;       // the ad lanes' heading and key, above the first lane
inline constexpr double MARK_MERGE = 0.12;       // seconds: closer marks of one sense draw as one bar
inline constexpr double PATH_DOT_EVERY = 5.0;    // seconds between the dots along a path
// Pixels: the widest radial gradient drawn (pixman holds a gradient's circles in 16.16 fixed point);
// a wider light fills with one colour.
inline constexpr double MAX_GLOW = 16384.0;

inline constexpr unsigned PALETTE[] = {0x5f3dc4, 0x0b7285, 0xa61e4d, 0x5c940d, 0xd9480f, 0x862e9c, 0x364fc7, 0x495057, 0x087f5b, 0xe8590c};
inline constexpr unsigned SENSE_COLOR[SENSE_KIND_COUNT] = {0x1c7ed6, 0x7048e8, 0xb5651d, 0x2f9e44};
inline constexpr const char* SENSE_NAME[SENSE_KIND_COUNT] = {"sees", "hears", "smells", "feels"};
inline constexpr unsigned BAND_COLOR[4] = {0xf1f3f5, 0xfff3bf, 0xffe8cc, 0xffe0e0};
inline constexpr const char* STAGE_NAME[4] = {"None", "Suspicious", "Alert", "Aware"};
inline constexpr unsigned GROUND_FILL = PictureColors::FLOOR, GROUND_EDGE = 0xc9c1ad;
inline constexpr unsigned SOLID_FILL = 0x5c6470, SOLID_EDGE = 0x343a40;
inline constexpr unsigned MOVING_FILL = 0x9aa3ae;
inline constexpr unsigned OBSTRUCTION = 0x6b8e23;
inline constexpr unsigned TRIGGER = 0x7950f2;
inline constexpr unsigned DIN = 0x9c36b5;
inline constexpr unsigned LIGHT_EDGE = 0xc9a227;
inline constexpr unsigned SYMBOL_LIGHT = 0xffd43b;
inline constexpr unsigned NOISE = 0x1c7ed6;
inline constexpr unsigned SCENT = 0xb5651d;
inline constexpr unsigned CAMERA_VIEW = 0x1098ad;
inline constexpr double CAMERA_MAX_REACH = 60.0; // world units: the view drawn no farther (a far plane is often 1000)

// The colour of a ray by the kind of node that cast it, and the legend's name for that kind.
struct RayKind
{
    const char* node;
    const char* text;
    unsigned color;
};
inline constexpr RayKind RAY_KINDS[] = {
    {"TriggerOnTouchOrClick", "Tap ray to what it hit", 0xe8590c},
    {"EventOnRaycastHitLayer", "Camera ray finding its layers", 0x0b7285},
    {"EventOnRaycastLayerChange", "Camera ray finding its layers", 0x0b7285},
    {"InstructionSimpleFieldOfView", "Field of view finding its target", 0xc92a2a},
};
inline constexpr RayKind OTHER_RAY{"", "Node raycast to its hit", 0x862e9c};
inline const RayKind& RayKindOf(const std::string& node)
{
    for (const RayKind& kind : RAY_KINDS)
        if (node == kind.node)
            return kind;
    return OTHER_RAY;
}

inline int StageIndex(float level)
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

inline double NiceStep(double span, double most)
{
    const double raw = span / std::max(most, 1.0);
    const double power = std::pow(10.0, std::floor(std::log10(std::max(raw, 1e-9))));
    for (double m : {1.0, 2.0, 5.0, 10.0})
        if (m * power >= raw)
            return m * power;
    return 10.0 * power;
}

inline std::string Format(double value, int decimals)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

// A number without trailing zeros ("5", "0.5", "2.25").
inline std::string Short(double value)
{
    std::string s = Format(value, 2);
    while (!s.empty() && s.back() == '0')
        s.pop_back();
    if (!s.empty() && s.back() == '.')
        s.pop_back();
    return s;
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
    Inactive,
    Path,
    Stage,
    SightPrimary,
    SightPeripheral,
    CameraView,
    Ray,
    Heading,
    Note,
};

struct LegendEntry
{
    Swatch swatch;
    std::string text;
    unsigned color = 0;
};

// What the legend lists for this record, in order.
std::vector<LegendEntry> LegendEntries(const RunRecord& record);

// Each draws its own piece of the picture where the layout puts it.
void DrawMap(const RunRecord& record, const PictureLayout& layout, Painter& painter);
void DrawLegend(const RunRecord& record, const PictureLayout& layout, Painter& painter);
void DrawChart(const RunRecord& record, const PictureLayout& layout, Painter& painter);
// The ad lanes (PictureAds.cpp); only for a record with any.
void DrawAdLanes(const RunRecord& record, const PictureLayout& layout, Painter& painter);

} // namespace vigil::cli::picture
