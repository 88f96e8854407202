/*
 * Checks the edit primitives against a small model of one work, track and block built anew for
 * each test. The calls go through CArticWrkUtil, and their failures land in a recording double
 * installed as the current expression event. The double goes quiet after one report, as its error
 * kind is then set, so a test must take each expected report before it provokes the next. Besides
 * results, the tests pin the order of argument checks, what an output holds after a failure, and
 * which failures stay silent.
 */
#include "edit/CArticWrkUtil.h"

#include "base/Cp932.h"
#include "work/CArticExpEvntReport.h"
#include "testing/WrkModelBuilder.h"
#include "work/CArticMeas.h"

#include <gtest/gtest.h>

#include <vector>

using qvtest::Events;
using qvtest::WrkModelBuilder;
using U = CArticWrkUtil;
using List = CArticWrkUtil::EvntList;
using Evs = std::vector<CArticWrkEvnt*>;

namespace {

constexpr std::int64_t kNoTime = CArticWrkUtil::kNoTime;

// The literals here are UTF-8 while reports carry CP932 bytes, so expected texts are converted
// before they are compared.
qv::ByteString Sj(const char* utf8)
{
    return qv::Cp932::FromUtf8(utf8);
}

// Titles of the two report families: most primitives use the first, the block-level deletions the
// second.
const char* const kStage1 = "中間音符ﾃﾞｰﾀ・ｲﾍﾞﾝﾄ編集時(第１段階)にｴﾗｰが発生しました。";
const char* const kWorkStage1 = "中間作業ﾃﾞｰﾀ・ｲﾍﾞﾝﾄ編集時(第１段階)にｴﾗｰが発生しました。";
const char* const kCopyFigMsg = "演算（写像時刻）処理が実行できません。";

// The current expression event: records its reports and reports once, as the real one does.
class PrimReportDouble : public CArticExpEvntReport {
public:
    struct Report {
        qv::ByteString title, message, function, detail;
    };
    std::uint8_t GetErrKind() const override { return kind; }
    void DispErrMsg(qv::ByteString title, qv::ByteString message, qv::ByteString function,
                    qv::ByteString detail) override
    {
        reports.push_back({title, message, function, detail});
        // A nonzero kind marks the event as already failed, which keeps later failures from being
        // reported until Take resets it.
        kind = 3;
    }
    // Takes the report made since the last call (empty function when none) and re-arms.
    Report Take()
    {
        // Copied out before the list is cleared, since back() would otherwise refer to a destroyed
        // element.
        Report r = reports.empty() ? Report{} : reports.back();
        reports.clear();
        kind = 0;
        return r;
    }
    std::uint8_t kind = 0;
    std::vector<Report> reports;
};

// Holds one block on track 1 and the report double. SetExpEvnt stores a pointer to a member of the
// fixture, so it has to be withdrawn before the fixture goes away.
class CArticWrkUtilPrimTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        trk = m.AddTrk(1);
        blk = WrkModelBuilder::Blk(trk);
        U::SetExpEvnt(&exp);
    }
    void TearDown() override { U::SetExpEvnt(nullptr); }

    // Expects exactly one report with these texts (UTF-8 here, CP932 in the report).
    void ExpectReport(const char* title, const char* message, const char* function, const char* detail = "")
    {
        // Guards the count first: a second report, or none, fails here before the texts are
        // compared. Take then re-arms the double for the next failure.
        ASSERT_EQ(exp.reports.size(), 1u) << function;
        const PrimReportDouble::Report r = exp.Take();
        EXPECT_EQ(r.title, Sj(title)) << function;
        EXPECT_EQ(r.message, Sj(message)) << function;
        EXPECT_EQ(r.function, function);
        EXPECT_EQ(r.detail, Sj(detail)) << function;
    }
    void ExpectNoReport() { EXPECT_TRUE(exp.reports.empty()); }

    // Reverses the split done by CrePbTime: halves 100 and 64 give 100 + 8192 - 8192 = 100.
    int PbValue(const CArticWrkEvnt* e) { return e->GetPost1() + (e->GetPost2() << 7) - 8192; }
    // Value of the pitch bend at t.
    int PbAt(std::int64_t t)
    {
        for (CArticWrkEvnt* e : Events(blk))
            if (e->GetStatus() == 0xE0 && e->GetTime() == t) return PbValue(e);
        // Lies far outside -8192..8191, so a missing bend cannot pass for an expected value.
        return 99999;
    }

    WrkModelBuilder m;
    CArticWrkTrk* trk = nullptr;
    CArticWrkBlk* blk = nullptr;
    PrimReportDouble exp;
};

} // namespace

