// The controller and velocity range edits and the plain existing list of a controller.
#include "edit/CArticWrkUtil.h"

#include "testing/WrkModelBuilder.h"

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

namespace {

using qvtest::Events;
using qvtest::WrkModelBuilder;
using U = CArticWrkUtil;
using RangePoints = std::vector<std::pair<std::int64_t, int>>;

// Reduces a list to time and value pairs, so that one comparison checks order, times and values
// together.
RangePoints Values(const U::EvntList& list)
{
    RangePoints out;
    for (CArticWrkEvnt* e : list) out.emplace_back(e->GetTime(), e->GetPost2());
    return out;
}

TEST(WrkUtilRange, ExistingControllerListIsPlainWithBoundariesFromTheSong)
{
    struct Case {
        bool before;  // a change of controller 7 at 0
        std::int64_t t1;
        std::int64_t t2;
        RangePoints list;
        int added;  // boundary changes put into the block
    };
    // In the first row the boundary at 480 takes 90 from the change at 0, and the one at 1440
    // takes 30 from the change at 960. In the third row one existing change serves as both
    // boundaries, so nothing is added.
    const Case cases[] = {
        {true, 480, 1440, {{480, 90}, {960, 30}, {1440, 30}}, 2},
        {false, 480, 1440, {{480, 100}, {960, 30}, {1440, 30}}, 2},  // default volume
        {true, 960, 960, {{960, 30}}, 0},
        {true, 0, 2000, {{0, 90}, {960, 30}, {2000, 30}}, 1},
    };
    for (const Case& c : cases) {
        // Each case needs a fresh model, because the call inserts its boundary changes into the
        // block.
        WrkModelBuilder m;
        CArticWrkBlk* blk = m.AddTrk(1)->Get(0);
        if (c.before) m.Cc(blk, 0, 7, 90);
        m.Cc(blk, 960, 7, 30);
        m.Cc(blk, 960, 10, 5);  // another controller
        // Counted before the call, so the difference shows just the inserted boundaries.
        const std::size_t count = Events(blk).size();
        U::EvntList list;
        EXPECT_EQ(U::CreOrigWrkCcEvntList(&m.Wrk(), blk, &list, c.t1, c.t2, 0, 0xB0, 7), 0);
        EXPECT_EQ(Values(list), c.list) << c.t1 << " " << c.t2;
        EXPECT_EQ(Events(blk).size(), count + c.added);
        for (CArticWrkEvnt* e : list) EXPECT_EQ(e->GetPost3(), 0);
    }
    WrkModelBuilder m;
    CArticWrkBlk* blk = m.AddTrk(1)->Get(0);
    U::EvntList list;
    // A pitch-bend status and a null list are refused.
    EXPECT_EQ(U::CreOrigWrkCcEvntList(&m.Wrk(), blk, &list, 0, 10, 0, 0xE0, 7), 1);
    EXPECT_EQ(U::CreOrigWrkCcEvntList(&m.Wrk(), blk, nullptr, 0, 10, 0, 0xB0, 7), 1);
}

TEST(WrkUtilRange, VelocitiesReachUpToTheNextNoteCondition)
{
    WrkModelBuilder m;
    CArticWrkBlk* blk = m.AddTrk(1)->Get(0);
    std::vector<CArticWrkEvnt*> notes;
    for (std::int64_t t : {0, 480, 960, 1440}) notes.push_back(m.Note(blk, t, 60, 100, 64));
    blk->SetCondPos(notes[2]);  // a Note condition at 960
    // The notes at 0 and 480 take 100, while the one at 960 keeps its 64 because the condition
    // there ends the range.
    EXPECT_EQ(U::NoteVeloTimeAbs(&m.Wrk(), blk, 0, 100), 0);
    EXPECT_EQ(notes[1]->GetPost2(), 100);
    EXPECT_EQ(notes[2]->GetPost2(), 64);
    // Starting on the condition itself, the range has no later limit and reaches the note at 1440.
    EXPECT_EQ(U::NoteVeloTimeAbs(&m.Wrk(), blk, 960, 30), 0);
    EXPECT_EQ(notes[3]->GetPost2(), 30);
    // A relative change records no condition and stops at the one at 960.
    EXPECT_EQ(U::NoteVeloTimeRel(&m.Wrk(), blk, 480, -100), 0);
    // The note at 0 lies before the start, the one at 480 drops from 100 to 0, and the one at 960
    // keeps the 30 set above.
    EXPECT_EQ(std::tuple(notes[0]->GetPost2(), notes[1]->GetPost2(), notes[2]->GetPost2()),
              std::tuple(100, 0, 30));
    EXPECT_EQ(U::NoteVeloTimeAbs(nullptr, blk, 0, 1), 1);
    EXPECT_EQ(U::CcTimeRelAreaFix(&m.Wrk(), blk, nullptr, 0, 10, 0xB0, 7, 50, 0, 0, 0, 0, 0), 1);
}

} // namespace
