// Pointer events on UI elements: which element a press goes to, the drag threshold and order, a
// pressed element keeping its pointer, taps clicking buttons, and points on rectangles.
#include "platform/input/Input.h"
#include "platform/runtime/Trace.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/PointerHandler.h"
#include "platform/ui/UiPointerSystem.h"
#include "platform/ui/ui_fixture.h"

#include <string>
#include <vector>

namespace vigil::test
{
namespace
{

// Writes each event it hears as "<object> <event> <position> <delta>" into a shared log.
class PointerLog final : public Component, public PointerHandler
{
public:
    // Must be set before the first event arrives, since Write uses it without a check.
    std::vector<std::string>* log = nullptr;

    bool Ticks() const override { return false; }
    void OnPointerDown(const PointerEventData& e) override { Write("down", e); }
    void OnPointerUp(const PointerEventData& e) override { Write("up", e); }
    void OnBeginDrag(const PointerEventData& e) override { Write("begin", e); }
    void OnDrag(const PointerEventData& e) override { Write("drag", e); }
    void OnEndDrag(const PointerEventData& e) override { Write("end", e); }

private:
    void Write(const char* event, const PointerEventData& e)
    {
        // Cuts fractions off towards zero, which keeps the expected strings short; the tests use
        // whole pixels.
        const auto n = [](float v) { return std::to_string(static_cast<int>(v)); };
        log->push_back(GetObject().GetName() + " " + event + " " + n(e.position.x) + "," + n(e.position.y) + " " +
                       n(e.delta.x) + "," + n(e.delta.y));
    }
};

// The screen is 800 x 400 and the canvas's centre is pixel (400, 200).
class PointerTest : public UiTest
{
protected:
    // Adds a listening element whose position is an offset from the centre of its parent, or of
    // the canvas when none is given. The log is attached before any step runs, so no event can
    // find it missing.
    RectTransform& Listened(const char* name, Vec2 size, Vec2 at = {}, SceneObject* parent = nullptr)
    {
        RectTransform& rect = Element(name, [&](RectTransform& r) {
            r.m_SizeDelta = size;
            r.m_AnchoredPosition = at;
        }, parent);
        rect.GetObject().AddComponent<PointerLog>().log = &log;
        return rect;
    }
    // Input only changes state here; the step after it lets the pointer system see the change and
    // send events. MoveTo and Lift work the same way, so each call is one separate step.
    void Press(Vec2 p, int finger = 0)
    {
        input.PressTouch(finger, p);
        runtime.Advance(0.02);
    }
    void MoveTo(Vec2 p, int finger = 0)
    {
        input.MoveTouch(finger, p);
        runtime.Advance(0.02);
    }
    void Lift(int finger = 0)
    {
        input.ReleaseTouch(finger);
        runtime.Advance(0.02);
    }

