/*
 * Checks the expression event by itself and in small hand-built models: its one-time error report,
 * what assignment copies, the blocks it reaches and creates through its part assignment,
 * re-linking to another model, and its positions in the expression tree. The block tests share one
 * path: a CArticPasnData is put in a CArticPasn, filled with a block and handed to the event with
 * SetPasnData, after which the event's lookups go through it. The error test depends on global
 * state, the class registry and the event known to CArticWrkUtil, so its fixture sets that up and
 * puts it back.
 */
#include "expr/CArticExpEvnt.h"
#include "expr/ArticExpRegistry.h"

#include "expr/CArticExp.h"
#include "expr/CArticExpBlk.h"
#include "expr/CArticExpTrk.h"
#include "testing/WrkModelBuilder.h"
#include "work/CArticPasn.h"

#include "edit/CArticWrkUtil.h"
#include "base/Texts.h"
#include "work/CArticErr.h"
#include "work/CArticErrDlg.h"

#include <gtest/gtest.h>

namespace {

// The event alone: no class registry writes its expression line.
class CArticExpEvntTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CArticErr::Clear();
        // SetRegistry hands back the registry it replaces, which TearDown needs to restore. With
        // an empty one a report counts as one message, without the extra expression line.
        registry_ = expr::SetRegistry({});
    }
    void TearDown() override
    {
        expr::SetRegistry(registry_);
        // The event set by the test was a local and is gone by now, so CArticWrkUtil must not keep
        // pointing at it.
        CArticWrkUtil::SetExpEvnt(nullptr);
        CArticErr::Delete();
    }
    expr::Registry registry_;
};

} // namespace

TEST_F(CArticExpEvntTest, ReportsOnceUntilItsErrorKindIsReset)
{
    CArticExpEvnt evnt(nullptr, 12);
    EXPECT_EQ(evnt.GetErrKind(), 0);
    EXPECT_EQ(evnt.GetClassName(), "CArticExpEvnt");

    CArticWrkUtil::SetExpEvnt(&evnt);
    // Deleting null fails, and the failure is reported through the event registered above, which
    // moves its error kind from 0 to 3.
    CArticWrkUtil::DelEvnt(nullptr);
    EXPECT_EQ(evnt.GetErrKind(), 3);
    ASSERT_EQ(CArticErr::GetMsgCount(), 1);
    qv::ByteString text, cls, func, detail;
    CArticErr::Get(text, cls, func, detail);
    EXPECT_EQ(text, qv::txt::kWrkUtilDelEvntMsg);
    EXPECT_EQ(cls, "CArticExpEvnt");
    EXPECT_EQ(func, "CArticWrkUtil::DelEvnt");
    EXPECT_EQ(detail, "");
    EXPECT_EQ(CArticErr::IsError(), 1);
    // The dialog gets the stage title, one CR and the formatted record, as an error (type 16).
    qv::ByteString formatted;
    CArticErr::Get(formatted);
    ASSERT_NE(CArticErr::GetErrDlg(), nullptr);
    EXPECT_EQ(CArticErr::GetErrDlg()->GetAllMsg(), qv::txt::kWrkUtilEditStage2Title + qv::ByteString("\r") + formatted);
    EXPECT_EQ(CArticErr::GetErrDlg()->GetType(), 0x10u);

    // The kind is still 3, so this second report is dropped and the count stays at 1.
    evnt.DispErrMsg("title", "again", "f", "");
    EXPECT_EQ(CArticErr::GetMsgCount(), 1);

    // Kind 0 arms the event again: the next report is taken, the count goes to 2 and the kind
    // returns to 3.
    evnt.SetErrKind(0);
    evnt.DispErrMsg("title", "after reset", "f", "d");
    EXPECT_EQ(CArticErr::GetMsgCount(), 2);
    EXPECT_EQ(evnt.GetErrKind(), 3);
}

TEST(CArticExpEvnt, CopyTakesTypeTgNeedAndPartDataOnly)
{
    CArticExpEvnt src(nullptr, 5);
    src.SetEvntType(2);
    src.SetTgNeed(2);
    src.SetErrKind(3);
    src.SetError(1);
    CArticExpEvnt dst(nullptr, 9);
    dst = src;
    EXPECT_EQ(dst.GetEvntType(), 2);
    EXPECT_EQ(dst.GetTgNeed(), 2);
    // The number stays 9 rather than 5, and the error kind 3 and error 1 stay with the source.
    EXPECT_EQ(dst.GetEvntNo(), 9u);
    EXPECT_EQ(dst.GetErrKind(), 0);
    EXPECT_EQ(dst.GetError(), 0);
    // A new event starts with 1, so the 2 read above can only come from the copy.
    EXPECT_EQ(CArticExpEvnt().GetTgNeed(), 1);
}

