#include "work/CArticWrkBlk.h"

#include "edit/CArticWrkUtil.h"
#include "work/CArticErr.h"
#include "work/CArticPos.h"
#include "work/CArticProcView.h"
#include "work/CArticWrk.h"
#include "work/CArticWrkCond.h"
#include "work/CArticWrkEvnt.h"
#include "work/CArticWrkTrk.h"
#include "work/WrkTestModel.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Model = WrkTestModel;

std::vector<CArticWrkEvnt*> Events(const CArticWrkBlk& blk)
{
    return BlkEvents(blk);
}

// Every event's PosEvnt is its own node and its registration resolves to it.
void ExpectPositionsCurrent(CArticWrk& wrk, const CArticWrkBlk& blk)
{
    for (qv::Position p = blk.GetHeadPos(); p;) {
        qv::Position node = p;
        CArticWrkEvnt* e = blk.GetNext(p);
        EXPECT_EQ(e->GetPosEvnt(), node);
        CArticWrkEvnt* found = nullptr;
        EXPECT_EQ(wrk.GetEvntInEvntPosArray(e->GetEvntNo(), &found), 1);
        EXPECT_EQ(found, e);
    }
}

class RecordingView : public CArticProcView {
public:
    explicit RecordingView(const CArticWrkBlk* watched) : watched_(watched) {}
    void StepProgress(int step) override
    {
        EXPECT_EQ(step, 0);
        counts.push_back(watched_->GetCount());
    }
    std::vector<int> counts;

private:
    const CArticWrkBlk* watched_;
};

class CArticWrkBlkTest : public ::testing::Test {
protected:
    void SetUp() override { CArticErr::Clear(); }
    void TearDown() override
    {
        CArticProcView::SetCurrent(nullptr);
        CArticErr::Delete();
    }
};

} // namespace

TEST_F(CArticWrkBlkTest, SortOrdersSameTickNotesByKeyAndPutsOtherEventsAfterThem)
{
    Model m;
    CArticWrkEvnt* late = m.Sorted(0x90, 960, 50);
    CArticWrkEvnt* n64 = m.Sorted(0x90, 480, 64);
    CArticWrkEvnt* n60 = m.Sorted(0x90, 480, 60);
    CArticWrkEvnt* n67 = m.Sorted(0x90, 480, 67);
    CArticWrkEvnt* cc = m.Sorted(0xB0, 480, 7, 100);
    CArticWrkEvnt* n62 = m.Sorted(0x90, 480, 62); // stops at the control change
    CArticWrkEvnt* second62 = m.Sorted(0x90, 480, 62); // equal key: insertion order
    CArticWrkEvnt* first = m.Sorted(0xB0, 0, 10, 64);

    EXPECT_EQ(Events(*m.blk), (std::vector<CArticWrkEvnt*>{first, n60, n64, n67, cc, n62, second62, late}));
    ExpectPositionsCurrent(m.wrk, *m.blk);
}

TEST_F(CArticWrkBlkTest, SortBeforeMoveAndRelinkingKeepPositionsCurrent)
{
    Model m;
    CArticWrkEvnt* a = m.Sorted(0xB0, 0, 1);
    CArticWrkEvnt* b = m.Sorted(0xB0, 480, 2);
    CArticWrkEvnt* c = m.Sorted(0xB0, 480, 3);
    CArticWrkEvnt* d = m.Sorted(0xB0, 960, 4);

    CArticWrkEvnt* s = m.Make(m.blk, 0xB0, 480, 5);
    m.blk->SortBefore(s, 1);
    EXPECT_EQ(Events(*m.blk), (std::vector<CArticWrkEvnt*>{a, s, b, c, d}));

    // Unchanged time: the first of the same-time events goes after the others.
    EXPECT_NE(m.blk->Move(s), nullptr);
    EXPECT_EQ(Events(*m.blk), (std::vector<CArticWrkEvnt*>{a, b, c, s, d}));

    // A time change and a move to the head.
    d->SetTime(-5, 0);
    m.blk->Move(d);
    EXPECT_EQ(Events(*m.blk), (std::vector<CArticWrkEvnt*>{d, a, b, c, s}));

    m.blk->MoveAfter(m.blk->Find(s), a, 1);
    m.blk->MoveBefore(m.blk->GetHeadPos(), c, 1);
    m.blk->MoveAfter(b->GetPosEvnt(), b, 1); // onto itself: stays
    EXPECT_EQ(Events(*m.blk), (std::vector<CArticWrkEvnt*>{c, d, b, s, a}));
    ExpectPositionsCurrent(m.wrk, *m.blk);

    // Unlinking leaves the event alive and without a list position.
    EXPECT_EQ(m.blk->Remove(b, nullptr), 1);
    EXPECT_EQ(b->GetPosEvnt(), nullptr);
    EXPECT_EQ(m.blk->Remove(b, nullptr), 0);
    EXPECT_EQ(m.blk->Move(b), nullptr);
    m.blk->AddHead(b, 0);
    m.wrk.ResetEvntPos(b);
    ExpectPositionsCurrent(m.wrk, *m.blk);
}

