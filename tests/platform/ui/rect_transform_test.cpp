/*
 * Checks the layout arithmetic of UI rectangles: placement from anchors, pivot and size, nesting,
 * world corners under rotation and scale, and bounds seen from another rectangle. Elements are
 * built on the fixture's 800 x 400 canvas, and the results are compared in three spaces: the
 * parent's, the element's own with its pivot as origin, and screen pixels. Several tests change a
 * field or transform after a first reading and ask again without any layout call in between.
 */
#include "platform/ui/ui_fixture.h"

#include <array>
#include <string>
#include <vector>

namespace vigil::test
{
namespace
{

using RectLayout = UiTest;

// The size is the span between the anchors plus the size delta, and the anchored position moves
// the pivot from its reference point between the anchors. For the bar along the middle, the width
// is 800 + 0 and the height 0 + 60. Its pivot sits at the bottom centre, 10 above the middle, so
// the rect starts at (-400, 10).
TEST_F(RectLayout, AnchorsPivotAndSizeDeltaPlaceARectInTheCanvas)
{
    struct Case
    {
        const char* name;
        Vec2 anchorMin, anchorMax, pivot, position, sizeDelta;
        float scaleFactor;
        Rect expected; // in the canvas's space, origin at the screen's centre
    };
    const std::vector<Case> cases = {
        {"centred by default", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 100}, 1, {{-50, -50}, {100, 100}}},
        {"stretched over the canvas", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}, 1, {{-400, -200}, {800, 400}}},
        {"stretched with an inset", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-20, -40}, 1, {{-390, -180}, {780, 360}}},
        {"stretched, pivot in a corner", {0, 0}, {1, 1}, {0, 0}, {0, 0}, {-20, -40}, 1, {{-400, -200}, {780, 360}}},
        {"bottom left corner", {0, 0}, {0, 0}, {0, 0}, {10, 20}, {50, 30}, 1, {{-390, -180}, {50, 30}}},
        {"top right corner, pivot there", {1, 1}, {1, 1}, {1, 1}, {-5, -5}, {40, 20}, 1, {{355, 175}, {40, 20}}},
        {"a bar along the middle", {0, 0.5f}, {1, 0.5f}, {0.5f, 0}, {0, 10}, {0, 60}, 1, {{-400, 10}, {800, 60}}},
        {"scale factor 2 halves the canvas", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}, 2, {{-200, -100}, {400, 200}}},
        {"anchors crossed give a negative size", {0.75f, 0}, {0.25f, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}, 1, {{200, -200}, {-400, 400}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Set before the element is read, as it changes the canvas's size in units: 800 x 400
        // pixels at factor 2 are 400 x 200 units.
        canvas.m_ScaleFactor = c.scaleFactor;
        RectTransform& rect = Element(c.name, [&](RectTransform& r) {
            r.m_AnchorMin = c.anchorMin;
            r.m_AnchorMax = c.anchorMax;
            r.m_Pivot = c.pivot;
            r.m_AnchoredPosition = c.position;
            r.m_SizeDelta = c.sizeDelta;
        });
        ExpectRect(rect.GetRectInParent(), c.expected);
        // Derives the pivot from the expected rect. For the crossed anchors it is 200 + (-400 *
        // 0.5) = 0, so a negative size needs no special treatment.
        const Vec2 pivot = c.expected.min + Vec2{c.expected.size.x * c.pivot.x, c.expected.size.y * c.pivot.y};
        ExpectNear(rect.GetPivotPosition(), pivot);
        // An element's own rect is the same rect with the pivot moved to the origin.
        ExpectRect(rect.GetRect(), {c.expected.min - pivot, c.expected.size});
    }
}

