// Stops on the stage fixture's block.
#include "expr/CArticExpArrayStop.h"

#include "testing/ExpStageTestFixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <tuple>
#include <vector>

namespace {

// (key, time, gate) of notes.
using Notes = std::vector<std::tuple<int, std::int64_t, std::int64_t>>;

class ExpStop : public qvtest::ExpStageTestFixture {
protected:
    // Reads the events in the order the caller names them, so a comparison does not depend on
    // their order in the block or the target list.
    static Notes Of(std::initializer_list<CArticWrkEvnt*> events)
    {
        Notes out;
        for (CArticWrkEvnt* e : events) out.emplace_back(e->GetPost1(), e->GetTime(), e->GetGateTime());
        return out;
    }
};

// With DirectionTime 30 and AllowableTime 60, the earliest start is 960 and each note ends at
// 1440. Leading notes therefore get 960 with gate 30 + 60 = 90, late ones 990 with gate 1440 - 990
// = 450, and the middle of three gets 960 with gate 480.
TEST_F(ExpStop, SpreadsThreeAndFourNoteChordsByPitchWhateverTheListOrder)
{
    struct Case {
        int direction;
        int count;
        Notes want;
    };
    const Case cases[] = {
        {1, 3, {{60, 960, 90}, {64, 960, 480}, {67, 990, 450}}},
        {-1, 3, {{60, 990, 450}, {64, 960, 480}, {67, 960, 90}}},
        {1, 4, {{60, 960, 90}, {64, 960, 90}, {67, 990, 450}, {72, 990, 450}}},
        {-1, 4, {{60, 990, 450}, {64, 990, 450}, {67, 960, 90}, {72, 960, 90}}},
    };
    for (const Case& c : cases) {
        // The run edits the notes, so each case builds its own.
        Fresh();
        CArticWrkEvnt* c4 = Note(960, 60, 480);
        CArticWrkEvnt* e4 = Note(970, 64, 470);  // ends with the others
        CArticWrkEvnt* g4 = Note(960, 67, 480);
        CArticWrkEvnt* c5 = Note(965, 72, 475);
        // Both lists are out of pitch order on purpose; the expected values hold only if the
        // constructor sorts them.
        const Targets t = c.count == 3 ? List({g4, c4, e4}) : List({c5, g4, e4, c4});
        auto* stop = new CArticExpArrayStop(blk, 1, &t, static_cast<std::int8_t>(c.direction), 30, 60);
        EXPECT_EQ(Run(stop), 0) << c.direction << " x" << c.count;
        EXPECT_EQ(stop->GetWrkEvntList()->GetHead(), c4);  // kept sorted by key
        const Notes got = c.count == 3 ? Of({c4, e4, g4}) : Of({c4, e4, g4, c5});
        EXPECT_EQ(got, c.want) << c.direction << " x" << c.count;
    }
}

// The high note ends at 980, ten ticks before its late start of 990. Nothing of it would remain,
// so the gate is raised to 60.
TEST_F(ExpStop, LateNotesLastAtLeastTheAllowableTime)
{
    CArticWrkEvnt* low = Note(960, 60, 480);
    CArticWrkEvnt* mid = Note(960, 64, 480);
    CArticWrkEvnt* high = Note(960, 67, 20);  // ends before t + DirectionTime
    const Targets t = List({low, mid, high});
    EXPECT_EQ(Run(new CArticExpArrayStop(blk, 1, &t, 1, 30, 60)), 0);
    EXPECT_EQ(Of({high}), (Notes{{67, 990, 60}}));
}

TEST_F(ExpStop, OtherCountsChangeNothingAndDirectionZeroIsReported)
{
    // One count below and one above the supported sizes; both must succeed, keep each gate at 480
    // and leave no message.
    for (int count : {2, 5}) {
        Fresh();
        Targets t;
        for (int i = 0; i < count; ++i) t.AddTail(Note(960 + i, static_cast<std::uint8_t>(60 + i), 480));
        EXPECT_EQ(Run(new CArticExpArrayStop(blk, 1, &t, 1, 30, 60)), 0);
        for (CArticWrkEvnt* e : t) EXPECT_EQ(e->GetGateTime(), 480);
        EXPECT_EQ(CArticErr::GetMsgCount(), 0);
    }
    Fresh();
    CArticWrkEvnt* a = Note(960, 60, 480);
    const Targets t = List({a, Note(960, 64, 480), Note(960, 67, 480)});
    // Three valid targets, so Direction 0 is the only reason for the failure. The unchanged gate
    // shows that the refusal comes before any edit.
    EXPECT_EQ(Run(new CArticExpArrayStop(blk, 1, &t, 0, 30, 60)), 1);
    EXPECT_TRUE(Reported(qv::txt::kExpOpeCreMsg));
    EXPECT_TRUE(Reported(qv::txt::kExpOpeTitle));
    EXPECT_EQ(a->GetGateTime(), 480);
}

} // namespace
