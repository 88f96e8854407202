/*
 * Runs the template ornaments against small songs and compares the notes left in the target block.
 * Each scenario starts from a new model, so the block is empty unless an earlier call of the same
 * scenario filled it. The templates are written with the placeholder keys 59, 60 and 62, while the
 * expected lists hold the real keys, times and gates after stretching or tempo scaling.
 */
#include "edit/CArticWrkUtil.h"
#include "testing/WrkPatternTestKit.h"

#include "testing/WrkModelBuilder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <tuple>
#include <vector>

using patterntest::Tmpl;
using qvtest::Events;
using qvtest::WrkModelBuilder;
using U = CArticWrkUtil;

namespace {

// (time, key, gate, created mark) of the block's notes.
using Marked = std::vector<std::tuple<std::int64_t, int, std::int64_t, int>>;

// The created mark is part of the comparison because it tells the two ways of insertion apart:
// stretched notes carry 0, notes played at the song's tempo carry 1.
Marked MarkedOf(const CArticWrkBlk* blk)
{
    Marked out;
    for (CArticWrkEvnt* e : Events(blk)) out.emplace_back(e->GetTime(), e->GetPost1(), e->GetGateTime(), e->GetCreate());
    return out;
}

// A C major model with one part block.
struct Model {
    WrkModelBuilder m;
    CArticWrkBlk* blk;
    Model()
    {
        // The key signature decides the neighbours: in C major the one above 64 is 65, and the one
        // above 60 is 62.
        m.KeySig(0, 0, 0);
        blk = m.AddTrk(1)->Get(0);
    }
};

} // namespace

TEST(CArticWrkUtilTrillTmpl, StretchedTrillMapsTemplateKeysToNeighbours)
{
    Model md;
    Tmpl t;
    t.Note(0, 60, 40, 90).Note(40, 62, 40, 100).Note(80, 60, 40, 80);
    CArticWrkEvnt* first = nullptr;
    CArticWrkEvnt* last = nullptr;
    // 240 over a template length of 120 doubles everything: the note at 40 with gate 40 lands at
    // 1000 + 80 with gate 80.
    EXPECT_EQ(U::InsNoteTrill(&md.m.Wrk(), md.blk, &t.list, 64, 100, 0, 0, 0, 1000, 240, 0, 120, 1, &first), 0);
    const Marked want = {{1000, 64, 80, 0}, {1080, 65, 80, 0}, {1160, 64, 80, 0}};
    EXPECT_EQ(MarkedOf(md.blk), want);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetTime(), 1000);
    EXPECT_EQ(first->GetPost2(), 100);
    // The first note rises from 90 to 100, so the second goes from 100 to 110 by the same offset.
    EXPECT_EQ(Events(md.blk)[1]->GetPost2(), 110);

    Model other;
    // With which at 0 the last note is handed out, here the one from 80, doubled to 160.
    EXPECT_EQ(U::InsNoteTrill(&other.m.Wrk(), other.blk, &t.list, 64, 100, 0, 0, 0, 0, 240, 0, 120, 0, &last), 0);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->GetTime(), 160);

    Model refused;
    Tmpl bad;
    bad.Note(0, 60, 40).Note(40, 64, 40).Note(80, 60, 40);
    EXPECT_EQ(U::InsNoteTrill(&refused.m.Wrk(), refused.blk, &bad.list, 64, 100, 0, 0, 0, 0, 240, 0, 120, 0, &last), 1);
    EXPECT_EQ(Events(refused.blk).size(), 1u);  // the note before the stray key stays
    // A template length of 0 is refused before any note is made, so the count from the call above
    // does not change.
    EXPECT_EQ(U::InsNoteTrill(&refused.m.Wrk(), refused.blk, &t.list, 64, 100, 0, 0, 0, 0, 240, 0, 0, 0, &last), 1);
    EXPECT_EQ(Events(refused.blk).size(), 1u);
}

