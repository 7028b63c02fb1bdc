/*
 * Places enemies around a player and a camera, runs a frame, and compares the indicator items that
 * result by order, position and look. The shared world supplies the objects: tests add enemies and
 * the indicators, call Frame, then read the items, with Expected turning a world point into the
 * position its item should have. The last two tests skip the list and call Refresh on a single
 * item, to pin its thresholds and its rotation.
 */
#include "perception/ui/HudFixture.h"

#include "platform/scripting/BuiltinSources.h"

#include <cmath>

namespace vigil
{
namespace
{

using testing_support::HudWorld;
constexpr Vec3 CAMERA = testing_support::HudScene::CAMERA;

void ExpectNear(Vec2 actual, Vec2 expected, float tolerance = 0.01f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
}

// A condition that passes for every target but one.
class NotNamed : public Cloneable<NotNamed, ConditionNode>
{
public:
    std::string name;
    VIGIL_NODE_INFO("Not Named", "Test/Not Named", "")
    bool Check(const ScriptArgs& args) const override
    {
        // Without a target the check fails, so the name is never read through a null pointer.
        return args.GetTarget() != nullptr && args.GetTarget()->GetName() != name;
    }
};

using Indicators = HudWorld;

TEST_F(Indicators, OneItemPerPerceptionInRangeNearestTheCameraFirst)
{
    // Created farthest first, so creation order can't pass for sorted order. Far is 20 from the
    // camera and Outside only about 18.9, yet Far is the one listed: range is measured from the
    // player (10 against 16), order from the camera.
    Enemy("Far", {0, 0, 10});     // 20 from the camera
    Enemy("Middle", {3, 0, 5});   // about 15.3
    Enemy("Near", {-2, 0, -3});   // about 7.3
    Enemy("Outside", {16, 0, 0}); // 16 from the player
    AddIndicators();
    Frame();
    ASSERT_EQ(ItemCount(), 3u);
    ExpectNear(ItemPosition(0), Expected({-2, 0, -3}));
    ExpectNear(ItemPosition(1), Expected({3, 0, 5}));
    ExpectNear(ItemPosition(2), Expected({0, 0, 10}));
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_TRUE(ItemAt(i).IsActiveSelf());
}

TEST_F(Indicators, ThePlayersOwnPerceptionAndFilteredOnesAreNotListed)
{
    // This perception is in range too, and the condition below rejects just the name "Dog", so its
    // absence from the list can't be the filter's doing.
    player.AddConfiguredComponent<Perception>([](Perception& p) { p.m_Sensors.m_Sensors.clear(); });
    Enemy("Guard", {1, 0, 2});
    Enemy("Dog", {-1, 0, 2});
    AddIndicators([](IndicatorAwarenessUI& ui) {
        auto condition = std::make_unique<NotNamed>();
        condition->name = "Dog";
        ui.m_Filter.Add(std::move(condition));
    });
    Frame();
    ASSERT_EQ(ItemCount(), 1u);
    ExpectNear(ItemPosition(0), Expected({1, 0, 2}));
}

TEST_F(Indicators, AnEnemyBehindTheCameraIsMirroredToTheFront)
{
    // Behind and to the left of the camera; its mirror image stands in front, to the left.
    Enemy("Behind", {-2, 1, -13});
    AddIndicators();
    Frame();
    ASSERT_EQ(ItemCount(), 1u);
    // The camera's plane is z = -10. The enemy stands 3 behind it, at z = -13, so its mirror image
    // is 3 in front, at z = -7, with x and y kept.
    ExpectNear(ItemPosition(0), Expected({-2, 1, -7}));
    EXPECT_LT(ItemPosition(0).x, 0.0f);
    const float rotation = ItemAt(0).GetComponent<IndicatorAwarenessItemUI>()->m_RotateTo->GetObject().GetLocalEulerAngles().z;
    EXPECT_NEAR(rotation, 90.0f, 0.01f); // straight left of the centre: a quarter turn, positive
}

TEST_F(Indicators, PointsInTheCameraPlaneOrAtTheCameraAreTakenAsJustInFront)
{
    Enemy("Beside", {5, 1, -10}); // in the camera's plane, to its right
    Enemy("AtTheCamera", CAMERA);
    AddIndicators();
    Frame();
    ASSERT_EQ(ItemCount(), 2u);
    for (std::size_t i = 0; i < 2; ++i)
    {
        // A point in the camera's plane has depth 0, and dividing by that would give infinite or
        // NaN coordinates.
        const Vec2 p = ItemPosition(i);
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y)) << i;
    }
    ExpectNear(ItemPosition(0), {0, 0}); // the camera itself, 0 away: the screen's centre
    ExpectNear(ItemPosition(1), {640, 0}); // pinned to the right edge
}

