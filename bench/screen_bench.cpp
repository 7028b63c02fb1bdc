// The player's screen of examples/levels/demo.json at 1280 x 720, eleven seconds into the run (the
// moment scripts/demo draws), through the demo's own camera over the player's shoulder and its HUD.
// BM_ScreenFrame: one whole screen, with the 3D view and the UI paint timed apart and the primary
// rays per second of the view. BM_ScreenRaysBare: the same primary rays through
// PhysicsWorld::Raycast alone, nothing shaded: what the view costs beyond its rays is the
// difference. (Bare Embree calls are out of reach: the world keeps its Embree scene to itself.)
#include "perception/PerceptionTypes.h"
#include "perception/senses/LuminanceManager.h"
#include "platform/camera/Camera.h"
#include "platform/camera/Screen.h"
#include "platform/level/LevelLoader.h"
#include "platform/level/PlatformTypes.h"
#include "platform/level/TypeRegistry.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/ScreenRender.h"
#include "platform/runtime/Runtime.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace
{

using namespace vigil;
using Clock = std::chrono::steady_clock;

constexpr int WIDTH = 1280;
constexpr int HEIGHT = 720;

struct DemoScreen
{
    TypeRegistry registry; // outlives the level loaded through it
    std::unique_ptr<Runtime> runtime;
    Camera* camera = nullptr;
    ScreenRenderOptions options;
    std::string error;
};

void SetUp(DemoScreen& d)
{
    RegisterPlatformTypes(d.registry);
    RegisterPerceptionTypes(d.registry);
    d.runtime = std::make_unique<Runtime>(1);
    d.runtime->BeginPlay();
    if (!LoadLevel(*d.runtime, VIGIL_DEMO_LEVEL, d.registry, &d.error))
        return;
    d.runtime->Service<Screen>().SetSize(WIDTH, HEIGHT);
    // The moment scripts/demo draws: the player's own camera and HUD, an indicator pinned to the edge.
    for (int i = 0; i < 660; ++i)
        d.runtime->Advance(1.0 / 60.0);
    d.camera = Camera::Main(*d.runtime);
    if (d.camera == nullptr)
        d.error = "the demo level has no main camera";
    if (const LuminanceManager* light = d.runtime->GetServices().Find<LuminanceManager>())
        d.options.ambient = light->AmbientIntensity;
}

// Torn down by main: at static destruction the runtime's routines would free their frames into a
// thread-local pool that is already gone.
std::unique_ptr<DemoScreen> g_Demo;

DemoScreen& Demo()
{
    if (!g_Demo)
    {
        g_Demo = std::make_unique<DemoScreen>();
        SetUp(*g_Demo);
    }
    return *g_Demo;
}

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

void BM_ScreenFrame(benchmark::State& state)
{
    DemoScreen& demo = Demo();
    if (demo.camera == nullptr)
    {
        state.SkipWithError(demo.error.c_str());
        return;
    }
    ScreenImage image;
    RenderScreen(*demo.runtime, *demo.camera, demo.options, image); // warm: sized, physics synced
    double view = 0.0, ui = 0.0;
    std::uint64_t rays = 0, shadowRays = 0;
    for (auto _ : state)
    {
        const auto start = Clock::now();
        const SceneViewStats stats = RenderSceneView(*demo.runtime, *demo.camera, demo.options.ambient, image);
        const auto painted = Clock::now();
        PaintUi(*demo.runtime, image);
        const auto end = Clock::now();
        view += Seconds(painted - start);
        ui += Seconds(end - painted);
        rays += stats.primaryRays;
        shadowRays += stats.shadowRays;
        benchmark::DoNotOptimize(image.Row(0));
    }
    const double frames = static_cast<double>(state.iterations());
    state.counters["view_ms"] = view / frames * 1e3;
    state.counters["ui_ms"] = ui / frames * 1e3;
    state.counters["primary_rays_per_s"] = static_cast<double>(rays) / view;
    state.counters["shadow_rays_per_frame"] = static_cast<double>(shadowRays) / frames;
}
BENCHMARK(BM_ScreenFrame)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_ScreenRaysBare(benchmark::State& state)
{
    DemoScreen& demo = Demo();
    if (demo.camera == nullptr)
    {
        state.SkipWithError(demo.error.c_str());
        return;
    }
    // The view's rays: through each pixel's centre from the near plane to the far plane.
    const Camera& camera = *demo.camera;
    struct PrimaryRay
    {
        Ray ray;
        float length;
    };
    std::vector<PrimaryRay> rays;
    rays.reserve(static_cast<std::size_t>(WIDTH) * HEIGHT);
    const Vec3 forward = camera.GetObject().GetForward();
    for (int row = 0; row < HEIGHT; ++row)
        for (int x = 0; x < WIDTH; ++x)
        {
            const Ray r = camera.ScreenPointToRay(Vec2{static_cast<float>(x) + 0.5f, static_cast<float>(HEIGHT - row) - 0.5f});
            rays.push_back({r, (camera.m_FarClipPlane - camera.m_NearClipPlane) / Vec3::Dot(r.direction, forward)});
        }
    PhysicsWorld& world = demo.runtime->Service<PhysicsWorld>();
    world.Sync();
    int found = 0;
    for (auto _ : state)
    {
        for (const PrimaryRay& p : rays)
        {
            RaycastHit hit;
            found += world.Raycast(p.ray.origin, p.ray.direction, p.length, &hit, ALL_LAYERS, TriggerQuery::Ignore) ? 1 : 0;
            benchmark::DoNotOptimize(hit);
        }
    }
    const double total = static_cast<double>(state.iterations()) * static_cast<double>(rays.size());
    state.counters["rays_per_s"] = benchmark::Counter(total, benchmark::Counter::kIsRate);
    state.counters["per_ray_ns"] =
        benchmark::Counter(total * 1e-9, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["hit_ratio"] = static_cast<double>(found) / total;
}
BENCHMARK(BM_ScreenRaysBare)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_Demo.reset();
    return 0;
}
