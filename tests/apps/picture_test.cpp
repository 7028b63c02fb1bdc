#include "apps/vigil/CommandLine.h"
#include "apps/vigil/PictureRenderer.h"
#include "apps/vigil/RunCommand.h"
#include "apps/vigil/RunRecorder.h"
#include "perception/core/AwareStage.h"
#include "game/GameTypes.h"
#include "perception/PerceptionTypes.h"
#include "platform/level/LevelLoader.h"
#include "platform/level/PlatformTypes.h"
#include "platform/level/TypeRegistry.h"
#include "platform/runtime/Runtime.h"
#include "VigilProcess.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace vigil::cli
{
namespace
{

// A yard with one thing of each kind at its own corner, so that nothing covers anything else:
// a point lamp (north-west), a spot lamp pointing down (south-west), evidence tampered from the
// start (north-east), a door tampered at 2 s (south-east), and in the middle a guard facing +x
// whose awareness of the player goes to 0.3 at 1 s and to 0.9 at 3 s.
constexpr const char* YARD = R"({
    "objects": [
        {"name": "Floor", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "m_Size": [24, 1, 24]}]},
        {"name": "Lamp", "position": [-7, 3, 7], "components": [
            {"type": "LightSource", "m_Type": "Point", "m_Range": 3}, {"type": "Luminance"}]},
        {"name": "Spot", "position": [-7, 4, -7], "rotation": [90, 0, 0], "components": [
            {"type": "LightSource", "m_Type": "Spot", "m_Range": 8, "m_SpotAngle": 90}, {"type": "Luminance"}]},
        {"name": "Safe", "position": [7, 1, 7], "components": [{"type": "Evidence", "m_Tag": "safe", "m_StartTampered": true}]},
        {"name": "Door", "position": [7, 1, -7], "components": [
            {"type": "Evidence", "m_Tag": "door"},
            {"type": "ScriptTrigger", "m_TriggerEvent": {"type": "EventOnStart"}, "m_Instructions": [
                {"type": "InstructionWait", "m_Seconds": 2},
                {"type": "InstructionPerceptionEvidenceTamper", "m_Evidence": "@self"}]}]},
        {"name": "Player", "tag": "Player", "position": [10, 0, 0], "components": [{"type": "Actor", "m_IsPlayer": true}]},
        {"name": "Guard", "position": [0, 0, 0], "rotation": [0, 90, 0], "components": [
            {"type": "Perception", "m_ForgetSpeed": 0, "m_Sensors": [
                {"type": "SensorSee", "m_PrimaryRadius": 4, "m_PrimaryAngle": 90, "m_PeripheralRadius": 0, "m_PeripheralAngle": 0}]},
            {"type": "ScriptTrigger", "m_TriggerEvent": {"type": "EventOnStart"}, "m_Instructions": [
                {"type": "InstructionPerceptionTrack", "m_Perception": "@self"},
                {"type": "InstructionWait", "m_Seconds": 1},
                {"type": "InstructionPerceptionAwarenessAdd", "m_Perception": "@self", "m_Increment": 0.3},
                {"type": "InstructionWait", "m_Seconds": 2},
                {"type": "InstructionPerceptionAwarenessAdd", "m_Perception": "@self", "m_Increment": 0.6}]}]}
    ]
})";

struct Rgb
{
    int r = 0, g = 0, b = 0;
};

Rgb FromHex(unsigned hex) { return {int((hex >> 16) & 0xff), int((hex >> 8) & 0xff), int(hex & 0xff)}; }

