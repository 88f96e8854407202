// Storage for objects of one size that are made and deleted in bulk.
//
// Reading a song makes a host event (CSongEvent) per MIDI event and the list nodes that hold
// them; deleting the document frees them all again. From the general heap that memory goes back
// to the system when the song is closed, and the next song pays a page fault for every page it
// touches anew. A SlotPool carves slots out of large slabs and keeps freed slots for the next
// object instead. A class takes its storage from a pool through PooledNew (below); the song
// host's lists take their node chunks from one (LivePtrList). A class's slabs are a huge page
// (2 MB) each, laid on huge pages where the system offers them: the first conversion of a
// process then takes one page fault per 2 MB of events instead of one per 4 KB.
//
// Invariant: every slot is either handed out, in the free stack, or not yet carved (the slots of
// the current slab from m_next on and all of the later slabs); nothing is in two of these. When
// the last slot comes back, every slot counts as not yet carved again, so the next song's objects
// lie in the order they are made. A pool that also serves objects outliving a song (the loaded
// scripts' list nodes) never empties, and its free stack would hand the slots back in the
// scrambled order the song freed them: once a song is closed, OrderAllFreeSlots sorts every
// pool's free stack by address, lowest on top, so the next song's objects again lie in the order
// they are made as far as the free slots allow. The free stack is an array of addresses: taking a
// slot never reads the slot's own (cold) memory. It has room for every slot handed out or in it,
// so taking a freed slot, carving the next one and giving one back are a few loads and stores in
// line; only starting a slab or giving the free stack more room leaves the header. Slabs are
// released only by the pool's destructor, so a pool holds as much memory as the most slots that
// were out at once. Any thread may allocate and free; a spin lock guards the pool (its critical
// sections are a few loads and stores, and a song takes a slot per event).
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

// Under AddressSanitizer pooling is decided at run time (PoolObjects, below).
#if defined(__SANITIZE_ADDRESS__)
#define QV_POOL_SWITCH 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QV_POOL_SWITCH 1
#endif
#endif

namespace qv {

class SlotPool {
public:
    // Slabs of half this size or more are laid on huge pages where the system offers them.
    static constexpr std::size_t kHugePage = std::size_t{2} << 20;
    // The bytes a slot for objects of size bytes takes.
    static constexpr std::size_t RoundedSlot(std::size_t size)
    {
        constexpr std::size_t align = alignof(std::max_align_t);
        return (std::max(size, sizeof(void*)) + align - 1) / align * align;
    }

    // Slots of slotSize bytes (at least a pointer's size, rounded up to the alignment of
    // std::max_align_t), slotsPerSlab of them per slab; a slab laid on huge pages takes as many
    // more as fill its last huge page. With firstSlabSlots (fewer) the first
    // slab holds only that many and every later one slotsPerSlab: a pool that serves few
    // objects then does not take (and have the system clear) a whole huge page, and a busy one
    // soon takes its slabs whole.
    SlotPool(std::size_t slotSize, std::size_t slotsPerSlab, std::size_t firstSlabSlots = 0);
    SlotPool(const SlotPool&) = delete;
    SlotPool& operator=(const SlotPool&) = delete;
    // Releases the slabs; every slot must be back.
    ~SlotPool();

    // A slot; throws std::bad_alloc when no slab can be had.
    void* Allocate()
    {
        m_lock.lock();
        void* slot;
        if (m_freeCount != 0) {
            slot = m_free[--m_freeCount];
        } else if (m_next != m_end && m_used < m_freeRoom) {
            slot = m_next;
            m_next += m_slotSize;
        } else {
            return Carve();
        }
        ++m_used;
        m_lock.unlock();
        Unpoison(slot);
        return slot;
    }
    // A slot of this pool back; null is ignored.
    void Free(void* slot) noexcept
    {
        if (!slot) return;
        Poison(slot);
        m_lock.lock();
        if (--m_used == 0) return Restart();
        m_free[m_freeCount++] = slot;  // within the room the free stack keeps
        m_lock.unlock();
    }

    // Sorts the free stack by address, so the free slots are taken again lowest first.
    void OrderFreeSlots() noexcept;
    // OrderFreeSlots for every pool of the process.
    static void OrderAllFreeSlots() noexcept;

    std::size_t GetSlotSize() const { return m_slotSize; }
    std::size_t GetSlabCount() const;
    // Slots handed out and not yet freed.
    std::size_t GetUsedCount() const;

private:
    // Taken uncontended with one atomic exchange; a waiting thread yields. The wait is out of
    // line, so Allocate and Free save no registers for it.
    class SpinLock {
    public:
        void lock() noexcept
        {
            if (m_held.exchange(true, std::memory_order_acquire)) [[unlikely]]
                Wait();
        }
        void unlock() noexcept { m_held.store(false, std::memory_order_release); }

    private:
        [[gnu::noinline, gnu::cold]] void Wait() noexcept
        {
            do {
                while (m_held.load(std::memory_order_relaxed)) std::this_thread::yield();
            } while (m_held.exchange(true, std::memory_order_acquire));
        }
        std::atomic<bool> m_held{false};
    };

    const std::size_t m_slotSize;
    // Slots of slab number n.
    std::size_t SlabSlots(std::size_t n) const;

