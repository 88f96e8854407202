/*
 * Checks a track through its public calls: how blocks get numbers, how an index differs from a
 * number, and what the track reports and copies from its blocks. Blocks go into a track and tracks
 * into a model as raw pointers, and the tests delete only what they have unlinked themselves. The
 * fixture resets the shared error state around its tests. Copy tests put the target track into its
 * model before copying, so that the copied events can be found there by number.
 */
#include "work/CArticWrkTrk.h"

#include "testing/GetFormsCheck.h"
#include "testing/WrkTestModel.h"
#include "work/CArticErr.h"
#include "work/CArticWrk.h"
#include "work/CArticWrkBlk.h"
#include "work/CArticWrkEvnt.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<std::uint32_t> BlkNos(const CArticWrkTrk& trk)
{
    std::vector<std::uint32_t> out;
    // GetNext returns the block at p and moves p on; p is null after the tail, which ends the
    // loop. The numbers come out in list order, not sorted.
    for (qv::Position p = trk.GetHeadPos(); p;) out.push_back(trk.GetNext(p)->GetBlkNo());
    return out;
}

class CArticWrkTrkTest : public ::testing::Test {
protected:
    void SetUp() override { CArticErr::Clear(); }
    void TearDown() override { CArticErr::Delete(); }
};

} // namespace

TEST_F(CArticWrkTrkTest, NewBlkTakesTheLowestFreeNumberUpTo32)
{
    CArticWrk wrk;
    auto* trk = new CArticWrkTrk(&wrk, 2, 5, 0);
    wrk.AddTail(trk);
    // Leaves a gap at 2. NewBlk fills the gap but appends at the tail, so the list runs 0, 1, 3, 2
    // and then 4 to 31.
    for (std::uint32_t no : {0u, 1u, 3u}) trk->AddTail(new CArticWrkBlk(trk, no));
    CArticWrkBlk* blk = nullptr;
    EXPECT_EQ(trk->NewBlk(&blk), 1);
    EXPECT_EQ(blk->GetBlkNo(), 2u);
    EXPECT_EQ(blk->GetPosBlk(), trk->GetTailPos());
    while (trk->GetCount() < 32) ASSERT_NE(trk->NewBlk(), nullptr);
    // With 0 to 31 all taken the call returns 0 and also sets the caller's pointer to null,
    // replacing the block found earlier.
    EXPECT_EQ(trk->NewBlk(&blk), 0);
    EXPECT_EQ(blk, nullptr);
    EXPECT_EQ(BlkNos(*trk).back(), 31u);

    // The argument type picks the lookup: 3u is block number 3, which sits at list index 2.
    EXPECT_EQ(trk->Get(3u), trk->Get(2)); // by number and by list index
    EXPECT_EQ(trk->GetIndex(trk->Get(31u)), 31);
    CArticWrkBlk other(nullptr, 0);
    EXPECT_EQ(trk->GetIndex(&other), -1);
    EXPECT_EQ(trk->Remove(&other, nullptr), 0);
    CArticWrkBlk* third = trk->Get(2);
    // The position passed is that of index 1, not of the block at index 2, yet the block named by
    // the pointer is the one unlinked.
    EXPECT_EQ(trk->Remove(third, trk->GetPos(1)), 1);
    EXPECT_EQ(third->GetPosBlk(), nullptr);
    EXPECT_EQ(trk->GetCount(), 31);
    // Remove only unlinks, so the block is now the test's to delete.
    delete third;
}

TEST(CArticWrkGetForms, TakeAnIndexOrANumberOnly)
{
    static_assert(qvtest::TakesIndexOrNoOnly<CArticWrk, CArticWrkTrk>());
    static_assert(qvtest::TakesIndexOrNoOnly<CArticWrkTrk, CArticWrkBlk>());
    static_assert(qvtest::TakesIndexOrNoOnly<CArticWrkBlk, CArticWrkEvnt>());
    static_assert(qvtest::GetsInto<CArticWrk, std::uint32_t, CArticWrkTrk>);
    static_assert(qvtest::GetsInto<CArticWrkTrk, std::uint32_t, CArticWrkBlk>);
    // The forms forward: index and number name different blocks here.
    CArticWrk wrk;
    auto* trk = new CArticWrkTrk(&wrk, 2, 5, 0);
    wrk.AddTail(trk);
    // Index 0 holds number 4 and index 1 holds number 1, so a lookup of the wrong kind would give
    // another block or none.
    for (std::uint32_t no : {4u, 1u}) trk->AddTail(new CArticWrkBlk(trk, no));
    EXPECT_EQ(trk->Get(1), trk->ByIndex(1));
    EXPECT_EQ(trk->Get(1)->GetBlkNo(), 1u);
    EXPECT_EQ(trk->Get(1u), trk->ByNo(1));
    EXPECT_EQ(trk->Get(4u)->GetBlkNo(), 4u);
    // As an index, 4 is past the two entries and gives null, though number 4 exists.
    EXPECT_EQ(trk->Get(4), nullptr);
    EXPECT_EQ(wrk.Get(2u), trk);
    EXPECT_EQ(wrk.Get(2), nullptr);
}