bool Near(Rgb a, Rgb b, int tolerance = 12)
{
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

int StageIndex(float level)
{
    switch (GetAwareStage(level))
    {
    case AwareStage::None: return 0;
    case AwareStage::Suspicious: return 1;
    case AwareStage::Alert: return 2;
    case AwareStage::Aware: return 3;
    }
    return -1;
}

std::string Show(Rgb c)
{
    char text[32];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", c.r, c.g, c.b);
    return text;
}

// A PNG read back with cairo.
class Image
{
public:
    explicit Image(const std::string& path) : m_Surface(cairo_image_surface_create_from_png(path.c_str())) {}
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;
    ~Image() { cairo_surface_destroy(m_Surface); }

    bool Ok() const { return cairo_surface_status(m_Surface) == CAIRO_STATUS_SUCCESS; }
    int Width() const { return cairo_image_surface_get_width(m_Surface); }
    int Height() const { return cairo_image_surface_get_height(m_Surface); }
    Rgb At(double x, double y) const
    {
        const int ix = static_cast<int>(std::floor(x)), iy = static_cast<int>(std::floor(y));
        if (ix < 0 || iy < 0 || ix >= Width() || iy >= Height())
            return {-1, -1, -1};
        cairo_surface_flush(m_Surface);
        const unsigned char* row = cairo_image_surface_get_data(m_Surface) + iy * cairo_image_surface_get_stride(m_Surface);
        std::uint32_t pixel;
        std::memcpy(&pixel, row + 4 * ix, 4);
        return {int((pixel >> 16) & 0xff), int((pixel >> 8) & 0xff), int(pixel & 0xff)};
    }

private:
    cairo_surface_t* m_Surface;
};

struct Pictures : testing::Test
{
    TypeRegistry registry;
    std::filesystem::path folder = std::filesystem::temp_directory_path() / ("vigil-picture-" + std::to_string(::getpid()));
    void SetUp() override
    {
        RegisterPlatformTypes(registry);
        RegisterPerceptionTypes(registry);
        std::filesystem::create_directories(folder);
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    // Runs a level written to a file with a picture; the picture is folder/name.png.
    RunRecord Run(const std::string& level, double seconds, double at, const std::string& name)
    {
        const auto file = folder / "yard.json";
        std::ofstream(file) << level;
        RunOptions options;
        options.level = file.string();
        options.seconds = seconds;
        options.quiet = true;
        options.picturePath = (folder / (name + ".png")).string();
        options.at = at;
        std::ostringstream out, err;
        RunRecord record;
        EXPECT_EQ(RunLevel(options, registry, out, err, &record), 0) << err.str();
        EXPECT_NE(err.str().find("picture: " + options.picturePath), std::string::npos) << err.str();
        return record;
    }
    std::string Png(const std::string& name) const { return (folder / (name + ".png")).string(); }
};

TEST_F(Pictures, TheMapShowsEvidenceLightsAndSightWhereTheyAre)
{
    const RunRecord record = Run(YARD, 5, -1, "end");
    const PictureLayout layout = LayoutPicture(record);
    const Image image(Png("end"));
    ASSERT_TRUE(image.Ok());
    EXPECT_EQ(image.Width(), PictureLayout::WIDTH);
    EXPECT_EQ(image.Height(), layout.height);
    EXPECT_NEAR(record.map.time, 5.0, 1e-6);
    const auto at = [&](double x, double z) { return image.At(layout.MapX(x), layout.MapY(z)); };
    const Rgb floor = FromHex(PictureColors::FLOOR);

    EXPECT_TRUE(Near(at(7, 7), FromHex(PictureColors::EVIDENCE_TAMPERED))) << Show(at(7, 7));
    EXPECT_TRUE(Near(at(7, -7), FromHex(PictureColors::EVIDENCE_TAMPERED))) << Show(at(7, -7));

    struct Case
    {
        const char* what;
        double x, z;  // a point on the floor
        bool lit;
    };
    const Case lights[] = {
        {"inside the point lamp's range", -7, 5, true},
        {"beyond the point lamp's range", -7, 3, false},
        // 4 units above the ground with a 90 degree cone: a pool of radius 4 under it.
        {"inside the spot's pool", -7, -4, true},
        {"beyond the spot's pool", -7, -1.5, false},
    };
    for (const Case& c : lights)
    {
        SCOPED_TRACE(c.what);
        const Rgb p = at(c.x, c.z);
        if (c.lit)
        {
            EXPECT_FALSE(Near(p, floor, 2)) << Show(p);
            EXPECT_GT(p.r - p.b, floor.r - floor.b + 15) << Show(p); // warmer than the floor
        }
        else
        {
            EXPECT_TRUE(Near(p, floor, 0)) << Show(p);
        }
    }

    // The guard faces +x: its vision lies to the right on the page, tinted by its stage (Alert at 0.9).
    ASSERT_EQ(record.map.perceptions.size(), 1u);
    EXPECT_NEAR(record.map.perceptions[0].highest, 0.9f, 1e-4f);
    EXPECT_TRUE(Near(at(0, 0), FromHex(PictureColors::STAGE[2]))) << Show(at(0, 0));
    EXPECT_FALSE(Near(at(2.5, 0), floor, 2)) << Show(at(2.5, 0));
    EXPECT_GT(at(2.5, 0).r - at(2.5, 0).b, floor.r - floor.b + 10);
    EXPECT_TRUE(Near(at(-2.5, 0), floor, 0)) << "behind: " << Show(at(-2.5, 0));
    EXPECT_TRUE(Near(at(0, 2.5), floor, 0)) << "beside: " << Show(at(0, 2.5));
}

TEST_F(Pictures, TheMapShowsTheMomentAskedForAndTheChartTheWholeRun)
{
    const RunRecord early = Run(YARD, 5, 1, "early");
    const PictureLayout layout = LayoutPicture(early);
    const Image image(Png("early"));
    ASSERT_TRUE(image.Ok());
    EXPECT_NEAR(early.map.time, 1.0, 1.0 / 60.0 + 1e-9);
    EXPECT_NEAR(early.endTime, 5.0, 1e-6);
    // The door opens at 2 s: at 1 s it is untouched; the safe was tampered from the start.
    const Rgb door = image.At(layout.MapX(7), layout.MapY(-7));
    EXPECT_TRUE(Near(door, FromHex(PictureColors::EVIDENCE_NORMAL))) << Show(door);
    EXPECT_TRUE(Near(image.At(layout.MapX(7), layout.MapY(7)), FromHex(PictureColors::EVIDENCE_TAMPERED)));

    // The guard's line of the player: at 0.3 between 1 s and 3 s, at 0.9 after, though the map is at 1 s.
    ASSERT_EQ(layout.laneCount, 1u);
    const Rgb line = FromHex(TargetColor(early, "Player"));
    struct Case
    {
        double time, level;
        bool onLine;
    };
    const Case points[] = {{0.5, 0.0, true}, {0.5, 0.3, false}, {2.0, 0.3, true}, {2.0, 0.9, false},
                           {4.5, 0.9, true}, {4.5, 0.3, false}};
    for (const Case& c : points)
    {
        SCOPED_TRACE(testing::Message() << "t=" << c.time << " level=" << c.level);
        const Rgb p = image.At(layout.ChartX(c.time), layout.ChartY(0, c.level));
        EXPECT_EQ(Near(p, line, 30), c.onLine) << Show(p);
    }
}

TEST_F(Pictures, TheDemoShowsItsStoryAtTwentySeconds)
{
    RunOptions options;
    options.level = VIGIL_DEMO_LEVEL;
    options.seconds = 40;
    options.quiet = true;
    options.picturePath = Png("demo");
    options.at = 20;
    std::ostringstream out, err;
    RunRecord record;
    ASSERT_EQ(RunLevel(options, registry, out, err, &record), 0) << err.str();
    const PictureLayout layout = LayoutPicture(record);
    const Image image(Png("demo"));
    ASSERT_TRUE(image.Ok());
    EXPECT_EQ(image.Height(), layout.height);

    // Every perception is charted (the player's own ears and nose too), and the hound smelled its
    // way along the trail.
    std::vector<std::string> names;
    for (const PerceptionHistory& p : record.perceptions)
        names.push_back(p.name);
    EXPECT_EQ(names, (std::vector<std::string>{"Player", "Watchman", "Patrol", "Hound", "Captain"}));
    const PerceptionHistory& hound = record.perceptions[3];
    EXPECT_TRUE(std::any_of(hound.marks.begin(), hound.marks.end(), [](const SenseMark& m) { return m.kind == SenseKind::Smell; }));
    // A scent trail runs from older to newer markers without loops.
    const auto& scents = record.map.scents;
    ASSERT_FALSE(scents.empty());
    std::size_t longest = 0;
    for (std::size_t i = 0; i < scents.size(); ++i)
    {
        std::size_t steps = 0;
        for (int at = static_cast<int>(i); scents[static_cast<std::size_t>(at)].next >= 0 && steps <= scents.size(); ++steps)
        {
            const int next = scents[static_cast<std::size_t>(at)].next;
            EXPECT_LE(scents[static_cast<std::size_t>(next)].ratio, scents[static_cast<std::size_t>(at)].ratio);
            at = next;
        }
        ASSERT_LE(steps, scents.size()) << "a trail loops";
        longest = std::max(longest, steps);
    }
    EXPECT_GE(longest, 3u);
    // The map's marker of each perception has the colour of its highest stage then.
    for (const PlanPerception& p : record.map.perceptions)
    {
        SCOPED_TRACE(p.name);
        const Rgb marker = image.At(layout.MapX(p.position.x), layout.MapY(p.position.z));
        EXPECT_TRUE(Near(marker, FromHex(PictureColors::STAGE[StageIndex(p.highest)]))) << Show(marker);
    }
    // Noises on the map are the recent ones only.
    for (const PlanNoise& n : record.map.noises)
        EXPECT_GE(n.time, record.map.time - MapSnapshot::NOISE_WINDOW - 1e-9);
}

// A shed and a guard switched off from the start, a lamp switched off at 1 s, and a walker sent
// east by its script: the switched-off things are drawn faded, the walk as a path.
constexpr const char* SWITCHED_OFF = R"({
    "objects": [
        {"name": "Floor", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "m_Size": [24, 1, 24]}]},
        {"name": "Wall", "position": [-6, 1, 6], "components": [{"type": "BoxCollider", "m_Size": [3, 2, 3]}]},
        {"name": "Shed", "active": false, "position": [6, 1, 6], "components": [{"type": "BoxCollider", "m_Size": [3, 2, 3]}]},
        {"name": "Guard", "active": false, "position": [-6, 0, -6], "components": [
            {"type": "Perception", "m_Sensors": [{"type": "SensorSee", "m_PrimaryRadius": 4, "m_PrimaryAngle": 90}]}]},
        {"name": "Lamp", "position": [6, 3, -2], "components": [
            {"type": "LightSource", "m_Type": "Point", "m_Range": 3},
            {"type": "ScriptTrigger", "m_TriggerEvent": {"type": "EventOnStart"}, "m_Instructions": [
                {"type": "InstructionWait", "m_Seconds": 1},
                {"type": "InstructionSetActive", "m_Object": "@self", "m_Active": false}]}]},
        {"name": "Walker", "position": [-8, 0, -9], "components": [
            {"type": "Actor", "m_IsPlayer": true, "m_Speed": 8},
            {"type": "ScriptTrigger", "m_TriggerEvent": {"type": "EventOnStart"}, "m_Instructions": [
                {"type": "InstructionActorMoveTo", "m_Location": [8, 0, -9]}]}]}
    ]
})";

