#pragma once
// The runtime's worker threads (runtime.Service<WorkerPool>()), for work that splits into independent
// pieces reading a world nobody writes meanwhile (the senses' rays of a physics step). Backed by
// oneTBB with an arena of its own, so the count set here is the most that ever run at once; with one
// thread the pieces run in order on the caller's thread, and no pool is made at all.
//
// The count defaults to every core of the machine; SetThreads changes it between steps (a game's
// setting, `vigil run --threads N`). What runs must not depend on the count: results are written to
// each piece's own place and read back in order.
#include <cstddef>
#include <functional>
#include <memory>

namespace vigil
{

class WorkerPool
{
public:
    WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;
    ~WorkerPool();

    static int HardwareThreads();
    // 1 or more; 0 or less means every core.
    void SetThreads(int threads);
    int GetThreads() const { return m_Threads; }

    // Calls body(begin, end) over [0, count) in ranges of at least `grain`, on up to GetThreads()
    // threads, and returns when all are done. The caller's thread takes part.
    void ParallelFor(std::size_t count, std::size_t grain, const std::function<void(std::size_t, std::size_t)>& body);

private:
    struct Arena;
    int m_Threads = 1;
    std::unique_ptr<Arena> m_Arena; // made on first parallel use with more than one thread
};

} // namespace vigil
