#include "edit/CArticWrkUtil.h"

#include "testing/WrkModelBuilder.h"
#include "work/WrkTime.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

using qvtest::WrkModelBuilder;
using U = CArticWrkUtil;
using List = CArticWrkUtil::EvntList;

namespace {

constexpr std::int64_t kNo = CArticWrkUtil::kNoTime;

// Notes 100-200 and 300-400 with a controller between them.
struct Snap : ::testing::Test {
    WrkModelBuilder m;
    CArticWrkBlk* blk = WrkModelBuilder::Blk(m.AddTrk(1));
    CArticWrkEvnt* n1 = m.Note(blk, 100, 60, 100);
    CArticWrkEvnt* cc = m.Cc(blk, 150, 7, 90);
    CArticWrkEvnt* n2 = m.Note(blk, 300, 62, 100);
    List* list = blk->GetEvntList();
};

TEST_F(Snap, NearestStartsAndEndsFollowTheModes)
{
    struct Case {
        bool ends;
        std::uint8_t mode;
        std::int64_t t;
        std::int64_t want;
        int found;
    };
    const Case cases[] = {
        {false, 0, 200, 300, 1},   // 100 and 300 both 100 away: the later in the list wins
        {false, 1, 300, 300, 1},   // at or before t takes the note at t
        {false, 11, 300, 100, 1},  // strictly before does not
        {false, 2, 350, 400, 1},   // no start after 350: the end of the note sounding across it
        {false, 12, 300, 400, 1},  // nothing after 300 but that note's end
        {false, 3, 350, kNo, 0},   // starts only: no time
        {false, 13, 300, kNo, 0},
        {false, 10, 100, 300, 1},
        {false, 7, 120, 120, 0},   // unknown mode: t
        {true, 0, 260, 200, 1},    // ends 200 and 400: 200 is nearer
        {true, 2, 201, 400, 1},
        {true, 12, 400, 400, 1},   // no end after 400: the end at or after it, 400 itself
        {true, 11, 150, 150, 0},   // no end before 150: t
        {true, 3, 0, 0, 0},        // a start-only mode finds no end
    };
    for (const Case& c : cases) {
        int found = 0;
        const std::int64_t got = c.ends ? U::GetNearNoteOffTime2(list, c.t, c.mode, &found)
                                        : U::GetNearNoteOnTime2(list, c.t, c.mode, &found);
        EXPECT_EQ(got, c.want) << (c.ends ? "end" : "start") << " mode " << int(c.mode) << " t " << c.t;
        EXPECT_EQ(found, c.found) << (c.ends ? "end" : "start") << " mode " << int(c.mode) << " t " << c.t;
    }
    EXPECT_EQ(U::GetNearNoteOnTime(nullptr, 55, 2), 55);
    List empty;
    EXPECT_EQ(U::GetNearNoteOnTime(&empty, 55, 13), kNo);
}

// A long part (chords, notes sharing a time, controllers between them): the nearest note start
// of the block's own list, found next to the time from the block's index, is the answer of the
// whole walk over the same events for every mode, and the nodes looked at per query stay few.
TEST(SnapInALongPart, NearestStartsAnswerAsTheWholeWalk)
{
    WrkModelBuilder m;
    CArticWrkBlk* blk = WrkModelBuilder::Blk(m.AddTrk(1));
    for (int i = 0; i < 300; ++i) {
        const std::int64_t t = 480 + std::int64_t{i} * 120 + (i % 3 == 0 ? 0 : 7 * (i % 5));
        m.Note(blk, t, static_cast<std::uint8_t>(40 + i % 30), 100, 60 + 10 * (i % 4));
        if (i % 4 == 0) m.Note(blk, t, static_cast<std::uint8_t>(72 + i % 10), 90, 200);
        for (int k = 1; k <= 3; ++k) m.Cc(blk, t + 25 * k, 11, static_cast<std::uint8_t>(40 + k));
    }
    List* own = blk->GetEvntList();
    List plain;  // the same events, not a block's list: the whole walk
    for (CArticWrkEvnt* e : *own) plain.AddTail(e);
    const std::int64_t last = own->GetTail()->GetTime();
    std::uint64_t ownSteps = 0;
    int queries = 0;
    for (const int modeNo : {0, 1, 2, 3, 10, 11, 12, 13, 5}) {
        const auto mode = static_cast<std::uint8_t>(modeNo);
        for (std::int64_t t = -50; t <= last + 200; t += 37) {
            int foundOwn = 0;
            int foundPlain = 0;
            const std::uint64_t before = m.Wrk().GetListSteps();
            const std::int64_t got = U::GetNearNoteOnTime2(own, t, mode, &foundOwn);
            ownSteps += m.Wrk().GetListSteps() - before;
            ++queries;
            const std::int64_t want = U::GetNearNoteOnTime2(&plain, t, mode, &foundPlain);
            ASSERT_EQ(got, want) << "mode " << int(mode) << " at " << t;
            ASSERT_EQ(foundOwn, foundPlain) << "mode " << int(mode) << " at " << t;
        }
    }
    plain.RemoveAll();
    // The whole walk looks at every one of the 1,275 events; the first queries walk so, until
    // the block builds its index.
    EXPECT_LT(ownSteps, static_cast<std::uint64_t>(queries) * 40);
}

TEST_F(Snap, CombinedSnappingThenTheNextExprCondition)
{
    struct Case {
        std::uint8_t mode;
        std::int64_t t;
        std::int64_t want;
    };
    const Case cases[] = {{0, 210, 300}, {1, 350, 400}, {2, 260, 200}, {3, 350, kNo}, {4, 201, 400},
                          {10, 300, 100}, {11, 300, 400}, {12, 200, 400}, {13, 300, kNo}, {14, 200, 400},
                          {5, 77, 77}};
    for (const Case& c : cases) {
        std::int64_t t = c.t;
        EXPECT_EQ(U::GetNearNoteTime(blk, c.mode, &t), 0);
        EXPECT_EQ(t, c.want) << "mode " << int(c.mode);
    }
    // Mode 100: the note start 300 first, then the next Expr condition after it.
    m.Cc(blk, 1920, 11, 80);
    std::int64_t t = 280;
    int found = 0;
    EXPECT_EQ(U::GetNearNoteTime2(blk, 100, &t, &found), 0);
    EXPECT_EQ(t, 1920);
    EXPECT_EQ(found, 1);
    t = 2000;
    EXPECT_EQ(U::GetNearNoteTime2(blk, 102, &t, &found), 0);  // end 400, no condition after 2000's snap
    EXPECT_EQ(t, 1920);
    t = 1950;
    EXPECT_EQ(U::GetNearNoteTime2(blk, 103, &t, &found), 0);
    EXPECT_EQ(t, kNo);
    EXPECT_EQ(found, 0);
    t = 5;
    EXPECT_EQ(U::GetNearNoteTime(nullptr, 0, &t), 1);
    EXPECT_EQ(t, 5);
}

TEST_F(Snap, NoteCoverageBits)
{
    WrkModelBuilder w;
    CArticWrkBlk* b = WrkModelBuilder::Blk(w.AddTrk(1));
    w.Note(b, 0, 60, 960);
    int flags = 8;
    EXPECT_EQ(U::CheckNoteEvnt(b, 240, 480, 1, &flags), 0);
    EXPECT_EQ(flags, 4);
    w.Note(b, 300, 62, 100);  // starts inside, ends inside
    EXPECT_EQ(U::CheckNoteEvnt(b, 240, 480, 0, &flags), 0);
    EXPECT_EQ(flags, 7);
    EXPECT_EQ(U::CheckNoteEvnt(b, 240, 480, 1, &flags), 0);
    EXPECT_EQ(flags, 7);
    w.Note(WrkModelBuilder::Blk(w.AddTrk(2, 0)), 250, 64, 10);  // unselected track: not looked at
    EXPECT_EQ(U::CheckNoteWrkEvnt(&w.Wrk(), 0, 100, &flags), 0);
    EXPECT_EQ(flags, 1);
    EXPECT_EQ(U::CheckNoteEvnt(nullptr, 0, 1, 1, &flags), 1);
    EXPECT_EQ(U::CheckNoteWrkEvnt(nullptr, 0, 1, &flags), 1);

    // A note whose end lies past the greatest time ends there: it starts inside the window
    // and neither ends inside it nor covers it.
    WrkModelBuilder far;
    CArticWrkBlk* f = WrkModelBuilder::Blk(far.AddTrk(1));
    far.Note(f, U::kNoTime - 100, 60, 1000);
    EXPECT_EQ(U::CheckNoteEvnt(f, WrkTime::kMin, U::kNoTime - 1, 1, &flags), 0);
    EXPECT_EQ(flags, 1);
}

TEST_F(Snap, ListChecks)
{
    CArticWrkBlk* other = m.AddBlk(blk->GetOwner());
    CArticWrkEvnt* n3 = m.Note(other, 500, 60, 10);
    CArticWrkEvnt loose(nullptr, 999);  // not registered
    loose.SetStatus(0x90);
    struct Case {
        std::vector<CArticWrkEvnt*> list;
        int sameNote, sameBlk, allNote;
    };
    const Case cases[] = {
        {{n1, n2}, 1, 0, 0},
        {{n1, n3}, 0, 1, 0},
        {{n1, nullptr, n3}, 0, 1, 0},  // null entries after the first are skipped
        {{nullptr, n1}, 1, 1, 0},      // a null first entry fails the first two
        {{n1, cc}, 1, 1, 1},           // not a note
        {{n1, &loose}, 1, 1, 1},       // not registered
        {{}, 1, 1, 1},
    };
    for (const Case& c : cases) {
        List l;
        for (CArticWrkEvnt* e : c.list) l.AddTail(e);
        EXPECT_EQ(U::CheckSameNoteNo(&m.Wrk(), &l), c.sameNote) << c.list.size();
        EXPECT_EQ(U::CheckSameBlk(&m.Wrk(), &l), c.sameBlk) << c.list.size();
        EXPECT_EQ(U::CheckAllNoteEvnt(&m.Wrk(), &l), c.allNote) << c.list.size();
    }
    List same;
    same.AddTail(n1);
    same.AddTail(cc);
    EXPECT_EQ(U::CheckSameWrkBlk(&same, 0), 0);
    EXPECT_EQ(U::CheckSameWrkBlk(&same, 1), 1);
    same.AddTail(n3);
    EXPECT_EQ(U::CheckSameWrkBlk(&same, 0), 1);
    List none;
    EXPECT_EQ(U::CheckSameWrkBlk(&none, 0), 1);
}

TEST(WrkUtilEvntTests, CompareEvntByStatusFields)
{
    WrkModelBuilder m;
    CArticWrkBlk* b = WrkModelBuilder::Blk(m.AddTrk(1));
    CArticWrkEvnt* note = m.Note(b, 10, 60, 100, 90);
    CArticWrkEvnt* sameNote = m.Note(b, 10, 60, 100, 90);
    CArticWrkEvnt* longer = m.Note(b, 10, 60, 120, 90);
    CArticWrkEvnt* prog = m.Event(b, 0xC0, 10, 5, 1);
    CArticWrkEvnt* progOther2 = m.Event(b, 0xC0, 10, 5, 2);  // Post2 not compared for 0xC0
    CArticWrkEvnt* text = m.Text(b, 10, "abc");
    CArticWrkEvnt* textSame = m.Text(b, 10, "abc");
    CArticWrkEvnt* textOther = m.Text(b, 10, "abd");
    EXPECT_EQ(U::CompareEvnt(note, sameNote), 0);
    EXPECT_EQ(U::CompareEvnt(note, longer), 1);
    EXPECT_EQ(U::CompareEvnt(prog, progOther2), 0);
    EXPECT_EQ(U::CompareEvnt(text, textSame), 0);
    EXPECT_EQ(U::CompareEvnt(text, textOther), 1);
    EXPECT_EQ(U::CompareEvnt(note, nullptr), 1);
    CArticWrkEvnt* other = m.Event(b, 0x80, 10);
    EXPECT_EQ(U::CompareEvnt(other, other), 1);  // a status without fields compares as different
}

TEST(WrkUtilEvntTests, IsCopyEvntTakesPackedControllersProgramsAndTheirPartMessages)
{
    WrkModelBuilder m;
    CArticWrkBlk* b = WrkModelBuilder::Blk(m.AddTrk(1));
    EXPECT_EQ(U::IsCopyEvnt(m.Packed(b, 0, 0x10, 1, 2, 3), 0, 0), 1);
    EXPECT_EQ(U::IsCopyEvnt(m.Cc(b, 0, 7, 100), 0, 0), 1);
    EXPECT_EQ(U::IsCopyEvnt(m.Event(b, 0xC0, 0, 5), 0, 0), 1);
    EXPECT_EQ(U::IsCopyEvnt(m.Note(b, 0, 60, 10), 0, 0), 0);
    CArticWrkEvnt* sys = m.Event(b, 0xF0, 0);
    const std::uint8_t body[] = {0x43, 0x10, 0x4C, 0x08, 0x12, 0x01, 0x00, 0xF7};
    sys->SetSys(body, sizeof body);
    EXPECT_EQ(U::IsCopyEvnt(sys, 2, 1), 1);
    EXPECT_EQ(U::IsCopyEvnt(sys, 2, 0), 0);
    const std::uint8_t shortBody[] = {0x43, 0x10, 0x4C, 0x08, 0x12, 0xF7};
    sys->SetSys(shortBody, sizeof shortBody);
    EXPECT_EQ(U::IsCopyEvnt(sys, 2, 1), 0);
    EXPECT_EQ(U::IsCopyEvnt(nullptr, 0, 0), 0);
}

} // namespace
