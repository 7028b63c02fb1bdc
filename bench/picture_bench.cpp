// How long drawing a run's picture takes (the map, the legend and the chart, encoded as PNG), for
// the demo level and for a crowded level of 200 objects. The runs are recorded once, outside the
// timed loop.
#include "apps/vigil/PictureRenderer.h"
#include "apps/vigil/RunRecorder.h"
#include "perception/PerceptionTypes.h"
#include "platform/level/LevelLoader.h"
#include "platform/level/PlatformTypes.h"
#include "platform/level/TypeRegistry.h"
#include "platform/runtime/Runtime.h"
#include "platform/runtime/Trace.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace
{
using namespace vigil;

// Opened in binary so that the text arrives byte for byte. A file that can't be opened raises no
// error here: nothing is copied and the result is an empty string.
std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Simulates a level for `seconds` at 60 frames per second and returns what a picture shows.
cli::RunRecord Record(const std::string& text, const std::string& name, double seconds)
{
    // Declared before the runtime, and so destroyed after it: the level is loaded through this
    // registry, and the trace listener below holds a reference to the recorder.
    TypeRegistry registry;
    RegisterPlatformTypes(registry);
    RegisterPerceptionTypes(registry);
    cli::RunRecorder recorder(name, -1.0);
    Runtime runtime(1);
    runtime.BeginPlay();
    // Attached before the level loads, so that entries traced during loading are offered to the
    // recorder as well.
    runtime.Service<Trace>().EventRecord.Add([&](const TraceEntry& entry) { recorder.Offer(entry); });
    std::string error;
    if (!LoadLevelText(runtime, text, name, registry, &error))
    {
        // A level that fails to load doesn't stop the program: the reason goes to stderr and the
        // caller gets a default-built record to draw.
        std::fprintf(stderr, "%s\n", error.c_str());
        return {};
    }
    // The recorder is started once the objects exist, told of each frame after the runtime has
    // advanced, and finished before its record is read.
    recorder.Start(runtime);
    // The product is cut to a whole number of frames: 40 seconds give 2400, 10 seconds give 600.
    for (int i = 0; i < static_cast<int>(seconds * 60); ++i)
    {
        runtime.Advance(1.0 / 60.0);
        recorder.EndFrame(runtime);
    }
    recorder.Finish(runtime);
    return recorder.Record();
}

// 200 objects on a 60 by 60 floor: walls, rocks, pillars, a mesh, lights, dins, evidence, and
// guards who watch and track a player who walks, makes noise and leaves scent.
std::string CrowdedLevel()
{
    // A fixed seed gives the same level on each run, so timings can be compared. Every draw below
    // advances this one state, so adding, removing or reordering a draw changes all the objects
    // that come after it.
    std::uint32_t seed = 12345;
    const auto next = [&](double lo, double hi) {
        // A linear congruential step that relies on unsigned arithmetic wrapping at 2^32. The low
        // bits of such a generator repeat quickly, so the lowest 8 are dropped. The remaining 24
        // bits divided by 2^24 lie in [0, 1), so lo can occur and hi is excluded: a shifted value
        // of 2^23 is 0.5, which next(-28, 28) turns into 0.
        seed = seed * 1664525u + 1013904223u;
        return lo + (hi - lo) * static_cast<double>(seed >> 8) / static_cast<double>(1u << 24);
    };
    std::ostringstream o;
    // The ground is 1 high and centred at -0.5, so its top is at y = 0. It opens the array without
    // a comma, which is why each later object starts with one.
    o << R"({"navigation": {"agentRadius": 0.3}, "objects": [)"
      << R"({"name": "Ground", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "m_Size": [60, 1, 60]}]})";
    // Starts at 1 for the ground. Each loop below raises it along with its own index, so it holds
    // the number of objects written so far.
    int count = 1;
    // Gives a JSON array with random x and z and the given height. The floor reaches 30 from the
    // centre, so a limit of 28 keeps each centre at least 2 from the edge.
    const auto point = [&](double y) {
        std::ostringstream p;
        p << "[" << next(-28, 28) << ", " << y << ", " << next(-28, 28) << "]";
        return p.str();
    };
    for (int i = 0; i < 60; ++i, ++count)
        o << R"(, {"name": "Crate)" << i << R"(", "position": )" << point(1) << R"(, "rotation": [0, )" << next(0, 90)
          << R"(, 0], "components": [{"type": "BoxCollider", "m_Size": [)" << next(0.5, 4) << ", 2, " << next(0.5, 4) << "]}]}";
    for (int i = 0; i < 20; ++i, ++count)
        o << R"(, {"name": "Rock)" << i << R"(", "position": )" << point(0.5)
          << R"(, "components": [{"type": "SphereCollider", "m_Radius": )" << next(0.3, 1.2) << "}]}";
    for (int i = 0; i < 10; ++i, ++count)
        o << R"(, {"name": "Log)" << i << R"(", "position": )" << point(0.4) << R"(, "rotation": [0, )" << next(0, 180)
          << R"(, 0], "components": [{"type": "CapsuleCollider", "m_Radius": 0.4, "m_Height": 3, "m_Direction": 0}]})";
    // Two triangles sharing the diagonal from vertex 0 to vertex 2 and wound the same way. They
    // form a slope 2 wide that rises from 0 to 1 over a depth of 2.
    for (int i = 0; i < 5; ++i, ++count)
        o << R"(, {"name": "Ramp)" << i << R"(", "position": )" << point(0)
          << R"(, "components": [{"type": "MeshCollider", "m_Vertices": [[0, 0, 0], [2, 0, 0], [2, 1, 2], [0, 1, 2]], "m_Indices": [0, 2, 1, 0, 3, 2]}]})";
    for (int i = 0; i < 10; ++i, ++count)
        o << R"(, {"name": "Hedge)" << i << R"(", "position": )" << point(1)
          << R"(, "components": [{"type": "BoxCollider", "m_Size": [3, 2, 0.6], "m_IsTrigger": true}, {"type": "Obstruction", "m_SightDamping": 0.5}]})";
    for (int i = 0; i < 20; ++i, ++count)
    {
        // Even indices become point lights and odd ones spot lights, ten of each. Both share one
        // index, so the names run Lamp0, Spot1, Lamp2.
        if (i % 2 == 0)
            o << R"(, {"name": "Lamp)" << i << R"(", "position": )" << point(3)
              << R"(, "components": [{"type": "LightSource", "m_Type": "Point", "m_Range": 5}, {"type": "Luminance"}]})";
        else
            o << R"(, {"name": "Spot)" << i << R"(", "position": )" << point(4) << R"(, "rotation": [)" << next(30, 90) << ", "
              << next(0, 360)
              << R"(, 0], "components": [{"type": "LightSource", "m_Type": "Spot", "m_Range": 8, "m_SpotAngle": 60}, {"type": "Luminance"}]})";
    }
    for (int i = 0; i < 10; ++i, ++count)
        o << R"(, {"name": "Engine)" << i << R"(", "position": )" << point(0.5)
          << R"(, "components": [{"type": "Din", "m_Radius": 5, "m_Level": 0.5}]})";
    for (int i = 0; i < 20; ++i, ++count)
        o << R"(, {"name": "Clue)" << i << R"(", "position": )" << point(1) << R"(, "components": [{"type": "Evidence", "m_Tag": "clue)" << i
          << R"(", "m_StartTampered": )" << (i % 2 == 0 ? "true" : "false") << "}]}";
    o << R"(, {"name": "Player", "tag": "Player", "position": [0, 0, 0], "components": [
        {"type": "Actor", "m_IsPlayer": true, "m_Speed": 2},
        {"type": "ScriptTrigger", "m_TriggerEvent": {"type": "EventOnStart"}, "m_Instructions": [
            {"type": "InstructionActorMoveTo", "m_Location": {"type": "GetPositionConstant", "m_Position": [20, 0, 20]}}]},
        {"type": "ScriptTrigger", "m_TriggerEvent": {"type": "EventOnInterval", "m_Interval": 0.5}, "m_Instructions": [
            {"type": "InstructionPerceptionEmitNoise", "m_Tag": "Footstep", "m_Intensity": 0.4, "m_Radius": 6}]},
        {"type": "ScriptTrigger", "m_TriggerEvent": {"type": "EventOnInterval", "m_Interval": 1}, "m_Instructions": [
            {"type": "InstructionPerceptionEmitScent", "m_Source": "@self", "m_Tag": "player-scent", "m_Duration": 10}]}]})";
    ++count;
    // Guards fill whatever is left up to 200. The groups above come to 157 with the ground and the
    // player, so 43 guards are written, named Guard157 to Guard199. Enlarging another group
    // therefore lowers the number of guards and not the total.
    for (; count < 200; ++count)
        o << R"(, {"name": "Guard)" << count << R"(", "position": )" << point(0) << R"(, "rotation": [0, )" << next(0, 360)
          << R"(, 0], "components": [{"type": "Perception", "m_Sensors": [{"type": "SensorSee", "m_PrimaryRadius": 5}, {"type": "SensorHear"}]},
            {"type": "ScriptTrigger", "m_TriggerEvent": {"type": "EventOnStart"}, "m_Instructions": [
                {"type": "InstructionPerceptionTrack", "m_Perception": "@self"}]}]})";
    o << "]}";
    return o.str();
}