// Covers both overloads: the new event belongs to the block but does not appear in it, and
// failures stay silent.
TEST_F(CArticWrkUtilPrimTest, CreateWrkEvntNumbersANewEventOfTheBlockWithoutInsertingIt)
{
    m.Note(blk, 0, 60, 10);
    CArticWrkEvnt* e = nullptr;
    ASSERT_EQ(U::CreateWrkEvnt(&m.Wrk(), blk, &e), 0);
    EXPECT_EQ(e->GetOwner(), blk);
    // The number is still the free one, because an event that was not inserted is not registered.
    EXPECT_EQ(e->GetEvntNo(), m.Wrk().GetFreeEvntNo());
    EXPECT_EQ(blk->GetCount(), 1);
    // Never inserted, so the test still owns the event and has to free it.
    delete e;

    ASSERT_EQ(U::CreateWrkEvnt(blk, &e), 0);
    EXPECT_EQ(e->GetOwner(), blk);
    delete e;

    // A block without a work makes the short overload fail. The pointer is first set to a real
    // event to show that the failure clears it.
    CArticWrkBlk orphan(nullptr, 0);
    e = blk->Get(0);
    EXPECT_EQ(U::CreateWrkEvnt(&orphan, &e), 1);
    EXPECT_EQ(e, nullptr);
    EXPECT_EQ(U::CreateWrkEvnt(nullptr, blk, &e), 1);
    EXPECT_EQ(U::CreateWrkEvnt(static_cast<CArticWrkBlk*>(nullptr), &e), 1);
    ExpectNoReport();
}

// Pins the order of the checks: a missing time beats null owners, and null owners beat an unusable
// gate.
TEST_F(CArticWrkUtilPrimTest, CreNoteTimeChecksTimeThenOwnersThenGate)
{
    EXPECT_EQ(U::CreNoteTime(nullptr, nullptr, kNoTime, 60, 100, 120), 0);
    ExpectNoReport();
    EXPECT_EQ(U::CreNoteTime(&m.Wrk(), nullptr, 480, 60, 100, 120), 1);
    ExpectReport(kStage1, "中間音符ﾃﾞｰﾀ・ｲﾍﾞﾝﾄ（Note）を作成するための情報に誤りがある。",
                 "CArticWrkUtil::CreNoteTime");
    EXPECT_EQ(U::CreNoteTime(&m.Wrk(), blk, 480, 60, 100, 0), 0);
    EXPECT_EQ(U::CreNoteTime(&m.Wrk(), blk, 480, 60, 100, -5), 0);
    EXPECT_EQ(blk->GetCount(), 0);
    ExpectNoReport();

    // Placed at the same time with a higher note number, so that the order at equal times can be
    // seen.
    CArticWrkEvnt* other = m.Note(blk, 2400, 64, 10);
    EXPECT_EQ(U::CreNoteTime(&m.Wrk(), blk, 2400, 62, 90, 240), 0);
    const Evs evs = Events(blk);
    ASSERT_EQ(evs.size(), 2u);
    CArticWrkEvnt* e = evs[0];  // lower note number first at the same time
    EXPECT_EQ(evs[1], other);
    EXPECT_EQ(e->GetStatus(), 0x90);
    EXPECT_EQ(e->GetPost1(), 62);
    EXPECT_EQ(e->GetPost2(), 90);
    EXPECT_EQ(e->GetGateTime(), 240);
    EXPECT_EQ(e->GetCreate(), 1);
    std::uint32_t meas = 0, beat = 0;
    e->GetMeas(&meas, &beat, nullptr);
    // 2400 is one measure of 1920 ticks plus one beat of 480, hence measure 2, beat 2.
    EXPECT_EQ(meas, 2u);
    EXPECT_EQ(beat, 2u);
    // The inserted event can also be found by its number in the work, not only in the block's
    // list.
    EXPECT_EQ(m.Wrk().GetEvntInEvntPosArray(e->GetEvntNo(), 1), e);
}

// Starts from a controller event in another block to show that status, owner, list and time all
// change while the event number stays.
TEST_F(CArticWrkUtilPrimTest, EditNoteTimeMovesAnEventIntoABlockAsANote)
{
    CArticWrkBlk* to = m.AddBlk(trk);
    CArticWrkEvnt* e = m.Cc(blk, 100, 7, 1);
    CArticWrkEvnt* keep = m.Note(to, 960, 60, 10);
    const std::uint32_t no = e->GetEvntNo();
    EXPECT_EQ(U::EditNoteTime(&m.Wrk(), to, e, 480, 65, 70, 120), 0);
    EXPECT_EQ(blk->GetCount(), 0);
    EXPECT_EQ(Events(to), (Evs{e, keep}));
    EXPECT_EQ(e->GetOwner(), to);
    EXPECT_EQ(e->GetStatus(), 0x90);
    EXPECT_EQ(e->GetTime(), 480);
    EXPECT_EQ(e->GetGateTime(), 120);
    EXPECT_EQ(e->GetPost1(), 65);
    EXPECT_EQ(e->GetPost2(), 70);
    // Editing does not set the created mark, unlike CreNoteTime.
    EXPECT_EQ(e->GetCreate(), 0);
    EXPECT_EQ(e->GetEvntNo(), no);
    EXPECT_EQ(m.Wrk().GetEvntInEvntPosArray(no, 1), e);

    // No time, or a gate of 0, succeeds without changing anything; the time is still 480 below.
    EXPECT_EQ(U::EditNoteTime(&m.Wrk(), to, e, kNoTime, 1, 1, 1), 0);
    EXPECT_EQ(U::EditNoteTime(&m.Wrk(), to, e, 0, 1, 1, 0), 0);
    EXPECT_EQ(e->GetTime(), 480);
    ExpectNoReport();
    EXPECT_EQ(U::EditNoteTime(&m.Wrk(), to, nullptr, kNoTime, 1, 1, 1), 1);  // owners first
    ExpectReport(kStage1, "中間音符ﾃﾞｰﾀ・ｲﾍﾞﾝﾄ（Note）を編集するための情報に誤りがある。",
                 "CArticWrkUtil::EditNoteTime");
}

