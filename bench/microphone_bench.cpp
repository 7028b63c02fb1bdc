// The cost of listening to the microphone, per frame at 60 fps: the headless device recording noise
// at 44.1 kHz into a 1-second looping clip, the source playing it, the noise helper's 256-bin spectrum
// (a 512-point real FFT), its RMS in decibels, and the peak-amplitude condition over 128 samples.
// The same runtime without any of it runs beside, so the difference is the pipeline's own cost.
#include "FrameMeter.h"

#include "game/services/MicrophoneNodes.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/capture/Microphone.h"
#include "platform/audio/capture/TimelineCapture.h"
#include "platform/runtime/Runtime.h"
#include "platform/scripting/ScriptTrigger.h"

#include <benchmark/benchmark.h>

namespace
{

using namespace vigil;
using namespace vigil::game;

constexpr double FRAME = 1.0 / 60.0;

struct World
{
    Runtime runtime{1};
    SceneObject& self = runtime.GetScene().CreateObject("Ears");
    ConditionMicrophoneTrigger condition;
    ScriptArgs args{runtime, &self, &self};
    bool listening;

    explicit World(bool listen) : listening(listen)
    {
        MicrophoneScript script;
        script.segments = {{0.0, MicrophoneSegment::Kind::Noise, 440.0, 0.4}};
        runtime.Service<Microphone>().Configure(std::move(script));
        if (!listening)
            return;
        auto& trigger = self.AddComponent<ScriptTrigger>();
        trigger.m_TriggerEvent.Reset(std::make_unique<Microphone_Noise_Control>());
        condition.microphoneEnabled = true;
    }
    void Frame(bench::FrameMeter& meter)
    {
        if (listening)
            benchmark::DoNotOptimize(condition.Check(args));
        meter.Advance(runtime, FRAME);
    }
};

void RunFrames(benchmark::State& state, bool listen)
{
    World world(listen);
    for (int i = 0; i < 60; ++i)
        world.runtime.Advance(FRAME);
    bench::FrameMeter meter(state);
    for (auto _ : state)
        world.Frame(meter);
}

// The frame with the microphone pipeline; compare with BM_FrameQuiet for its share.
void BM_FrameListening(benchmark::State& state) { RunFrames(state, true); }
BENCHMARK(BM_FrameListening)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_FrameQuiet(benchmark::State& state) { RunFrames(state, false); }
BENCHMARK(BM_FrameQuiet)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The spectrum alone, as the helper reads it each frame.
void BM_Spectrum256(benchmark::State& state)
{
    World world(true);
    for (int i = 0; i < 60; ++i)
        world.runtime.Advance(FRAME);
    AudioSource* source = world.self.GetComponent<AudioSource>();
    std::vector<float> bins(256);
    for (auto _ : state)
    {
        source->GetSpectrumData(bins, 0, FftWindow::Rectangular);
        benchmark::DoNotOptimize(bins.data());
    }
}
BENCHMARK(BM_Spectrum256)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