    const std::size_t m_slotsPerSlab;
    const std::size_t m_firstSlabSlots;
    mutable SpinLock m_lock;
    // A slot no longer (again) in use: the sanitizer reports any access to it (no code without it).
#if defined(QV_POOL_SWITCH)
    void Poison(void* slot) const noexcept;
    void Unpoison(void* slot) const noexcept;
#else
    void Poison(void*) const noexcept {}
    void Unpoison(void*) const noexcept {}
#endif
    // Allocate's path when it cannot carve in line (the free stack needs room, or the slab is
    // used up): the next slot not yet carved. Called with the lock held; releases it.
    void* Carve();
    // Free's path when the last slot came back: carving starts over. Called with the lock held;
    // releases it.
    void Restart() noexcept;

    // Freed slots [0, m_freeCount), the latest last, in room for m_freeRoom. The room beyond
    // m_freeCount is never read and is left untouched until a Free writes it: a fresh process
    // takes no page faults for room its pools never use.
    std::unique_ptr<void*[]> m_free;
    std::size_t m_freeRoom = 0;
    std::size_t m_freeCount = 0;  // m_freeCount + m_used <= m_freeRoom
    std::size_t m_slab = 0;       // slabs carving has begun since the pool was last empty
    std::byte* m_next = nullptr;  // the next slot not yet carved, of slab m_slab - 1
    std::byte* m_end = nullptr;   // the end of that slab
    std::size_t m_used = 0;
    struct SlabFree {
        void operator()(std::byte* slab) const noexcept;
    };
    std::vector<std::unique_ptr<std::byte[], SlabFree>> m_slabs;
    // The process's pools, linked under a lock of their own (OrderAllFreeSlots).
    SlotPool* m_prevPool = nullptr;
    SlotPool* m_nextPool = nullptr;
};

// Whether classes take their objects from pools (PoolObjects). A build without AddressSanitizer
// always does. Under AddressSanitizer the process decides once, at its first allocation: by
// default nothing is pooled and each object is its own heap block; with QV_POOL_OBJECTS=1 in the
// environment objects are pooled as in the release build (so freed slots are taken again), and
// every slot not handed out is poisoned, so the sanitizer still reports a use of a freed object
// until its slot is handed out again.
#if defined(QV_POOL_SWITCH)
bool PoolObjects() noexcept;
#else
constexpr bool PoolObjects() noexcept { return true; }
#endif

// A pool made at its first use and never deleted, for a class's or a size's pool: a use reads
// its address with one load, where a function's static would be a guarded call.
class FirstUsePool {
public:
    // The pool, made by Make() at the first call.
    template <SlotPool* (*Make)()>
    SlotPool& Get()
    {
        SlotPool* const pool = m_pool.load(std::memory_order_acquire);
        return pool ? *pool : First<Make>();
    }

private:
    template <SlotPool* (*Make)()>
    [[gnu::noinline, gnu::cold]] SlotPool& First()
    {
        static SlotPool* const pool = Make();  // once, when threads race
        m_pool.store(pool, std::memory_order_release);
        return *pool;
    }
    std::atomic<SlotPool*> m_pool{nullptr};
};

// Front::New(size), or null when it runs out of memory: the nothrow new of a pooled class.
template <class Front>
void* NewOrNull(std::size_t size) noexcept
{
    try {
        return Front::New(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

// Blocks of Size bytes from Owner::Pool(), any other size from the heap; nothing is pooled under
// AddressSanitizer. The shared body of PooledNew and SizedPool.
template <class Owner, std::size_t Size>
struct PoolFront {
    static void* New(std::size_t size)
    {
        if (!PoolObjects() || size != Size) return ::operator new(size);
        return Owner::Pool().Allocate();
    }
    static void* NewNoThrow(std::size_t size) noexcept { return NewOrNull<PoolFront>(size); }
    // A block New gave for the same size back.
    static void Delete(void* p, std::size_t size) noexcept
    {
        if (!PoolObjects() || size != Size)
            ::operator delete(p);
        else
            Owner::Pool().Free(p);
    }
};

// The operators new and delete of a class T whose objects come from one pool per class, which
// lives as long as the process. Declare them in T with QV_POOLED_NEW(T). An object of a class
// derived from T, of another size, is a plain heap block.
template <class T>
struct PooledNew : PoolFront<PooledNew<T>, sizeof(T)> {
    // At least 1,024 slots, and a huge page's worth when that is more.
    static constexpr std::size_t kSlotsPerSlab =
        std::max<std::size_t>(1024, SlotPool::kHugePage / SlotPool::RoundedSlot(sizeof(T)));

    static SlotPool& Pool() { return s_pool.Get<MakePool>(); }

private:
    static SlotPool* MakePool() { return new SlotPool(sizeof(T), kSlotsPerSlab); }
    static inline constinit FirstUsePool s_pool;
};

} // namespace qv

#define QV_POOLED_NEW(T) \
public: \
    static void* operator new(std::size_t size) { return qv::PooledNew<T>::New(size); } \
    static void* operator new(std::size_t size, const std::nothrow_t&) noexcept \
    { \
        return qv::PooledNew<T>::NewNoThrow(size); \
    } \
    static void operator delete(void* p, std::size_t size) noexcept { qv::PooledNew<T>::Delete(p, size); } \
    static void operator delete(void* p, std::size_t size, const std::nothrow_t&) noexcept \
    { \
        qv::PooledNew<T>::Delete(p, size); \
    } \
private:
