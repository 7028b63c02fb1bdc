// The cost of one frame of perception: 1,000 perceptions each tracking 4 targets, no sensors.
// Half of the levels are decaying (forgetting runs and raises level events), half are held at Aware.
#include "FrameMeter.h"

#include "perception/core/Perception.h"
#include "platform/runtime/Runtime.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{

using namespace vigil;

struct World
{
    Runtime runtime{1};
    std::vector<Perception*> perceptions;
    std::vector<SceneObject*> targets;

    World(int perceptionCount, int targetsEach)
    {
        Scene& scene = runtime.GetScene();
        for (int t = 0; t < targetsEach; ++t)
            targets.push_back(&scene.CreateObject("PatrollingTargetCharacter" + std::to_string(t))); // longer than any short-string buffer
        for (int i = 0; i < perceptionCount; ++i)
        {
            SceneObject& o = scene.CreateObject("Guard" + std::to_string(i));
            o.SetPosition({static_cast<float>(i % 40) * 5.0f, 0.0f, static_cast<float>(i / 40) * 5.0f});
            Perception& p = o.AddComponent<Perception>();
            p.m_Sensors.m_Sensors.clear();
            for (SceneObject* target : targets)
                p.Track(target);
            perceptions.push_back(&p);
        }
    }

    // Raise every level so forgetting has work: even targets decay, odd ones are held at Aware.
    void Raise()
    {
        for (Perception* p : perceptions)
            for (std::size_t t = 0; t < targets.size(); ++t)
                p->SetAwareness(targets[t], t % 2 == 0 ? 0.9f : 1.0f);
    }
};

void BM_PerceptionFrame(benchmark::State& state)
{
    World world(static_cast<int>(state.range(0)), 4);
    // A listener on every perception, as graphs and the HUD attach them.
    std::size_t levelEvents = 0;
    for (Perception* p : world.perceptions)
        p->EventChangeAwarenessLevel.Add([&levelEvents](SceneObject*, float) { ++levelEvents; });
    world.Raise();
    world.runtime.Simulate(1.5, 1.0 / 60.0); // past the forget delay: levels are falling

    constexpr double FRAME = 1.0 / 60.0;
    std::size_t eventsInFrames = 0;
    bench::FrameMeter meter(state);
    for (auto _ : state)
    {
        if (meter.Frames() % 60 == 0)
        {
            state.PauseTiming();
            world.Raise(); // keep the levels from reaching 0
            world.runtime.Simulate(1.1, FRAME);
            state.ResumeTiming();
        }
        const std::size_t eventsBefore = levelEvents;
        meter.Advance(world.runtime, FRAME);
        eventsInFrames += levelEvents - eventsBefore;
    }
    state.counters["level_events_per_frame"] = benchmark::Counter(meter.PerFrame(eventsInFrames));
}
BENCHMARK(BM_PerceptionFrame)->Arg(1000)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The same world with every level at 0: forgetting checks each tracker but nothing changes.
void BM_PerceptionFrameIdle(benchmark::State& state)
{
    World world(static_cast<int>(state.range(0)), 4);
    world.runtime.Simulate(0.5, 1.0 / 60.0);
    bench::FrameMeter meter(state);
    for (auto _ : state)
        meter.Advance(world.runtime, 1.0 / 60.0);
}
BENCHMARK(BM_PerceptionFrameIdle)->Arg(1000)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace

BENCHMARK_MAIN();
