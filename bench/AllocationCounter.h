#pragma once
// Counts heap allocations made by a benchmark program, so it can report allocations per iteration
// after warm-up. Link AllocationCounter.cpp into the program: it replaces the global operator new.
#include <cstddef>

namespace vigil::bench
{
std::size_t Allocations();
} // namespace vigil::bench
