// Note creation, deletion and the target-list base with the legato by gate times, on a model
// whose expression block is assigned to the block it edits.
#include "expr/CArticExpArray.h"
#include "expr/CArticExpCre.h"
#include "expr/CArticExpDel.h"

#include "edit/CArticWrkUtil.h"

#include "base/Texts.h"
#include "testing/ExpStageTestFixture.h"
#include "testing/WrkModelBuilder.h"
#include "work/CArticErr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <vector>

namespace {

using qvtest::Events;
using qvtest::WrkModelBuilder;
using Targets = CArticExpArray::EvntList;

struct NoteAt {
    std::int64_t time, gate;
    std::uint8_t key, velo;
    std::int32_t create;
    bool operator==(const NoteAt&) const = default;
};

std::vector<NoteAt> FamilyNotes(const CArticWrkBlk* blk)
{
    std::vector<NoteAt> out;
    for (CArticWrkEvnt* e : Events(blk))
        if (e->GetStatus() == 0x90) out.push_back({e->GetTime(), e->GetGateTime(), e->GetPost1(), e->GetPost2(), e->GetCreate()});
    return out;
}

// Track 1 with notes at 100, 480 and 960; one expression block linked to its block.
class ExpFamilies : public qvtest::ExpStageTestFixture {
protected:
    void SetUp() override
    {
        ExpStageTestFixture::SetUp();
        n0 = m->Note(wblk, 100, 60, 200, 90);
        n1 = m->Note(wblk, 480, 62, 200, 91);
        n2 = m->Note(wblk, 960, 64, 200, 92);
    }

