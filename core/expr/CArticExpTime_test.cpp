// Time shifts, swing and waltz on the stage fixture's block.
#include "expr/CArticExpTime.h"

#include "edit/CArticWrkUtil.h"
#include "testing/ExpStageTestFixture.h"
#include "testing/ReportDouble.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

namespace {

using qvtest::Events;
using OnOff = std::vector<std::pair<std::int64_t, std::int64_t>>;

class ExpTime : public qvtest::ExpStageTestFixture {
protected:
    static OnOff Times(std::initializer_list<CArticWrkEvnt*> events)
    {
        OnOff out;
        for (CArticWrkEvnt* e : events) out.emplace_back(e->GetTime(), e->GetGateTime());
        return out;
    }
};

TEST_F(ExpTime, ShiftStopsAtZeroSortsLastAndGrowsTheSourceShift)
{
    qvtest::WrkModelBuilder source;
    CArticWrkEvnt* src = source.Note(source.AddTrk(1)->Get(0), 40, 60, 100);
    CArticWrkEvnt* n = Note(40, 60, 100);
    n->SetProcWrkEvnt(src);
    CArticWrkEvnt* early = Note(0, 64, 10);
    const Targets t = List({n});
    EXPECT_EQ(Run(new CArticExpTimeSft(blk, 1, &t, -100)), 0);
    EXPECT_EQ(n->GetTime(), 0);
    EXPECT_EQ(n->GetGateTime(), 100);
    EXPECT_EQ(src->GetTimeShift(), -40);
    EXPECT_EQ(Events(wblk), (std::vector<CArticWrkEvnt*>{early, n}));  // after the events at its tick
    EXPECT_EQ(Run(new CArticExpTimeSft(blk, 2, &t, 30)), 0);
    EXPECT_EQ(n->GetTime(), 30);
    EXPECT_EQ(src->GetTimeShift(), -10);
    n->SetProcWrkEvnt(nullptr);

    // An empty list reports once and fails.
    const Targets none;
    EXPECT_EQ(Run(new CArticExpTimeSft(blk, 3, &none, 5)), 1);
    EXPECT_TRUE(Reported(qv::txt::kExpOpeCreMsg));
}

TEST_F(ExpTime, ShiftWithType1PullsTheControllersItPassed)
{
    CArticWrkEvnt* cc0 = m->Cc(wblk, 90, 11, 1);
    CArticWrkEvnt* between = m->Cc(wblk, 150, 11, 2);
    CArticWrkEvnt* other = Note(160, 64, 10);
    CArticWrkEvnt* atOld = m->Cc(wblk, 200, 11, 3);
    CArticWrkEvnt* n = Note(200, 60, 100);
    CArticWrkEvnt* later = m->Cc(wblk, 201, 11, 4);
    const Targets t = List({n});
    EXPECT_EQ(Run(new CArticExpTimeSft2(blk, 1, &t, -100, 1)), 0);
    EXPECT_EQ(n->GetTime(), 100);
    EXPECT_EQ(cc0->GetTime(), 90);
    EXPECT_EQ(between->GetTime(), 100);
    EXPECT_EQ(atOld->GetTime(), 100);
    EXPECT_EQ(other->GetTime(), 160);
    EXPECT_EQ(later->GetTime(), 201);
    // A later shift moves only the note; Type 0 pulls nothing.
    EXPECT_EQ(Run(new CArticExpTimeSft2(blk, 2, &t, 150, 1)), 0);
    EXPECT_EQ(n->GetTime(), 250);
    EXPECT_EQ(later->GetTime(), 201);
    EXPECT_EQ(Run(new CArticExpTimeSft2(blk, 3, &t, -100, 0)), 0);
    EXPECT_EQ(n->GetTime(), 150);
    EXPECT_EQ(later->GetTime(), 201);
}

TEST_F(ExpTime, SwingMapsOnsAndOffsInsideTheirGroups)
{
    struct Case {
        std::uint8_t type;
        std::int64_t first;  // the first target's time
        OnOff want;          // of the first target and of the note at 1200 gate 120
    };
    const Case cases[] = {
        {0, 960, {{960, 320}, {1280, 80}}},   // off 1320 maps to 1360
        {2, 960, {{960, 320}, {1200, 160}}},  // note-ons kept
        {4, 960, {{960, 240}, {1280, 40}}},   // note-offs kept
        {6, 960, {{960, 240}, {1200, 120}}},  // both kept
        {1, 1000, {{1013, 267}, {1280, 80}}}, // groups from 960, not 1000
    };
    for (const Case& c : cases) {
        Fresh();
        CArticWrkEvnt* first = Note(c.first, 60, 1200 - c.first);
        CArticWrkEvnt* n = Note(1200, 62, 120);
        const Targets t = List({first, n});
        EXPECT_EQ(Run(new CArticExpTimeSwing(blk, 1, &t, c.type, 480, 2, 1, 320)), 0) << int{c.type};
        EXPECT_EQ(Times({first, n}), c.want) << int{c.type};
    }
    // An off in the next group is mapped there; a time on a group start stays.
    Fresh();
    CArticWrkEvnt* a = Note(960, 60, 480);
    CArticWrkEvnt* b = Note(1320, 62, 360);  // off 1680 = offset 240 of the next group
    const Targets t = List({a, b});
    EXPECT_EQ(Run(new CArticExpTimeSwing(blk, 1, &t, 0, 480, 2, 1, 320)), 0);
    EXPECT_EQ(Times({a, b}), (OnOff{{960, 480}, {1360, 400}}));
}

TEST_F(ExpTime, GroupFailuresChangeNothingAfterThemAndNeverHang)
{
    // A target before the first one: those before it stay re-timed.
    CArticWrkEvnt* first = Note(960, 60, 120);
    CArticWrkEvnt* n = Note(1200, 62, 120);
    CArticWrkEvnt* early = Note(100, 64, 120);
    const Targets t = List({first, n, early});
    EXPECT_EQ(Run(new CArticExpTimeSwing(blk, 1, &t, 0, 480, 2, 1, 320)), 1);
    EXPECT_EQ(Times({first, n, early}), (OnOff{{960, 160}, {1280, 80}, {100, 120}}));
    EXPECT_TRUE(Reported(qv::txt::kWrkUtilGroupTimeEarly));

    // Waltz with DevNum 2 fails on its first target and changes nothing.
    Fresh();
    CArticWrkEvnt* w1 = Note(960, 60, 100);
    CArticWrkEvnt* w2 = Note(1100, 62, 100);
    const Targets w = List({w1, w2});
    EXPECT_EQ(Run(new CArticExpTimeWaltz(blk, 1, &w, 0, 1440, 2, 1, 400, 2, 900)), 1);
    EXPECT_TRUE(Reported(qv::txt::kWrkUtilCopyFig2DivBelow3));
    EXPECT_EQ(Times({w1, w2}), (OnOff{{960, 100}, {1100, 100}}));

    // GroupTime 0 is refused before any division or group search.
    for (int waltz = 0; waltz < 2; ++waltz) {
        Fresh();
        CArticWrkEvnt* z = Note(960, 60, 100);
        const Targets zt = List({z});
        CArticExpEvnt* e = waltz ? static_cast<CArticExpEvnt*>(new CArticExpTimeWaltz(blk, 1, &zt, 1, 0, 3, 1, 1, 2, 2))
                                 : new CArticExpTimeSwing(blk, 1, &zt, 1, 0, 2, 1, 1);
        EXPECT_EQ(Run(e), 1);
        EXPECT_TRUE(Reported(qv::txt::kExpOpeCreMsg));
        EXPECT_EQ(z->GetTime(), 960);
    }
}

TEST_F(ExpTime, AMappingFailureIsReportedByTheExpressionThatRunsIt)
{
    // Run outside a stage, with another expression event current: the swing reports itself.
    CArticWrkEvnt* n = Note(960, 60, 120);
    const Targets t = List({n});
    auto* swing = new CArticExpTimeSwing(blk, 1, &t, 0, 480, 1, 1, 320);  // one division
    blk->AddTail(swing);
    qvtest::ReportDouble other;
    CArticWrkUtil::SetExpEvnt(&other);
    EXPECT_EQ(swing->CreWrkSwingType01(0, 1, 1), 1);
    EXPECT_EQ(CArticWrkUtil::GetExpEvnt(), &other);
    CArticWrkUtil::SetExpEvnt(nullptr);
    EXPECT_TRUE(other.reports.empty());
    EXPECT_EQ(swing->GetErrKind(), 3);
    EXPECT_TRUE(Reported(qv::txt::kWrkUtilCopyFigDivBelow2));
}

TEST_F(ExpTime, WaltzMapsWithTwoPointsFromTheBeatHead)
{
    m->TimeSig(0, 3, 4);
    // Groups of a bar of 3/4 from the head of the beat holding the first target (1440).
    CArticWrkEvnt* first = Note(1500, 60, 60);  // on offset 60 -> 60 x 400 / 480 = 50
    CArticWrkEvnt* mid = Note(2160, 62, 480);   // on offset 720 -> 400 + 240 x 500 / 480 = 650
    const Targets t = List({first, mid});
    EXPECT_EQ(Run(new CArticExpTimeWaltz(blk, 1, &t, 1, 1440, 3, 1, 400, 2, 900)), 0);
    EXPECT_EQ(first->GetTime(), 1490);
    EXPECT_EQ(mid->GetTime(), 2090);
    // off 2640 = offset 1200 > 960: 900 + 240 x 540 / 480 = 1170.
    EXPECT_EQ(mid->GetTime() + mid->GetGateTime(), 1440 + 1170);
}

} // namespace