TEST_F(CArticWrkTrkTest, TimesCountsAndNotesOverTheBlocks)
{
    WrkTestModel m;
    // Without events the start is the largest time and the end is 0, so a caller must not take
    // them for a real range.
    EXPECT_EQ(m.trk1->GetStartTime(), INT64_MAX);
    EXPECT_EQ(m.trk1->GetEndTime(), 0);
    EXPECT_EQ(m.trk1->HaveNote(), 0);
    m.Sorted(0xB0, 300, 7, 1);
    CArticWrkBlk* second = m.trk1->NewBlk();
    auto* note = new CArticWrkEvnt(second, 50);
    note->SetStatus(0x90);
    note->SetTime(100, 0);
    note->SetGateTime(1000);
    second->Sort(note, 1);
    EXPECT_EQ(m.trk1->GetStartTime(), 100);
    // The end counts the gate time: 100 + 1000 = 1100, later than the control change at 300.
    EXPECT_EQ(m.trk1->GetEndTime(), 1100);
    EXPECT_EQ(m.trk1->GetEvntNum(), 2);
    EXPECT_EQ(m.trk1->HaveNote(), 1);

    CArticWrkTrk::EvntList list;
    EXPECT_EQ(m.trk1->MakeWrkEvntList(&list, 0), 0);
    // The list is in time order across blocks: the note at 100 from the second block comes before
    // the event at 300.
    EXPECT_EQ(list.GetHead(), note);
    EXPECT_EQ(m.trk1->MakeWrkEvntList(nullptr, 0), 1);
    CArticWrkTrk empty(&m.wrk, 5, 0, 0);
    // A track without blocks reports failure, just as a null list does.
    EXPECT_EQ(empty.MakeWrkEvntList(&list, 0), 1);
}

TEST_F(CArticWrkTrkTest, TrackLineOfTheWorkDataText)
{
    struct Case {
        std::uint32_t no, ch, port;
        const char* line;
    };
    // Channels are printed one higher than stored (9 gives ch10), ports as stored. The values
    // 0xFFFFFFFE and 0xFFFFFFFF leave the channel out, and 0xFFFFFFFF leaves the port out.
    const Case cases[] = {
        {0, 0xFFFFFFFE, 0xFFFFFFFF, "TRK:0"},
        {3, 9, 1, "TRK:3, ch10, port1"},
        {4, 0xFFFFFFFF, 0, "TRK:4, port0"},
        {5, 15, 0xFFFFFFFF, "TRK:5, ch16"},
    };
    for (const Case& c : cases) {
        CArticWrkTrk trk(nullptr, c.no, c.ch, c.port);
        qv::StringList out;
        EXPECT_EQ(trk.GetStrList(out, 0x7FFFFFFF, 0), 0);
        ASSERT_EQ(out.GetCount(), 1);
        EXPECT_EQ(out.GetHead(), c.line);
    }
    CArticWrkTrk trk(nullptr, 0, 0xFFFFFFFE, 0xFFFFFFFF);
    trk.NewBlk();
    qv::StringList out;
    EXPECT_EQ(trk.GetStrList(out, 0x7FFFFFFF, 0), 0);
    EXPECT_EQ(std::vector<qv::ByteString>(out.begin(), out.end()), (std::vector<qv::ByteString>{"TRK:0", "BLK:0"}));
}

TEST_F(CArticWrkTrkTest, CopiesTakeAttributesBlocksAndTheMeasureBlock)
{
    WrkTestModel src;
    src.trk0->SetTrkName("Conductor");
    src.trk1->SetSelTrk(1);
    src.trk1->SetTrkAttr(7);
    src.trk1->SetOrgTrkID(11);
    src.trk1->SetOrgBlkID(12);
    src.trk1->SetSeqTrkNo(3);
    src.trk1->SetCh(9);
    src.trk1->SetPort(2);
    src.Meta(src.meas, 0x58, 0, {3, 2, 24, 8});
    CArticWrkEvnt* note = src.Sorted(0x90, 480, 60, 100);

    CArticWrk dst;
    auto* t0 = new CArticWrkTrk(&dst, 0, 0, 0);
    dst.AddTail(t0);
    *t0 = *src.trk0;
    EXPECT_EQ(t0->GetTrkName(), "Conductor");
    EXPECT_EQ(t0->GetCh(), 0xFFFFFFFEu);
    ASSERT_EQ(t0->GetCount(), 1);
    // The target model had no measure block; copying track 0 made the copied block its measure
    // block.
    EXPECT_EQ(dst.GetMeasBlk(), t0->Get(0));

    auto* t1 = new CArticWrkTrk(&dst, 1, 0, 0);
    dst.AddTail(t1);
    t1->CopyForCore(*src.trk1);
    EXPECT_EQ(t1->GetTrkNo(), 1u);
    EXPECT_EQ(t1->GetCh(), 9u);
    EXPECT_EQ(t1->GetOrigCh(), 0u);
    EXPECT_EQ(t1->GetPort(), 2u);
    EXPECT_EQ(t1->GetSelTrk(), 1);
    EXPECT_EQ(t1->GetTrkAttr(), 7);
    EXPECT_EQ(t1->GetOrgTrkID(), 11u);
    EXPECT_EQ(t1->GetOrgBlkID(), 12u);
    EXPECT_EQ(t1->GetSeqTrkNo(), 3);
    ASSERT_EQ(t1->GetEvntNum(), 1);
    CArticWrkEvnt* copy = t1->Get(0)->Get(0);
    // The core copy links back to the source event, while the lookup by number below must give the
    // copy itself.
    EXPECT_EQ(copy->GetProcWrkEvnt(), note);
    CArticWrkEvnt* registered = nullptr;
    EXPECT_EQ(dst.GetEvntInEvntPosArray(copy->GetEvntNo(), &registered), 1);
    EXPECT_EQ(registered, copy);

    // Copying a second track 0 does not replace the measure block.
    auto* again = new CArticWrkTrk(&dst, 0, 0, 0);
    dst.AddTail(again);
    again->CopyTrkByNewEvntNo(src.trk0, 0);
    EXPECT_EQ(dst.GetMeasBlk(), t0->Get(0));

    // Clearing the track of the measure block leaves no dangling measure block behind.
    t0->Clear();
    EXPECT_EQ(dst.GetMeasBlk(), nullptr);
}
