/*
 * Exercises the glissando helpers on hand-built templates: key selection, the fitting of a
 * template to a length, and the refusals. Key lists are compared by value, while played glissandos
 * are read back from a block as start, key, gate and velocity. Each played case starts from a
 * fresh model, so its expected notes are the whole content of the block. The refusals share one
 * block, which must still be empty after the last of them.
 */
#include "edit/CArticWrkUtil.h"
#include "testing/WrkPatternTestKit.h"

#include "testing/WrkModelBuilder.h"
#include "work/CArticUtil.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

using patterntest::Notes;
using patterntest::NotesOf;
using patterntest::Tmpl;
using qvtest::Events;
using qvtest::WrkModelBuilder;
using U = CArticWrkUtil;

TEST(CArticWrkUtilGlis, RunKeysFollowTheFromKeysColourAndStopBeforeTheTarget)
{
    struct Case {
        int from, to;
        std::vector<int> keys;
    };
    // The target is never part of the run: 60 to 67 ends on 65, and 60 to 62 leaves only the
    // starting key. Falling runs keep the same rule, so 67 to 60 ends on 62.
    const Case cases[] = {
        {60, 67, {60, 62, 64, 65}},
        {61, 70, {61, 63, 66, 68}},
        {67, 60, {67, 65, 64, 62}},
        {60, 62, {60}},
        {60, 61, {60}},  // white run towards a black key
        {63, 60, {63, 61}},
    };
    for (const Case& c : cases) {
        U::ByteList keys;
        const auto from = static_cast<std::uint8_t>(c.from);
        const auto to = static_cast<std::uint8_t>(c.to);
        EXPECT_EQ(U::GetGlisNoteNum(from, to, CArticUtil::IsWhiteNote(from), CArticUtil::IsWhiteNote(to), from < to,
                                    &keys),
                  0);
        std::vector<int> got;
        // The list holds pointers to key bytes, so the values are copied out before DelObList
        // releases them.
        for (std::uint8_t* k : keys) got.push_back(*k);
        EXPECT_EQ(got, c.keys) << c.from << " -> " << c.to;
        U::DelObList(&keys);
    }
    EXPECT_EQ(U::GetGlisNoteNum(60, 67, 1, 1, 1, nullptr), 1);
}

TEST(CArticWrkUtilGlis, GlissandoPlaysTheTemplateRhythmFittedToTheLength)
{
    struct Case {
        const char* name;
        Tmpl tmpl;
        int from, to;
        std::int64_t length;
        Notes notes;
    };
    // In the first case the marker at 480 stretched to 960 doubles onsets and gates, and the first
    // velocity 90 played at 100 lifts the others by 10. The widened case has 600 ticks for eight
    // keys, so notes lie 75 apart and 150 after doubling.
    Case cases[] = {
        {"marker fixes the end", std::move(Tmpl().Note(0, 60, 100, 90).Note(120, 60, 100, 80).Note(240, 60, 100, 70)
                                               .Note(360, 60, 100, 60).Text(480, "EOD")),
         60, 67, 960, {{1000, 60, 200, 100}, {1240, 62, 200, 90}, {1480, 64, 200, 80}, {1720, 65, 200, 70}}},
        {"surplus template note gives the end",
         std::move(Tmpl().Note(0, 60, 100).Note(120, 60, 100).Note(240, 60, 100).Note(360, 60, 100)), 67, 62, 720,
         {{1000, 67, 200, 100}, {1240, 65, 200, 100}, {1480, 64, 200, 100}}},
        {"exact notes without a marker keep their timing", std::move(Tmpl().Note(100, 60, 50).Note(220, 60, 50)),
         60, 64, 960, {{1000, 60, 50, 100}, {1120, 62, 50, 100}}},
        // Eight keys from a three-note template: interpolated velocities, the last past the
        // template's last note copying it (r(-35) = -34); the marker at the template's end fills the length.
        {"widened template", std::move(Tmpl().Note(0, 60, 120, 40).Note(240, 60, 120, 80).Note(480, 60, 120, 40)),
         60, 74, 1200,
         {{1000, 60, 240, 100}, {1150, 62, 240, 113}, {1300, 64, 240, 125}, {1450, 65, 240, 127},
          {1600, 67, 240, 127}, {1750, 69, 240, 118}, {1900, 71, 240, 106}, {2050, 72, 240, 100}}},
    };
    for (Case& c : cases) {
        WrkModelBuilder m;
        CArticWrkBlk* blk = m.AddTrk(1)->Get(0);
        EXPECT_EQ(U::InsertNoteGlis(&m.Wrk(), blk, &c.tmpl.list, static_cast<std::uint8_t>(c.from),
                                    static_cast<std::uint8_t>(c.to), 100, 1000, c.length, 0, 0),
                  0)
            << c.name;
        EXPECT_EQ(NotesOf(blk), c.notes) << c.name;
    }
}

TEST(CArticWrkUtilGlis, GlissandoRefusals)
{
    WrkModelBuilder m;
    CArticWrkBlk* blk = m.AddTrk(1)->Get(0);
    Tmpl one;
    one.Note(0, 60, 100).Text(480, "EOD");
    EXPECT_EQ(U::InsertNoteGlis(&m.Wrk(), blk, &one.list, 60, 67, 100, 0, 960, 0, 0), 1);  // needs widening
    EXPECT_EQ(U::InsertNoteGlis(&m.Wrk(), blk, &one.list, 60, 60, 100, 0, 960, 0, 0), 1);
    // One key needs only one note, so this template would suffice and the null block alone causes
    // the refusal.
    EXPECT_EQ(U::InsertNoteGlis(&m.Wrk(), nullptr, &one.list, 60, 62, 100, 0, 960, 0, 0), 1);
    Tmpl empty;
    EXPECT_EQ(U::InsertNoteGlis(&m.Wrk(), blk, &empty.list, 60, 62, 100, 0, 960, 0, 0), 1);
    EXPECT_TRUE(Events(blk).empty());
    // Widening needs an end after the start.
    Tmpl flat;
    // Both notes start at 0 with no gate, so the template's end equals its start and there is no
    // span to divide.
    flat.Note(0, 60, 0).Note(0, 60, 0);
    U::EvntList out;
    EXPECT_EQ(U::CorrectNoteGlis(&flat.list, &out, 4), 1);
    EXPECT_TRUE(out.IsEmpty());
}
