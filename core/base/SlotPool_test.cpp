#include "base/SlotPool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <optional>
#include <random>
#include <set>
#include <thread>
#include <vector>

#if defined(QV_POOL_SWITCH)
#include <sanitizer/asan_interface.h>
#endif

namespace {

TEST(SlotPool, FreedSlotsAreReusedBeforeAnotherSlabIsTaken)
{
    qv::SlotPool pool(40, 8);
    EXPECT_EQ(pool.GetSlotSize() % alignof(std::max_align_t), 0u);
    EXPECT_GE(pool.GetSlotSize(), 40u);

    // Twenty slots: three slabs, every slot its own bytes.
    std::vector<void*> slots;
    for (int i = 0; i < 20; ++i) {
        slots.push_back(pool.Allocate());
        std::memset(slots.back(), i, 40);
    }
    EXPECT_EQ(pool.GetSlabCount(), 3u);
    EXPECT_EQ(pool.GetUsedCount(), 20u);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(static_cast<unsigned char*>(slots[i])[39], i) << i;
    std::vector<void*> sorted = slots;
    std::sort(sorted.begin(), sorted.end());
    for (std::size_t i = 1; i < sorted.size(); ++i)
        EXPECT_GE(static_cast<char*>(sorted[i]) - static_cast<char*>(sorted[i - 1]),
                  static_cast<std::ptrdiff_t>(pool.GetSlotSize()));

    // Some back: those are taken again before any slot not yet handed out.
    const std::set<void*> some(slots.begin() + 5, slots.begin() + 10);
    for (void* slot : some) pool.Free(slot);
    EXPECT_EQ(pool.GetUsedCount(), 15u);
    std::set<void*> taken;
    for (int i = 0; i < 5; ++i) taken.insert(pool.Allocate());
    EXPECT_EQ(taken, some);
    EXPECT_EQ(pool.GetSlabCount(), 3u);

    // All back, then as many again: the same slots, no new slab.
    for (void* slot : slots) pool.Free(slot);
    pool.Free(nullptr);
    EXPECT_EQ(pool.GetUsedCount(), 0u);
    std::vector<void*> again;
    for (int i = 0; i < 20; ++i) again.push_back(pool.Allocate());
    EXPECT_EQ(pool.GetSlabCount(), 3u);
    EXPECT_EQ(std::set<void*>(again.begin(), again.end()), std::set<void*>(slots.begin(), slots.end()));
    // The 25th slot needs the fourth slab.
    for (int i = 0; i < 5; ++i) again.push_back(pool.Allocate());
    EXPECT_EQ(pool.GetSlabCount(), 4u);
    for (void* slot : again) pool.Free(slot);
}

// With a first slab size only the first slab is that small, every later one full: 4, 16, 16,
// 16 slots. When every slot is back the pool carves the first slab again, and the slabs it holds
// serve as many slots again without another.
TEST(SlotPool, FirstSlabIsSmallAndLaterOnesFull)
{
    qv::SlotPool pool(16, 16, 4);
    std::vector<void*> slots;
    const std::size_t slabsAt[] = {1, 5, 21, 37};  // the slot that takes each new slab
    for (std::size_t i = 0, slab = 0; i < 45; ++i) {
        slots.push_back(pool.Allocate());
        std::memset(slots.back(), static_cast<int>(i), 16);
        if (slab < std::size(slabsAt) && i + 1 == slabsAt[slab]) ++slab;
        EXPECT_EQ(pool.GetSlabCount(), slab) << i;
    }
    for (std::size_t i = 0; i < slots.size(); ++i) EXPECT_EQ(static_cast<unsigned char*>(slots[i])[15], i) << i;
    // Within a slab the slots follow one another; the fourth slot ends the first slab.
    EXPECT_EQ(static_cast<char*>(slots[3]) - static_cast<char*>(slots[0]), 3 * 16);
    EXPECT_EQ(static_cast<char*>(slots[11]) - static_cast<char*>(slots[4]), 7 * 16);
    const std::set<void*> all(slots.begin(), slots.end());
    EXPECT_EQ(all.size(), slots.size());
    for (void* slot : slots) pool.Free(slot);
    std::vector<void*> again;
    for (std::size_t i = 0; i < 45; ++i) again.push_back(pool.Allocate());
    EXPECT_EQ(pool.GetSlabCount(), 4u);
    EXPECT_EQ(std::set<void*>(again.begin(), again.end()), all);
    EXPECT_EQ(again[0], slots[0]);
    for (void* slot : again) pool.Free(slot);
}

// Allocations and frees in a random mix, the pool now and then emptied: every slot out is its own,
// the used count follows, and freed slots are taken again before any new one is carved.
TEST(SlotPool, RandomMixKeepsEverySlotOutDistinct)
{
    qv::SlotPool pool(24, 32, 8);
    std::mt19937 rnd(11);
    std::vector<void*> out;
    std::set<void*> everHeld;
    for (int step = 0; step < 20000; ++step) {
        const bool empty = step % 5000 == 4999;
        if (empty) {
            for (void* slot : out) pool.Free(slot);
            out.clear();
        } else if (!out.empty() && rnd() % 100 < 45) {
            const std::size_t i = rnd() % out.size();
            pool.Free(out[i]);
            out[i] = out.back();
            out.pop_back();
        } else {
            const std::size_t slabs = pool.GetSlabCount();
            const bool reused = pool.GetUsedCount() < everHeld.size();
            void* slot = pool.Allocate();
            if (reused) {
                EXPECT_EQ(pool.GetSlabCount(), slabs) << step;
            }
            std::memset(slot, step & 0xFF, 24);
            out.push_back(slot);
            everHeld.insert(slot);
        }
        ASSERT_EQ(pool.GetUsedCount(), out.size()) << step;
        if (empty) everHeld.clear();
    }
    std::vector<void*> sorted = out;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end());
    for (void* slot : out) pool.Free(slot);
    EXPECT_EQ(pool.GetUsedCount(), 0u);
}

