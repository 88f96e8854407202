// Pools shared by size: every type whose objects are Size bytes takes them from one SlotPool.
//
// The engine's lists (qv::List's nodes) and node-based maps (PoolAllocator) make and free small
// blocks by the million in a conversion; from one pool per size they cost a few loads and stores
// instead of a trip through the general heap, and a later song reuses the memory of an earlier
// one. The pool lives as long as the process. Under AddressSanitizer nothing is pooled
// (kPoolObjects), so every block is its own heap block.
#pragma once

#include "base/SlotPool.h"

#include <cstddef>
#include <new>

namespace qv {

template <std::size_t Size>
class SizedPool {
public:
    // A huge page's worth of slots per slab, at least 1,024.
    static constexpr std::size_t kSlotsPerSlab = std::max<std::size_t>(1024, SlotPool::kHugePage / Size);

    static SlotPool& Pool()
    {
        static SlotPool* const pool = new SlotPool(Size, kSlotsPerSlab);  // never deleted
        return *pool;
    }
    // A block of size bytes: from the pool when size is Size, else from the heap.
    static void* New(std::size_t size)
    {
        if (!kPoolObjects || size != Size) return ::operator new(size);
        return Pool().Allocate();
    }
    // A block New gave for the same size back.
    static void Delete(void* p, std::size_t size) noexcept
    {
        if (!kPoolObjects || size != Size)
            ::operator delete(p);
        else
            Pool().Free(p);
    }
};

} // namespace qv