TEST_F(CArticWrkUtilPrimTest, EditNoteTimeLeavesAnEventOfAnotherList)
{
    // e sits in `other` but names blk as its owner: it cannot be taken out of a list by blk.
    CArticWrkBlk* other = m.AddBlk(trk);
    CArticWrkBlk* to = m.AddBlk(trk);
    CArticWrkEvnt* e = m.Note(other, 0, 60, 10);
    CArticWrkEvnt* mine = m.Note(blk, 0, 62, 10);
    // The false owner makes removal fail while e still holds a position in the other list, the one
    // combination EditNoteTime refuses.
    e->SetOwner(blk);
    EXPECT_EQ(U::EditNoteTime(&m.Wrk(), to, e, 480, 65, 70, 120), 1);
    ExpectReport(kStage1, "中間音符ﾃﾞｰﾀ・ｲﾍﾞﾝﾄ（Note）を編集するための情報に誤りがある。",
                 "CArticWrkUtil::EditNoteTime");
    // All three blocks must be as before: the refusal comes before any field or list is changed.
    EXPECT_EQ(Events(other), (Evs{e}));
    EXPECT_EQ(Events(blk), (Evs{mine}));
    EXPECT_EQ(to->GetCount(), 0);
    // Gives e back its true owner before the model is torn down.
    e->SetOwner(other);
}

// Covers the move within the list, the shift passed to the source event, the three refusals in
// turn, and the numeric limits.
TEST_F(CArticWrkUtilPrimTest, ResetNoteOnOffRetimesTheNoteAndItsSourceShift)
{
    CArticWrkEvnt* a = m.Note(blk, 0, 60, 100);
    CArticWrkEvnt* b = m.Note(blk, 480, 62, 100);
    CArticWrkEvnt source;
    source.SetTimeShift(10);
    a->SetProcWrkEvnt(&source);
    // Moving from 0 to 960 takes the note past the one at 480, gives a gate of 1000 - 960 = 40 and
    // adds 960 to the source's shift of 10.
    EXPECT_EQ(U::ResetNoteOnOff(a, 960, 1000), 0);
    EXPECT_EQ(Events(blk), (Evs{b, a}));
    EXPECT_EQ(a->GetTime(), 960);
    EXPECT_EQ(a->GetGateTime(), 40);
    EXPECT_EQ(source.GetTimeShift(), 970);
    EXPECT_EQ(U::ResetNoteOnOff(b, 500, 500), 0);  // gate 0 is allowed
    EXPECT_EQ(b->GetGateTime(), 0);
    ExpectNoReport();

    const char* const msg = "NoteのOn-Off時刻を変更する際にｴﾗｰが発生しました。";
    CArticWrkEvnt* cc = m.Cc(blk, 100, 11, 1);
    EXPECT_EQ(U::ResetNoteOnOff(cc, 200, 300), 1);
    ExpectReport(kStage1, msg, "CArticWrkUtil::ResetNoteOnOff", "処理対象となっているｲﾍﾞﾝﾄがNoteでない。");
    // A refused event keeps its old time.
    EXPECT_EQ(cc->GetTime(), 100);
    EXPECT_EQ(U::ResetNoteOnOff(nullptr, 0, 1), 1);
    ExpectReport(kStage1, msg, "CArticWrkUtil::ResetNoteOnOff", "処理対象となっているｲﾍﾞﾝﾄが存在しない。");
    EXPECT_EQ(U::ResetNoteOnOff(b, 600, 599), 1);
    ExpectReport(kStage1, msg, "CArticWrkUtil::ResetNoteOnOff", "Note-Onの時刻がNote-Offの時刻を越えている。");
    EXPECT_EQ(b->GetTime(), 500);

    // Extreme times: the gate and the source's shift hold at the ends of the range.
    source.SetTimeShift(-10);
    // The span from the lowest to the highest time does not fit a signed value and is held at the
    // maximum. The move from 960 down to the lowest time is held at the minimum, and adding it to
    // -10 stays there.
    EXPECT_EQ(U::ResetNoteOnOff(a, INT64_MIN, INT64_MAX), 0);
    EXPECT_EQ(a->GetGateTime(), INT64_MAX);
    EXPECT_EQ(source.GetTimeShift(), INT64_MIN);
}

// A bound above the gate raises it; a bound below leaves it alone.
TEST_F(CArticWrkUtilPrimTest, LimitDurationRaisesShortGatesOnly)
{
    CArticWrkEvnt* a = m.Note(blk, 0, 60, 100);
    CArticWrkEvnt* cc = m.Cc(blk, 0, 7, 1);
    EXPECT_EQ(U::LimitDuration(a, 240), 0);
    EXPECT_EQ(a->GetGateTime(), 240);
    EXPECT_EQ(U::LimitDuration(a, 120), 0);
    EXPECT_EQ(a->GetGateTime(), 240);
    // No check for a note is made: a controller event gets the gate too.
    EXPECT_EQ(U::LimitDuration(cc, 5), 0);
    EXPECT_EQ(cc->GetGateTime(), 5);
    EXPECT_EQ(U::LimitDuration(nullptr, 5), 1);
    ExpectReport(kStage1, "Durationをﾘﾐｯﾄする際にｴﾗｰが発生しました。", "CArticWrkUtil::LimitDuration");
}

