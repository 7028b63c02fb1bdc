// The cost of the world-side stimuli: measuring light at an object in a level of 2,000 colliders
// and 32 lights, emitting one noise among 1,000 listening guards, and the din at a guard among 100
// dins. Levels are generated from a fixed seed.
#include "AllocationCounter.h"
#include "GeneratedLevel.h"

#include "perception/core/Perception.h"
#include "perception/senses/Din.h"
#include "perception/senses/EmitNoise.h"
#include "perception/senses/HearManager.h"
#include "perception/senses/Luminance.h"
#include "perception/senses/LuminanceManager.h"
#include "perception/senses/Obstruction.h"
#include "perception/senses/SensorHear.h"
#include "platform/light/LightSource.h"
#include "platform/physics/BoxCollider.h"
#include "platform/runtime/Runtime.h"
#include "platform/scripting/BuiltinSources.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace
{

using namespace vigil;

constexpr float SIZE = 200.0f; // the level spans [0, SIZE] on x and z

struct Level
{
    Runtime runtime{7};
    std::vector<Perception*> guards;

    float Uniform(float lo, float hi) { return runtime.GetRandom().Range(lo, hi); }

    Level(int colliders, int lights, int guardCount, int dins)
    {
        Scene& scene = runtime.GetScene();
        bench::AddCrates(runtime, colliders, SIZE);
        bench::AddLamps(runtime, lights, SIZE, 12, 90, true);
        for (int i = 0; i < guardCount; ++i)
        {
            SceneObject& o = scene.CreateObject("Guard" + std::to_string(i));
            o.SetPosition({Uniform(0, SIZE), 0, Uniform(0, SIZE)});
            guards.push_back(&o.AddConfiguredComponent<Perception>([](Perception& p) {
                p.m_Sensors.m_Sensors.clear();
                auto hear = std::make_unique<SensorHear>();
                hear->m_UseObstruction.m_Enabled = true;
                p.m_Sensors.m_Sensors.emplace_back(std::move(hear));
            }));
        }
        for (int i = 0; i < dins; ++i)
        {
            SceneObject& o = scene.CreateObject("Din" + std::to_string(i));
            o.SetPosition({Uniform(0, SIZE), 0, Uniform(0, SIZE)});
            o.AddConfiguredComponent<Din>([](Din& d) { d.m_Radius = 8; });
        }
        runtime.Advance(1.0 / 60.0); // colliders reach the physics world
    }
};

// One uncached measurement: the object moves a little before each, so the cache never answers.
void BM_LuminanceAt(benchmark::State& state)
{
    Level level(2000, 32, 0, 0);
    SceneObject& player = level.runtime.GetScene().CreateObject("Player");
    LuminanceManager& lights = level.runtime.Service<LuminanceManager>();
    float sum = 0.0f;
    int step = 0;
    const std::size_t before = bench::Allocations();
    for (auto _ : state)
    {
        ++step;
        player.SetPosition({static_cast<float>(step % 997) * 0.2f, 1, static_cast<float>(step % 991) * 0.2f});
        sum += lights.LuminanceAt(&player).value;
    }
    benchmark::DoNotOptimize(sum);
    state.counters["allocs_per_measure"] =
        benchmark::Counter(static_cast<double>(bench::Allocations() - before), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_LuminanceAt)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// A noise of radius 10 among 1,000 guards over the level (about 8 of them in reach), obstruction on.
void BM_EmitNoise(benchmark::State& state)
{
    Level level(2000, 0, 1000, 0);
    std::vector<Perception*> found;
    int step = 0;
    const std::size_t before = bench::Allocations();
    for (auto _ : state)
    {
        ++step;
        const Vec3 at{static_cast<float>(step % 97) * 2.0f, 0.5f, static_cast<float>(step % 89) * 2.0f};
        EmitNoise(level.runtime, StimulusNoise("Footstep", at, 10, 0.6f), found);
    }
    state.counters["allocs_per_noise"] =
        benchmark::Counter(static_cast<double>(bench::Allocations() - before), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_EmitNoise)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The din at one guard with 100 dins over the level.
void BM_DinFor(benchmark::State& state)
{
    Level level(0, 0, 100, 100);
    HearManager& hearing = level.runtime.Service<HearManager>();
    float sum = 0.0f;
    std::size_t i = 0;
    for (auto _ : state)
        sum += hearing.DinFor(level.guards[i++ % level.guards.size()]);
    benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_DinFor)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace

BENCHMARK_MAIN();
