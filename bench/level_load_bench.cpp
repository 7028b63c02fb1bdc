// Loading a level file, from text to a level whose components are enabled, at sizes from 100,000 to
// 1,000,000 objects, in two mixes. BM_LoadLevel: every object has a transform and a box collider;
// one in ten is a guard with a perception and a graph, one in ten carries a Remember.
// BM_LoadPlainLevel: named objects with a position and nothing else. The navigation mesh is off: its
// build is not part of reading the file. The time per object should stay flat as levels grow.
//
// BM_RunLevel and BM_RunPlainLevel time a whole run as `vigil run` makes it: each iteration loads the
// level, plays a few frames and tears the level down; the counters split that time into load_s,
// frames_s and teardown_s. Tearing down destroys every object with its handlers, so it must stay
// linear too.
#include "perception/PerceptionTypes.h"
#include "platform/level/LevelLoader.h"
#include "platform/level/PlatformTypes.h"
#include "platform/runtime/Runtime.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

namespace
{

using namespace vigil;

std::string LevelText(int count, bool plain)
{
    std::string text = R"({"navigation": {"enabled": false}, "globals": {"alarm": 0}, "objects": [)";
    text.reserve(static_cast<std::size_t>(count) * 160);
    char line[512];
    for (int i = 0; i < count; ++i)
    {
        const float x = static_cast<float>(i % 1000);
        const float z = static_cast<float>(i / 1000);
        if (plain)
        {
            std::snprintf(line, sizeof line, R"(%s{"name": "Object%d", "position": [%.1f, 0, %.1f]})", i == 0 ? "" : ",", i, x, z);
            text += line;
            continue;
        }
        std::snprintf(line, sizeof line,
                      R"(%s{"name": "Object%d", "position": [%.1f, 0, %.1f], "rotation": [0, %d, 0], "components": [)"
                      R"({"type": "BoxCollider", "m_Size": [0.8, 1, 0.8]})",
                      i == 0 ? "" : ",", i, x, z, i % 360);
        text += line;
        if (i % 10 == 3)
        {
            std::snprintf(line, sizeof line,
                          R"(, {"type": "Perception", "m_ForgetDelay": 2}, {"type": "ScriptTrigger", "m_TriggerEvent": )"
                          R"({"type": "EventPerceptionOnHear", "m_Perception": "@self", "m_Noise": {"m_Any": false, "m_Text": "Bottle"}}, )"
                          R"("m_Instructions": [{"type": "InstructionPerceptionTrack", "m_Perception": "@self", "m_Track": "@player"}]})");
            text += line;
        }
        if (i % 10 == 7)
        {
            std::snprintf(line, sizeof line, R"(, {"type": "Remember", "m_SaveId": "save%d", "m_Memories": [{"type": "MemoryTransform"}]})", i);
            text += line;
        }
        text += "]}";
    }
    text += "]}";
    return text;
}

void Load(benchmark::State& state, bool plain)
{
    TypeRegistry registry;
    RegisterPlatformTypes(registry);
    RegisterPerceptionTypes(registry);
    const int count = static_cast<int>(state.range(0));
    const std::string text = LevelText(count, plain);
    for (auto _ : state)
    {
        state.PauseTiming();
        auto runtime = std::make_unique<Runtime>(1);
        state.ResumeTiming();
        std::string error;
        if (!LoadLevelText(*runtime, text, "generated.json", registry, &error))
        {
            state.SkipWithError(error.c_str());
            break;
        }
        state.PauseTiming();
        runtime.reset(); // tearing the level down is not loading it
        state.ResumeTiming();
    }
    state.counters["objects"] = count;
    state.counters["MB"] = static_cast<double>(text.size()) / 1e6;
    // Seconds per object, shown in microseconds by the reporter's "u" suffix.
    state.counters["per_object"] =
        benchmark::Counter(static_cast<double>(count), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Frames a run plays after loading: enough for every component to start and tick a few times.
constexpr int RUN_FRAMES = 10;

void Run(benchmark::State& state, bool plain)
{
    using Clock = std::chrono::steady_clock;
    const auto seconds = [](Clock::time_point from, Clock::time_point to) { return std::chrono::duration<double>(to - from).count(); };
    TypeRegistry registry;
    RegisterPlatformTypes(registry);
    RegisterPerceptionTypes(registry);
    const int count = static_cast<int>(state.range(0));
    const std::string text = LevelText(count, plain);
    double load = 0, frames = 0, teardown = 0;
    for (auto _ : state)
    {
        const Clock::time_point start = Clock::now();
        auto runtime = std::make_unique<Runtime>(1);
        runtime->BeginPlay();
        std::string error;
        if (!LoadLevelText(*runtime, text, "generated.json", registry, &error))
        {
            state.SkipWithError(error.c_str());
            break;
        }
        const Clock::time_point loaded = Clock::now();
        for (int i = 0; i < RUN_FRAMES; ++i)
            runtime->Advance(1.0 / 60.0);
        const Clock::time_point played = Clock::now();
        runtime.reset();
        const Clock::time_point gone = Clock::now();
        load += seconds(start, loaded);
        frames += seconds(loaded, played);
        teardown += seconds(played, gone);
    }
    state.counters["objects"] = count;
    state.counters["load_s"] = benchmark::Counter(load, benchmark::Counter::kAvgIterations);
    state.counters["frames_s"] = benchmark::Counter(frames, benchmark::Counter::kAvgIterations);
    state.counters["teardown_s"] = benchmark::Counter(teardown, benchmark::Counter::kAvgIterations);
    // The whole run's seconds per object, shown in microseconds by the reporter's "u" suffix.
    state.counters["per_object"] =
        benchmark::Counter(static_cast<double>(count), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_LoadLevel(benchmark::State& state) { Load(state, false); }
void BM_LoadPlainLevel(benchmark::State& state) { Load(state, true); }
void BM_RunLevel(benchmark::State& state) { Run(state, false); }
void BM_RunPlainLevel(benchmark::State& state) { Run(state, true); }

} // namespace

BENCHMARK(BM_LoadLevel)->Arg(100'000)->Arg(200'000)->Arg(400'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_LoadPlainLevel)->Arg(100'000)->Arg(200'000)->Arg(400'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_RunLevel)->Arg(100'000)->Arg(400'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_RunPlainLevel)->Arg(100'000)->Arg(400'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true);

BENCHMARK_MAIN();