TEST_F(CArticWrkUtilPrimTest, CrePbTimeScalesSemitonesByTheRangeInForce)
{
    struct Case {
        int semitones;
        int offset;
        int value;
    };
    // With the default range of 2, one semitone is 8192 / 2 = 4096 and larger bends stop at -8192
    // or 8191. The last case shows the limit applied before the offset as well: two semitones give
    // 8192, held at 8191, and -1 leaves 8190.
    const Case cases[] = {
        {0, 100, 100}, {1, 0, 4096}, {-1, 0, -4096}, {12, 0, 8191}, {12, 5000, 8191},
        {0, -20000, -8192}, {-12, 0, -8192}, {2, -1, 8190},
    };
    std::int64_t t = 0;
    for (const Case& c : cases) {
        // Each bend is later than the one before, so the newest is always at the back of the list.
        t += 10;
        ASSERT_EQ(U::CrePbTime(&m.Wrk(), blk, t, static_cast<std::int8_t>(c.semitones),
                               static_cast<short>(c.offset)), 0);
        CArticWrkEvnt* e = Events(blk).back();
        EXPECT_EQ(e->GetStatus(), 0xE0);
        EXPECT_EQ(e->GetTime(), t);
        EXPECT_EQ(e->GetCreate(), 1);
        EXPECT_EQ(PbValue(e), c.value) << c.semitones << " " << c.offset;
    }
    CArticWrkEvnt* first = Events(blk).front();
    // 100 is stored as 8292, which is 64 * 128 + 100.
    EXPECT_EQ(first->GetPost1(), 100);
    EXPECT_EQ(first->GetPost2(), 64);
    ExpectNoReport();

    // A packed RPN 0/0 of 12 governs the bends at and after its time.
    ASSERT_EQ(U::CrePackedTime(&m.Wrk(), blk, 960, 0x20, 0, 0, 12), 0);
    // One tick before the range event the default of 2 still applies.
    ASSERT_EQ(U::CrePbTime(&m.Wrk(), blk, 959, 1, 0), 0);
    EXPECT_EQ(PbAt(959), 4096);
    ASSERT_EQ(U::CrePbTime(&m.Wrk(), blk, 960, 1, 0), 0);
    // With a range of 12, one semitone is 8192 / 12 = 682.67, rounded to 683.
    EXPECT_EQ(PbAt(960), 683);
    ASSERT_EQ(U::CrePbTime(&m.Wrk(), blk, 2000, -6, 0), 0);
    EXPECT_EQ(PbAt(2000), -4096);
    // Range 0: no bend from the semitones.
    ASSERT_EQ(U::CrePackedTime(&m.Wrk(), blk, 3000, 0x20, 0, 0, 0), 0);
    ASSERT_EQ(U::CrePbTime(&m.Wrk(), blk, 3000, 5, 7), 0);
    // The offset is still added when the range is 0, so 7 remains.
    EXPECT_EQ(PbAt(3000), 7);

    // The owners are checked before the time.
    const int count = blk->GetCount();
    EXPECT_EQ(U::CrePbTime(&m.Wrk(), blk, kNoTime, 1, 0), 0);
    EXPECT_EQ(blk->GetCount(), count);
    ExpectNoReport();
    // The null work is reported although there is no time, the reverse of CreNoteTime.
    EXPECT_EQ(U::CrePbTime(nullptr, blk, kNoTime, 1, 0), 1);
    ExpectReport(kStage1, "新規に中間音符ﾃﾞｰﾀ・ｲﾍﾞﾝﾄ（PB）を作成することができなかった。", "CArticWrkUtil::CrePbTime");
}

// A note at 480 shows the two insertion orders: one controller goes after it, the other before it.
TEST_F(CArticWrkUtilPrimTest, ControllerCreationRegistersExpressionAndNeverReports)
{
    CArticWrkEvnt* note = m.Note(blk, 480, 60, 10);
    ASSERT_EQ(U::CreContCcTime(&m.Wrk(), blk, 480, 11, 90), 0);
    ASSERT_EQ(U::CreContCcTimeBefore(&m.Wrk(), blk, 480, 7, 80), 0);
    const Evs evs = Events(blk);
    ASSERT_EQ(evs.size(), 3u);
    EXPECT_EQ(evs[0]->GetPost1(), 7);
    EXPECT_EQ(evs[1], note);
    EXPECT_EQ(evs[2]->GetPost1(), 11);
    for (CArticWrkEvnt* e : {evs[0], evs[2]}) {
        EXPECT_EQ(e->GetStatus(), 0xB0);
        EXPECT_EQ(e->GetCreate(), 1);
    }
    // Reads controller 11 back from the condition table: at 500 the value set at 480 is in force.
    _WRK_EVNT expr;
    expr.Status = 0xB0;
    expr.Post1 = 11;
    std::int32_t level = 0;
    EXPECT_EQ(blk->GetCondPos(expr, 500, &level, nullptr, nullptr), 0);
    EXPECT_EQ(level, 90);

    // Without a time even two null owners are fine; with a time a missing owner fails, and none of
    // these calls reports.
    EXPECT_EQ(U::CreContCcTime(nullptr, nullptr, kNoTime, 11, 1), 0);
    EXPECT_EQ(U::CreContCcTime(nullptr, blk, 0, 11, 1), 1);
    EXPECT_EQ(U::CreContCcTimeBefore(&m.Wrk(), nullptr, 0, 11, 1), 1);
    EXPECT_EQ(U::CrePackedTime(nullptr, blk, 0, 0x20, 0, 0, 1), 1);
    ExpectNoReport();
    // The failed calls above added nothing.
    EXPECT_EQ(blk->GetCount(), 3);
}

