/*
 * Replaces the global allocation operators with malloc and free plus a counter. The count covers
 * all threads, while watching is set per thread and reports only allocations made by the thread
 * that turned it on. The array form of new goes through the scalar one, so an array counts once.
 */
#include "AllocationCounter.h"

#include <atomic>
#include <cstdlib>
#include <execinfo.h>
#include <new>
#include <unistd.h>

namespace
{
std::atomic<std::size_t> g_Allocations{0};
thread_local bool g_Watching = false;
thread_local bool g_InReport = false;
const bool g_Backtraces = std::getenv("VIGIL_ALLOC_BACKTRACE") != nullptr;

// Where a watched allocation came from, on stderr, for finding allocations in steady state.
void Report()
{
    // backtrace may itself allocate; the flag keeps operator new from calling Report again without
    // end.
    g_InReport = true;
    void* frames[24];
    const int count = backtrace(frames, 24);
    static const char HEADER[] = "--- allocation in a measured frame\n";
    (void)!write(STDERR_FILENO, HEADER, sizeof HEADER - 1);
    backtrace_symbols_fd(frames, count, STDERR_FILENO);
    g_InReport = false;
}
} // namespace

std::size_t vigil::bench::Allocations() { return g_Allocations.load(std::memory_order_relaxed); }
void vigil::bench::WatchAllocations(bool watching) { g_Watching = watching; }

void* operator new(std::size_t size)
{
    g_Allocations.fetch_add(1, std::memory_order_relaxed);
    if (g_Watching && g_Backtraces && !g_InReport)
        Report();
    // malloc(0) may return null, which would look like running out of memory, so one byte is asked
    // for.
    if (void* p = std::malloc(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