// The free stack takes more room as more slots are out at once; every slot given back after
// it grew is taken again, the latest first, before anything not yet carved.
TEST(SlotPool, FreeStackRoomGrowsWithTheSlotsOut)
{
    qv::SlotPool pool(32, 512);
    std::vector<void*> slots;
    for (int i = 0; i < 3000; ++i) slots.push_back(pool.Allocate());
    const std::size_t slabs = pool.GetSlabCount();
    for (std::size_t i = 1; i < slots.size(); ++i) pool.Free(slots[i]);
    EXPECT_EQ(pool.GetUsedCount(), 1u);
    for (std::size_t i = slots.size() - 1; i >= 1; --i) ASSERT_EQ(pool.Allocate(), slots[i]) << i;
    EXPECT_EQ(pool.GetSlabCount(), slabs);
    void* carved = pool.Allocate();
    EXPECT_EQ(std::find(slots.begin(), slots.end(), carved), slots.end());
    pool.Free(carved);
    for (void* slot : slots) pool.Free(slot);
    EXPECT_EQ(pool.GetUsedCount(), 0u);
}

// Slots freed in a scrambled order while others stay out, as a song's objects among the loaded
// scripts' ones: once the free slots are ordered they are taken again lowest address first, each
// once, before any slot not yet carved; through OrderAllFreeSlots too, which reaches every live
// pool (one made and destroyed before it is no longer among them).
TEST(SlotPool, OrderedFreeSlotsAreTakenLowestFirst)
{
    struct Case {
        std::size_t slot;
        std::size_t perSlab;
        std::size_t firstSlab;
        bool all;
    } const cases[] = {
        {32, 64, 16, false},  // slots of a power of two, a small first slab
        {80, 50, 0, true},    // another size, equal slabs, through OrderAllFreeSlots
        {24, 1001, 0, false}, // one slab whose last word of marks is partly past its end
    };
    for (const Case& c : cases) {
        std::optional<qv::SlotPool> gone(std::in_place, c.slot, 8);
        gone->Free(gone->Allocate());
        gone.reset();
        qv::SlotPool pool(c.slot, c.perSlab, c.firstSlab);
        std::vector<void*> slots;
        for (int i = 0; i < 700; ++i) slots.push_back(pool.Allocate());
        std::mt19937 rnd(static_cast<unsigned>(c.slot));
        std::shuffle(slots.begin(), slots.end(), rnd);
        const std::vector<void*> kept(slots.begin(), slots.begin() + 200);
        std::vector<void*> freed(slots.begin() + 200, slots.end());
        for (void* slot : freed) pool.Free(slot);
        if (c.all)
            qv::SlotPool::OrderAllFreeSlots();
        else
            pool.OrderFreeSlots();
        std::sort(freed.begin(), freed.end());
        std::vector<void*> again;
        for (std::size_t i = 0; i < freed.size(); ++i) again.push_back(pool.Allocate());
        EXPECT_EQ(again, freed) << c.slot;
        EXPECT_EQ(pool.GetUsedCount(), 700u);
        void* carved = pool.Allocate();
        EXPECT_EQ(std::find(slots.begin(), slots.end(), carved), slots.end()) << c.slot;
        pool.Free(carved);
        for (void* slot : kept) pool.Free(slot);
        for (void* slot : again) pool.Free(slot);
        EXPECT_EQ(pool.GetUsedCount(), 0u);
        pool.OrderFreeSlots();  // empty: nothing to order
    }
}

