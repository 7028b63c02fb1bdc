// `vigil run --screen`, through the real binary: the player's screen as a PNG of the level's screen
// size at the moment asked for, and the runs that cannot draw one.
#include "VigilProcess.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace vigil::cli
{
namespace
{
namespace fs = std::filesystem;
using test::VigilResult;

// A 64 x 48 screen looking at a red crate that a script takes away after one second,
// with a green badge in the UI's top-left corner.
constexpr const char* LEVEL = R"({
    "navigation": {"enabled": false},
    "screen": {"width": 64, "height": 48},
    "objects": [
        {"name": "Eye", "tag": "MainCamera", "position": [0, 0, -5], "components": [{"type": "Camera"}]},
        {"name": "Crate", "components": [
            {"type": "BoxCollider", "m_Size": [3, 3, 1]},
            {"type": "SurfaceColor", "m_Color": [1, 0, 0, 1]}]},
        {"name": "Stagehand", "components": [
            {"type": "ScriptTrigger", "m_TriggerEvent": {"type": "EventOnStart"}, "m_Instructions": [
                {"type": "InstructionWait", "m_Seconds": 1},
                {"type": "InstructionSetActive", "m_Object": "Crate", "m_Active": false}]}]},
        {"name": "Lamp", "position": [0, 0, -3], "components": [{"type": "LightSource", "m_Range": 10}]},
        {"name": "HUD", "components": [{"type": "Canvas"}, {"type": "RectTransform"}]},
        {"name": "Badge", "parent": "HUD", "components": [
            {"type": "RectTransform", "m_AnchorMin": [0, 1], "m_AnchorMax": [0, 1], "m_Pivot": [0, 1], "m_SizeDelta": [10, 10]},
            {"type": "Image", "m_Color": [0, 1, 0, 1]}]}]})";

struct Rgb
{
    int r = 0, g = 0, b = 0;
};

// Pixels lie row by row from the top with no padding between rows, so a pixel's index is row *
// width + x. In a 64-pixel-wide picture, At(3, 3) reads index 3 * 64 + 3 = 195. At checks no
// bounds, so callers must know the picture's size first.
struct Png
{
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels;

    // `row` from the top.
    Rgb At(int x, int row) const
    {
        const std::uint32_t p = pixels[static_cast<std::size_t>(row * width + x)];
        // Cairo keeps a pixel as one native-endian 32-bit word with red in bits 16 to 23, green in
        // 8 to 15 and blue in 0 to 7. The top byte is dropped.
        return {static_cast<int>((p >> 16) & 0xFF), static_cast<int>((p >> 8) & 0xFF), static_cast<int>(p & 0xFF)};
    }
};

// Returns false and leaves `out` as it was when the file cannot be read as a PNG.
bool ReadPng(const fs::path& path, Png& out)
{
    // Cairo reports a failed load through a surface in an error state, not a null pointer, so the
    // status decides, and the surface is destroyed on both paths.
    cairo_surface_t* s = cairo_image_surface_create_from_png(path.c_str());
    const bool ok = cairo_surface_status(s) == CAIRO_STATUS_SUCCESS;
    if (ok)
    {
        cairo_surface_flush(s);
        out.width = cairo_image_surface_get_width(s);
        out.height = cairo_image_surface_get_height(s);
        // The stride is in bytes and may be more than four times the width, so the row offset is
        // added to the byte pointer before the cast to 32-bit pixels.
        const int stride = cairo_image_surface_get_stride(s);
        const unsigned char* data = cairo_image_surface_get_data(s);
        out.pixels.clear();
        for (int row = 0; row < out.height; ++row)
            for (int x = 0; x < out.width; ++x)
                out.pixels.push_back(reinterpret_cast<const std::uint32_t*>(data + row * stride)[x]);
    }
    cairo_surface_destroy(s);
    return ok;
}

// The crate is lit by a lamp, so its exact shade is not fixed; red has to be bright and more than
// twice each other channel. (120, 50, 50) passes, while white fails because 255 is not above 510.
bool Reddish(Rgb p) { return p.r > 100 && p.r > 2 * p.g && p.r > 2 * p.b; }