// With VIGIL_BENCH_PICTURES set to a folder, each picture is also written there to be looked at.
void DrawPicture(benchmark::State& state, const cli::RunRecord& record)
{
    // Done before the timed loop, so writing the file doesn't count towards the result.
    if (const char* folder = std::getenv("VIGIL_BENCH_PICTURES"))
        cli::WritePicture(record, (std::filesystem::path(folder) / (record.levelName + ".png")).string());
    // Kept outside the loop so that its size can still be read for the counter afterwards.
    std::vector<unsigned char> png;
    for (auto _ : state)
    {
        const std::string error = cli::EncodePicture(record, png);
        if (!error.empty())
            state.SkipWithError(error.c_str());
        benchmark::DoNotOptimize(png.data());
    }
    state.counters["png_bytes"] = static_cast<double>(png.size());
}

void BM_DrawDemo(benchmark::State& state)
{
    // Static, because the library may call this function several times while it settles on an
    // iteration count, and the 40 simulated seconds should run only once. The level is found from
    // this source file's own path, two parents up, so a relative __FILE__ needs a matching working
    // directory.
    static const cli::RunRecord record =
        Record(ReadFile(std::filesystem::path(__FILE__).parent_path().parent_path() / "examples/levels/demo.json"), "demo.json", 40);
    DrawPicture(state, record);
}
BENCHMARK(BM_DrawDemo)->Unit(benchmark::kMillisecond);

void BM_DrawCrowdedLevel(benchmark::State& state)
{
    // Static for the same reason as the demo's record. The level text is built in the same
    // initializer, so it too is made only once.
    static const cli::RunRecord record = Record(CrowdedLevel(), "crowded.json", 10);
    DrawPicture(state, record);
}
BENCHMARK(BM_DrawCrowdedLevel)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
