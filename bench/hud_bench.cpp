// The cost of the HUD: awareness indicators for 20 guards within range of the player (some behind
// the camera, pinned to the screen's edge) and the light, noise and smell meters, per frame. The
// same world without the HUD runs beside it, so the difference is the HUD's own cost. Guards move
// and their levels change every frame, so every item is placed, tinted and its text rewritten.
#include "FrameMeter.h"

#include "perception/core/Perception.h"
#include "perception/senses/HearManager.h"
#include "perception/senses/LuminanceManager.h"
#include "perception/senses/SensorHear.h"
#include "perception/senses/SensorSmell.h"
#include "perception/ui/IndicatorAwarenessItemUI.h"
#include "perception/ui/IndicatorAwarenessUI.h"
#include "perception/ui/LuminanceUI.h"
#include "perception/ui/NoiseUI.h"
#include "perception/ui/SmellUI.h"
#include "platform/camera/Camera.h"
#include "platform/runtime/Runtime.h"
#include "platform/scripting/Actor.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{

using namespace vigil;

// Sets the spacing of the ring, the length of the loop in Change() and the "guards" counter
// together, so changing it keeps the three in step.
constexpr int GUARDS = 20;
// Simulated seconds handed to each Advance(); the loop isn't paced to it, so frames run back to
// back.
constexpr double FRAME = 1.0 / 60.0;

// The members initialise in declaration order and each needs the one before: scene is a reference
// taken from runtime, and player is created in scene. Reordering them would use a member before it
// is initialised.
struct World
{
    Runtime runtime{1};
    Scene& scene = runtime.GetScene();
    SceneObject& player = scene.CreateObject("Player");
    std::vector<Perception*> guards;
    int frame = 0;

    // Builds player, camera and guards identically for both values of hud and adds the HUD last,
    // so the two worlds differ only by what AddHud() creates.
    explicit World(bool hud)
    {
        player.AddConfiguredComponent<Actor>([](Actor& a) { a.m_IsPlayer = true; });
        // Clearing the list first leaves the player with exactly these two sensors, whatever a new
        // Perception starts with.
        player.AddConfiguredComponent<Perception>([](Perception& p) {
            p.m_Sensors.m_Sensors.clear();
            p.m_Sensors.m_Sensors.emplace_back(std::make_unique<SensorHear>());
            p.m_Sensors.m_Sensors.emplace_back(std::make_unique<SensorSmell>());
        });
        // As a child of the player, the camera takes its position and tilt relative to the player.
        SceneObject& camera = scene.CreateObject("Camera", &player);
        camera.SetTag("MainCamera");
        camera.SetLocalPosition({0, 2.6f, -4.5f});
        camera.SetLocalEulerAngles({18, 0, 0});
        camera.AddComponent<Camera>();
        for (int i = 0; i < GUARDS; ++i)
        {
            // Spreads the guards evenly over a full turn while the distance cycles through 4, 6,
            // 8, 10 and 12. Guard 5, for example, gets a quarter turn (about 1.571) and distance
            // 4, so it stands near (0, 0, 4).
            const float angle = static_cast<float>(i) * 6.2831853f / GUARDS;
            const float distance = 4.0f + static_cast<float>(i % 5) * 2.0f;
            SceneObject& o = scene.CreateObject("Guard" + std::to_string(i));
            o.SetPosition({distance * std::cos(angle), 0, distance * std::sin(angle)});
            o.AddComponent<Actor>();
            // Guards carry no sensors, so sensing adds nothing to their frame; the awareness they
            // show is set by Change().
            Perception& p = o.AddConfiguredComponent<Perception>([](Perception& perception) { perception.m_Sensors.m_Sensors.clear(); });
            p.Track(&player);
            guards.push_back(&p);
        }
        runtime.Service<LuminanceManager>().AmbientIntensity = 0.4f;
        if (hud)
            AddHud();
    }

    // Returns the transform; callers that need a graphic on the same object go through GetObject()
    // to add it.
    RectTransform& Rect(const std::string& name, SceneObject* parent)
    {
        return scene.CreateObject(name, parent).AddComponent<RectTransform>();
    }

