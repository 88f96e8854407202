// The set-up expressions (pitch-bend range, parameter change, voice, XG System On) on a model
// whose expression block is assigned to the block it edits.
#include "expr/CArticExpInit.h"
#include "expr/CArticExpInitPrm.h"
#include "expr/CArticExpInitPro.h"

#include "base/Texts.h"
#include "edit/CArticWrkUtil.h"
#include "expr/CArticExp.h"
#include "expr/CArticExpBlk.h"
#include "expr/CArticExpTrk.h"
#include "testing/ExpStageTestFixture.h"
#include "work/CArticErr.h"
#include "work/CArticErrDlg.h"
#include "work/CArticPasn.h"
#include "work/CArticWrk.h"
#include "work/CArticWrkCond.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <tuple>
#include <utility>
#include <vector>

namespace {

using qvtest::Events;
using InitTargets = CArticExpInitPbRange3::EvntList;
using CcMsg = std::tuple<std::int64_t, int, int>;  // time, controller, value

// One work model per case (Fresh): the stage fixture's track 1 with its expression block, and
// track 2.
class ExpInitRun : public qvtest::ExpStageTestFixture {
protected:
    void SetUp() override { Fresh(); }
    // Hides the base version and calls it first: the model is new afterwards, and wblk2 would
    // otherwise still point into the old one. Tests with a case table call it per row so that no
    // events or conditions carry over.
    void Fresh()
    {
        ExpStageTestFixture::Fresh();
        wblk2 = m->AddTrk(2)->Get(0);
    }

    // Packed RPN 0/0 events of b: time, range, created mark.
    static std::vector<std::tuple<std::int64_t, int, int>> Rpn(CArticWrkBlk* b)
    {
        std::vector<std::tuple<std::int64_t, int, int>> out;
        // Only the packed form with status 0x20 counts, with its range in Post3. A range written
        // as separate controllers does not show up here.
        for (CArticWrkEvnt* e : Events(b))
            if (e->GetStatus() == 0x20) out.emplace_back(e->GetTime(), e->GetPost3(), e->GetCreate());
        return out;
    }
    // Changes of the controllers 101, 100, 6, 99 and 98 in list order.
    std::vector<CcMsg> Ccs() const
    {
        // Looks at track 1 only. Equal ticks stay in list order, which the tests rely on to check
        // the sequence within a tick.
        std::vector<CcMsg> out;
        for (CArticWrkEvnt* e : Events(wblk))
            if (e->GetStatus() == 0xB0 && IsSelection(e)) out.emplace_back(e->GetTime(), e->GetPost1(), e->GetPost2());
        return out;
    }
    // 101 and 100 select a registered parameter, 99 and 98 a non-registered one, and 6 is the data
    // entry that sets its value. Controllers 7 and 10 serve as bystanders in the tests and are
    // left out.
    static bool IsSelection(const CArticWrkEvnt* e)
    {
        const int c = e->GetPost1();
        return c == 101 || c == 100 || c == 6 || c == 99 || c == 98;
    }
    // System-exclusive events of b: time and body.
    static std::vector<std::pair<std::int64_t, std::vector<int>>> SysEx(CArticWrkBlk* b)
    {
        std::vector<std::pair<std::int64_t, std::vector<int>>> out;
        for (CArticWrkEvnt* e : Events(b)) {
            if (e->GetStatus() != 0xF0) continue;
            std::uint8_t* data = nullptr;
            // The status byte is not part of the body, so the expected bodies begin with 43 and
            // end with F7.
            const std::uint32_t n = e->GetMeta(nullptr, &data);
            // The created mark is checked while collecting, so the tests that compare bodies need
            // not repeat it.
            EXPECT_EQ(e->GetCreate(), 1);
            out.emplace_back(e->GetTime(), std::vector<int>(data, data + n));
        }
        return out;
    }

