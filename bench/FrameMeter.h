#pragma once
// Advances a runtime frame by frame inside a benchmark loop, counting the frames and the heap
// allocations they make, and reports allocations per frame.
#include "AllocationCounter.h"

#include "platform/runtime/Runtime.h"

#include <benchmark/benchmark.h>

#include <cstddef>

namespace vigil::bench
{

class FrameMeter
{
public:
    // Call after the warm-up, which must have allocated: otherwise the counter is not linked.
    explicit FrameMeter(benchmark::State& state) : m_State(state)
    {
        if (Allocations() == 0)
            state.SkipWithError("the allocation counter is not linked: setup made no allocation");
    }

    void Advance(Runtime& runtime, double frameSeconds)
    {
        const std::size_t before = Allocations();
        WatchAllocations(true);
        runtime.Advance(frameSeconds);
        WatchAllocations(false);
        m_Allocations += Allocations() - before;
        ++m_Frames;
    }
    std::size_t Frames() const { return m_Frames; }
    double PerFrame(std::size_t total) const { return m_Frames != 0 ? static_cast<double>(total) / static_cast<double>(m_Frames) : 0.0; }

    ~FrameMeter() { m_State.counters["allocs_per_frame"] = benchmark::Counter(PerFrame(m_Allocations)); }

private:
    benchmark::State& m_State;
    std::size_t m_Frames = 0;
    std::size_t m_Allocations = 0;
};

} // namespace vigil::bench
