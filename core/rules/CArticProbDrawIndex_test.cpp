#include "rules/CArticProbDrawIndex.h"

#include "rules/CArticProbTotals.h"
#include "testing/WrkModelBuilder.h"
#include "work/CArticWrkEvnt.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

struct Seen {
    std::uint32_t blk;
    std::uint32_t notesBefore;
    std::uint32_t evntsBefore;
    const CArticWrkEvnt* evnt;
    bool operator==(const Seen&) const = default;
};

std::vector<Seen> PicksOf(const CArticProbDrawIndex& index, std::uint32_t setNo)
{
    std::vector<Seen> out;
    for (const CArticProbDrawIndex::Pick& p : index.Picks(setNo))
        out.push_back({p.blk, p.notesBefore, p.evntsBefore, p.evnt});
    return out;
}

} // namespace

// The walk as the draw sees it: every track (selected or not, with or without blocks), every
// block with its note-on and event counts, and per kept set number the note-ons whose cell is
// not 0 with their places; set numbers not asked for, or too large, are not kept.
TEST(CArticProbDrawIndex, KeepsTheWalkAndTheNonZeroCells)
{
    qvtest::WrkModelBuilder model;
    CArticWrkTrk* trk1 = model.AddTrk(1, 1, 0);
    CArticWrkTrk* trk2 = model.AddTrk(2, 0, 1);
    CArticWrkBlk* a = qvtest::WrkModelBuilder::Blk(trk1);
    CArticWrkBlk* b = model.AddBlk(trk1);
    CArticWrkBlk* c = qvtest::WrkModelBuilder::Blk(trk2);
    CArticWrkEvnt* a0 = model.Note(a, 0, 60, 100);
    model.Cc(a, 10, 11, 90);
    CArticWrkEvnt* a1 = model.Note(a, 20, 62, 100);
    CArticWrkEvnt* a2 = model.Note(a, 30, 64, 100);
    CArticWrkEvnt* b0 = model.Note(b, 0, 60, 100);
    model.Pb(c, 0, 100);
    CArticWrkEvnt* c0 = model.Note(c, 5, 60, 100);
    a0->SetProb(3, 0.5);
    a1->SetProb(3, 1.0);
    a1->SetProb(3, 0.0);  // held at 0
    a2->SetProb(3, -2.0);
    a2->SetProb(4, 1.0);
    b0->SetProb(4, 0.25);
    c0->SetProb(3, 0.125);
    a0->SetProb(9, 1.0);  // not asked for

    CArticProbDrawIndex index;
    index.Reset({3, 4, 70000});
    CArticProbTotals totals;
    totals.Build(&model.Wrk(), &index);

    EXPECT_TRUE(index.Holds(3));
    EXPECT_TRUE(index.Holds(4));
    EXPECT_FALSE(index.Holds(9));
    EXPECT_FALSE(index.Holds(70000));
    // The conductor track 0 comes first with the measure block.
    ASSERT_EQ(index.Trks().size(), 3u);
    EXPECT_EQ(index.Trks()[1].selected, true);
    EXPECT_EQ(index.Trks()[2].selected, false);
    const CArticProbDrawIndex::Trk& t1 = index.Trks()[1];
    ASSERT_EQ(t1.end - t1.first, 2u);
    const auto& blks = index.Blks();
    EXPECT_EQ(blks[t1.first].blk, a);
    EXPECT_EQ(blks[t1.first].notes, 3u);
    EXPECT_EQ(blks[t1.first].evnts, 4u);
    EXPECT_EQ(blks[t1.first + 1].blk, b);
    const std::uint32_t ci = index.Trks()[2].first;
    EXPECT_EQ(blks[ci].blk, c);
    EXPECT_EQ(blks[ci].evnts, 2u);
    EXPECT_EQ(PicksOf(index, 3), (std::vector<Seen>{{t1.first, 0, 0, a0}, {t1.first, 2, 3, a2}, {ci, 0, 1, c0}}));
    EXPECT_EQ(PicksOf(index, 4), (std::vector<Seen>{{t1.first, 2, 3, a2}, {t1.first + 1, 0, 0, b0}}));

    // A new Reset starts over.
    index.Reset({});
    EXPECT_FALSE(index.Holds(3));
    EXPECT_TRUE(index.Trks().empty());
}
