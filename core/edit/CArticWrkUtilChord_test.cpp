// Chord and harmony queries of the toolkit on hand-built models.
#include "edit/CArticWrkUtil.h"

#include "testing/WrkModelBuilder.h"

#include <gtest/gtest.h>

#include <vector>

using qvtest::Events;
using qvtest::WrkModelBuilder;
using U = CArticWrkUtil;
using List = CArticWrkUtil::EvntList;
using Evs = std::vector<CArticWrkEvnt*>;

namespace {

// Part tracks 1 and 3 selected, 2 not; notes are numbered in the order they are added.
class ChordModel : public ::testing::Test {
protected:
    ChordModel()
        : blk1(WrkModelBuilder::Blk(m.AddTrk(1, 1))),
          blk2(WrkModelBuilder::Blk(m.AddTrk(2, 0))),
          blk3(WrkModelBuilder::Blk(m.AddTrk(3, 1)))
    {
    }

    CArticWrkEvnt* Note(CArticWrkBlk* blk, std::int64_t t, std::int64_t gate, std::uint8_t key = 60)
    {
        return m.Note(blk, t, key, gate);
    }

    WrkModelBuilder m;
    CArticWrkBlk* blk1;
    CArticWrkBlk* blk2;
    CArticWrkBlk* blk3;
};

CArticWrkEvnt* Out(int (*query)(CArticWrkEvnt*, std::int64_t, CArticWrkEvnt**), CArticWrkEvnt* e,
                   std::int64_t minimum, int expectStatus)
{
    CArticWrkEvnt* out = reinterpret_cast<CArticWrkEvnt*>(1);
    EXPECT_EQ(query(e, minimum, &out), expectStatus);
    return out;
}

} // namespace

TEST_F(ChordModel, OverlapAndChordMembership)
{
    CArticWrkEvnt* a = Note(blk1, 0, 480);
    CArticWrkEvnt* b = Note(blk3, 240, 480);
    EXPECT_EQ(U::GetIsChordWrkEvnt(a, b, 239), 1);
    EXPECT_EQ(U::GetIsChordWrkEvnt(b, a, 239), 1);
    EXPECT_EQ(U::GetIsChordWrkEvnt(a, b, 240), 0);
    EXPECT_EQ(U::GetIsChordWrkEvnt(a, nullptr, -1000), 0);

    // a (0, 480) and c (10, 960): L = 480, shared 470 >= 240. A start 30 is past the gap of 20;
    // a start before a's is in, its shared time counted from its own start; nothing shared is
    // never a chord, whatever the ratio.
    CArticWrkEvnt* c = Note(blk1, 10, 960);
    CArticWrkEvnt* late = Note(blk1, 30, 960);
    CArticWrkEvnt* early = Note(blk1, -100, 400);  // ends at 300: shared 400, L = 400
    CArticWrkEvnt* after = Note(blk1, 480, 100);   // starts where a ends
    EXPECT_EQ(U::IsChord(a, c, 20, 0.5, 1000), 1);
    EXPECT_EQ(U::IsChord(a, late, 20, 0.5, 1000), 0);
    EXPECT_EQ(U::IsChord(a, early, 20, 1.0, 1000), 1);
    EXPECT_EQ(U::IsChord(a, early, 20, 1.01, 1000), 0);  // needs 404
    EXPECT_EQ(U::IsChord(a, after, 1000, 0.0, 1000), 0);
    EXPECT_EQ(U::IsChord(a, c, 20, 0.5, 100), 1);         // L = 100
    EXPECT_EQ(U::IsChord(nullptr, c, 20, 0.5, 1000), 0);
}

