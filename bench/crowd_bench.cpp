// Crowds of guards with the standard senses (see, feel, hear, smell) on generated levels (fixed
// seeds), and what their sight costs next to the bare rays it casts.
//
//   BM_CrowdFrame/N   one frame plus one physics step for N guards (100, 1,000, 10,000): the level
//                     grows with the crowd (100 m² and two colliders per guard), with 256 lights and
//                     100 dins; each guard tracks the player and the three others of its group; ten
//                     noises are emitted per frame and a hundred walkers leave scent.
//   BM_GazeStep       one physics step (timed alone, without the frame around it) for 1,000 guards
//                     in groups of four, every tracked target inside the vision volumes and lit:
//                     sight casts a ray per target.
//   BM_GazeRays       the same rays (sight's and the lights' occlusion rays of one step, recorded),
//                     cast bare through PhysicsQuery; step_to_rays is the median step over them.
//
// Each reports allocs_per_frame (heap allocations per frame after warm-up) and us_per_guard.
#include "FrameMeter.h"
#include "GeneratedLevel.h"

#include "perception/core/Perception.h"
#include "perception/senses/Din.h"
#include "perception/senses/EmitNoise.h"
#include "perception/senses/Luminance.h"
#include "perception/senses/LuminanceManager.h"
#include "perception/senses/Obstruction.h"
#include "perception/senses/SensorSee.h"
#include "perception/senses/SmellManager.h"
#include "platform/light/LightSource.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Physics.h"
#include "platform/runtime/Runtime.h"
#include "platform/scripting/BuiltinSources.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace
{

using namespace vigil;

constexpr double FRAME = 0.02; // one frame is one physics step

struct Crowd
{
    Runtime runtime;
    float size = 0.0f; // the level spans [0, size] on x and z
    SceneObject* player = nullptr;
    std::vector<Perception*> guards;
    std::vector<SceneObject*> walkers;
    std::vector<Perception*> found; // reused by the noises
    int frame = 0;

    float Uniform(float lo, float hi) { return runtime.GetRandom().Range(lo, hi); }

    Crowd(int guardCount, std::uint64_t seed) : runtime(seed)
    {
        Scene& scene = runtime.GetScene();
        size = std::sqrt(100.0f * static_cast<float>(guardCount));
        bench::AddCrates(runtime, 2 * guardCount, size);
        bench::AddLamps(runtime, 256, size, 12, 100);
        runtime.Service<LuminanceManager>().AmbientIntensity = 0.3f;
        for (int i = 0; i < 100; ++i)
        {
            SceneObject& o = scene.CreateObject("Din" + std::to_string(i));
            o.SetPosition({Uniform(0, size), 0, Uniform(0, size)});
            o.AddConfiguredComponent<Din>([](Din& d) { d.m_Radius = 8; });
        }
        player = &scene.CreateObject("Player");
        player->SetPosition({size / 2, 0, size / 2});
        guards = bench::AddGuardGroups(runtime, guardCount, size, 3, 1.5f, false, player);
        for (int i = 0; i < 100; ++i)
        {
            SceneObject& o = scene.CreateObject("Walker" + std::to_string(i));
            o.SetPosition({Uniform(0, size), 0, Uniform(0, size)});
            walkers.push_back(&o);
        }
    }

    // What happens in the world each frame besides the guards: the player and the walkers move,
    // ten noises, and the walkers drop scent once a second.
    void Stir()
    {
        ++frame;
        const float a = 0.01f * static_cast<float>(frame);
        player->SetPosition({size / 2 + size / 3 * std::cos(a), 0, size / 2 + size / 3 * std::sin(a)});
        SmellManager& smell = runtime.Service<SmellManager>();
        for (std::size_t i = 0; i < walkers.size(); ++i)
        {
            SceneObject& w = *walkers[i];
            w.SetPosition(w.GetPosition() + Vec3(0.02f * std::cos(a + static_cast<float>(i)), 0, 0.02f * std::sin(a + static_cast<float>(i))));
            if ((frame + static_cast<int>(i)) % 50 == 0)
                smell.Emit(&w, "walker", 5.0f, 1.0f);
        }
        for (int n = 0; n < 10; ++n)
        {
            const SceneObject& w = *walkers[static_cast<std::size_t>(frame * 10 + n) % walkers.size()];
            EmitNoise(runtime, StimulusNoise("Step", w.GetPosition(), 8, 0.5f), found);
        }
    }
};

void BM_CrowdFrame(benchmark::State& state)
{
    const auto count = static_cast<int>(state.range(0));
    Crowd crowd(count, 21);
    for (int i = 0; i < 300; ++i) // warm-up: six seconds, so scent pools, caches and lists are full
    {
        crowd.Stir();
        crowd.runtime.Advance(FRAME);
    }
    bench::FrameMeter meter(state);
    for (auto _ : state)
    {
        state.PauseTiming();
        crowd.Stir();
        state.ResumeTiming();
        meter.Advance(crowd.runtime, FRAME);
    }
    state.counters["us_per_guard"] = benchmark::Counter(static_cast<double>(count) / 1e6,
                                                        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_CrowdFrame)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

// Groups of four guards facing their group's centre, a lamp over each group: every target they
// track (the three others) is inside the volumes and lit, so sight casts one ray per target.
struct Gaze
{
    Runtime runtime{31};
    std::vector<Perception*> guards;

    explicit Gaze(int count)
    {
        Scene& scene = runtime.GetScene();
        const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(count) / 4.0)));
        for (int g = 0; g < count; g += 4)
        {
            const int cell = g / 4;
            const Vec3 centre{static_cast<float>(cell % side) * 12.0f, 0, static_cast<float>(cell / side) * 12.0f};
            SceneObject& lamp = scene.CreateObject("Lamp" + std::to_string(cell));
            lamp.SetPosition(centre + Vec3(0, 5, 0));
            lamp.AddConfiguredComponent<LightSource>([](LightSource& l) { l.SetRange(14); l.m_Intensity = 2; });
            lamp.AddComponent<Luminance>();
            SceneObject& crate = scene.CreateObject("Crate" + std::to_string(cell));
            crate.SetPosition(centre + Vec3(4, 0.5f, 4));
            crate.AddComponent<BoxCollider>();
            for (int k = 0; k < 4 && g + k < count; ++k)
            {
                SceneObject& o = scene.CreateObject("Guard" + std::to_string(g + k));
                o.SetPosition(centre + Vec3(k % 2 == 0 ? -1.0f : 1.0f, 0, k < 2 ? -1.0f : 1.0f));
                o.SetForward(centre - o.GetPosition());
                o.AddConfiguredComponent<BoxCollider>([](BoxCollider& b) {
                    b.m_Size = {0.5f, 1.8f, 0.5f};
                    b.m_Center = {0, 0.9f, 0};
                });
                guards.push_back(&o.AddComponent<Perception>());
            }
        }
        for (std::size_t g = 0; g < guards.size(); ++g)
        {
            const std::size_t group = g - g % 4;
            for (std::size_t k = group; k < group + 4 && k < guards.size(); ++k)
                if (k != g)
                    guards[g]->Track(&guards[k]->GetObject());
        }
    }
};

