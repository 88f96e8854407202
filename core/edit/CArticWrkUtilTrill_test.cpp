/*
 * Checks the plain trill on a new block per case: the alternation of keys, the remainder on the
 * last note, the ranges and units that are refused, and the upper bound on the number of notes.
 */
#include "edit/CArticWrkUtil.h"

#include "testing/WrkModelBuilder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <tuple>
#include <vector>

using qvtest::Events;
using qvtest::WrkModelBuilder;
using U = CArticWrkUtil;

namespace {

// (time, key, gate) of the block's notes.
using TrillNotes = std::vector<std::tuple<std::int64_t, int, std::int64_t>>;

// Also checks on each note what the rows have in common: note status, the velocity 90 passed in
// and the created mark.
TrillNotes TrillNotesOf(const CArticWrkBlk* blk)
{
    TrillNotes out;
    for (CArticWrkEvnt* e : Events(blk)) {
        EXPECT_EQ(e->GetStatus(), 0x90);
        EXPECT_EQ(e->GetPost2(), 90);
        EXPECT_TRUE(e->GetCreate());
        out.emplace_back(e->GetTime(), e->GetPost1(), e->GetGateTime());
    }
    return out;
}

TEST(CArticWrkUtilTrill, LaysAlternatingNotesWithTheRemainderLast)
{
    struct Case {
        std::int64_t t1, t2, unit;
        int key, interval, result;
        TrillNotes notes;
    };
    // 1000 / 120 is 8 notes with 40 ticks left, so the last gate is 160. An interval of -2 starts
    // on 60 + 2, one of 0 repeats the key, and 126 + 5 is clamped to 127. A range shorter than one
    // unit succeeds without notes, while an empty or reversed one fails.
    const Case cases[] = {
        {0, 1000, 120, 60, 2, 0,
         {{0, 60, 120}, {120, 62, 120}, {240, 60, 120}, {360, 62, 120},
          {480, 60, 120}, {600, 62, 120}, {720, 60, 120}, {840, 62, 160}}},
        {0, 300, 100, 60, -2, 0, {{0, 62, 100}, {100, 60, 100}, {200, 62, 100}}},
        {10, 250, 120, 60, 0, 0, {{10, 60, 120}, {130, 60, 120}}},
        {0, 200, 100, 126, 5, 0, {{0, 126, 100}, {100, 127, 100}}},
        {0, 100, 120, 60, 2, 0, {}},   // no whole unit
        {100, 100, 10, 60, 2, 1, {}},  // empty span
        {200, 100, 10, 60, 2, 1, {}},  // reversed span
        {0, 100, 0, 60, 2, 1, {}},     // no unit
        {0, 100, -5, 60, 2, 1, {}},
    };
    for (const Case& c : cases) {
        WrkModelBuilder m;
        CArticWrkBlk* blk = m.AddTrk(1)->Get(0);
        EXPECT_EQ(U::CreTrillNote(&m.Wrk(), blk, c.t1, c.t2, static_cast<std::uint8_t>(c.key), 90, c.unit,
                                  static_cast<std::int8_t>(c.interval)),
                  c.result)
            << c.t1 << ".." << c.t2 << " unit " << c.unit;
        EXPECT_EQ(TrillNotesOf(blk), c.notes) << c.t1 << ".." << c.t2 << " unit " << c.unit;
    }
}

TEST(CArticWrkUtilTrill, RefusesMoreNotesThanTheStepBoundBeforeMakingAny)
{
    WrkModelBuilder m;
    CArticWrkBlk* blk = m.AddTrk(1)->Get(0);
    const auto limit = static_cast<std::int64_t>(U::kMaxStepEvnt);
    // With a unit of 1 the tick count equals the note count, so this is one note over the bound.
    EXPECT_EQ(U::CreTrillNote(&m.Wrk(), blk, 0, limit + 1, 60, 90, 1, 2), 1);
    EXPECT_TRUE(Events(blk).empty());
    // The whole 64-bit span, counted without overflow.
    EXPECT_EQ(U::CreTrillNote(&m.Wrk(), blk, INT64_MIN, INT64_MAX - 1, 60, 90, 1, 2), 1);
    EXPECT_TRUE(Events(blk).empty());
    // Exactly the bound is still accepted.
    EXPECT_EQ(U::CreTrillNote(&m.Wrk(), blk, 0, limit, 60, 90, 1, 2), 0);
    const auto notes = Events(blk);
    ASSERT_EQ(notes.size(), U::kMaxStepEvnt);
    EXPECT_EQ(notes.back()->GetTime(), limit - 1);
    // The upper key falls on odd positions counted from 0, so this expectation needs kMaxStepEvnt
    // to be even.
    EXPECT_EQ(notes.back()->GetPost1(), 62);
}

} // namespace