TEST_F(ChordModel, BlockPartnersAcceptAnyPositiveOverlapAtMinimumZero)
{
    CArticWrkEvnt* touching = Note(blk1, 0, 480);  // ends exactly at e's start
    CArticWrkEvnt* e = Note(blk1, 480, 480);
    EXPECT_EQ(Out(U::GetPrevChordWrkEvnt, e, 0, 1), nullptr);
    EXPECT_EQ(Out(U::GetNextChordWrkEvnt, touching, 0, 1), nullptr);  // e starts at its end: overlap 0

    CArticWrkEvnt* held = Note(blk1, 100, 381);  // sounds 1 tick into e
    CArticWrkEvnt* inside = Note(blk1, 900, 500);  // starts inside e, shares 60 ticks
    EXPECT_EQ(Out(U::GetPrevChordWrkEvnt, e, 0, 0), held);
    EXPECT_EQ(Out(U::GetPrevChordWrkEvnt, e, 1, 1), nullptr);
    EXPECT_EQ(Out(U::GetNextChordWrkEvnt, e, 59, 0), inside);
    EXPECT_EQ(Out(U::GetNextChordWrkEvnt, e, 60, 1), nullptr);

    CArticWrkEvnt* cc = m.Cc(blk1, 500, 7, 100);
    EXPECT_EQ(Out(U::GetPrevChordWrkEvnt, cc, 0, 1), nullptr);  // not a note
    EXPECT_EQ(Out(U::GetNextChordWrkEvnt, nullptr, 0, 1), nullptr);
}

TEST_F(ChordModel, SelectedTrackPartnersNeedAPositiveMinimumAndSkipDeselectedTracks)
{
    CArticWrkEvnt* e = Note(blk1, 480, 480);
    CArticWrkEvnt* hidden = Note(blk2, 400, 400);  // deselected track
    EXPECT_EQ(Out(U::GetWrkPrevChordWrkEvnt, e, 1, 0), nullptr);
    CArticWrkEvnt* partner = Note(blk3, 400, 400);  // after e by number, earlier by time
    CArticWrkEvnt* prev = Note(blk3, 0, 600);
    EXPECT_EQ(Out(U::GetWrkNextChordWrkEvnt, e, 1, 0), nullptr);  // starts before e
    EXPECT_EQ(Out(U::GetWrkNextChordWrkEvnt, prev, 1, 0), nullptr);  // numbers above prev: none
    EXPECT_EQ(Out(U::GetWrkPrevChordWrkEvnt, partner, 1, 0), nullptr);  // e starts after it
    EXPECT_EQ(Out(U::GetWrkNextChordWrkEvnt, hidden, 1, 0), partner);
    // A minimum of 0 finds nothing here although the block query would.
    EXPECT_EQ(Out(U::GetWrkNextChordWrkEvnt, hidden, 0, 0), nullptr);
    CArticWrkEvnt* last = Note(blk3, 500, 100);  // prev sounds 100 ticks into it
    EXPECT_EQ(Out(U::GetWrkPrevChordWrkEvnt, last, 99, 0), prev);
    EXPECT_EQ(Out(U::GetWrkPrevChordWrkEvnt, last, 0, 0), nullptr);
    EXPECT_EQ(Out(U::GetWrkNextChordWrkEvnt, m.Cc(blk1, 0, 7, 1), 1, 1), nullptr);
}

TEST_F(ChordModel, TheEventAfterTheChord)
{
    CArticWrkEvnt* e = Note(blk1, 480, 480);
    CArticWrkEvnt* cc = m.Cc(blk1, 500, 7, 100);
    CArticWrkEvnt* n1 = Note(blk1, 600, 100);
    CArticWrkEvnt* n2 = Note(blk1, 1000, 100);
    CArticWrkEvnt* out = nullptr;
    struct Row {
        std::int64_t margin;
        int notesOnly;
        CArticWrkEvnt* expect;
    };
    const Row rows[] = {
        {0, 1, n2},      // limit = end 960
        {400, 1, n1},    // limit 560
        {1000, 1, n1},   // margin above the gate: limit = start 480
        {1000, 0, cc},
        {-100, 1, nullptr},  // limit 1060
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.margin);
        EXPECT_EQ(U::GetNonChordWrkEvnt(e, r.margin, r.notesOnly, &out), r.expect ? 0 : 1);
        EXPECT_EQ(out, r.expect);
    }
    // Over the selected tracks, from number 0: the deselected note is passed over.
    Note(blk2, 700, 10);
    CArticWrkEvnt* other = Note(blk3, 650, 10);
    EXPECT_EQ(U::GetWrkNonChordWrkEvnt(e, 1000, 1, &out), 0);
    EXPECT_EQ(out, n1);
    EXPECT_EQ(U::GetWrkNonChordWrkEvnt(e, 300, 1, &out), 0);  // limit 660: n2 has the lower number
    EXPECT_EQ(out, n2);
    EXPECT_EQ(U::GetWrkNonChordWrkEvnt(other, 0, 1, &out), 0);
    EXPECT_EQ(out, n2);
}

