/*
 * Builds a small HUD scene in member initialisers and offers helpers to fill and read it. A test
 * adds indicators and enemies, advances a frame and then inspects the items found as children of
 * the content area, by index and by part name. Expected turns a world point into the canvas
 * position to compare with an item's own.
 */
#pragma once
// A player's screen for the HUD tests: a 1280 x 720 screen, a main camera at (0, 1, -10) looking
// along +z, the player at the origin, an overlay canvas whose content area covers the screen (canvas
// units are pixels, the origin at the centre), and an item template with every part connected.
#include "perception/core/Perception.h"
#include "perception/ui/IndicatorAwarenessItemUI.h"
#include "perception/ui/IndicatorAwarenessUI.h"
#include "platform/camera/Camera.h"
#include "platform/runtime/Runtime.h"
#include "platform/scripting/Actor.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace vigil::testing_support
{

// Members are initialised in declaration order, and the Make functions rely on it: the scene needs
// the runtime, the camera reference its object, and both content and item need the canvas as
// parent. Moving one up would use a reference before it is bound.
struct HudScene
{
    static constexpr Vec3 CAMERA{0, 1, -10};

    Runtime runtime{1};
    Scene& scene = runtime.GetScene();
    SceneObject& cameraObject = MakeCamera();
    Camera& camera = *cameraObject.GetComponent<Camera>();
    SceneObject& player = MakePlayer();
    SceneObject& hud = MakeCanvas();
    // Anchors at opposite corners with no size added stretch the content over its whole parent.
    RectTransform& content = Rect("Content", &hud, [](RectTransform& r) {
        r.m_AnchorMin = {0, 0};
        r.m_AnchorMax = {1, 1};
        r.m_SizeDelta = {0, 0};
    });
    SceneObject& item = MakeTemplate();

    SceneObject& MakeCamera()
    {
        SceneObject& o = scene.CreateObject("Camera");
        o.SetTag("MainCamera");
        o.SetPosition(CAMERA);
        o.AddComponent<Camera>();
        return o;
    }
    SceneObject& MakePlayer()
    {
        SceneObject& o = scene.CreateObject("Player");
        o.AddConfiguredComponent<Actor>([](Actor& a) { a.m_IsPlayer = true; });
        return o;
    }
    SceneObject& MakeCanvas()
    {
        SceneObject& o = scene.CreateObject("HUD");
        o.AddComponent<Canvas>();
        return o;
    }
    RectTransform& Rect(const std::string& name, SceneObject* parent, const std::function<void(RectTransform&)>& setup = {})
    {
        SceneObject& o = scene.CreateObject(name, parent);
        return o.AddConfiguredComponent<RectTransform>([&](RectTransform& r) {
            // The setup is optional, and calling an empty std::function would throw.
            if (setup)
                setup(r);
        });
    }
    SceneObject& Part(const std::string& name, SceneObject& parent) { return Rect(name, &parent).GetObject(); }

    // A 40 x 40 item (inactive, outside the content) whose parts are all connected.
    SceneObject& MakeTemplate(Vec2 size = {40, 40})
    {
        SceneObject& root = Rect("Item", &hud, [&](RectTransform& r) { r.m_SizeDelta = size; }).GetObject();
        root.SetActive(false);
        root.AddComponent<CanvasGroup>();
        SceneObject& icon = Part("Icon", root);
        icon.AddComponent<Image>();
        SceneObject& bar = Part("Bar", root);
        bar.AddComponent<Image>();
        SceneObject& label = Part("Label", root);
        label.AddComponent<Text>();
        // Comes after the icon, bar and label, whose components it looks up. The remaining parts
        // are created while it is being configured. PartOf finds parts by these names, so renaming
        // one breaks the tests that ask for it.
        root.AddConfiguredComponent<IndicatorAwarenessItemUI>([&](IndicatorAwarenessItemUI& ui) {
            ui.m_Color = icon.GetComponent<Image>();
            ui.m_Opacity = root.GetComponent<CanvasGroup>();
            ui.m_ActiveIfNotZero = &Part("NotZero", root);
            ui.m_ActiveIfSuspicious = &Part("Suspicious", root);
            ui.m_ActiveIfAlert = &Part("Alert", root);
            ui.m_ActiveIfAware = &Part("Aware", root);
            ui.m_ActiveIfOnscreen = &Part("OnScreen", root);
            ui.m_ActiveIfOffscreen = &Part("OffScreen", root);
            ui.m_RotateTo = Part("Arrow", root).GetComponent<RectTransform>();
            ui.m_Awareness.m_Fill = bar.GetComponent<Image>();
            ui.m_Awareness.m_Percent = label.GetComponent<Text>();
        });
        return root;
    }

    IndicatorAwarenessUI& AddIndicators(const std::function<void(IndicatorAwarenessUI&)>& setup = {})
    {
        SceneObject& o = scene.CreateObject("Indicators");
        return o.AddConfiguredComponent<IndicatorAwarenessUI>([&](IndicatorAwarenessUI& ui) {
            ui.m_ItemTemplate = &item;
            ui.m_Content = &content;
            // Runs after the defaults, so a test can replace the template or the content.
            if (setup)
                setup(ui);
        });
    }
    Perception& Enemy(const std::string& name, Vec3 position)
    {
        SceneObject& o = scene.CreateObject(name);
        o.SetPosition(position);
        // The sensor list is emptied, so no sensor of the enemy takes part in a HUD test.
        return o.AddConfiguredComponent<Perception>([](Perception& p) { p.m_Sensors.m_Sensors.clear(); });
    }

    void Frame() { runtime.Advance(1.0 / 60.0); }
    std::size_t ItemCount() const { return content.GetObject().GetChildCount(); }
    // The index must be below ItemCount(), as the child pointer is dereferenced unchecked.
    SceneObject& ItemAt(std::size_t i) const { return *content.GetObject().GetChild(i); }
    Vec2 ItemPosition(std::size_t i) const { return ItemAt(i).GetComponent<RectTransform>()->m_AnchoredPosition; }
    // Searches direct children only and returns the first match. A missing name records a failure
    // without stopping the test, and the item itself is returned to keep the reference valid.
    SceneObject& PartOf(std::size_t i, const std::string& name) const
    {
        for (SceneObject* child : ItemAt(i).GetChildren())
            if (child->GetName() == name)
                return *child;
        ADD_FAILURE() << "no part " << name;
        return ItemAt(i);
    }
    // Where an item for a point in front of the camera goes: its pixel from the screen's centre.
    Vec2 Expected(Vec3 world) const
    {
        const Vec3 p = camera.WorldToScreenPoint(world);
        // Half of 1280 x 720 is taken off to move the origin to the centre. The point (0, 1, 0),
        // straight ahead of the camera, projects to pixel (640, 360) and so gives (0, 0).
        return {p.x - 640.0f, p.y - 360.0f};
    }
};

// Gives each test a scene of its own; HudScene can also be built directly, for example once per
// table case.
struct HudWorld : ::testing::Test, HudScene
{
};

} // namespace vigil::testing_support