TEST_F(RectLayout, TheCanvasRectCoversTheScreenWhateverItsOwnSettings)
{
    // Values that would shrink or shift an ordinary element must have no effect on the canvas.
    canvasRect.m_AnchorMin = {0.2f, 0.2f};
    canvasRect.m_SizeDelta = {5, 5};
    canvas.m_ScaleFactor = 0.0f; // not positive: counts as 1
    ExpectRect(canvasRect.GetRect(), {{-400, -200}, {800, 400}});
    const std::array<Vec3, 4> corners = canvasRect.GetWorldCorners();
    // Corner 0 is the bottom left and corner 2 the top right, in screen pixels with the origin at
    // the bottom left.
    ExpectNear({corners[0].x, corners[0].y}, {0, 0});
    ExpectNear({corners[2].x, corners[2].y}, {800, 400});
}

// Anchors refer to the parent's own rect, whose origin is the parent's pivot, so the pivot of each
// level decides the numbers the next level sees.
TEST_F(RectLayout, NestedRectsLayOutInTheirParentsRect)
{
    RectTransform& panel = Element("Panel", [](RectTransform& r) {
        r.m_AnchorMin = r.m_AnchorMax = r.m_Pivot = {0, 0};
        r.m_SizeDelta = {200, 100};
    });
    RectTransform& half = Element("Right half", [](RectTransform& r) {
        r.m_AnchorMin = {0.5f, 0};
        r.m_AnchorMax = {1, 1};
        r.m_SizeDelta = {0, 0};
    }, &panel.GetObject());
    RectTransform& dot = Element("Dot", [](RectTransform& r) {
        r.m_AnchorMin = r.m_AnchorMax = {1, 1};
        r.m_SizeDelta = {10, 10};
        r.m_AnchoredPosition = {-5, -5};
    }, &half.GetObject());

    ExpectRect(panel.GetRect(), {{0, 0}, {200, 100}});
    ExpectRect(half.GetParentRect(), {{0, 0}, {200, 100}});
    ExpectRect(half.GetRectInParent(), {{100, 0}, {100, 100}});
    ExpectRect(dot.GetParentRect(), {{-50, -50}, {100, 100}});
    // Right half has its pivot in the middle, which puts its top right corner at (50, 50). Dot's
    // centre is 5 units in from there at (45, 45), so its rect starts at (40, 40).
    ExpectRect(dot.GetRectInParent(), {{40, 40}, {10, 10}});

    const std::array<Vec3, 4> corners = half.GetWorldCorners();
    // The order is bottom left, top left, top right, bottom right. Panel sits in the screen's
    // corner and the scale is 1, so these pixels equal Panel's units.
    const std::array<Vec2, 4> expected = {Vec2{100, 0}, Vec2{100, 100}, Vec2{200, 100}, Vec2{200, 0}};
    for (std::size_t i = 0; i < 4; ++i)
    {
        SCOPED_TRACE("corner " + std::to_string(i));
        ExpectNear({corners[i].x, corners[i].y}, expected[i]);
        EXPECT_EQ(corners[i].z, 0.0f);
    }
    // Resizing the panel moves what hangs on it.
    panel.m_SizeDelta = {400, 100};
    // The right half of 400 units starts at 200 and is 200 wide.
    ExpectRect(half.GetRectInParent(), {{200, 0}, {200, 100}});
}

