#include "work/CArticWrk.h"

#include "base/Cp932.h"
#include "base/List.h"
#include "base/Texts.h"
#include "work/CArticErr.h"
#include "work/CArticErrMsg.h"
#include "work/CArticFngrInfo.h"
#include "work/CArticPos.h"
#include "work/CArticProcView.h"
#include "work/CArticUtil.h"
#include "testing/WrkModelBuilder.h"
#include "work/CArticWrkBlk.h"
#include "work/CArticWrkCond.h"
#include "work/CArticWrkEvnt.h"
#include "work/CArticWrkTrk.h"
#include "work/MpRecords.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <random>
#include <vector>

namespace {

struct Meas {
    std::uint32_t meas, beat, tick;
    bool operator==(const Meas&) const = default;
};

// A track (number trkNo, channel ch, port 0) with one block of the given part mode, added to wrk.
CArticWrkTrk* AddTrk(CArticWrk& wrk, std::uint32_t trkNo, std::uint32_t ch, std::uint8_t partMode = 0)
{
    auto* trk = new CArticWrkTrk(&wrk, trkNo, ch, 0);
    wrk.AddTail(trk);
    trk->NewBlk()->SetPartMode(partMode);
    return trk;
}

// A model with track 0 (measure block) and any number of part tracks.
class WrkModel {
public:
    WrkModel()
    {
        trk0 = new CArticWrkTrk(&wrk, 0, 0xFFFFFFFE, 0xFFFFFFFF);
        wrk.AddTail(trk0);
        measBlk = trk0->NewBlk();
        wrk.SetMeasBlk(measBlk);
    }

    CArticWrkBlk* AddPart(std::uint32_t trkNo, int selected = 1, std::uint8_t partMode = 0)
    {
        auto* trk = new CArticWrkTrk(&wrk, trkNo, trkNo, 0);
        wrk.AddTail(trk);
        trk->SetSelTrk(selected);
        CArticWrkBlk* blk = trk->NewBlk();
        blk->SetPartMode(partMode);
        return blk;
    }

    CArticWrkEvnt* Make(CArticWrkBlk* blk, std::uint8_t status, std::int64_t t, std::uint8_t p1 = 0,
                        std::uint8_t p2 = 0, std::int64_t gate = 0)
    {
        auto* e = new CArticWrkEvnt(blk, nextNo++);
        e->SetStatus(status);
        e->SetTime(t, 1);
        e->SetPost1(p1);
        e->SetPost2(p2);
        e->SetGateTime(gate);
        return e;
    }

    CArticWrkEvnt* Note(CArticWrkBlk* blk, std::int64_t t, std::uint8_t key, std::int64_t gate = 100)
    {
        CArticWrkEvnt* e = Make(blk, 0x90, t, key, 100, gate);
        blk->Sort(e, 1);
        return e;
    }

    // A time signature at t whose own position is meas/1/0.
    CArticWrkEvnt* Beat(std::int64_t t, std::uint32_t meas, std::uint8_t num, std::uint8_t den)
    {
        CArticWrkEvnt* e = Make(measBlk, 0xFF, t);
        std::uint8_t body[4] = {};
        CArticUtil::SetBeat(body, num, den, 1920u / den);
        e->SetMeta(0x58, body, 4);
        _WRK_EVNT rec;
        e->Get(rec);
        rec.Meas = meas;
        rec.Beat = 1;
        rec.Tick = 0;
        e->Set(rec);
        measBlk->Sort(e, 1);
        return e;
    }

    Meas MeasOf(std::int64_t t)
    {
        Meas m{0, 0, 0};
        EXPECT_EQ(wrk.GetEvntMeas(t, &m.meas, &m.beat, &m.tick), 0);
        return m;
    }

    std::int64_t TimeOf(Meas m)
    {
        std::int64_t t = -1;
        EXPECT_EQ(wrk.GetEvntTime(m.meas, m.beat, m.tick, &t), 0);
        return t;
    }

    CArticWrk wrk;
    CArticWrkTrk* trk0 = nullptr;
    CArticWrkBlk* measBlk = nullptr;
    std::uint32_t nextNo = 0;
};

class CountingView : public CArticProcView {
public:
    void StepProgress(int step) override
    {
        EXPECT_EQ(step, 0);
        ++calls;
    }
    int calls = 0;
};

class CArticWrkTest : public ::testing::Test {
protected:
    void SetUp() override { CArticErr::Clear(); }
    void TearDown() override
    {
        CArticProcView::SetCurrent(nullptr);
        CArticErr::Delete();
    }
};

// The dialog text a report shows: the title, CR and the labelled error record.
qv::ByteString Shown(const char* titleUtf8, const char* textUtf8, const char* cls, const char* funcUtf8,
                     const char* detailUtf8)
{
    CArticErrMsg rec;
    rec.Set(qv::Cp932::FromUtf8(textUtf8), cls, qv::Cp932::FromUtf8(funcUtf8), qv::Cp932::FromUtf8(detailUtf8));
    qv::ByteString formatted;
    rec.Get(formatted);
    return qv::Cp932::FromUtf8(titleUtf8) + "\r" + formatted;
}

std::vector<std::uint32_t> Numbers(CArticWrkBlk* blk)
{
    std::vector<std::uint32_t> out;
    for (qv::Position p = blk->GetHeadPos(); p;) out.push_back(blk->GetNext(p)->GetEvntNo());
    return out;
}

std::vector<int> Keys(CArticWrkBlk* blk)
{
    std::vector<int> out;
    for (qv::Position p = blk->GetHeadPos(); p;) out.push_back(blk->GetNext(p)->GetPost1());
    return out;
}

// Every event of the model is registered under its number at its own list positions.
void ExpectRegistrationsCurrent(CArticWrk& wrk)
{
    for (CArticWrkTrk* trk : *wrk.GetTrkList())
        for (CArticWrkBlk* blk : *trk->GetBlkList())
            for (qv::Position p = blk->GetHeadPos(); p;) {
                CArticWrkEvnt* e = blk->GetNext(p);
                CArticWrkEvnt* found = nullptr;
                EXPECT_EQ(wrk.GetEvntInEvntPosArray(e->GetEvntNo(), &found), 1);
                EXPECT_EQ(found, e);
            }
}

} // namespace

// ---- Measure arithmetic -----------------------------------------------------------------------

TEST_F(CArticWrkTest, MeasureArithmeticWithoutTimeSignatureCountsFourFour)
{
    WrkModel m;
    EXPECT_EQ(m.MeasOf(1920), (Meas{2, 1, 0}));
    EXPECT_EQ(m.MeasOf(0), (Meas{1, 1, 0}));
    EXPECT_EQ(m.MeasOf(2399), (Meas{2, 1, 479}));
    EXPECT_EQ(m.TimeOf({3, 2, 10}), 4330);

    CArticWrk bare;  // no measure block: nothing to compute
    std::uint32_t meas = 99;
    std::int64_t t = 99;
    EXPECT_EQ(bare.GetEvntMeas(0, &meas, nullptr, nullptr), 1);
    EXPECT_EQ(bare.GetEvntTime(1, 1, 0, &t), 1);
    EXPECT_EQ(meas, 99u);
    EXPECT_EQ(t, 99);
}

TEST_F(CArticWrkTest, MeasureArithmeticAcrossTimeSignatureChanges)
{
    struct Row {
        std::int64_t t;
        Meas pos;
    };
    {
        WrkModel m;  // 6/8 alone at 960, position 3/1/0
        m.Beat(960, 3, 6, 8);
        EXPECT_EQ(m.MeasOf(960 + 1440), (Meas{4, 1, 0}));
    }
    WrkModel m;  // 3/4 from the start, 6/8 from measure 3 (tick 2880)
    m.Beat(0, 1, 3, 4);
    m.Beat(2880, 3, 6, 8);
    const Row rows[] = {
        {1440, {2, 1, 0}}, {1439, {1, 3, 479}}, {2879, {2, 3, 479}},  {2880, {3, 1, 0}},
        {3119, {3, 1, 239}}, {3120, {3, 2, 0}}, {4320, {4, 1, 0}},     {4319, {3, 6, 239}},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(m.MeasOf(r.t), r.pos) << r.t;
        EXPECT_EQ(m.TimeOf(r.pos), r.t) << r.t;
    }
    // The two directions are inverse over the whole range.
    for (std::int64_t t = 0; t < 8000; t += 37) EXPECT_EQ(m.TimeOf(m.MeasOf(t)), t) << t;
}

TEST_F(CArticWrkTest, TimeSignatureWithoutNumeratorIsPassedOver)
{
    WrkModel m;
    m.Beat(0, 1, 3, 4);
    m.Beat(1440, 2, 0, 4);  // no measure length: the 3/4 stays in force
    EXPECT_EQ(m.MeasOf(1440), (Meas{2, 1, 0}));
    EXPECT_EQ(m.MeasOf(3000), (Meas{3, 1, 120}));
    EXPECT_EQ(m.TimeOf({3, 1, 120}), 3000);

    WrkModel only;  // the only time signature has numerator 0: plain 4/4 at 480
    only.Beat(0, 1, 0, 4);
    EXPECT_EQ(only.MeasOf(1920), (Meas{2, 1, 0}));
    EXPECT_EQ(only.TimeOf({2, 1, 0}), 1920);

    // A body shorter than four bytes is passed over the same way, here and in the block's time
    // recalculation.
    WrkModel shortBody;
    shortBody.Beat(0, 1, 3, 4);
    CArticWrkEvnt* cut = shortBody.Make(shortBody.measBlk, 0xFF, 1440);
    const std::uint8_t twoBytes[2] = {5, 3};  // read as 5/8 it would give 3/2/120 below
    cut->SetMeta(0x58, twoBytes, 2);
    cut->SetMeas(2, 1, 0);
    shortBody.measBlk->Sort(cut, 1);
    EXPECT_EQ(shortBody.MeasOf(3000), (Meas{3, 1, 120}));
    EXPECT_EQ(shortBody.TimeOf({3, 1, 120}), 3000);
    EXPECT_EQ(cut->GetTimeSig(nullptr, nullptr), false);
    CArticWrkEvnt* later = shortBody.Make(shortBody.measBlk, 0xFF, 2000);
    later->SetMeta(0x01, twoBytes, 2);
    shortBody.measBlk->Sort(later, 1);
    later->SetMeas(3, 1, 120);
    EXPECT_EQ(later->GetTime(), 3000);
}