TEST_F(CArticWrkBlkTest, AscendingInsertionOfManyEventsStaysCheap)
{
    Model m;
    constexpr int kCount = 60000;
    for (int i = 0; i < kCount; ++i) m.Sorted(i % 3 ? 0x90 : 0xB0, static_cast<std::int64_t>(i / 3) * 10, 60);
    ASSERT_EQ(m.blk->GetCount(), kCount);
    std::int64_t prev = -1;
    for (CArticWrkEvnt* e : Events(*m.blk)) {
        EXPECT_LE(prev, e->GetTime());
        prev = e->GetTime();
    }
    EXPECT_EQ(m.blk->GetStartTime(), 0);
    EXPECT_EQ(m.blk->GetEndTime(), (kCount - 1) / 3 * 10);
}

TEST_F(CArticWrkBlkTest, ListAccessAndTimesOfEmptyAndFilledBlocks)
{
    Model m;
    EXPECT_EQ(m.blk->GetStartTime(), INT64_MAX);
    EXPECT_EQ(m.blk->GetEndTime(), 0);
    EXPECT_EQ(m.blk->HaveNote(), 0);

    CArticWrkEvnt* a = m.Sorted(0x91, 100, 60); // channel nibble set: not a note for HaveNote
    EXPECT_EQ(m.blk->HaveNote(), 0);
    CArticWrkEvnt* b = m.Sorted(0x90, 200, 60);
    b->SetGateTime(300);
    EXPECT_EQ(m.blk->HaveNote(), 1);
    EXPECT_EQ(m.blk->GetStartTime(), 100);
    EXPECT_EQ(m.blk->GetEndTime(), 500);

    EXPECT_EQ(m.blk->Get(1), b);
    EXPECT_EQ(m.blk->Get(2), nullptr);
    EXPECT_EQ(m.blk->Get(b->GetEvntNo()), b);
    EXPECT_EQ(m.blk->Get(m.blk->GetHeadPos()), a);
    CArticWrkEvnt* out = nullptr;
    qv::Position pos = m.blk->GetTailPos();
    EXPECT_EQ(m.blk->GetPrev(pos, &out), 1);
    EXPECT_EQ(out, b);
    EXPECT_EQ(m.blk->GetPrev(pos), a);
    EXPECT_EQ(pos, nullptr);
    std::uint32_t trkNo = 9, blkNo = 9;
    EXPECT_EQ(m.blk->GetTrkNoBlkNo(&trkNo, &blkNo), 0);
    EXPECT_EQ(trkNo, 1u);
    EXPECT_EQ(blkNo, 0u);
    EXPECT_EQ(m.blk->GetWrk(), &m.wrk);

    CArticWrkBlk loose(nullptr, 3);
    EXPECT_EQ(loose.GetWrk(), nullptr);
    EXPECT_EQ(loose.GetCond(), nullptr);
    EXPECT_EQ(loose.GetTrkNoBlkNo(&trkNo, &blkNo), 1);
    EXPECT_EQ(loose.SetCondPos(a), 1);
}