// Objects made on one thread and deleted on another, as the conversion thread and the window do
// with a song's events: no slot is out twice, and every one comes back.
TEST(SlotPool, ThreadsAllocatingAndFreeingCrosswiseNeverShareASlot)
{
    qv::SlotPool pool(sizeof(std::uint64_t) * 2, 64);
    constexpr int kRounds = 200;
    constexpr int kPerRound = 50;
    std::atomic<bool> overlap{false};
    auto work = [&](std::uint64_t mark) {
        std::vector<std::uint64_t*> mine;
        for (int round = 0; round < kRounds; ++round) {
            for (int i = 0; i < kPerRound; ++i) {
                auto* slot = static_cast<std::uint64_t*>(pool.Allocate());
                slot[0] = mark;
                slot[1] = static_cast<std::uint64_t>(i);
                mine.push_back(slot);
            }
            // Another thread writing into a slot of ours would change its mark.
            for (std::size_t i = 0; i < mine.size(); ++i)
                if (mine[i][0] != mark || mine[i][1] != i) overlap = true;
            for (std::uint64_t* slot : mine) pool.Free(slot);
            mine.clear();
        }
    };
    std::thread a(work, 1), b(work, 2);
    a.join();
    b.join();
    EXPECT_FALSE(overlap);
    EXPECT_EQ(pool.GetUsedCount(), 0u);

    // Slots made here and freed by another thread are reused here.
    std::vector<void*> made;
    for (int i = 0; i < 100; ++i) made.push_back(pool.Allocate());
    const std::size_t slabs = pool.GetSlabCount();
    std::thread freer([&] {
        for (void* slot : made) pool.Free(slot);
    });
    freer.join();
    for (int i = 0; i < 100; ++i) made[static_cast<std::size_t>(i)] = pool.Allocate();
    EXPECT_EQ(pool.GetSlabCount(), slabs);
    for (void* slot : made) pool.Free(slot);
}

struct Pooled {
    QV_POOLED_NEW(Pooled)
public:
    virtual ~Pooled() = default;
    std::uint64_t value[3] = {1, 2, 3};
};

struct Larger : Pooled {
    std::uint64_t more[4] = {};
};

// A class's own new and delete: from its pool (outside AddressSanitizer), the nothrow form too;
// a derived class of another size is a heap block.
TEST(SlotPool, PooledClassesTakeTheirObjectsFromTheirPool)
{
    qv::SlotPool& pool = qv::PooledNew<Pooled>::Pool();
    const std::size_t before = pool.GetUsedCount();
    const std::size_t pooled = qv::PoolObjects() ? 1 : 0;

    auto* plain = new Pooled;
    EXPECT_EQ(pool.GetUsedCount(), before + pooled);
    auto* quiet = new (std::nothrow) Pooled;
    ASSERT_NE(quiet, nullptr);
    EXPECT_EQ(pool.GetUsedCount(), before + 2 * pooled);
    Pooled* derived = new Larger;
    EXPECT_EQ(pool.GetUsedCount(), before + 2 * pooled);
    EXPECT_EQ(plain->value[2], 3u);

    delete derived;  // through the base: the derived size goes back to the heap
    delete quiet;
    delete plain;
    EXPECT_EQ(pool.GetUsedCount(), before);
}

struct FirstUsedOnThreads {
    QV_POOLED_NEW(FirstUsedOnThreads)
public:
    std::uint64_t value[5] = {};
};

