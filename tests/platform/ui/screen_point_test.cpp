/*
 * Checks ScreenPointToLocalPointInRectangle and its reverse, LocalToScreenPoint, on rects set up
 * in code. The first test runs a table of scales, turns and offsets through both directions, the
 * second changes the canvas's render mode and camera between calls, and the third uses points and
 * rects that have no answer. The local point is preset to a recognisable value, so a written
 * result can be told from an untouched one.
 */
#include "platform/ui/ui_fixture.h"

#include "platform/camera/Camera.h"

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace vigil::test
{
namespace
{

using ScreenPoints = UiTest;

TEST_F(ScreenPoints, AScreenPixelMapsToTheRectsOwnSpaceAndBack)
{
    struct Case
    {
        const char* name;
        float scaleFactor;
        float angle;
        Vec3 scale;
        Vec2 offset; // pixels from the pivot's pixel
        Vec2 local;
    };
    // The rect's pivot sits 100 x 50 canvas units right of and above the screen's centre.
    const std::vector<Case> cases = {
        {"plain", 1, 0, {1, 1, 1}, {20, 10}, {20, 10}},
        {"at its pivot", 1, 0, {1, 1, 1}, {0, 0}, {0, 0}},
        {"scale factor 2: pixels are half units", 2, 0, {1, 1, 1}, {20, 10}, {10, 5}},
        {"doubled", 1, 0, {2, 2, 1}, {20, 10}, {10, 5}},
        {"turned 90", 1, 90, {1, 1, 1}, {20, 10}, {10, -20}},
        {"outside the rect still maps", 1, 0, {1, 1, 1}, {-500, -250}, {-500, -250}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        canvas.m_ScaleFactor = c.scaleFactor;
        RectTransform& rect = Element(c.name, [](RectTransform& r) { r.m_AnchoredPosition = {100, 50}; });
        // Turning by 90 takes the rect's x axis to screen up, so the pixel offset (20, 10) is
        // undone to (y, -x) = (10, -20).
        rect.GetObject().SetLocalEulerAngles({0, 0, c.angle});
        rect.GetObject().SetLocalScale(c.scale);
        // The pivot's pixel follows the scale factor: (500, 250) at 1, (600, 300) at 2.
        const Vec2 pivotPixel = (Vec2{100, 50} + Vec2{400, 200} / c.scaleFactor) * c.scaleFactor;
        // With scale factor 2 this is (600, 300) + (20, 10) = (620, 310), and the 20 x 10 pixels
        // become 10 x 5 units.
        const Vec2 pixel = pivotPixel + c.offset;
        // Far from every expected value: at the pivot the answer is (0, 0), which a zeroed
        // variable would match without being written.
        Vec2 local{123, 456};
        ASSERT_TRUE(ScreenPointToLocalPointInRectangle(rect, pixel, nullptr, local));
        ExpectNear(local, c.local);
        Vec2 back;
        ASSERT_TRUE(rect.LocalToScreenPoint(local, back));
        ExpectNear(back, pixel);
    }
}

TEST_F(ScreenPoints, ACameraCanvasNeedsACameraAndMapsAsTheOverlay)
{
    RectTransform& rect = Element("Item", [](RectTransform& r) { r.m_AnchoredPosition = {100, 50}; });
    canvas.m_RenderMode = CanvasRenderMode::ScreenSpaceCamera;
    Vec2 local{7, 7};
    EXPECT_FALSE(ScreenPointToLocalPointInRectangle(rect, {500, 250}, nullptr, local));
    ExpectNear(local, {7, 7});
    EXPECT_EQ(canvas.GetEventCamera(), nullptr);

    SceneObject& eye = runtime.GetScene().CreateObject("Eye");
    Camera& camera = eye.AddComponent<Camera>();
    // The camera is passed in while the canvas still has none. The pivot's pixel is (500, 250), so
    // 10 pixels to the right gives (10, 0).
    EXPECT_TRUE(ScreenPointToLocalPointInRectangle(rect, {510, 250}, &camera, local));
    ExpectNear(local, {10, 0});

    canvas.m_WorldCamera = &camera; // found on the canvas when none is given
    EXPECT_EQ(canvas.GetEventCamera(), &camera);
    EXPECT_TRUE(ScreenPointToLocalPointInRectangle(rect, {500, 260}, nullptr, local));
    ExpectNear(local, {0, 10});

    runtime.GetScene().Destroy(eye);
    // m_WorldCamera stays assigned across the destruction, and the next call must fail as it did
    // with no camera.
    runtime.GetScene().FlushDestroyed();
    EXPECT_FALSE(ScreenPointToLocalPointInRectangle(rect, {500, 250}, nullptr, local));

    canvas.m_RenderMode = CanvasRenderMode::ScreenSpaceOverlay; // an overlay needs none
    EXPECT_TRUE(ScreenPointToLocalPointInRectangle(rect, {500, 250}, nullptr, local));
    ExpectNear(local, {0, 0});
}

TEST_F(ScreenPoints, UnmappablePointsFailAndLeaveTheResultAlone)
{
    struct Case
    {
        const char* name;
        std::function<RectTransform&()> make;
        Vec2 pixel;
    };
    // Each rect is built by a lambda, so it is created inside the loop, under its own trace. The
    // spelled-out return type matters: without it a lambda would return the RectTransform by
    // value.
    const std::vector<Case> cases = {
        {"no canvas above",
         [&]() -> RectTransform& { return runtime.GetScene().CreateObject("Loose").AddComponent<RectTransform>(); },
         {10, 10}},
        {"squashed to nothing",
         [&]() -> RectTransform& {
             RectTransform& r = Element("Flat");
             // With x scale 0 every local x lands on the same pixel column, so there is no inverse
             // to find.
             r.GetObject().SetLocalScale({0, 1, 1});
             return r;
         },
         {10, 10}},
        {"its parent squashed",
         [&]() -> RectTransform& {
             RectTransform& parent = Element("Flat parent");
             // The child's own scale is untouched; the zero reaches it only through the parent.
             parent.GetObject().SetLocalScale({1, 0, 1});
             return Element("Child", &parent.GetObject());
         },
         {10, 10}},
        {"turned edge-on",
         [&]() -> RectTransform& {
             RectTransform& r = Element("Edge-on");
             // A 90 degree turn about y points the rect's x axis into the screen, leaving a width
             // of cos 90 = 0. In floats this can come out tiny instead of exactly zero.
             r.GetObject().SetLocalEulerAngles({0, 90, 0});
             return r;
         },
         {10, 10}},
        {"not a number", [&]() -> RectTransform& { return Element("Fine"); }, {NAN, 10}},
        {"infinite", [&]() -> RectTransform& { return Element("Fine too"); }, {10, INFINITY}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        RectTransform& rect = c.make();
        Vec2 local{3, 4};
        EXPECT_FALSE(ScreenPointToLocalPointInRectangle(rect, c.pixel, nullptr, local));
        ExpectNear(local, {3, 4});
        // Only the loose rect gets here, as Element puts the others under the canvas. The reverse
        // mapping must fail too and leave its output alone.
        if (rect.GetCanvas() == nullptr)
        {
            Vec2 pixel{5, 6};
            EXPECT_FALSE(rect.LocalToScreenPoint({0, 0}, pixel));
            ExpectNear(pixel, {5, 6});
        }
    }
}

} // namespace
} // namespace vigil::test
