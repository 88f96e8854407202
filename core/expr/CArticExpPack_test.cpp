// The packed parameter expressions in stage 1 on the block of each target note.
#include "expr/CArticExpPack.h"

#include "testing/ExpStageTestFixture.h"

#include <gtest/gtest.h>

#include <tuple>

namespace {

using qvtest::Events;

class Pack : public qvtest::ExpStageTestFixture {
protected:
    // (time, value) of the packed settings of kind, msb, lsb.
    Points Settings(std::uint8_t kind, std::uint8_t msb, std::uint8_t lsb) const
    {
        Points out;
        for (CArticWrkEvnt* e : Events(wblk))
            if (e->GetStatus() == kind && e->GetPost1() == msb && e->GetPost2() == lsb)
                out.emplace_back(e->GetTime(), e->GetPost3());
        return out;
    }
    // A note at 960 followed by one at 1440, NRPN 1/8 settings around them and one of 1/9.
    CArticWrkEvnt* Song()
    {
        CArticWrkEvnt* n = Note(960, 60, 240);
        Note(1440, 62, 240);
        for (auto [t, v] : Points{{0, 20}, {960, 30}, {1000, 40}, {1200, 45}, {1500, 60}})
            m->Packed(wblk, t, 0x10, 1, 8, static_cast<std::uint8_t>(v));
        m->Packed(wblk, 1000, 0x10, 1, 9, 99);
        return n;
    }
};

TEST_F(Pack, AbsoluteSettingClearsUpToTheNextNoteAndRestoresBeforeIt)
{
    struct Case {
        std::uint8_t type;
        Points expected;
    };
    const Case cases[] = {
        {0, {{0, 20}, {960, 70}, {1435, 45}, {1500, 60}}},                        // restore, clear
        {1, {{0, 20}, {960, 70}, {1500, 60}}},                                    // clear only
        {2, {{0, 20}, {960, 70}, {1000, 40}, {1200, 45}, {1435, 45}, {1500, 60}}},  // restore only
    };
    for (const Case& c : cases) {
        Fresh();
        Targets t = List({Song()});
        EXPECT_EQ(Run(new CArticExpPackNrpnNoteCreAbs(blk, 1, &t, c.type, 1, 8, 0, 70)), 0);
        EXPECT_EQ(Settings(0x10, 1, 8), c.expected) << int(c.type);
        EXPECT_EQ(Settings(0x10, 1, 9), (Points{{1000, 99}}));
    }
}

TEST_F(Pack, RelativeSettingClampsAndShiftsTheSettingsItKeeps)
{
    struct Case {
        std::uint8_t type;
        std::int8_t add;
        Points expected;
    };
    const Case cases[] = {
        {0, -128, {{0, 20}, {960, 0}, {1435, 45}, {1500, 60}}},
        {0, 127, {{0, 20}, {960, 127}, {1435, 45}, {1500, 60}}},
        {3, 10, {{0, 20}, {960, 40}, {1000, 50}, {1200, 55}, {1500, 60}}},          // no restore, shift
        {2, 10, {{0, 20}, {960, 40}, {1000, 50}, {1200, 55}, {1435, 45}, {1500, 60}}},  // restore, shift
        {7, 10, {{0, 20}, {960, 40}, {1000, 40}, {1200, 45}, {1500, 60}}},          // neither
    };
    for (const Case& c : cases) {
        Fresh();
        Targets t = List({Song()});
        EXPECT_EQ(Run(new CArticExpPackNrpnNoteCreRel(blk, 1, &t, c.type, 1, 8, 0, c.add)), 0);
        EXPECT_EQ(Settings(0x10, 1, 8), c.expected) << int(c.type) << " " << int(c.add);
    }
}

TEST_F(Pack, EdgesOfTheFrame)
{
    // No later note: no restore, and clearing reaches every later setting; a negative Time
    // before the song start sets at 0.
    CArticWrkEvnt* n = Note(960, 60, 240);
    m->Packed(wblk, 3000, 0x10, 1, 8, 40);
    Targets t = List({n});
    EXPECT_EQ(Run(new CArticExpPackNrpnNoteCreAbs(blk, 1, &t, 0, 1, 8, -2000, 70)), 0);
    EXPECT_EQ(Settings(0x10, 1, 8), (Points{{0, 70}}));

    // A next note nearer than 6 ticks: the restore point falls before the new setting.
    Fresh();
    CArticWrkEvnt* a = Note(960, 60, 2);
    Note(964, 62, 2);
    m->Packed(wblk, 0, 0x10, 1, 8, 20);
    t = List({a});
    EXPECT_EQ(Run(new CArticExpPackNrpnNoteCreAbs(blk, 1, &t, 0, 1, 8, 0, 70)), 0);
    EXPECT_EQ(Settings(0x10, 1, 8), (Points{{0, 20}, {959, 20}, {960, 70}}));

    // No targets: 1 and the RPN text.
    Fresh();
    Targets none;
    EXPECT_EQ(Run(new CArticExpPackRpnNoteCreRel(blk, 1, &none, 0, 0, 0, 0, 5)), 1);
    EXPECT_TRUE(Reported(qv::txt::kExpPackRpnMsg));
    EXPECT_TRUE(Reported("ConvToWrk => CreWrkPackRpn"));
}

TEST_F(Pack, PitchBendRangeSettingsMoveTheBlocksConditions)
{
    CArticWrkEvnt* n = Note(960, 60, 240);
    Note(1440, 62, 240);
    m->Packed(wblk, 1200, 0x20, 0, 0, 5);
    Targets t = List({n});
    EXPECT_EQ(CArticWrkUtil::GetPbRange(wblk, 1300), 5);
    EXPECT_EQ(Run(new CArticExpPackRpnNoteCreAbs(blk, 1, &t, 1, 0, 0, 0, 12)), 0);
    EXPECT_EQ(Settings(0x20, 0, 0), (Points{{960, 12}}));
    EXPECT_EQ(CArticWrkUtil::GetPbRange(wblk, 1300), 12);
    EXPECT_EQ(CArticWrkUtil::GetPbRange(wblk, 100), 2);

    // A relative setting shifts the kept ones and their conditions.
    Fresh();
    n = Note(960, 60, 240);
    Note(1440, 62, 240);
    m->Packed(wblk, 0, 0x20, 0, 0, 2);
    m->Packed(wblk, 1200, 0x20, 0, 0, 5);
    t = List({n});
    EXPECT_EQ(Run(new CArticExpPackRpnNoteCreRel(blk, 1, &t, 3, 0, 0, 0, 3)), 0);
    EXPECT_EQ(Settings(0x20, 0, 0), (Points{{0, 2}, {960, 5}, {1200, 8}}));
    EXPECT_EQ(CArticWrkUtil::GetPbRange(wblk, 1300), 8);
}

} // namespace
