/*
 * Loads UI objects from JSON text and checks what the components hold and work out from it. One
 * test reads a whole canvas tree and follows values that depend on other objects: the camera found
 * by name, a rectangle laid out within its parent, and an alpha taken from a group further up. The
 * other feeds in one bad setting at a time and compares the full error message, path included.
 */
#include "platform/camera/Camera.h"
#include "platform/level/level_fixture.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

#include <string>
#include <vector>

namespace vigil::test
{
namespace
{

using UiLevel = LevelTest;

TEST_F(UiLevel, ReadsACanvasTree)
{
    ASSERT_TRUE(Load(R"({
        "screen": {"width": 800, "height": 400},
        "objects": [
            {"name": "Eye", "tag": "MainCamera", "components": [{"type": "Camera"}]},
            {"name": "HUD", "components": [
                {"type": "Canvas", "m_RenderMode": "ScreenSpaceCamera", "m_WorldCamera": "Eye", "m_ScaleFactor": 2},
                {"type": "RectTransform"}, {"type": "CanvasGroup", "m_Alpha": 0.5}]},
            {"name": "Bar", "parent": "HUD", "components": [
                {"type": "RectTransform", "m_AnchorMin": [0, 1], "m_AnchorMax": [1, 1], "m_Pivot": [0.5, 1],
                 "m_AnchoredPosition": [0, -10], "m_SizeDelta": [-20, 30]},
                {"type": "Image", "m_Color": [1, 0, 0, 1], "m_FillAmount": 2}]},
            {"name": "Label", "parent": "Bar", "components": [
                {"type": "RectTransform"}, {"type": "Text", "m_Text": "60", "m_FontSize": 24}]}
        ]
    })")) << error;
    Canvas* canvas = Find("HUD")->GetComponent<Canvas>();
    ASSERT_NE(canvas, nullptr);
    EXPECT_EQ(canvas->m_RenderMode, CanvasRenderMode::ScreenSpaceCamera);
    // The level gives the camera as an object's name; the canvas hands back that object's Camera
    // component.
    EXPECT_EQ(canvas->GetEventCamera(), Find("Eye")->GetComponent<Camera>());
    EXPECT_FLOAT_EQ(canvas->m_ScaleFactor, 2.0f);

    const RectTransform* bar = Find("Bar")->GetComponent<RectTransform>();
    ASSERT_NE(bar, nullptr);
    // The canvas is 400 x 200 units: the bar spans its top, 10 units in on each side and 10 down.
    const Rect r = bar->GetRectInParent();
    // Measured from the canvas centre, x runs from -200 to 200 and y from -100 to 100. The width
    // is 400 - 20 = 380, centred, so it starts at -190. The pivot is the top edge, at 100 - 10 =
    // 90, and a height of 30 puts the bottom at 60.
    EXPECT_FLOAT_EQ(r.min.x, -190.0f);
    EXPECT_FLOAT_EQ(r.min.y, 60.0f);
    EXPECT_FLOAT_EQ(r.size.x, 380.0f);
    EXPECT_FLOAT_EQ(r.size.y, 30.0f);

    const Image* image = Find("Bar")->GetComponent<Image>();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->m_Color, (Rgba{1, 0, 0, 1}));
    // The level asks for 2; the getter limits it to 1.
    EXPECT_EQ(image->GetFillAmount(), 1.0f);
    // The colour's own alpha of 1 times the 0.5 of the CanvasGroup on HUD, Bar's parent. m_Color
    // itself keeps its alpha of 1.
    EXPECT_FLOAT_EQ(image->GetShownColor().a, 0.5f);

    const Text* text = Find("Label")->GetComponent<Text>();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->m_Text, "60");
    EXPECT_EQ(text->m_FontSize, 24);
}

TEST_F(UiLevel, BadUiSettingsNameThePlace)
{
    struct Case
    {
        const char* components;
        const char* message;
    };
    // HUD is the second object in the text, hence "/objects/1" in each path. With a duplicate
    // component the path points at the second one, and the message also gives the place of the
    // first.
    const std::vector<Case> cases = {
        {R"([{"type": "Canvas", "m_RenderMode": "WorldSpace"}])",
         "level.json: /objects/1 (HUD)/components/0/m_RenderMode: unknown value \"WorldSpace\" (expected one of: "
         "ScreenSpaceOverlay, ScreenSpaceCamera)"},
        {R"([{"type": "Canvas", "m_WorldCamera": "Plain"}])",
         "level.json: /objects/1 (HUD)/components/0/m_WorldCamera: object \"Plain\" has no Camera"},
        {R"([{"type": "RectTransform", "m_Pivot": [0.5]}])",
         "level.json: /objects/1 (HUD)/components/0/m_Pivot: expected [x, y], found an array of 1 value"},
        {R"([{"type": "Text", "m_FontSize": 12.5}])",
         "level.json: /objects/1 (HUD)/components/0/m_FontSize: expected an integer, found 12.5"},
        {R"([{"type": "Image", "m_Fill": 0.5}])",
         "level.json: /objects/1 (HUD)/components/0/m_Fill: Image has no field \"m_Fill\" (its fields: m_Color, "
         "m_RaycastTarget, m_FillAmount)"},
        {R"([{"type": "CanvasGroup"}, {"type": "CanvasGroup"}])",
         "level.json: /objects/1 (HUD)/components/1: a second CanvasGroup on \"HUD\": an object holds one at most "
         "(the first is /objects/1/components/0)"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.components);
        // Plain has no components, so it can stand for an object that exists but lacks a Camera.
        const std::string text = std::string(R"({"objects": [{"name": "Plain"}, {"name": "HUD", "components": )") +
                                 c.components + "}]}";
        EXPECT_FALSE(Load(text));
        EXPECT_EQ(error, c.message);
        // One bad component is enough to keep the whole object out of the scene.
        EXPECT_EQ(Find("HUD"), nullptr);
    }
}

} // namespace
} // namespace vigil::test
