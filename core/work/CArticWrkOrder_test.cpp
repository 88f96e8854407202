#include "work/CArticWrkOrder.h"

#include "testing/WrkModelBuilder.h"
#include "work/CArticWrkBlk.h"
#include "work/CArticWrkEvnt.h"
#include "work/CArticWrkPrim.h"
#include "work/CArticWrkTrk.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

namespace {

using qvtest::WrkModelBuilder;
using OrderEvntList = CArticWrkPrim::EvntList;
using Order = std::vector<const CArticWrkEvnt*>;

bool PlainNoteOn(const CArticWrkEvnt* e)
{
    return e->GetStatus() >= 0x90 && e->GetStatus() <= 0x9F;
}

// The insertion walks written out plainly: from the tail, pass over the events the new one goes
// in front of, and insert after the first one it does not.
void PlainSortInsert(Order& list, const CArticWrkEvnt* e)
{
    std::size_t at = list.size();
    for (; at > 0; --at) {
        const CArticWrkEvnt* p = list[at - 1];
        const bool sameTimeNotes = p->GetTime() == e->GetTime() && PlainNoteOn(e) && PlainNoteOn(p);
        if (!(p->GetTime() > e->GetTime() || (sameTimeNotes && e->GetPost1() < p->GetPost1()))) break;
    }
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(at), e);
}

void PlainTimeInsert(Order& list, const CArticWrkEvnt* e)
{
    std::size_t at = list.size();
    for (; at > 0; --at) {
        const CArticWrkEvnt* q = list[at - 1];
        const bool sameTimeNotes = q->GetTime() == e->GetTime() && PlainNoteOn(e) && PlainNoteOn(q);
        if (!(q->GetTime() > e->GetTime() || (sameTimeNotes && q->GetPost1() >= e->GetPost1()))) break;
    }
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(at), e);
}

template <class List>
Order OrderItems(const List& list)
{
    Order out;
    for (const CArticWrkEvnt* e : list) out.push_back(e);
    return out;
}

struct Case {
    int events;
    int times;        // distinct times
    unsigned notes;   // percent of note-ons (of several channels)
    int keys;         // distinct note numbers
};

// Few times and keys make many ties, which is where the two orders differ.
const Case kCases[] = {
    {20, 4, 80, 3},     // below the size at which the block builds its time index
    {300, 30, 60, 5},   // big enough for the index
    {300, 2, 100, 2},   // nearly all ties
    {200, 1000, 50, 12},
};

void FillOrderEvnt(CArticWrkEvnt* e, const Case& c, std::mt19937& rnd)
{
    e->SetTime(static_cast<std::int64_t>(rnd() % static_cast<unsigned>(c.times)) * 10, 0);
    const bool note = rnd() % 100 < c.notes;
    e->SetStatus(static_cast<std::uint8_t>((note ? 0x90 : (rnd() % 2 ? 0xB0 : 0x80)) | rnd() % 3));
    e->SetPost1(static_cast<std::uint8_t>(60 + rnd() % static_cast<unsigned>(c.keys)));
}

} // namespace

// The block's Sort (plain walk from the tail, or its time index on a big block) against the plain
// insertion walk.
TEST(CArticWrkOrder, BlockSortMatchesThePlainWalk)
{
    for (const Case& c : kCases) {
        for (unsigned seed = 1; seed <= 3; ++seed) {
            SCOPED_TRACE(testing::Message() << c.events << " events, " << c.times << " times, seed " << seed);
            std::mt19937 rnd(seed);
            WrkModelBuilder b;
            CArticWrkBlk* blk = WrkModelBuilder::Blk(b.AddTrk(1));
            Order expected;
            for (int i = 0; i < c.events; ++i) {
                auto* e = new CArticWrkEvnt(blk, static_cast<std::uint32_t>(i + 1));
                FillOrderEvnt(e, c, rnd);
                ASSERT_NE(blk->Sort(e, 0), nullptr);
                PlainSortInsert(expected, e);
            }
            EXPECT_EQ(OrderItems(*blk->GetEvntList()), expected);
        }
    }
}

// SortByTime event by event, over a whole list, and the block's merge of its time-ordered list
// into a time-ordered list, against the plain insertion walk.
TEST(CArticWrkOrder, TimeOrderPathsMatchThePlainWalk)
{
    for (const Case& c : kCases) {
        for (unsigned seed = 1; seed <= 3; ++seed) {
            SCOPED_TRACE(testing::Message() << c.events << " events, " << c.times << " times, seed " << seed);
            std::mt19937 rnd(seed);
            std::vector<std::unique_ptr<CArticWrkEvnt>> loose;
            OrderEvntList one, arrival;
            Order expected;
            for (int i = 0; i < c.events; ++i) {
                loose.push_back(std::make_unique<CArticWrkEvnt>());
                CArticWrkEvnt* e = loose.back().get();
                FillOrderEvnt(e, c, rnd);
                ASSERT_NE(CArticWrkPrim::SortByTime(&one, e), nullptr);
                arrival.AddTail(e);
                PlainTimeInsert(expected, e);
            }
            EXPECT_EQ(OrderItems(one), expected);
            ASSERT_EQ(CArticWrkPrim::SortByTime(&arrival), 0);
            EXPECT_EQ(OrderItems(arrival), expected);

            // A block in time order merged into the list just built.
            WrkModelBuilder b;
            CArticWrkBlk* blk = WrkModelBuilder::Blk(b.AddTrk(1));
            for (int i = 0; i < c.events / 2; ++i) {
                auto* e = new CArticWrkEvnt(blk, static_cast<std::uint32_t>(i + 1));
                FillOrderEvnt(e, c, rnd);
                blk->Sort(e, 0);
            }
            for (const CArticWrkEvnt* e : *blk->GetEvntList()) PlainTimeInsert(expected, e);
            ASSERT_EQ(blk->MakeWrkEvntList(&one, 0), 0);
            EXPECT_EQ(OrderItems(one), expected);
        }
    }
}
