// The original controller curve in stage 1 on the block of each target note.
#include "expr/CArticExpOrgContCc.h"

#include "testing/ExpStageTestFixture.h"

#include <gtest/gtest.h>

namespace {

class OrgContCc : public qvtest::ExpStageTestFixture {};

TEST_F(OrgContCc, RescalesTheRangeAroundEachTargetAndHoldsTheNewValueAfterIt)
{
    struct Case {
        std::uint16_t offset;
        std::uint16_t mag;
        Points expected;
    };
    // A note at 1920, the range -240..480 around it: 1680..2400.
    const Case cases[] = {
        {10, 100, {{0, 100}, {1680, 110}, {2000, 90}, {2400, 90}, {3000, 90}}},
        {0, 100, {{0, 100}, {1680, 100}, {2000, 80}, {2400, 80}, {3000, 90}}},  // boundaries only
        {64, 0, {{0, 100}, {1680, 64}, {2000, 64}, {2400, 64}, {3000, 90}}},
        {65526, 100, {{0, 100}, {1680, 90}, {2000, 70}, {2400, 70}, {3000, 90}}},  // -10
        {0, 200, {{0, 100}, {1680, 127}, {2000, 127}, {2400, 127}, {3000, 90}}},
    };
    for (const Case& c : cases) {
        Fresh();
        CArticWrkEvnt* n = Note(1920, 60, 240);
        m->Cc(wblk, 0, 7, 100);
        m->Cc(wblk, 2000, 7, 80);
        m->Cc(wblk, 3000, 7, 90);
        Targets t = List({n});
        EXPECT_EQ(Run(new CArticExpOrgContCc(blk, 1, &t, 32, -240, 480, 7, c.offset, c.mag)), 0);
        EXPECT_EQ(Cc(7), c.expected) << c.offset << " " << c.mag;
    }

    // The example: volume 100 from 0 only; 110 at both ends, held after the range.
    Fresh();
    CArticWrkEvnt* n = Note(1920, 60, 240);
    m->Cc(wblk, 0, 7, 100);
    Targets t = List({n});
    EXPECT_EQ(Run(new CArticExpOrgContCc(blk, 1, &t, 32, -240, 480, 7, 10, 100)), 0);
    EXPECT_EQ(Cc(7), (Points{{0, 100}, {1680, 110}, {2400, 110}}));
}

TEST_F(OrgContCc, ARangeOfNoLengthOrNoTargetFailsWithItsReport)
{
    // Start and End both before the song start clamp to one tick.
    CArticWrkEvnt* n = Note(100, 60, 240);
    Targets t = List({n});
    EXPECT_EQ(Run(new CArticExpOrgContCc(blk, 1, &t, 0, -300, -200, 7, 10, 100)), 1);
    EXPECT_TRUE(Reported(qv::txt::kExpOrgContCcMsg));
    EXPECT_TRUE(Reported("ConvToWrk -> ModWrkOrgContCc"));
    EXPECT_TRUE(Cc(7).empty());

    Fresh();
    Targets none;
    EXPECT_EQ(Run(new CArticExpOrgContCc(blk, 1, &none, 0, -240, 480, 7, 10, 100)), 1);
    EXPECT_TRUE(Reported(qv::txt::kExpOrgContCcMsg));

    // The sums wrap in 32 bits: 1920 + 2147483647 is negative, so the range starts at 0.
    Fresh();
    n = Note(1920, 60, 240);
    m->Cc(wblk, 0, 7, 100);
    t = List({n});
    EXPECT_EQ(Run(new CArticExpOrgContCc(blk, 1, &t, 0, 2147483647, -1000, 7, 5, 100)), 0);
    EXPECT_EQ(Cc(7), (Points{{0, 105}, {920, 105}}));
}

} // namespace