TEST_F(CArticWrkBlkTest, HostPositionsGrowInPairsAndAreStoredOnce)
{
    int anchors[4] = {};
    auto* trk = reinterpret_cast<qv::Position>(&anchors[0]);
    auto* blkA = reinterpret_cast<qv::Position>(&anchors[1]);
    auto* blkB = reinterpret_cast<qv::Position>(&anchors[2]);

    CArticWrkBlk blk(nullptr, 0);
    ASSERT_EQ(blk.GetPosArray()->GetSize(), 2);
    blk.SetPos(trk, blkA);
    blk.SetPos(trk, blkA);
    blk.SetPos(trk, blkB);
    EXPECT_EQ(blk.GetPosArray()->GetSize(), 2);
    EXPECT_EQ(blk.IsPos(trk, blkB), 1);
    EXPECT_EQ(blk.IsPos(blkB, trk), 0);

    blk.SetPos(2, trk, blkA); // a third cell grows the array to 4
    EXPECT_EQ(blk.GetPosArray()->GetSize(), 4);
    blk.SetPos(5, nullptr, blkB);
    EXPECT_EQ(blk.GetPosArray()->GetSize(), 6);
    qv::Position t = nullptr, b = nullptr;
    blk.GetPos(5u, t, b);
    EXPECT_EQ(t, nullptr);
    EXPECT_EQ(b, blkB);
    blk.GetPos(9u, t, b);
    EXPECT_EQ(b, nullptr);

    blk.Clear();
    EXPECT_EQ(blk.GetPosArray()->GetSize(), 0);
    blk.SetPos(trk, blkA);
    EXPECT_EQ(blk.GetPosArray()->GetSize(), 2);
    blk.GetPos(0u, t, b);
    EXPECT_EQ(t, trk);
    EXPECT_EQ(b, blkA);
}

TEST_F(CArticWrkBlkTest, BlockLineOfTheWorkDataText)
{
    int anchors[2] = {};
    auto* trk = reinterpret_cast<qv::Position>(&anchors[0]);
    auto* hostBlk = reinterpret_cast<qv::Position>(&anchors[1]);
    struct Case {
        std::uint8_t mode;
        const char* name;
        bool withPos;
        qv::ByteString line;
    };
    const Case cases[] = {
        {0, "", false, "BLK:4"},
        {3, "", false, "BLK:4, DrumS2"},
        {1, "Lead", true,
         qv::Format("BLK:4, Drum, name=\"Lead\", posTrk1=0x%08x, posBlk1=0x%08x", CArticPos::GetHandleId(trk),
                    CArticPos::GetHandleId(hostBlk))},
    };
    for (const Case& c : cases) {
        CArticWrkBlk blk(nullptr, 4);
        blk.SetPartMode(c.mode);
        blk.SetBlkName(c.name);
        if (c.withPos) blk.SetPos(1, trk, hostBlk);
        qv::StringList out;
        EXPECT_EQ(blk.GetStrList(out, 0x7FFFFFFF, 0), 0);
        ASSERT_EQ(out.GetCount(), 1);
        EXPECT_EQ(out.GetHead(), c.line);
    }
    EXPECT_EQ(CArticPos::GetHandleById(CArticPos::GetHandleId(trk)), trk);
}