TEST_F(ChordModel, ChordCollectionStopsAtTheFirstNoteThatFails)
{
    CArticWrkEvnt* e = Note(blk1, 0, 480);
    CArticWrkEvnt* n1 = Note(blk3, 10, 480);
    m.Cc(blk3, 0, 7, 1);  // not a note: passed over
    CArticWrkEvnt* n2 = Note(blk2, 15, 480);  // deselected tracks count too
    Note(blk1, 100, 480);  // starts too late
    Note(blk3, 20, 480);   // would fit
    List list;
    EXPECT_EQ(U::GetChordEvnt(&m.Wrk(), &list, e, 50, 0.5, 1000), 0);
    EXPECT_EQ(Events(list), (Evs{n2, n1, e}));

    list.RemoveAll();
    EXPECT_EQ(U::GetChordEvnt3(&m.Wrk(), &list, e, 50, 0.5, 1000), 0);
    EXPECT_EQ(Events(list), (Evs{e, n1, n2}));

    // An overlap below ratio x min(gate, maxLen) ends the plain collection at once.
    list.RemoveAll();
    EXPECT_EQ(U::GetChordEvnt(&m.Wrk(), &list, e, 50, 0.99, 1000), 0);  // needs 475, n1 shares 470
    EXPECT_EQ(Events(list), (Evs{e}));

    WrkModelBuilder other;
    EXPECT_EQ(U::GetChordEvnt(&other.Wrk(), &list, e, 50, 0.5, 1000), 1);
    EXPECT_EQ(U::GetChordEvnt3(&m.Wrk(), nullptr, e, 50, 0.5, 1000), 1);
}

TEST_F(ChordModel, MutualChordTestsEveryMember)
{
    // n1 forms a chord with e; n2 with e but not with n1 (it starts 40 after n1, gap 30).
    CArticWrkEvnt* e = Note(blk1, 0, 480);
    Note(blk1, -20, 480);  // n1
    Note(blk1, 20, 480);   // n2
    List list;
    EXPECT_EQ(U::GetChordEvnt3(&m.Wrk(), &list, e, 30, 0.5, 1000), 0);
    EXPECT_EQ(list.GetCount(), 2);
    list.RemoveAll();
    EXPECT_EQ(U::GetChordEvnt(&m.Wrk(), &list, e, 30, 0.5, 1000), 0);
    EXPECT_EQ(list.GetCount(), 3);
}

TEST_F(ChordModel, NotesSoundingDuringANote)
{
    CArticWrkEvnt* before = Note(blk1, 0, 480);  // ends at the window's start
    CArticWrkEvnt* e = Note(blk1, 480, 480);
    CArticWrkEvnt* longer = Note(blk3, 400, 700);  // spans the window
    Note(blk2, 600, 100);  // deselected
    CArticWrkEvnt* inside = Note(blk3, 900, 300);  // starts in the window
    Note(blk1, 1000, 100);  // first note after the window: the walk ends here
    Note(blk3, 700, 100);   // a later number is never reached

    List list;
    list.AddTail(e);  // emptied first
    EXPECT_EQ(U::GetWrkHarmoNote(e, 0, &list), 0);
    EXPECT_EQ(Events(list), (Evs{before, e, longer, inside}));
    EXPECT_EQ(U::GetWrkHarmoNote(e, 1, &list), 0);  // [481, 959]
    EXPECT_EQ(Events(list), (Evs{e, longer, inside}));
    EXPECT_EQ(U::GetWrkHarmoNote(e, 241, &list), 0);  // empty window
    EXPECT_TRUE(list.IsEmpty());
    list.AddTail(e);
    EXPECT_EQ(U::GetWrkHarmoNote(m.Cc(blk1, 500, 7, 1), 0, &list), 1);
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_EQ(U::GetWrkHarmoNote(nullptr, 0, &list), 1);
}
