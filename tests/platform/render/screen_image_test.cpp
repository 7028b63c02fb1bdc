/*
 * Checks how pixels are packed, addressed and encoded as PNG, and that a surface colour written in
 * a level file reaches the screen. The PNG is decoded by cairo from memory through a small reader,
 * so the encoder is judged by a separate decoder rather than by its own code.
 */
#include "render_fixture.h"

#include "platform/level/LevelLoader.h"
#include "platform/level/PlatformTypes.h"
#include "platform/level/TypeRegistry.h"

#include <cairo.h>

#include <cstring>
#include <vector>

namespace vigil::test
{
namespace
{

// Feeds a byte vector to cairo piece by piece. It only refers to the vector, which must outlive
// the reader and stay unchanged while cairo is reading.
struct PngReader
{
    const std::vector<unsigned char>& bytes;
    std::size_t at = 0;

    static cairo_status_t Read(void* closure, unsigned char* data, unsigned int length)
    {
        auto& self = *static_cast<PngReader*>(closure);
        // A request beyond the end fails as a whole instead of copying part of it, so a PNG cut
        // short is reported through the surface's status.
        if (self.at + length > self.bytes.size())
            return CAIRO_STATUS_READ_ERROR;
        std::memcpy(data, self.bytes.data() + self.at, length);
        self.at += length;
        return CAIRO_STATUS_SUCCESS;
    }
};

TEST(ScreenImage, ThePngReadsBackWithTheSameSizeAndPixels)
{
    ScreenImage image(7, 3);
    image.Fill(PackOpaque(0, 0, 1));
    // Row 0 is the top row in memory. One pixel that differs from the fill in a corner reveals an
    // image that comes back flipped or mirrored.
    image.Row(0)[0] = PackOpaque(1, 0, 0); // the top-left corner
    std::vector<unsigned char> png;
    ASSERT_EQ(EncodePng(image, png), "");

    PngReader reader{png};
    cairo_surface_t* read = cairo_image_surface_create_from_png_stream(PngReader::Read, &reader);
    ASSERT_EQ(cairo_surface_status(read), CAIRO_STATUS_SUCCESS);
    EXPECT_EQ(cairo_image_surface_get_width(read), 7);
    EXPECT_EQ(cairo_image_surface_get_height(read), 3);
    // Cairo keeps each pixel as a 32-bit word with alpha in the highest byte, then red, green and
    // blue, so red reads as 0xFFFF0000 on any byte order.
    const auto* top = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(read));
    EXPECT_EQ(top[0], 0xFFFF0000u);
    EXPECT_EQ(top[1], 0xFF0000FFu);
    cairo_surface_destroy(read);

    // Screen points count from the bottom: the top-left pixel is at y = height - 1.
    EXPECT_EQ(image.AtScreenPoint(0.5f, 2.5f).r, 255);
    EXPECT_EQ(image.AtScreenPoint(0.5f, 0.5f).r, 0);
    // Columns run from 0 to 6, so x = 7 is the first one past the edge; it gives a transparent
    // pixel instead of the next row's first.
    EXPECT_EQ(image.At(7, 0).a, 0); // outside

    ScreenImage empty;
    EXPECT_NE(EncodePng(empty, png), "");
}

TEST(ScreenImage, PackingClampsEachChannel)
{
    // 2.0 is held to 255 (FF), -1.0 to 0 (00), and 0.5 rounds up from 127.5 to 128 (80).
    EXPECT_EQ(PackOpaque(2.0f, -1.0f, 0.5f), 0xFFFF0080u);
    // Not-a-number counts as 0, so it cannot spill into the other channels.
    EXPECT_EQ(PackOpaque(NAN, 1.0f, 0.0f), 0xFF00FF00u);
}

TEST(SurfaceColorLevel, ALevelFileGivesAColliderItsColour)
{
    TypeRegistry registry;
    RegisterPlatformTypes(registry);
    Runtime runtime(1);
    runtime.Service<Screen>().SetSize(40, 30);
    std::string error;
    ASSERT_TRUE(LoadLevelText(runtime, R"({"navigation": {"enabled": false}, "objects": [
        {"name": "Eye", "tag": "MainCamera", "components": [{"type": "Camera"}]},
        {"name": "Crate", "position": [0, 0, 5], "components": [
            {"type": "BoxCollider", "m_Size": [4, 4, 1]}, {"type": "SurfaceColor", "m_Color": [0, 1, 0, 1]}]}]})",
                              "crate.json", registry, &error))
        << error;
    const Camera* camera = Camera::Main(runtime);
    ASSERT_NE(camera, nullptr);
    ScreenRenderOptions options;
    options.ambient = 1.0f;
    const ScreenImage image = RenderScreen(runtime, *camera, options);
    // The middle of the 40 x 30 screen, where the crate straight ahead of the camera shows.
    // Ambient light of 1 with no lamps leaves its green unshaded.
    ExpectPixel(image.AtScreenPoint(20, 15), Rgba::Green());

    // An object may carry one SurfaceColor, so a level that gives it two is refused.
    EXPECT_FALSE(LoadLevelText(runtime, R"({"objects": [{"name": "Twice", "components": [
        {"type": "SurfaceColor"}, {"type": "SurfaceColor"}]}]})", "twice.json", registry, &error));
}

} // namespace
} // namespace vigil::test
