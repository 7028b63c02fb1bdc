// Crowds of guards with the standard senses (see, feel, hear, smell) on generated levels (fixed
// seeds), and what their sight costs next to the bare rays it casts.
//
//   BM_CrowdFrame/N   one whole frame with one physics step for N patrolling guards (100, 1,000,
//                     10,000). The level grows with the crowd so that every guard lives among the
//                     same things at every N: per guard 100 square units, two crates (every fourth
//                     a bush), 0.36 of a yard lamp (about a third of the ground lit, at night), a
//                     tenth of a din and a tenth of a walker. Guards walk patrol legs in groups of
//                     four; guards, walkers and the player have bodies and all of them move every
//                     frame. Each guard tracks the player and the three others of its group. The
//                     walkers and the player make noise and leave scent inside the timed frame.
//   BM_GazeStep       one physics step (timed alone) for 1,000 guards in groups of four, every
//                     tracked target inside the vision volumes and lit: sight casts a ray per
//                     target. In the same iterations the step's own rays (recorded) are cast again
//                     through PhysicsQuery and through a bare Embree scene of the same boxes.
//
// Each reports allocs_per_frame (heap allocations per frame after warm-up). The crowd adds
// us_per_guard, rays_per_guard and overlaps_per_guard (one frame's queries, recorded), lit_share,
// moving_colliders, step_share, and bare_embree_ms with frame_to_bare_embree: the frame's recorded
// rays cast through a bare Embree scene on one thread, the least any frame of that crowd can cost; the gaze adds step_ms, rays_ms (PhysicsQuery), bare_embree_ms,
// step_to_rays, step_to_bare_embree and mismatches, and fails when more than 0.1 % of its rays get
// different answers from the bare scene and the physics world.
#include "BareEmbreeScene.h"
#include "FrameMeter.h"
#include "GeneratedLevel.h"
#include "RayRecorder.h"

#include "perception/core/Perception.h"
#include "perception/senses/EmitNoise.h"
#include "perception/senses/Luminance.h"
#include "perception/senses/LuminanceManager.h"
#include "perception/senses/SensorSee.h"
#include "perception/senses/SmellManager.h"
#include "platform/light/LightSource.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/runtime/Runtime.h"
#include "platform/scripting/Actor.h"

