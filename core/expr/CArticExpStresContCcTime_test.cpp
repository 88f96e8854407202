// The time-range controller expressions in stage 1 on the expression's first intermediate block.
#include "expr/CArticExpStresContCcTime.h"

#include "testing/ExpStageTestFixture.h"
#include "work/CArticMeas.h"

#include <gtest/gtest.h>

namespace {

using qvtest::Events;

class StresCcTime : public qvtest::ExpStageTestFixture {
protected:
    const CArticMeas m2{2, 1, 0};  // 1920
    const CArticMeas m3{3, 1, 0};  // 3840
};

TEST_F(StresCcTime, AreaFixRescalesTheRangeAndPutsTheUnscaledEndValueBack)
{
    struct Case {
        std::uint8_t type;
        std::uint16_t mag;
        Points expected;
    };
    const Case cases[] = {
        // Keep the end: half of 80 at the start, 100 and 27 halved, 27 again at the end.
        {4, 50, {{0, 80}, {1920, 40}, {2400, 50}, {2880, 14}, {3840, 27}}},
        // Centred: (100 - 64) / 2 + 64 and (27 - 64) / 2 + 64 rounded away from zero.
        {12, 50, {{0, 80}, {1920, 72}, {2400, 82}, {2880, 45}, {3840, 27}}},
        // The end extended to the next expression change: none, so no end change.
        {0, 50, {{0, 80}, {1920, 40}, {2400, 50}, {2880, 14}}},
    };
    for (const Case& c : cases) {
        Fresh();
        m->Cc(wblk, 0, 7, 80);
        m->Cc(wblk, 2400, 7, 100);
        m->Cc(wblk, 2880, 7, 27);
        EXPECT_EQ(Run(new CArticExpStresContCcTimeRelAreaFix(blk, 1, c.type, &m2, &m3, 7, c.mag, 0)), 0);
        EXPECT_EQ(Cc(7), c.expected) << int(c.type);
    }
}

TEST_F(StresCcTime, AbsoluteChangesAndUnsupportedNumbers)
{
    m->Cc(wblk, 1920, 11, 90);
    EXPECT_EQ(Run(new CArticExpStresContCcTimeAbs(blk, 1, 0, &m2, 11, 30)), 0);
    EXPECT_EQ(Cc(11), (Points{{1920, 90}, {1920, 30}}));  // the new one after the old one

    // Type 1 without a note fails with its text; Type 2 is unsupported, with the whole byte.
    EXPECT_EQ(Run(new CArticExpStresContCcTimeAbs(blk, 2, 1, &m2, 11, 30)), 1);
    EXPECT_TRUE(Reported(qv::txt::kExpStresCcNearMsg));
    Fresh();
    EXPECT_EQ(Run(new CArticExpStresContCcTimeAbs(blk, 3, 2, &m2, 11, 30)), 1);
    EXPECT_TRUE(Reported(qv::txt::kExpUnknownTypeMsg));
    EXPECT_TRUE(Reported((qv::ByteString(qv::txt::kExpTypeDetail) + "2").c_str()));
    EXPECT_EQ(Run(new CArticExpStresContCcTimeRelCrv(blk, 4, 2, &m2, &m3, 11, 0, 40, 0, 10)), 1);

    // Type 1 between two notes takes the nearer one, the later on a tie.
    Fresh();
    Note(960, 60, 100);
    Note(2880, 62, 100);
    EXPECT_EQ(Run(new CArticExpStresContCcTimeAbs(blk, 1, 1, &m2, 10, 5)), 0);
    EXPECT_EQ(Cc(10), (Points{{2880, 5}}));
}

TEST_F(StresCcTime, FixedStartRaisesUpToTheNextExpressionChangeOrTheNextNote)
{
    // No later change of controller 11: everything from the start on, and a start change.
    m->Cc(wblk, 0, 7, 100);
    m->Cc(wblk, 2400, 7, 120);
    EXPECT_EQ(Run(new CArticExpStresContCcTimeRelFix(blk, 1, 0, &m2, 7, 10)), 0);
    EXPECT_EQ(Cc(7), (Points{{0, 100}, {1920, 110}, {2400, 127}}));

    // toNote: up to the note start after the nearest note end, where the old level is back.
    Fresh();
    Note(1920, 60, 240);
    Note(2880, 62, 240);
    m->Cc(wblk, 0, 11, 90);
    EXPECT_EQ(Run(new CArticExpStresContCcTimeRelFix(blk, 1, 2, &m2, 11, -20)), 0);
    EXPECT_EQ(Cc(11), (Points{{0, 90}, {1920, 70}, {2880, 90}}));

    // Without an intermediate block the fixed-start class does nothing and succeeds; the others
    // fail.
    Fresh();
    auto* fix = new CArticExpStresContCcTimeRelFix(blk, 1, 0, &m2, 11, 10);
    auto* abs = new CArticExpStresContCcTimeAbs(blk, 2, 0, &m2, 11, 10);
    blk->AddTail(fix);
    blk->AddTail(abs);
    EXPECT_EQ(fix->ConvToWrk(), 0);
    EXPECT_EQ(abs->ConvToWrk(), 1);
    EXPECT_TRUE(Cc(11).empty());
}

TEST_F(StresCcTime, CurveCarriesItsEndOnToTheNextExpressionChangeOrTheEnd)
{
    struct Case {
        std::uint8_t controller;
        Points later;  // the changes after the curve
    };
    // Controller 11: up to one tick before the next expression change (4500); any other: all.
    const Case cases[] = {{11, {{3900, 110}, {4500, 60}}}, {7, {{3900, 110}, {4500, 100}}}};
    for (const Case& c : cases) {
        Fresh();
        m->Cc(wblk, 0, c.controller, 50);
        m->Event(wblk, 0xB0, 3900, c.controller, 70);  // not a condition
        m->Cc(wblk, 4500, c.controller, 60);
        EXPECT_EQ(Run(new CArticExpStresContCcTimeRelCrv(blk, 1, 0, &m2, &m3, c.controller, 0, 40, 0, 480)), 0);
        const Points all = Cc(c.controller);
        ASSERT_GE(all.size(), 3u);
        EXPECT_EQ(all.front(), (std::pair<std::int64_t, int>{0, 50}));
        EXPECT_EQ(Points(all.end() - 3, all.end()), (Points{{3840, 90}, c.later[0], c.later[1]})) << int(c.controller);
    }
}

TEST_F(StresCcTime, ACurveBeyondTheStepBoundFailsBeforeAnythingChanges)
{
    m->Cc(wblk, 960, 11, 70);
    const std::vector<CArticWrkEvnt*> before = Events(wblk);
    const CArticMeas m1{1, 1, 0};
    EXPECT_EQ(Run(new CArticExpStresContCcTimeRelCrv(blk, 1, 0, &m1, 2147483647u, 11, 0, 40, 0, 1)), 1);
    EXPECT_EQ(Events(wblk), before);
    EXPECT_EQ(Cc(11), (Points{{960, 70}}));
    EXPECT_TRUE(Reported(qv::txt::kWrkUtilCcRelCrvMsg));
    EXPECT_TRUE(Reported("CArticWrkUtil::ContCcTimeRelCrv"));
    EXPECT_FALSE(Reported(qv::txt::kExpStresCcCrvMsg));
}

} // namespace