// The touch demo: the rays that found something are drawn where they ended, each in its kind's
// colour, and the main camera stands on the map with its view.
TEST_F(Pictures, TheTouchDemoDrawsTheCameraAndTheRaysThatHit)
{
    game::RegisterGameTypes(registry);
    RunOptions options;
    options.level = std::string(VIGIL_EXAMPLE_LEVELS) + "/input.json";
    options.seconds = 12;
    options.quiet = true;
    options.picturePath = Png("input");
    options.at = 11.5;
    std::ostringstream out, err;
    RunRecord record;
    ASSERT_EQ(RunLevel(options, registry, out, err, &record), 0) << err.str();
    const PictureLayout layout = LayoutPicture(record);
    const Image image(Png("input"));
    ASSERT_TRUE(image.Ok());

    ASSERT_TRUE(record.map.hasCamera);
    EXPECT_EQ(record.map.camera.name, "Camera");
    EXPECT_NEAR(record.map.camera.heading, 0.0f, 1.0f); // turned right and back by the look drags
    EXPECT_NEAR(record.map.camera.halfAngle, 45.75f, 0.1f); // 60 degrees high on a 16:9 screen
    const Rgb camera = image.At(layout.MapX(record.map.camera.position.x), layout.MapY(record.map.camera.position.z));
    EXPECT_TRUE(Near(camera, FromHex(0x1098ad))) << Show(camera);

    struct Case
    {
        const char* node;
        const char* hit;
        unsigned color;
    };
    for (const Case c : {Case{"TriggerOnTouchOrClick", "Door", 0xe8590c}, Case{"TriggerOnTouchOrClick", "Crate", 0xe8590c},
                         Case{"EventOnRaycastHitLayer", "Guard", 0x0b7285},
                         Case{"InstructionSimpleFieldOfView", "Player", 0xc92a2a}})
    {
        SCOPED_TRACE(std::string(c.node) + " on " + c.hit);
        const auto ray = std::find_if(record.rays.begin(), record.rays.end(),
                                      [&](const PlanRay& r) { return r.node == c.node && r.hit == c.hit; });
        ASSERT_NE(ray, record.rays.end());
        if (c.hit == std::string("Player") || c.hit == std::string("Guard"))
            continue; // those dots lie under the markers of the two
        const Rgb dot = image.At(layout.MapX(ray->to.x), layout.MapY(ray->to.z));
        EXPECT_TRUE(Near(dot, FromHex(c.color), 20)) << Show(dot);
    }
    EXPECT_TRUE(std::none_of(record.rays.begin(), record.rays.end(),
                             [](const PlanRay& r) { return r.hit == "ShedDoor"; })); // the crate hid it
}