TEST_F(CArticWrkTest, ExtremeTimesSaturateInTheMeasureArithmetic)
{
    WrkModel m;
    m.Beat(-960, 1, 3, 4);
    std::int64_t t = 0;
    EXPECT_EQ(m.wrk.GetEvntMeas(CArticWrk::kNoTime, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(m.wrk.GetEvntTime(0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, &t), 0);
    EXPECT_GT(t, 0);

    WrkModel late;
    late.Beat(CArticWrk::kNoTime - 10, 1, 4, 4);
    EXPECT_EQ(late.wrk.GetEvntTime(0xFFFFFFFFu, 1, 0, &t), 0);
    EXPECT_EQ(t, CArticWrk::kNoTime);
}

// ---- Registration -----------------------------------------------------------------------------

TEST_F(CArticWrkTest, RegistrationConflictIsReportedOnceWithTheEventLine)
{
    WrkModel m;
    CArticWrkBlk* blk = m.AddPart(1);
    m.nextNo = 3;
    CArticWrkEvnt* first = m.Note(blk, 0, 60);
    CArticWrkEvnt* twin = m.Make(blk, 0x90, 480, 62, 90, 240);
    twin->SetEvntNo(3);
    blk->AddTail(twin, 0);

    EXPECT_EQ(m.wrk.SetEvntPos(twin), 1);
    EXPECT_EQ(m.wrk.SetEvntPos(twin), 1);  // shown once in the event's life

    qv::StringList msgs;
    ASSERT_EQ(CArticErr::GetMsgStrList(msgs), 0);
    qv::StringList line;
    ASSERT_EQ(twin->GetStrList(line, 0x7FFFFFFF, 0), 0);
    ASSERT_EQ(msgs.GetCount(), 1);
    EXPECT_EQ(msgs.GetHead(), line.GetHead());
    EXPECT_EQ(CArticErr::GetMsgCount(), 2);  // the error and its event line

    EXPECT_EQ(CArticErr::GetErrDlg()->GetAllMsg(),
              Shown("中間音符ﾃﾞｰﾀ・ｲﾍﾞﾝﾄのﾎﾟｼﾞｼｮﾝ配列登録でｴﾗｰが発生した。", "ｲﾍﾞﾝﾄを多重に登録しようとしています。",
                    "CArticWrkEvnt", "CArticWrkｸﾗｽのSetEvntPosﾒｿｯﾄﾞを参照して下さい。", "ｲﾍﾞﾝﾄ番号 = 3"));
    EXPECT_EQ(CArticErr::GetErrDlg()->GetType(), 0x10u);

    // The first registration is untouched.
    CArticWrkEvnt* found = nullptr;
    EXPECT_EQ(m.wrk.GetEvntPos(3, &found), 0);
    EXPECT_EQ(found, first);
    blk->Remove(twin, nullptr);
    delete twin;
}

TEST_F(CArticWrkTest, TakenNumberMovesToAFreeOneWhenAllowed)
{
    WrkModel m;
    CArticWrkBlk* blk = m.AddPart(1);
    m.Note(blk, 0, 60);  // 0
    m.Note(blk, 0, 62);  // 1
    m.wrk.ChangeEvntNo(1);
    CArticWrkEvnt* twin = m.Make(blk, 0x90, 10, 64);
    twin->SetEvntNo(1);
    blk->Sort(twin, 1);
    EXPECT_EQ(twin->GetEvntNo(), 2u);
    EXPECT_EQ(m.wrk.GetEvntInEvntPosArray(2, 1), twin);
    EXPECT_EQ(CArticErr::GetMsgCount(), 0);
}

TEST_F(CArticWrkTest, ArrayGrowsInStepsOfTwoAndHandsOutNumbersAboveTheHighest)
{
    WrkModel m;
    CArticWrkBlk* blk = m.AddPart(1);
    for (std::uint32_t no : {0u, 1u, 5u}) {
        m.nextNo = no;
        m.Note(blk, no * 10, 60);
    }
    EXPECT_EQ(m.wrk.GetEvntPosArray()->GetSize(), 6);
    EXPECT_EQ(m.wrk.GetFreeEvntNo(), 6u);  // 2 to 4 are below the highest and not reused
    EXPECT_EQ(m.wrk.GetFreeEvntNo(3), 3u);
    EXPECT_EQ(m.wrk.GetFreeEvntNo(1), 6u);
    EXPECT_EQ(m.wrk.GetFreeEvntNo(40), 40u);
    m.nextNo = 6;
    m.Note(blk, 60, 60);
    EXPECT_EQ(m.wrk.GetEvntPosArray()->GetSize(), 8);
}

TEST_F(CArticWrkTest, ReRegistrationOutsideTheArrayIsReported)
{
    WrkModel m;
    CArticWrkBlk* blk = m.AddPart(1);
    CArticWrkEvnt* e = m.Note(blk, 0, 60);
    e->SetEvntNo(9);
    EXPECT_EQ(m.wrk.ResetEvntPos(e), 1);
    EXPECT_EQ(CArticErr::GetErrDlg()->GetAllMsg(),
              Shown("中間音符ﾃﾞｰﾀ・ｲﾍﾞﾝﾄに対応するﾎﾟｼﾞｼｮﾝ配列を変更する際にｴﾗｰが発生した。", "ｲﾍﾞﾝﾄ番号に誤りがあります。",
                    "CArticWrkEvnt", "CArticWrkｸﾗｽのResetEvntPosﾒｿｯﾄﾞを参照して下さい。",
                    "ｲﾍﾞﾝﾄ番号 = 9    ｲﾍﾞﾝﾄ登録可能な数 = 2"));
    e->SetEvntNo(0);
}

TEST_F(CArticWrkTest, EventPositionQueriesAndDeletion)
{
    WrkModel m;
    CArticWrkBlk* blk = m.AddPart(1);
    CArticWrkEvnt* a = m.Note(blk, 0, 60);
    CArticWrkEvnt* b = m.Note(blk, 480, 62);
    CArticPos* pos = nullptr;
    EXPECT_EQ(m.wrk.GetEvntPos(b, &pos), 0);
    ASSERT_NE(pos, nullptr);
    EXPECT_EQ(pos->GetWrkEvnt(), b);
    EXPECT_EQ(pos->GetRefWrkEvnt(), b);
    EXPECT_EQ(pos->GetEvnt(), b->GetPosEvnt());
    EXPECT_EQ(pos->GetKeyHead(), 62);
    EXPECT_EQ(m.wrk.IsEvntPos(a), 1);

    // A destroyed event leaves its number taken but blank.
    EXPECT_EQ(m.wrk.DeleteEvnt(a), 0);
    EXPECT_EQ(m.wrk.IsEvntPos(a), 0);
    EXPECT_EQ(m.wrk.GetEvntPos(0u, nullptr), 1);
    EXPECT_EQ(m.wrk.GetEvntInEvntPosArray(0, 0), nullptr);
    EXPECT_EQ(blk->GetCount(), 1);

    CArticWrkEvnt stray;
    EXPECT_EQ(m.wrk.DeleteEvnt(&stray), 1);
    EXPECT_EQ(m.wrk.GetEvntPos(&stray, &pos), 1);
    EXPECT_EQ(pos, nullptr);
}

TEST_F(CArticWrkTest, ResetAllEvntPosDeletesOnlyEventsOutsideEveryBlock)
{
    WrkModel m;
    CArticWrkBlk* blk = m.AddPart(1);
    m.Note(blk, 0, 60);
    // A registered event with no block (a placeholder): the model deletes it.
    auto* orphan = new CArticWrkEvnt(nullptr, 7);
    m.wrk.SetEvntPos(orphan);
    // Events registered while their track and block had no list position yet.
    auto* lateTrk = new CArticWrkTrk(&m.wrk, 2, 1, 0);
    auto* lateBlk = new CArticWrkBlk(lateTrk, 0);
    auto* late = new CArticWrkEvnt(lateBlk, 3);
    late->SetStatus(0x90);
    lateBlk->AddTail(late, 1);
    m.wrk.AddTail(lateTrk);
    lateTrk->AddTail(lateBlk);
    CArticWrkEvnt* found = nullptr;
    EXPECT_EQ(m.wrk.GetEvntInEvntPosArray(3, &found), 0);  // not resolvable yet

    EXPECT_EQ(m.wrk.ResetAllEvntPos(), 0);
    EXPECT_EQ(m.wrk.GetEvntPos(7u, nullptr), 1);
    EXPECT_EQ(m.wrk.GetEvntInEvntPosArray(3, &found), 1);  // refreshed, kept
    EXPECT_EQ(found, late);
    EXPECT_EQ(m.wrk.GetMaxEvntNo(), 3u);
    // The model's destruction deletes the late event once (sanitizers watch).
}

// ---- Safe positions, owned events, two-way links ---------------------------------------------

TEST_F(CArticWrkTest, UnlinkedEventsAndBlocksNoLongerResolve)
{
    WrkModel m;
    CArticWrkBlk* blk = m.AddPart(1);
    CArticWrkEvnt* a = m.Note(blk, 0, 60);
    CArticWrkEvnt* b = m.Note(blk, 480, 62);
    CArticWrkEvnt* c = m.Note(blk, 960, 64);
    CArticWrkEvnt* found = nullptr;

    // Unlinking frees a's list node; its record keeps the old positions, which are never followed.
    blk->Remove(a, nullptr);
    EXPECT_EQ(m.wrk.GetEvntInEvntPosArray(a->GetEvntNo(), &found), 0);
    EXPECT_EQ(m.wrk.GetEvntInEvntPosArray(a->GetEvntNo(), 1), nullptr);
    EXPECT_EQ(m.wrk.GetEvntInEvntPosArray(a->GetEvntNo(), 0), a);  // the stored event, still alive
    EXPECT_EQ(m.wrk.GetPrevEvntInEvntPosArray(b->GetEvntNo(), 1), nullptr);  // a is passed over
    EXPECT_EQ(m.wrk.GetFirstEvntInEvntPosArray(1), b);
    // Put back elsewhere without re-registration: still not the stored place. A node held
    // elsewhere takes the freed node's memory first, so that a's new node is another one also
    // where the pools hand freed memory out again.
    qv::PtrList<CArticWrkEvnt> holder;
    holder.AddTail(a);
    blk->AddTail(a, 0);
    EXPECT_EQ(m.wrk.GetEvntInEvntPosArray(a->GetEvntNo(), 1), nullptr);
    m.wrk.ResetEvntPos(a);
    EXPECT_EQ(m.wrk.GetEvntInEvntPosArray(a->GetEvntNo(), 1), a);

    // A block taken out of its track: none of its events resolve, in any walk.
    CArticWrkTrk* trk = blk->GetOwner();
    EXPECT_EQ(trk->Remove(blk, nullptr), 1);
    EXPECT_EQ(blk->GetPosBlk(), nullptr);
    for (CArticWrkEvnt* e : {a, b, c}) EXPECT_EQ(m.wrk.GetEvntInEvntPosArray(e->GetEvntNo(), &found), 0);
    EXPECT_EQ(m.wrk.GetFirstEvntInEvntPosArray(1), nullptr);
    EXPECT_EQ(m.wrk.GetLastEvntInEvntPosArray(0), nullptr);
    std::int64_t rest = -1;
    EXPECT_EQ(m.wrk.GetWrkPrevRestInEvntPosArray(c->GetEvntNo(), &rest), 1);
    CArticWrk other;
    EXPECT_EQ(m.wrk.SetFngrInfo(&other), 0);
    EXPECT_EQ(m.wrk.RestoreProb(&other), 0);

    // Its destruction blanks the records; nothing is read from the freed events afterwards.
    delete blk;
    for (std::uint32_t n = 0; n < 3; ++n) {
        EXPECT_EQ(m.wrk.GetEvntInEvntPosArray(n, 0), nullptr);
        EXPECT_EQ(m.wrk.GetEvntPos(n, &found), 0);
        EXPECT_EQ(found, nullptr);
    }
    EXPECT_EQ(m.wrk.GetOutArray(1u), nullptr);
    EXPECT_EQ(m.wrk.ResetAllEvntPos(), 0);
}

TEST_F(CArticWrkTest, NoteOnByNumberIsTheResolvedEventWhenItIsANoteOn)
{
    WrkModel m;
    CArticWrkBlk* blk = m.AddPart(1);
    CArticWrkEvnt* a = m.Note(blk, 0, 60);
    CArticWrkEvnt* cc = m.Make(blk, 0xB0, 240, 11, 100);
    blk->Sort(cc, 1);
    CArticWrkEvnt* b = m.Note(blk, 480, 62);
    CArticWrkEvnt* c = m.Note(blk, 960, 64);
    CArticWrkEvnt* off = m.Make(blk, 0x80, 1000, 64);
    blk->Sort(off, 1);
    blk->Remove(b, nullptr);  // b's record stays, its positions no longer resolve
    // A note-on on another channel is a note-on as well.
    c->SetStatus(0x93);

    const std::uint32_t top = m.wrk.GetMaxEvntNo() + 2;  // beyond the array too
    int noteOns = 0;
    for (std::uint32_t n = 0; n <= top; ++n) {
        CArticWrkEvnt* resolved = m.wrk.GetEvntInEvntPosArray(n, 1);
        CArticWrkEvnt* expected = resolved && (resolved->GetStatus() & 0xF0) == 0x90 ? resolved : nullptr;
        EXPECT_EQ(m.wrk.GetNoteOnInEvntPosArray(n), expected) << n;
        if (expected) ++noteOns;
    }
    EXPECT_EQ(noteOns, 2);  // a and c
    EXPECT_EQ(m.wrk.GetNoteOnInEvntPosArray(a->GetEvntNo()), a);
    EXPECT_EQ(m.wrk.GetNoteOnInEvntPosArray(b->GetEvntNo()), nullptr);
    blk->AddTail(b, 0);
    m.wrk.ResetEvntPos(b);
    EXPECT_EQ(m.wrk.GetNoteOnInEvntPosArray(b->GetEvntNo()), b);
}

// Walks by number over an unchanged model are answered from the resolved index; every change
// that alters an answer (status, list position, owner, death) is seen by the next walk.
TEST_F(CArticWrkTest, NoteOnWalksByNumberFollowEveryChangeOnceTheIndexAnswersThem)
{
    WrkModel m;
    CArticWrkBlk* blk = m.AddPart(1);
    CArticWrkBlk* other = m.AddPart(2);
    std::vector<CArticWrkEvnt*> notes;
    for (int i = 0; i < 40; ++i) {
        notes.push_back(m.Note(blk, 120 * i, static_cast<std::uint8_t>(40 + i)));
        if (i % 4 == 0) blk->Sort(m.Make(blk, 0xB0, 120 * i + 1, 11, 64), 1);
    }
    const std::uint32_t top = m.wrk.GetMaxEvntNo() + 2;
    std::vector<CArticWrkEvnt*> expected(top + 1, nullptr);
    for (CArticWrkEvnt* e : notes) expected[e->GetEvntNo()] = e;
    auto walk = [&](const char* when) {
        for (std::uint32_t n = 0; n <= top; ++n) {
            EXPECT_EQ(m.wrk.GetNoteOnInEvntPosArray(n), expected[n]) << when << " " << n;
            CArticWrkEvnt* resolved = m.wrk.GetEvntInEvntPosArray(n, 1);
            if (expected[n]) {
                EXPECT_EQ(resolved, expected[n]) << when << " " << n;
            }
        }
    };
    for (int i = 0; i < 4; ++i) walk("warm");
    const std::uint64_t before = m.wrk.GetNavSteps();
    walk("indexed");
    EXPECT_EQ(m.wrk.GetNavSteps(), before);  // no cell walked: the index answered

    notes[3]->SetStatus(0xB0);
    expected[notes[3]->GetEvntNo()] = nullptr;
    walk("status");
    blk->Remove(notes[5], nullptr);
    expected[notes[5]->GetEvntNo()] = nullptr;
    walk("unlinked");
    other->Sort(notes[5], 0);  // listed elsewhere, its record still names the old place
    walk("moved");
    m.wrk.ResetEvntPos(notes[5]);
    expected[notes[5]->GetEvntNo()] = notes[5];
    walk("re-registered");
    for (int i = 0; i < 4; ++i) walk("warm again");
    const std::uint32_t dead = notes[7]->GetEvntNo();
    blk->Remove(notes[7], nullptr);
    delete notes[7];
    expected[dead] = nullptr;
    walk("deleted");
}
TEST_F(CArticWrkTest, EventsRegisteredWithoutABlockBelongToTheModel)
{
    // A detached event's death (by whoever) unregisters it: ResetAllEvntPos finds nothing to free.
    {
        WrkModel m;
        auto* gone = new CArticWrkEvnt(nullptr, 4);
        ASSERT_EQ(m.wrk.SetEvntPos(gone), 0);
        EXPECT_EQ(gone->GetRegWrk(), &m.wrk);
        delete gone;
        CArticWrkEvnt* found = nullptr;
        EXPECT_EQ(m.wrk.GetEvntPos(4u, &found), 0);
        EXPECT_EQ(found, nullptr);
        EXPECT_EQ(m.wrk.ResetAllEvntPos(), 0);
        EXPECT_EQ(m.wrk.GetEvntPos(4u, nullptr), 1);
    }
    // Clear, the destructor and ResetAllEvntPos delete the detached events the model holds (a
    // link to each tells when it dies), never an event of a block, here or in another model.
    CArticWrk elsewhere;
    auto* foreignTrk = new CArticWrkTrk(&elsewhere, 1, 0, 0);
    elsewhere.AddTail(foreignTrk);
    CArticWrkBlk* foreignBlk = foreignTrk->NewBlk();
    CArticWrkEvnt watcher;
    for (int way = 0; way < 3; ++way) {
        SCOPED_TRACE(way);
        auto m = std::make_unique<WrkModel>();
        CArticWrkBlk* blk = m->AddPart(1);
        CArticWrkEvnt* note = m->Note(blk, 0, 60);
        CArticWrkEvnt* twice = m->Note(blk, 480, 62);
        twice->SetEvntNo(40);
        ASSERT_EQ(m->wrk.SetEvntPos(twice), 0);  // held in two cells
        auto* detached = new CArticWrkEvnt(nullptr, 9);
        ASSERT_EQ(m->wrk.SetEvntPos(detached), 0);
        // An event of another model's block registered here with no place of its own in this model.
        auto* visitor = new CArticWrkEvnt(nullptr, 11);
        ASSERT_EQ(m->wrk.SetEvntPos(visitor), 0);
        foreignBlk->AddTail(visitor, 0);
        visitor->SetOwner(foreignBlk);
        watcher.SetSeqWrkEvnt(detached);
        watcher.SetProcWrkEvnt(note);
        if (way == 0) {
            m->wrk.Clear();
        } else if (way == 1) {
            m.reset();
        } else {
            EXPECT_EQ(m->wrk.ResetAllEvntPos(), 0);
        }
        EXPECT_EQ(watcher.GetSeqWrkEvnt(), nullptr);
        EXPECT_EQ(watcher.GetProcWrkEvnt(), way == 2 ? note : nullptr);
        EXPECT_EQ(foreignBlk->Find(visitor) != nullptr, true);
        EXPECT_EQ(visitor->GetRegWrk(), nullptr);
        if (way == 0) {
            // The cleared model registers and resolves anew.
            EXPECT_EQ(m->wrk.GetEvntPosArray()->GetSize(), 0);
            CArticWrkEvnt* later = m->Note(m->AddPart(2), 0, 60);
            EXPECT_EQ(m->wrk.GetEvntInEvntPosArray(later->GetEvntNo(), 1), later);
            EXPECT_EQ(m->wrk.IsEvntPos(later), 1);
            EXPECT_EQ(m->wrk.IsEvntPos(visitor), 0);
        }
    }
    EXPECT_EQ(foreignBlk->GetCount(), 3);  // deleted with `elsewhere`
}

TEST_F(CArticWrkTest, AnEventIsRegisteredInOneModelAndBelowTheNumberBound)
{
    CArticErr::DispErrDlg(0);
    WrkModel a;
    WrkModel b;
    CArticWrkEvnt* note = a.Note(a.AddPart(1), 0, 60);
    // Registered in a: b refuses it with the registration report.
    EXPECT_EQ(b.wrk.SetEvntPos(note), 1);
    EXPECT_EQ(CArticErr::GetMsgCount(), 2);
    EXPECT_EQ(note->GetRegWrk(), &a.wrk);
    EXPECT_EQ(b.wrk.ResetEvntPos(note), 1);

    // Numbers above 16,777,215 are refused before the array grows (0x7FFFFFF0 would be 16 GB).
    for (std::uint32_t no : {0x7FFFFFF0u, 0x1000000u}) {
        CArticWrkEvnt far(nullptr, no);
        EXPECT_EQ(b.wrk.SetEvntPos(&far), 1) << no;
        EXPECT_EQ(far.GetRegWrk(), nullptr);
    }
    EXPECT_EQ(b.wrk.GetEvntPosArray()->GetSize(), 2);
    EXPECT_EQ(CArticWrk::kMaxEvntNo, 16777215u);
}

TEST_F(CArticWrkTest, LinksIntoAnotherModelAreClearedWhenEitherSideDies)
{
    WrkModel src;
    CArticWrkBlk* blk = src.AddPart(1);
    CArticWrkEvnt* a = src.Note(blk, 0, 60);
    CArticWrkEvnt* b = src.Note(blk, 480, 64);
    std::uint32_t copyNoOfA = 0;
    {
        WrkModel dst;
        CArticWrkBlk* copy = dst.AddPart(1);
        EXPECT_EQ(copy->CopyBlkByNewEvntNo(blk, 1), 0);
        ASSERT_NE(a->GetSeqWrkEvnt(), nullptr);
        copyNoOfA = a->GetSeqWrkEvnt()->GetEvntNo();
        EXPECT_EQ(src.wrk.GetEvntBySeqEvnt(copyNoOfA), a);

        CArticWrk core;
        core.CopyForCore(src.wrk);
        CArticWrkEvnt* coreA = core.GetEvntByEvntNo(a->GetEvntNo());
        ASSERT_NE(coreA, nullptr);
        EXPECT_EQ(coreA->GetProcWrkEvnt(), a);
        // Chord links in both directions.
        a->AddChordEvnt(coreA);
        a->AddChordEvnt(coreA);
        a->AddHarmoEvnt(coreA);
        a->SetChordFirstEvnt(coreA);
        coreA->AddChordEvnt(a);
    }
    // The copies are gone: the links into them went with them.
    EXPECT_EQ(a->GetSeqWrkEvnt(), nullptr);
    EXPECT_EQ(b->GetSeqWrkEvnt(), nullptr);
    EXPECT_EQ(src.wrk.GetEvntBySeqEvnt(copyNoOfA), nullptr);
    EXPECT_EQ(a->GetChordEvntList()->GetCount(), 0);
    EXPECT_EQ(a->GetHarmoEvntList()->GetCount(), 0);
    EXPECT_EQ(a->GetChordFirstEvnt(), nullptr);

    // The other way round: a core copy outlives its source.
    auto core = std::make_unique<CArticWrk>();
    core->CopyForCore(src.wrk);
    CArticWrkEvnt* coreB = core->GetEvntByEvntNo(b->GetEvntNo());
    ASSERT_NE(coreB, nullptr);
    EXPECT_EQ(coreB->GetProcWrkEvnt(), b);
    src.wrk.Clear();
    EXPECT_EQ(coreB->GetProcWrkEvnt(), nullptr);
}

// ---- Track numbers ----------------------------------------------------------------------------

TEST_F(CArticWrkTest, NewTrkTakesFreeNumbersByKind)
{
    CArticWrk wrk;
    CArticWrkTrk* first = wrk.NewTrk(7);  // an empty list gives 0 for every kind
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetTrkNo(), 0u);
    CArticWrkTrk* drum = wrk.NewTrk(1);
    ASSERT_NE(drum, nullptr);
    EXPECT_EQ(drum->GetTrkNo(), 10u);
    EXPECT_EQ(drum->GetCh(), 0xFFFFFFFEu);
    EXPECT_EQ(drum->GetPort(), 0xFFFFFFFFu);
    EXPECT_EQ(wrk.NewTrk(2), nullptr);  // 10 taken
    std::vector<std::uint32_t> normal;
    for (int i = 0; i < 14; ++i) normal.push_back(wrk.NewTrk(0)->GetTrkNo());
    EXPECT_EQ(normal, (std::vector<std::uint32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 14, 15}));
    EXPECT_EQ(wrk.NewTrk(0), nullptr);
    EXPECT_EQ(wrk.NewTrk(9), nullptr);
}

