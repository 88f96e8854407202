#include "work/CArticWrkBlk.h"

// Crosses to edit: the block index is kept here, but its rest and time-window answers are asked
// through the toolkit's queries (GetPrevRest, GetAreaNote), which must match the plain walks.
#include "edit/CArticWrkUtil.h"
#include "testing/WrkTestModel.h"
#include "work/CArticErr.h"
#include "work/CArticPos.h"
#include "work/CArticProcView.h"
#include "work/CArticWrk.h"
#include "work/CArticWrkBlkIndex.h"
#include "work/CArticWrkCond.h"
#include "work/CArticWrkEvnt.h"
#include "work/CArticWrkTrk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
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

TEST_F(CArticWrkBlkTest, SortAtTheTailKeepsTheSameTickOrder)
{
    // Events sorted in at or after the last event's tick, each case on a block whose last event
    // is a note-on 64 at 480 (after a run in time order): where the new event lands.
    struct Case {
        const char* what;
        std::uint8_t status;
        std::int64_t t;
        std::uint8_t key;
        int fromTail;  // 0: new tail, 1: just before the old tail, ...
    };
    const Case cases[] = {
        {"later note", 0x90, 960, 10, 0},
        {"same tick, higher key", 0x90, 480, 70, 0},
        {"same tick, same key", 0x90, 480, 64, 0},
        {"same tick, key between the tick's notes 62 and 64", 0x90, 480, 63, 1},
        {"same tick, key below both", 0x90, 480, 50, 2},
        {"same tick, controller", 0xB0, 480, 7, 0},
    };
    for (const Case& c : cases) {
        Model m;
        for (int i = 0; i < 100; ++i) m.Sorted(0x90, i * 4, 40);
        m.Sorted(0x90, 480, 62);
        CArticWrkEvnt* tail = m.Sorted(0x90, 480, 64);
        CArticWrkEvnt* e = m.Make(m.blk, c.status, c.t, c.key);
        m.blk->Sort(e, 1);
        const std::vector<CArticWrkEvnt*> list = Events(*m.blk);
        ASSERT_EQ(list.size(), 103u) << c.what;
        EXPECT_EQ(list[list.size() - 1 - static_cast<std::size_t>(c.fromTail)], e) << c.what;
        if (c.fromTail == 0) {
            EXPECT_EQ(list[list.size() - 2], tail) << c.what;
        }
        ExpectPositionsCurrent(m.wrk, *m.blk);
    }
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

    // An event of another block is not in this list: nothing is unlinked or moved.
    CArticWrkBlk* other = m.trk1->NewBlk();
    CArticWrkEvnt* foreign = m.Make(other, 0xB0, 0, 6);
    other->AddTail(foreign, 1);
    EXPECT_EQ(m.blk->MoveAfter(m.blk->GetHeadPos(), foreign, 1), nullptr);
    EXPECT_EQ(m.blk->MoveBefore(m.blk->GetTailPos(), foreign, 1), nullptr);
    EXPECT_EQ(Events(*other), (std::vector<CArticWrkEvnt*>{foreign}));
    EXPECT_EQ(Events(*m.blk), (std::vector<CArticWrkEvnt*>{b, c, d, s, a}));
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

TEST_F(CArticWrkBlkTest, EndTimeHoldsAtTheTopOfTheRange)
{
    Model m;
    CArticWrkEvnt* e = m.Sorted(0x90, INT64_MAX - 5, 60);
    e->SetGateTime(100);
    EXPECT_EQ(m.blk->GetEndTime(), INT64_MAX);
    EXPECT_EQ(m.wrk.GetEndTime(), INT64_MAX);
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

// Each way into a block registers the event's own host positions: its owner's block and that
// block's track (an event listed in a block it does not belong to keeps its owner's).
TEST_F(CArticWrkBlkTest, EveryWayInRegistersTheOwnersHostPositions)
{
    Model m;
    qv::ListNodeBase trkHost;
    qv::ListNodeBase blkHost;
    qv::ListNodeBase copyHost;
    m.trk1->SetPosTrk(&trkHost);
    m.blk->SetPosBlk(&blkHost);
    CArticWrkBlk* copy = m.trk1->NewBlk();
    copy->SetPosBlk(&copyHost);

    m.blk->AddTail(m.Make(m.blk, 0x90, 0, 60), 1);
    m.blk->AddTail(m.Make(m.blk, 0x90, 480, 62), 1);
    m.Sorted(0x90, 240, 64);
    CArticWrkBlk::EvntList run;
    for (int i = 0; i < 20; ++i) run.AddTail(m.Make(m.blk, 0xE0, 100 + i * 20));
    EXPECT_TRUE(m.blk->SortRun(run, 1, true));
    EXPECT_EQ(copy->CopyBlkByNewEvntNo(m.blk, 0), 0);
    CArticWrkEvnt* guest = m.Make(copy, 0xB0, 300, 7);
    guest->SetEvntNo(m.wrk.GetFreeEvntNo());  // the run and the copy took numbers of their own
    m.blk->Sort(guest, 1);

    const auto expectHeld = [&](const CArticWrkBlk& blk) {
        for (CArticWrkEvnt* e : BlkEvents(blk)) {
            SCOPED_TRACE(testing::Message() << "event " << e->GetEvntNo());
            CArticPos* rec = nullptr;
            ASSERT_EQ(m.wrk.GetEvntPos(e, &rec), 0);
            EXPECT_EQ(rec->GetTrk(), &trkHost);
            EXPECT_EQ(rec->GetBlk(), e->GetOwner() == m.blk ? &blkHost : &copyHost);
            EXPECT_EQ(rec->GetEvnt(), e->GetPosEvnt());
            EXPECT_EQ(rec->GetWrkEvnt(), e);
        }
    };
    EXPECT_EQ(m.blk->GetCount(), 24);
    EXPECT_EQ(copy->GetCount(), 23);
    expectHeld(*m.blk);
    expectHeld(*copy);
    EXPECT_EQ(CArticErr::GetMsgCount(), 0);
    m.blk->Remove(guest, nullptr);
    delete guest;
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

namespace {

// The block's list kept as a plain array, changed by the walks that define the list operations.
struct PlainList {
    std::vector<CArticWrkEvnt*> v;

    static bool Note(const CArticWrkEvnt* e) { return (e->GetStatus() & 0xF0) == 0x90; }
    std::size_t IndexOf(const CArticWrkEvnt* e) const
    {
        return static_cast<std::size_t>(std::find(v.begin(), v.end(), e) - v.begin());
    }
    void Sort(CArticWrkEvnt* e)
    {
        for (std::size_t i = v.size(); i-- > 0;) {
            CArticWrkEvnt* p = v[i];
            if (p->GetTime() > e->GetTime()) continue;
            if (p->GetTime() == e->GetTime() && Note(e) && Note(p) && e->GetPost1() < p->GetPost1()) continue;
            v.insert(v.begin() + static_cast<std::ptrdiff_t>(i + 1), e);
            return;
        }
        v.insert(v.begin(), e);
    }
    void SortBefore(CArticWrkEvnt* e)
    {
        for (std::size_t i = 0; i < v.size(); ++i) {
            if (v[i]->GetTime() >= e->GetTime()) {
                v.insert(v.begin() + static_cast<std::ptrdiff_t>(i), e);
                return;
            }
        }
        v.push_back(e);
    }
    void Move(CArticWrkEvnt* e)
    {
        v.erase(v.begin() + static_cast<std::ptrdiff_t>(IndexOf(e)));
        for (std::size_t i = v.size(); i-- > 0;) {
            if (v[i]->GetTime() <= e->GetTime()) {
                v.insert(v.begin() + static_cast<std::ptrdiff_t>(i + 1), e);
                return;
            }
        }
        v.insert(v.begin(), e);
    }
    // Rest before e: every earlier note of the list that starts before it.
    std::int64_t Rest(const CArticWrkEvnt* e) const
    {
        std::int64_t rest = -1;
        for (std::size_t i = IndexOf(e); i-- > 0;) {
            const CArticWrkEvnt* n = v[i];
            if (!Note(n) || n->GetTime() >= e->GetTime()) continue;
            const std::int64_t gap = e->GetTime() - (n->GetTime() + n->GetGateTime());
            if (gap <= 0) return 0;
            if (rest < 0 || gap < rest) rest = gap;
        }
        return rest < 0 ? 0 : rest;
    }
    std::vector<CArticWrkEvnt*> Area(std::int64_t t1, std::int64_t t2, const CArticWrkEvnt* exclude, int key) const
    {
        std::vector<CArticWrkEvnt*> out;
        for (CArticWrkEvnt* e : v)
            if (e != exclude && Note(e) && (key < 0 || e->GetPost1() == key) && e->GetTime() >= t1 &&
                e->GetTime() <= t2)
                out.push_back(e);
        return out;
    }
};

} // namespace

// Insertions, moves, removals and in-place changes of big blocks, checked step by step against
// the plain walks (the block answers from its time index while its list is in order).
TEST_F(CArticWrkBlkTest, BigBlocksMatchThePlainWalksUnderRandomEdits)
{
    std::uint32_t seed = 777;
    auto next = [&seed](std::uint32_t n) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % n;
    };
    for (int round = 0; round < 3; ++round) {
        Model m;
        PlainList plain;
        auto make = [&](std::uint8_t status, std::int64_t t) {
            CArticWrkEvnt* e = m.Make(m.blk, status, t, static_cast<std::uint8_t>(60 + 2 * next(3)));
            e->SetGateTime(static_cast<std::int64_t>(next(4)) * 40);
            return e;
        };
        auto randomStatus = [&]() -> std::uint8_t { return next(3) ? 0x90 : (next(2) ? 0xB0 : 0xE0); };
        auto randomTime = [&]() { return static_cast<std::int64_t>(next(300)) * 10; };
        auto erase = [&](CArticWrkEvnt* e) {
            plain.v.erase(plain.v.begin() + static_cast<std::ptrdiff_t>(plain.IndexOf(e)));
        };
        for (int i = 0; i < 300; ++i) {
            CArticWrkEvnt* e = make(randomStatus(), i * 10);
            m.blk->AddTail(e, 1);
            plain.v.push_back(e);
        }
        int queries = 0;  // a run of queries without edits
        int repairIn = -1; // steps until a list out of order is put back in order
        for (int step = 0; step < 12000; ++step) {
            CArticWrkEvnt* some = plain.v.empty() ? nullptr : plain.v[next(static_cast<std::uint32_t>(plain.v.size()))];
            // Runs of queries now and then see a gate or status change in place.
            const std::uint32_t op = queries > 0 ? (next(20) ? 800 + next(200) : 700) : next(1000);
            if (queries > 0) --queries;
            if (repairIn > 0 && --repairIn == 0) {
                repairIn = -1;
                m.blk->RemoveAll();
                std::vector<CArticWrkEvnt*> events;
                events.swap(plain.v);
                for (CArticWrkEvnt* e : events) {
                    m.blk->Sort(e, 0);
                    plain.Sort(e);
                }
            } else if (op < 250) {
                CArticWrkEvnt* e = make(randomStatus(), randomTime());
                m.blk->Sort(e, 1);
                plain.Sort(e);
            } else if (op < 270) {
                // A time-ordered run, chained on its first event or linked as one run (whose
                // times the index may leave without entries), as the curve merges link theirs.
                const bool whole = next(2) != 0;
                CArticWrkBlk::EvntList run;
                CArticWrkEvnt* prev = nullptr;
                std::int64_t t = randomTime();
                for (std::uint32_t k = next(12) + 1; k > 0; --k, t += static_cast<std::int64_t>(next(3)) * 10) {
                    CArticWrkEvnt* e = make(randomStatus(), t);
                    if (whole) run.AddTail(e);
                    else if (prev) m.blk->SortNext(prev, e, 1);
                    else m.blk->Sort(e, 1);
                    plain.Sort(e);
                    prev = e;
                }
                if (whole) {
                    EXPECT_TRUE(m.blk->SortRun(run, 1, false));
                }
            } else if (op < 300) {
                CArticWrkEvnt* e = make(randomStatus(), randomTime());
                m.blk->SortBefore(e, 1);
                plain.SortBefore(e);
            } else if (op < 540 && some) {
                EXPECT_EQ(next(2) ? m.blk->Remove(some, nullptr) : (m.blk->Remove(some->GetPosEvnt()), 1), 1);
                erase(some);
                delete some;
            } else if (op < 545 && some) {
                // Taken out of the list directly and destroyed, as the toolkit's deletions do.
                m.blk->GetEvntList()->RemoveAt(some->GetPosEvnt());
                some->SetPosEvnt(nullptr);
                erase(some);
                delete some;
            } else if (op < 680 && some) {
                // A new time, then mostly at once its move.
                some->SetTime(next(4) ? some->GetTime() + static_cast<std::int64_t>(next(41)) - 20 : randomTime(), 0);
                if (next(20)) {
                    m.blk->Move(some);
                    plain.Move(some);
                } else if (repairIn < 0) {
                    repairIn = static_cast<int>(next(60)) + 1;
                }
            } else if (op < 740 && some) {
                const std::uint32_t how = next(4);
                if (how == 0) {
                    some->SetGateTime(static_cast<std::int64_t>(next(6)) * 40);
                } else if (how == 1) {
                    some->SetStatus(randomStatus());
                } else if (how == 2) {
                    some->SetTime(some->GetTime(), 0);
                } else {
                    // Rewritten whole at its own time or at a new one.
                    _WRK_EVNT rec;
                    some->Get(rec);
                    const std::int64_t was = rec.Time;
                    rec.Gate = static_cast<std::int64_t>(next(6)) * 40;
                    if (next(4) == 0) rec.Time = randomTime();
                    some->Set(rec);
                    if (rec.Time != was && next(20)) {
                        m.blk->Move(some);
                        plain.Move(some);
                    } else if (rec.Time != was && repairIn < 0) {
                        repairIn = static_cast<int>(next(60)) + 1;
                    }
                }
            } else if (op < 745 && some && plain.v.size() > 1) {
                CArticWrkEvnt* at = plain.v[next(static_cast<std::uint32_t>(plain.v.size()))];
                if (at != some) {
                    const bool after = next(2);
                    if (after)
                        m.blk->MoveAfter(at->GetPosEvnt(), some, 1);
                    else
                        m.blk->MoveBefore(at->GetPosEvnt(), some, 1);
                    erase(some);
                    plain.v.insert(plain.v.begin() + static_cast<std::ptrdiff_t>(plain.IndexOf(at) + (after ? 1 : 0)),
                                   some);
                    if (repairIn < 0) repairIn = static_cast<int>(next(60)) + 1;
                }
            } else if (op < 750) {
                CArticWrkEvnt* e = make(randomStatus(), next(2) ? randomTime() : 3000);
                if (!some || next(2)) {
                    m.blk->AddTail(e, 1);
                    plain.v.push_back(e);
                } else {
                    m.blk->InsertBefore(some->GetPosEvnt(), e, 1);
                    plain.v.insert(plain.v.begin() + static_cast<std::ptrdiff_t>(plain.IndexOf(some)), e);
                }
                if (repairIn < 0) repairIn = static_cast<int>(next(60)) + 1;
            } else if (op < 753 && plain.v.size() > 1) {
                // Neighbours exchanging their nodes directly, as the model's renumbering does.
                const std::size_t i = next(static_cast<std::uint32_t>(plain.v.size() - 1));
                CArticWrkEvnt* a = plain.v[i];
                CArticWrkEvnt* b = plain.v[i + 1];
                qv::Position pa = a->GetPosEvnt();
                qv::Position pb = b->GetPosEvnt();
                m.blk->GetEvntList()->SetAt(pa, b);
                m.blk->GetEvntList()->SetAt(pb, a);
                a->SetPosEvnt(pb);
                b->SetPosEvnt(pa);
                std::swap(plain.v[i], plain.v[i + 1]);
                if (repairIn < 0) repairIn = static_cast<int>(next(60)) + 1;
            } else if (op < 800) {
                queries = static_cast<int>(next(200));
            } else if (op < 900 && some) {
                if (PlainList::Note(some)) {
                    ASSERT_EQ(CArticWrkUtil::GetPrevRest(some), plain.Rest(some)) << "step " << step;
                }
            } else {
                const std::int64_t t1 = randomTime() - 100;
                const std::int64_t t2 = t1 + static_cast<std::int64_t>(next(400));
                CArticWrkUtil::EvntList found;
                if (next(2)) {
                    CArticWrkUtil::GetAreaNote(m.blk, t1, t2, &found);
                    ASSERT_EQ(std::vector<CArticWrkEvnt*>(found.begin(), found.end()), plain.Area(t1, t2, nullptr, -1))
                        << "step " << step;
                } else if (some) {
                    CArticWrkUtil::GetAreaNote(m.blk, some, t1, t2, 62, &found);
                    ASSERT_EQ(std::vector<CArticWrkEvnt*>(found.begin(), found.end()), plain.Area(t1, t2, some, 62))
                        << "step " << step;
                }
            }
            if (queries == 0 || step % 16 == 0) {
                ASSERT_EQ(Events(*m.blk), plain.v) << "round " << round << " step " << step << " op " << op;
            }
        }
        for (qv::Position p = m.blk->GetHeadPos(); p;) {
            qv::Position node = p;
            EXPECT_EQ(m.blk->GetNext(p)->GetPosEvnt(), node);
        }
    }
}

// Once asked often, a block answers rests and windows from its caches; changes made in place
// through the events' setters must show at once.
TEST_F(CArticWrkBlkTest, RestsAndWindowsFollowChangesMadeInPlace)
{
    Model m;
    std::vector<CArticWrkEvnt*> n;
    for (int i = 0; i < 100; ++i) {
        CArticWrkEvnt* e = m.Make(m.blk, 0x90, i * 100, 60);
        e->SetGateTime(50);
        m.blk->AddTail(e, 1);
        n.push_back(e);
    }
    auto window = [&](std::int64_t t1, std::int64_t t2) {
        CArticWrkUtil::EvntList found;
        CArticWrkUtil::GetAreaNote(m.blk, t1, t2, &found);
        return std::vector<CArticWrkEvnt*>(found.begin(), found.end());
    };
    for (int round = 0; round < 3; ++round)
        for (CArticWrkEvnt* e : n) {
            EXPECT_EQ(CArticWrkUtil::GetPrevRest(e), e == n[0] ? 0 : 50);
            window(e->GetTime(), e->GetTime());
        }

    n[50]->SetGateTime(80);
    EXPECT_EQ(CArticWrkUtil::GetPrevRest(n[51]), 20);
    n[60]->SetStatus(0xB0); // no longer a note: the one before it decides
    EXPECT_EQ(CArticWrkUtil::GetPrevRest(n[61]), 150);
    EXPECT_EQ(window(5950, 6050), (std::vector<CArticWrkEvnt*>{}));
    n[70]->SetTime(7090, 0); // still in order
    EXPECT_EQ(CArticWrkUtil::GetPrevRest(n[70]), 140);
    EXPECT_EQ(CArticWrkUtil::GetPrevRest(n[71]), 0);
    EXPECT_EQ(window(7050, 7095), (std::vector<CArticWrkEvnt*>{n[70]}));

    // Out of order until it is moved: the list is walked as it stands.
    n[80]->SetTime(7850, 0);
    EXPECT_EQ(window(7801, 7860), (std::vector<CArticWrkEvnt*>{n[80]}));
    EXPECT_EQ(window(7860, 8000), (std::vector<CArticWrkEvnt*>{n[79]}));
    EXPECT_EQ(CArticWrkUtil::GetPrevRest(n[80]), 0); // n[78] ends at 7850; n[79] starts later
    EXPECT_EQ(CArticWrkUtil::GetPrevRest(n[81]), 150);
    m.blk->Move(n[80]);
    EXPECT_EQ(Events(*m.blk)[79], n[80]);
    EXPECT_EQ(CArticWrkUtil::GetPrevRest(n[79]), 0); // n[80] now ends at 7900
    EXPECT_EQ(window(7801, 7900), (std::vector<CArticWrkEvnt*>{n[80], n[79]}));
}

// Stage-like work on a big block: bends inserted around every note, times reset and rests and
// windows asked for every note. Plain walks would visit about a billion nodes here.
TEST_F(CArticWrkBlkTest, BigBlocksStayCheapForInsertionsRestsAndWindows)
{
    Model m;
    constexpr int kNotes = 20000;
    std::vector<CArticWrkEvnt*> notes;
    for (int i = 0; i < kNotes; ++i) {
        CArticWrkEvnt* e = m.Make(m.blk, 0x90, i * 240LL, 60);
        e->SetGateTime(i % 5 ? 200 : 260);
        m.blk->AddTail(e, 1);
        notes.push_back(e);
    }
    std::int64_t rests = 0;
    std::size_t inWindows = 0;
    for (CArticWrkEvnt* e : notes) {
        rests += CArticWrkUtil::GetPrevRest(e);
        CArticWrkUtil::EvntList found;
        CArticWrkUtil::GetAreaNote(m.blk, e->GetTime() - 240, e->GetTime() + 240, &found);
        inWindows += static_cast<std::size_t>(found.GetCount());
    }
    // 40 after each note but those that overlap their next (every fifth, from the first).
    EXPECT_EQ(rests, 40LL * ((kNotes - 1) - ((kNotes - 2) / 5 + 1)));
    EXPECT_EQ(inWindows, 3u * kNotes - 2);
    for (CArticWrkEvnt* e : notes) {
        for (int k = 0; k < 4; ++k) m.blk->Sort(m.Make(m.blk, 0xE0, e->GetTime() + k * 30), 1);
        e->SetTime(e->GetTime() + 5, 0);
        m.blk->Move(e);
    }
    ASSERT_EQ(m.blk->GetCount(), 5 * kNotes);
    std::int64_t prev = INT64_MIN;
    std::size_t at = 0;
    for (CArticWrkEvnt* e : Events(*m.blk)) {
        EXPECT_LE(prev, e->GetTime());
        prev = e->GetTime();
        if (at % 5 == 1) {
            EXPECT_EQ(e, notes[at / 5]); // after the bend at the note's old time
        }
        ++at;
    }
}

// Strummed chords on a big block: the upper three notes of every chord re-timed in place and
// moved one after another, as time shifts do, with nothing else between the moves. Each lands
// where the plain move puts it (after every event of its new time, in the order of the moves),
// and the moves stay linear: once the plain walks from the tail have cost a build, the block
// answers from its time index although the event it moves stands out of order.
TEST_F(CArticWrkBlkTest, StrummedChordsMoveAsThePlainMovesInLinearWork)
{
    struct Case {
        const char* name;
        std::int64_t shift[3];  // of the second, third and fourth note
    };
    const Case cases[] = {
        {"later, strummed down", {15, 30, 45}},
        {"earlier, strummed up", {-10, -20, -30}},
        {"onto the next beat and its control change", {480, 480, 240}},
        {"onto the other notes of the chord", {0, -1, 1}},
    };
    constexpr int kChords = 1000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Model m;
        PlainList plain;
        std::vector<CArticWrkEvnt*> upper;
        for (int i = 0; i < kChords; ++i) {
            const std::int64_t t = 480 + i * 480LL;
            static constexpr std::uint8_t kKeys[] = {40, 47, 52, 56};
            for (const std::uint8_t key : kKeys) {
                CArticWrkEvnt* e = m.Make(m.blk, 0x90, t, key);
                e->SetGateTime(400);
                m.blk->AddTail(e, 1);
                plain.v.push_back(e);
                if (key != 40) upper.push_back(e);
            }
            CArticWrkEvnt* cc = m.Make(m.blk, 0xB0, t, 11);
            m.blk->AddTail(cc, 1);
            plain.v.push_back(cc);
        }
        const std::uint64_t before = m.wrk.GetListSteps();
        for (std::size_t k = 0; k < upper.size(); ++k) {
            CArticWrkEvnt* e = upper[k];
            e->SetTime(e->GetTime() + c.shift[k % 3], 1);
            ASSERT_NE(m.blk->Move(e), nullptr);
            plain.Move(e);
        }
        const std::uint64_t steps = m.wrk.GetListSteps() - before;
        ASSERT_EQ(Events(*m.blk), plain.v);
        ExpectPositionsCurrent(m.wrk, *m.blk);
        // Plain walks until they have paid for a build (four walks of the block), then none; a
        // walk from the tail for every move visits about 7 million nodes here.
        EXPECT_LT(steps, 6u * plain.v.size());
    }
}

// The time index's slow-path check: it agrees with the list it was built on (a build for a move
// with the moved event standing anywhere as the stray) and with its rest cache, and catches a
// time or gate changed without telling it.
TEST_F(CArticWrkBlkTest, TimeIndexCheckAgreesWithItsListAndCatchesChangesBehindItsBack)
{
    Model m;
    std::vector<CArticWrkEvnt*> n;
    for (int i = 0; i < 100; ++i) {
        CArticWrkEvnt* e = m.Make(m.blk, i % 5 ? 0x90 : 0xB0, i / 2 * 100LL, static_cast<std::uint8_t>(50 + i % 7));
        e->SetGateTime(150);
        m.blk->AddTail(e, 1);
        n.push_back(e);
    }
    const CArticWrkBlkIndex::EvntList& list = *m.blk->GetEvntList();
    CArticWrkBlkIndex index(m.blk);  // told of nothing: every change below is behind its back
    ASSERT_TRUE(index.Build(list));
    ASSERT_TRUE(index.BuildRest(list));
    EXPECT_TRUE(index.MatchesPlainWalks(list));
    for (const std::int64_t t : {-1LL, 0LL, 50LL, 100LL, 2450LL, 4900LL, 9999LL}) {
        qv::Position want = nullptr;
        for (qv::Position p = list.GetHeadPosition(); p; p = p->next)
            if (list.GetAt(p)->GetTime() <= t) want = p;
        EXPECT_EQ(index.LastAtOrBefore(list, t), want) << t;
    }

    // Re-timed out of order: only a build for its move takes the list, with it as the stray.
    n[20]->SetTime(3000, 0);
    EXPECT_FALSE(index.Build(list));
    EXPECT_TRUE(index.Build(list, n[20]));
    EXPECT_TRUE(index.MatchesPlainWalks(list));
    n[20]->SetTime(1000, 0);  // back in place
    EXPECT_TRUE(index.Build(list, n[99]));  // in order, the stray all the same
    EXPECT_TRUE(index.MatchesPlainWalks(list));

    ASSERT_TRUE(index.Build(list));
    ASSERT_TRUE(index.BuildRest(list));
    n[41]->SetTime(2050, 0);  // still in order, but its time's entry names it
    EXPECT_FALSE(index.MatchesPlainWalks(list));
    n[41]->SetTime(2000, 0);
    EXPECT_TRUE(index.MatchesPlainWalks(list));
    n[43]->SetGateTime(900);  // a later end than the rest cache holds
    EXPECT_FALSE(index.MatchesPlainWalks(list));
}

namespace {

// One event of a sort case: status, time and key; tag tells the events apart across models.
struct Ev {
    std::uint8_t status;
    std::int64_t t;
    std::uint8_t key;
};

// The block's events as (tag) in list order.
std::vector<int> Tags(const CArticWrkBlk& blk)
{
    std::vector<int> out;
    for (CArticWrkEvnt* e : Events(blk)) out.push_back(e->GetPost2() * 256 + e->GetPost3());
    return out;
}

// How a run goes in: one event at a time (Sort), each after the one before (SortNext), or as
// one run (SortRun, under free event numbers).
enum class Into { kSingle, kChained, kRun };

// A model whose block holds listed, then late fillers (that make the block keep its time index
// once the sorts have walked them), and that sorts run in as into says.
std::vector<int> SortRun(const std::vector<Ev>& listed, const std::vector<Ev>& run, int fillers, Into into,
                         std::uint64_t* steps = nullptr)
{
    Model m;
    int tag = 0;
    const auto make = [&](const Ev& v) {
        ++tag;
        return m.Make(m.blk, v.status, v.t, v.key, static_cast<std::uint8_t>(tag / 256),
                      static_cast<std::uint8_t>(tag % 256));
    };
    for (const Ev& v : listed) m.blk->Sort(make(v), 1);
    for (int i = 0; i < fillers; ++i) m.blk->Sort(make({0xB0, 100000 + (fillers - i) * 10, 7}), 1);
    const std::uint64_t before = m.wrk.GetListSteps();
    CArticWrkEvnt* prev = nullptr;
    CArticWrkBlk::EvntList pending;
    for (const Ev& v : run) {
        CArticWrkEvnt* e = make(v);
        if (into == Into::kRun) {
            pending.AddTail(e);
            continue;
        }
        EXPECT_NE(into == Into::kChained ? m.blk->SortNext(prev, e, 1) : m.blk->Sort(e, 1), nullptr);
        prev = e;
    }
    if (into == Into::kRun) {
        EXPECT_TRUE(m.blk->SortRun(pending, 1, true));
        EXPECT_TRUE(pending.IsEmpty());
    }
    if (steps) *steps = m.wrk.GetListSteps() - before;
    ExpectPositionsCurrent(m.wrk, *m.blk);
    return Tags(*m.blk);
}

} // namespace

TEST_F(CArticWrkBlkTest, ChainedAndRunSortsPlaceEveryEventAsSortDoesAmongEqualTimes)
{
    const std::vector<Ev> listed = {{0x90, 0, 60},   {0xB0, 100, 7},  {0x90, 100, 64}, {0x90, 100, 60},
                                    {0xE0, 100, 0},  {0x90, 200, 62}, {0xB0, 200, 7},  {0x90, 200, 67},
                                    {0xE0, 300, 0},  {0xE0, 300, 0},  {0x90, 400, 50}};
    struct Case {
        const char* name;
        std::vector<Ev> run;
    };
    const std::vector<Case> cases = {
        {"bends at, between and past the listed times", {{0xE0, 0, 0}, {0xE0, 50, 0}, {0xE0, 100, 0},
                                                         {0xE0, 100, 0}, {0xE0, 250, 0}, {0xE0, 300, 0},
                                                         {0xE0, 500, 0}}},
        {"controls tied with notes and with each other", {{0xB0, 100, 7}, {0xB0, 100, 7}, {0xB0, 200, 7},
                                                          {0xB0, 400, 1}}},
        {"notes of one time in falling keys go before the earlier ones", {{0x90, 100, 70}, {0x90, 100, 62},
                                                                          {0x90, 100, 55}, {0x90, 200, 65},
                                                                          {0x90, 200, 61}}},
        {"notes of one time in rising and equal keys", {{0x90, 200, 40}, {0x90, 200, 62}, {0x90, 200, 62},
                                                        {0x90, 200, 80}}},
        {"a run that steps back in time", {{0xE0, 300, 0}, {0xE0, 100, 0}, {0xB0, 0, 7}, {0xE0, 350, 0}}},
        {"everything before the list", {{0xE0, -20, 0}, {0x90, -20, 30}, {0xE0, -10, 0}}},
        {"an empty run", {}},
    };
    for (const Case& c : cases) {
        for (int fillers : {0, 200}) {
            SCOPED_TRACE(testing::Message() << c.name << ", fillers " << fillers);
            const std::vector<int> single = SortRun(listed, c.run, fillers, Into::kSingle);
            EXPECT_EQ(SortRun(listed, c.run, fillers, Into::kChained), single);
            EXPECT_EQ(SortRun(listed, c.run, fillers, Into::kRun), single);
        }
    }
}

TEST_F(CArticWrkBlkTest, ChainedAndRunSortsOfATimeOrderedRunWalkOnlyItsWindow)
{
    // A big block in order, then a run of bends over a short window in its middle.
    std::vector<Ev> listed;
    for (int i = 0; i < 2000; ++i) listed.push_back({0x90, i * 480LL, static_cast<std::uint8_t>(40 + i % 30)});
    std::vector<Ev> run;
    for (int i = 0; i <= 400; ++i) run.push_back({0xE0, 480000 + i * 5LL, 0});
    std::uint64_t chained = 0;
    std::uint64_t single = 0;
    std::uint64_t whole = 0;
    const std::vector<int> one = SortRun(listed, run, 100, Into::kSingle, &single);
    EXPECT_EQ(SortRun(listed, run, 100, Into::kChained, &chained), one);
    EXPECT_EQ(SortRun(listed, run, 100, Into::kRun, &whole), one);
    // The run's own events and the few notes inside its window, each passed once.
    EXPECT_LE(chained, 3u * run.size());
    EXPECT_EQ(whole, chained);
}

// An event taken out of its block no longer names it: once the block is gone, asking the event
// for its model or measure reads nothing freed. Put back into a block, it belongs there again.
TEST_F(CArticWrkBlkTest, RemovedEventLosesItsBlockAndOutlivesIt)
{
    enum class Take { ByEvent, ByPosition, All };
    for (Take take : {Take::ByEvent, Take::ByPosition, Take::All}) {
        SCOPED_TRACE(static_cast<int>(take));
        Model m;
        CArticWrkBlk* blk = m.trk1->NewBlk();
        CArticWrkEvnt* kept = m.Make(blk, 0x90, 480, 60, 100);
        blk->AddTail(kept, 1);
        switch (take) {
        case Take::ByEvent: EXPECT_EQ(blk->Remove(kept, nullptr), 1); break;
        case Take::ByPosition: blk->Remove(kept->GetPosEvnt()); break;
        case Take::All: blk->RemoveAll(); break;
        }
        std::unique_ptr<CArticWrkEvnt> owned(kept);
        EXPECT_EQ(kept->GetOwner(), nullptr);
        EXPECT_EQ(m.trk1->Remove(blk, nullptr), 1);
        delete blk;

        EXPECT_EQ(kept->GetWrk(), nullptr);
        kept->SetMeas(2, 1, 0);
        kept->SetTime(960, 1);
        EXPECT_EQ(kept->GetTime(), 960);

        m.blk->Sort(kept, 0);
        EXPECT_EQ(kept->GetOwner(), m.blk);
        EXPECT_EQ(kept->GetWrk(), &m.wrk);
        owned.release();
    }
}