TEST_F(Pictures, SwitchedOffThingsAreFadedAndOrderedWalksDrawn)
{
    const RunRecord record = Run(SWITCHED_OFF, 3, -1, "off");
    const PictureLayout layout = LayoutPicture(record);
    const Image image(Png("off"));
    ASSERT_TRUE(image.Ok());
    const auto at = [&](double x, double z) { return image.At(layout.MapX(x), layout.MapY(z)); };

    std::vector<std::pair<std::string, bool>> colliders;
    for (const PlanCollider& c : record.map.colliders)
        colliders.emplace_back(c.name, c.inactive);
    EXPECT_EQ(colliders, (std::vector<std::pair<std::string, bool>>{{"Floor", false}, {"Wall", false}, {"Shed", true}}));
    ASSERT_EQ(record.map.perceptions.size(), 1u);
    EXPECT_TRUE(record.map.perceptions[0].inactive);
    EXPECT_FALSE(record.map.perceptions[0].hasSight);
    ASSERT_EQ(record.map.lights.size(), 1u);
    EXPECT_TRUE(record.map.lights[0].inactive);

    // Faded: the floor showing through at the inactive share, neither hidden nor drawn as if on.
    const Rgb floor = at(0, 6);
    const auto faded = [&](Rgb on) {
        const double a = PictureColors::INACTIVE_ALPHA;
        return Rgb{int(std::lround(floor.r + a * (on.r - floor.r))), int(std::lround(floor.g + a * (on.g - floor.g))),
                   int(std::lround(floor.b + a * (on.b - floor.b)))};
    };
    const Rgb wall = at(-7, 5); // off the middle, where the name is
    EXPECT_FALSE(Near(wall, floor, 40)) << Show(wall);
    EXPECT_TRUE(Near(at(5, 5), faded(wall), 4)) << Show(at(5, 5)) << " wanted " << Show(faded(wall));
    const Rgb guard = FromHex(PictureColors::STAGE[0]);
    EXPECT_TRUE(Near(at(-6, -6), faded(guard), 4)) << Show(at(-6, -6)) << " wanted " << Show(faded(guard));

    // The walk its order gave: from the start to the destination, drawn in the player's colour.
    ASSERT_EQ(record.paths.size(), 1u);
    ASSERT_GE(record.paths[0].points.size(), 2u);
    EXPECT_NEAR(record.paths[0].points.back().position.x, 8.0f, 0.05f);
    const Rgb player = FromHex(PictureColors::PLAYER);
    EXPECT_TRUE(Near(at(2, -9), player, 40)) << Show(at(2, -9));
    EXPECT_TRUE(Near(at(2, -7), floor, 2)) << Show(at(2, -7));
}

