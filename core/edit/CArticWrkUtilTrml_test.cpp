/*
 * Checks the tremolo methods against notes worked out by hand from small templates. The table
 * cases build a new model each, run one insertion into an empty block and look at what the block
 * then holds. Jitter ranges of 0 keep the expected notes exact; the jitter test instead sets the
 * random state, then sets it again to the same value and replays the draws.
 */
#include "edit/CArticWrkUtil.h"
#include "testing/WrkPatternTestKit.h"

#include "testing/WrkModelBuilder.h"
#include "work/CArticUtil.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <algorithm>
#include <cstring>
#include <tuple>
#include <vector>

using qvtest::Events;
using qvtest::WrkModelBuilder;
using U = CArticWrkUtil;

using patterntest::Notes;
using patterntest::NotesOf;
using patterntest::Tmpl;

TEST(CArticWrkUtilTrml, SingleNoteTremoloRepeatsFromTheSecondNoteAndFitsTheLength)
{
    // length is what the figure is fitted to from time 1000 on; notes lists time, key, gate and
    // velocity.
    struct Case {
        const char* name;
        Tmpl tmpl;
        int count;
        std::int64_t length;
        Notes notes;
    };
    // In the first case the repeat is 360 - 120 = 240 long, so the steps fall at 0, 120, 240 and
    // 360 and the next one, at 480, is the end; 960 / 480 doubles times and gates. In the second
    // the repeats come at 340 and 460 and the end at 560, so nothing is stretched. The single note
    // and the loop of no time give no end and keep the template's timing. The last case ends at
    // its marker, and 240 / 480 halves the gate of 60 to 30.
    Case cases[] = {
        {"marker repeats from the second note; end is the next note",
         std::move(Tmpl().Note(0, 60, 60, 80).Note(120, 60, 60, 90).Note(240, 60, 60, 100).Text(360, "EOD")), 4,
         960, {{1000, 72, 120, 100}, {1240, 72, 120, 110}, {1480, 72, 120, 120}, {1720, 72, 120, 110}}},
        {"end of list repeats after the last note's end",
         std::move(Tmpl().Note(0, 60, 100).Note(120, 60, 100).Note(240, 60, 100)), 5, 560,
         {{1000, 72, 100, 100}, {1120, 72, 100, 100}, {1240, 72, 100, 100}, {1340, 72, 100, 100},
          {1460, 72, 100, 100}}},
        {"a single late note keeps its own timing", std::move(Tmpl().Note(100, 60, 50)), 3, 960,
         {{1000, 72, 50, 100}}},
        {"a loop of no time ends after one pass",
         std::move(Tmpl().Note(0, 60, 60).Note(120, 60, 60).Text(120, "EOD")), 5, 960,
         {{1000, 72, 60, 100}, {1120, 72, 60, 100}}},
        {"a marker after the count gives the end",
         std::move(Tmpl().Note(0, 60, 60).Note(120, 60, 60).Text(480, "EOD")), 2, 240,
         {{1000, 72, 30, 100}, {1060, 72, 30, 100}}},
    };
    for (Case& c : cases) {
        WrkModelBuilder m;
        CArticWrkBlk* blk = m.AddTrk(1)->Get(0);
        EXPECT_EQ(U::InsertNoteTrml(&m.Wrk(), blk, &c.tmpl.list, 72, 100, static_cast<std::uint8_t>(c.count), 0, 0,
                                    1000, c.length),
                  0)
            << c.name;
        EXPECT_EQ(NotesOf(blk), c.notes) << c.name;
    }
}

