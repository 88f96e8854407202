#include "base/SlotPool.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#if defined(__linux__)
#include <sys/mman.h>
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

void SlotPool::SlabFree::operator()(std::byte* slab) const noexcept { std::free(slab); }

SlotPool::SlotPool(std::size_t slotSize, std::size_t slotsPerSlab, std::size_t firstSlabSlots)
    : m_slotSize(SlotPool::RoundedSlot(slotSize)),
      m_slotsPerSlab(FittedSlots(std::max<std::size_t>(slotsPerSlab, 1), m_slotSize)),
      m_firstSlabSlots(firstSlabSlots == 0 ? m_slotsPerSlab
                                           : FittedSlots(std::min(firstSlabSlots, m_slotsPerSlab), m_slotSize))
{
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
            m_slabs.push_back(std::move(slab));
        }
        m_next = m_slabs[m_slab].get();
        m_end = m_next + m_slotSize * SlabSlots(m_slab);
        ++m_slab;
    }
    void* slot = m_next;
    m_next += m_slotSize;
    ++m_used;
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