TEST(CArticExpEvnt, PartAssignmentLookupsAndNewPartBlocks)
{
    qvtest::WrkModelBuilder b;
    CArticWrkBlk* base = b.AddTrk(1)->Get(0);
    CArticPasn pasn(nullptr);
    auto* data = new CArticPasnData(&pasn);
    data->AddTail(base);
    pasn.AddTail(data);

    CArticExpEvnt e(nullptr, 1);
    EXPECT_EQ(e.GetMidWrkBlk(0), nullptr);  // no part-assignment data
    EXPECT_EQ(e.GetMidCommonWrkBlk(0), nullptr);
    EXPECT_EQ(e.GetMidWrk(), nullptr);
    e.SetPasnData(data);
    EXPECT_EQ(e.GetMidWrkBlk(0), base);
    EXPECT_EQ(e.GetMidWrkBlk(5), nullptr);
    EXPECT_EQ(e.GetMidWrk(), &b.Wrk());
    EXPECT_EQ(e.GetWrk(), nullptr);  // no block

    // New part blocks come on new tracks: any number but 10, or number 10 for block types 1-5.
    CArticWrkBlk* layer = e.NewMidWrkBlk(1, 0, base);
    ASSERT_NE(layer, nullptr);
    // Track 1 is taken by the base block, so block type 0 gets number 2; the shared block below
    // has type 1 and gets number 10.
    EXPECT_EQ(layer->GetOwner()->GetTrkNo(), 2u);
    EXPECT_EQ(data->Get(1u), layer);
    CArticWrkBlk* shared = e.NewMidCommonWrkBlk(0, 1, base);
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(shared->GetOwner()->GetTrkNo(), 10u);
    EXPECT_EQ(e.GetMidCommonWrkBlk(0), shared);
    // Entering a block adds to the common list at index 0 and does not replace the shared block,
    // hence two entries.
    e.EntryMidCommonWrkBlk(0, layer);
    EXPECT_EQ(pasn.GetCommon()->GetWrkBlkList(0)->GetCount(), 2);

    // Tracks 1, 2 and 10 exist already, so this leaves no number from 1 to 15 free.
    for (std::uint32_t no = 3; no < 16; ++no)
        if (no != 10) b.AddTrk(no);
    // Counted after the filling, so that the failing calls below are seen to leave no half-made
    // track behind.
    const int tracks = b.Wrk().GetCount();
    EXPECT_EQ(e.NewMidWrkBlk(2, 0, base), nullptr);
    EXPECT_EQ(e.NewMidCommonWrkBlk(1, 3, base), nullptr);
    EXPECT_EQ(e.NewMidWrkBlk(2, 0, nullptr), nullptr);
    EXPECT_EQ(b.Wrk().GetCount(), tracks);
    EXPECT_EQ(data->Get(2u), nullptr);
    EXPECT_EQ(pasn.GetCommon()->Get(1u), nullptr);
}

TEST(CArticExpEvnt, ReLinkWrkBlkFollowsTrackAndBlockNumbers)
{
    qvtest::WrkModelBuilder from;
    CArticWrkTrk* trk = from.AddTrk(2);
    CArticWrkBlk* blk1 = from.AddBlk(trk);
    qvtest::WrkModelBuilder to;
    CArticWrkTrk* moved = to.AddTrk(5);
    // The track now has number 5 but was number 2, and re-linking from track 2 has to find it by
    // that original number.
    moved->SetOrigTrkNo(2);
    to.AddBlk(moved);
    qvtest::WrkModelBuilder lacking;
    lacking.AddTrk(2);  // block 0 only

    CArticPasn pasn(nullptr);
    auto* data = new CArticPasnData(&pasn);
    data->AddTail(blk1);
    pasn.AddTail(data);
    CArticExpEvnt e(nullptr, 1);
    EXPECT_EQ(e.ReLinkWrkBlk(&to.Wrk()), 1);  // no data
    e.SetPasnData(data);
    EXPECT_EQ(e.ReLinkWrkBlk(nullptr), 1);
    EXPECT_EQ(e.ReLinkWrkBlk(&from.Wrk()), 0);
    EXPECT_EQ(e.GetMidWrkBlk(0), blk1);
    // Track 2 exists here but has no block 1. The failure leaves the old block in place instead of
    // clearing it.
    EXPECT_EQ(e.ReLinkWrkBlk(&lacking.Wrk()), 1);
    EXPECT_EQ(e.GetMidWrkBlk(0), blk1);
    EXPECT_EQ(e.ReLinkWrkBlk(&to.Wrk()), 0);
    EXPECT_EQ(e.GetMidWrkBlk(0), moved->Get(1));
    EXPECT_EQ(e.ReLinkWrkEvntList(&to.Wrk()) + e.ReLinkWrkEvntList2(&to.Wrk()), 0);

    // A block without its track's model cannot be re-linked.
    CArticWrkBlk loose(nullptr, 0);
    data->Set(0, &loose);
    EXPECT_EQ(e.ReLinkWrkBlk(&to.Wrk()), 1);
}

TEST(CArticExpEvnt, PositionsOfTheEventItsBlockAndTrack)
{
    CArticExp exp;
    auto* trk = new CArticExpTrk(&exp, 1, 0, 0);
    // An empty track goes in first, so the tail position differs from the head and a wrong track
    // position would show.
    exp.AddTail(new CArticExpTrk(&exp, 0, 0, 0));
    exp.AddTail(trk);
    auto* blk = new CArticExpBlk(trk, 0);
    trk->AddTail(blk);
    auto* e = new CArticExpEvnt(blk, 3);
    blk->AddTail(e);
    qv::Position t = nullptr, bl = nullptr, ev = nullptr;
    e->GetPos(&t, &bl, &ev);
    EXPECT_EQ(t, exp.GetTailPos());
    EXPECT_EQ(bl, trk->GetHeadPos());
    EXPECT_EQ(ev, blk->GetHeadPos());

    CArticExpEvnt alone(nullptr, 4);
    alone.SetPosEvnt(ev);
    qv::Position keep = exp.GetHeadPos();
    qv::Position keepBlk = keep;
    alone.GetPos(&keep, &keepBlk, &ev);
    EXPECT_EQ(keep, exp.GetHeadPos());  // no block, no track: left alone
    EXPECT_EQ(keepBlk, exp.GetHeadPos());

    // Deleting a registered event takes it out of the tree's array.
    blk->Remove(e, nullptr);
    delete e;
    // Slot 3 is cleared, so a lookup by number cannot return the freed event.
    EXPECT_EQ(exp.GetEvntInEvntPosArray(3), nullptr);
    EXPECT_EQ(exp.GetEvntPosArray()->GetAt(3), nullptr);
}