// Three packed events at one time differ in status or number, and only 0x20 with 0/0 may affect
// the bend range.
TEST_F(CArticWrkUtilPrimTest, PackedEventsAndTheirPitchBendRange)
{
    ASSERT_EQ(U::CrePackedTime(&m.Wrk(), blk, 480, 0x20, 0, 0, 12), 0);
    ASSERT_EQ(U::CrePackedTime(&m.Wrk(), blk, 480, 0x10, 0, 0, 5), 0);
    ASSERT_EQ(U::CrePackedTime(&m.Wrk(), blk, 480, 0x20, 0, 1, 64), 0);
    const Evs evs = Events(blk);
    ASSERT_EQ(evs.size(), 3u);
    EXPECT_EQ(evs[0]->GetStatus(), 0x20);
    EXPECT_EQ(evs[0]->GetPost3(), 12);
    EXPECT_EQ(evs[0]->GetPost4(), 0);
    EXPECT_EQ(evs[0]->GetCreate(), 0);  // this primitive leaves the created mark alone
    _WRK_EVNT rpn00;
    rpn00.Status = 0x20;
    // Starts at -1 so that a lookup which writes nothing cannot be mistaken for a range.
    auto range = [&](std::int64_t t) {
        std::int32_t r = -1;
        blk->GetCondPos(rpn00, t, &r, nullptr, nullptr);
        return r;
    };
    // Before the first range event the default of 2 is reported.
    EXPECT_EQ(range(479), 2);
    EXPECT_EQ(range(480), 12);

    EXPECT_EQ(U::DelPackedTime(blk, 480, 0x10, 0, 0), 0);  // NRPN 0/0: the range stays
    EXPECT_EQ(range(480), 12);
    EXPECT_EQ(blk->GetCount(), 2);
    // Deleting the range event also clears its condition entry: the range at 480 falls from 12
    // back to 2.
    EXPECT_EQ(U::DelPackedTime(blk, 480, 0x20, 0, 0), 0);
    EXPECT_EQ(range(480), 2);
    ASSERT_EQ(blk->GetCount(), 1);
    // The survivor is 0x20 with 0/1, kept because its second number differs.
    EXPECT_EQ(blk->Get(0)->GetPost2(), 1);
    ExpectNoReport();

    // The cast chooses between the block and the list overload, which a bare nullptr would leave
    // ambiguous. No time succeeds before the null block is noticed.
    EXPECT_EQ(U::DelPackedTime(static_cast<CArticWrkBlk*>(nullptr), kNoTime, 0x20, 0, 0), 0);
    ExpectNoReport();
    EXPECT_EQ(U::DelPackedTime(static_cast<CArticWrkBlk*>(nullptr), 0, 0x20, 0, 0), 1);
    ExpectReport(kWorkStage1, "中間音符ﾃﾞｰﾀ・ｲﾍﾞﾝﾄ（Packed）を削除する際にｴﾗｰが発生した。",
                 "CArticWrkUtil::DelPackedTime");
}

// Controller 7 occurs twice at 480 with other events between, so deletion has to go on past the
// first match and past events it must keep. Neighbours at 479 and 481 check both edges of the
// time.
TEST_F(CArticWrkUtilPrimTest, DeletionAtOneTimeTakesOnlyTheMatchingEvents)
{
    CArticWrkEvnt* before = m.Cc(blk, 479, 7, 1);
    m.Cc(blk, 480, 7, 2);
    CArticWrkEvnt* otherCc = m.Cc(blk, 480, 10, 3);
    m.Pb(blk, 480, 5);
    CArticWrkEvnt* note = m.Note(blk, 480, 60, 10);
    m.Cc(blk, 480, 7, 4);
    CArticWrkEvnt* later = m.Cc(blk, 481, 7, 5);
    CArticWrkEvnt* laterPb = m.Pb(blk, 481, 6);

    EXPECT_EQ(U::DelContCcTime(blk, 480, 7), 0);
    EXPECT_EQ(U::DelPbTime(blk->GetEvntList(), 480), 0);
    EXPECT_EQ(Events(blk), (Evs{before, otherCc, note, later, laterPb}));
    // The list overload works on the same list, so the event at 481 disappears from the block as
    // well.
    EXPECT_EQ(U::DelContCcTime(blk->GetEvntList(), 481, 7), 0);
    EXPECT_EQ(Events(blk), (Evs{before, otherCc, note, laterPb}));

    // List overloads fail without a report; the block overload below does report.
    EXPECT_EQ(U::DelPbTime(nullptr, 0), 1);
    EXPECT_EQ(U::DelContCcTime(static_cast<List*>(nullptr), 0, 7), 1);
    EXPECT_EQ(U::DelPackedTime(static_cast<List*>(nullptr), 0, 0x20, 0, 0), 1);
    ExpectNoReport();
    EXPECT_EQ(U::DelContCcTime(static_cast<CArticWrkBlk*>(nullptr), kNoTime, 7), 0);
    EXPECT_EQ(U::DelContCcTime(static_cast<CArticWrkBlk*>(nullptr), 0, 7), 1);
    ExpectReport(kWorkStage1, "中間音符ﾃﾞｰﾀ・ｲﾍﾞﾝﾄ（Cc）を削除する際にｴﾗｰが発生した。",
                 "CArticWrkUtil::DelContCcTime");
}

