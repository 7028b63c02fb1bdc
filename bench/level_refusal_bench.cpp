// Hostile level files, each at a few sizes; the time per unit of size should stay flat as they grow.
//
// BM_RefuseUnknownName: N objects with long random names, the last naming a parent no object has.
// The "did you mean" search meets every name once.
// BM_RefuseDeepSources: one instruction whose source holds a source N deep; the loader refuses it
// at the depth limit, so the time beyond the limit is the parse and the walk down to it.
// BM_LoadSettings: N settings assets, each naming one declared further down the file (at random, or
// in BM_LoadSettingsChain the next one), and an object naming the first.
#include "perception/PerceptionTypes.h"
#include "platform/level/LevelLoader.h"
#include "platform/level/PlatformTypes.h"
#include "platform/level/TypeRegistry.h"
#include "platform/runtime/Runtime.h"
#include "platform/scene/Component.h"
#include "platform/scripting/SettingsAsset.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <string>

namespace
{

using namespace vigil;

std::string RandomName(std::mt19937& random, std::size_t length)
{
    std::uniform_int_distribution<int> letter('a', 'z');
    std::string name(length, 'a');
    for (char& c : name)
        c = static_cast<char>(letter(random));
    return name;
}

constexpr std::size_t LONG_NAME = 200;

std::string UnknownNameLevel(int count)
{
    std::mt19937 random(20270105);
    std::string text = R"({"navigation": {"enabled": false}, "objects": [)";
    text.reserve(static_cast<std::size_t>(count) * (LONG_NAME + 16));
    for (int i = 0; i < count; ++i)
        text += (i == 0 ? "" : ",") + std::string(R"({"name": ")") + RandomName(random, LONG_NAME) + "\"}";
    text += R"(, {"name": "Child", "parent": ")" + RandomName(random, LONG_NAME) + "\"}]}";
    return text;
}

std::string DeepSourceLevel(int depth)
{
    std::string open;
    open.reserve(static_cast<std::size_t>(depth) * 56);
    for (int i = 0; i < depth; ++i)
        open += R"({"type": "GetSceneObjectLastEvidence", "m_Perception": )";
    return R"({"navigation": {"enabled": false}, "objects": [{"name": "Guard", "components": [{"type": "ScriptTrigger", )"
           R"("m_Instructions": [{"type": "InstructionSetActive", "m_Object": )" +
           open + R"("@self")" + std::string(static_cast<std::size_t>(depth), '}') + "}]}]}]}";
}

struct ChainSettings final : SettingsAsset
{
    int m_Count = 0;
    SettingsRef<ChainSettings> m_Next;
    void Describe(FieldVisitor& v) override
    {
        v("m_Count", m_Count);
        v("m_Next", m_Next);
    }
};

class ChainUser final : public Component
{
public:
    SettingsRef<ChainSettings> m_Settings;
    bool Ticks() const override { return false; }
    void Describe(FieldVisitor& v) override { v("m_Settings", m_Settings); }
};

// With `chain`, each names the very next, so that the check for rings walks as deep as the file.
std::string SettingsLevel(int count, bool chain)
{
    std::mt19937 random(7);
    std::string text = R"({"navigation": {"enabled": false}, "settings": {)";
    text.reserve(static_cast<std::size_t>(count) * 80);
    for (int i = 0; i < count; ++i)
    {
        text += (i == 0 ? "\"S" : ", \"S") + std::to_string(i) + R"(": {"type": "ChainSettings", "m_Count": )" + std::to_string(i);
        // A name further down, so that every reference is to an asset not read yet.
        if (i + 1 < count)
            text += R"(, "m_Next": "S)" + std::to_string(chain ? i + 1 : std::uniform_int_distribution<int>(i + 1, count - 1)(random)) + "\"";
        text += "}";
    }
    text += R"(}, "objects": [{"name": "User", "components": [{"type": "ChainUser", "m_Settings": "S0"}]}]})";
    return text;
}

TypeRegistry& Registry()
{
    static const std::unique_ptr<TypeRegistry> registry = []
    {
        auto r = std::make_unique<TypeRegistry>();
        RegisterPlatformTypes(*r);
        RegisterPerceptionTypes(*r);
        r->Settings<ChainSettings>("ChainSettings");
        r->Component<ChainUser>("ChainUser");
        return r;
    }();
    return *registry;
}

void LoadEach(benchmark::State& state, const std::string& text, bool refused)
{
    for (auto _ : state)
    {
        state.PauseTiming();
        auto runtime = std::make_unique<Runtime>(1);
        state.ResumeTiming();
        std::string error;
        if (LoadLevelText(*runtime, text, "hostile.json", Registry(), &error) == refused)
        {
            state.SkipWithError(refused ? "the level was read" : error.c_str());
            break;
        }
        state.PauseTiming();
        runtime.reset();
        state.ResumeTiming();
    }
    state.counters["size"] = static_cast<double>(state.range(0));
    // Seconds per unit of size, shown in microseconds by the reporter's "u" suffix.
    state.counters["per_unit"] = benchmark::Counter(static_cast<double>(state.range(0)),
                                                    benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_RefuseUnknownName(benchmark::State& state) { LoadEach(state, UnknownNameLevel(static_cast<int>(state.range(0))), true); }
void BM_RefuseDeepSources(benchmark::State& state) { LoadEach(state, DeepSourceLevel(static_cast<int>(state.range(0))), true); }
void BM_LoadSettings(benchmark::State& state) { LoadEach(state, SettingsLevel(static_cast<int>(state.range(0)), false), false); }
void BM_LoadSettingsChain(benchmark::State& state) { LoadEach(state, SettingsLevel(static_cast<int>(state.range(0)), true), false); }

} // namespace

BENCHMARK(BM_RefuseUnknownName)->Arg(15'000)->Arg(30'000)->Arg(60'000)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_RefuseDeepSources)->Arg(2'500)->Arg(5'000)->Arg(10'000)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_LoadSettings)->Arg(25'000)->Arg(50'000)->Arg(100'000)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_LoadSettingsChain)->Arg(25'000)->Arg(50'000)->Arg(100'000)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true);

BENCHMARK_MAIN();