// Times the physics step alone inside a frame: it starts as the runtime announces the step and
// ends at the first component's frame tick, which follows the step's last component.
class StepClock final : public Component
{
public:
    using Clock = std::chrono::steady_clock;
    Clock::time_point start;
    double seconds = 0.0; // the last step's

    int ExecutionOrder() const override { return std::numeric_limits<int>::min(); }
    void Attach(Runtime& runtime)
    {
        runtime.EventPhysicsStep.Add([this] { start = Clock::now(); });
    }

protected:
    void OnUpdate() override { seconds = std::chrono::duration<double>(Clock::now() - start).count(); }
};

StepClock& AddStepClock(Runtime& runtime)
{
    StepClock& clock = runtime.GetScene().CreateObject("StepClock").AddComponent<StepClock>();
    clock.Attach(runtime);
    return clock;
}

// The median physics step of `frames` frames.
double MedianStep(Runtime& runtime, StepClock& clock, int frames)
{
    std::vector<double> steps;
    for (int i = 0; i < frames; ++i)
    {
        runtime.Advance(FRAME);
        steps.push_back(clock.seconds);
    }
    std::nth_element(steps.begin(), steps.begin() + frames / 2, steps.end());
    return steps[static_cast<std::size_t>(frames / 2)];
}

void BM_GazeStep(benchmark::State& state)
{
    Gaze gaze(static_cast<int>(state.range(0)));
    StepClock& clock = AddStepClock(gaze.runtime);
    for (int i = 0; i < 50; ++i)
        gaze.runtime.Advance(FRAME);
    bench::FrameMeter meter(state);
    // Levels reach 1 within a second and stay there; sight still scores, casts and measures light.
    for (auto _ : state)
    {
        meter.Advance(gaze.runtime, FRAME);
        state.SetIterationTime(clock.seconds);
    }
}
BENCHMARK(BM_GazeStep)->Arg(1000)->UseManualTime()->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