// Mixes two measure lengths so that the snapping must use the real measure table rather than a
// fixed length.
TEST_F(CArticWrkUtilPrimTest, GetTimeSnapsToTheGrid)
{
    m.TimeSig(0, 4, 4);
    m.TimeSig(3840, 3, 4);  // measure 3 on: 1440 ticks
    struct Case {
        std::uint8_t mode;
        std::int64_t t, want;
    };
    // Measures 1 and 2 take 3840 ticks, and measures 3 to 6 take four times 1440.
    const std::int64_t m7 = 3840 + 4 * 1440;  // head of measure 7
    // Offset 500 is beat 2, tick 20: the beat head is 480 and the next beat 960. Offset 1000 lies
    // in beat 3, the last, so the next beat is the head of measure 8.
    const Case cases[] = {
        {0, m7 + 500, m7 + 500}, {1, m7 + 500, m7},        {2, m7 + 500, m7 + 480},
        {3, m7 + 500, m7 + 1440}, {4, m7 + 500, m7 + 960}, {4, m7 + 1000, m7 + 1440},
        {3, 1000, 1920},           {2, 1000, 960},
    };
    for (const Case& c : cases) {
        std::int64_t t = c.t;
        EXPECT_EQ(U::GetTime(&m.Wrk(), c.mode, &t), 0);
        EXPECT_EQ(t, c.want) << int(c.mode) << " " << c.t;
    }
    ExpectNoReport();
    std::int64_t t = 700;
    // Mode 4 is the highest for this overload. The old 700 is replaced by 0, so callers must not
    // expect their time back after a failure.
    EXPECT_EQ(U::GetTime(&m.Wrk(), 5, &t), 1);
    EXPECT_EQ(t, 0);
    ExpectReport(kStage1, "ﾃﾞｰﾀを返すことができません。", "CArticWrkUtil::GetTime");
    t = 700;
    EXPECT_EQ(U::GetTime(nullptr, 0, &t), 1);
    EXPECT_EQ(t, 0);
    ExpectReport(kStage1, "ﾃﾞｰﾀを返すことができません。", "CArticWrkUtil::GetTime");

    // Beat 2, tick 30 lies 480 + 30 = 510 ticks into measure 7.
    CArticMeas pos(7, 2, 30);
    for (auto [mode, want] : {std::pair<std::uint8_t, std::int64_t>{0, m7 + 510}, {1, m7}, {2, m7 + 480}}) {
        t = -1;
        EXPECT_EQ(U::GetTime(&m.Wrk(), mode, &pos, &t), 0);
        EXPECT_EQ(t, want) << int(mode);
    }
    t = -1;
    // Mode 3 is valid for the other overload but too high here, where the limit is 2.
    EXPECT_EQ(U::GetTime(&m.Wrk(), 3, &pos, &t), 1);
    EXPECT_EQ(t, 0);
    ExpectReport(kStage1, "ﾃﾞｰﾀを返すことができません。", "CArticWrkUtil::GetTime");
    t = -1;
    EXPECT_EQ(U::GetTime(&m.Wrk(), 0, nullptr, &t), 1);
    EXPECT_EQ(t, 0);
}

// Covers a time inside a group, one on its head, the last tick of a group, and a group length of
// 0.
TEST_F(CArticWrkUtilPrimTest, GroupStartTime)
{
    std::int64_t out = -1;
    EXPECT_EQ(U::GetMathGroupTime(0, 480, 1000, &out), 0);
    EXPECT_EQ(out, 960);
    EXPECT_EQ(U::GetMathGroupTime(100, 480, 100, &out), 0);
    EXPECT_EQ(out, 100);
    // 1059 is the last tick of the group starting at 580; the next one starts at 1060.
    EXPECT_EQ(U::GetMathGroupTime(100, 480, 1059, &out), 0);
    EXPECT_EQ(out, 580);
    // A group length of 0 means no division, so start comes back and nothing is divided by zero.
    EXPECT_EQ(U::GetMathGroupTime(100, 0, 1059, &out), 0);
    EXPECT_EQ(out, 100);
    ExpectNoReport();
    EXPECT_EQ(U::GetMathGroupTime(100, 480, 99, &out), 1);
    EXPECT_EQ(out, 0);
    ExpectReport(kStage1, "演算（ｸﾞﾙｰﾌﾟ開始時刻の算出）処理が実行できません。", "CArticWrkUtil::GetMathGroupTime",
                 "指定時刻が開始時刻より早い。");
}