struct ScreenOutput : test::VigilFolders
{
    ScreenOutput() : VigilFolders("screen") {}
    void SetUp() override
    {
        VigilFolders::SetUp();
        Write("L.json", LEVEL);
    }
};

TEST_F(ScreenOutput, TheScreenIsDrawnAtTheMomentAskedForAtTheLevelsScreenSize)
{
    struct Case
    {
        // Extra arguments for the run; empty means that no --at is given.
        std::vector<std::string> moment;
        const char* summary;
        bool crateInView;
    };
    const Case cases[] = {
        {{"--at", "0.5"}, "screen: s.png (at 0.50 s)", true},
        {{"--at", "0"}, "screen: s.png (at 0.00 s)", true},
        {{}, "screen: s.png (at 2.00 s)", false}, // the end of the run: the crate is gone
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.summary);
        std::vector<std::string> args = {"run", "L.json", "--seconds", "2", "--quiet", "--screen", "s.png"};
        args.insert(args.end(), c.moment.begin(), c.moment.end());
        const VigilResult r = Vigil(args);
        ASSERT_EQ(r.status, 0) << r.err;
        // The newline in the searched text makes sure that nothing follows the time on the summary
        // line.
        EXPECT_NE(r.err.find(std::string(c.summary) + "\n"), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("before --at"), std::string::npos) << r.err;

        Png png;
        ASSERT_TRUE(ReadPng(work / "s.png", png));
        EXPECT_EQ(png.width, 64);
        EXPECT_EQ(png.height, 48);
        // (32, 24) is the middle of the 64 x 48 screen, where the camera at z = -5 sees the crate
        // at the origin until the script switches it off at 1 s.
        EXPECT_EQ(Reddish(png.At(32, 24)), c.crateInView);
        // (3, 3) lies inside the 10 x 10 badge in the top-left corner. The badge stays for the
        // whole run, so it is expected in each case, and a picture drawn upside down would miss
        // it.
        const Rgb badge = png.At(3, 3);
        EXPECT_TRUE(badge.g > 200 && badge.r < 50 && badge.b < 50) << badge.r << " " << badge.g << " " << badge.b;
        // Without this, a later case that wrote no picture could pass on the one left by the case
        // before.
        fs::remove(work / "s.png");
    }
}

TEST_F(ScreenOutput, AMomentThatTheRunNeverReachesShowsTheEndWithANote)
{
    // Two frames of half a second end the run at 1 s, before 1.1.
    const VigilResult r = Vigil({"run", "L.json", "--seconds", "1.2", "--fps", "2", "--quiet", "--screen", "s.png", "--at", "1.1"});
    // Asking for a moment past the end gives a note, not a failure.
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("vigil: game time ended at 1.00 s, before --at 1.1; the screen shows the end\n"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("screen: s.png (at 1.00 s)\n"), std::string::npos) << r.err;
}

TEST_F(ScreenOutput, ALevelWithoutAMainCameraFailsAndWritesNothing)
{
    // The output path already holds a file, so the test can tell a run that fails before writing
    // from one that replaces or empties the file.
    Write("old.png", "an earlier screen");
    std::string level = LEVEL;
    // 12 is the length of "MainCamera" with its two quotes, so the whole JSON string is swapped
    // for the new tag.
    level.replace(level.find("\"MainCamera\""), 12, "\"Untagged\"");
    Write("NoCamera.json", level);
    const VigilResult r = Vigil({"run", "NoCamera.json", "--seconds", "1", "--quiet", "--screen", "old.png"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("vigil: --screen: the level has no main camera (an active, enabled Camera on an object tagged "
                         "\"MainCamera\")\n"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(test::ReadFile(work / "old.png"), "an earlier screen");
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(work))
        ++entries;
    // The three are L.json from SetUp, old.png and NoCamera.json.
    EXPECT_EQ(entries, 3u) << "a temporary file was left behind";
}

} // namespace
} // namespace vigil::cli
