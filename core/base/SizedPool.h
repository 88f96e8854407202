// Pools shared by size: every type whose objects are Size bytes takes them from one SlotPool.
//
// The engine's lists (qv::List's nodes) and node-based maps (PoolAllocator) make and free small
// blocks by the million in a conversion; from one pool per size they cost a few loads and stores
// instead of a trip through the general heap, and a later song reuses the memory of an earlier
// one. The pool lives as long as the process. Under AddressSanitizer nothing is pooled
// (kPoolObjects), so every block is its own heap block.
#pragma once

#include "base/SlotPool.h"

#include <algorithm>
#include <cstddef>
#include <new>

namespace qv {

template <std::size_t Size>
class SizedPool : public PoolFront<SizedPool<Size>, Size> {
public:
    // Sizes that round to one slot size share one pool.
    static constexpr std::size_t kSlot = SlotPool::RoundedSlot(Size);
    // The first slab holds 32 KB, each later one a huge page's worth of slots (at least 1,024):
    // a size that few objects have takes little memory.
    static constexpr std::size_t kSlotsPerSlab = std::max<std::size_t>(1024, SlotPool::kHugePage / kSlot);
    static constexpr std::size_t kFirstSlabSlots = std::max<std::size_t>(16, (std::size_t{32} << 10) / kSlot);

    static SlotPool& Pool()
    {
        if constexpr (kSlot != Size) {
            return SizedPool<kSlot>::Pool();
        } else {
            static SlotPool* const pool = new SlotPool(Size, kSlotsPerSlab, kFirstSlabSlots);  // never deleted
            return *pool;
        }
    }
};

} // namespace qv