// Each row gives the arguments, the status, the output and the report detail; an empty detail
// means that no report is expected.
TEST_F(CArticWrkUtilPrimTest, SwingMappingWithOneMovedPoint)
{
    struct Case {
        std::int64_t start, end, t;
        int div, index;
        std::int64_t target;
        int result;
        std::int64_t out;
        const char* detail;
    };
    // The fifth row shows that target counts from start: 1360 is 360 in, maps to 400 and yields
    // 1400. In the sixth row the point is 640, so 100 maps to 93.75 and rounds to 94.
    const Case cases[] = {
        {0, 480, 120, 2, 1, 320, 0, 160, ""},
        {0, 480, 240, 2, 1, 320, 0, 320, ""},
        {0, 480, 360, 2, 1, 320, 0, 400, ""},
        {0, 480, 480, 2, 1, 320, 0, 480, ""},
        {1000, 1480, 1360, 2, 1, 320, 0, 1400, ""},
        {0, 960, 100, 3, 2, 600, 0, 94, ""},
        {0, 480, 100, 1, 1, 320, 1, 0, "分割数が２より小さい。"},
        {480, 480, 480, 2, 1, 320, 1, 0, "開始時刻が終了時刻以上になっています。"},
        {100, 480, 99, 2, 1, 320, 1, 0, "指定時刻が開始時刻より小さい。"},
        {0, 480, 120, 2, 1, -320, 1, -159, "写像時刻が開始時刻より小さくなってしまった。"},  // -159.5 truncated
        // A division point at the start: no division by zero, the start takes the target.
        {0, 480, 0, 2, 0, 100, 0, 100, ""},
    };
    for (const Case& c : cases) {
        // Set to a value no row expects, so an output left unwritten is noticed.
        std::int64_t out = -1;
        EXPECT_EQ(U::GetMathCopyFig(c.start, c.end, c.t, static_cast<std::uint8_t>(c.div),
                                    static_cast<std::uint8_t>(c.index), c.target, &out), c.result) << c.t;
        EXPECT_EQ(out, c.out) << c.t;
        // Taking the report also re-arms the double; without that, later failing rows would stay
        // silent.
        if (*c.detail) ExpectReport(kStage1, kCopyFigMsg, "CArticWrkUtil::GetMathCopyFig", c.detail);
        else ExpectNoReport();
    }
}

// Checks all three segments with their joints, then the faults one by one and together.
TEST_F(CArticWrkUtilPrimTest, SwingMappingWithTwoMovedPoints)
{
    std::int64_t out = -1;
    // Points 240 and 720 of [0, 960] move to 200 and 800.
    for (auto [t, want] : {std::pair<std::int64_t, std::int64_t>{120, 100}, {240, 200}, {480, 500}, {720, 800},
                           {840, 880}, {960, 960}}) {
        EXPECT_EQ(U::GetMathCopyFig2(0, 960, t, 4, 1, 200, 3, 800, &out), 0);
        EXPECT_EQ(out, want) << t;
    }
    ExpectNoReport();

    const char* fn = "CArticWrkUtil::GetMathCopyFig2";
    // Both ordering faults hold here and share one detail text. Later cases break one rule each.
    EXPECT_EQ(U::GetMathCopyFig2(960, 960, 960, 4, 1, 800, 3, 200, &out), 1);
    EXPECT_EQ(out, 0);
    ExpectReport(kStage1, kCopyFigMsg, fn,
                 "終了時刻が開始時刻以下になっている。第二写像ﾎﾟｲﾝﾄ時刻が第一写像ﾎﾟｲﾝﾄ時刻以下になっている。");
    EXPECT_EQ(U::GetMathCopyFig2(0, 960, 100, 4, 1, 200, 3, 200, &out), 1);
    ExpectReport(kStage1, kCopyFigMsg, fn, "第二写像ﾎﾟｲﾝﾄ時刻が第一写像ﾎﾟｲﾝﾄ時刻以下になっている。");
    EXPECT_EQ(U::GetMathCopyFig2(0, 960, 100, 2, 1, 200, 3, 800, &out), 1);
    ExpectReport(kStage1, kCopyFigMsg, fn, "分割数が３より小さい。");
    EXPECT_EQ(U::GetMathCopyFig2(10, 960, 9, 4, 1, 200, 3, 800, &out), 1);
    ExpectReport(kStage1, kCopyFigMsg, fn, "指定時刻が開始時刻より小さい。");
    // The first point goes from 240 to -500, so 100 maps to -208.33; adding 0.5 and truncating
    // gives -207, which stays in the output despite the failure.
    EXPECT_EQ(U::GetMathCopyFig2(0, 960, 100, 4, 1, -500, 3, 800, &out), 1);
    EXPECT_EQ(out, -207);
    ExpectReport(kStage1, kCopyFigMsg, fn, "写像時刻が開始時刻より小さくなってしまった。");
    // The last point at the end and t beyond it: clamped to the point's target.
    EXPECT_EQ(U::GetMathCopyFig2(0, 960, 1000, 4, 1, 200, 4, 800, &out), 0);
    EXPECT_EQ(out, 800);
}