TEST_F(CArticWrkTest, AssignWrkGivesDrumPartsTheirChannel)
{
    struct Row {
        int normals;
        std::vector<std::uint32_t> normalNos;
    };
    const Row rows[] = {
        {3, {0, 1, 2}},
        {11, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 11}},
    };
    for (const Row& r : rows) {
        CArticWrk wrk;
        std::vector<CArticWrkTrk*> normals;
        for (int i = 0; i < r.normals; ++i) normals.push_back(AddTrk(wrk, 15, 0));
        CArticWrkTrk* drum = AddTrk(wrk, 3, 9, 1);
        EXPECT_EQ(wrk.AssignWrk(), 0);
        std::vector<std::uint32_t> got;
        for (CArticWrkTrk* t : normals) got.push_back(t->GetTrkNo());
        EXPECT_EQ(got, r.normalNos) << r.normals;
        EXPECT_EQ(drum->GetTrkNo(), 10u) << r.normals;
    }
}

TEST_F(CArticWrkTest, AssignWrkReportsWhenNoNormalNumberIsLeft)
{
    CArticWrk wrk;
    wrk.SetMaxPartNum(4);
    for (int i = 0; i < 4; ++i) AddTrk(wrk, 0, 0, i == 3 ? 1 : 0);
    // Numbers 0-3 hold three normal parts; the drum part finds 16k+10 beyond the range and
    // takes the free number 3.
    EXPECT_EQ(wrk.AssignWrk(), 0);
    EXPECT_EQ(wrk.GetTrkNo(3), 3u);

    CArticWrk full;
    full.SetMaxPartNum(2);
    for (int i = 0; i < 3; ++i) AddTrk(full, 0, 0);
    EXPECT_EQ(full.AssignWrk(), 1);  // more tracks than numbers
    full.SetMaxPartNum(3);
    full.Get(2)->Get(0)->SetPartMode(2);
    full.Get(2)->SetTrkNo(10);
    auto* extra = full.Get(1);
    extra->Get(0)->SetPartMode(0);
    // Two normal parts and a drum part in three numbers: the drum keeps 10 (no check).
    EXPECT_EQ(full.AssignWrk(), 0);

    // 26 normal parts skip 10 and 26 and need 27, beyond 0-26.
    CArticWrk tight;
    tight.SetMaxPartNum(27);
    for (int i = 0; i < 27; ++i) AddTrk(tight, 0, 0, i == 26 ? 1 : 0);
    EXPECT_EQ(tight.AssignWrk(), 1);
    EXPECT_EQ(CArticErr::GetErrDlg()->GetAllMsg(),
              Shown("中間音符ﾃﾞｰﾀ内のNormalﾊﾟｰﾄを再ｱｻｲﾝでｴﾗｰが発生した。", "空いているNormalのﾄﾗｯｸがありません。",
                    "CArticWrk", "NormalAssign", "処理中のﾄﾗｯｸのﾄﾗｯｸ番号 = 27"));
    EXPECT_EQ(tight.GetTrkNo(24), 25u);  // numbered so far
}