TEST_F(CArticWrkBlkTest, CopyIntoAnotherModelKeepsNumbersAndCallsTheProgressHook)
{
    Model src;
    src.blk->SetBlkName("Solo");
    src.blk->SetMinTime(10);
    src.blk->SetMaxTime(20);
    src.blk->SetPartMode(2);
    src.blk->SetProNo(25);
    src.blk->SetBSelMsb(1);
    src.blk->SetBSelLsb(2);
    src.blk->SetOutVceSet(0);
    int anchor = 0;
    src.blk->SetPos(reinterpret_cast<qv::Position>(&anchor), nullptr);
    for (int i = 0; i < 102; ++i) src.Sorted(0x90, i * 10, 60);
    CArticWrkEvnt* expr = src.Sorted(0xB0, 5000, 11, 90);
    src.blk->SetCondPos(expr);

    Model dst;
    CArticWrkBlk* copy = dst.trk1->NewBlk();
    RecordingView view(copy);
    CArticProcView::SetCurrent(&view);
    *copy = *src.blk;
    CArticProcView::SetCurrent(nullptr);

    EXPECT_EQ(view.counts, (std::vector<int>{50, 101}));
    EXPECT_EQ(copy->GetBlkNo(), 1u);
    EXPECT_EQ(copy->GetBlkName(), "Solo");
    EXPECT_EQ(copy->GetMinTime(), 10);
    EXPECT_EQ(copy->GetMaxTime(), 20);
    EXPECT_EQ(copy->GetPartMode(), 2);
    EXPECT_EQ(copy->GetProNo(), 25);
    EXPECT_EQ(copy->GetBSelMsb(), 1);
    EXPECT_EQ(copy->GetBSelLsb(), 2);
    EXPECT_EQ(copy->GetOutVceSet(), 1);
    EXPECT_EQ(copy->IsPos(reinterpret_cast<qv::Position>(&anchor), nullptr), 1);
    ASSERT_EQ(copy->GetCount(), 103);
    std::vector<CArticWrkEvnt*> a = Events(*src.blk), b = Events(*copy);
    for (std::size_t i = 0; i < a.size(); ++i) {
        EXPECT_NE(a[i], b[i]);
        EXPECT_EQ(a[i]->GetEvntNo(), b[i]->GetEvntNo());
        EXPECT_EQ(a[i]->GetTime(), b[i]->GetTime());
        EXPECT_EQ(b[i]->GetOwner(), copy);
    }
    ExpectPositionsCurrent(dst.wrk, *copy);
    std::int32_t v = 0;
    EXPECT_EQ(copy->GetCondPos(expr, 6000, &v, nullptr, nullptr), 0);
    EXPECT_EQ(v, 90);

    // The source dies first; the copy and its condition lists stand on their own.
    src.blk->Clear();
    EXPECT_EQ(copy->GetCondPos(b.back(), 6000, &v, nullptr, nullptr), 0);
    EXPECT_EQ(v, 90);
    ExpectPositionsCurrent(dst.wrk, *copy);
}

TEST_F(CArticWrkBlkTest, RenumberingCopyInTheSameModelLinksSourceToCopy)
{
    Model m;
    CArticWrkEvnt* a = m.Sorted(0x90, 0, 60);
    CArticWrkEvnt* b = m.Sorted(0x90, 480, 62);
    CArticWrkBlk* copy = m.trk1->NewBlk();
    EXPECT_EQ(copy->CopyBlkByNewEvntNo(m.blk, 1), 0);

    ASSERT_EQ(copy->GetCount(), 2);
    CArticWrkEvnt* ca = copy->Get(0);
    CArticWrkEvnt* cb = copy->Get(1);
    EXPECT_EQ(a->GetSeqWrkEvnt(), ca);
    EXPECT_EQ(b->GetSeqWrkEvnt(), cb);
    EXPECT_NE(ca->GetEvntNo(), a->GetEvntNo());
    EXPECT_NE(cb->GetEvntNo(), b->GetEvntNo());
    EXPECT_NE(ca->GetEvntNo(), cb->GetEvntNo());
    ExpectPositionsCurrent(m.wrk, *m.blk);
    ExpectPositionsCurrent(m.wrk, *copy);

    // The copy made for the core points back at the source events.
    Model core;
    CArticWrkBlk* coreBlk = core.trk1->NewBlk();
    coreBlk->CopyForCore(*m.blk);
    ASSERT_EQ(coreBlk->GetCount(), 2);
    EXPECT_EQ(coreBlk->Get(0)->GetProcWrkEvnt(), a);
    ExpectPositionsCurrent(core.wrk, *coreBlk);
}