// A class's pool first asked for by several threads at once: every thread gets the one pool.
TEST(SlotPool, AClassPoolFirstUsedOnSeveralThreadsAtOnceIsOnePool)
{
    constexpr int kThreads = 4;
    std::atomic<int> waiting{kThreads};
    std::vector<qv::SlotPool*> seen(kThreads, nullptr);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (--waiting; waiting.load() > 0;) std::this_thread::yield();
            seen[static_cast<std::size_t>(t)] = &qv::PooledNew<FirstUsedOnThreads>::Pool();
        });
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(std::count(seen.begin(), seen.end(), seen.front()), kThreads);
    EXPECT_EQ(seen.front(), &qv::PooledNew<FirstUsedOnThreads>::Pool());
    EXPECT_EQ(seen.front()->GetSlotSize(), qv::SlotPool::RoundedSlot(sizeof(FirstUsedOnThreads)));
}

// A slab of half a huge page or more starts on a huge-page boundary, and its slots are carved
// from there one after another; a smaller slab is a plain heap block.
TEST(SlotPool, LargeSlabsLieOnHugePageBoundaries)
{
    const std::size_t slot = 256;
    qv::SlotPool big(slot, qv::SlotPool::kHugePage / slot);
    std::vector<void*> slots;
    for (std::size_t i = 0; i < 3; ++i) slots.push_back(big.Allocate());
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(slots[0]) % qv::SlotPool::kHugePage, 0u);
    for (std::size_t i = 1; i < slots.size(); ++i)
        EXPECT_EQ(static_cast<char*>(slots[i]) - static_cast<char*>(slots[i - 1]), static_cast<std::ptrdiff_t>(slot));
    std::memset(slots[2], 0xA5, slot);
    for (void* s : slots) big.Free(s);
    EXPECT_EQ(big.GetSlabCount(), 1u);
}

// A slab laid on huge pages holds as many slots as fill its last huge page: the system clears
// that page whole when it is first touched, so slots short of its end would be memory paid for
// and never used. A smaller slab holds the slots asked for.
TEST(SlotPool, HugeSlabsHoldSlotsToTheEndOfTheirLastHugePage)
{
    constexpr std::size_t huge = qv::SlotPool::kHugePage;
    struct Case {
        std::size_t slot;
        std::size_t asked;
        std::size_t held;
    } const cases[] = {
        {96, 23831, 2 * huge / 96},    // a little over one huge page: two, filled
        {256, huge / 2 / 256, huge / 256},  // half a huge page: one, filled
        {4096, 64, 64},                 // a quarter: a plain block of the slots asked
        {48, huge / 48, huge / 48},     // as good as one huge page already
    };
    for (const Case& c : cases) {
        qv::SlotPool pool(c.slot, c.asked);
        std::vector<void*> slots;
        for (std::size_t i = 0; i < c.held; ++i) slots.push_back(pool.Allocate());
        EXPECT_EQ(pool.GetSlabCount(), 1u) << c.slot;
        auto* first = static_cast<char*>(*std::min_element(slots.begin(), slots.end()));
        auto* last = static_cast<char*>(*std::max_element(slots.begin(), slots.end()));
        EXPECT_EQ(static_cast<std::size_t>(last - first), (c.held - 1) * c.slot) << c.slot;
        slots.push_back(pool.Allocate());
        EXPECT_EQ(pool.GetSlabCount(), 2u) << c.slot;
        for (void* s : slots) pool.Free(s);
    }
}

} // namespace

#if defined(QV_POOL_SWITCH)
// Under the address sanitizer a slot is poisoned while it is not handed out, so a use of a freed
// object is reported even though its memory stays in the pool.
TEST(SlotPool, SlotsNotHandedOutArePoisoned)
{
    qv::SlotPool pool(32, 16);
    void* first = pool.Allocate();
    void* second = pool.Allocate();
    EXPECT_FALSE(__asan_address_is_poisoned(first));
    EXPECT_TRUE(__asan_address_is_poisoned(static_cast<char*>(second) + 32));  // not yet carved
    pool.Free(first);
    EXPECT_TRUE(__asan_address_is_poisoned(first));
    void* again = pool.Allocate();
    EXPECT_EQ(again, first);
    EXPECT_FALSE(__asan_address_is_poisoned(again));
    pool.Free(again);
    pool.Free(second);
    EXPECT_TRUE(__asan_address_is_poisoned(second));
}
#endif
