/*
 * Checks how group alphas combine down a tree of UI objects and reach the colour an image shows,
 * and that alpha and an image's fill amount are held between 0 and 1. The objects hang on the
 * fixture's canvas, and values are computed on request, so a test can change a group and ask again
 * at once.
 */
#include "platform/ui/ui_fixture.h"

#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

#include <cmath>
#include <string>
#include <vector>

namespace vigil::test
{
namespace
{

using Graphics = UiTest;

// Adds a new group on every call, so one object can carry several.
CanvasGroup& Group(SceneObject& object, float alpha)
{
    return object.AddConfiguredComponent<CanvasGroup>([&](CanvasGroup& g) { g.m_Alpha = alpha; });
}

TEST_F(Graphics, AlphaMultipliesDownTheTreeUpToTheCanvas)
{
    SceneObject& outside = runtime.GetScene().CreateObject("Outside");
    Group(outside, 0.1f); // above the canvas: not part of its tree
    canvasObject.SetParent(&outside);
    Group(canvasObject, 0.5f);
    SceneObject& panel = Element("Panel").GetObject();
    Group(panel, 0.5f);
    // If it counted, its zero would make everything from Panel downwards invisible.
    Group(panel, 0.0f).SetEnabled(false); // a switched-off group counts for nothing
    SceneObject& row = Element("Row", &panel).GetObject();
    SceneObject& icon = Element("Icon", &row).GetObject();
    CanvasGroup& iconGroup = Group(icon, 0.8f);
    Image& image = icon.AddConfiguredComponent<Image>([](Image& i) { i.m_Color = {1, 0, 0, 0.5f}; });

    struct Case
    {
        const SceneObject* object;
        float alpha;
    };
    // Canvas and Panel give 0.5 * 0.5 = 0.25, Row has no group and passes that on, and Icon makes
    // it 0.25 * 0.8 = 0.2.
    const std::vector<Case> cases = {{&outside, 0.1f}, {&canvasObject, 0.5f}, {&panel, 0.25f}, {&row, 0.25f}, {&icon, 0.2f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.object->GetName());
        EXPECT_NEAR(GetEffectiveAlpha(*c.object), c.alpha, 1e-6f);
    }
    // The image's own alpha joins in, 0.5 * 0.2 = 0.1, while the other colour channels are left
    // alone.
    EXPECT_NEAR(image.GetShownColor().a, 0.1f, 1e-6f);
    EXPECT_EQ(image.GetShownColor().r, 1.0f);
    EXPECT_EQ(image.GetCanvas(), &canvas);

    struct Clamp
    {
        float alpha;
        float expected;
    };
    // Each alpha is clamped before it is multiplied: 1.5 counts as 1 and leaves Panel's 0.25, and
    // NaN counts as 0.
    for (const Clamp c : std::vector<Clamp>{{1.5f, 0.25f}, {-1.0f, 0.0f}, {NAN, 0.0f}})
    {
        SCOPED_TRACE(std::to_string(c.alpha));
        iconGroup.m_Alpha = c.alpha;
        EXPECT_NEAR(GetEffectiveAlpha(icon), c.expected, 1e-6f);
    }
}

TEST_F(Graphics, FillAmountStaysWithinZeroAndOne)
{
    Image& image = Element("Bar").GetObject().AddComponent<Image>();
    EXPECT_EQ(image.GetFillAmount(), 1.0f);
    struct Case
    {
        float set;
        float expected;
    };
    // NaN ends up at 0 and infinity at 1, so no later use of the amount meets a value that is not
    // finite.
    for (const Case c : std::vector<Case>{{0.3f, 0.3f}, {-0.5f, 0.0f}, {1.7f, 1.0f}, {NAN, 0.0f}, {INFINITY, 1.0f}})
    {
        SCOPED_TRACE(std::to_string(c.set));
        image.SetFillAmount(c.set);
        EXPECT_EQ(image.GetFillAmount(), c.expected);
    }
}

} // namespace
} // namespace vigil::test
