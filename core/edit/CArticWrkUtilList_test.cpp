/*
 * Checks the ordering rule of the list insertion, the whole-list sort and the shift of packed
 * values in a time window. Events are made loose, without block or model, and put into plain lists
 * whose resulting order is compared pointer by pointer. The sort is held against a second list
 * built by single insertions, over many pseudo-random rounds, so the two cannot drift apart
 * unnoticed.
 */
#include "edit/CArticWrkUtil.h"

#include "work/CArticWrkEvnt.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Loose events (no block, no model) owned by the test.
struct ListEvents {
    // The lists under test hold bare pointers, so each test declares this owner before its list
    // and the events outlive it.
    std::vector<std::unique_ptr<CArticWrkEvnt>> owned;
    CArticWrkEvnt* Make(std::uint8_t status, std::int64_t t, std::uint8_t p1 = 0, std::uint8_t p2 = 0,
                        std::uint8_t p3 = 0)
    {
        owned.push_back(std::make_unique<CArticWrkEvnt>());
        CArticWrkEvnt* e = owned.back().get();
        e->SetStatus(status);
        e->SetTime(t, 0);
        e->SetPost1(p1);
        e->SetPost2(p2);
        e->SetPost3(p3);
        return e;
    }
};

std::vector<CArticWrkEvnt*> Items(const CArticWrkUtil::EvntList& list)
{
    return {list.begin(), list.end()};
}

} // namespace

TEST(CArticWrkUtilList, SortByTimeOrdersSameTimeNotesAndPutsOtherEventsAfter)
{
    ListEvents ev;
    CArticWrkEvnt* late = ev.Make(0x90, 960, 10);
    CArticWrkEvnt* n64 = ev.Make(0x90, 480, 64);
    CArticWrkEvnt* n60 = ev.Make(0x90, 480, 60);
    CArticWrkEvnt* cc = ev.Make(0xB0, 480, 7);
    CArticWrkEvnt* same64 = ev.Make(0x90, 480, 64); // equal key: before the earlier one
    CArticWrkEvnt* early = ev.Make(0xE0, -1);

    CArticWrkUtil::EvntList list;
    list.AddTail(nullptr); // passed over
    // The null stays at the tail because the walk skips it and late then goes in at the head. n60
    // passes both late and n64, while same64 passes n64 but stops at n60 and lands between them.
    for (CArticWrkEvnt* e : {late, n64, n60, same64}) EXPECT_NE(CArticWrkUtil::SortByTime(&list, e), nullptr);
    EXPECT_EQ(Items(list), (std::vector<CArticWrkEvnt*>{n60, same64, n64, late, nullptr}));
    // A control change has no key to compare, so it goes straight behind the last event at 480,
    // which is n64.
    CArticWrkUtil::SortByTime(&list, cc);
    CArticWrkUtil::SortByTime(&list, early);
    EXPECT_EQ(Items(list), (std::vector<CArticWrkEvnt*>{early, n60, same64, n64, cc, late, nullptr}));

    // A note after a control change of its time stays behind it: the walk stops there.
    CArticWrkEvnt* n50 = ev.Make(0x90, 480, 50);
    CArticWrkUtil::SortByTime(&list, n50);
    EXPECT_EQ(Items(list), (std::vector<CArticWrkEvnt*>{early, n60, same64, n64, cc, n50, late, nullptr}));

    EXPECT_EQ(CArticWrkUtil::SortByTime(&list, nullptr), nullptr);
    EXPECT_EQ(CArticWrkUtil::SortByTime(nullptr, late), nullptr);
}

TEST(CArticWrkUtilList, WholeListSortReinsertsInTheOldOrder)
{
    ListEvents ev;
    CArticWrkEvnt* a = ev.Make(0x90, 480, 64);
    CArticWrkEvnt* b = ev.Make(0xB0, 0, 1);
    CArticWrkEvnt* c = ev.Make(0x90, 480, 60);
    CArticWrkEvnt* d = ev.Make(0xB0, 480, 2);
    CArticWrkUtil::EvntList list;
    for (CArticWrkEvnt* e : {a, b, c, d}) list.AddTail(e);
    EXPECT_EQ(CArticWrkUtil::SortByTime(&list), 0);
    // Traced: a goes in alone, b at 0 goes before it, c passes a because 64 >= 60 and stops at b,
    // and d stops at once behind a.
    EXPECT_EQ(Items(list), (std::vector<CArticWrkEvnt*>{b, c, a, d}));
    EXPECT_EQ(CArticWrkUtil::SortByTime(nullptr), 1);
}

