/*
 * Replaces the global operator new and delete with versions over malloc and free that tally
 * allocations while counting is on.
 */
#include "support/AllocationCounter.h"

#include <cstdlib>
#include <new>

namespace
{
vigil::testing_support::AllocationCounter g_Allocations; // test instrumentation only
} // namespace

vigil::testing_support::AllocationCounter& vigil::testing_support::Allocations() { return g_Allocations; }

void* operator new(std::size_t size)
{
    if (g_Allocations.counting)
    {
        ++g_Allocations.count;
        g_Allocations.bytes += static_cast<long long>(size);
    }
    // malloc may return null for zero bytes, which would look like a failure, so one byte is
    // requested.
    if (void* p = std::malloc(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
