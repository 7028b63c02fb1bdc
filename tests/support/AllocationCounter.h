#pragma once
// Heap allocations of a test binary, counted while a test asks. A binary that links
// AllocationCounter.cpp has its global operator new replaced by a counting one.
namespace vigil::testing_support
{

struct AllocationCounter
{
    bool counting = false;
    long count = 0;
    long long bytes = 0; // asked for by those allocations
};

AllocationCounter& Allocations();

} // namespace vigil::testing_support