TEST(CArticWrkUtilList, WholeListSortMatchesReinsertionOneByOne)
{
    std::uint32_t seed = 99;
    auto next = [&seed](std::uint32_t n) {
        // The fixed seed makes each run see the same rounds. Unsigned arithmetic wraps by
        // definition, and the shift drops the low bits, which repeat quickly in a generator of
        // this kind.
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % n;
    };
    for (int round = 0; round < 300; ++round) {
        ListEvents ev;
        CArticWrkUtil::EvntList list;
        CArticWrkUtil::EvntList reinserted;
        // Few times and keys, so that times hold runs of notes and other events with equal keys.
        for (int i = 0, n = static_cast<int>(next(40)); i < n; ++i) {
            if (next(8) == 0) list.AddTail(nullptr);
            // 0x91 counts as a note too, since only the high four bits are compared, so it is
            // ordered by key among the 0x90 events.
            const std::uint8_t status = next(3) ? 0x90 : (next(2) ? 0xB0 : 0x91);
            list.AddTail(ev.Make(status, static_cast<std::int64_t>(next(5)) * 10 - 10,
                                 static_cast<std::uint8_t>(60 + next(4))));
        }
        // The reference list has to be built first, as the sort below reorders the list it is read
        // from. Nulls are refused by the insertion, so neither result holds one.
        for (CArticWrkEvnt* e : list) CArticWrkUtil::SortByTime(&reinserted, e);
        ASSERT_EQ(CArticWrkUtil::SortByTime(&list), 0);
        ASSERT_EQ(Items(list), Items(reinserted)) << "round " << round;
    }

    // A long list in reverse order: one pass, not one walk per event.
    ListEvents ev;
    CArticWrkUtil::EvntList list;
    for (int i = 60000; i-- > 0;) list.AddTail(ev.Make(i % 2 ? 0x90 : 0xE0, i / 2, static_cast<std::uint8_t>(i % 128)));
    ASSERT_EQ(CArticWrkUtil::SortByTime(&list), 0);
    std::int64_t prev = -1;
    for (CArticWrkEvnt* e : list) {
        ASSERT_LE(prev, e->GetTime());
        prev = e->GetTime();
    }
}

TEST(CArticWrkUtilList, ShiftPackedEvntChangesMatchingValuesOfTheWindowClamped)
{
    ListEvents ev;
    CArticWrkEvnt* before = ev.Make(0x20, 0, 0, 0, 10);
    CArticWrkEvnt* high = ev.Make(0x20, 100, 0, 0, 120);
    CArticWrkEvnt* nrpn = ev.Make(0x10, 150, 0, 0, 10);
    CArticWrkEvnt* otherParam = ev.Make(0x20, 160, 0, 1, 10);
    CArticWrkEvnt* low = ev.Make(0x20, 200, 0, 0, 3);
    CArticWrkEvnt* after = ev.Make(0x20, 300, 0, 0, 10);
    CArticWrkEvnt* unsorted = ev.Make(0x20, 150, 0, 0, 10); // behind the end of the window: not reached
    CArticWrkUtil::EvntList list;
    for (CArticWrkEvnt* e : {before, high, nrpn, otherParam, low, after, unsorted}) list.AddTail(e);

    EXPECT_EQ(CArticWrkUtil::ShiftPackedEvnt(&list, 0x20, 0, 0, 100, 200, 20), 0);
    EXPECT_EQ(CArticWrkUtil::ShiftPackedEvnt(&list, 0x20, 0, 0, 200, 200, -50), 0);
    std::vector<int> values;
    for (CArticWrkEvnt* e : list) values.push_back(e->GetPost3());
    // The first call lifts 120 to 140, held at 127, and 3 to 23. The second covers time 200 alone,
    // where 23 - 50 is held at 0. The other parameters and times keep their 10.
    EXPECT_EQ(values, (std::vector<int>{10, 127, 10, 10, 0, 10, 10}));
    EXPECT_EQ(CArticWrkUtil::ShiftPackedEvnt(static_cast<CArticWrkUtil::EvntList*>(nullptr), 0x20, 0, 0, 0, 1, 1), 1);
}