    Input& input = runtime.Service<Input>();
    UiPointerSystem& pointers = runtime.Service<UiPointerSystem>();
    std::vector<std::string> log;
};

// Siblings made later lie on top, and children lie over their parent. Elements that are hidden,
// disabled or no raycast target are passed over, and so is a picture that has no handler.
TEST_F(PointerTest, APressGoesToTheTopmostElementThatListens)
{
    Listened("Back", {400, 200});
    RectTransform& front = Listened("Front", {100, 100});
    Listened("Covered", {40, 40}, {0, 0}, &front.GetObject()); // a child draws over its parent
    RectTransform& label = Listened("Label", {40, 40}, {30, 30}, &front.GetObject());
    label.GetObject().AddComponent<Image>().m_RaycastTarget = false;
    Listened("Hidden", {800, 400}).GetObject().SetActive(false);
    Element("Picture", [](RectTransform& r) { r.m_AnchoredPosition = {150, 0}; }).GetObject().AddComponent<Image>();
    // Only the handler is disabled here; the object itself stays active.
    Listened("Far", {40, 40}, {-300, 0}).GetObject().GetComponent<PointerLog>()->SetEnabled(false);

    struct Case
    {
        const char* what;
        Vec2 point;
        const char* hit; // "" for none
    };
    // In pixels, Back spans 200 to 600 by 100 to 300, Front 350 to 450 by 150 to 250, and Covered
    // 380 to 420 by 180 to 220. The point (360, 240) thus lies on Front and Back but beside
    // Covered, and (600, 300) is Back's outermost corner, which still counts as inside.
    const Case cases[] = {
        {"the child over its parent", {400, 200}, "Covered"},
        {"the parent beside its child", {360, 240}, "Front"},
        {"under a graphic that is no raycast target", {430, 230}, "Front"},
        {"under a picture without a handler", {550, 200}, "Back"},
        {"on the edge", {600, 300}, "Back"},
        {"under a disabled handler", {100, 200}, ""},
        {"outside everything", {790, 390}, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        log.clear();
        Press(c.point);
        Lift();
        // The direct query must name the same element that the press was sent to.
        const RectTransform* hit = pointers.HitTest(c.point);
        EXPECT_EQ(hit != nullptr ? hit->GetObject().GetName() : "", c.hit);
        if (*c.hit == '\0')
            EXPECT_TRUE(log.empty());
        else
            EXPECT_EQ(log.front().rfind(std::string(c.hit) + " down ", 0), 0u) << log.front();
    }
}

// Stick spans 350 to 450 across and Other 600 to 700, so the last move ends well inside Other,
// which must hear nothing.
TEST_F(PointerTest, ADragStartsPastTheThresholdAndStaysWithThePressedElement)
{
    Listened("Stick", {100, 100});
    Listened("Other", {100, 100}, {250, 0});
    Press({400, 200});
    MoveTo({405, 200}); // 5 pixels: still a press
    EXPECT_FALSE(pointers.IsDragging(0));
    MoveTo({410, 201}); // just over 10
    MoveTo({650, 220}); // onto Other: the drag stays with Stick
    Lift();
    // The first drag delta is measured from the press, (410, 201) - (400, 200) = (10, 1), so the 5
    // pixels moved below the threshold are not lost. Later deltas count from the event before: 650
    // - 410 = 240. On lifting, up comes before end, and both carry no movement.
    EXPECT_EQ(log, (std::vector<std::string>{"Stick down 400,200 0,0", "Stick begin 410,201 10,1", "Stick drag 410,201 10,1",
                                             "Stick drag 650,220 240,19", "Stick up 650,220 0,0", "Stick end 650,220 0,0"}));
    EXPECT_EQ(pointers.PressedObject(0), nullptr);
}

TEST_F(PointerTest, FingersAndTheMouseAreSeparatePointers)
{
    Listened("Left", {100, 100}, {-200, 0});
    Listened("Right", {100, 100}, {200, 0});
    // Three pointers go down within one step, two of them on Left. The log shows the touches first
    // and the mouse last.
    input.PressTouch(0, {200, 200});
    input.PressTouch(1, {600, 200});
    input.SetMousePosition({210, 210});
    input.SetMouseButton(0, true);
    runtime.Advance(0.02);
    ASSERT_NE(pointers.PressedObject(1), nullptr);
    EXPECT_EQ(pointers.PressedObject(1)->GetName(), "Right");
    EXPECT_EQ(pointers.PressedObject(UiPointerSystem::MOUSE_POINTER_ID)->GetName(), "Left");
    // Lifting one finger ends only that pointer's press, although the mouse holds the same
    // element.
    input.ReleaseTouch(0);
    runtime.Advance(0.02);
    EXPECT_EQ(log, (std::vector<std::string>{"Left down 200,200 0,0", "Right down 600,200 0,0", "Left down 210,210 0,0",
                                             "Left up 200,200 0,0"}));
    EXPECT_NE(pointers.PressedObject(UiPointerSystem::MOUSE_POINTER_ID), nullptr) << "the mouse still holds Left";
}

TEST_F(PointerTest, ATapClicksAButtonAndALiftElsewhereDoesNot)
{
    Element("Play").GetObject().AddComponent<Button>();
    int clicks = 0;
    // The comparison adds 1 for a click and 0 for any other trace event.
    runtime.Service<Trace>().EventRecord.Add([&](const TraceEntry& e) { clicks += e.event == "EventClick"; });
    Press({400, 200});
    Lift();
    EXPECT_EQ(clicks, 1);
    // The press lands on Play but the lift does not, so the count stays at 1.
    Press({400, 200});
    MoveTo({700, 200});
    Lift();
    EXPECT_EQ(clicks, 1);
    // The mouse follows the same rule as a finger: pressed and released on Play, each in a step of
    // its own, it makes the second click.
    input.SetMousePosition({420, 180});
    input.SetMouseButton(0, true);
    runtime.Advance(0.02);
    input.SetMouseButton(0, false);
    runtime.Advance(0.02);
    EXPECT_EQ(clicks, 2);
}

TEST_F(PointerTest, ScreenPointsOnARectangleWithACornerPivot)
{
    // Pivot at the top right corner, on the canvas's centre: the rectangle spans pixels 300 to 400
    // across and 150 to 200 up.
    const RectTransform& rect = Element("Corner", [](RectTransform& r) {
        r.m_Pivot = {1, 1};
        r.m_SizeDelta = {100, 50};
    });
    struct Case
    {
        Vec2 pixel;
        Vec2 local;
        bool inside;
    };
    // Local points are measured from the pivot at pixel (400, 200), so (390, 190) becomes (-10,
    // -10). The corner (300, 150) belongs to the rectangle.
    const Case cases[] = {
        {{390, 190}, {-10, -10}, true}, {{300, 150}, {-100, -50}, true}, {{410, 190}, {10, -10}, false},
        {{350, 140}, {-50, -60}, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::PrintToString(c.pixel.x) + "," + testing::PrintToString(c.pixel.y));
        Vec2 local;
        // The conversion succeeds for points outside the rectangle too; only the containment check
        // tells them apart.
        ASSERT_TRUE(ScreenPointToLocalPointInRectangle(rect, c.pixel, nullptr, local));
        ExpectNear(local, c.local);
        EXPECT_EQ(RectangleContainsScreenPoint(rect, c.pixel, nullptr), c.inside);
    }
    canvas.m_ScaleFactor = 2.0f; // the same layout in units of two pixels: the pivot stays at the centre
    // The rectangle now spans pixels 200 to 400 across and 100 to 200 up, so this point, outside
    // at scale 1, lies inside.
    EXPECT_TRUE(RectangleContainsScreenPoint(rect, {250, 120}, nullptr));
    EXPECT_FALSE(RectangleContainsScreenPoint(rect, {190, 120}, nullptr));
}

} // namespace
} // namespace vigil::test
