// A HUD written in a level file: the indicator item template's parts are named, copies of it point
// at their own parts, and what the indicators show reaches the run's trace.
#include "perception/PerceptionTypes.h"
#include "perception/core/Perception.h"
#include "perception/ui/IndicatorAwarenessItemUI.h"
#include "perception/ui/NoiseUI.h"
#include "platform/level/LevelLoader.h"
#include "platform/level/PlatformTypes.h"
#include "platform/level/ReadContext.h"
#include "platform/runtime/Runtime.h"
#include "platform/runtime/Trace.h"
#include "platform/ui/Image.h"

#include <gtest/gtest.h>

namespace vigil
{
namespace
{

// Loads levels from JSON text into a Runtime and checks the HUD they describe, both through live
// scene objects and through a list of trace lines. SetUp has to come first: it registers the types
// the loader looks up and subscribes a handler that turns chosen trace entries into strings. Load
// then builds the scene, or leaves a message in the shared error string. Where a level loads, the
// tests set a guard's awareness by hand and simulate before reading the indicators.
struct HudLevel : testing::Test
{
    Runtime runtime{1};
    TypeRegistry registry;
    std::string error;
    std::vector<std::string> trace;

    void SetUp() override
    {
        RegisterPlatformTypes(registry);
        RegisterPerceptionTypes(registry);
        runtime.Service<Trace>().EventRecord.Add([this](const TraceEntry& e) {
            // rfind with position 0 can match only at the very start, so this is a prefix test:
            // every EventIndicator... entry passes, but the meter event must match in full.
            if (e.event.rfind("EventIndicator", 0) != 0 && e.event != "EventMeterChange")
                return;
            std::string line = e.object + " " + e.event;
            for (const auto& [name, value] : e.fields)
            {
                // Values that are neither text nor a number are left out of the line. Numbers are
                // cut to four characters, not rounded: 0.7 becomes "0.700000" and then "0.70".
                if (const std::string* s = std::get_if<std::string>(&value))
                    line += " " + name + "=" + *s;
                else if (const double* d = std::get_if<double>(&value))
                    line += " " + name + "=" + std::to_string(*d).substr(0, 4);
            }
            trace.push_back(line);
        });
    }
    bool Load(const std::string& objects)
    {
        const std::string text = R"({"navigation": {"enabled": false}, "objects": [)" + objects + "]}";
        return LoadLevelText(runtime, text, "hud.json", registry, &error);
    }
};

// Parts are given by object name, and a name may refer to an object further down the list, as Item
// does with Icon, Label and Alert. Those three must be children of Item so that a copy of it
// brings its own. Guard has an empty sensor list, which leaves its awareness to the tests.
const char* HUD = R"(
    {"name": "Player", "components": [{"type": "Actor", "m_IsPlayer": true},
        {"type": "Perception", "m_Sensors": [{"type": "SensorHear"}]}]},
    {"name": "Camera", "tag": "MainCamera", "position": [0, 1, -10], "components": [{"type": "Camera"}]},
    {"name": "Guard", "position": [0, 0, 5], "components": [{"type": "Perception", "m_Sensors": []}]},
    {"name": "HUD", "components": [{"type": "Canvas"}]},
    {"name": "Content", "parent": "HUD", "components": [
        {"type": "RectTransform", "m_AnchorMin": [0, 0], "m_AnchorMax": [1, 1], "m_SizeDelta": [0, 0]}]},
    {"name": "Item", "parent": "HUD", "active": false, "components": [
        {"type": "RectTransform", "m_SizeDelta": [40, 40]},
        {"type": "CanvasGroup"},
        {"type": "IndicatorAwarenessItemUI", "m_Color": "Icon", "m_Opacity": "Item", "m_ActiveIfAlert": "Alert",
         "m_Awareness": {"m_Fill": "Icon", "m_Percent": "Label"}}]},
    {"name": "Icon", "parent": "Item", "components": [{"type": "RectTransform"}, {"type": "Image"}]},
    {"name": "Label", "parent": "Item", "components": [{"type": "RectTransform"}, {"type": "Text"}]},
    {"name": "Alert", "parent": "Item", "components": [{"type": "RectTransform"}]},
    {"name": "Indicators", "components": [{"type": "IndicatorAwarenessUI", "m_ItemTemplate": "Item",
        "m_Content": "Content", "m_ColorAlert": [1, 0.5, 0, 1]}]},
    {"name": "Noise", "components": [{"type": "NoiseUI", "m_Din": {"m_Fill": "DinBar"},
        "m_Noise": {"m_Fill": "NoiseBar", "m_ActiveIfAudible": "Audible"}}]},
    {"name": "DinBar", "parent": "HUD", "components": [{"type": "RectTransform"}, {"type": "Image"}]},
    {"name": "NoiseBar", "parent": "HUD", "components": [{"type": "RectTransform"}, {"type": "Image"}]},
    {"name": "Audible", "parent": "HUD"}
)";

TEST_F(HudLevel, IndicatorsAndMetersFromALevelFile)
{
    ASSERT_TRUE(Load(HUD)) << error;
    Perception& guard = *runtime.GetScene().Find("Guard")->GetComponent<Perception>();
    SceneObject& player = *runtime.GetScene().Find("Player");
    runtime.Simulate(0.1);
    guard.Track(&player);
    guard.SetAwareness(&player, 0.7f);
    runtime.Simulate(0.1);
    // Nothing here lowers the awareness of 0.7. Moving the guard from z 5 to z 40 is what must
    // make the indicator go away.
    runtime.GetScene().Find("Guard")->SetPosition({0, 0, 40});
    runtime.Simulate(0.1);

    const SceneObject& content = *runtime.GetScene().Find("Content");
    // The copy must have left Content, not merely have been switched off there.
    EXPECT_EQ(content.GetChildCount(), 0u);
    // Awareness is already 0.7 when the indicator appears, yet it is shown with stage None first
    // and the change to Alert follows as an entry of its own.
    const std::vector<std::string> expected = {
        "Indicators EventIndicatorShow perception=Guard stage=None",
        "Indicators EventIndicatorStage perception=Guard stage=Alert",
        "Indicators EventIndicatorHide perception=Guard",
    };
    std::vector<std::string> indicators;
    // The noise meters can write to the same trace, so only lines from the Indicators object are
    // compared.
    for (const std::string& line : trace)
        if (line.rfind("Indicators", 0) == 0)
            indicators.push_back(line);
    EXPECT_EQ(indicators, expected);
    // The level names no perception for NoiseUI, so a filled cache means that it found one by
    // itself.
    EXPECT_NE(runtime.GetScene().Find("Noise")->GetComponent<NoiseUI>()->GetPerceptionCache(), nullptr);
}

TEST_F(HudLevel, AnItemsPartsAreItsOwn)
{
    ASSERT_TRUE(Load(HUD)) << error;
    Perception& guard = *runtime.GetScene().Find("Guard")->GetComponent<Perception>();
    guard.Track(runtime.GetScene().Find("Player"));
    guard.SetAwareness(runtime.GetScene().Find("Player"), 0.7f);
    runtime.Simulate(0.1);
    const SceneObject& content = *runtime.GetScene().Find("Content");
    ASSERT_EQ(content.GetChildCount(), 1u);
    const SceneObject& item = *content.GetChild(0);
    const auto& ui = *item.GetComponent<IndicatorAwarenessItemUI>();
    ASSERT_TRUE(ui.m_Color);
    // The template's m_Color named the template's Icon. A parent equal to this item shows that the
    // copy points at its own Icon instead.
    EXPECT_EQ(ui.m_Color->GetObject().GetParent(), &item);
    EXPECT_EQ(ui.m_Color->m_Color, (Rgba{1, 0.5f, 0, 1}));
    // Icon serves as both m_Color and m_Fill, so one Image carries the alert colour and the fill
    // of 0.7. The cast holds because the level gives Icon an Image.
    EXPECT_FLOAT_EQ(static_cast<const Image*>(ui.m_Color.Get())->GetFillAmount(), 0.7f);
    EXPECT_EQ(ui.m_Awareness.m_Percent->m_Text, "70");
    EXPECT_TRUE(ui.m_ActiveIfAlert->IsActiveSelf());
    // The template is inactive, hence the second argument to Find. Its label must still be empty:
    // a copy that wrote through the template's references would have left "70" here.
    const SceneObject& templ = *runtime.GetScene().Find("Item", true);
    EXPECT_EQ(templ.GetComponent<IndicatorAwarenessItemUI>()->m_Awareness.m_Percent->m_Text, "");
}

TEST_F(HudLevel, APartWithoutTheNeededComponentIsAnError)
{
    EXPECT_FALSE(Load(R"({"name": "Label"}, {"name": "Item", "components": [
        {"type": "IndicatorAwarenessItemUI", "m_Color": "Label"}]})"));
    // Label exists, so the name itself resolves; the load fails because the object lacks a fitting
    // component. The error is placed at Item, index 1, which holds the reference.
    EXPECT_EQ(error, "hud.json: /objects/1 (Item)/components/0/m_Color: object \"Label\" has no Graphic (an Image or a Text)");
    EXPECT_FALSE(Load(R"({"name": "Meter", "components": [{"type": "SmellUI", "m_Scents": "Some"}]})"));
    EXPECT_NE(error.find("/objects/0 (Meter)/components/0/m_Scents"), std::string::npos) << error;
}

} // namespace
} // namespace vigil