TEST_F(Indicators, ScreenRotationIsSignedByTheSideOfTheCentre)
{
    struct Case
    {
        Vec2 pixel;
        float rotation;
    };
    // Pixels count from the bottom left. Straight up is 0, left is positive, right is negative,
    // and the centre, which has no direction, gives 0. The last case is offset from the centre by
    // (-640, -360): its angle from straight down is atan(640 / 360) = 60.64, so from straight up
    // it is 119.36.
    const Case cases[] = {
        {{640, 720}, 0}, {{0, 360}, 90}, {{1280, 360}, -90}, {{640, 0}, 180}, {{640, 360}, 0}, {{0, 0}, 180 - 60.64f}};
    for (const Case& c : cases)
        EXPECT_NEAR(IndicatorAwarenessUI::ScreenRotation(c.pixel, {1280, 720}), c.rotation, 0.01f)
            << c.pixel.x << ", " << c.pixel.y;
}

TEST(IndicatorBounds, KeepInBoundsPushesAnItemBackInsteadOfHidingIt)
{
    struct Case
    {
        bool keepInBounds;
        bool shown;
        float x;
    };
    for (const Case c : {Case{true, true, 630}, Case{false, false, 640}})
    {
        testing_support::HudScene world;
        // Set on the template before the indicators are added, so the item is 20 wide and reaches
        // 10 to each side of its centre.
        world.item.GetComponent<RectTransform>()->m_SizeDelta = {20, 20};
        world.Enemy("OffRight", {10, 1, -9}); // far right of the view: pinned to the edge, 10 out
        world.AddIndicators([&](IndicatorAwarenessUI& ui) { ui.m_KeepInBounds = c.keepInBounds; });
        world.Frame();
        ASSERT_EQ(world.ItemCount(), 1u);
        EXPECT_EQ(world.ItemAt(0).IsActiveSelf(), c.shown) << c.keepInBounds;
        // The centre is pinned at 640, half the screen's width. Keeping the item in bounds pulls
        // it in by half its own width, to 640 - 10 = 630; otherwise it stays at 640 and is hidden.
        ExpectNear(world.ItemPosition(0), {c.x, 0});
        EXPECT_FALSE(world.PartOf(0, "OnScreen").IsActiveSelf()); // measured before the push
        EXPECT_TRUE(world.PartOf(0, "OffScreen").IsActiveSelf());
    }
}

TEST_F(Indicators, AnItemShowsItsEnemysLevelStageAndColour)
{
    Perception& guard = Enemy("Guard", {0, 1, 0});
    guard.Track(&player);
    guard.SetAwareness(&player, 0.6f);
    Enemy("Unaware", {2, 1, 0}); // tracks nobody: listed at level 0
    AddIndicators();
    Frame();
    ASSERT_EQ(ItemCount(), 2u);
    const IndicatorAwarenessItemUI& ui = *ItemAt(0).GetComponent<IndicatorAwarenessItemUI>();
    EXPECT_EQ(ui.m_Color->m_Color, Rgba::Yellow());
    EXPECT_FLOAT_EQ(ui.m_Opacity->m_Alpha, 0.6f);
    EXPECT_FLOAT_EQ(ui.m_Awareness.m_Fill->GetFillAmount(), 0.6f);
    EXPECT_EQ(ui.m_Awareness.m_Percent->m_Text, "60");
    EXPECT_TRUE(PartOf(0, "Alert").IsActiveSelf());
    EXPECT_FALSE(PartOf(0, "Suspicious").IsActiveSelf());
    EXPECT_FALSE(PartOf(0, "Aware").IsActiveSelf());
    EXPECT_TRUE(PartOf(0, "OnScreen").IsActiveSelf());
    // Each item's parts are its own, not the template's.
    EXPECT_EQ(&ui.m_Color->GetObject(), &PartOf(0, "Icon"));
    // Still white: refreshing the item did not write through to the template's icon.
    EXPECT_EQ(item.GetComponent<IndicatorAwarenessItemUI>()->m_Color->m_Color, Rgba::White());

    const IndicatorAwarenessItemUI& unaware = *ItemAt(1).GetComponent<IndicatorAwarenessItemUI>();
    EXPECT_EQ(unaware.m_Color->m_Color, Rgba::White());
    EXPECT_FLOAT_EQ(unaware.m_Opacity->m_Alpha, 0.0f);
    EXPECT_TRUE(ItemAt(1).IsActiveSelf());
}

TEST_F(Indicators, ItemsFollowTheCountAndGoneOnesAreNeverReused)
{
    Perception& a = Enemy("A", {0, 1, 1});
    Enemy("B", {0, 1, 2});
    Perception& c = Enemy("C", {0, 1, 3});
    AddIndicators();
    Frame();
    ASSERT_EQ(ItemCount(), 3u);
    SceneObject* first = &ItemAt(0);
    SceneObject* last = &ItemAt(2);
    // The Ref turns false once its object is gone. The raw pointer can't tell, so it must not be
    // followed after the next frame.
    const Ref<SceneObject> lastRef(last);

    c.GetObject().SetPosition({0, 1, 40}); // out of range
    Frame();
    EXPECT_EQ(ItemCount(), 2u);
    EXPECT_EQ(&ItemAt(0), first); // reused in order
    EXPECT_FALSE(lastRef);        // the surplus item is gone

    c.GetObject().SetPosition({0, 1, 3});
    a.GetObject().SetActive(false); // a perception disabled leaves the search
    Frame();
    EXPECT_EQ(ItemCount(), 2u);
    // One frame now both loses C and regains A. The count is 2 before and after, so the loop
    // checks that neither place holds an item already marked for destruction.
    c.GetObject().SetPosition({0, 1, 40});
    a.GetObject().SetActive(true);
    Frame();
    ASSERT_EQ(ItemCount(), 2u);
    for (std::size_t i = 0; i < ItemCount(); ++i)
        EXPECT_FALSE(scene.IsBeingDestroyed(ItemAt(i)));
}

