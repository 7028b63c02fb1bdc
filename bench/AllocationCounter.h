#pragma once
// Counts heap allocations made by a benchmark program, so it can report allocations per iteration
// after warm-up. Link AllocationCounter.cpp into the program: it replaces the global operator new.
#include <cstddef>

namespace vigil::bench
{
std::size_t Allocations();
// While on, and with VIGIL_ALLOC_BACKTRACE set in the environment, every allocation prints a
// backtrace to stderr (the frame meter turns it on around measured frames).
void WatchAllocations(bool watching);
} // namespace vigil::bench