// A guard facing +x who sees without end, and a noise heard everywhere: radii of 1e308 (infinite
// once they are floats). Cairo alone would never finish such a picture.
constexpr const char* BOUNDLESS = R"({
    "objects": [
        {"name": "Floor", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "m_Size": [20, 1, 20]}]},
        {"name": "Player", "tag": "Player", "position": [0, 0, 8], "components": [
            {"type": "Actor", "m_IsPlayer": true},
            {"type": "ScriptTrigger", "m_TriggerEvent": {"type": "EventOnStart"}, "m_Instructions": [
                {"type": "InstructionPerceptionEmitNoise", "m_Tag": "Boom", "m_Intensity": 0.9, "m_Radius": 1e308}]}]},
        {"name": "Guard", "position": [0, 0, 0], "rotation": [0, 90, 0], "components": [
            {"type": "Perception", "m_Sensors": [
                {"type": "SensorSee", "m_PrimaryRadius": 1e308, "m_PrimaryAngle": 90, "m_PeripheralRadius": 1e308, "m_PeripheralAngle": 0},
                {"type": "SensorHear"}]}]}
    ]
})";

TEST_F(Pictures, BoundlessRadiiDrawAtOnceAndShowWhatReachesTheMap)
{
    // In the process for the record and its layout, then through the binary, which must draw the same.
    const RunRecord record = Run(BOUNDLESS, 2, -1, "inside");
    ASSERT_EQ(record.map.noises.size(), 1u);
    EXPECT_FALSE(std::isfinite(record.map.noises[0].radius));
    ASSERT_EQ(record.map.perceptions.size(), 1u);
    EXPECT_FALSE(std::isfinite(record.map.perceptions[0].sight.primaryRadius));
    const test::VigilResult r = test::RunVigil({"run", "yard.json", "--seconds", "2", "--quiet", "--picture", "binary.png"}, folder, folder);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(test::ReadFile(Png("binary")) == test::ReadFile(Png("inside")));

    const PictureLayout layout = LayoutPicture(record);
    const Image image(Png("binary"));
    ASSERT_TRUE(image.Ok());
    ASSERT_EQ(image.Height(), layout.height);
    const auto at = [&](double x, double z) { return image.At(layout.MapX(x), layout.MapY(z)); };
    const Rgb floor = FromHex(PictureColors::FLOOR);
    EXPECT_TRUE(Near(at(0, 0), FromHex(PictureColors::STAGE[0]))) << "the guard: " << Show(at(0, 0));
    struct Case
    {
        const char* what;
        double x, z;
        bool seen;
    };
    const Case points[] = {
        {"in front, at the floor's edge", 9.5, 0, true},
        {"in front, off to the side", 9.5, 8, true},
        {"beyond the floor, in the map's corner", 11, -10.5, true},
        {"behind", -6, 0, false},
        {"beside, outside the 90 degrees", 3, -6, false},
    };
    for (const Case& c : points)
    {
        SCOPED_TRACE(c.what);
        const Rgb p = at(c.x, c.z);
        if (c.seen)
            EXPECT_FALSE(Near(p, floor, 2) || Near(p, FromHex(PictureColors::MAP_BACKGROUND), 2)) << Show(p);
        else
            EXPECT_TRUE(Near(p, floor, 0)) << "neither the vision nor a noise ring: " << Show(p);
    }
}

