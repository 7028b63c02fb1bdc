/*
 * Paints canvas elements onto a black image and checks the pixels at chosen canvas points. The
 * fixture owns one canvas; Element and Filled hang rectangles under it or under a given parent,
 * and Paint draws the whole UI afresh, so a test can change an element and paint again to see the
 * effect. The 3D scene is never rendered here, so whatever is not black comes from the UI. Text is
 * judged by counting coloured pixels, since its exact shapes depend on the font.
 */
#include "render_fixture.h"

#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

#include <cstdlib>
#include <vector>

namespace vigil::test
{
namespace
{

// The UI painted over a black screen, 160 x 120; canvas units are pixels unless a test says
// otherwise, with the canvas's origin at pixel (80, 60).
struct UiPainter : RenderTest
{
    // The members below are initialised before this body runs, so the object already exists and
    // carries its Canvas.
    UiPainter() { canvasObject.AddComponent<RectTransform>(); }

    // A `size` element centred on canvas point `at`.
    RectTransform& Element(const char* name, Vec2 at, Vec2 size, SceneObject* parent = nullptr)
    {
        SceneObject& object = runtime.GetScene().CreateObject(name);
        // Without a given parent the element goes directly under the canvas, which makes elements
        // added that way siblings in the order they were created.
        object.SetParent(parent != nullptr ? parent : &canvasObject, false);
        return object.AddConfiguredComponent<RectTransform>([&](RectTransform& r) {
            r.m_AnchoredPosition = at;
            r.m_SizeDelta = size;
        });
    }
    Image& Filled(const char* name, Vec2 at, Vec2 size, Rgba color, SceneObject* parent = nullptr)
    {
        return Element(name, at, size, parent).GetObject().AddConfiguredComponent<Image>([&](Image& i) { i.m_Color = color; });
    }
    ScreenImage Paint()
    {
        ScreenImage image(WIDTH, HEIGHT);
        // An opaque black base makes unpainted pixels known, and gives half-transparent elements
        // something definite to blend with.
        image.Fill(PackOpaque(0, 0, 0));
        PaintUi(runtime, image);
        return image;
    }
    // The pixel under canvas point `at` (scale factor 1).
    static Pixel8 At(const ScreenImage& image, Vec2 at) { return image.AtScreenPoint(80.0f + at.x, 60.0f + at.y); }