TEST(CArticWrkUtilTrml, TremoloRefusesMissingArgumentsAndSparesTheFirstNoteItsJitter)
{
    WrkModelBuilder m;
    CArticWrkBlk* blk = m.AddTrk(1)->Get(0);
    Tmpl t;
    t.Note(0, 60, 60).Note(120, 60, 60).Note(240, 60, 60).Text(360, "EOD");
    EXPECT_EQ(U::InsertNoteTrml(&m.Wrk(), blk, &t.list, 72, 100, 0, 0, 0, 0, 960), 1);
    EXPECT_EQ(U::InsertNoteTrml(&m.Wrk(), blk, nullptr, 72, 100, 4, 0, 0, 0, 960), 1);
    EXPECT_EQ(U::InsertNoteTrml(&m.Wrk(), nullptr, &t.list, 72, 100, 4, 0, 0, 0, 960), 1);
    // The refused calls share this block with the valid call below, so it must still be empty
    // here.
    EXPECT_TRUE(Events(blk).empty());

    CArticUtil::SetRandState(12345);
    EXPECT_EQ(U::InsertNoteTrml(&m.Wrk(), blk, &t.list, 72, 64, 4, 20, 30, 1000, 960), 0);
    const Notes got = NotesOf(blk);
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[0], (std::tuple<std::int64_t, int, std::int64_t, int>{1000, 72, 120, 64}));
    // Each later note draws its time jitter, then its velocity jitter.
    CArticUtil::SetRandState(12345);
    // Template times 120, 240 and the repeated 360, doubled because an end of 480 is fitted to
    // 960.
    const std::int64_t at[] = {1240, 1480, 1720};
    std::vector<std::pair<std::int64_t, int>> want;
    for (std::int64_t a : at) {
        // Separate statements fix the order of the two draws, which must match the order in
        // InsertNoteTrml.
        const double dt = CArticUtil::Rand1() * 20;
        const double dv = CArticUtil::Rand1() * 30;
        want.emplace_back(a + static_cast<std::int64_t>(dt + 0.5), 64 + static_cast<int>(dv + 0.5));
    }
    // The first note is left out because it draws nothing; sorting makes the comparison
    // independent of the order of the notes.
    std::vector<std::pair<std::int64_t, int>> seen;
    for (const Notes::value_type& n : got)
        if (std::get<0>(n) != 1000) seen.emplace_back(std::get<0>(n), std::get<3>(n));
    std::sort(seen.begin(), seen.end());
    std::sort(want.begin(), want.end());
    EXPECT_EQ(seen, want);
}

TEST(CArticWrkUtilTrml, TwoChordTremoloAlternatesChordsWithVoiceShifts)
{
    WrkModelBuilder m;
    CArticWrkBlk* src = m.AddTrk(1)->Get(0);
    CArticWrkBlk* blk = m.AddTrk(2)->Get(0);
    U::EvntList a, b;
    a.AddTail(m.Note(src, 0, 60, 480, 80));  // C4 E4 G4
    a.AddTail(m.Note(src, 0, 64, 480, 80));
    a.AddTail(m.Note(src, 0, 67, 480, 80));
    b.AddTail(m.Note(src, 480, 62, 480, 70));
    b.AddTail(m.Note(src, 480, 65, 480, 70));
    // Two pairs, at 0/120 and 240/360, with the end at 480: fitted to 960 they fall 0, 240, 480
    // and 720 after the start, and gates of 100 become 200.
    Tmpl t;
    t.Note(0, 60, 100, 100).Note(120, 67, 100, 90).Note(240, 60, 100, 100).Note(360, 67, 100, 90).Text(480, "EOD");
    // Chord b plays the template's 90 - 20 = 70, with 62 raised to 80 as its lowest key; 65 is its
    // highest and gets no shift.
    EXPECT_EQ(U::InsertNoteTrml2(&m.Wrk(), blk, &a, &b, &t.list, 2, 0, 0, 10, 5, 1000, 960), 0);
    // Velocity offset 80 - 100; lowest voice +10, inner voice +5, highest none.
    const Notes want = {
        {1000, 60, 200, 90}, {1000, 64, 200, 85}, {1000, 67, 200, 80}, {1240, 62, 200, 80}, {1240, 65, 200, 70},
        {1480, 60, 200, 90}, {1480, 64, 200, 85}, {1480, 67, 200, 80}, {1720, 62, 200, 80}, {1720, 65, 200, 70},
    };
    Notes got = NotesOf(blk);
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, want);
}

