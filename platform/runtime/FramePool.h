#pragma once
// Recycles the memory of coroutine frames. Graphs start routines every frame (an On Update graph
// runs its instructions each time), and each instruction's frame would otherwise be a heap
// allocation. Blocks are kept per size class on the thread that freed them and reused; memory is
// never handed back, so the pool holds at most the peak number of frames alive at once. Under
// AddressSanitizer the pool steps aside so freed frames stay poisoned.
#include <cstddef>

namespace vigil
{

struct FramePool
{
    static void* Allocate(std::size_t size);
    static void Free(void* block, std::size_t size) noexcept;
};

} // namespace vigil