    CArticWrkEvnt* n0 = nullptr;
    CArticWrkEvnt* n1 = nullptr;
    CArticWrkEvnt* n2 = nullptr;
};

TEST_F(ExpFamilies, CreNoteAddsANoteAtEachTargetOffsetNeverBelowZero)
{
    Targets two = List({n0, n1});
    auto* cre = Add(new CArticExpCreNote(blk, 1, &two, 9, -240, 120, 67, 80));
    EXPECT_EQ(cre->ConvToWrk(), 0);
    EXPECT_EQ(FamilyNotes(wblk), (std::vector<NoteAt>{{0, 120, 67, 80, 1},
                                                 {100, 200, 60, 90, 0},
                                                 {240, 120, 67, 80, 1},
                                                 {480, 200, 62, 91, 0},
                                                 {960, 200, 64, 92, 0}}));
    // Dur 0 creates nothing and succeeds.
    Targets one = List({n2});
    auto* none = Add(new CArticExpCreNote(blk, 2, &one, 0, 10, 0, 70, 70));
    EXPECT_EQ(none->ConvToWrk(), 0);
    EXPECT_EQ(FamilyNotes(wblk).size(), 5u);
    // The start is a wrapping 32-bit sum: 960 + 2147483647 wraps below 0 and becomes 0.
    auto* wrap = Add(new CArticExpCreNote(blk, 3, &one, 0, 2147483647, 10, 71, 1));
    EXPECT_EQ(wrap->ConvToWrk(), 0);
    const std::vector<NoteAt> notes = FamilyNotes(wblk);
    EXPECT_NE(std::find(notes.begin(), notes.end(), NoteAt{0, 10, 71, 1, 1}), notes.end());
    EXPECT_EQ(CArticErr::GetMsgCount(), 0);
}

TEST_F(ExpFamilies, CreNoteFailsOnAMissingOrBadTargetAndReportsOnce)
{
    CArticWrkEvnt loose(nullptr, 77);  // in no block
    Targets bad = List({n0, &loose, n1});
    auto* cre = Add(new CArticExpCreNote(blk, 1, &bad, 0, 5, 10, 50, 50));
    EXPECT_EQ(cre->ConvToWrk(), 1);
    EXPECT_EQ(FamilyNotes(wblk).size(), 4u);  // the note of the first target stays, the third is not touched
    EXPECT_EQ(CArticErr::GetMsgCount(), 2);  // the report and the expression line
    EXPECT_NE(CArticErr::GetErrDlg()->GetAllMsg().find(qv::txt::kExpNoteEditMsg), qv::ByteString::npos);
    EXPECT_EQ(cre->ConvToWrk(), 1);
    EXPECT_EQ(CArticErr::GetMsgCount(), 2);
    auto* empty = Add(new CArticExpCreNote(blk, 2, nullptr, 0, 5, 10, 50, 50));
    EXPECT_EQ(empty->ConvToWrk(), 1);
    EXPECT_EQ(CArticErr::GetMsgCount(), 4);
    // Every other stage does nothing.
    EXPECT_EQ(empty->ConvToWrkCombine() + empty->ConvToWrk2() + empty->ConvToWrk3(), 0);
}

TEST_F(ExpFamilies, CreNoteStopsAtATargetDeletedBeforeTheStage)
{
    Targets both = List({n0, n1, n2});
    auto* cre = Add(new CArticExpCreNote(blk, 1, &both, 0, 5, 10, 50, 50));
    ASSERT_EQ(CArticWrkUtil::DelEvnt(n1), 0);  // freed: the expression must not read it
    EXPECT_EQ(cre->ConvToWrk(), 1);
    EXPECT_EQ(FamilyNotes(wblk).size(), 3u);  // n0, its created note and n2; n2 is not reached
    EXPECT_EQ(CArticErr::GetMsgCount(), 2);
}

TEST_F(ExpFamilies, CreNote2WritesIntoTheGeneratedTrack)
{
    struct Case {
        int extraTracks;
        std::uint8_t gen;
        int into;  // index of the part track written into (0 = track 1)
    };
    const Case cases[] = {{0, 0, 0}, {0, 5, 0}, {2, 0, 0}, {2, 1, 1}, {2, 5, 2}};
    for (const Case& c : cases) {
        WrkModelBuilder w;
        std::vector<CArticWrkTrk*> parts{w.AddTrk(1)};
        for (int i = 0; i < c.extraTracks; ++i) parts.push_back(w.AddTrk(2 + i));
        CArticWrkEvnt* target = w.Note(parts[0]->Get(0), 480, 60, 10);
        Targets one = List({target});
        CArticExpCreNote2 cre(nullptr, 1, &one, 0, 10, 20, 61, 62, c.gen);
        EXPECT_EQ(cre.ConvToWrk(), 0);
        for (int i = 0; i <= c.extraTracks; ++i) {
            const std::size_t want = (i == c.into) + (i == 0);
            EXPECT_EQ(FamilyNotes(parts[i]->Get(0)).size(), want) << "gen " << int(c.gen) << " track " << i;
        }
        EXPECT_EQ(FamilyNotes(parts[c.into]->Get(0)).back(), (NoteAt{490, 20, 61, 62, 1}));
    }
    // A generated track without blocks fails.
    WrkModelBuilder w;
    CArticWrkEvnt* target = w.Note(w.AddTrk(1)->Get(0), 0, 60, 10);
    w.Wrk().AddTail(new CArticWrkTrk(&w.Wrk(), 2, 0, 0));
    Targets one = List({target});
    CArticExpCreNote2 cre(nullptr, 1, &one, 0, 0, 20, 61, 62, 1);
    EXPECT_EQ(cre.ConvToWrk(), 1);
}

TEST_F(ExpFamilies, SlurDurSetsGatesToTheNextStartLessTheGap)
{
    struct Case {
        std::vector<std::int64_t> starts;
        std::int32_t gap;
        int result;
        std::vector<std::int64_t> gates;
    };
    const Case cases[] = {
        {{0, 480, 960}, 10, 0, {470, 470, 200}},
        {{0, 480, 960}, -20, 0, {500, 500, 200}},
        {{0, 0}, 10, 1, {200, 200}},          // equal starts
        {{0, 480, 480}, 10, 1, {470, 200, 200}},  // the first pair's gate stays set
        {{0, 480}, 480, 1, {200, 200}},       // no positive gate
        {{0}, 10, 0, {200}},                  // one note: nothing to do
    };
    for (const Case& c : cases) {
        CArticErr::Clear();
        WrkModelBuilder w;
        CArticWrkBlk* b = w.AddTrk(1)->Get(0);
        Targets list;
        for (std::size_t i = 0; i < c.starts.size(); ++i)
            list.AddTail(w.Note(b, c.starts[i], static_cast<std::uint8_t>(60 + i), 200));
        auto* t = new CArticExpTrk(exp.get(), 5, 0, 0);
        exp->AddTail(t);
        auto* eb = new CArticExpBlk(t, 0);
        t->AddTail(eb);
        eb->SetWrkBlk(b);
        auto* slur = new CArticExpArraySlurDur(eb, 100, &list, 3, c.gap);
        eb->AddTail(slur);
        eb->PasnExp(&pasn);
        EXPECT_EQ(slur->ConvToWrk(), c.result) << c.gap;
        std::vector<std::int64_t> gates;
        for (CArticWrkEvnt* e : list) gates.push_back(e->GetGateTime());
        EXPECT_EQ(gates, c.gates) << c.gap;
        if (c.result != 0) {
            EXPECT_NE(CArticErr::GetErrDlg()->GetAllMsg().find(qv::txt::kExpSlurMsg), qv::ByteString::npos);
        }
        exp->Remove(t, nullptr);
        delete t;
    }
    // A target that is not a note: the note check's report.
    CArticErr::Clear();
    Targets mixed = List({n0, m->Cc(wblk, 600, 7, 1)});
    auto* slur = Add(new CArticExpArraySlurDur(blk, 1, &mixed, 0, 0));
    EXPECT_EQ(slur->ConvToWrk(), 1);
    EXPECT_NE(CArticErr::GetErrDlg()->GetAllMsg().find(qv::txt::kExpNotAllNoteMsg), qv::ByteString::npos);
    // No part assignment: the general report.
    CArticExpArraySlurDur lone(nullptr, 2, &mixed, 0, 0);
    EXPECT_EQ(lone.ConvToWrk(), 1);
}

TEST_F(ExpFamilies, TargetListBaseCopiesReLinksAndTestsBlocks)
{
    CArticWrkBlk* other = m->AddBlk(trk1);
    CArticWrkEvnt* far = m->Note(other, 0, 50, 10);
    Targets same = List({n0, nullptr, n1});
    CArticExpArraySlur slur(blk, 1, &same, 7);
    EXPECT_EQ(slur.GetWrkEvntList()->GetCount(), 2);  // the null entry is not taken
    EXPECT_EQ(slur.IsSameWrkBlkType0(), 1);
    EXPECT_EQ(slur.IsSameWrkBlkType1(), 1);
    slur.GetWrkEvntList()->AddTail(far);
    EXPECT_EQ(slur.IsSameWrkBlkType0(), 0);
    EXPECT_EQ(slur.IsSameWrkBlkType1(), 0);
    Targets single = List({n0});
    CArticExpArraySlur one(blk, 2, &single, 0);
    EXPECT_EQ(one.IsSameWrkBlkType0(), 0);
    EXPECT_EQ(one.IsSameWrkBlkType1(), 0);
    // Copy assignment: values and targets, not the number or the error state.
    CArticExpArraySlurDur src(blk, 3, &same, 4, -5);
    src.SetError(5);
    CArticExpArraySlurDur copy(blk, 9);
    copy = src;
    EXPECT_EQ(copy.GetType(), 4);
    EXPECT_EQ(copy.GetGap(), -5);
    EXPECT_EQ(copy.GetEvntNo(), 9u);
    EXPECT_EQ(copy.GetError(), 0);
    EXPECT_EQ(Events(*copy.GetWrkEvntList()), (std::vector<CArticWrkEvnt*>{n0, n1}));
    // Re-linking points at the same numbers in another model and drops the unknown ones.
    WrkModelBuilder w;
    CArticWrkEvnt* twin = w.Note(w.AddTrk(1)->Get(0), 0, 60, 10);
    ASSERT_EQ(twin->GetEvntNo(), n0->GetEvntNo());
    EXPECT_EQ(copy.ReLinkWrkEvntList(&w.Wrk()), 0);
    EXPECT_EQ(Events(*copy.GetWrkEvntList()), (std::vector<CArticWrkEvnt*>{twin}));
    EXPECT_EQ(copy.ReLinkWrkEvntList(nullptr), 1);
    // GetWrkBlk: the block of the first target the assigned model holds.
    auto* held = Add(new CArticExpArraySlur(blk, 4, &same, 0));
    EXPECT_EQ(held->GetWrkBlk(), wblk);
}

TEST_F(ExpFamilies, DelRemovesRegisteredTargetsInStageTwo)
{
    Targets two = List({n0, n2});
    auto* del = Add(new CArticExpDel(blk, 1, &two));
    EXPECT_EQ(del->GetWrkBlk(), wblk);
    const std::uint32_t no0 = n0->GetEvntNo();
    EXPECT_EQ(del->ConvToWrk() + del->ConvToWrkCombine() + del->ConvToWrk3(), 0);
    EXPECT_EQ(del->ConvToWrk2(), 0);
    EXPECT_EQ(Events(wblk), (std::vector<CArticWrkEvnt*>{n1}));
    EXPECT_EQ(m->Wrk().GetEvntInEvntPosArray(no0, 1), nullptr);
    EXPECT_TRUE(del->GetWrkEvntList()->IsEmpty());  // no reference to a deleted event is kept
    EXPECT_EQ(CArticErr::GetMsgCount(), 0);
}

TEST_F(ExpFamilies, DelSkipsAfterAFailedStageOneAndReportsWhenNothingIsLeft)
{
    Targets one = List({n1});
    auto* failed = Add(new CArticExpDel(blk, 1, &one));
    failed->SetError(5);
    EXPECT_EQ(failed->ConvToWrk2(), 0);
    EXPECT_EQ(Events(wblk).size(), 3u);
    // Two deletions of one target: the second finds it gone and reports, touching nothing.
    auto* first = Add(new CArticExpDel(blk, 2, &one));
    auto* second = Add(new CArticExpDel(blk, 3, &one));
    EXPECT_EQ(first->ConvToWrk2(), 0);
    EXPECT_EQ(second->GetWrkBlk(), nullptr);
    EXPECT_EQ(second->ConvToWrk2(), 1);
    EXPECT_EQ(CArticErr::GetMsgCount(), 2);
    const qv::ByteString shown = CArticErr::GetErrDlg()->GetAllMsg();
    EXPECT_EQ(shown.rfind(qv::txt::kWrkUtilEditStage2Title, 0), 0u);
    EXPECT_NE(shown.find(qv::txt::kExpDelMsg), qv::ByteString::npos);
    // Without a part assignment: 1 and no report.
    CArticExpDel lone(nullptr, 4, &one);
    EXPECT_EQ(lone.ConvToWrk2(), 1);
    EXPECT_EQ(CArticErr::GetMsgCount(), 2);
}

} // namespace