TEST(CArticWrkUtilTrml, TwoChordTremoloRefusesTemplatesOffThePairRule)
{
    struct Case {
        const char* name;
        Tmpl tmpl;
        int result;
        std::size_t created;
    };
    // A controller after the 60 uses that 60 up, so the 67 behind it is refused. A lone 60 is just
    // passed over, and the call fails for want of a step. In the last case the pair at 0 and 60 is
    // the one step asked for, the 60 at 120 is skipped and the marker gives the end, so two chords
    // of two notes make 4.
    Case cases[] = {
        {"60 followed by another key", std::move(Tmpl().Note(0, 60, 60).Note(120, 64, 60)), 1, 0},
        {"67 without its 60", std::move(Tmpl().Note(0, 67, 60)), 1, 0},
        {"60 and 67 not adjacent", std::move(Tmpl().Note(0, 60, 60).Cc(60).Note(120, 67, 60)), 1, 0},
        {"a lone 60 makes no pair", std::move(Tmpl().Note(0, 60, 60)), 1, 0},
        {"60 before a marker is passed over",
         std::move(Tmpl().Note(0, 60, 60).Note(60, 67, 60).Note(120, 60, 60).Text(240, "EOD")), 0, 4},
    };
    for (Case& c : cases) {
        WrkModelBuilder m;
        CArticWrkBlk* src = m.AddTrk(1)->Get(0);
        CArticWrkBlk* blk = m.AddTrk(2)->Get(0);
        U::EvntList a, b;
        a.AddTail(m.Note(src, 0, 60, 480));
        a.AddTail(m.Note(src, 0, 64, 480));
        b.AddTail(m.Note(src, 0, 67, 480));
        b.AddTail(m.Note(src, 0, 72, 480));
        EXPECT_EQ(U::InsertNoteTrml2(&m.Wrk(), blk, &a, &b, &c.tmpl.list, 1, 0, 0, 0, 0, 0, 240), c.result)
            << c.name;
        EXPECT_EQ(Events(blk).size(), c.created) << c.name;
    }
    WrkModelBuilder m;
    CArticWrkBlk* blk = m.AddTrk(1)->Get(0);
    U::EvntList a, empty;
    a.AddTail(m.Note(blk, 0, 60, 480));
    Tmpl t;
    t.Note(0, 60, 60).Note(60, 67, 60);
    // The empty second chord is refused by GetNoteLH before the template is read.
    EXPECT_EQ(U::InsertNoteTrml2(&m.Wrk(), blk, &a, &empty, &t.list, 1, 0, 0, 0, 0, 0, 240), 1);
    std::uint8_t lo = 0, hi = 0;
    EXPECT_EQ(U::GetNoteLH(&empty, &lo, &hi), 1);
    EXPECT_EQ(U::GetNoteLH(nullptr, &lo, &hi), 1);
    // The controller counts for neither bound, yet the same list makes the expansion below return
    // 1.
    a.AddTail(m.Cc(blk, 0, 11, 64));
    a.AddTail(m.Note(blk, 0, 55, 480));
    EXPECT_EQ(U::GetNoteLH(&a, &lo, &hi), 0);
    EXPECT_EQ(lo, 55);
    EXPECT_EQ(hi, 60);
    // A chord event that is not a note stops the expansion.
    _WRK_EVNT rec;
    rec.Status = 0x90;
    rec.Gate = 10;
    int first = 1;
    EXPECT_EQ(U::ExpandNoteTrml2(&m.Wrk(), blk, &a, rec, 0, 0, 0, 0, 0, 0, 1.0, 0, 55, 60, first), 1);
}