// Three keys at different times show that the one in force at t decides, not the first or the
// last.
TEST_F(CArticWrkUtilPrimTest, DiatonicNeighbourUnderTheKeyInForce)
{
    m.KeySig(0, 0, 0);
    m.KeySig(1920, 2, 0);  // D major
    m.KeySig(3840, 0, 1);  // A minor
    std::int32_t out = -1;
    EXPECT_EQ(U::GetDia1Note(&m.Wrk(), blk, 1, 0, 60, 0, 0, 0, &out), 0);
    EXPECT_EQ(out, 62);
    EXPECT_EQ(U::GetDia1Note(&m.Wrk(), blk, 0, 0, 60, 0, 0, 0, &out), 0);
    EXPECT_EQ(out, 59);
    // A direction other than 0 or 1 succeeds with 0 when the note itself can be resolved.
    EXPECT_EQ(U::GetDia1Note(&m.Wrk(), blk, 2, 0, 60, 0, 0, 0, &out), 0);
    EXPECT_EQ(out, 0);
    EXPECT_EQ(U::GetDia1Note(&m.Wrk(), blk, 1, 1920, 64, 0, 0, 0, &out), 0);
    EXPECT_EQ(out, 66);  // F# in D major
    // The extra amount for the upper neighbour is added to it: 62 + 3 = 65.
    EXPECT_EQ(U::GetDia1Note(&m.Wrk(), blk, 1, 0, 60, 0, 3, 0, &out), 0);
    EXPECT_EQ(out, 65);
    ExpectNoReport();

    // Minor key: reported, the note comes back unchanged with status 0.
    EXPECT_EQ(U::GetDia1Note(&m.Wrk(), blk, 1, 3840, 60, 0, 0, 0, &out), 0);
    EXPECT_EQ(out, 60);
    ExpectReport(kStage1, "指定したNote番号より1音上のNote番号をGETできませんでした。", "CArticWrkUtil::GetDia1Note",
                 "Note番号 = C3(060)");
    // Not a scale degree.
    EXPECT_EQ(U::GetDia1Note(&m.Wrk(), blk, 0, 0, 61, 0, 0, 0, &out), 0);
    EXPECT_EQ(out, 61);
    ExpectReport(kStage1, "指定したNote番号より1音下のNote番号をGETできませんでした。", "CArticWrkUtil::GetDia1Note",
                 "Note番号 = C#3(061)");
    // An unknown direction has no message of its own, yet the failure is still reported with the
    // note as detail.
    EXPECT_EQ(U::GetDia1Note(&m.Wrk(), blk, 7, 0, 61, 0, 0, 0, &out), 0);
    ExpectReport(kStage1, "", "CArticWrkUtil::GetDia1Note", "Note番号 = C#3(061)");

    // A missing work or block gives status 1 and 0 in the output without a report, unlike the
    // unresolved notes above, which return status 0.
    EXPECT_EQ(U::GetDia1Note(nullptr, blk, 1, 0, 60, 0, 0, 0, &out), 1);
    EXPECT_EQ(out, 0);
    out = -1;
    EXPECT_EQ(U::GetDia1Note(&m.Wrk(), nullptr, 1, 0, 60, 0, 0, 0, &out), 1);
    EXPECT_EQ(out, 0);
    // A work in which nothing has been built fails in the same silent way.
    CArticWrk bare;
    EXPECT_EQ(U::GetDia1Note(&bare, blk, 1, 0, 60, 0, 0, 0, &out), 1);
    ExpectNoReport();
}

// Compares the strict overload, which writes through a pointer and reports, with the lenient one,
// which returns the time.
TEST_F(CArticWrkUtilPrimTest, FirstTimeOfAList)
{
    CArticWrkEvnt* a = m.Note(blk, 480, 60, 10);
    CArticWrkEvnt* b = m.Note(blk, 120, 60, 10);
    // Filled by hand with 480 before 120, so the result cannot come from merely taking the first
    // entry.
    List list;
    list.AddTail(a);
    list.AddTail(b);
    std::int64_t t = 0;
    EXPECT_EQ(U::GetFirstTime(&list, &t), 0);
    EXPECT_EQ(t, 120);
    EXPECT_EQ(U::GetFirstTime(&list), 120);
    ExpectNoReport();

    // One null entry splits the two overloads: the lenient one skips it, the strict one refuses
    // the whole list.
    list.AddTail(nullptr);
    EXPECT_EQ(U::GetFirstTime(&list), 120);
    EXPECT_EQ(U::GetFirstTime(&list, &t), 1);
    EXPECT_EQ(t, kNoTime);
    ExpectReport(kStage1, "最も早いｲﾍﾞﾝﾄの開始時刻をGETできません。", "CArticWrkUtil::GetFirstTime");
    List empty;
    EXPECT_EQ(U::GetFirstTime(&empty, &t), 1);
    ExpectReport(kStage1, "最も早いｲﾍﾞﾝﾄの開始時刻をGETできません。", "CArticWrkUtil::GetFirstTime");
    // For the lenient form, empty and missing lists look the same to the caller and report
    // nothing.
    EXPECT_EQ(U::GetFirstTime(&empty), kNoTime);
    EXPECT_EQ(U::GetFirstTime(nullptr), kNoTime);
    ExpectNoReport();
}

// Three failures follow each other without a Take between them, so only the first is recorded
// while each still returns its status.
TEST_F(CArticWrkUtilPrimTest, AnExpressionEventReportsOnlyItsFirstFailure)
{
    EXPECT_EQ(U::LimitDuration(nullptr, 1), 1);
    EXPECT_EQ(U::CreNoteTime(nullptr, blk, 0, 60, 1, 1), 1);  // status still returned
    std::int64_t out = 0;
    EXPECT_EQ(U::GetMathGroupTime(10, 1, 0, &out), 1);
    ASSERT_EQ(exp.reports.size(), 1u);
    EXPECT_EQ(exp.reports[0].function, "CArticWrkUtil::LimitDuration");

    // Outside a stage nothing is reported.
    U::SetExpEvnt(nullptr);
    // Clears the earlier record, so the check below can see only a report made after the
    // expression event was withdrawn.
    exp.Take();
    EXPECT_EQ(U::LimitDuration(nullptr, 1), 1);
    ExpectNoReport();
}
