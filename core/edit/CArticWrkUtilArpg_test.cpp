/*
 * Checks the arpeggio layout end to end through InsertNoteArpg, and the widening step on its own
 * through CorrectNoteArpg. Each case builds a chord in one track and a template phrase, then
 * compares the notes stored in a second track with values worked out by hand.
 */
#include "edit/CArticWrkUtil.h"
#include "testing/WrkPatternTestKit.h"

#include "testing/WrkModelBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

using patterntest::Notes;
using patterntest::NotesOf;
using patterntest::Tmpl;
using qvtest::Events;
using qvtest::WrkModelBuilder;
using U = CArticWrkUtil;

TEST(CArticWrkUtilArpg, ChordSpreadsInTheTemplateTiming)
{
    struct Case {
        const char* name;
        std::vector<int> tmplKeys;  // at 0, 60 and 120, ending together at 480
        std::int64_t length;
        Notes notes;
    };
    // Expected notes are time, key, gate and velocity. With length 960 the onsets keep the
    // template's 0, 60 and 120 and all end at 1960. With length 120 the last onset may lie at most
    // 60 after the start, so the onsets are halved and all end at 1120.
    const Case cases[] = {
        {"upward", {60, 64, 67}, 960, {{1000, 48, 960, 90}, {1060, 52, 900, 90}, {1120, 55, 840, 90}}},
        {"downward when the first note is high", {67, 64, 60}, 960,
         {{1000, 55, 960, 90}, {1060, 52, 900, 90}, {1120, 48, 840, 90}}},
        {"onsets squeezed into half the length", {60, 64, 67}, 120,
         {{1000, 48, 120, 90}, {1030, 52, 90, 90}, {1060, 55, 60, 90}}},
        {"no length", {60, 64, 67}, 0, {}},
    };
    for (const Case& c : cases) {
        WrkModelBuilder m;
        CArticWrkBlk* src = m.AddTrk(1)->Get(0);
        CArticWrkBlk* blk = m.AddTrk(2)->Get(0);
        U::EvntList chord;
        // Added out of key order, so the expected result depends on the chord being sorted.
        chord.AddTail(m.Note(src, 1000, 52, 960, 90));
        chord.AddTail(m.Note(src, 1000, 48, 960, 90));
        chord.AddTail(m.Note(src, 1000, 55, 960, 90));
        Tmpl t;
        t.Note(0, static_cast<std::uint8_t>(c.tmplKeys[0]), 480)
            .Note(60, static_cast<std::uint8_t>(c.tmplKeys[1]), 420)
            .Note(120, static_cast<std::uint8_t>(c.tmplKeys[2]), 360);
        EXPECT_EQ(U::InsertNoteArpg(&m.Wrk(), blk, &chord, &t.list, 1000, c.length, 0, 0), 0) << c.name;
        Notes got = NotesOf(blk);
        // Sorted so that the comparison does not depend on the order in which the block holds the
        // notes.
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, c.notes) << c.name;
    }
}

TEST(CArticWrkUtilArpg, FiveNoteChordWidensAThreeNoteTemplate)
{
    Tmpl t;
    t.Note(0, 60, 480).Note(60, 64, 420).Note(120, 67, 360);
    U::EvntList notes(t.list);
    patterntest::Tmpl out;
    EXPECT_EQ(U::CorrectNoteArpg(&notes, 0, 480, &out.list, 5, 0), 0);
    std::vector<int> keys;
    std::vector<std::int64_t> times;
    for (CArticWrkEvnt* e : out.list) {
        keys.push_back(e->GetPost1());
        times.push_back(e->GetTime());
    }
    // Key steps of 7 / 5 above 60, rounded. The times follow from the neighbours: 63 lies three
    // quarters of the way from 60 to 64, giving 45, and 66 two thirds of the way from 64 to 67,
    // giving 60 + 40 = 100.
    EXPECT_EQ(keys, (std::vector<int>{60, 61, 63, 64, 66}));
    EXPECT_EQ(times, (std::vector<std::int64_t>{0, 15, 45, 60, 100}));
    Tmpl none;
    EXPECT_EQ(U::CorrectNoteArpg(&notes, 0, 480, &none.list, 3, 0), 1);  // not fewer notes than wanted

    WrkModelBuilder m;
    CArticWrkBlk* src = m.AddTrk(1)->Get(0);
    CArticWrkBlk* blk = m.AddTrk(2)->Get(0);
    U::EvntList chord;
    for (int k : {48, 50, 52, 53, 55}) chord.AddTail(m.Note(src, 0, static_cast<std::uint8_t>(k), 960, 90));
    // The latest onset, 100, is below half of 960, so the widened timing arrives in the block
    // without being squeezed.
    EXPECT_EQ(U::InsertNoteArpg(&m.Wrk(), blk, &chord, &t.list, 0, 960, 0, 0), 0);
    std::vector<std::int64_t> onsets;
    for (CArticWrkEvnt* e : Events(blk)) onsets.push_back(e->GetTime());
    EXPECT_EQ(onsets, (std::vector<std::int64_t>{0, 15, 45, 60, 100}));
}
