// Pools shared by size: every type whose objects are Size bytes takes them from one SlotPool.
//
// The engine's lists (qv::List's nodes) and node-based maps (PoolAllocator) make and free small
// blocks by the million in a conversion; from one pool per size they cost a few loads and stores
// instead of a trip through the general heap, and a later song reuses the memory of an earlier
// one. The pool lives as long as the process. Under AddressSanitizer nothing is pooled
// (PoolObjects), so every block is its own heap block.
#pragma once

#include "base/SlotPool.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <new>
#include <utility>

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
            return s_pool.template Get<MakePool>();
        }
    }

private:
    static SlotPool* MakePool() { return new SlotPool(Size, kSlotsPerSlab, kFirstSlabSlots); }
    static inline constinit FirstUsePool s_pool;
};


// The pools of the sizes Step, 2 * Step and so on, as functions that give them.
template <std::size_t Step, std::size_t... I>
constexpr std::array<SlotPool& (*)(), sizeof...(I)> SizedPoolTable(std::index_sequence<I...>)
{
    return {&SizedPool<(I + 1) * Step>::Pool...};
}

// Blocks of a size known only at run time: up to kMaxSized bytes from the SizedPool of their
// rounded size, larger ones from the heap. For a class tree whose objects differ in size and are
// made and deleted by the ten thousand (QV_SIZED_NEW in its base); a block goes back with the
// size it was asked with.
class SizedBlocks {
public:
    static constexpr std::size_t kStep = SlotPool::RoundedSlot(1);
    static constexpr std::size_t kMaxSized = 32 * kStep;

    static void* New(std::size_t size)
    {
        if (!PoolObjects() || size == 0 || size > kMaxSized) return ::operator new(size);
        return kPools[(size - 1) / kStep]().Allocate();
    }
    static void* NewNoThrow(std::size_t size) noexcept { return NewOrNull<SizedBlocks>(size); }
    static void Delete(void* p, std::size_t size) noexcept
    {
        if (!PoolObjects() || size == 0 || size > kMaxSized)
            ::operator delete(p);
        else
            kPools[(size - 1) / kStep]().Free(p);
    }
    // The pool a block of size bytes comes from (size 1 to kMaxSized).
    static SlotPool& PoolFor(std::size_t size) { return kPools[(size - 1) / kStep](); }

private:
    static constexpr auto kPools = SizedPoolTable<kStep>(std::make_index_sequence<kMaxSized / kStep>());
};

} // namespace qv

// Class-specific new and delete through SizedBlocks, for the base of a class tree (every derived
// class's objects then come from the pool of their own size).
#define QV_SIZED_NEW \
public: \
    static void* operator new(std::size_t size) { return qv::SizedBlocks::New(size); } \
    static void* operator new(std::size_t size, const std::nothrow_t&) noexcept \
    { \
        return qv::SizedBlocks::NewNoThrow(size); \
    } \
    static void operator delete(void* p, std::size_t size) noexcept { qv::SizedBlocks::Delete(p, size); } \
    static void operator delete(void* p, std::size_t size, const std::nothrow_t&) noexcept \
    { \
        qv::SizedBlocks::Delete(p, size); \
    } \
private:
