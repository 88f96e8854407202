#include "base/SlotPool.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdlib>

#if defined(__linux__)
#include <sys/mman.h>
#endif
#if defined(QV_POOL_SWITCH)
#include <sanitizer/asan_interface.h>
#endif

namespace {

// The bytes a slab of bytes bytes takes: a slab of half a huge page or more is whole huge pages.
std::size_t SlabBytes(std::size_t bytes)
{
    constexpr std::size_t huge = qv::SlotPool::kHugePage;
    return bytes < huge / 2 ? bytes : (bytes + huge - 1) / huge * huge;
}

// Slots of a slab asked for slots slots: a slab laid on huge pages holds as many as fill them,
// since the system clears each huge page whole when it is first touched.
std::size_t FittedSlots(std::size_t slots, std::size_t slotSize)
{
    const std::size_t fitted = SlabBytes(slots * slotSize) / slotSize;
    return std::max(fitted, slots);
}

// A slab of bytes bytes. A slab of half a huge page or more is rounded up to whole huge pages,
// laid on their boundaries and offered them, so touching it costs one page fault per 2 MB
// instead of one per 4 KB.
std::byte* NewSlab(std::size_t bytes)
{
    if (bytes < qv::SlotPool::kHugePage / 2) return static_cast<std::byte*>(std::malloc(bytes));
    const std::size_t rounded = SlabBytes(bytes);
    void* slab = std::aligned_alloc(qv::SlotPool::kHugePage, rounded);
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    if (slab) madvise(slab, rounded, MADV_HUGEPAGE);  // advice only: without huge pages nothing changes
#endif
    return static_cast<std::byte*>(slab);
}

} // namespace

