#include "platform/runtime/WorkerPool.h"

#include "platform/runtime/Runtime.h"

#include <oneapi/tbb/blocked_range.h>
#include <oneapi/tbb/parallel_for.h>
#include <oneapi/tbb/task_arena.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace vigil
{

struct WorkerPool::Arena
{
    explicit Arena(int threads) : arena(threads), threads(threads) {}
    oneapi::tbb::task_arena arena;
    int threads;
};

WorkerPool::WorkerPool(Runtime& runtime) : m_Runtime(runtime) {}

WorkerPool::~WorkerPool() = default;

int WorkerPool::HardwareThreads() { return static_cast<int>(std::max(std::thread::hardware_concurrency(), 1u)); }

int WorkerPool::GetThreads() const { return m_Runtime.GetWorkerThreads(); }

void WorkerPool::ParallelFor(std::size_t count, std::size_t grain, const std::function<void(std::size_t, std::size_t)>& body)
{
    if (count == 0)
        return;
    grain = std::max<std::size_t>(grain, 1);
    const int threads = GetThreads();
    if (threads <= 1 || count <= grain)
    {
        body(0, count);
        return;
    }
#if defined(__SANITIZE_THREAD__)
    // ThreadSanitizer cannot see oneTBB's hand-offs between threads (the library is not
    // instrumented), so it would either report them all or, suppressed, nothing that runs in a
    // piece. Under it the pieces run on threads of the loop's own, which it sees start and end.
    std::atomic<std::size_t> next{0};
    const auto work = [&] {
        for (std::size_t begin = next.fetch_add(grain); begin < count; begin = next.fetch_add(grain))
            body(begin, std::min(begin + grain, count));
    };
    std::vector<std::thread> helpers;
    for (int i = 1; i < threads; ++i)
        helpers.emplace_back(work);
    work();
    for (std::thread& helper : helpers)
        helper.join();
#else
    if (!m_Arena || m_Arena->threads != threads)
        m_Arena = std::make_unique<Arena>(threads);
    m_Arena->arena.execute([&] {
        oneapi::tbb::parallel_for(oneapi::tbb::blocked_range<std::size_t>(0, count, grain),
                                  [&](const oneapi::tbb::blocked_range<std::size_t>& r) { body(r.begin(), r.end()); });
    });
#endif
}

} // namespace vigil
