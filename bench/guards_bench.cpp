// The cost of guards with the standard senses (see, feel, hear, smell): 1,000 guards in groups of
// four, each tracking the player and the three others of its group, in a level of 2,000 colliders
// (a quarter of them obstructions) and 32 lights, generated from a fixed seed. The player walks a
// circle through the level. One iteration is one frame of exactly one physics step.
#include "FrameMeter.h"
#include "GeneratedLevel.h"

#include "perception/core/Perception.h"
#include "perception/senses/Luminance.h"
#include "perception/senses/LuminanceManager.h"
#include "perception/senses/Obstruction.h"
#include "platform/light/LightSource.h"
#include "platform/physics/BoxCollider.h"
#include "platform/runtime/Runtime.h"
#include "platform/scripting/BuiltinSources.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <string>
#include <vector>

namespace
{

using namespace vigil;

constexpr float SIZE = 200.0f;       // the level spans [0, SIZE] on x and z
constexpr double STEP = 0.02;        // one physics step per frame

struct Level
{
    Runtime runtime{11};
    SceneObject* player = nullptr;
    std::vector<Perception*> guards;
    double angle = 0.0;

    float Uniform(float lo, float hi) { return runtime.GetRandom().Range(lo, hi); }

    Level(int guardCount, int colliders, int lights)
    {
        Scene& scene = runtime.GetScene();
        bench::AddCrates(runtime, colliders, SIZE);
        bench::AddLamps(runtime, lights, SIZE, 14, 100);
        runtime.Service<LuminanceManager>().AmbientIntensity = 0.3f;
        player = &scene.CreateObject("Player");
        player->SetPosition({SIZE / 2, 1, SIZE / 2});
        guards = bench::AddGuardGroups(runtime, guardCount, SIZE, 5, 1.0f, true, player);
    }

    void Walk()
    {
        angle += 0.01;
        player->SetPosition({SIZE / 2 + 60 * static_cast<float>(std::cos(angle)), 1, SIZE / 2 + 60 * static_cast<float>(std::sin(angle))});
    }
};

void BM_GuardsFrame(benchmark::State& state)
{
    Level level(static_cast<int>(state.range(0)), 2000, 32);
    for (int i = 0; i < 120; ++i) // warm-up: pools, caches and buffers reach their size
    {
        level.Walk();
        level.runtime.Advance(STEP);
    }
    bench::FrameMeter meter(state);
    for (auto _ : state)
    {
        level.Walk();
        meter.Advance(level.runtime, STEP);
    }
}
BENCHMARK(BM_GuardsFrame)->Arg(1000)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The physics step alone (the sight and feel runs), timed through the runtime's step event and the
// after-frame event around it: the frame's own work (forgetting, hearing, smell) is left out.
void BM_GuardsPhysicsStep(benchmark::State& state)
{
    Level level(static_cast<int>(state.range(0)), 2000, 32);
    using Clock = std::chrono::steady_clock;
    Clock::time_point start;
    double stepSeconds = 0.0;
    bool inStep = false;
    level.runtime.EventPhysicsStep.Add([&] {
        start = Clock::now();
        inStep = true;
    });
    // The physics step ends when the frame's own updates begin; EventFrame comes after them, so the
    // step is measured to the first component update instead: a component at the lowest order.
    struct StepEnd : Component
    {
        std::function<void()> onUpdate;
        int ExecutionOrder() const override { return -1000000; }
        void OnUpdate() override { onUpdate(); }
    };
    level.runtime.GetScene().CreateObject("StepEnd").AddConfiguredComponent<StepEnd>([&](StepEnd& e) {
        e.onUpdate = [&] {
            if (inStep)
                stepSeconds += std::chrono::duration<double>(Clock::now() - start).count();
            inStep = false;
        };
    });
    for (int i = 0; i < 120; ++i)
    {
        level.Walk();
        level.runtime.Advance(STEP);
    }
    for (auto _ : state)
    {
        level.Walk();
        stepSeconds = 0.0;
        level.runtime.Advance(STEP);
        state.SetIterationTime(stepSeconds);
    }
}
BENCHMARK(BM_GuardsPhysicsStep)->Arg(1000)->UseManualTime()->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace

BENCHMARK_MAIN();
