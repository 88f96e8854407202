// The velocity expressions in stage 1: target notes, positions up to the next Note condition,
// curves over a range.
#include "expr/CArticExpStresVelo.h"

#include "testing/ExpStageTestFixture.h"
#include "work/CArticMeas.h"

#include <gtest/gtest.h>

namespace {

using qvtest::Events;

class StresVelo : public qvtest::ExpStageTestFixture {};

TEST_F(StresVelo, TargetNotesAreSetOrShiftedWithinTheVelocityRange)
{
    struct Case {
        bool rel;
        int value;  // Velo or Add
        std::uint8_t before;
        std::uint8_t after;
    };
    const Case cases[] = {
        {false, 100, 64, 100}, {false, 0, 64, 0}, {true, 30, 110, 127}, {true, -20, 10, 0}, {true, -5, 70, 65},
    };
    for (const Case& c : cases) {
        Fresh();
        CArticWrkEvnt* n = Note(0, 60, 240, c.before);
        Targets t = List({n});
        CArticExpEvnt* e = c.rel ? static_cast<CArticExpEvnt*>(
                                       new CArticExpStresVeloNoteRel(blk, 1, &t, static_cast<std::int8_t>(c.value)))
                                 : new CArticExpStresVeloNoteAbs(blk, 1, &t, static_cast<std::uint8_t>(c.value));
        EXPECT_EQ(Run(e), 0);
        EXPECT_EQ(n->GetPost2(), c.after) << c.rel << " " << c.value;
    }
}

TEST_F(StresVelo, ANonNoteTargetStopsTheWalkAndIsReportedOnce)
{
    CArticWrkEvnt* n = Note(0, 60, 240, 64);
    CArticWrkEvnt* cc = m->Cc(wblk, 0, 7, 100);
    CArticWrkEvnt* n2 = Note(480, 62, 240, 64);
    Targets t = List({n, cc, n2});
    auto* e = new CArticExpStresVeloNoteAbs(blk, 1, &t, 90);
    EXPECT_EQ(Run(e), 1);
    EXPECT_EQ(n->GetPost2(), 90);
    EXPECT_EQ(n2->GetPost2(), 64);
    EXPECT_EQ(cc->GetPost2(), 100);
    EXPECT_TRUE(Reported(qv::txt::kExpNoteEditMsg));
    const int reports = CArticErr::GetMsgCount();
    EXPECT_GT(reports, 0);
    EXPECT_EQ(e->ConvToWrk(), 1);  // reported once in the expression's life
    EXPECT_EQ(CArticErr::GetMsgCount(), reports);

    // Add 0 succeeds at once, even without targets; Abs without targets fails.
    Targets none;
    EXPECT_EQ(Run(new CArticExpStresVeloNoteRel(blk, 2, &none, 0)), 0);
    EXPECT_EQ(Run(new CArticExpStresVeloNoteAbs(blk, 3, &none, 10)), 1);
}

TEST_F(StresVelo, PositionsReachUpToTheNextNoteConditionInAnyOrder)
{
    // A chord at 1920 (measure 2), a note at 2400 and one at 3840 (measure 3).
    const auto build = [this] {
        Note(1920, 60, 240, 50);
        Note(1920, 64, 240, 50);
        Note(2400, 67, 240, 50);
        Note(3840, 72, 240, 50);
    };
    const CArticMeas m2(2, 1, 0);
    const CArticMeas m3(3, 1, 0);
    const Points expected = {{1920, 90}, {1920, 90}, {2400, 50}, {3840, 30}};
    for (bool reversed : {false, true}) {
        Fresh();
        build();
        auto* a = new CArticExpStresVeloTimeAbs(blk, 1, 0, &m2, 90);
        auto* b = new CArticExpStresVeloTimeAbs(blk, 2, 0, &m3, 30);
        EXPECT_EQ(Run(reversed ? b : a), 0);
        EXPECT_EQ(Run(reversed ? a : b), 0);
        EXPECT_EQ(Velocities(), expected) << reversed;
    }

    // Type 1 moves to the nearest note start; Rel shifts and clamps.
    Fresh();
    build();
    const CArticMeas near(2, 2, 100);  // 2500: nearest start 2400
    EXPECT_EQ(Run(new CArticExpStresVeloTimeRel(blk, 1, 1, &near, 100)), 0);
    EXPECT_EQ(Velocities(), (Points{{1920, 50}, {1920, 50}, {2400, 127}, {3840, 50}}));
}

TEST_F(StresVelo, PositionFailuresAreReportedWithTheirTexts)
{
    const CArticMeas m2(2, 1, 0);
    // Type 1 on a block without notes.
    EXPECT_EQ(Run(new CArticExpStresVeloTimeAbs(blk, 1, 1, &m2, 90)), 1);
    EXPECT_TRUE(Reported(qv::txt::kExpVeloNearMsg));
    // Type 2 is not a processing number.
    CArticErr::Clear();
    EXPECT_EQ(Run(new CArticExpStresVeloTimeRel(blk, 2, 2, &m2, 5)), 1);
    EXPECT_TRUE(Reported(qv::txt::kExpUnknownTypeMsg));
    EXPECT_TRUE(Reported((qv::ByteString(qv::txt::kExpTypeDetail) + "2").c_str()));
}

TEST_F(StresVelo, CurveAddsOrSetsOverTheRangeAndHoldsItsEndWithTheTail)
{
    // Notes at the start, middle and end of measure 2 and after it, the one at 4000 created by
    // another expression (no Note condition); the range is measure 2. The tail reaches up to
    // the next Note condition (4320).
    struct Case {
        std::uint8_t type;
        std::int8_t startAdd;
        Points expected;
    };
    const Case cases[] = {
        {0, 0, {{1920, 60}, {2880, 80}, {3840, 100}, {4000, 60}, {4320, 60}}},   // add, tail clear
        {4, 0, {{1920, 60}, {2880, 80}, {3840, 100}, {4000, 100}, {4320, 60}}},  // add, tail
        {2, -10, {{1920, 0}, {2880, 15}, {3840, 40}, {4000, 60}, {4320, 60}}},   // replace
    };
    for (const Case& c : cases) {
        Fresh();
        CArticWrkEvnt* first = Note(1920, 60, 100, 60);
        Note(2880, 62, 100, 60);
        Note(3840, 64, 100, 60);
        m->Note(wblk, 4000, 66, 100, 60);
        Note(4320, 65, 100, 60);
        Targets t = List({first});
        const CArticMeas s(2, 1, 0);
        const CArticMeas e(3, 1, 0);
        EXPECT_EQ(Run(new CArticExpStresVeloTimeRelCrv(blk, 1, c.type, &t, &s, &e, c.startAdd, 40, 0)), 0);
        EXPECT_EQ(Velocities(), c.expected) << int(c.type);
    }
    // Without targets there is no block: an empty text and "ConvToWrk".
    Fresh();
    Targets none;
    const CArticMeas s(2, 1, 0);
    EXPECT_EQ(Run(new CArticExpStresVeloTimeRelCrv(blk, 1, 0, &none, &s, 960u, 0, 40, 0)), 1);
    EXPECT_GT(CArticErr::GetMsgCount(), 0);
    EXPECT_FALSE(Reported(qv::txt::kExpVeloTimeMsg));
}

} // namespace
