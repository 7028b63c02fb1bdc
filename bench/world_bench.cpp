// What the platform's bookkeeping costs when few things move in a big world: the physics world's sync
// over 20,000 static colliders with 1 or 100 of them moving each frame, and a spatial index of 10,000
// entries with 1% of them moving each frame. Every figure is per frame; repeated runs report the median.
#include "AllocationCounter.h"

#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/runtime/Random.h"
#include "platform/runtime/Runtime.h"
#include "platform/runtime/SpatialIndex.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace vigil
{
namespace
{

constexpr std::uint64_t SEED = 20240611;
constexpr float HALF_AREA = 150.0f;

// Runs `frame` once per iteration, warm, and reports its heap allocations per iteration ("allocs").
template <typename Frame>
void TimeFrames(benchmark::State& state, Frame& frame)
{
    const std::size_t allocations = bench::Allocations();
    bench::WatchAllocations(true);
    for (auto _ : state)
        frame();
    bench::WatchAllocations(false);
    state.counters["allocs"] = benchmark::Counter(static_cast<double>(bench::Allocations() - allocations),
                                                  benchmark::Counter::kAvgIterations);
}

// 20,000 boxes as a level loads them; range(0) of them walk a little every frame.
void BM_SyncStaticLevelWithMovers(benchmark::State& state)
{
    constexpr int COLLIDERS = 20000;
    Runtime runtime;
    Random random(SEED);
    std::vector<SceneObject*> objects;
    for (int i = 0; i < COLLIDERS; ++i)
    {
        SceneObject& o = runtime.GetScene().CreateObject("box");
        o.SetPosition({random.Range(-HALF_AREA, HALF_AREA), 0.5f, random.Range(-HALF_AREA, HALF_AREA)});
        o.AddConfiguredComponent<BoxCollider>([](BoxCollider& b) { b.m_Size = {1, 1, 1}; });
        objects.push_back(&o);
    }
    PhysicsWorld& world = runtime.Service<PhysicsWorld>();
    world.Sync();
    const int movers = static_cast<int>(state.range(0));
    float offset = 0.01f;
    const auto frame = [&] {
        offset = -offset;
        for (int m = 0; m < movers; ++m)
            objects[static_cast<std::size_t>(m) * (COLLIDERS / movers)]->Translate({offset, 0.0f, 0.0f});
        world.Sync();
    };
    for (int warm = 0; warm < 200; ++warm)
        frame();
    TimeFrames(state, frame);
    state.counters["updated"] = static_cast<double>(world.GetStats().lastSyncUpdated);
}
BENCHMARK(BM_SyncStaticLevelWithMovers)->Arg(1)->Arg(100)->Arg(20000)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The first sync of a level of 20,000 boxes as it loads: the static scene's build.
void BM_SyncLevelAsLoaded(benchmark::State& state)
{
    constexpr int COLLIDERS = 20000;
    for (auto _ : state)
    {
        state.PauseTiming();
        auto runtime = std::make_unique<Runtime>();
        Random random(SEED);
        for (int i = 0; i < COLLIDERS; ++i)
        {
            SceneObject& o = runtime->GetScene().CreateObject("box");
            o.SetPosition({random.Range(-HALF_AREA, HALF_AREA), 0.5f, random.Range(-HALF_AREA, HALF_AREA)});
            o.AddConfiguredComponent<BoxCollider>([](BoxCollider& b) { b.m_Size = {1, 1, 1}; });
        }
        PhysicsWorld& world = runtime->Service<PhysicsWorld>();
        state.ResumeTiming();
        world.Sync();
        state.PauseTiming();
        runtime.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SyncLevelAsLoaded)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

class Marker final : public Component
{
};

// 10,000 markers over 300 x 300; each frame range(0) per mille of them move (a step of up to 1.5 m,
// so some change cell), then eight searches of 20 m run.
void BM_SpatialIndexFewMoving(benchmark::State& state)
{
    constexpr int ENTRIES = 10000;
    Scene scene;
    Random random(SEED);
    SpatialIndex<Marker> index;
    std::vector<SceneObject*> objects;
    for (int i = 0; i < ENTRIES; ++i)
    {
        SceneObject& o = scene.CreateObject("marker");
        o.SetPosition({random.Range(-HALF_AREA, HALF_AREA), 0.0f, random.Range(-HALF_AREA, HALF_AREA)});
        index.Insert(&o.AddComponent<Marker>());
        objects.push_back(&o);
    }
    const int movers = ENTRIES * static_cast<int>(state.range(0)) / 1000;
    std::vector<Marker*> found;
    found.reserve(ENTRIES);
    std::size_t next = 0;
    long total = 0;
    const auto frame = [&] {
        for (int m = 0; m < movers; ++m)
        {
            SceneObject& o = *objects[next++ % ENTRIES];
            o.Translate({random.Range(-1.5f, 1.5f), 0.0f, random.Range(-1.5f, 1.5f)});
        }
        for (int q = 0; q < 8; ++q)
        {
            const Vec3 at{random.Range(-HALF_AREA, HALF_AREA), 0.0f, random.Range(-HALF_AREA, HALF_AREA)};
            index.Find(at, 20.0f, found);
            total += static_cast<long>(found.size());
        }
    };
    for (int warm = 0; warm < 200; ++warm)
        frame();
    total = 0;
    TimeFrames(state, frame);
    state.counters["found_per_find"] = static_cast<double>(total) / (8.0 * static_cast<double>(state.iterations()));
}
BENCHMARK(BM_SpatialIndexFewMoving)->Arg(0)->Arg(10)->Arg(1000)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace
} // namespace vigil

BENCHMARK_MAIN();
