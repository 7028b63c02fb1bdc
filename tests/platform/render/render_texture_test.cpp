// A camera rendering into an off-screen texture: at the texture's size, the scene where it shows, read
// back through the runtime's active texture, released back to the screen, and saved as a PNG.
#include "render_fixture.h"

#include "platform/app/TempFolder.h"
#include "platform/app/Log.h"
#include "platform/app/AtomicFile.h"
#include "platform/render/PngFile.h"
#include "platform/render/RenderTexture.h"

#include <fstream>
#include <iterator>
#include <vector>

namespace vigil::test
{
namespace
{

bool SamePixels(const ScreenImage& a, const ScreenImage& b)
{
    // The sizes must agree before the rows are compared, because b's rows are read for as many
    // pixels as a is wide.
    if (a.GetWidth() != b.GetWidth() || a.GetHeight() != b.GetHeight()) return false;
    for (int row = 0; row < a.GetHeight(); ++row)
        if (!std::equal(a.Row(row), a.Row(row) + a.GetWidth(), b.Row(row))) return false;
    return true;
}

struct RenderTextureTest : RenderTest
{
    // The crate is one unit deep around z = 5, so its front face lies at z = 4.5, the point probed
    // below. The lamp stands above and in front of that face.
    RenderTextureTest()
    {
        Paint(Box("Crate", {0, 0, 5}, {1, 1, 1}).GetObject(), Rgba::Red());
        Object("Lamp", {0, 2, 2}).AddComponent<LightSource>().SetRange(20);
    }
    // Square, unlike the 160 x 120 screen, so an image painted at the wrong size shows up in its
    // width.
    RenderTexture texture{64, 64, true};
};

TEST_F(RenderTextureTest, TheCameraPaintsItsViewIntoItsTargetAtTheTexturesSize)
{
    camera.SetTargetTexture(&texture);
    ASSERT_EQ(camera.GetTargetTexture(), &texture);
    EXPECT_EQ(camera.GetPixelSize().x, 64.0f);
    camera.Render();
    const ScreenImage& image = texture.Image();
    ASSERT_EQ(image.GetWidth(), 64);
    ASSERT_EQ(image.GetHeight(), 64);
    EXPECT_TRUE(texture.HasDepth16());

    // The red is shaded by the lamp and the ambient light, so the channels are held to loose
    // bounds rather than to an exact colour.
    const Pixel8 crate = Seen(image, {0, 0, 4.5f});
    EXPECT_GT(crate.r, 100) << Show(crate);
    EXPECT_LT(crate.g, 40) << Show(crate);
    // A corner shows the sky along its ray through the texture.
    const Vec2 corner{0.5f, 63.5f};
    ExpectPixel(image.AtScreenPoint(corner.x, corner.y), SkyColor(camera.ScreenPointToRay(corner).direction));
}

TEST_F(RenderTextureTest, TheActiveTextureReadsBackAndReleasingGoesBackToTheScreen)
{
    EXPECT_EQ(RenderTexture::Active(runtime), nullptr);
    camera.SetTargetTexture(&texture);
    camera.Render();
    RenderTexture::SetActive(runtime, &texture);
    ASSERT_EQ(RenderTexture::Active(runtime), &texture);
    // A copy taken now; the comparison further down uses it to show that the texture did not
    // change afterwards.
    const ScreenImage shot = ReadPixels(*RenderTexture::Active(runtime));
    EXPECT_TRUE(SamePixels(shot, texture.Image()));

    RenderTexture::SetActive(runtime, nullptr);
    camera.SetTargetTexture(nullptr);
    EXPECT_EQ(camera.GetTargetTexture(), nullptr);
    EXPECT_EQ(camera.GetPixelSize().x, static_cast<float>(WIDTH));
    RecordingLogSink log;
    runtime.GetLog().SetSink(&log);
    camera.Render(); // nowhere to paint
    // The sink is a local of this test while the runtime belongs to the fixture, so it is detached
    // before it goes out of scope.
    runtime.GetLog().SetSink(nullptr);
    EXPECT_EQ(log.Count(LogLevel::Warning), 1u);
    // The render without a target must also leave the old texture's pixels as they were.
    EXPECT_TRUE(SamePixels(shot, texture.Image()));
    EXPECT_EQ(Render().GetWidth(), WIDTH);
}

TEST_F(RenderTextureTest, ATextureDestroyedWhileActiveIsActiveNoMore)
{
    {
        RenderTexture brief(8, 8);
        // Making brief active, then texture, then brief again checks that its destruction leaves
        // no active texture at all, neither brief nor the one that was active in between.
        RenderTexture::SetActive(runtime, &brief);
        RenderTexture::SetActive(runtime, &texture);
        RenderTexture::SetActive(runtime, &brief);
    }
    EXPECT_EQ(RenderTexture::Active(runtime), nullptr);
    {
        Runtime other(1);
        RenderTexture::SetActive(other, &texture);
    } // the runtime goes first; the texture must not reach back into it
    // The texture is a member of the derived fixture and the runtime of its base, so here the
    // texture is destroyed first, the opposite order to the block above.
    RenderTexture::SetActive(runtime, &texture);
    EXPECT_EQ(RenderTexture::Active(runtime), &texture);
}

TEST_F(RenderTextureTest, APngOfTheTextureIsWrittenWhole)
{
    camera.SetTargetTexture(&texture);
    camera.Render();
    const TempFolder temp;
    // Nothing in the test creates the shots folder, so writing the file has to.
    const std::filesystem::path path = temp / "shots" / "crate.png";
    ScreenImage shot = ReadPixels(texture);
    ASSERT_EQ(WritePngFile(shot, path), "");
    std::ifstream in(path, std::ios::binary);
    const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<unsigned char> expected;
    ASSERT_EQ(EncodePng(shot, expected), "");
    // With both end iterators given, the lengths are compared too, so a file cut short fails as
    // well as one with a wrong byte.
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), expected.begin(), expected.end()));
    // The temporary path that belongs to this file must not be left behind once the write has
    // succeeded.
    EXPECT_FALSE(std::filesystem::exists(AtomicTempPath(path)));
}

} // namespace
} // namespace vigil::test