// The corners keep their order relative to the element, not to the screen. With the child turned
// by 90 degrees, its own bottom left corner comes first although it now lies at the bottom right,
// at (550, 100). In the last case the parent's 0.5 also shortens the offset, putting the centre at
// 400 + 50 = 450, and the width is 100 * 0.5 * 2 = 100.
TEST_F(RectLayout, WorldCornersTurnAndScaleWithTheObjectChain)
{
    struct Case
    {
        const char* name;
        float parentAngle;
        Vec3 parentScale;
        float angle;
        Vec3 scale;
        std::array<Vec2, 4> expected; // screen pixels
    };
    // A 100 x 50 child, 100 units right of a centred parent's pivot (the screen's centre: 400, 200).
    const std::vector<Case> cases = {
        {"plain", 0, {1, 1, 1}, 0, {1, 1, 1}, {Vec2{450, 175}, Vec2{450, 225}, Vec2{550, 225}, Vec2{550, 175}}},
        {"child turned 90 and doubled", 0, {1, 1, 1}, 90, {2, 2, 1},
         {Vec2{550, 100}, Vec2{450, 100}, Vec2{450, 300}, Vec2{550, 300}}},
        {"parent turned 90", 90, {1, 1, 1}, 0, {1, 1, 1},
         {Vec2{425, 250}, Vec2{375, 250}, Vec2{375, 350}, Vec2{425, 350}}},
        {"parent halved, child stretched along x", 0, {0.5f, 0.5f, 1}, 0, {2, 1, 1},
         {Vec2{400, 187.5f}, Vec2{400, 212.5f}, Vec2{500, 212.5f}, Vec2{500, 187.5f}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Every case builds a new pair and works through these references, so the elements of
        // earlier cases play no part.
        RectTransform& parent = Element("Parent");
        parent.GetObject().SetLocalEulerAngles({0, 0, c.parentAngle});
        parent.GetObject().SetLocalScale(c.parentScale);
        RectTransform& child = Element("Child", [](RectTransform& r) {
            r.m_SizeDelta = {100, 50};
            r.m_AnchoredPosition = {100, 0};
        }, &parent.GetObject());
        child.GetObject().SetLocalEulerAngles({0, 0, c.angle});
        child.GetObject().SetLocalScale(c.scale);
        child.GetObject().SetLocalPosition({999, 999, 5}); // the layout places the element, not this
        const std::array<Vec3, 4> corners = child.GetWorldCorners();
        for (std::size_t i = 0; i < 4; ++i)
        {
            SCOPED_TRACE("corner " + std::to_string(i));
            ExpectNear({corners[i].x, corners[i].y}, c.expected[i]);
        }
    }
}

// The bounds are the upright box around the item's four corners, expressed in the first rect's
// space, so turning the item changes the box even though its size stays the same.
TEST_F(RectLayout, RelativeBoundsBoxTheCornersInTheOtherRectsSpace)
{
    RectTransform& content = Element("Content", [](RectTransform& r) {
        r.m_AnchorMin = {0, 0};
        r.m_AnchorMax = {1, 1};
        r.m_SizeDelta = {-100, -100};
    });
    RectTransform& item = Element("Item", [](RectTransform& r) {
        r.m_SizeDelta = {120, 40};
        r.m_AnchoredPosition = {310, 0};
    }, &content.GetObject());
    // Content spans -350 to 350: the item sticks 20 units out on the right.
    ExpectRect(CalculateRelativeRectBounds(content, item), {{250, -20}, {120, 40}});

    item.GetObject().SetLocalEulerAngles({0, 0, 90});
    // Turned by 90 degrees, width and height swap around the unmoved centre at 310: 310 - 20 = 290
    // and 0 - 60 = -60.
    ExpectRect(CalculateRelativeRectBounds(content, item), {{290, -60}, {40, 120}});
    item.GetObject().SetLocalEulerAngles({0, 0, 45});
    const float half = 80.0f * 0.70710678f; // half the diagonal extent of (120 + 40) / 2 on each axis
    ExpectRect(CalculateRelativeRectBounds(content, item), {{310 - half, -half}, {2 * half, 2 * half}}, 1e-2f);

    // Seen from a rect on another branch that is doubled and moved: its units are half as long.
    RectTransform& other = Element("Other", [](RectTransform& r) { r.m_AnchoredPosition = {-100, 0}; });
    other.GetObject().SetLocalScale({2, 2, 1});
    item.GetObject().SetLocalEulerAngles({0, 0, 0});
    // The item's left edge at 250 is 350 units from the other pivot at -100, and halving gives
    // 175. The size halves from 120 x 40 to 60 x 20.
    ExpectRect(CalculateRelativeRectBounds(other, item), {{175, -10}, {60, 20}});

    // A scale of 0 along x cannot be undone, so there is no way back into this rect's space and
    // the result is an empty rect at the origin.
    other.GetObject().SetLocalScale({0, 2, 1});
    ExpectRect(CalculateRelativeRectBounds(other, item), {{0, 0}, {0, 0}});
}

} // namespace
} // namespace vigil::test