// Every other kind of reach made boundless: a point light, a spot light, a din and a sounding piece
// of evidence, each of radius or range 1e308 (or 3e38, about the largest float, where the setting is
// a float, which a level file cannot exceed). Huge colliders are left to the clipping tests: a level
// file cannot make one infinite, and a finite one covers what this test looks at.
constexpr const char* BOUNDLESS_REACHES = R"({
    "objects": [
        {"name": "Floor", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "m_Size": [20, 1, 20]}]},
        {"name": "Lamp", "position": [-6, 3, -6], "components": [
            {"type": "LightSource", "m_Type": "Point", "m_Range": 3e38}, {"type": "Luminance"}]},
        {"name": "Spot", "position": [6, 4, -6], "rotation": [60, 0, 0], "components": [
            {"type": "LightSource", "m_Type": "Spot", "m_Range": 3e38, "m_SpotAngle": 60}]},
        {"name": "Hum", "position": [6, 0, 6], "components": [{"type": "Din", "m_Radius": 3e38, "m_Level": 0.1}]},
        {"name": "Safe", "position": [0, 1, 6], "components": [
            {"type": "Evidence", "m_Tag": "safe", "m_StartTampered": true, "m_NoiseRadius": 1e308}]},
        {"name": "Guard", "position": [0, 0, 0], "components": [{"type": "Perception", "m_Sensors": [{"type": "SensorHear"}]}]}
    ]
})";

TEST_F(Pictures, BoundlessLightsDinsEvidenceAndShapesDrawAtOnce)
{
    const RunRecord record = Run(BOUNDLESS_REACHES, 1, -1, "inside");
    const test::VigilResult r = test::RunVigil({"run", "yard.json", "--seconds", "1", "--quiet", "--picture", "binary.png"}, folder, folder);
    ASSERT_EQ(r.status, 0) << r.err;
    const PictureLayout layout = LayoutPicture(record);
    const Image image(Png("binary"));
    ASSERT_TRUE(image.Ok());
    ASSERT_EQ(image.Height(), layout.height);
    const auto at = [&](double x, double z) { return image.At(layout.MapX(x), layout.MapY(z)); };
    EXPECT_TRUE(Near(at(0, 6), FromHex(PictureColors::EVIDENCE_TAMPERED))) << Show(at(0, 6));
    EXPECT_TRUE(Near(at(0, 0), FromHex(PictureColors::STAGE[0]))) << Show(at(0, 0));
    // The lamp's light and the din reach over all the floor: none of it keeps its own colour.
    for (PlanPoint p : {PlanPoint{-9, -9}, PlanPoint{9, 9}, PlanPoint{3, -3}})
        EXPECT_FALSE(Near(at(p.x, p.z), FromHex(PictureColors::FLOOR), 2)) << p.x << ", " << p.z << ": " << Show(at(p.x, p.z));
}