namespace qv {

namespace {
// The process's pools: the latest made first.
constinit std::mutex poolsLock;
constinit SlotPool* pools = nullptr;
} // namespace

void SlotPool::SlabFree::operator()(std::byte* slab) const noexcept { std::free(slab); }

#if defined(QV_POOL_SWITCH)
bool PoolObjects() noexcept
{
    static const bool pooled = [] {
        const char* value = std::getenv("QV_POOL_OBJECTS");
        return value && value[0] == '1' && value[1] == '\0';
    }();
    return pooled;
}

void SlotPool::Poison(void* slot) const noexcept { ASAN_POISON_MEMORY_REGION(slot, m_slotSize); }

void SlotPool::Unpoison(void* slot) const noexcept { ASAN_UNPOISON_MEMORY_REGION(slot, m_slotSize); }
#endif

SlotPool::SlotPool(std::size_t slotSize, std::size_t slotsPerSlab, std::size_t firstSlabSlots)
    : m_slotSize(SlotPool::RoundedSlot(slotSize)),
      m_slotsPerSlab(FittedSlots(std::max<std::size_t>(slotsPerSlab, 1), m_slotSize)),
      m_firstSlabSlots(firstSlabSlots == 0 ? m_slotsPerSlab
                                           : FittedSlots(std::min(firstSlabSlots, m_slotsPerSlab), m_slotSize))
{
    std::lock_guard lock(poolsLock);
    m_nextPool = pools;
    if (pools) pools->m_prevPool = this;
    pools = this;
}

SlotPool::~SlotPool()
{
    std::lock_guard lock(poolsLock);
    if (m_prevPool)
        m_prevPool->m_nextPool = m_nextPool;
    else
        pools = m_nextPool;
    if (m_nextPool) m_nextPool->m_prevPool = m_prevPool;
}

std::size_t SlotPool::SlabSlots(std::size_t n) const { return n == 0 ? m_firstSlabSlots : m_slotsPerSlab; }

void* SlotPool::Carve()
{
    std::lock_guard lock(m_lock, std::adopt_lock);
    // The free stack keeps room for every slot handed out, so Free never allocates.
    if (m_freeRoom < m_used + 1) {
        const std::size_t room = std::max<std::size_t>(2 * m_freeRoom, 256);
        std::unique_ptr<void*[]> grown(new void*[room]);  // left uninitialised: see m_free
        std::copy_n(m_free.get(), m_freeCount, grown.get());
        m_free = std::move(grown);
        m_freeRoom = room;
    }
    if (m_next == m_end) {
        if (m_slab == m_slabs.size()) {
            // The slab array grows first, so a failure leaves the pool as it was.
            m_slabs.reserve(m_slabs.size() + 1);
            std::unique_ptr<std::byte[], SlabFree> slab(NewSlab(m_slotSize * SlabSlots(m_slab)));
            if (!slab) throw std::bad_alloc();
#if defined(QV_POOL_SWITCH)
            ASAN_POISON_MEMORY_REGION(slab.get(), m_slotSize * SlabSlots(m_slab));
#endif
            m_slabs.push_back(std::move(slab));
        }
        m_next = m_slabs[m_slab].get();
        m_end = m_next + m_slotSize * SlabSlots(m_slab);
        ++m_slab;
    }
    void* slot = m_next;
    m_next += m_slotSize;
    ++m_used;
    Unpoison(slot);
    return slot;
}

void SlotPool::Restart() noexcept
{
    std::lock_guard lock(m_lock, std::adopt_lock);
    // Everything is back: carve from the first slab again.
    m_freeCount = 0;
    m_slab = 0;
    m_next = m_end = nullptr;
}

void SlotPool::OrderFreeSlots() noexcept
{
    std::lock_guard lock(m_lock);
    if (m_freeCount < 2) return;
    // A mark per slot of the slabs carved so far, set for the free ones; the slabs in address
    // order, each starting on a word of its own.
    struct Slab {
        std::uintptr_t begin;
        std::uintptr_t bytes;
        std::uint8_t* marks;
    };
    const std::size_t size = m_slotSize;
    std::vector<Slab> slabs;
    std::vector<std::uint64_t> marks;
    try {
        slabs.reserve(m_slab);
        std::size_t words = 0;
        for (std::size_t n = 0; n < m_slab; ++n) {
            slabs.push_back({reinterpret_cast<std::uintptr_t>(m_slabs[n].get()), size * SlabSlots(n), nullptr});
            words += (SlabSlots(n) + 7) / 8;
        }
        marks.assign(words, 0);
    } catch (const std::bad_alloc&) {
        return;  // the order stays as it was
    }
    std::sort(slabs.begin(), slabs.end(), [](const Slab& a, const Slab& b) { return a.begin < b.begin; });
    std::uint64_t* word = marks.data();
    for (Slab& slab : slabs) {
        slab.marks = reinterpret_cast<std::uint8_t*>(word);
        word += (slab.bytes / size + 7) / 8;
    }
    // Locals, so the marks cannot be taken to change the stack or its count.
    void** const free = m_free.get();
    const std::size_t count = m_freeCount;
    Slab hit = slabs.front();
    for (std::size_t i = 0; i < count; ++i) {
        const auto a = reinterpret_cast<std::uintptr_t>(free[i]);
        if (a - hit.begin >= hit.bytes) {
            // The last slab starting at or below a.
            const Slab* at = slabs.data();
            for (std::size_t n = slabs.size(); n > 1;) {
                const std::size_t half = n / 2;
                if (at[half].begin <= a) at += half;
                n -= half;
            }
            hit = *at;
        }
        hit.marks[(a - hit.begin) / size] = 1;
    }
    // Lowest address last: the top of the stack. The marks are read eight at a time, the lowest
    // address in the lowest bits.
    static_assert(std::endian::native == std::endian::little);
    std::size_t out = count;
    for (const Slab& slab : slabs) {
        const auto* const words = reinterpret_cast<const std::uint64_t*>(slab.marks);
        const std::size_t n = (slab.bytes / size + 7) / 8;
        for (std::size_t w = 0; w < n; ++w) {
            const std::uintptr_t first = slab.begin + w * 8 * size;
            // A set mark is a byte holding 1: clearing the lowest set bit clears the lowest mark.
            for (std::uint64_t left = words[w]; left != 0; left &= left - 1) {
                const auto slot = static_cast<std::size_t>(std::countr_zero(left) / 8);
                free[--out] = reinterpret_cast<void*>(first + slot * size);
            }
        }
    }
}

void SlotPool::OrderAllFreeSlots() noexcept
{
    std::lock_guard lock(poolsLock);
    for (SlotPool* pool = pools; pool; pool = pool->m_nextPool) pool->OrderFreeSlots();
}

std::size_t SlotPool::GetSlabCount() const
{
    std::lock_guard lock(m_lock);
    return m_slabs.size();
}

std::size_t SlotPool::GetUsedCount() const
{
    std::lock_guard lock(m_lock);
    return m_used;
}

} // namespace qv