    // First block of track 2, the destination of the numbered forms. Valid until the next Fresh.
    CArticWrkBlk* wblk2 = nullptr;
};
using ExpInitPbRange = ExpInitRun;
using ExpInitPbRange3 = ExpInitRun;
using ExpInit = ExpInitRun;
using ExpInitPrm = ExpInitRun;
using ExpInitXginit = ExpInitRun;
using ExpInitPro = ExpInitRun;
using ExpInitPro3 = ExpInitRun;

TEST_F(ExpInitPbRange, WritesThePackedRangeAtItsTimeOrBeforeTheNearestNote)
{
    struct Case {
        std::uint8_t type;
        std::int64_t time;
        std::vector<std::int64_t> notes;
        std::int64_t written;  // -1: nothing
    };
    // Type 0 takes the time as it stands. Type 1 looks for the note nearest to the time and goes
    // five ticks ahead of it: time 900 finds the note at 960 and gives 955; time 200 is 100 ticks
    // from both notes, takes 300 and gives 295.
    const Case cases[] = {
        {0, 480, {960}, 480},
        {1, 900, {960}, 955},
        {1, 0, {3}, 3},           // no subtraction below tick 5
        {1, 200, {100, 300}, 295},  // equally near: the later note
    };
    for (const Case& c : cases) {
        Fresh();
        for (std::int64_t n : c.notes) m->Note(wblk, n, 60, 100);
        // An event already at the time: the range goes after it.
        CArticWrkEvnt* there = m->Cc(wblk, c.written, 7, 100);
        EXPECT_EQ(Run(new CArticExpInitPbRange(blk, 1, c.type, c.time, 12)), 0) << c.time;
        ASSERT_EQ(Rpn(wblk), (std::vector<std::tuple<std::int64_t, int, int>>{{c.written, 12, 1}}))
            << c.time;
        // Both events share a tick, so their times cannot show the order. The known event is found
        // by its pointer and its neighbour is examined.
        const auto events = Events(wblk);
        const auto at = std::find(events.begin(), events.end(), there);
        ASSERT_NE(at + 1, events.end());
        EXPECT_EQ((*(at + 1))->GetStatus(), 0x20);
        // Registered: the range is in force from there on.
        EXPECT_EQ(CArticWrkUtil::GetPbRange(wblk, c.written), 12);
        // One tick earlier the default of two semitones still holds, which shows that the
        // registration starts exactly at the written tick.
        EXPECT_EQ(CArticWrkUtil::GetPbRange(wblk, c.written - 1), 2);
    }
}

TEST_F(ExpInitPbRange, PositionFormAndNumberedBlock)
{
    // The tick of measure 2, beat 1 is asked of the work, so the expectation follows the model's
    // resolution and time signature.
    std::int64_t tick = 0;
    ASSERT_EQ(m->Wrk().GetEvntTime(2, 1, 0, &tick), 0);
    EXPECT_EQ(Run(new CArticExpInitPbRange(blk, 1, 0, CArticMeas(2, 1, 0), 7)), 0);
    EXPECT_EQ(Rpn(wblk), (std::vector<std::tuple<std::int64_t, int, int>>{{tick, 7, 1}}));

    // After the event number come type 0, track 2, block 0, the tick and the range.
    EXPECT_EQ(Run(new CArticExpInitPbRange2(blk, 2, 0, 2, 0, std::int64_t{240}, 3)), 0);
    EXPECT_EQ(Rpn(wblk2), (std::vector<std::tuple<std::int64_t, int, int>>{{240, 3, 1}}));
    // Still only the event from the first expression: the numbered form must not write to the
    // expression's own block as well.
    EXPECT_EQ(Rpn(wblk).size(), 1U);
}

TEST_F(ExpInitPbRange, FailuresReportOnceAndWriteNothing)
{
    using namespace qv::txt;
    struct Case {
        int kind;  // 0 PbRange, 1 PbRange2 on track 9
        std::uint8_t type;
        std::uint8_t range;
        bool withNote;
        const char* message;
        const char* detail;
    };
    // 12 is accepted and 13 is the first value refused. The third row has both a bad range and a
    // missing track and reports the range, so the range is checked before the block is looked up.
    // The fifth row has a valid block but no note for type 1 to go by, and the last two show that
    // the message for a missing track depends on the type.
    const Case cases[] = {
        {0, 0, 13, true, kExpPbRangeOverMsg, "PB\xda\xdd\xbc\xde = 13"},
        {0, 1, 200, true, kExpPbRangeOverMsg, "PB\xda\xdd\xbc\xde = 200"},
        {1, 0, 255, true, kExpPbRangeOverMsg, "PB\xda\xdd\xbc\xde = 255"},
        {0, 2, 12, true, kExpUnknownTypeMsg, "\x8f\x88\x97\x9d\x94\xd4\x8d\x86 = 2"},
        {0, 1, 12, false, kExpPbRangeNearMsg, "ConvToWrk => CreWrkContCcType1"},
        {1, 0, 12, true, kExpPbRangeTimeMsg, "ConvToWrk => CreWrkContCcType0"},
        {1, 1, 12, true, kExpPbRangeNearMsg, "ConvToWrk => CreWrkContCcType1"},
    };
    for (const Case& c : cases) {
        Fresh();
        if (c.withNote) m->Note(wblk, 960, 60, 100);
        // Counted after the optional note is placed, so the later comparison covers only what the
        // expression adds.
        const int count = wblk->GetCount();
        CArticExpEvnt* e = c.kind == 0
                               ? static_cast<CArticExpEvnt*>(new CArticExpInitPbRange(blk, 1, c.type, 480, c.range))
                               : new CArticExpInitPbRange2(blk, 1, c.type, 9, 0, std::int64_t{480}, c.range);
        EXPECT_EQ(Run(e), 1) << int(c.range);
        EXPECT_EQ(wblk->GetCount(), count);
        EXPECT_TRUE(Reported(c.message)) << int(c.range);
        EXPECT_TRUE(Reported(c.detail)) << int(c.range);
        // One report and one expression line. A failure reported again by a caller would raise the
        // count.
        EXPECT_EQ(CArticErr::GetMsgCount(), 2) << int(c.range);
    }
}

// With Time -200 a note at 960 gives a start of 760. The parameter selection goes ten ticks ahead
// to 750, the data entry five ticks ahead to 755, and a selection that was in force before returns
// at 760, so later data entries still reach the parameter they were meant for.
TEST_F(ExpInitPbRange3, WritesOnlyWhatIsNeededAndPutsTheSelectionBack)
{
    struct Case {
        const char* name;
        std::int64_t note;
        std::vector<CcMsg> before;  // controllers already there
        std::vector<CcMsg> written;  // controllers added, in time order then list order
    };
    // Only what differs is written. In the LSB row 101 is already 0, so just 100 is changed and
    // later set back to 1. In the NRPN row 99 and 98 at tick 100 are newer than the RPN at 0, so
    // the full selection is needed and the NRPN is what returns. A lone MSB of 3 is put back with
    // 127 as its LSB. The late controllers at 757 push selection and data to 758 and 759, still
    // ahead of 760.
    const Case cases[] = {
        {"none in force", 960, {}, {{750, 101, 0}, {750, 100, 0}, {755, 6, 12}}},
        {"already in force", 960, {{0, 101, 0}, {0, 100, 0}, {0, 6, 12}}, {}},
        {"other range in force", 960, {{0, 101, 0}, {0, 100, 0}, {0, 6, 2}}, {{755, 6, 12}}},
        {"LSB differs", 960, {{0, 101, 0}, {0, 100, 1}}, {{750, 100, 0}, {755, 6, 12}, {760, 100, 1}}},
        {"NRPN newer", 960, {{0, 101, 0}, {0, 100, 0}, {100, 99, 1}, {100, 98, 2}},
         {{750, 101, 0}, {750, 100, 0}, {755, 6, 12}, {760, 98, 2}, {760, 99, 1}}},
        {"only MSB found", 960, {{0, 101, 3}}, {{750, 101, 0}, {750, 100, 0}, {755, 6, 12}, {760, 100, 127},
                                                {760, 101, 3}}},
        {"late controller", 960, {{757, 7, 1}, {757, 6, 3}}, {{758, 101, 0}, {758, 100, 0}, {759, 6, 12}}},
        {"start clamped", 100, {}, {{0, 6, 12}, {0, 101, 0}, {0, 100, 0}}},
    };
    for (const Case& c : cases) {
        Fresh();
        CArticWrkEvnt* note = m->Note(wblk, c.note, 60, 100);
        for (const CcMsg& b : c.before) m->Cc(wblk, std::get<0>(b), std::get<1>(b), std::get<2>(b));
        // A bystander at the start tick, held at 0 for the note at 100. It later shows on which
        // side of existing events the restored selection lands.
        CArticWrkEvnt* pan = m->Cc(wblk, std::max<std::int64_t>(c.note - 200, 0), 10, 64);
        const std::vector<CcMsg> old = Ccs();
        InitTargets t;
        t.AddTail(note);
        EXPECT_EQ(Run(new CArticExpInitPbRange3(blk, 1, &t, -200, 12)), 0) << c.name;
        std::vector<CcMsg> added;
        // A change counts as added if it was not there before or lies after tick 700. The second
        // condition brings in the existing 757, 6, 3 of the late controller row, so its survival
        // and place are checked too.
        for (const CcMsg& x : Ccs())
            if (std::find(old.begin(), old.end(), x) == old.end() || std::get<0>(x) > 700) added.push_back(x);
        std::vector<CcMsg> expected = c.written;
        // The matching step on the expected side. Controller 7 is left out because Ccs does not
        // return it.
        for (const CcMsg& b : c.before)
            if (std::get<0>(b) > 700 && std::get<1>(b) != 7) expected.insert(expected.begin(), b);
        // The sort compares ticks only and is stable, so the order within a tick survives: 100
        // before 101 at 750 would still fail.
        std::stable_sort(expected.begin(), expected.end(),
                         [](const CcMsg& a, const CcMsg& b) { return std::get<0>(a) < std::get<0>(b); });
        std::stable_sort(added.begin(), added.end(),
                         [](const CcMsg& a, const CcMsg& b) { return std::get<0>(a) < std::get<0>(b); });
        EXPECT_EQ(added, expected) << c.name;
        // A written data entry is registered as the range.
        const bool data =
            std::any_of(c.written.begin(), c.written.end(), [](const CcMsg& x) { return std::get<1>(x) == 6; });
        // The row already in force writes no data entry, so it has no new registration to look
        // for.
        if (data) {
            EXPECT_EQ(CArticWrkUtil::GetPbRange(wblk, c.note), 12) << c.name;
        }
        // Whatever is put back sits ahead of the events already at that time.
        bool panSeen = false;
        for (CArticWrkEvnt* e : Events(wblk)) {
            panSeen = panSeen || e == pan;
            // Limited to rows whose start is not held at 0. In those, a selection change at the
            // start tick has to come before the pan event.
            if (e->GetTime() == c.note - 200 && IsSelection(e) && c.note > 200) {
                EXPECT_FALSE(panSeen) << c.name;
            }
        }
    }
}

TEST_F(ExpInitPbRange3, MissingTargetsReport)
{
    // An empty list, not a null pointer: no targets is an error with a report, not a silent
    // success.
    InitTargets none;
    EXPECT_EQ(Run(new CArticExpInitPbRange3(blk, 1, &none, -200, 12)), 1);
    EXPECT_TRUE(Reported(qv::txt::kExpInitEditInfoMsg));
    EXPECT_EQ(CArticErr::GetMsgCount(), 2);
    EXPECT_EQ(wblk->GetCount(), 0);
}

// The per-note form takes 24, while the placed forms refuse anything above 12.
TEST_F(ExpInitPbRange3, RangeAboveTwelveIsWritten)
{
    CArticWrkEvnt* note = m->Note(wblk, 960, 60, 100);
    InitTargets t;
    t.AddTail(note);
    EXPECT_EQ(Run(new CArticExpInitPbRange3(blk, 1, &t, 0, 24)), 0);
    EXPECT_EQ(CArticWrkUtil::GetPbRange(wblk, 960), 24);
}

// Event type 1 marks a measure position and 2 a tick. One object receives both in turn, so the
// second assignment also has to clear the position left by the first.
TEST_F(ExpInit, CopiesKeepTheFormOfTheTime)
{
    CArticExpInitPbRange pos(blk, 1, 1, CArticMeas(3, 2, 10), 5);
    CArticExpInitPbRange tick(blk, 2, 0, std::int64_t{700}, 9);
    CArticExpInitPbRange copy(blk, 3);
    copy = pos;
    std::uint32_t meas = 0, beat = 0, t = 0;
    copy.GetMeas(&meas, &beat, &t);
    EXPECT_EQ(std::tuple(copy.GetEvntType(), meas, beat, t, copy.GetType(), copy.GetRange()),
              std::tuple(std::uint8_t{1}, 3U, 2U, 10U, std::uint8_t{1}, std::uint8_t{5}));
    copy = tick;
    EXPECT_EQ(copy.GetEvntType(), 2);
    EXPECT_EQ(copy.GetMeasPos(), nullptr);
    EXPECT_EQ(copy.GetTime(), 700);
}

using Bodies = std::vector<std::pair<std::int64_t, std::vector<int>>>;

TEST_F(ExpInitPrm, WritesTheParameterChangeAfterTheEventsAtItsTick)
{
    std::int64_t bar2 = 0;
    ASSERT_EQ(m->Wrk().GetEvntTime(2, 1, 0, &bar2), 0);
    CArticWrkEvnt* there = m->Cc(wblk, 0, 7, 100);
    // Measure 1, beat 1 is tick 0, the same tick as the controller placed before, so this message
    // tests the order within a tick.
    EXPECT_EQ(Run(new CArticExpInitPrmChangeXg(blk, 1, CArticMeas(1, 1, 0), "000004", "7F")), 0);
    // The texts are read two digits to a byte: 080107 becomes 08 01 07 and 0040 becomes 00 40,
    // between the model byte and the closing F7.
    EXPECT_EQ(Run(new CArticExpInitPrmChange(blk, 2, std::int64_t{480}, "4B", "080107", "0040")), 0);
    EXPECT_EQ(Run(new CArticExpInitPrmChange2(blk, 3, 2, 0, CArticMeas(2, 1, 0), "4C", "020140",
                                                "000102030405060708FF")),
              0);
    EXPECT_EQ(Run(new CArticExpInitPrmChangeXg2(blk, 4, 2, 0, std::int64_t{5}, "000000", "01")), 0);
    EXPECT_EQ(SysEx(wblk), (Bodies{{0, {0x43, 0x10, 0x4C, 0x00, 0x00, 0x04, 0x7F, 0xF7}},
                                              {480, {0x43, 0x10, 0x4B, 0x08, 0x01, 0x07, 0x00, 0x40, 0xF7}}}));
    // The message at tick 5 was written second but stands first, because the list is kept in time
    // order.
    const Bodies numbered = SysEx(wblk2);
    ASSERT_EQ(numbered.size(), 2U);
    EXPECT_EQ(numbered[0], (Bodies::value_type{5, {0x43, 0x10, 0x4C, 0, 0, 0, 1, 0xF7}}));
    EXPECT_EQ(numbered[1].first, bar2);
    // Two leading bytes, the model, three address bytes, ten data bytes and F7 make 17.
    EXPECT_EQ(numbered[1].second.size(), 17U);  // ten data bytes
    // The controller is still in front, so the message at tick 0 went behind it.
    EXPECT_EQ(Events(wblk).front(), there);
    EXPECT_EQ(CArticErr::GetMsgCount(), 0);
}

TEST_F(ExpInitPrm, MalformedTextsOrAMissingBlockReportTheTextsAndWriteNothing)
{
    // With no block to write to, the report names that first and puts the texts on an indented
    // line below; a malformed text in a placed form is shown by the texts alone.
    const qv::ByteString missing = qv::ByteString(qv::txt::kExpNoOutBlkDetail) + "\n          ";
    const qv::ByteString data = qv::txt::kExpDataDetail;
    // The row holds a maker instead of a finished expression, because Fresh replaces the block and
    // the targets exist only inside the loop.
    struct Case {
        std::function<CArticExpEvnt*(CArticExpBlk*, InitTargets*)> make;
        qv::ByteString detail;
    };
    // Each malformed row breaks one text: an odd number of digits, an address of two bytes, or a
    // character that is not hexadecimal. The other rows are well formed but name a missing track 9
    // or a missing block 5. The placed Xg forms show their fixed model 4C in the report, the
    // per-note Xg form only address and data.
    const std::vector<Case> cases = {
        {[](CArticExpBlk* b, InitTargets*) { return new CArticExpInitPrmChange(b, 1, std::int64_t{0}, "4", "000004", "7F"); },
         "4 000004 7F"},
        {[](CArticExpBlk* b, InitTargets*) { return new CArticExpInitPrmChange(b, 1, std::int64_t{0}, "43", "0004", "7F"); },
         "43 0004 7F"},
        {[](CArticExpBlk* b, InitTargets*) { return new CArticExpInitPrmChangeXg(b, 1, std::int64_t{0}, "000004", "7G"); },
         "4C 000004 7G"},
        {[](CArticExpBlk* b, InitTargets*) {
             return new CArticExpInitPrmChange2(b, 1, 9, 0, std::int64_t{0}, "43", "000004", "7F");
         },
         missing + "43 000004 7F"},
        {[](CArticExpBlk* b, InitTargets*) {
             return new CArticExpInitPrmChangeXg2(b, 1, 1, 5, std::int64_t{0}, "000004", "7F");
         },
         missing + "4C 000004 7F"},
        {[](CArticExpBlk* b, InitTargets* t) { return new CArticExpInitPrmChange3(b, 1, t, 0, "43", "00004", "7F"); },
         data + "43 00004 7F"},
        {[](CArticExpBlk* b, InitTargets* t) { return new CArticExpInitPrmChangeXg3(b, 1, t, 0, "000004", "7"); },
         data + "000004 7"},
    };
    for (const Case& c : cases) {
        Fresh();
        InitTargets t;
        t.AddTail(m->Note(wblk, 960, 60, 100));
        // Both blocks are summed, so a message that landed in the wrong one would be noticed as
        // well.
        const int before = wblk->GetCount() + wblk2->GetCount();
        EXPECT_EQ(Run(c.make(blk, &t)), 1) << c.detail;
        EXPECT_EQ(wblk->GetCount() + wblk2->GetCount(), before) << c.detail;
        EXPECT_EQ(CArticErr::GetMsgCount(), 2) << c.detail;  // the report and the expression line
        EXPECT_TRUE(Reported(qv::txt::kExpInitEditInfoMsg)) << c.detail;
        EXPECT_TRUE(Reported(c.detail)) << c.detail;
    }
}

TEST_F(ExpInitPrm, PerTargetMessagesStartAtTheNoteOffsetNeverBelowZero)
{
    InitTargets t;
    t.AddTail(m->Note(wblk, 3, 60, 100));
    t.AddTail(m->Note(wblk, 960, 62, 100));
    // Offset -5 turns note 3 into -2, which is raised to 0, and note 960 into 955. Offset 10 in
    // the next expression gives 13 and 970.
    EXPECT_EQ(Run(new CArticExpInitPrmChange3(blk, 1, &t, -5, "4B", "000001", "02")), 0);
    EXPECT_EQ(Run(new CArticExpInitPrmChangeXg3(blk, 2, &t, 10, "000004", "7F")), 0);
    const std::vector<int> plain{0x43, 0x10, 0x4B, 0, 0, 1, 2, 0xF7};
    const std::vector<int> xg{0x43, 0x10, 0x4C, 0, 0, 4, 0x7F, 0xF7};
    EXPECT_EQ(SysEx(wblk), (Bodies{{0, plain}, {13, xg}, {955, plain}, {970, xg}}));
}

TEST_F(ExpInitXginit, SystemOnGoesBeforeTheEventsAtItsTick)
{
    m->Cc(wblk, 0, 7, 100);
    m->Cc(wblk2, 480, 7, 100);
    EXPECT_EQ(Run(new CArticExpInitXginit(blk, 1, CArticMeas(1, 1, 0))), 0);
    EXPECT_EQ(Run(new CArticExpInitXginit2(blk, 2, 2, 0, std::int64_t{480})), 0);
    // A parameter change at the same tick goes after it.
    EXPECT_EQ(Run(new CArticExpInitPrmChangeXg(blk, 3, std::int64_t{0}, "000004", "7F")), 0);
    const std::vector<int> on{0x43, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0x00, 0xF7};
    // Track 1 ends up with System On, the controller and then the parameter change, all at tick 0.
    // Front and back together prove this, since both messages have status F0.
    EXPECT_EQ(Events(wblk).front()->GetStatus(), 0xF0);
    EXPECT_EQ(Events(wblk2).front()->GetStatus(), 0xF0);
    EXPECT_EQ(Events(wblk).back()->GetStatus(), 0xF0);
    EXPECT_EQ(SysEx(wblk2), (Bodies{{480, on}}));
    ASSERT_EQ(SysEx(wblk).size(), 2U);
    EXPECT_EQ(SysEx(wblk)[0], (Bodies::value_type{0, on}));

    // Track 2 exists but has no block 3, so a valid track with a bad block number is refused too.
    EXPECT_EQ(Run(new CArticExpInitXginit2(blk, 4, 2, 3, std::int64_t{0})), 1);
    EXPECT_TRUE(Reported(qv::txt::kExpNoOutBlkDetail));
    // This message has no texts to show, so the detail must not carry the extra line that the
    // parameter change adds.
    EXPECT_FALSE(Reported(qv::txt::kExpNoOutBlkDetail + qv::ByteString("\n")));
}

TEST_F(ExpInitPro, PlacedVoiceIsOneRecordRegisteredAsTheVoice)
{
    std::int64_t bar2 = 0;
    ASSERT_EQ(m->Wrk().GetEvntTime(2, 1, 0, &bar2), 0);
    EXPECT_EQ(Run(new CArticExpInitPro(blk, 1, CArticMeas(2, 1, 0), 8, 3, 24)), 0);
    EXPECT_EQ(Run(new CArticExpInitPro2(blk, 2, 2, 0, std::int64_t{10}, 1, 2, 3)), 0);
    const auto events = Events(wblk);
    // Three values but a single event, which tells the packed record from separate bank and
    // program messages.
    ASSERT_EQ(events.size(), 1U);
    EXPECT_EQ(std::tuple(events[0]->GetStatus(), events[0]->GetTime(), events[0]->GetCreate()),
              std::tuple(std::uint8_t{0x30}, bar2, 1));
    std::uint8_t msb = 0, lsb = 0, prog = 0;
    // Read back through the conditions at the event's own tick, so this fails if the record was
    // inserted but not registered.
    CArticWrkUtil::GetVoice(wblk, bar2, &msb, &lsb, &prog);
    EXPECT_EQ(std::tuple(msb, lsb, prog), std::tuple(8, 3, 24));
    CArticWrkUtil::GetVoice(wblk2, 10, &msb, &lsb, &prog);
    EXPECT_EQ(std::tuple(msb, lsb, prog), std::tuple(1, 2, 3));

    // Track 7 does not exist in the model.
    EXPECT_EQ(Run(new CArticExpInitPro2(blk, 3, 7, 0, std::int64_t{10}, 1, 2, 3)), 1);
    EXPECT_TRUE(Reported(qv::txt::kExpInitEditInfoMsg));
    EXPECT_TRUE(Reported(qv::txt::kExpNoOutBlkDetail));
    EXPECT_FALSE(Reported(qv::txt::kExpNoOutBlkDetail + qv::ByteString("\n")));
}

TEST_F(ExpInitPro3, BankSelectsOneTickBeforeTheProgramChangeNeverBelowZero)
{
    using Msg = std::tuple<std::int64_t, int, int, int>;  // time, status, first, second data byte
    struct Case {
        std::vector<std::int64_t> notes;
        std::int32_t time;
        std::vector<Msg> written;
    };
    // The offset is applied first, then the bank goes one tick ahead: 960 - 10 = 950 with the bank
    // at 949. For the note at 5, 5 - 240 is raised to 0, and the bank, which would be at -1, stays
    // at 0 as well. The last row shows that two notes get a full set of three messages apiece.
    const Case cases[] = {
        {{960}, 0, {{959, 0xB0, 0, 8}, {959, 0xB0, 32, 0}, {960, 0xC0, 24, 0}}},
        {{960}, -10, {{949, 0xB0, 0, 8}, {949, 0xB0, 32, 0}, {950, 0xC0, 24, 0}}},
        {{0}, 0, {{0, 0xB0, 0, 8}, {0, 0xB0, 32, 0}, {0, 0xC0, 24, 0}}},
        {{5}, -240, {{0, 0xB0, 0, 8}, {0, 0xB0, 32, 0}, {0, 0xC0, 24, 0}}},
        {{100, 480},
         0,
         {{99, 0xB0, 0, 8}, {99, 0xB0, 32, 0}, {100, 0xC0, 24, 0}, {479, 0xB0, 0, 8}, {479, 0xB0, 32, 0},
          {480, 0xC0, 24, 0}}},
    };
    for (const Case& c : cases) {
        Fresh();
        InitTargets t;
        for (std::int64_t n : c.notes) t.AddTail(m->Note(wblk, n, 60, 100));
        // An event already at the program change's tick stays ahead of it.
        CArticWrkEvnt* there = m->Cc(wblk, std::get<0>(c.written.back()), 7, 100);
        EXPECT_EQ(Run(new CArticExpInitPro3(blk, 1, &t, c.time, 8, 0, 24)), 0);
        std::vector<Msg> got;
        bool thereSeen = false;
        for (CArticWrkEvnt* e : Events(wblk)) {
            thereSeen = thereSeen || e == there;
            // Notes and the bystander are skipped, so the comparison sees only what the expression
            // wrote.
            if (e == there || e->GetStatus() == 0x90) continue;
            // A program change has one data byte, so the second value is fixed at 0 for it.
            got.emplace_back(e->GetTime(), e->GetStatus(), e->GetPost1(), e->GetStatus() == 0xB0 ? e->GetPost2() : 0);
            // In the row with two notes the bystander sits at the last program change, at 480, so
            // the earlier one at 100 is exempt from the order check.
            if (e->GetStatus() == 0xC0 && e->GetTime() == there->GetTime()) {
                EXPECT_TRUE(thereSeen) << c.time;
            }
        }
        EXPECT_EQ(got, c.written) << c.time;
        // The program change is the block's voice condition from its tick on.
        CArticWrkEvnt* voice = nullptr;
        // The voice found must be the program change itself, not one of the bank selects ahead of
        // it.
        wblk->GetCond()->GetEvntVoice(std::get<0>(c.written.back()), &voice);
        ASSERT_NE(voice, nullptr) << c.time;
        EXPECT_EQ(std::tuple(voice->GetStatus(), voice->GetTime()),
                  std::tuple(std::uint8_t{0xC0}, std::get<0>(c.written.back())))
            << c.time;
    }
}

TEST_F(ExpInitPro3, MissingTargetsReport)
{
    InitTargets none;
    EXPECT_EQ(Run(new CArticExpInitPro3(blk, 1, &none, 0, 1, 2, 3)), 1);
    EXPECT_TRUE(Reported(qv::txt::kExpInitEditInfoMsg));
    // An empty target list leaves no bank selects behind either.
    EXPECT_EQ(wblk->GetCount(), 0);
}

} // namespace