TEST_F(Pictures, RecordingTheMapLeavesTheRandomGeneratorAsItWas)
{
    // Vision settings drawn at random: the map reads them, the simulation must not notice.
    std::string level = YARD;
    const std::string fixed = R"("m_PrimaryRadius": 4)";
    level.replace(level.find(fixed), fixed.size(), R"("m_PrimaryRadius": {"type": "GetDecimalRandomRange", "m_MinValue": 3, "m_MaxValue": 5})");
    Runtime runtime(7);
    runtime.BeginPlay();
    std::string error;
    ASSERT_TRUE(LoadLevelText(runtime, level, "yard.json", registry, &error)) << error;
    RunRecorder recorder("yard.json", 0.0);
    Random before = runtime.GetRandom();
    recorder.Start(runtime);
    ASSERT_TRUE(recorder.Record().map.taken);
    ASSERT_EQ(recorder.Record().map.perceptions.size(), 1u);
    const PlanSight& sight = recorder.Record().map.perceptions[0].sight;
    EXPECT_GE(sight.primaryRadius, 3.0f);
    EXPECT_LE(sight.primaryRadius, 5.0f);
    EXPECT_EQ(runtime.GetRandom().NextU64(), before.NextU64());
}

// The ads SDK played by the timeline: a banner loading from 1 s, held from 1.5 s and showing from
// 2 s; an interstitial asked for at 2 s that fails to fill; a rewarded ad loading from 1 s, held from
// 1.5 s, showing from 3 s until it pays and closes at 5.1 s.
constexpr const char* ADS = R"({
    "objects": [{"name": "Floor", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "m_Size": [8, 1, 8]}]}],
    "adsSdk": {"loadLatency": 0.5, "showLatency": 0.1, "openSeconds": 2, "outcomes": {"interstitial": ["noFill"]}},
    "timeline": [
        {"t": 1, "do": "adLoad", "format": "banner"},
        {"t": 1, "do": "adLoad", "format": "rewarded"},
        {"t": 2, "do": "adShow", "format": "banner"},
        {"t": 2, "do": "adLoad", "format": "interstitial"},
        {"t": 3, "do": "adShow", "format": "rewarded"}
    ]
})";

TEST_F(Pictures, EachAdFormatHasALaneOfItsStatesUnderTheChart)
{
    const RunRecord record = Run(ADS, 7, -1, "ads");
    const PictureLayout layout = LayoutPicture(record);
    const Image image(Png("ads"));
    ASSERT_TRUE(image.Ok());
    EXPECT_EQ(image.Height(), layout.height);
    ASSERT_EQ(record.ads.size(), 5u);
    std::vector<std::string> formats;
    for (const AdLane& lane : record.ads)
        formats.push_back(lane.format);
    EXPECT_EQ(formats, (std::vector<std::string>{"banner", "interstitial", "rewarded", "rewardedInterstitial", "appOpen"}));
    EXPECT_EQ(layout.adLaneCount, 5u);
    EXPECT_GT(layout.firstAdLaneTop, layout.firstLaneTop) << "under the chart";

    // The recorded states: each change once, in order.
    const auto states = [&](std::size_t lane) {
        std::vector<AdLaneState> out;
        for (const AdLaneChange& c : record.ads[lane].changes)
            out.push_back(c.state);
        return out;
    };
    using S = AdLaneState;
    EXPECT_EQ(states(0), (std::vector<S>{S::Loading, S::Showing})); // a banner is on the screen once it has an ad
    EXPECT_EQ(states(1), (std::vector<S>{S::Loading, S::Empty}));
    EXPECT_EQ(states(2), (std::vector<S>{S::Loading, S::Held, S::Showing, S::Empty}));
    EXPECT_TRUE(states(3).empty());
    ASSERT_EQ(record.ads[1].marks.size(), 1u);
    EXPECT_EQ(record.ads[1].marks[0].kind, AdMarkKind::Failed);
    ASSERT_EQ(record.ads[2].marks.size(), 1u);
    EXPECT_EQ(record.ads[2].marks[0].kind, AdMarkKind::Reward);
    EXPECT_NEAR(record.ads[2].marks[0].time, 5.1, 2.0 / 60.0 + 1e-9);

    // The picture: each lane in the colour of its state at the moment.
    struct Case
    {
        std::size_t lane;
        double time;
        AdLaneState state;
    };
    const Case cases[] = {
        {0, 0.7, S::Empty},   {0, 1.2, S::Loading}, {0, 1.8, S::Showing}, {0, 6.7, S::Showing},
        {1, 2.2, S::Loading}, {1, 4.2, S::Empty},   {2, 1.2, S::Loading}, {2, 2.7, S::Held},
        {2, 4.2, S::Showing}, {2, 6.2, S::Empty},   {3, 4.2, S::Empty},   {4, 4.2, S::Empty},
    };
    for (const Case& c : cases) // all between the time grid's lines (every 0.5 s here)
    {
        SCOPED_TRACE(testing::Message() << record.ads[c.lane].format << " at " << c.time);
        const Rgb p = image.At(layout.ChartX(c.time), layout.AdLaneTop(c.lane) + 3);
        EXPECT_TRUE(Near(p, FromHex(PictureColors::AD_STATE[static_cast<int>(c.state)]), 6)) << Show(p);
    }
}

