#include "base/SlotPool.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace {

std::size_t RoundedSlot(std::size_t size)
{
    constexpr std::size_t align = alignof(std::max_align_t);
    size = std::max(size, sizeof(void*));
    return (size + align - 1) / align * align;
}

// A slab of bytes bytes. A slab of half a huge page or more is rounded up to whole huge pages,
// laid on their boundaries and offered them, so touching it costs one page fault per 2 MB
// instead of one per 4 KB.
std::byte* NewSlab(std::size_t bytes)
{
    if (bytes < qv::SlotPool::kHugePage / 2) return static_cast<std::byte*>(std::malloc(bytes));
    const std::size_t rounded = (bytes + qv::SlotPool::kHugePage - 1) / qv::SlotPool::kHugePage * qv::SlotPool::kHugePage;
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
    : m_slotSize(RoundedSlot(slotSize)),
      m_slotsPerSlab(std::max<std::size_t>(slotsPerSlab, 1)),
      m_firstSlabSlots(firstSlabSlots == 0 ? m_slotsPerSlab : std::min(firstSlabSlots, m_slotsPerSlab)),
      m_slabSlots(m_firstSlabSlots)
{
}

std::size_t SlotPool::SlabSlots(std::size_t n) const { return n == 0 ? m_firstSlabSlots : m_slotsPerSlab; }

void* SlotPool::Allocate()
{
    std::lock_guard lock(m_lock);
    // The free stack keeps room for every slot handed out, so Free never allocates.
    if (m_free.capacity() < m_used + 1) m_free.reserve(std::max<std::size_t>(2 * m_free.capacity(), 256));
    void* slot = nullptr;
    if (!m_free.empty()) {
        slot = m_free.back();
        m_free.pop_back();
    } else {
        if (m_slab < m_slabs.size() && m_carve == m_slabSlots) {
            ++m_slab;
            m_carve = 0;
            m_slabSlots = SlabSlots(m_slab);
        }
        if (m_slab == m_slabs.size()) {
            // The slab array grows first, so a failure leaves the pool as it was.
            m_slabs.reserve(m_slabs.size() + 1);
            std::unique_ptr<std::byte[], SlabFree> slab(NewSlab(m_slotSize * m_slabSlots));
            if (!slab) throw std::bad_alloc();
            m_slabs.push_back(std::move(slab));
            m_carve = 0;
        }
        slot = m_slabs[m_slab].get() + m_slotSize * m_carve++;
    }
    ++m_used;
    return slot;
}

void SlotPool::Free(void* slot) noexcept
{
    if (!slot) return;
    std::lock_guard lock(m_lock);
    if (--m_used == 0) {
        // Everything is back: carve from the first slab again.
        m_free.clear();
        m_slab = 0;
        m_carve = 0;
        m_slabSlots = m_firstSlabSlots;
        return;
    }
    m_free.push_back(slot);  // within the room Allocate kept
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
