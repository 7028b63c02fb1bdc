#pragma once
// The runtime's worker threads (runtime.Service<WorkerPool>()), for work that splits into independent
// pieces reading a world nobody writes meanwhile (the senses' rays of a physics step). Backed by
// oneTBB with an arena of its own, so the runtime's count (Runtime::SetWorkerThreads: a game's
// setting, `vigil run --threads N`; every core by default) is the most that ever run at once; with one
// thread the pieces run in order on the caller's thread, and no pool is made at all. What runs must
// not depend on the count: results are written to each piece's own place and read back in order.
#include <cstddef>
#include <functional>
#include <memory>

namespace vigil
{

class Runtime;

class WorkerPool
{
public:
    explicit WorkerPool(Runtime& runtime);
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;
    ~WorkerPool();

    static int HardwareThreads();
    // The runtime's count, now.
    int GetThreads() const;

    // Calls body(begin, end) over [0, count) in ranges of at least `grain`, on up to GetThreads()
    // threads, and returns when all are done. The caller's thread takes part.
    void ParallelFor(std::size_t count, std::size_t grain, const std::function<void(std::size_t, std::size_t)>& body);

private:
    struct Arena;
    Runtime& m_Runtime;
    std::unique_ptr<Arena> m_Arena; // made on first parallel use with more than one thread, of that size
};

} // namespace vigil