#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace
{

using namespace vigil;
using Clock = std::chrono::steady_clock;

constexpr double FRAME = 0.02; // one frame is one physics step

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

// Times the physics step alone inside a frame: it starts as the runtime announces the step and
// ends at the first component's frame tick, which follows the step's last component. Add it before
// the level's first collider, so that it starts ahead of the physics world's catching up with the
// movers (a listener of the same announcement) and times that too.
class StepClock final : public Component
{
public:
    Clock::time_point start;
    double seconds = 0.0; // the last step's

    int ExecutionOrder() const override { return std::numeric_limits<int>::min(); }
    void Attach(Runtime& runtime)
    {
        runtime.EventPhysicsStep.Add([this] { start = Clock::now(); });
    }

protected:
    void OnUpdate() override { seconds = Seconds(start); }
};

StepClock& AddStepClock(Runtime& runtime)
{
    StepClock& clock = runtime.GetScene().CreateObject("StepClock").AddComponent<StepClock>();
    clock.Attach(runtime);
    return clock;
}

// ---- the crowd ----------------------------------------------------------------------------------

// What a crowd is built from, and the worker threads its senses run on.
struct CrowdOptions
{
    int guards = 0;
    int threads = 1;
    bool SameCrowd(const CrowdOptions& o) const { return guards == o.guards; }
};

CrowdOptions CrowdOptionsOf(const benchmark::State& state)
{
    return {static_cast<int>(state.range(0)), static_cast<int>(state.range(1))};
}

class Crowd;

// What happens in the world each frame besides the guards, run inside the frame so that it is timed
// and its allocations counted with the rest.
class CrowdLife final : public Component
{
public:
    Crowd* crowd = nullptr;
    int ExecutionOrder() const override { return -100; } // before the actors and the senses

protected:
    void OnUpdate() override;
};

class Crowd
{
public:
    // Per guard, so that the level's density is the same at every size.
    static constexpr float AREA_PER_GUARD = 100.0f; // square units
    static constexpr int CRATES_PER_GUARD = 2;
    // A yard lamp lights about 112 square units; one per 275 covers about a third of the ground.
    static constexpr float AREA_PER_LAMP = 275.0f;
    static constexpr int GUARDS_PER_WALKER = 10;
    static constexpr int GUARDS_PER_DIN = 10;
    static constexpr float NIGHT = 0.05f;        // the ambient light, the demo's after dusk
    static constexpr float GUARD_SPEED = 1.5f;   // units per second along a patrol leg
    static constexpr float PATROL_LEG = 8.0f;    // units
    static constexpr float PLAYER_SPEED = 3.0f;  // units per second around its circle
    static constexpr float WALKER_SPEED = 1.0f;  // units per second
    // Frames between a walker's steps it makes heard (5 a second) and between scent drops (1 a
    // second); the player's footsteps and scent are the demo's (2 a second, 1 a second).
    static constexpr int WALKER_STEP_FRAMES = 10;
    static constexpr int SCENT_FRAMES = 50;
    static constexpr int PLAYER_STEP_FRAMES = 25;

    Runtime runtime;
    float size = 0.0f; // the level spans [0, size] on x and z
    SceneObject* player = nullptr;
    std::vector<Perception*> guards;
    std::vector<SceneObject*> walkers;
    std::vector<Perception*> found; // reused by the noises
    StepClock* stepClock = nullptr;
    int frame = 0;

    explicit Crowd(const CrowdOptions& options) : runtime(21)
    {
        const int n = options.guards;
        Scene& scene = runtime.GetScene();
        stepClock = &AddStepClock(runtime);
        const float area = AREA_PER_GUARD * static_cast<float>(n);
        size = std::sqrt(area);
        bench::AddCrates(runtime, CRATES_PER_GUARD * n, size);
        bench::AddYardLamps(runtime, static_cast<int>(std::lround(area / AREA_PER_LAMP)), size);
        runtime.Service<LuminanceManager>().AmbientIntensity = NIGHT;
        bench::AddDins(runtime, n / GUARDS_PER_DIN, size, 8);

        player = &scene.CreateObject("Player");
        player->SetPosition(PlayerPosition());
        bench::AddBody(*player);
        player->AddConfiguredComponent<Actor>([](Actor& a) { a.m_IsPlayer = true; });
        guards = bench::AddPatrolGroups(runtime, n, size, 5, 1.5f, PATROL_LEG, GUARD_SPEED, *player);
        for (int i = 0; i < n / GUARDS_PER_WALKER; ++i)
        {
            SceneObject& o = scene.CreateObject("Walker" + std::to_string(i));
            o.SetPosition({bench::Uniform(runtime, 0, size), 0, bench::Uniform(runtime, 0, size)});
            bench::AddBody(o);
            walkers.push_back(&o);
        }
        scene.CreateObject("CrowdLife").AddComponent<CrowdLife>().crowd = this;
    }

    Vec3 PlayerPosition() const
    {
        const float radius = size / 3;
        const float angle = PLAYER_SPEED * static_cast<float>(frame * FRAME) / radius;
        return {size / 2 + radius * std::cos(angle), 0, size / 2 + radius * std::sin(angle)};
    }

    // Everyone moves first, then the noises and scent drops of the frame, as a level's interval
    // triggers run them together. Interleaved, each noise after a move would find the perceptions'
    // spatial index stale and rebuild it whole.
    void Stir()
    {
        ++frame;
        player->SetPosition(PlayerPosition());
        const float turn = 0.01f * static_cast<float>(frame);
        const float stride = WALKER_SPEED * static_cast<float>(FRAME);
        for (std::size_t i = 0; i < walkers.size(); ++i)
        {
            SceneObject& w = *walkers[i];
            const float heading = turn + static_cast<float>(i);
            w.SetPosition(w.GetPosition() + Vec3(stride * std::cos(heading), 0, stride * std::sin(heading)));
        }
        SmellManager& smell = runtime.Service<SmellManager>();
        if (frame % PLAYER_STEP_FRAMES == 0)
            EmitNoise(runtime, StimulusNoise("Footstep", player->GetPosition(), 6, 0.4f), found);
        if (frame % SCENT_FRAMES == 0)
            smell.Emit(player, "player-scent", 10.0f, 1.0f);
        for (std::size_t i = 0; i < walkers.size(); ++i)
        {
            SceneObject& w = *walkers[i];
            const int phase = frame + static_cast<int>(i);
            if (phase % WALKER_STEP_FRAMES == 0)
                EmitNoise(runtime, StimulusNoise("Step", w.GetPosition(), 8, 0.5f), found);
            if (phase % SCENT_FRAMES == 0)
                smell.Emit(&w, "walker", 5.0f, 1.0f);
        }
    }

    // The share of guards standing in light enough to be seen (at or above sight's dim threshold).
    double LitShare()
    {
        LuminanceManager& light = runtime.Service<LuminanceManager>();
        int lit = 0;
        for (Perception* g : guards)
        {
            const SensorSee* see = g->GetSensor<SensorSee>();
            const double dim = see != nullptr ? see->m_DimThreshold.Get(g->Args()) : 0.25;
            lit += light.LuminanceAt(&g->GetObject()).value >= dim ? 1 : 0;
        }
        return static_cast<double>(lit) / static_cast<double>(guards.size());
    }
};

void CrowdLife::OnUpdate() { crowd->Stir(); }

// A crowd built and warmed up (12 s of frames: scent trails, caches and lists at their steady size).
// The last one built is kept for the next run with the same options, which saves the build and the
// warm-up at 10,000 guards; it is a crowd in its steady state either way.
Crowd& WarmCrowd(const CrowdOptions& options)
{
    static std::unique_ptr<Crowd> kept;
    static CrowdOptions keptOptions;
    if (kept == nullptr || !keptOptions.SameCrowd(options))
    {
        kept.reset();
        kept = std::make_unique<Crowd>(options);
        keptOptions = options;
        for (int i = 0; i < 600; ++i)
            kept->runtime.Advance(FRAME);
    }
    // The thread count changes nothing the crowd does, only how fast: one warm crowd serves every count.
    kept->runtime.SetWorkerThreads(options.threads);
    for (int i = 0; i < 10; ++i) // the pool of the new count up and warm
        kept->runtime.Advance(FRAME);
    return *kept;
}

// Writes down every query of one frame.
void RecordFrame(Runtime& runtime, bench::RayRecorder& recorder)
{
    Physics::SetBackend(runtime, &recorder);
    runtime.Advance(FRAME);
    Physics::SetBackend(runtime, nullptr);
}

void BM_CrowdFrame(benchmark::State& state)
{
    const CrowdOptions options = CrowdOptionsOf(state);
    Crowd& crowd = WarmCrowd(options);
    double frames = 0.0, steps = 0.0;
    {
        bench::FrameMeter meter(state);
        for (auto _ : state)
        {
            const Clock::time_point start = Clock::now();
            meter.Advance(crowd.runtime, FRAME);
            frames += Seconds(start);
            steps += crowd.stepClock->seconds;
        }
    }
    const auto n = static_cast<double>(options.guards);
    // The physics step (the physics world catching up with the movers, then sight, feel and the
    // lights' rays) against the whole frame.
    state.counters["step_share"] = steps / frames;
    bench::RayRecorder recorded(Physics::Of(crowd.runtime));
    RecordFrame(crowd.runtime, recorded);
    state.counters["rays_per_guard"] = static_cast<double>(recorded.rays.size()) / n;
    // The floor under the frame: its own rays, cast through bare Embree on one thread.
    bench::BareEmbreeScene bare;
    std::string error;
    if (bare.Build(crowd.runtime, error) && bare.SetRays(crowd.runtime, recorded.rays, error))
    {
        constexpr int CASTS = 5;
        long answers = 0;
        const Clock::time_point start = Clock::now();
        for (int i = 0; i < CASTS; ++i)
            answers += bare.CastAll();
        benchmark::DoNotOptimize(answers);
        const double bareSeconds = Seconds(start) / CASTS;
        state.counters["bare_embree_ms"] = bareSeconds * 1e3;
        state.counters["frame_to_bare_embree"] = frames / static_cast<double>(state.iterations()) / bareSeconds;
    }
    else
        state.SetLabel("no bare rays: " + error);
    state.counters["overlaps_per_guard"] = static_cast<double>(recorded.overlaps) / n;
    state.counters["lit_share"] = crowd.LitShare();
    state.counters["moving_colliders"] =
        static_cast<double>(crowd.runtime.Service<PhysicsWorld>().GetStats().movingColliders);
    state.counters["us_per_guard"] =
        benchmark::Counter(n / 1e6, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
// {guards, worker threads}: the per-guard cost at one thread, then the speed-up at 10,000 guards.
BENCHMARK(BM_CrowdFrame)
    ->ArgNames({"guards", "threads"})
    ->Args({100, 1})
    ->Args({1000, 1})
    ->Args({10000, 1})
    ->Args({10000, 2})
    ->Args({10000, 4})
    ->Args({10000, 8})
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

// ---- the gaze -----------------------------------------------------------------------------------

// Groups of four guards facing their group's centre, a lamp over each group: every target they
// track (the three others) is inside the volumes and lit, so sight casts one ray per target.
struct Gaze
{
    Runtime runtime{31};
    std::vector<Perception*> guards;
    StepClock* stepClock = nullptr;

    explicit Gaze(int count)
    {
        runtime.SetWorkerThreads(1); // one thread, as the bare rays it is measured against are cast
        Scene& scene = runtime.GetScene();
        stepClock = &AddStepClock(runtime);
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

// The same rays, cast bare through PhysicsQuery, each with its own kind: every hit into a buffer,
// the nearest hit, or any hit with the question sight asks (and every hit when it met obstructions).
long CastThroughPhysics(PhysicsQuery& world, const std::vector<bench::RayRecorder::Ray>& rays,
                        const bench::BareEmbreeScene& bare)
{
    std::array<RaycastHit, SensorSee::HITS> hits;
    long total = 0;
    for (std::size_t i = 0; i < rays.size(); ++i)
    {
        const bench::RayRecorder::Ray& r = rays[i];
        switch (r.kind)
        {
        case bench::RayRecorder::Kind::All:
            total += world.RaycastAll(r.origin, r.direction, r.maxDistance, hits.data(), SensorSee::HITS, r.mask, r.triggers);
            break;
        case bench::RayRecorder::Kind::Nearest:
            total += static_cast<long>(world.Raycast(r.origin, r.direction, r.maxDistance, hits.data(), r.mask, r.triggers));
            break;
        case bench::RayRecorder::Kind::Any: {
            bench::BareEmbreeScene::RayFilter filter = bare.RayFilterOf(i);
            if (world.RaycastAny(r.origin, r.direction, r.maxDistance, HitFilter(bench::BareEmbreeScene::RayFilter::Solid, &filter),
                                 r.mask, r.triggers))
                ++total;
            else if (filter.sawObstruction)
                total += world.RaycastAll(r.origin, r.direction, r.maxDistance, hits.data(), SensorSee::HITS, r.mask, r.triggers);
            break;
        }
        }
    }
    return total;
}

// Rays whose bare answer may differ from the physics world's, at most: rays grazing an edge.
constexpr double MAX_MISMATCH_SHARE = 0.001;

void BM_GazeStep(benchmark::State& state)
{
    Gaze gaze(static_cast<int>(state.range(0)));
    StepClock& clock = *gaze.stepClock;
    for (int i = 0; i < 50; ++i)
        gaze.runtime.Advance(FRAME);
    // Levels reach 1 within a second and stay there; sight still scores, casts and measures light,
    // so every step casts the rays recorded here.
    bench::RayRecorder recorded(Physics::Of(gaze.runtime));
    RecordFrame(gaze.runtime, recorded);

    bench::BareEmbreeScene bare;
    std::string error;
    if (!bare.Build(gaze.runtime, error) || !bare.SetRays(gaze.runtime, recorded.rays, error))
    {
        state.SkipWithError(error.c_str());
        return;
    }
    PhysicsQuery& world = Physics::Of(gaze.runtime);
    const std::size_t mismatches = bare.CountMismatches(world);
    if (static_cast<double>(mismatches) > MAX_MISMATCH_SHARE * static_cast<double>(bare.Rays()))
    {
        error = std::to_string(mismatches) + " of " + std::to_string(bare.Rays()) +
                " rays are answered differently by the bare Embree scene and the physics world";
        state.SkipWithError(error.c_str());
        return;
    }

    double step = 0.0, bareRays = 0.0, physicsRays = 0.0;
    long answers = 0;
    {
        bench::FrameMeter meter(state);
        for (auto _ : state)
        {
            meter.Advance(gaze.runtime, FRAME);
            state.SetIterationTime(clock.seconds);
            step += clock.seconds;
            Clock::time_point start = Clock::now();
            answers += bare.CastAll();
            bareRays += Seconds(start);
            start = Clock::now();
            answers += CastThroughPhysics(world, recorded.rays, bare);
            physicsRays += Seconds(start);
        }
    }
    benchmark::DoNotOptimize(answers);
    const auto iterations = static_cast<double>(state.iterations());
    state.counters["rays_per_step"] = static_cast<double>(recorded.rays.size());
    state.counters["mismatches"] = static_cast<double>(mismatches);
    state.counters["step_ms"] = step / iterations * 1e3;
    state.counters["rays_ms"] = physicsRays / iterations * 1e3;
    state.counters["bare_embree_ms"] = bareRays / iterations * 1e3;
    state.counters["step_to_rays"] = step / physicsRays;
    state.counters["step_to_bare_embree"] = step / bareRays;
}
BENCHMARK(BM_GazeStep)->Arg(1000)->UseManualTime()->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

} // namespace

BENCHMARK_MAIN();