// ---- Renumbering, sorting, merging ------------------------------------------------------------

TEST_F(CArticWrkTest, RenumberFollowsTimeOrderAcrossTracks)
{
    WrkModel m;
    CArticWrkBlk* a = m.AddPart(1);
    CArticWrkBlk* b = m.AddPart(2);
    m.nextNo = 100;
    m.Note(a, 480, 64);
    m.Note(a, 0, 60);
    m.Note(b, 480, 60);
    CArticWrkEvnt* cc = m.Make(b, 0xB0, 480, 7, 100);
    b->Sort(cc, 1);
    m.Note(b, 240, 67);
    EXPECT_EQ(m.wrk.Renumber(), 0);
    // Time order; at 480 the note 60 of track 2 goes before the note 64 of track 1, the
    // control change after both.
    EXPECT_EQ(Numbers(a), (std::vector<std::uint32_t>{0, 3}));
    EXPECT_EQ(Numbers(b), (std::vector<std::uint32_t>{1, 2, 4}));
    EXPECT_EQ(m.wrk.GetEvntPosArray()->GetSize(), 6);
    ExpectRegistrationsCurrent(m.wrk);
}

TEST_F(CArticWrkTest, RenumberFailsOnABlockThatCannotListItsEvents)
{
    // A block whose events cannot be listed (its list is a member, so it always has one; the
    // failure is that of a clone or a sort): the model's list is built through the tracks' and
    // blocks' walks, and the block's failure stops the renumbering.
    struct FailingBlk : CArticWrkBlk {
        using CArticWrkBlk::CArticWrkBlk;
        int MakeWrkEvntList(EvntList*, int) override { return 1; }
    };
    WrkModel m;
    CArticWrkBlk* blk = m.AddPart(1);
    m.nextNo = 7;
    CArticWrkEvnt* a = m.Note(blk, 480, 60);
    blk->GetOwner()->AddTail(new FailingBlk(blk->GetOwner(), 1));
    EXPECT_EQ(m.wrk.Renumber(), 1);
    EXPECT_EQ(a->GetEvntNo(), 7u);
}

TEST_F(CArticWrkTest, RenumberEdgeCases)
{
    {
        WrkModel m;
        CArticWrkBlk* a = m.AddPart(1);
        m.nextNo = 5;
        m.Note(a, 0, 60);
        m.wrk.AddTail(new CArticWrkTrk(&m.wrk, 2, 1, 0));  // a track without blocks
        EXPECT_EQ(m.wrk.Renumber(), 1);
        EXPECT_EQ(Numbers(a), (std::vector<std::uint32_t>{5}));
    }
    {
        WrkModel m;
        m.AddPart(1);
        EXPECT_EQ(m.wrk.Renumber(), 1);
        EXPECT_EQ(m.wrk.GetEvntPosArray()->GetSize(), 2);
    }
    {
        WrkModel m;
        CArticWrkBlk* a = m.AddPart(1);
        m.nextNo = 4;
        m.Note(a, 0, 60);
        auto* orphan = new CArticWrkEvnt(nullptr, 1);
        m.wrk.SetEvntPos(orphan);  // registered without a place: numbered last
        EXPECT_EQ(m.wrk.Renumber(), 0);
        EXPECT_EQ(orphan->GetEvntNo(), 1u);
        EXPECT_EQ(m.wrk.GetEvntInEvntPosArray(1, 0), orphan);
        delete orphan;
    }
}

