// Ray casts, sphere overlaps and syncs of the Embree physics world over a level of 10,000 boxes.
// Every figure is per call; repeated runs report the median.
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Collider.h"
#include "platform/scene/SceneObject.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/runtime/Random.h"
#include "platform/runtime/Runtime.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace vigil
{
namespace
{

constexpr int BOX_COUNT = 10000;
constexpr int RAY_COUNT = 1024;
constexpr float HALF_AREA = 100.0f; // boxes spread over 200 x 200
constexpr float RAY_LENGTH = 60.0f;
constexpr std::uint64_t SEED = 20240611;

struct Ray
{
    Vec3 origin;
    Vec3 direction;
};

// A level: crates and walls on the ground, one in five stacked on the one before.
struct Level
{
    Runtime runtime;
    std::vector<SceneObject*> boxes;
    std::vector<Ray> rays;

    Level()
    {
        Random random(SEED);
        Scene& scene = runtime.GetScene();
        boxes.reserve(BOX_COUNT);
        for (int i = 0; i < BOX_COUNT; ++i)
        {
            const Vec3 size{random.Range(0.5f, 3.0f), random.Range(0.5f, 3.0f), random.Range(0.5f, 3.0f)};
            Vec3 position{random.Range(-HALF_AREA, HALF_AREA), size.y * 0.5f, random.Range(-HALF_AREA, HALF_AREA)};
            if (i > 0 && random.Range(0, 5) == 0)
            {
                const SceneObject& below = *boxes.back();
                const float belowTop = below.GetPosition().y + below.GetComponent<BoxCollider>()->m_Size.y * 0.5f;
                position = {below.GetPosition().x, belowTop + size.y * 0.5f, below.GetPosition().z};
            }
            SceneObject& o = scene.CreateObject("box");
            o.SetPosition(position);
            o.SetRotation(Quat::Euler(0.0f, random.Range(0.0f, 360.0f), 0.0f));
            o.SetLayer(random.Range(0, 4));
            o.AddConfiguredComponent<BoxCollider>([&](BoxCollider& b) { b.m_Size = size; });
            boxes.push_back(&o);
        }
        // Eye-height rays in every direction, a little up or down, as senses cast them.
        rays.reserve(RAY_COUNT);
        for (int i = 0; i < RAY_COUNT; ++i)
        {
            const Vec3 origin{random.Range(-HALF_AREA, HALF_AREA), random.Range(0.5f, 2.0f),
                              random.Range(-HALF_AREA, HALF_AREA)};
            const Vec3 dir{random.Range(-1.0f, 1.0f), random.Range(-0.15f, 0.15f), random.Range(-1.0f, 1.0f)};
            rays.push_back({origin, dir});
        }
        World().Sync();
    }

    PhysicsWorld& World() { return runtime.Service<PhysicsWorld>(); }

    // Nudges every box so that each one's transform changes.
    void MoveAll(float offset)
    {
        for (SceneObject* o : boxes)
            o->Translate({offset, 0.0f, 0.0f});
    }
};

// range(0): 0 = the level as loaded (static group), 1 = every box has moved once (moving group).
std::unique_ptr<Level> MakeLevel(const benchmark::State& state)
{
    auto level = std::make_unique<Level>();
    if (state.range(0) == 1)
    {
        level->MoveAll(0.01f);
        level->World().Sync();
    }
    return level;
}

void BM_RaycastFirstHit(benchmark::State& state)
{
    auto level = MakeLevel(state);
    PhysicsWorld& world = level->World();
    std::size_t i = 0;
    int found = 0;
    for (auto _ : state)
    {
        const Ray& r = level->rays[i++ % RAY_COUNT];
        RaycastHit hit;
        found += world.Raycast(r.origin, r.direction, RAY_LENGTH, &hit, ALL_LAYERS) ? 1 : 0;
        benchmark::DoNotOptimize(hit);
    }
    state.counters["hit_ratio"] = static_cast<double>(found) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_RaycastFirstHit)->Arg(0)->Arg(1)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_RaycastAll64(benchmark::State& state)
{
    auto level = MakeLevel(state);
    PhysicsWorld& world = level->World();
    RaycastHit hits[64];
    std::size_t i = 0;
    long total = 0;
    for (auto _ : state)
    {
        const Ray& r = level->rays[i++ % RAY_COUNT];
        const int n = world.RaycastAll(r.origin, r.direction, RAY_LENGTH, hits, 64, ALL_LAYERS);
        total += n;
        benchmark::DoNotOptimize(hits[0]);
    }
    state.counters["hits_per_ray"] = static_cast<double>(total) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_RaycastAll64)->Arg(0)->Arg(1)->Repetitions(5)->ReportAggregatesOnly(true);

// The rays of BM_RaycastAll64 asking whether any hit is a box of layer 3 (about a quarter of them):
// the filter passes over the others, so a ray goes on until it meets one or reaches its end.
void BM_RaycastAnyFiltered(benchmark::State& state)
{
    auto level = MakeLevel(state);
    PhysicsWorld& world = level->World();
    std::size_t i = 0;
    long found = 0;
    const HitFilter layer3([](void*, const Collider& c) { return c.GetObject().GetLayer() == 3; }, nullptr);
    for (auto _ : state)
    {
        const Ray& r = level->rays[i++ % RAY_COUNT];
        found += world.RaycastAny(r.origin, r.direction, RAY_LENGTH, layer3, ALL_LAYERS) ? 1 : 0;
    }
    state.counters["hit_ratio"] = static_cast<double>(found) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_RaycastAnyFiltered)->Arg(0)->Arg(1)->Repetitions(5)->ReportAggregatesOnly(true);

// Unlimited length with a small buffer: the full buffer shortens the ray.
void BM_RaycastAll8Unlimited(benchmark::State& state)
{
    auto level = MakeLevel(state);
    PhysicsWorld& world = level->World();
    RaycastHit hits[8];
    std::size_t i = 0;
    for (auto _ : state)
    {
        const Ray& r = level->rays[i++ % RAY_COUNT];
        benchmark::DoNotOptimize(world.RaycastAll(r.origin, r.direction, 1e30f, hits, 8, ALL_LAYERS));
    }
}
BENCHMARK(BM_RaycastAll8Unlimited)->Arg(0)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_OverlapSphere5m(benchmark::State& state)
{
    auto level = MakeLevel(state);
    PhysicsWorld& world = level->World();
    Collider* found[64];
    std::size_t i = 0;
    long total = 0;
    for (auto _ : state)
    {
        const Ray& r = level->rays[i++ % RAY_COUNT];
        total += world.OverlapSphere(r.origin, 5.0f, found, 64);
        benchmark::DoNotOptimize(found[0]);
    }
    state.counters["found_per_query"] = static_cast<double>(total) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_OverlapSphere5m)->Arg(0)->Repetitions(5)->ReportAggregatesOnly(true);

// The physics step's sync after every one of the 10,000 boxes moved: re-reading each transform,
// rebuilding the moving group's tree and committing.
void BM_SyncAfterMovingAll(benchmark::State& state)
{
    auto level = MakeLevel(state);
    PhysicsWorld& world = level->World();
    float offset = 0.01f;
    for (auto _ : state)
    {
        state.PauseTiming();
        offset = -offset;
        level->MoveAll(offset);
        state.ResumeTiming();
        world.Sync();
    }
}
BENCHMARK(BM_SyncAfterMovingAll)->Arg(1)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// One enemy walking through a loaded level: only the moving group is rebuilt.
void BM_SyncAfterMovingOne(benchmark::State& state)
{
    auto level = MakeLevel(state);
    PhysicsWorld& world = level->World();
    SceneObject& walker = *level->boxes[BOX_COUNT / 2];
    float offset = 0.01f;
    for (auto _ : state)
    {
        offset = -offset;
        walker.Translate({offset, 0.0f, 0.0f});
        world.Sync();
    }
}
BENCHMARK(BM_SyncAfterMovingOne)->Arg(0)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// Something without a collider moved (a camera, a light): the sync checks every collider and finds
// nothing to rebuild.
void BM_SyncAfterUnrelatedMove(benchmark::State& state)
{
    auto level = MakeLevel(state);
    PhysicsWorld& world = level->World();
    SceneObject& camera = level->runtime.GetScene().CreateObject("camera");
    float offset = 0.01f;
    for (auto _ : state)
    {
        offset = -offset;
        camera.Translate({offset, 0.0f, 0.0f});
        world.Sync();
    }
}
BENCHMARK(BM_SyncAfterUnrelatedMove)->Arg(0)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// A collider enabled or disabled in a loaded level: the static group is rebuilt.
void BM_SyncAfterTogglingOne(benchmark::State& state)
{
    auto level = MakeLevel(state);
    PhysicsWorld& world = level->World();
    BoxCollider& box = *level->boxes[BOX_COUNT / 3]->GetComponent<BoxCollider>();
    for (auto _ : state)
    {
        box.SetEnabled(!box.IsEnabled());
        world.Sync();
    }
}
BENCHMARK(BM_SyncAfterTogglingOne)->Arg(0)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace
} // namespace vigil

BENCHMARK_MAIN();