    void AddHud()
    {
        SceneObject& canvas = scene.CreateObject("HUD");
        canvas.AddComponent<Canvas>();
        RectTransform& content = Rect("Area", &canvas);
        content.m_AnchorMin = {0, 0};
        content.m_AnchorMax = {1, 1};
        content.m_SizeDelta = {-24, -24};

        // The demo's indicator: a ring, an arrow, a level bar and text, stage marks.
        RectTransform& item = Rect("Indicator", &canvas);
        item.m_SizeDelta = {44, 44};
        SceneObject& root = item.GetObject();
        // Switched off before its components are added, because this object serves as the template
        // for the indicators and isn't one itself.
        root.SetActive(false);
        CanvasGroup& group = root.AddComponent<CanvasGroup>();
        Image& ring = Rect("Ring", &root).GetObject().AddComponent<Image>();
        RectTransform& arrow = Rect("Arrow", &root);
        // The image hangs below the arrow's transform, so turning the arrow swings the tip with
        // it.
        Rect("Tip", &arrow.GetObject()).GetObject().AddComponent<Image>();
        Image& fill = Rect("Fill", &root).GetObject().AddComponent<Image>();
        Text& level = Rect("Level", &root).GetObject().AddComponent<Text>();
        SceneObject& suspicious = Rect("Question", &root).GetObject();
        SceneObject& alert = Rect("Alert", &root).GetObject();
        SceneObject& aware = Rect("Aware", &root).GetObject();
        // The pointers stored here lead to objects and components in the scene, not to locals of
        // AddHud(), so they stay usable after it returns.
        root.AddConfiguredComponent<IndicatorAwarenessItemUI>([&](IndicatorAwarenessItemUI& ui) {
            ui.m_Color = &ring;
            ui.m_Opacity = &group;
            ui.m_RotateTo = &arrow;
            ui.m_ActiveIfSuspicious = &suspicious;
            ui.m_ActiveIfAlert = &alert;
            ui.m_ActiveIfAware = &aware;
            ui.m_Awareness.m_Fill = &fill;
            ui.m_Awareness.m_Percent = &level;
        });
        scene.CreateObject("Indicators").AddConfiguredComponent<IndicatorAwarenessUI>([&](IndicatorAwarenessUI& ui) {
            ui.m_ItemTemplate = &root;
            ui.m_Content = &content;
            ui.m_KeepInBounds = true;
        });

        Image& lit = Rect("Lit", &canvas).GetObject().AddComponent<Image>();
        Text& litText = Rect("LitText", &canvas).GetObject().AddComponent<Text>();
        scene.CreateObject("Light").AddConfiguredComponent<LuminanceUI>([&](LuminanceUI& m) {
            m.m_Lit.m_Fill = &lit;
            m.m_Lit.m_Percent = &litText;
        });
        Image& din = Rect("Din", &canvas).GetObject().AddComponent<Image>();
        Image& noise = Rect("Noise", &canvas).GetObject().AddComponent<Image>();
        SceneObject& audible = Rect("Audible", &canvas).GetObject();
        scene.CreateObject("Noise").AddConfiguredComponent<NoiseUI>([&](NoiseUI& m) {
            m.m_Din.m_Fill = &din;
            m.m_Noise.m_Fill = &noise;
            m.m_Noise.m_ActiveIfAudible = &audible;
        });
        Image& smell = Rect("Smell", &canvas).GetObject().AddComponent<Image>();
        scene.CreateObject("Smell").AddConfiguredComponent<SmellUI>([&](SmellUI& m) { m.m_Smell.m_Fill = &smell; });
    }

    // Guards drift and their levels sweep, the din changes: every item and meter has work.
    void Change()
    {
        ++frame;
        for (int i = 0; i < GUARDS; ++i)
        {
            SceneObject& o = guards[static_cast<std::size_t>(i)]->GetObject();
            // The step follows a sine of about 63 frames, shifted per guard. Steps cancel over a
            // full period, so a guard swings roughly 0.4 along each axis and stays near its
            // starting place however long the run is.
            const float wobble = 0.02f * std::sin(static_cast<float>(frame + i) * 0.1f);
            o.SetPosition(o.GetPosition() + Vec3{wobble, 0, -wobble});
            // Levels climb by 0.01 a frame from 0 to 0.99, then drop back to 0. The offset of 7
            // per guard keeps all 20 levels different: in frame 1, guard 0 has 0.01 and guard 3
            // has 0.22.
            guards[static_cast<std::size_t>(i)]->SetAwareness(&player, static_cast<float>((frame + i * 7) % 100) / 100.0f);
        }
        // Repeats every 50 frames, from 0 to 0.98, twice as fast as the awareness sweep.
        runtime.Service<HearManager>().SetGlobalDin(static_cast<float>(frame % 50) / 50.0f);
    }
};

// Each call builds a fresh world, so no state carries over between repetitions or between the two
// variants.
void RunFrames(benchmark::State& state, bool hud)
{
    World world(hud);
    // These warm-up frames run before the meter exists and before the timed loop starts, which
    // keeps first-frame work out of the result.
    for (int i = 0; i < 30; ++i)
    {
        world.Change();
        world.runtime.Advance(FRAME);
    }
    bench::FrameMeter meter(state);
    for (auto _ : state)
    {
        // Runs inside the loop in both variants, so its cost drops out when their times are
        // subtracted.
        world.Change();
        meter.Advance(world.runtime, FRAME);
    }
    state.counters["guards"] = GUARDS;
}

// The whole frame with the HUD; compare with BM_FrameWithoutHud for the HUD's share.
void BM_FrameWithHud(benchmark::State& state) { RunFrames(state, true); }
// Five repetitions are run and only their aggregates, such as mean and median, are printed.
BENCHMARK(BM_FrameWithHud)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_FrameWithoutHud(benchmark::State& state) { RunFrames(state, false); }
BENCHMARK(BM_FrameWithoutHud)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace

BENCHMARK_MAIN();