TEST_F(CArticWrkTest, RenumberingAnUnchangedModelAgainWalksNothingUnlessARegistrationWasRefused)
{
    WrkModel m;
    CArticWrkBlk* a = m.AddPart(1);
    m.nextNo = 100;
    m.Note(a, 480, 64);
    CArticWrkEvnt* first = m.Note(a, 0, 60);
    ASSERT_EQ(m.wrk.Renumber(), 0);
    std::uint64_t steps = m.wrk.GetListSteps();
    EXPECT_EQ(m.wrk.Renumber(), 0);
    EXPECT_EQ(m.wrk.GetListSteps(), steps);
    EXPECT_EQ(Numbers(a), (std::vector<std::uint32_t>{0, 1}));
    ExpectRegistrationsCurrent(m.wrk);

    // After a change the numbers follow the lists again: a new note, then a changed number.
    m.Note(a, 240, 62);
    EXPECT_EQ(m.wrk.Renumber(), 0);
    EXPECT_GT(m.wrk.GetListSteps(), steps);
    EXPECT_EQ(Numbers(a), (std::vector<std::uint32_t>{0, 1, 2}));
    first->SetEvntNo(9);
    EXPECT_EQ(m.wrk.Renumber(), 0);
    EXPECT_EQ(Numbers(a), (std::vector<std::uint32_t>{0, 1, 2}));
    ExpectRegistrationsCurrent(m.wrk);

    // An event registered in another model is refused (and reported once): the next call walks.
    CArticWrk other;
    ASSERT_EQ(m.wrk.DeleteEvntPos(first), 0);
    ASSERT_EQ(other.SetEvntPos(first), 0);
    EXPECT_EQ(m.wrk.Renumber(), 0);
    const int reported = CArticErr::GetMsgCount();
    EXPECT_GT(reported, 0);
    steps = m.wrk.GetListSteps();
    EXPECT_EQ(m.wrk.Renumber(), 0);
    EXPECT_GT(m.wrk.GetListSteps(), steps);
    ASSERT_EQ(other.DeleteEvntPos(first), 0);
}

