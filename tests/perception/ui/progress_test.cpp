/*
 * Checks what a progress section does to the interface elements connected to it. A test creates an
 * element under the canvas, stores it in one of the section's fields, calls Refresh with a ratio
 * and reads the element back; empty fields are skipped. The percentage text follows the culture
 * held by the runtime's NumberFormat service. The last test covers ProgressNoise, which switches
 * an object by a ratio and a flag.
 */
#include "perception/ui/TProgressSection.h"

#include "platform/app/NumberFormat.h"
#include "platform/runtime/Runtime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

namespace vigil
{
namespace
{

struct ProgressWorld
{
    Runtime runtime{1};
    Scene& scene = runtime.GetScene();
    SceneObject& canvas = scene.CreateObject("HUD");
    ProgressAwareness section;

    // When the type asked for is RectTransform, the one just added is returned, so the object
    // doesn't get a second.
    template <typename T>
    T& Element(const std::string& name)
    {
        SceneObject& o = scene.CreateObject(name, &canvas);
        o.AddComponent<RectTransform>();
        if constexpr (std::is_same_v<T, RectTransform>)
            return *o.GetComponent<RectTransform>();
        else
            return o.AddComponent<T>();
    }
};

// Each element alone: what a ratio of 0.6 does to it, and that the others stay as they were.
TEST(ProgressSection, EachConnectedElementShowsTheRatio)
{
    struct Case
    {
        const char* element;
        // The check holds a reference to a component in the given world, so it must run while that
        // world exists.
        std::function<void(ProgressWorld&, std::function<void()>&)> connect; // sets `check`
    };
    const Case cases[] = {
        {"fill", [](ProgressWorld& w, std::function<void()>& check) {
             Image& image = w.Element<Image>("Fill");
             w.section.m_Fill = &image;
             check = [&image] { EXPECT_FLOAT_EQ(image.GetFillAmount(), 0.6f); };
         }},
        {"alpha", [](ProgressWorld& w, std::function<void()>& check) {
             Image& image = w.Element<Image>("Alpha");
             // Three different channels, so a refresh that touched more than the alpha would show.
             image.m_Color = {0.2f, 0.3f, 0.4f, 1.0f};
             w.section.m_Alpha = &image;
             check = [&image] { EXPECT_EQ(image.m_Color, (Rgba{0.2f, 0.3f, 0.4f, 0.6f})); };
         }},
        {"scale", [](ProgressWorld& w, std::function<void()>& check) {
             RectTransform& rect = w.Element<RectTransform>("Scale");
             w.section.m_Scale = &rect;
             check = [&rect] { EXPECT_EQ(rect.GetObject().GetLocalScale(), (Vec3{0.6f, 0.6f, 0.6f})); };
         }},
        {"right", [](ProgressWorld& w, std::function<void()>& check) {
             RectTransform& rect = w.Element<RectTransform>("Right");
             w.section.m_Right = &rect;
             check = [&rect] {
                 // The ratio moves the right edge through the x of m_AnchorMax; m_AnchorMin keeps
                 // its starting value.
                 EXPECT_EQ(rect.m_AnchorMax, (Vec2{0.6f, 1.0f}));
                 EXPECT_EQ(rect.m_AnchorMin, (Vec2{0.5f, 0.5f}));
             };
         }},
        {"left", [](ProgressWorld& w, std::function<void()>& check) {
             RectTransform& rect = w.Element<RectTransform>("Left");
             w.section.m_Left = &rect;
             // The left edge goes to the ratio itself, 0.6, not to 1 - 0.6; the bottom edge does
             // the same in y.
             check = [&rect] { EXPECT_EQ(rect.m_AnchorMin, (Vec2{0.6f, 0.0f})); };
         }},
        {"top", [](ProgressWorld& w, std::function<void()>& check) {
             RectTransform& rect = w.Element<RectTransform>("Top");
             w.section.m_Top = &rect;
             check = [&rect] {
                 EXPECT_EQ(rect.m_AnchorMax, (Vec2{1.0f, 0.6f})); // fills vertically
                 EXPECT_EQ(rect.m_AnchorMin, (Vec2{0.5f, 0.5f}));
             };
         }},
        {"bottom", [](ProgressWorld& w, std::function<void()>& check) {
             RectTransform& rect = w.Element<RectTransform>("Bottom");
             w.section.m_Bottom = &rect;
             check = [&rect] { EXPECT_EQ(rect.m_AnchorMin, (Vec2{0.0f, 0.6f})); };
         }},
        {"percent", [](ProgressWorld& w, std::function<void()>& check) {
             Text& text = w.Element<Text>("Percent");
             w.section.m_Percent = &text;
             check = [&text] { EXPECT_EQ(text.m_Text, "60"); };
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.element);
        // A new world and section for each case, so that no element connected earlier is refreshed
        // as well.
        ProgressWorld world;
        std::function<void()> check;
        c.connect(world, check);
        world.section.Refresh(0.6f, true);
        check();
    }
}

TEST(ProgressSection, PercentTextFollowsTheCultureAndTheRatio)
{
    ProgressWorld world;
    Text& text = world.Element<Text>("Percent");
    world.section.m_Percent = &text;
    struct Step
    {
        float ratio;
        const char* text;
    };
    // The ratio is multiplied by 100 and rounded: 0.4 gives 0, 0.6 gives 1, and 12.5, exactly
    // halfway, goes to the even 12. NaN is written as 0. The text isn't limited to 100, so a ratio
    // of 25 becomes 2,500.
    for (const Step s : {Step{0.0f, "0"}, Step{0.004f, "0"}, Step{0.006f, "1"}, Step{1.0f, "100"}, Step{0.125f, "12"},
                         Step{NAN, "0"}, Step{25.0f, "2,500"}})
    {
        world.section.Refresh(s.ratio, false);
        EXPECT_EQ(text.m_Text, s.text) << s.ratio;
    }
    // Text written by someone else is put right at the next refresh, even for the same value.
    text.m_Text = "x";
    // The ratio equals the last one shown, so skipping the write on an unchanged ratio would leave
    // the x in place.
    world.section.Refresh(25.0f, false);
    EXPECT_EQ(text.m_Text, "2,500");

    NumberCulture culture;
    culture.groupSeparator = ".";
    // Changed while the text is connected: the next refresh must use the new separator, making
    // 12.34 into 1234 and then 1.234.
    world.runtime.Service<NumberFormat>().SetCulture(culture);
    world.section.Refresh(12.34f, false);
    EXPECT_EQ(text.m_Text, "1.234");
}

TEST(ProgressSection, NothingConnectedIsHarmlessAndGoneElementsAreSkipped)
{
    ProgressWorld world;
    world.section.Refresh(0.5f, false);
    Image& image = world.Element<Image>("Fill");
    world.section.m_Fill = &image;
    world.scene.Destroy(image.GetObject());
    // After the flush the object is gone and image must not be used; the section's field reads as
    // empty, so Refresh passes over it.
    world.scene.FlushDestroyed();
    world.section.Refresh(0.5f, false);
    EXPECT_FALSE(world.section.m_Fill);
}

TEST(ProgressNoise, AudiblePartShowsWhenAboveAndNotZero)
{
    ProgressWorld world;
    ProgressNoise noise;
    SceneObject& audible = world.scene.CreateObject("Audible");
    noise.m_ActiveIfAudible = &audible;
    struct Case
    {
        float ratio;
        bool above;
        bool shown;
    };
    // The part needs both the flag and a ratio that isn't zero. 1e-39 is below the smallest normal
    // float, about 1.2e-38, and counts as zero, while 1e-30 does not. The cases share one object,
    // so the second also checks that a shown part is switched off again.
    for (const Case c : {Case{0.5f, true, true}, Case{0.5f, false, false}, Case{0.0f, true, false},
                         Case{1e-39f, true, false}, Case{1e-30f, true, true}})
    {
        noise.Refresh(c.ratio, c.above);
        EXPECT_EQ(audible.IsActiveSelf(), c.shown) << c.ratio << " " << c.above;
    }
}

} // namespace
} // namespace vigil