// Passes every query on to the runtime's physics world, writing down the rays of one step.
class RayRecorder final : public PhysicsQuery
{
public:
    struct Ray
    {
        Vec3 origin;
        Vec3 direction;
        float maxDistance;
        std::uint32_t mask;
        TriggerQuery triggers;
        bool all; // RaycastAll rather than the nearest hit
    };
    explicit RayRecorder(PhysicsQuery& world) : m_World(world) {}
    std::vector<Ray> rays;

protected:
    int DoRaycastAll(Vec3 origin, Vec3 direction, float maxDistance, RaycastHit* hits, int capacity, std::uint32_t mask,
                     TriggerQuery triggers) override
    {
        rays.push_back({origin, direction, maxDistance, mask, triggers, true});
        return m_World.RaycastAll(origin, direction, maxDistance, hits, capacity, mask, triggers);
    }
    bool DoRaycast(Vec3 origin, Vec3 direction, float maxDistance, RaycastHit* hit, std::uint32_t mask,
                   TriggerQuery triggers) override
    {
        rays.push_back({origin, direction, maxDistance, mask, triggers, false});
        return m_World.Raycast(origin, direction, maxDistance, hit, mask, triggers);
    }
    int DoOverlapSphere(Vec3 center, float radius, Collider** results, int capacity, std::uint32_t mask,
                        TriggerQuery triggers) override
    {
        return m_World.OverlapSphere(center, radius, results, capacity, mask, triggers);
    }

private:
    PhysicsQuery& m_World;
};

// Every ray one physics step of the gaze casts (sight's occlusion rays and the lights' own),
// cast again bare through PhysicsQuery.
void BM_GazeRays(benchmark::State& state)
{
    Gaze gaze(static_cast<int>(state.range(0)));
    StepClock& clock = AddStepClock(gaze.runtime);
    for (int i = 0; i < 50; ++i)
        gaze.runtime.Advance(FRAME);
    const double step = MedianStep(gaze.runtime, clock, 51);
    PhysicsQuery& world = Physics::Of(gaze.runtime);
    RayRecorder recorder(world);
    Physics::SetBackend(gaze.runtime, &recorder);
    gaze.runtime.Advance(FRAME);
    Physics::SetBackend(gaze.runtime, nullptr);
    std::array<RaycastHit, SensorSee::HITS> hits;
    int total = 0;
    const auto start = StepClock::Clock::now();
    for (auto _ : state)
        for (const RayRecorder::Ray& r : recorder.rays)
            total += r.all ? world.RaycastAll(r.origin, r.direction, r.maxDistance, hits.data(), SensorSee::HITS, r.mask, r.triggers)
                           : static_cast<int>(world.Raycast(r.origin, r.direction, r.maxDistance, hits.data(), r.mask, r.triggers));
    const double rays = std::chrono::duration<double>(StepClock::Clock::now() - start).count() /
                        static_cast<double>(state.iterations());
    benchmark::DoNotOptimize(total);
    state.counters["rays_per_step"] = benchmark::Counter(static_cast<double>(recorder.rays.size()));
    // The median step of this same level over its bare rays: the gaze ratio.
    state.counters["step_ms"] = benchmark::Counter(step * 1e3);
    state.counters["step_to_rays"] = benchmark::Counter(step / rays);
}
BENCHMARK(BM_GazeRays)->Arg(1000)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

} // namespace

BENCHMARK_MAIN();