TEST_F(CArticWrkBlkTest, MakeWrkEvntListMergesByTimeAndClonesOnRequest)
{
    Model m;
    CArticWrkEvnt* a = m.Sorted(0x90, 0, 64);
    CArticWrkEvnt* b = m.Sorted(0x90, 480, 60);
    CArticWrkEvnt* c = m.Make(m.meas, 0xFF, 480);
    m.meas->Sort(c, 1);

    qv::PtrList<CArticWrkEvnt> list;
    EXPECT_EQ(m.meas->MakeWrkEvntList(&list, 0), 0);
    EXPECT_EQ(m.blk->MakeWrkEvntList(&list, 0), 0);
    EXPECT_EQ(std::vector<CArticWrkEvnt*>(list.begin(), list.end()), (std::vector<CArticWrkEvnt*>{a, c, b}));
    EXPECT_EQ(m.blk->MakeWrkEvntList(nullptr, 0), 1);

    qv::PtrList<CArticWrkEvnt> clones;
    EXPECT_EQ(m.blk->MakeWrkEvntList(&clones, 1), 0);
    ASSERT_EQ(clones.GetCount(), 2);
    EXPECT_NE(clones.GetHead(), a);
    EXPECT_EQ(clones.GetHead()->GetEvntNo(), a->GetEvntNo());
    EXPECT_EQ(clones.GetHead()->GetOwner(), m.blk);
    for (CArticWrkEvnt* e : clones) {
        e->SetOwner(nullptr); // a loose clone must not blank the original's registration
        delete e;
    }
    ExpectPositionsCurrent(m.wrk, *m.blk);
}

TEST_F(CArticWrkBlkTest, MergingABlockIntoATimeOrderedListMatchesOneByOneInsertion)
{
    std::uint32_t seed = 12345;
    auto next = [&seed](std::uint32_t n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % n;
    };
    for (int round = 0; round < 200; ++round) {
        Model m;
        // The list: time-ordered with ties, notes and other events, a few null entries;
        // in every fifth round out of order (the plain insertion path).
        std::vector<CArticWrkEvnt*> listed;
        std::int64_t t = 0;
        for (int i = 0, n = static_cast<int>(next(12)); i < n; ++i) {
            t += next(3) * 10;
            CArticWrkEvnt* e = m.Make(m.meas, next(2) ? 0x90 : 0xB0, round % 5 == 4 ? next(60) : t, next(4));
            m.meas->AddTail(e, 0);
            listed.push_back(e);
        }
        t = 0;
        for (int i = 0, n = static_cast<int>(next(12)); i < n; ++i) {
            t += next(3) * 10;
            m.blk->AddTail(m.Make(m.blk, next(3) ? 0x90 : 0xE0, t, next(4)), 1);
        }
        qv::PtrList<CArticWrkEvnt> fast, slow;
        for (CArticWrkEvnt* e : listed) {
            if (next(6) == 0) {
                fast.AddTail(nullptr);
                slow.AddTail(nullptr);
            }
            fast.AddTail(e);
            slow.AddTail(e);
        }
        ASSERT_EQ(m.blk->MakeWrkEvntList(&fast, 0), 0);
        for (CArticWrkEvnt* e : Events(*m.blk)) CArticWrkUtil::SortByTime(&slow, e);
        ASSERT_EQ(std::vector<CArticWrkEvnt*>(fast.begin(), fast.end()),
                  std::vector<CArticWrkEvnt*>(slow.begin(), slow.end()))
            << "round " << round;
    }
}

TEST_F(CArticWrkBlkTest, MergingTwoLargeInterleavedBlocksStaysCheap)
{
    Model m;
    CArticWrkBlk* other = m.trk1->NewBlk();
    constexpr int kCount = 40000;
    for (int i = 0; i < kCount; ++i) {
        m.blk->AddTail(m.Make(m.blk, 0x90, i * 10, 60), 0);
        other->AddTail(m.Make(other, 0xB0, i * 10 + 5, 7), 0);
    }
    qv::PtrList<CArticWrkEvnt> list;
    ASSERT_EQ(m.blk->MakeWrkEvntList(&list, 0), 0);
    ASSERT_EQ(other->MakeWrkEvntList(&list, 0), 0);
    ASSERT_EQ(list.GetCount(), 2 * kCount);
    std::int64_t expected = 0;
    for (CArticWrkEvnt* e : list) {
        EXPECT_EQ(e->GetTime(), expected);
        expected += 5;
    }
}