TEST_F(Pictures, ARunWithoutAdsHasNoAdLanes)
{
    const RunRecord record = Run(YARD, 2, -1, "no-ads");
    EXPECT_TRUE(record.ads.empty());
    const PictureLayout layout = LayoutPicture(record);
    EXPECT_EQ(layout.adLaneCount, 0u);
    RunRecord withAds = record;
    withAds.ads.push_back({"banner", {}, {}});
    EXPECT_GT(LayoutPicture(withAds).height, layout.height);
}

TEST_F(Pictures, APictureThatCannotBeWrittenFailsBeforeTheRun)
{
    RunOptions options;
    options.level = VIGIL_DEMO_LEVEL;
    options.seconds = 1;
    options.quiet = true;
    options.picturePath = (folder / "no-such-folder" / "p.png").string();
    std::ostringstream out, err;
    EXPECT_EQ(RunLevel(options, registry, out, err), 1);
    EXPECT_EQ(err.str(), "vigil: cannot write the picture '" + options.picturePath + "': No such file or directory\n");

    // Drawing straight to a bad place reports it too.
    RunRecord record;
    const std::string error = WritePicture(record, options.picturePath);
    EXPECT_NE(error.find("cannot write the picture"), std::string::npos) << error;
    std::vector<unsigned char> png;
    EXPECT_EQ(EncodePicture(record, png), "");
    EXPECT_GT(png.size(), 8u);
}

std::vector<std::string> Words(const std::string& line)
{
    std::vector<std::string> out;
    std::istringstream in(line);
    for (std::string word; in >> word;)
        out.push_back(word);
    return out;
}

TEST(PictureOptions, AreParsedAndCheckedAgainstTheRun)
{
    std::string error;
    auto parsed = ParseCommandLine(Words("run level.json --seconds 30 --picture out.png --at 12.5"), &error);
    ASSERT_TRUE(parsed) << error;
    EXPECT_EQ(parsed->run.picturePath, "out.png");
    EXPECT_EQ(parsed->run.at, 12.5);
    parsed = ParseCommandLine(Words("run level.json --picture out.png"), &error);
    ASSERT_TRUE(parsed) << error;
    EXPECT_LT(parsed->run.at, 0.0); // the end of the run
    ASSERT_TRUE(ParseCommandLine(Words("run level.json --seconds 5 --picture p.png --at 5"), &error)) << error;

    struct Case
    {
        const char* line;
        const char* message;
    };
    const Case cases[] = {
        {"run a.json --picture", "--picture needs a value"},
        {"run a.json --picture p.png --at", "--at needs a value"},
        {"run a.json --picture p.png --at soon", "--at expects a time in seconds, 0 or more, got 'soon'"},
        {"run a.json --picture p.png --at -1", "--at expects a time in seconds, 0 or more, got '-1'"},
        {"run a.json --picture p.png --at inf", "--at expects a time in seconds, 0 or more, got 'inf'"},
        {"run a.json --at 2", "--at sets the moment of the picture and the screen; give it with --picture FILE or --screen FILE"},
        {"run a.json --seconds 5 --picture p.png --at 6", "--at 6 is after the end of the run (5 s; see --seconds)"},
        {"run a.json --at 12 --picture p.png", "--at 12 is after the end of the run (10 s; see --seconds)"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.line);
        error.clear();
        EXPECT_FALSE(ParseCommandLine(Words(c.line), &error));
        EXPECT_EQ(error, c.message);
    }
    EXPECT_NE(HelpText().find("--picture FILE"), std::string::npos);
    EXPECT_NE(HelpText().find("--at T"), std::string::npos);
}

} // namespace
} // namespace vigil::cli