// Two deletions share a target; between them a creation makes a note. Where the new note takes
// the freed target's address (the allocator may hand it out again), the second deletion's
// entry names the new note: it is not the event the list was given and stays.
TEST_F(ExpFamilies, DelNeverRemovesAnEventMadeLaterAtAFreedTargetsAddress)
{
    Targets shared = List({n0, n1});
    auto* first = Add(new CArticExpDel(blk, 1, &shared));
    auto* second = Add(new CArticExpDel(blk, 2, &shared));
    Targets one = List({n2});
    auto* cre = Add(new CArticExpCreNote(blk, 3, &one, 0, 100, 50, 70, 70));
    EXPECT_EQ(first->ConvToWrk2(), 0);
    EXPECT_EQ(cre->ConvToWrk(), 0);
    const std::vector<CArticWrkEvnt*> left = Events(wblk);
    ASSERT_EQ(left.size(), 2u);
    CArticWrkEvnt* made = left[0]->GetCreate() ? left[0] : left[1];
    ASSERT_EQ(made->GetCreate(), 1);

    // The freed n0's entry now holds the address the new note took.
    second->GetWrkEvntList()->SetAt(second->GetWrkEvntList()->GetHeadPosition(), made);
    EXPECT_EQ(second->ConvToWrk2(), 1);  // nothing it was given is left
    EXPECT_EQ(Events(wblk), left);
}