    SceneObject& canvasObject = runtime.GetScene().CreateObject("HUD");
    Canvas& canvas = canvasObject.AddComponent<Canvas>();
};

const Rgba BLACK = Rgba::Black();
const Rgba ORANGE{1.0f, 0.5f, 0.0f};

TEST_F(UiPainter, AnImageFillsItsRectangleInItsColourInEitherRenderMode)
{
    // The badge covers x from -40 to -20 and y from 15 to 25. The inside probes include points one
    // unit from its edges, the outside ones points two units beyond them.
    Filled("Badge", {-30, 20}, {20, 10}, ORANGE);
    for (const CanvasRenderMode mode : {CanvasRenderMode::ScreenSpaceOverlay, CanvasRenderMode::ScreenSpaceCamera})
    {
        SCOPED_TRACE(static_cast<int>(mode));
        canvas.m_RenderMode = mode;
        const ScreenImage image = Paint();
        for (const Vec2 inside : {Vec2{-30, 20}, Vec2{-39, 16}, Vec2{-21, 24}})
            ExpectPixel(At(image, inside), ORANGE);
        for (const Vec2 outside : {Vec2{-30, 27}, Vec2{-42, 20}, Vec2{-18, 20}, Vec2{0, 0}})
            ExpectPixel(At(image, outside), BLACK);
    }
}

TEST_F(UiPainter, WhatIsHiddenOrSwitchedOffIsNotPainted)
{
    struct Case
    {
        const char* name;
        // A plain function pointer is enough because the lambdas capture nothing; each gets all
        // three objects and changes the one its case is about.
        void (*hide)(Image& image, SceneObject& parent, Canvas& canvas);
    };
    const Case cases[] = {
        {"inactive element", [](Image& i, SceneObject&, Canvas&) { i.GetObject().SetActive(false); }},
        {"inactive parent", [](Image&, SceneObject& p, Canvas&) { p.SetActive(false); }},
        {"disabled image", [](Image& i, SceneObject&, Canvas&) { i.SetEnabled(false); }},
        {"disabled canvas", [](Image&, SceneObject&, Canvas& c) { c.SetEnabled(false); }},
        {"fully faded group", [](Image&, SceneObject& p, Canvas&) { p.AddComponent<CanvasGroup>().m_Alpha = 0.0f; }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SceneObject& panel = Element(c.name, {0, 0}, {100, 100}).GetObject();
        Image& image = Filled("Icon", {0, 0}, {20, 20}, ORANGE, &panel);
        // Seeing the icon first proves that the black afterwards comes from hiding it and not from
        // an icon that was never painted.
        ExpectPixel(At(Paint(), {0, 0}), ORANGE);
        c.hide(image, panel, canvas);
        ExpectPixel(At(Paint(), {0, 0}), BLACK);
        // Undoes the one change that would carry over to the next case, then puts this case's
        // panel out of the way so that its icon cannot show there.
        canvas.SetEnabled(true);
        panel.SetActive(false);
    }
}

TEST_F(UiPainter, ChildrenArePaintedOverTheirParentAndLaterSiblingsOverEarlierOnes)
{
    // The panel covers x from -30 to 30, with the child at -20 to 0 and the later element at 0 to
    // 20. Both lie wholly on the panel, so their colours show only if they are painted after it;
    // the last probe is where neither covers it.
    Image& parent = Filled("Panel", {0, 0}, {60, 40}, Rgba::Blue());
    Filled("Child", {-10, 0}, {20, 20}, Rgba::Red(), &parent.GetObject());
    Filled("Later", {10, 0}, {20, 20}, Rgba::Green());
    const ScreenImage image = Paint();
    ExpectPixel(At(image, {-15, 0}), Rgba::Red());
    ExpectPixel(At(image, {5, 0}), Rgba::Green()); // a later root element over the panel
    ExpectPixel(At(image, {-25, 15}), Rgba::Blue());
}

TEST_F(UiPainter, CanvasGroupAlphaBlendsTheElementOverWhatIsBelow)
{
    SceneObject& panel = Element("Panel", {0, 0}, {100, 100}).GetObject();
    panel.AddComponent<CanvasGroup>().m_Alpha = 0.5f;
    Filled("Icon", {0, 0}, {20, 20}, Rgba::White(), &panel);
    // White at half alpha over black gives 0.5 in each channel, and the icon takes the alpha from
    // the group on its parent.
    ExpectPixel(At(Paint(), {0, 0}), {0.5f, 0.5f, 0.5f});
}

TEST_F(UiPainter, AFillAmountKeepsThePartFromTheLeftEdge)
{
    // The bar runs from x = -40 to 40. A fill of 0.5 ends at 0, and one of 0.25 ends at -40 + 20 =
    // -20, which is why -25 is painted and -15 is not.
    Image& bar = Filled("Bar", {0, 0}, {80, 10}, ORANGE);
    struct Case
    {
        float fill;
        float x;
        bool painted;
    };
    const Case cases[] = {{0.5f, -30, true}, {0.5f, -5, true}, {0.5f, 5, false}, {0.5f, 30, false},
                          {1.0f, 35, true},  {0.0f, -35, false}, {0.25f, -25, true}, {0.25f, -15, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE("fill " + std::to_string(c.fill) + " at x " + std::to_string(c.x));
        bar.SetFillAmount(c.fill);
        ExpectPixel(At(Paint(), {c.x, 0}), c.painted ? ORANGE : BLACK);
    }
}

TEST_F(UiPainter, ARotatedAndScaledElementIsPaintedAsItsTurnedQuad)
{
    // Half a side is 20, so turned by 45 degrees the corners lie 28.3 from the centre along the
    // axes. The point (17, 17) is inside the upright square but outside the turned one, where x
    // and y may add up to 28.3 at most.
    Image& diamond = Filled("Diamond", {0, 0}, {40, 40}, ORANGE);
    diamond.GetObject().SetLocalEulerAngles({0, 0, 45});
    ScreenImage image = Paint();
    ExpectPixel(At(image, {0, 0}), ORANGE);
    ExpectPixel(At(image, {0, 26}), ORANGE); // a turned corner reaches 28 up
    ExpectPixel(At(image, {17, 17}), BLACK);  // where the unturned corner was
    ExpectPixel(At(image, {-17, -17}), BLACK);

    diamond.GetObject().SetLocalEulerAngles({0, 0, 0});
    // The half sizes become 10 across and 40 up, so (0, 35) is now inside and (15, 0) outside, the
    // reverse of the unscaled square.
    diamond.GetObject().SetLocalScale({0.5f, 2.0f, 1.0f});
    image = Paint();
    ExpectPixel(At(image, {0, 35}), ORANGE);
    ExpectPixel(At(image, {15, 0}), BLACK);
}

TEST_F(UiPainter, ACanvasScaleFactorSizesEverythingInPixels)
{
    canvas.m_ScaleFactor = 2.0f; // the canvas is 80 x 60 units, its origin still at pixel (80, 60)
    // In units the badge covers x from 5 to 15 and y from -5 to 5; doubled, that is 10 to 30 and
    // -10 to 10 pixels from the origin. So 29 across and 9 up is still inside and 32 across is
    // not.
    Filled("Badge", {10, 0}, {10, 10}, ORANGE);
    const ScreenImage image = Paint();
    ExpectPixel(image.AtScreenPoint(80 + 20, 60), ORANGE);
    ExpectPixel(image.AtScreenPoint(80 + 29, 60 + 9), ORANGE);
    ExpectPixel(image.AtScreenPoint(80 + 32, 60), BLACK);
}

// Counts the pixels of the text's colour (red stronger than the rest) inside and outside a box of
// screen pixels around the canvas origin.
struct Ink
{
    int left = 0;  // inside, left of the middle
    int right = 0; // inside, the rest
    int outside = 0;
    int Inside() const { return left + right; }
};
Ink CountInk(const ScreenImage& image, int halfWidth, int halfHeight)
{
    Ink ink;
    for (int row = 0; row < image.GetHeight(); ++row)
        for (int x = 0; x < image.GetWidth(); ++x)
        {
            const Pixel8 p = image.At(x, row);
            // Skips faint edge pixels and other colours: red must be at least 100, with green and
            // blue at most half of it. White, black and pure green are never counted.
            if (p.r < 100 || p.g > p.r / 2 || p.b > p.r / 2)
                continue;
            const int dx = x - 80;
            // Rows count from the top but canvas points from the bottom, so the row is flipped
            // first: in a 120-high image row 59 becomes 60 and gives dy = 0.
            const int dy = (image.GetHeight() - 1 - row) - 60;
            if (std::abs(dx) > halfWidth || std::abs(dy) > halfHeight)
                ++ink.outside;
            else
                ++(dx < 0 ? ink.left : ink.right);
        }
    return ink;
}

TEST_F(UiPainter, TextIsPaintedInItsColourCentredInItsRectangle)
{
    Text& label = Element("Label", {0, 0}, {120, 30}).GetObject().AddConfiguredComponent<Text>([](Text& t) {
        t.m_Color = Rgba::Red();
        t.m_Text = "Alarm!";
        t.m_FontSize = 16;
    });
    // Half of the label's 120 x 30 rectangle, so ink outside the box is ink outside the rectangle.
    const Ink ink = CountInk(Paint(), 60, 15);
    EXPECT_GT(ink.Inside(), 30);
    EXPECT_EQ(ink.outside, 0);
    // Centred: about as much ink on either side of the middle.
    EXPECT_GT(ink.left, ink.right / 2);
    EXPECT_GT(ink.right, ink.left / 2);

    // Bytes that are not UTF-8 still paint, and so does what comes after them.
    label.m_Text = "caf\xC3\xA9 \xFF\xFE end";
    // Lies below the label's rectangle and is green, so it does not count as ink; that it shows
    // proves the painter carried on after the broken text.
    Filled("After", {0, -40}, {10, 10}, Rgba::Green());
    const ScreenImage broken = Paint();
    EXPECT_GT(CountInk(broken, 60, 15).Inside(), 30);
    ExpectPixel(At(broken, {0, -40}), Rgba::Green());

    label.m_Text.clear();
    // The box now spans the whole image, dx from -80 to 79 and dy from -60 to 59, so no leftover
    // ink can hide outside it.
    EXPECT_EQ(CountInk(Paint(), 80, 60).Inside(), 0);
}

} // namespace
} // namespace vigil::test
