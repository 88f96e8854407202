// The note-anchored controller expressions on a model whose expression block is assigned to
// the block it edits.
#include "expr/CArticExpStres.h"

#include "base/Texts.h"
#include "edit/CArticWrkUtil.h"
#include "testing/ExpStageTestFixture.h"
#include "testing/WrkModelBuilder.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>
#include <vector>

namespace {

using qvtest::Events;
using qvtest::WrkModelBuilder;

// Track 1 with notes at 100, 480 and 960 (gates 200); stage 1 runs without a part assignment.
class StresCc : public qvtest::ExpStageTestFixture {
protected:
    void SetUp() override
    {
        ExpStageTestFixture::SetUp();
        n0 = m->Note(wblk, 100, 60, 200);
        n1 = m->Note(wblk, 480, 62, 200);
        n2 = m->Note(wblk, 960, 64, 200);
    }

    int Run(CArticExpEvnt* evnt) { return ExpStageTestFixture::Run(evnt, false); }
    static Targets One(CArticWrkEvnt* e) { return List({e}); }
    Points Cc(std::uint8_t controller = 11) const { return ExpStageTestFixture::Cc(controller); }

    CArticWrkEvnt* n0 = nullptr;
    CArticWrkEvnt* n1 = nullptr;
    CArticWrkEvnt* n2 = nullptr;
};

TEST_F(StresCc, RelativeValuesStartFromTheValueInForce)
{
    struct Case {
        int before;  // value of controller 11 at 0, -1 for none
        std::int8_t add;
        int written;
    };
    const Case cases[] = {{-1, 20, 127}, {-1, -27, 100}, {120, 20, 127}, {5, -100, 0}, {40, 10, 50}};
    for (const Case& c : cases) {
        WrkModelBuilder w;
        CArticWrkBlk* k = w.AddTrk(1)->Get(0);
        CArticWrkEvnt* a = w.Note(k, 100, 60, 200);
        if (c.before >= 0) w.Cc(k, 0, 11, static_cast<std::uint8_t>(c.before));
        wblk = k;
        blk->SetWrkBlk(k);
        Targets t = One(a);
        EXPECT_EQ(Run(new CArticExpStresContCcNoteCreRel(blk, 1, &t, 3, 11, 0, c.add)), 0);
        const Points got = Cc();
        ASSERT_FALSE(got.empty());
        EXPECT_EQ(got.back(), (std::pair<std::int64_t, int>{100, c.written})) << c.before << " " << int(c.add);
        blk->Clear();
    }
}

TEST_F(StresCc, RestoreClearAndShiftUpToTheFollowingNote)
{
    struct Case {
        const char* name;
        bool rel;
        std::uint8_t type;
        Points expected;
    };
    // Controller 11: 40 at 0, 50 at 200, 60 at 300, 70 at 480 (n1's start, the restore point).
    const Case cases[] = {
        {"restore, keep between", false, 2, {{0, 40}, {100, 90}, {200, 50}, {300, 60}, {480, 70}}},
        {"restore and clear", false, 0, {{0, 40}, {100, 90}, {480, 70}}},
        {"no restore, clear", false, 1, {{0, 40}, {100, 90}, {480, 70}}},
        {"no restore, keep", false, 3, {{0, 40}, {100, 90}, {200, 50}, {300, 60}, {480, 70}}},
        {"rel shift", true, 3, {{0, 40}, {100, 50}, {200, 60}, {300, 70}, {480, 70}}},
        {"rel restore and shift", true, 2, {{0, 40}, {100, 50}, {200, 60}, {300, 70}, {480, 70}}},
        {"rel no shift", true, 7, {{0, 40}, {100, 50}, {200, 50}, {300, 60}, {480, 70}}},
    };
    for (const Case& c : cases) {
        WrkModelBuilder w;
        CArticWrkBlk* k = w.AddTrk(1)->Get(0);
        CArticWrkEvnt* a = w.Note(k, 100, 60, 200);
        w.Note(k, 480, 62, 200);
        for (auto [t, v] : Points{{0, 40}, {200, 50}, {300, 60}, {480, 70}}) w.Cc(k, t, 11, static_cast<std::uint8_t>(v));
        wblk = k;
        blk->SetWrkBlk(k);
        Targets t = One(a);
        CArticExpEvnt* e = c.rel ? static_cast<CArticExpEvnt*>(new CArticExpStresContCcNoteCreRel(blk, 1, &t, c.type, 11, 0, 10))
                                 : new CArticExpStresContCcNoteCreAbs(blk, 1, &t, c.type, 11, 0, 90);
        EXPECT_EQ(Run(e), 0) << c.name;
        EXPECT_EQ(Cc(), c.expected) << c.name;
        blk->Clear();
    }
    EXPECT_EQ(CArticErr::GetMsgCount(), 0);
}

TEST_F(StresCc, TheLastNoteRestoresNothingAndReachesEveryLaterChange)
{
    for (auto [t, v] : Points{{1000, 50}, {1200, 60}, {5000, 126}}) m->Cc(wblk, t, 11, static_cast<std::uint8_t>(v));
    Targets last = One(n2);
    EXPECT_EQ(Run(new CArticExpStresContCcNoteCreRel2(blk, 1, &last, 3, 11, -10, 0, 5)), 0);  // shift
    EXPECT_EQ(Cc(), (Points{{950, 127}, {1000, 55}, {1200, 65}, {5000, 127}}));
    EXPECT_EQ(Run(new CArticExpStresContCcNoteCreAbs2(blk, 2, &last, 0, 11, 0, 100, 30)), 0);  // restore, clear
    EXPECT_EQ(Cc(), (Points{{950, 127}, {960, 30}}));
    EXPECT_EQ(CArticErr::GetMsgCount(), 0);
}

TEST_F(StresCc, TwoTimeFormsPlaceTheRestorePoint)
{
    m->Cc(wblk, 0, 11, 40);
    m->Cc(wblk, 450, 11, 77);
    Targets first = One(n0);
    // From the note's end (300): following note 480, TimeR -30 gives 450.
    EXPECT_EQ(Run(new CArticExpStresContCcNoteCreAbs2(blk, 1, &first, 2 | 4, 11, 0, -30, 90)), 0);
    EXPECT_EQ(Cc(), (Points{{0, 40}, {100, 90}, {450, 77}}));
    // TimeR making the restore point negative gives 0; t equal to r: the restored value wins.
    EXPECT_EQ(Run(new CArticExpStresContCcNoteCreRel2(blk, 2, &first, 2, 11, -100, -100000, 5)), 0);
    EXPECT_EQ(Cc(), (Points{{0, 40}, {100, 90}, {450, 77}}));  // 45 was written at 0, then replaced
    EXPECT_EQ(CArticWrkUtil::GetContCcLevel(wblk->GetEvntList(), 0, 11), 40);
}

TEST_F(StresCc, FailuresReportTheMessageOfTheirClassOnce)
{
    EXPECT_EQ(Run(new CArticExpStresContCcNoteCreAbs(blk, 1, nullptr, 0, 11, 0, 81)), 1);
    EXPECT_TRUE(Reported(qv::txt::kExpStresCcMsg));
    EXPECT_EQ(CArticErr::GetMsgCount(), 2);  // the report and the expression line
    CArticErr::Clear();
    CArticWrkEvnt loose(nullptr, 77);
    Targets none = One(&loose);
    auto* crv = new CArticExpStresContCcNoteCrv(blk, 2, &none, 0, 11, 0, 240, 0, 10, 0, 10);
    EXPECT_EQ(Run(crv), 1);
    EXPECT_TRUE(Reported(qv::txt::kExpStresCcCrvMsg));
    EXPECT_EQ(crv->ConvToWrk(), 1);
    EXPECT_EQ(CArticErr::GetMsgCount(), 2);
    // Start not before End (after raising to 0) fails at the first target.
    CArticErr::Clear();
    Targets t = One(n0);
    EXPECT_EQ(Run(new CArticExpStresContCcNoteCrv(blk, 3, &t, 0, 11, -500, -200, 0, 10, 0, 10)), 1);
    EXPECT_EQ(Cc(), Points{});
    EXPECT_EQ(crv->ConvToWrkCombine() + crv->ConvToWrk2() + crv->ConvToWrk3(), 0);
}

TEST_F(StresCc, TargetsDeletedBeforeTheStageArePassedOver)
{
    Targets both;
    both.AddTail(n0);
    both.AddTail(n1);
    auto* abs = new CArticExpStresContCcNoteCreAbs(blk, 1, &both, 1, 11, 0, 90);
    ASSERT_EQ(CArticWrkUtil::DelEvnt(n0), 0);  // freed: the expression must not read it
    EXPECT_EQ(Run(abs), 0);
    EXPECT_EQ(Cc(), (Points{{480, 90}}));
    ASSERT_EQ(CArticWrkUtil::DelEvnt(n1), 0);
    EXPECT_EQ(abs->ConvToWrk(), 1);  // nothing left to process
}

TEST_F(StresCc, CurveEndsAtEndOrRunsToTheNextNote)
{
    m->Cc(wblk, 0, 11, 50);
    Targets first = One(n0);
    // Type 2 (add, curve ends at End): the value before the curve's end comes back at End.
    EXPECT_EQ(Run(new CArticExpStresContCcNoteCrv(blk, 1, &first, 2, 11, 0, 240, 0, 40, 0, 60)), 0);
    EXPECT_EQ(Cc(), (Points{{0, 50}, {100, 50}, {160, 63}, {220, 77}, {280, 90}, {340, 50}}));
    // Type 65 acts as 1: replace, to the next note; on the last note the value is not
    // restored and the changes at the fallback time (the note's end) go.
    Targets last = One(n2);
    EXPECT_EQ(Run(new CArticExpStresContCcNoteCrv(blk, 2, &last, 65, 11, 0, 120, 0, 20, 0, 60)), 0);
    const Points got = Cc();
    EXPECT_EQ(got.back(), (std::pair<std::int64_t, int>{1080, 20}));
    for (auto [t, v] : got) EXPECT_NE(t, 1160);
    EXPECT_EQ(CArticErr::GetMsgCount(), 0);
}

TEST_F(StresCc, AHugeCurveIsRefusedByTheCurveStep)
{
    m->Cc(wblk, 0, 11, 50);
    const Points before = Cc();
    Targets first = One(n0);
    EXPECT_EQ(Run(new CArticExpStresContCcNoteCrv(blk, 1, &first, 0, 11, 0, 2147483647, 0, 10, 0, 1)), 1);
    EXPECT_TRUE(Reported(qv::txt::kWrkUtilCcCrvMsg));
    EXPECT_TRUE(Reported("CArticWrkUtil::CreContCcCrv"));
    EXPECT_FALSE(Reported(qv::txt::kExpStresCcCrvMsg));
    EXPECT_EQ(Cc(), before);
}

} // namespace