TEST_F(Indicators, WithoutACameraOrTargetNothingIsShown)
{
    Enemy("Guard", {0, 1, 2});
    IndicatorAwarenessUI& ui = AddIndicators();
    Frame();
    ASSERT_EQ(ItemCount(), 1u);

    // No target: every item goes.
    ui.m_Target = ObjectSource::Make<GetSceneObjectNone>();
    Frame();
    EXPECT_EQ(ItemCount(), 0u);

    // No camera: the component does nothing that frame, whatever its target.
    ui.m_Target = PlayerSource();
    // The list is already empty, so this checks that a valid target alone brings nothing back. The
    // item that returns once the camera is on proves that the target was valid.
    cameraObject.SetActive(false);
    Frame();
    EXPECT_EQ(ItemCount(), 0u);
    EXPECT_EQ(ui.GetCameraCache(), nullptr);
    cameraObject.SetActive(true);
    Frame();
    EXPECT_EQ(ItemCount(), 1u);
}

TEST(IndicatorItem, NotZeroPartHasHysteresis)
{
    Runtime runtime{1};
    SceneObject& root = runtime.GetScene().CreateObject("Item");
    SceneObject& notZero = runtime.GetScene().CreateObject("NotZero", &root);
    IndicatorAwarenessItemUI& ui = root.AddComponent<IndicatorAwarenessItemUI>();
    ui.m_ActiveIfNotZero = &notZero;
    notZero.SetActive(false);
    struct Step
    {
        float level;
        bool shown;
    };
    // The part appears above 0.01 and disappears at 0.001 or below; in between it keeps its state,
    // so a level wavering near zero doesn't make it flicker. Hence 0.005 has three outcomes here:
    // hidden at the start, shown after 0.02, hidden again after 0.001.
    const Step steps[] = {{0.005f, false}, {0.01f, false}, {0.02f, true}, {0.005f, true},
                          {0.0011f, true}, {0.001f, false}, {0.005f, false}, {0.011f, true}};
    for (const Step& s : steps)
    {
        ui.Refresh(s.level, Rgba::White(), true, 0.0f);
        EXPECT_EQ(notZero.IsActiveSelf(), s.shown) << s.level;
        // The level is stored on each refresh, even when the part's state doesn't change.
        EXPECT_FLOAT_EQ(ui.m_PreviousAwareness, s.level);
    }
}

TEST(IndicatorItem, StagePartsAndRotation)
{
    Runtime runtime{1};
    Scene& scene = runtime.GetScene();
    SceneObject& root = scene.CreateObject("Item");
    IndicatorAwarenessItemUI& ui = root.AddComponent<IndicatorAwarenessItemUI>();
    ui.m_ActiveIfSuspicious = &scene.CreateObject("S", &root);
    ui.m_ActiveIfAlert = &scene.CreateObject("A", &root);
    ui.m_ActiveIfAware = &scene.CreateObject("W", &root);
    SceneObject& arrow = scene.CreateObject("Arrow", &root);
    arrow.SetLocalEulerAngles({10, 20, 0});
    ui.m_RotateTo = &arrow.AddComponent<RectTransform>();
    struct Case
    {
        float level;
        bool suspicious, alert, aware;
    };
    // The lower limit is exclusive: 0.05 shows no part, 0.051 shows the suspicious one. At each of
    // these levels at most one part is active, so a higher stage replaces the lower one instead of
    // adding to it.
    for (const Case c : {Case{0.05f, false, false, false}, Case{0.051f, true, false, false}, Case{0.5f, true, false, false},
                         Case{0.6f, false, true, false}, Case{0.96f, false, false, true}})
    {
        ui.Refresh(c.level, Rgba::White(), true, -30.0f);
        EXPECT_EQ(ui.m_ActiveIfSuspicious->IsActiveSelf(), c.suspicious) << c.level;
        EXPECT_EQ(ui.m_ActiveIfAlert->IsActiveSelf(), c.alert) << c.level;
        EXPECT_EQ(ui.m_ActiveIfAware->IsActiveSelf(), c.aware) << c.level;
    }
    // The arrow turns about z alone; the x and y angles set above must survive the refresh.
    const Vec3 angles = arrow.GetLocalEulerAngles();
    EXPECT_NEAR(angles.x, 10.0f, 0.01f);
    EXPECT_NEAR(angles.y, 20.0f, 0.01f);
    EXPECT_NEAR(angles.z, 330.0f, 0.01f); // -30 normalised
}

} // namespace
} // namespace vigil