TEST(CArticWrkUtilTrillTmpl, FittedTrillRepeatsAndCutsAtTheNoteEnd)
{
    struct Case {
        const char* name;
        int prevKey, nextKey;  // -1: none
        std::int64_t length;
        int result;
        Marked notes;
    };
    // The template body lasts 120 ticks, so a length of 480 takes four passes or eight notes. With
    // 62 as the preceding key, the first note is skipped and the rest move up by 60. With 60
    // following, a ninth note is taken in and all are scaled by 480 / 540, so the last starts at
    // 427, rounded from 426.67.
    const Case cases[] = {
        {"cut at the end", -1, -1, 480, 0,
         {{0, 62, 60, 1}, {60, 60, 60, 1}, {120, 62, 60, 1}, {180, 60, 60, 1},
          {240, 62, 60, 1}, {300, 60, 60, 1}, {360, 62, 60, 1}, {420, 60, 60, 1}}},
        {"leading notes of the preceding key dropped", 62, -1, 480, 0,
         {{0, 60, 60, 1}, {60, 62, 60, 1}, {120, 60, 60, 1}, {180, 62, 60, 1},
          {240, 60, 60, 1}, {300, 62, 60, 1}, {360, 60, 60, 1}, {420, 62, 60, 1}}},
        {"no stop just before the following key", -1, 60, 480, 0,
         {{0, 62, 53, 1}, {53, 60, 53, 1}, {107, 62, 53, 1}, {160, 60, 53, 1}, {213, 62, 53, 1},
          {267, 60, 53, 1}, {320, 62, 53, 1}, {373, 60, 53, 1}, {427, 62, 53, 1}}},
        {"a cut on the first note makes nothing", -1, -1, 0, 1, {}},
    };
    for (const Case& c : cases) {
        Model md;
        // The neighbouring notes live on another track, which keeps the block under test free of
        // anything but the trill.
        CArticWrkBlk* other = md.m.AddTrk(2)->Get(0);
        CArticWrkEvnt* prev = c.prevKey < 0 ? nullptr : md.m.Note(other, 0, static_cast<std::uint8_t>(c.prevKey), 10);
        CArticWrkEvnt* next = c.nextKey < 0 ? nullptr : md.m.Note(other, 960, static_cast<std::uint8_t>(c.nextKey), 10);
        Tmpl t;
        t.Note(0, 62, 60).Note(60, 60, 60).Text(120, "EOD");
        CArticWrkEvnt* out = nullptr;
        EXPECT_EQ(U::InsertNoteTrill(&md.m.Wrk(), md.blk, &t.list, 60, 100, 0, 0, 0, 0, c.length, 0, 120, 1, prev,
                                     next, &out),
                  c.result)
            << c.name;
        EXPECT_EQ(MarkedOf(md.blk), c.notes) << c.name;
        // A refused call makes no note, so there is no last note to compare with.
        if (!c.notes.empty()) {
            EXPECT_EQ(out, Events(md.blk).back()) << c.name;
        }
    }
}

TEST(CArticWrkUtilTrillTmpl, FittedTrillFollowsTheTemplateTempoAndBoundsItsCollection)
{
    {
        Model md;  // song at the default 500000
        Tmpl t;
        t.Meta(0, 0x51, {0x0F, 0x42, 0x40}).Note(0, 62, 60).Note(60, 60, 60);  // 1000000: half speed
        CArticWrkEvnt* out = nullptr;
        // The ratio is 1000000 / 500000 = 2, so gates of 60 become 120 and the second note moves
        // from 60 to 120. Without repeat the phrase ends there, well before 480.
        EXPECT_EQ(U::InsertNoteTrill(&md.m.Wrk(), md.blk, &t.list, 60, 100, 0, 0, 0, 0, 480, 0, 120, 0, nullptr,
                                     nullptr, &out),
                  0);
        EXPECT_EQ(MarkedOf(md.blk), (Marked{{0, 62, 120, 1}, {120, 60, 120, 1}}));
    }
    {
        // A body of two ticks repeated over four million ticks would need millions of notes.
        Model md;
        Tmpl t;
        t.Note(0, 60, 1).Note(1, 62, 1).Text(2, "EOD");
        CArticWrkEvnt* out = nullptr;
        EXPECT_EQ(U::InsertNoteTrill(&md.m.Wrk(), md.blk, &t.list, 60, 100, 0, 0, 0, 0, 4000000, 0, 2, 1, nullptr,
                                     nullptr, &out),
                  1);
        // The bound is met while collecting, so not even the first notes may have reached the
        // block.
        EXPECT_TRUE(Events(md.blk).empty());
    }
    {
        // A repeated template whose marker lies at its start ends after one pass.
        Model md;
        Tmpl t;
        // The marker is added behind the notes although its time is 0. Both notes are read first,
        // then the marker adds no time and the repetition ends.
        t.Note(0, 60, 60).Note(60, 62, 60).Text(0, "EOD");
        CArticWrkEvnt* out = nullptr;
        EXPECT_EQ(U::InsertNoteTrill(&md.m.Wrk(), md.blk, &t.list, 60, 100, 0, 0, 0, 0, 480, 0, 120, 1, nullptr,
                                     nullptr, &out),
                  0);
        EXPECT_EQ(Events(md.blk).size(), 2u);
    }
}

TEST(CArticWrkUtilTrillTmpl, MordentLastsToTheNoteEndOrIsSqueezedIntoIt)
{
    Tmpl t;
    t.Note(0, 60, 30).Note(30, 62, 30).Note(60, 60, 30);
    Model fits;
    // 90 ticks fit into 480, so the phrase keeps its speed and its last note, at 60, grows from 30
    // to 420.
    EXPECT_EQ(U::InsertNoteMord(&fits.m.Wrk(), fits.blk, &t.list, 60, 100, 0, 0, 0, 0, 480, 0, 90), 0);
    EXPECT_EQ(MarkedOf(fits.blk), (Marked{{0, 60, 30, 1}, {30, 62, 30, 1}, {60, 60, 420, 1}}));
    Model squeezed;
    // 90 ticks don't fit into 45, so times and gates are halved and the marks are 0.
    EXPECT_EQ(U::InsertNoteMord(&squeezed.m.Wrk(), squeezed.blk, &t.list, 60, 100, 0, 0, 0, 0, 45, 0, 90), 0);
    EXPECT_EQ(MarkedOf(squeezed.blk), (Marked{{0, 60, 15, 0}, {15, 62, 15, 0}, {30, 60, 15, 0}}));
    EXPECT_EQ(U::InsertNoteMord(&squeezed.m.Wrk(), squeezed.blk, nullptr, 60, 100, 0, 0, 0, 0, 45, 0, 90), 1);
}