// Renumber keeps the records when every one belongs to a distinct listed event in the cell of its
// number, and makes them anew otherwise; either way the cells come out as new registrations in
// walk order would make them.
TEST_F(CArticWrkTest, RenumberLeavesTheCellsOfNewRegistrationsWhetherItKeepsTheRecordsOrNot)
{
    struct Model {
        WrkModel m;
        CArticWrkBlk* a = nullptr;
        CArticWrkBlk* b = nullptr;
        std::vector<CArticWrkEvnt*> notes;
        CArticWrkEvnt* cc = nullptr;
        CArticWrkEvnt* detached = nullptr;
    };
    auto record = [](CArticWrk& wrk, CArticWrkEvnt* e) {
        CArticPos* rec = nullptr;
        EXPECT_EQ(wrk.GetEvntPos(e, &rec), 0);
        return rec;
    };
    struct Case {
        const char* name;
        void (*spoil)(Model& x, CArticPos* (*record)(CArticWrk&, CArticWrkEvnt*));
    };
    const Case cases[] = {
        {"every record its event's", [](Model&, CArticPos* (*)(CArticWrk&, CArticWrkEvnt*)) {}},
        {"keys of a note's record changed",
         [](Model& x, CArticPos* (*rec)(CArticWrk&, CArticWrkEvnt*)) {
             rec(x.m.wrk, x.notes[1])->SetKeyHead(3);
             rec(x.m.wrk, x.notes[1])->SetKeyTail(4);
             rec(x.m.wrk, x.cc)->SetKeyHead(5);
         }},
        {"a record with a host event",
         [](Model& x, CArticPos* (*rec)(CArticWrk&, CArticWrkEvnt*)) {
             tagMPEVENT host{};
             host.type = MP_EVENT_NOTEON;
             rec(x.m.wrk, x.notes[0])->Set(&host);
         }},
        {"a blanked record", [](Model& x, CArticPos* (*)(CArticWrk&, CArticWrkEvnt*)) {
             x.m.wrk.ResetEvntPos(x.notes[2]->GetEvntNo());
         }},
        {"an event held in two cells",
         [](Model& x, CArticPos* (*)(CArticWrk&, CArticWrkEvnt*)) {
             x.notes[0]->SetEvntNo(40);
             x.m.wrk.SetEvntPos(x.notes[0]);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Model x;
        x.a = x.m.AddPart(1);
        x.b = x.m.AddPart(2);
        x.m.nextNo = 10;
        x.notes.push_back(x.m.Note(x.a, 480, 64));
        x.notes.push_back(x.m.Note(x.b, 0, 60));
        x.notes.push_back(x.m.Note(x.a, 240, 62));
        x.cc = x.m.Make(x.b, 0xB0, 240, 7, 100);
        x.b->Sort(x.cc, 1);
        // Links across blocks and to an event outside the lists: they stay as they are.
        x.notes[0]->SetSeqWrkEvnt(x.notes[1]);
        x.notes[2]->SetChordFirstEvnt(x.notes[1]);
        x.detached = new CArticWrkEvnt(nullptr, 30);
        ASSERT_EQ(x.m.wrk.SetEvntPos(x.detached), 0);
        x.detached->SetProcWrkEvnt(x.notes[2]);
        c.spoil(x, +record);
        ASSERT_EQ(x.m.wrk.Renumber(), 0);

        // The same numbers whichever way the records came; cell n holds the event numbered n.
        std::vector<CArticWrkEvnt*> walk = {x.notes[0], x.notes[1], x.notes[2], x.cc, x.detached};
        std::vector<std::uint32_t> numbers;
        for (CArticWrkEvnt* e : walk) numbers.push_back(e->GetEvntNo());
        EXPECT_EQ(numbers, (std::vector<std::uint32_t>{3, 0, 1, 2, 4}));
        std::sort(walk.begin(), walk.end(),
                  [](CArticWrkEvnt* l, CArticWrkEvnt* r) { return l->GetEvntNo() < r->GetEvntNo(); });
        const auto count = static_cast<std::uint32_t>(walk.size());
        ASSERT_EQ(x.m.wrk.GetEvntPosArray()->GetSize(), static_cast<int>(count + (count & 1)));
        EXPECT_EQ(x.m.wrk.GetMaxEvntNo(), count - 1);
        for (std::uint32_t n = 0; n < count; ++n) {
            CArticWrkEvnt* e = walk[n];
            EXPECT_EQ(e->GetEvntNo(), n);
            EXPECT_EQ(e->GetRegWrk(), &x.m.wrk);
            EXPECT_EQ(x.m.wrk.IsEvntPos(e), 1);
            CArticPos* rec = x.m.wrk.GetEvntPosArray()->GetAt(static_cast<int>(n));
            ASSERT_NE(rec, nullptr);
            qv::Position trk = nullptr, blk = nullptr, pos = nullptr, wantTrk = nullptr, wantBlk = nullptr,
                         wantPos = nullptr;
            CArticWrkEvnt* wrkEvnt = nullptr;
            CArticWrkEvnt* ref = nullptr;
            rec->Get(trk, blk, pos, wrkEvnt, ref);
            e->GetPos(&wantTrk, &wantBlk, &wantPos);
            EXPECT_EQ(trk, wantTrk);
            EXPECT_EQ(blk, wantBlk);
            EXPECT_EQ(pos, wantPos);
            EXPECT_EQ(wrkEvnt, e);
            EXPECT_EQ(ref, e);
            const int key = e->GetStatus() == 0x90 ? e->GetPost1() : 255;
            EXPECT_EQ(rec->GetKeyHead(), key);
            EXPECT_EQ(rec->GetKeyTail(), key);
            tagMPEVENT* host = nullptr;
            rec->Get(&host);
            EXPECT_EQ(host, nullptr);
        }
        for (int n = static_cast<int>(count); n < x.m.wrk.GetEvntPosArray()->GetSize(); ++n)
            EXPECT_EQ(x.m.wrk.GetEvntPosArray()->GetAt(n), nullptr);
        ExpectRegistrationsCurrent(x.m.wrk);
        EXPECT_EQ(x.notes[0]->GetSeqWrkEvnt(), x.notes[1]);
        EXPECT_EQ(x.notes[2]->GetChordFirstEvnt(), x.notes[1]);
        EXPECT_EQ(x.detached->GetProcWrkEvnt(), x.notes[2]);
        // The model deletes what it holds; the links go with their events.
        x.m.wrk.Clear();
        EXPECT_EQ(x.m.wrk.GetEvntPosArray()->GetSize(), 0);
    }
}

TEST_F(CArticWrkTest, LongLoopsCallTheProgressHookEveryFiftyOneEvents)
{
    CountingView view;
    CArticProcView::SetCurrent(&view);
    WrkModel m;
    CArticWrkBlk* a = m.AddPart(1);
    for (int i = 0; i < 120; ++i) m.Note(a, i * 10, 60);
    EXPECT_EQ(m.wrk.Renumber(), 0);
    EXPECT_EQ(view.calls, 2);  // the 51st and the 102nd

    view.calls = 0;
    CArticWrk copy;
    copy = m.wrk;
    EXPECT_EQ(view.calls, 2);
    view.calls = 0;
    EXPECT_EQ(copy.RestoreProb(&m.wrk), 0);
    EXPECT_EQ(view.calls, 2);

    CArticProcView::SetCurrent(nullptr);
    view.calls = 0;
    EXPECT_EQ(m.wrk.Renumber(), 0);
    EXPECT_EQ(view.calls, 0);
}

TEST_F(CArticWrkTest, SortTrkListRestoresBlockOrderAndKeepsNumbersInPlace)
{
    WrkModel m;
    CArticWrkBlk* a = m.AddPart(1);
    const int keys[] = {67, 64, 60, 72};
    const std::int64_t times[] = {480, 0, 0, 240};
    for (int i = 0; i < 4; ++i) a->AddTail(m.Make(a, 0x90, times[i], static_cast<std::uint8_t>(keys[i])), 1);
    EXPECT_EQ(m.wrk.SortTrkList(), 0);
    EXPECT_EQ(Keys(a), (std::vector<int>{60, 64, 72, 67}));
    EXPECT_EQ(Numbers(a), (std::vector<std::uint32_t>{0, 1, 2, 3}));
    ExpectRegistrationsCurrent(m.wrk);
    for (qv::Position p = a->GetHeadPos(); p;) {
        qv::Position node = p;
        EXPECT_EQ(a->GetNext(p)->GetPosEvnt(), node);
    }
}

TEST_F(CArticWrkTest, SortTrkListOrdersLikeTheBlocksSortedInsertion)
{
    struct Ev {
        std::uint8_t status;
        std::int64_t t;
        int key;
    };
    struct Row {
        const char* name;
        std::vector<Ev> events;
        std::vector<int> keys;  // keys in list order afterwards
    };
    const Row rows[] = {
        // One walk from the tail would leave 3 behind 1.
        {"late head", {{0x90, 960, 3}, {0x90, 0, 1}, {0x90, 480, 2}}, {1, 2, 3}},
        // The scan of a sorted insertion stops at the control change of the same time.
        {"control change between", {{0x90, 0, 64}, {0xB0, 0, 7}, {0x90, 0, 60}}, {64, 7, 60}},
        {"same tick", {{0x90, 0, 64}, {0x90, 0, 60}, {0x90, 0, 67}, {0xB0, 0, 7}}, {60, 64, 67, 7}},
        {"equal keys keep their order", {{0x90, 480, 60}, {0x90, 0, 62}, {0x90, 0, 62}}, {62, 62, 60}},
    };
    for (const Row& r : rows) {
        WrkModel m;
        CArticWrkBlk* a = m.AddPart(1);
        std::vector<CArticWrkEvnt*> made;
        for (const Ev& ev : r.events) {
            CArticWrkEvnt* e = m.Make(a, ev.status, ev.t, static_cast<std::uint8_t>(ev.key));
            a->AddTail(e, 1);
            made.push_back(e);
        }
        EXPECT_EQ(m.wrk.SortTrkList(), 0) << r.name;
        EXPECT_EQ(Keys(a), r.keys) << r.name;
        std::vector<std::uint32_t> inPlace;
        for (std::uint32_t i = 0; i < r.events.size(); ++i) inPlace.push_back(i);
        EXPECT_EQ(Numbers(a), inPlace) << r.name;
        ExpectRegistrationsCurrent(m.wrk);
        if (r.keys == std::vector<int>{62, 62, 60}) {
            EXPECT_EQ(a->Get(0), made[1]);
        }
    }
}

TEST_F(CArticWrkTest, MergeBlkMovesNotesAndTextsIntoTheFirstSelectedBlock)
{
    WrkModel m;
    CArticWrkBlk* target = m.AddPart(1);
    CArticWrkBlk* other = m.AddPart(2);
    CArticWrkBlk* unselected = m.AddPart(3, 0);
    m.Note(target, 0, 60);
    m.Note(target, 480, 62);
    CArticWrkEvnt* n1 = m.Note(other, 480, 55);
    CArticWrkEvnt* n2 = m.Note(other, 960, 57);
    CArticWrkEvnt* text = m.Make(other, 0xFF, 240);
    const std::uint8_t body[] = {'h', 'i'};
    text->SetMeta(0x01, body, 2);
    other->Sort(text, 1);
    CArticWrkEvnt* cc = m.Make(other, 0xB0, 100, 7, 90);
    other->Sort(cc, 1);
    m.Note(unselected, 0, 40);

    EXPECT_EQ(m.wrk.MergeBlk(), 0);
    EXPECT_EQ(Keys(target), (std::vector<int>{60, 0, 55, 62, 57}));  // 0: the text event
    EXPECT_EQ(other->GetCount(), 1);
    EXPECT_EQ(other->Get(0), cc);
    EXPECT_EQ(unselected->GetCount(), 1);
    EXPECT_EQ(n1->GetOwner(), target);
    EXPECT_EQ(n2->GetOwner(), target);
    ExpectRegistrationsCurrent(m.wrk);
}

// A block's conditions are copies of its events; the copies in a copied block belong to the
// copy, so a copy lives on and dies cleanly after its source is gone.
TEST_F(CArticWrkTest, CopiesOutliveTheirSource)
{
    auto src = std::make_unique<WrkModel>();
    CArticWrkBlk* part = src->AddPart(1);
    ASSERT_EQ(src->measBlk->SetCondPos(src->Beat(0, 1, 3, 4)), 0);
    ASSERT_EQ(part->SetCondPos(src->Note(part, 0, 60)), 0);
    CArticWrk copy;
    copy = src->wrk;
    CArticWrk core;
    core.CopyForCore(src->wrk);
    WrkModel other;
    CArticWrkBlk* renumbered = other.AddPart(2);
    ASSERT_EQ(renumbered->CopyBlkByNewEvntNo(part, 0), 0);
    std::vector<CArticWrkBlk*> copies = {copy.Get(1u)->Get(0), core.Get(1u)->Get(0), renumbered};
    for (CArticWrkBlk* blk : copies) {
        CArticWrkEvnt* cond = nullptr;
        ASSERT_EQ(blk->GetCond()->GetEvntNote(0, &cond), 0);
        EXPECT_EQ(cond->GetOwner(), blk);
    }
    CArticWrkEvnt* beat = nullptr;
    ASSERT_EQ(copy.GetMeasBlk()->GetCond()->GetEvntBeat(0, &beat), 0);
    EXPECT_EQ(beat->GetOwner(), copy.GetMeasBlk());

    src.reset();
    for (CArticWrkBlk* blk : copies) {
        std::int32_t velocity = 0;
        EXPECT_EQ(blk->GetCondPos(blk->Get(0), 10, &velocity, nullptr, nullptr), 0);
        EXPECT_EQ(velocity, 100);
    }
    copy.Clear();
    core.Clear();
    renumbered->Clear();
}

TEST_F(CArticWrkTest, ModelCopiesKeepNumbersAndTheMeasureBlock)
{
    WrkModel m;
    m.Beat(0, 1, 3, 4);
    CArticWrkBlk* a = m.AddPart(1);
    m.Note(a, 0, 60)->SetFngrInfo(1, 2, 1, 0);
    m.Note(a, 480, 62);
    m.wrk.SetMaxPartNum(12);

    CArticWrk copy;
    copy = m.wrk;
    EXPECT_EQ(copy.GetEvntNum(), 3u);
    ASSERT_NE(copy.GetMeasBlk(), nullptr);
    EXPECT_NE(copy.GetMeasBlk(), m.measBlk);
    EXPECT_EQ(copy.GetMaxPartNum(), 12);
    ExpectRegistrationsCurrent(copy);
    std::uint32_t meas = 0;
    copy.GetEvntMeas(1440, &meas, nullptr, nullptr);
    EXPECT_EQ(meas, 2u);

    CArticWrk core;
    core.CopyForCore(m.wrk);
    EXPECT_EQ(core.GetFng(), 1);
    CArticWrkEvnt* e = core.GetEvntInEvntPosArray(1, 1);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->GetProcWrkEvnt(), m.wrk.GetEvntInEvntPosArray(1, 1));
    ExpectRegistrationsCurrent(core);

    // Fingering and results travel back by event number.
    m.wrk.GetEvntInEvntPosArray(1, 1)->SetProb(2, 0.5);
    EXPECT_EQ(core.RestoreProb(&m.wrk), 0);
    EXPECT_DOUBLE_EQ(e->GetProb(2), 0.5);
    core.ClearFngrInfo();
    EXPECT_EQ(e->GetFngrInfo(), nullptr);
    e->SetFngrInfo(0, 0, 0, 0);
    EXPECT_EQ(core.SetFngrInfo(&m.wrk), 0);
    EXPECT_EQ(e->GetFngrInfo()->GetGen(), 2);
}

TEST_F(CArticWrkTest, MergeBlkSortsIntoAnUnorderedTarget)
{
    // Each event goes in with the block's Sort: scanning from the tail, after the first event
    // that is not later. Target 0, 960, 480 plus 600 gives 0, 960, 480, 600.
    WrkModel m;
    CArticWrkBlk* target = m.AddPart(1);
    CArticWrkBlk* from = m.AddPart(2);
    for (std::int64_t t : {0, 960, 480}) target->AddTail(m.Make(target, 0x90, t, 60), 1);
    m.Note(from, 600, 62);
    EXPECT_EQ(m.wrk.MergeBlk(), 0);
    std::vector<std::int64_t> times;
    for (qv::Position p = target->GetHeadPos(); p;) times.push_back(target->GetNext(p)->GetTime());
    EXPECT_EQ(times, (std::vector<std::int64_t>{0, 960, 480, 600}));
    ExpectRegistrationsCurrent(m.wrk);
}

TEST_F(CArticWrkTest, MergeBlkPlacesEventsOfAnUnorderedBlockByTime)
{
    WrkModel m;
    CArticWrkBlk* target = m.AddPart(1);
    CArticWrkBlk* other = m.AddPart(2);
    m.Note(target, 0, 60);
    m.Note(target, 960, 62);
    for (std::int64_t t : {1440, 480}) other->AddTail(m.Make(other, 0x90, t, 70), 1);  // out of order
    EXPECT_EQ(m.wrk.MergeBlk(), 0);
    std::vector<std::int64_t> times;
    for (qv::Position p = target->GetHeadPos(); p;) times.push_back(target->GetNext(p)->GetTime());
    EXPECT_EQ(times, (std::vector<std::int64_t>{0, 480, 960, 1440}));
    ExpectRegistrationsCurrent(m.wrk);
}

TEST_F(CArticWrkTest, RenumberCountsAnEventOfAnUnplacedBlockOnce)
{
    WrkModel m;
    CArticWrkBlk* a = m.AddPart(1);
    m.Note(a, 0, 60);
    // Registered while its track and block had no list position yet.
    auto* lateTrk = new CArticWrkTrk(&m.wrk, 2, 1, 0);
    auto* lateBlk = new CArticWrkBlk(lateTrk, 0);
    auto* late = new CArticWrkEvnt(lateBlk, 1);
    late->SetStatus(0x90);
    late->SetTime(480, 0);
    lateBlk->AddTail(late, 1);
    m.wrk.AddTail(lateTrk);
    lateTrk->AddTail(lateBlk);

    EXPECT_EQ(m.wrk.Renumber(), 0);
    EXPECT_EQ(late->GetEvntNo(), 1u);
    EXPECT_EQ(m.wrk.GetEvntPosArray()->GetSize(), 2);  // two events, two numbers
    EXPECT_EQ(m.wrk.GetMaxEvntNo(), 1u);
    ExpectRegistrationsCurrent(m.wrk);
    EXPECT_EQ(CArticErr::GetMsgCount(), 0);
}

TEST_F(CArticWrkTest, FingeringLinesGoToTheEventOfTheirNumber)
{
    WrkModel m;
    CArticWrkBlk* a = m.AddPart(1);
    m.Note(a, 0, 60);
    CArticWrkEvnt* second = m.Note(a, 480, 62);
    qv::StringList bad;
    bad.AddTail("x1:0[]");
    bad.AddTail(qv::Cp932::FromUtf8("w9:0[ﾎﾟｼﾞｼｮﾝ:5,弦:2,指:1,ﾌﾚｯﾄ:7,ﾁｮｰｷﾝｸﾞ:0]"));  // no such event
    EXPECT_EQ(m.wrk.SetFngrInfo(bad), 1);
    qv::StringList lines = bad;
    lines.AddTail(qv::Cp932::FromUtf8("w1:0[ﾎﾟｼﾞｼｮﾝ:5,弦:2,指:1,ﾌﾚｯﾄ:7,ﾁｮｰｷﾝｸﾞ:3]"));
    EXPECT_EQ(m.wrk.SetFngrInfo(lines), 0);
    ASSERT_NE(second->GetFngrInfo(), nullptr);
    EXPECT_EQ(second->GetFngrInfo()->GetPos(), 5);
    EXPECT_EQ(second->GetFngrInfo()->GetGen(), 2);
    EXPECT_EQ(second->GetFngrInfo()->GetFng(), 1);
    EXPECT_EQ(second->GetFngrInfo()->GetCho(), 3);
}

// ---- Navigation -------------------------------------------------------------------------------

class NavTest : public CArticWrkTest {
protected:
    void SetUp() override
    {
        CArticWrkTest::SetUp();
        a = m.AddPart(1);
        b = m.AddPart(2, 0);  // not selected
        // number: time, key, gate
        n0 = m.Note(a, 0, 60, 480);
        cc1 = m.Make(a, 0xB0, 100, 7, 80);
        a->Sort(cc1, 1);
        u2 = m.Note(b, 200, 48, 100);
        n3 = m.Note(a, 240, 64, 480);
        n4 = m.Note(a, 1000, 67, 100);
        n5 = m.Note(a, 1920, 72, 100);
        u6 = m.Note(b, 2000, 50, 100);
    }
    WrkModel m;
    CArticWrkBlk* a = nullptr;
    CArticWrkBlk* b = nullptr;
    CArticWrkEvnt *n0, *cc1, *u2, *n3, *n4, *n5, *u6;
};

TEST_F(NavTest, NumberWalks)
{
    CArticWrk& w = m.wrk;
    EXPECT_EQ(w.GetNextEvntInEvntPosArray(0, 0), cc1);
    EXPECT_EQ(w.GetNextEvntInEvntPosArray(0, 1), u2);
    EXPECT_EQ(w.GetNextEvntInEvntPosArray(0, 2u, 1), n3);
    EXPECT_EQ(w.GetNextEvntInEvntPosArray(0, 0u, 0), nullptr);  // n = 0
    EXPECT_EQ(w.GetWrkNextEvntInEvntPosArray(0, 1), n3);
    EXPECT_EQ(w.GetPrevEvntInEvntPosArray(3, 1), u2);
    EXPECT_EQ(w.GetWrkPrevEvntInEvntPosArray(3, 1), n0);
    EXPECT_EQ(w.GetPrevEvntInEvntPosArray(0, 0), nullptr);
    CArticWrkEvnt* out = nullptr;
    EXPECT_EQ(w.GetWrkNextEvntInEvntPosArray(4, 1, &out), 1);
    EXPECT_EQ(out, n5);
    EXPECT_EQ(w.GetWrkNextEvntInEvntPosArray(5, 1, &out), 0);
    EXPECT_EQ(out, nullptr);

    CArticWrk::EvntList list;
    EXPECT_EQ(w.GetNextEvntInEvntPosArray(0, 3u, 1, &list), 0);
    EXPECT_EQ(list.GetCount(), 3);
    EXPECT_EQ(list.GetTail(), n4);
    list.RemoveAll();
    EXPECT_EQ(w.GetWrkPrevEvntInEvntPosArray(6, 9u, 1, &list), 1);  // only four found
    EXPECT_EQ(list.GetCount(), 4);
    EXPECT_EQ(list.GetHead(), n5);

    EXPECT_EQ(w.GetFirstEvntInEvntPosArray(0), n0);
    EXPECT_EQ(w.GetLastEvntInEvntPosArray(1), n5);
    list.RemoveAll();
    EXPECT_EQ(w.GetLastEvntInEvntPosArray(2u, 1, &list), 0);  // all tracks, latest first
    EXPECT_EQ(list.GetHead(), u6);
    EXPECT_EQ(list.GetTail(), n5);
}

TEST_F(NavTest, MeasureAndTimeWindows)
{
    CArticWrk& w = m.wrk;
    EXPECT_EQ(w.GetFirstMeasEvntInEvntPosArray(n4, 1), n0);
    EXPECT_EQ(w.GetLastMeasEvntInEvntPosArray(n0, 1), n4);
    EXPECT_EQ(w.GetFirstMeasEvntInEvntPosArray(std::int64_t{2000}, 1), n5);
    EXPECT_EQ(w.GetLastMeasEvntInEvntPosArray(std::int64_t{2000}, 0), n5);
    // Measure 1 lowered by 100 ticks: [0, 1819].
    EXPECT_EQ(w.GetLastMeasEvntInEvntPosArray(std::int64_t{10}, std::int64_t{100}, 1), n4);
    EXPECT_EQ(w.GetFirstMeasEvntInEvntPosArray(std::int64_t{1950}, std::int64_t{100}, 1), n5);

    CArticWrk::EvntList list;
    EXPECT_EQ(w.GetAreaWrkEvntInEvntPosArray(100, 1000, 0, &list), 0);
    EXPECT_EQ(list.GetCount(), 3);  // cc1, n3, n4; u2 is not selected
    list.RemoveAll();
    EXPECT_EQ(w.GetAreaWrkEvntInEvntPosArray(1000, 100, 0, &list), 1);
    // The vector form appends to what its storage holds.
    std::vector<CArticWrkEvnt*> kept{u2};
    EXPECT_EQ(w.GetAreaWrkEvnts(100, 1000, 1, &kept), 0);
    EXPECT_EQ(kept, (std::vector<CArticWrkEvnt*>{u2, n3, n4}));
    EXPECT_EQ(w.GetAreaWrkEvnts(1000, 100, 1, &kept), 1);
    EXPECT_EQ(kept.size(), 3u);
    EXPECT_EQ(w.GetSameMeasWrkEvntInEvntPosArray(1, 1, &list), 0);
    EXPECT_EQ(list.GetCount(), 3);
    list.RemoveAll();
    EXPECT_EQ(w.GetSameMeasWrkEvntInEvntPosArray(3, 1, &list), 1);

    EXPECT_EQ(w.GetNextTimeInEvntPosArray(std::int64_t{150}, 1), n3);
    EXPECT_EQ(w.GetWrkNextTimeInEvntPosArray(std::int64_t{150}, 1), u2);
    CArticWrkEvnt* out = nullptr;
    EXPECT_EQ(w.GetNextTimeInEvntPosArray(1920u, 0, &out), 0);
    EXPECT_EQ(out, nullptr);
}

TEST_F(NavTest, RestsAndChordPartners)
{
    CArticWrk& w = m.wrk;
    std::int64_t rest = -1;
    EXPECT_EQ(w.GetWrkPrevRestInEvntPosArray(4, &rest), 0);
    EXPECT_EQ(rest, 280);  // n3 ends at 720, n4 starts at 1000
    EXPECT_EQ(w.GetWrkPrevRestInEvntPosArray(3, &rest), 0);
    EXPECT_EQ(rest, 0);  // n0 still sounds at 240
    EXPECT_EQ(w.GetWrkPrevRestInEvntPosArray(0, &rest), 0);
    EXPECT_EQ(rest, 0);
    EXPECT_EQ(w.GetWrkPrevRestInEvntPosArray(1, &rest), 1);  // a control change
    EXPECT_EQ(w.GetWrkPrevRestInEvntPosArray(4, nullptr), 1);

    EXPECT_EQ(w.GetWrkPrevChordInEvntPosArray(3, 100), n0);  // overlap 480 - 240
    EXPECT_EQ(w.GetWrkPrevChordInEvntPosArray(3, 240), nullptr);
    EXPECT_EQ(w.GetWrkPrevChordInEvntPosArray(3, 0), nullptr);
    EXPECT_EQ(w.GetWrkNextChordInEvntPosArray(0, 200), n3);
    EXPECT_EQ(w.GetWrkNextChordInEvntPosArray(0, 240), nullptr);
}

// ---- Events by number ------------------------------------------------------------------------

// The lookups by number answer as the walk over tracks, blocks and lists does, whether a walk or
// the map built for repeated calls answers, through signalled and unsignalled changes.
TEST_F(CArticWrkTest, LookupsByNumberMatchTheWalkThroughRandomChanges)
{
    constexpr std::uint32_t kKeys = 40;
    std::mt19937 rng(12345);
    auto pick = [&rng](std::size_t n) { return static_cast<std::size_t>(rng() % n); };
    auto key = [&] { return static_cast<std::uint32_t>(pick(kKeys)); };

    // Sequence partners live in a second model.
    CArticWrk other;
    auto* otrk = new CArticWrkTrk(&other, 1, 1, 0);
    other.AddTail(otrk);
    CArticWrkBlk* oblk = otrk->NewBlk();
    std::vector<CArticWrkEvnt*> partners;
    for (int i = 0; i < 30; ++i) {
        partners.push_back(new CArticWrkEvnt(oblk, key()));
        oblk->AddTail(partners.back(), 0);
    }

    // Four tracks of one to three blocks; numbers repeat, nothing is registered.
    CArticWrk wrk;
    std::vector<CArticWrkTrk*> trks;
    std::vector<CArticWrkBlk*> blks;
    for (std::uint32_t t = 0; t < 4; ++t) {
        trks.push_back(new CArticWrkTrk(&wrk, t, t, 0));
        wrk.AddTail(trks.back());
        for (std::uint32_t b = 0; b <= t % 3; ++b) blks.push_back(trks.back()->NewBlk());
    }
    auto newEvnt = [&](CArticWrkBlk* blk) {
        auto* e = new CArticWrkEvnt(blk, key());
        if (pick(3)) e->SetSeqWrkEvnt(partners[pick(partners.size())]);
        return e;
    };
    for (int i = 0; i < 150; ++i) {
        CArticWrkBlk* blk = blks[pick(blks.size())];
        blk->AddTail(newEvnt(blk), 0);
    }
    std::vector<std::unique_ptr<CArticWrkEvnt>> loose;  // taken out of every list
    auto listed = [&] {
        std::vector<std::pair<CArticWrkBlk*, CArticWrkEvnt*>> out;
        for (CArticWrkTrk* trk : *wrk.GetTrkList())
            for (CArticWrkBlk* blk : *trk->GetBlkList())
                for (CArticWrkEvnt* e : *blk->GetEvntList()) out.emplace_back(blk, e);
        return out;
    };
    auto anyListed = [&] {
        auto all = listed();
        return all[pick(all.size())];
    };

    const std::vector<std::function<void()>> changes = {
        [&] { anyListed().second->SetEvntNo(key()); },
        [&] { anyListed().second->SetSeqWrkEvnt(pick(4) ? partners[pick(partners.size())] : nullptr); },
        [&] { partners[pick(partners.size())]->SetEvntNo(key()); },
        [&] { anyListed().second->SetTime(static_cast<std::int64_t>(pick(1000)), 0); },
        [&] {
            auto [blk, e] = anyListed();
            EXPECT_EQ(blk->Remove(e, nullptr), 1);
            loose.emplace_back(e);
        },
        [&] {
            CArticWrkBlk* blk = blks[pick(blks.size())];
            CArticWrkEvnt* e = nullptr;
            if (loose.empty()) {
                e = newEvnt(blk);
            } else {
                e = loose.back().release();
                loose.pop_back();
                e->SetOwner(blk);
            }
            blk->InsertBefore(blk->GetPos(static_cast<int>(pick(blk->GetCount() + 1))), e, 0);
        },
        // Unsignalled: a raw list edit, a track moved to the head, a block moved to the tail.
        [&] {
            CArticWrkBlk* blk = blks[pick(blks.size())];
            if (blk->GetCount() < 2) return;
            CArticWrkEvnt* e = blk->GetEvntList()->RemoveHead();
            e->SetPosEvnt(nullptr);
            blk->GetEvntList()->InsertAfter(blk->GetEvntList()->GetHeadPosition(), e);
        },
        [&] {
            CArticWrkTrk* trk = trks[pick(trks.size())];
            EXPECT_EQ(wrk.Remove(trk, nullptr), 1);
            wrk.AddHead(trk);
        },
        [&] {
            CArticWrkTrk::BlkList* list = trks[pick(trks.size())]->GetBlkList();
            list->AddTail(list->RemoveHead());
        },
        [] {},
    };

    for (int round = 0; round < 300; ++round) {
        // The first event of each number (partner number) in walk order.
        std::vector<CArticWrkEvnt*> byNo(kKeys + 1, nullptr);
        std::vector<CArticWrkEvnt*> bySeq(kKeys + 1, nullptr);
        for (auto [blk, e] : listed()) {
            if (!byNo[e->GetEvntNo()]) byNo[e->GetEvntNo()] = e;
            if (e->GetSeqWrkEvnt() && !bySeq[e->GetSeqWrkEvnt()->GetEvntNo()])
                bySeq[e->GetSeqWrkEvnt()->GetEvntNo()] = e;
        }
        // Twice: walks first, then the map they build.
        for (int pass = 0; pass < 2; ++pass)
            for (std::uint32_t k = 0; k <= kKeys; ++k) {
                ASSERT_EQ(wrk.GetEvntByEvntNo(k), byNo[k]) << "round " << round << " number " << k;
                ASSERT_EQ(wrk.GetEvntBySeqEvnt(k), bySeq[k]) << "round " << round << " number " << k;
            }
        changes[pick(changes.size())]();
    }
}

// ---- Speed ------------------------------------------------------------------------------------

TEST_F(CArticWrkTest, ModelOperationsStayFastWithTensOfThousandsOfEvents)
{
    WrkModel m;
    CArticWrkBlk* a = m.AddPart(1);
    CArticWrkBlk* b = m.AddPart(2);
    const int kPerBlock = 25000;
    for (int i = 0; i < kPerBlock; ++i) {
        m.Note(a, i * 24, static_cast<std::uint8_t>(40 + i % 40), 20);
        m.Note(b, i * 24 + 12, static_cast<std::uint8_t>(50 + i % 30), 20);
    }
    EXPECT_EQ(m.wrk.Renumber(), 0);
    EXPECT_EQ(m.wrk.SortTrkList(), 0);
    // An event moved to the end without re-sorting: one pass per position would be quadratic.
    CArticWrkEvnt* moved = a->Get(0);
    moved->SetTime(kPerBlock * 24, 0);
    EXPECT_EQ(m.wrk.SortTrkList(), 0);
    EXPECT_EQ(a->Get(kPerBlock - 1), moved);
    EXPECT_EQ(moved->GetEvntNo(), 2u * kPerBlock - 2);  // the number of the last node of a
    moved->SetTime(0, 0);
    EXPECT_EQ(m.wrk.SortTrkList(), 0);
    EXPECT_EQ(moved->GetEvntNo(), 0u);
    std::uint32_t last = 2 * kPerBlock - 1;
    EXPECT_EQ(m.wrk.GetEvntInEvntPosArray(last, 1)->GetTime(), (kPerBlock - 1) * 24 + 12);
    int registered = 0;
    for (qv::Position p = a->GetHeadPos(); p;) registered += m.wrk.IsEvntPos(a->GetNext(p));
    EXPECT_EQ(registered, kPerBlock);
    CArticWrkEvnt* e = m.wrk.GetFirstEvntInEvntPosArray(1);
    int walked = 0;
    while (e) {
        ++walked;
        e = m.wrk.GetWrkNextEvntInEvntPosArray(e->GetEvntNo(), 1);
    }
    EXPECT_EQ(walked, 2 * kPerBlock);
    EXPECT_EQ(m.wrk.MergeBlk(), 0);
    EXPECT_EQ(a->GetCount(), 2 * kPerBlock);
    CArticWrk copy;
    copy = m.wrk;
    EXPECT_EQ(copy.GetEvntNum(), static_cast<std::uint32_t>(2 * kPerBlock));
    // Linear work visits some tens of nodes per event (about 20 here: the merge walks until the
    // block's time index pays); a walk per event visits hundreds of millions.
    const std::uint64_t events = 2 * kPerBlock;
    EXPECT_LT(m.wrk.GetListSteps(), 40 * events);
    EXPECT_LT(copy.GetListSteps(), 2 * events);
}

TEST(CArticWrkCopies, ConditionCopiesBelongToTheCopyAndOutliveTheSource)
{
    auto src = std::make_unique<qvtest::WrkModelBuilder>();
    src->Tempo(0, 500000);
    src->TimeSig(0, 4, 2);
    CArticWrk core;
    core.CopyForCore(src->Wrk());
    CArticWrk plain;
    plain = src->Wrk();
    src.reset();  // the source model goes first, as the rule side's does before the engine's
    for (CArticWrk* copy : {&core, &plain}) {
        CArticWrkBlk* meas = copy->Get(0)->Get(0);
        ASSERT_NE(meas->GetCond(), nullptr);
        CArticWrkEvnt* tempo = nullptr;
        ASSERT_EQ(meas->GetCond()->GetEvntTempo(0, &tempo), 0);
        ASSERT_NE(tempo, nullptr);
        EXPECT_EQ(tempo->GetOwner(), meas);
    }
}

TEST_F(CArticWrkTest, EventByPositionsFollowsOnlyPositionsOfThisModelsLists)
{
    WrkModel m;
    CArticWrkBlk* blk = m.AddPart(1);
    CArticWrkEvnt* a = m.Note(blk, 0, 60);
    WrkModel n;
    CArticWrkBlk* other = n.AddPart(1);
    CArticWrkEvnt* b = n.Note(other, 0, 60);
    const qv::Position tp = blk->GetOwner()->GetPosTrk();
    const qv::Position bp = blk->GetPosBlk();

    EXPECT_EQ(m.wrk.GetEvnt(tp, bp, a->GetPosEvnt()), a);
    // A position from the other model at any level finds nothing.
    EXPECT_EQ(m.wrk.GetEvnt(other->GetOwner()->GetPosTrk(), bp, a->GetPosEvnt()), nullptr);
    EXPECT_EQ(m.wrk.GetEvnt(tp, other->GetPosBlk(), a->GetPosEvnt()), nullptr);
    EXPECT_EQ(m.wrk.GetEvnt(tp, bp, b->GetPosEvnt()), nullptr);
    EXPECT_EQ(blk->Get(b->GetPosEvnt()), nullptr);

    // Nor is another model's track unlinked through its position.
    qv::Position theirs = other->GetOwner()->GetPosTrk();
    EXPECT_EQ(m.wrk.Remove(theirs), 0);
    EXPECT_EQ(theirs, other->GetOwner()->GetPosTrk());
    EXPECT_EQ(n.wrk.Get(theirs), other->GetOwner());
    qv::Position mine = tp;
    EXPECT_EQ(m.wrk.Remove(mine), 1);
    EXPECT_EQ(mine, nullptr);
    EXPECT_EQ(blk->GetOwner()->GetPosTrk(), nullptr);
    delete blk->GetOwner();
}
