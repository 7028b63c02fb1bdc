#include "platform/runtime/FramePool.h"

#include <new>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define VIGIL_FRAME_POOL 0
#else
#define VIGIL_FRAME_POOL 1
#endif

namespace vigil
{

namespace
{
constexpr std::size_t GRANULE = 64;     // size classes of 64 bytes
constexpr std::size_t CLASSES = 32;     // pooled up to 2 KiB; larger frames go to the heap
constexpr std::size_t KEEP = 1024;      // free blocks kept per class

#if VIGIL_FRAME_POOL
// Whether this thread's pool is gone: frames freed after it (by a runtime destroyed at exit, or held
// by another thread-local) go straight back to the heap. Trivially destructible, so it outlives the pool.
thread_local bool t_PoolsGone = false;

struct Pools
{
    std::vector<void*> free[CLASSES];
    ~Pools()
    {
        t_PoolsGone = true;
        for (auto& list : free)
            for (void* block : list)
                ::operator delete(block);
    }
};

// A cache of free memory for this thread; it holds no state anyone can observe.
thread_local Pools t_Pools;

std::size_t ClassOf(std::size_t size) { return (size + GRANULE - 1) / GRANULE - 1; }
#endif
} // namespace

void* FramePool::Allocate(std::size_t size)
{
#if VIGIL_FRAME_POOL
    const std::size_t c = ClassOf(size);
    if (c < CLASSES && !t_PoolsGone)
    {
        auto& list = t_Pools.free[c];
        if (!list.empty())
        {
            void* block = list.back();
            list.pop_back();
            return block;
        }
        return ::operator new((c + 1) * GRANULE);
    }
#endif
    return ::operator new(size);
}

void FramePool::Free(void* block, std::size_t size) noexcept
{
#if VIGIL_FRAME_POOL
    if (t_PoolsGone)
    {
        ::operator delete(block); // it may have come from the pool, rounded up: not sized
        return;
    }
    const std::size_t c = ClassOf(size);
    if (c < CLASSES)
    {
        auto& list = t_Pools.free[c];
        if (list.capacity() == 0)
        {
            try
            {
                list.reserve(KEEP); // once per class, so keeping a block never allocates
            }
            catch (const std::bad_alloc&)
            {
            }
        }
        if (list.size() < list.capacity())
        {
            list.push_back(block);
            return;
        }
        ::operator delete(block);
        return;
    }
#endif
    ::operator delete(block, size);
}

} // namespace vigil
