// The cost of running graphs: 1,000 objects whose On Update graph adds to a local variable and
// compares it every frame, as gameplay graphs do.
#include "FrameMeter.h"

#include "platform/runtime/Runtime.h"
#include "platform/scripting/BuiltinEvents.h"
#include "platform/scripting/BuiltinNodes.h"
#include "platform/scripting/BuiltinSources.h"
#include "platform/scripting/ScriptTrigger.h"

#include <benchmark/benchmark.h>

namespace
{

using namespace vigil;

// Building the objects and warming up happen before the loop, so each timed iteration is one frame
// of the whole runtime, not of a single graph.
void BM_UpdateGraphs(benchmark::State& state)
{
    Runtime runtime(1);
    const int count = static_cast<int>(state.range(0));
    for (int i = 0; i < count; ++i)
    {
        SceneObject& o = runtime.GetScene().CreateObject("Counter" + std::to_string(i));
        o.AddConfiguredComponent<ScriptTrigger>([](ScriptTrigger& t) {
            t.m_TriggerEvent.Reset(std::make_unique<EventOnUpdate>());
            auto condition = std::make_unique<ConditionCompareNumber>();
            auto value = std::make_unique<GetDecimalLocalName>();
            value->m_Variable.m_Name = "ticks";
            condition->m_Value = NumberSource(std::move(value));
            // The instructions depend on this check: a ticks value of 0 passes, while -2 would
            // stop them and leave only the comparison to be measured.
            condition->m_Comparison = NumberComparison(Comparison::GreaterOrEqual, -1.0);
            t.m_Conditions.Add(std::move(condition));
            auto add = std::make_unique<InstructionAddNumber>();
            auto target = std::make_unique<SetNumberLocalName>();
            // Must be the same name that the condition reads, or the graph would compare one
            // variable and add to another.
            target->m_Variable.m_Name = "ticks";
            add->m_Set = NumberTarget(std::move(target));
            t.m_Instructions.Add(std::move(add));
            t.m_Instructions.Add(std::make_unique<InstructionSetActive>()); // keeps itself active
        });
    }
    // Half a second at this step is 30 frames, all run before the meter is created.
    runtime.Simulate(0.5, 1.0 / 60.0); // warm: variables exist, pools are filled
    bench::FrameMeter meter(state);
    for (auto _ : state)
        meter.Advance(runtime, 1.0 / 60.0);
}
// The argument is the number of objects. Each of the five repetitions calls the function again and
// so builds a new runtime.
BENCHMARK(BM_UpdateGraphs)->Arg(1000)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace

BENCHMARK_MAIN();
