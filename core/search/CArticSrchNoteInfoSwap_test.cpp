// Exchanges between note-info slots and a note's start, gate, key and velocity, on one note and
// on the shared event array.
#include "search/CArticSrchNoteInfoSwap.h"

#include "testing/SrchTestKit.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using SwapSteps = srchtest::SrchStepFixture;

// Gathers the measure position into one {measure, beat, tick} vector, so that whole positions can
// be compared and the measure read as element 0.
std::vector<std::uint32_t> Meas(const CArticWrkEvnt* e)
{
    std::uint32_t meas = 0, beat = 0, tick = 0;
    e->GetMeas(&meas, &beat, &tick);
    return {meas, beat, tick};
}

} // namespace

// Runs each single-note step once per row, with slot values inside and outside the property's
// range.
TEST_F(SwapSteps, EachExchangeClampsTheSlotValueAndKeepsTheOldPropertyInTheSlot)
{
    struct Row {
        const char* step;
        std::int32_t slot;
        std::int64_t property;  // afterwards
        std::int32_t kept;      // in the slot afterwards
    };
    // The note starts with time 480, key 60, gate 240 and velocity 100, so kept is one of these.
    // In the first row the slot holds 200: the key is held to 127 and the slot receives 60.
    const Row rows[] = {
        {"CArticSrchNoteInfoSwapKey", 200, 127, 60},
        {"CArticSrchNoteInfoSwapKey", -3, 0, 60},
        {"CArticSrchNoteInfoSwapVelo", 64, 64, 100},
        {"CArticSrchNoteInfoSwapVelo", 128, 127, 100},
        {"CArticSrchNoteInfoSwapDur", 120, 120, 240},
        {"CArticSrchNoteInfoSwapDur", -5, 0, 240},
        {"CArticSrchNoteInfoSwapOnTime", 960, 960, 480},
        {"CArticSrchNoteInfoSwapOnTime", -1, 0, 480},
    };
    // Reads back the property the step trades; a name that matches none of the three tests is the
    // start exchange, read as the time.
    const auto property = [](const std::string& step, const CArticWrkEvnt* e) -> std::int64_t {
        if (step == "CArticSrchNoteInfoSwapKey") return e->GetPost1();
        if (step == "CArticSrchNoteInfoSwapVelo") return e->GetPost2();
        if (step == "CArticSrchNoteInfoSwapDur") return e->GetGateTime();
        return e->GetTime();
    };
    int setNo = 0;
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.step) + " " + std::to_string(r.slot));
        // A new note for each row, so no row starts from what an earlier exchange left behind.
        CArticWrkEvnt* n = Note(480, 60, 240, 100, model.AddBlk(trk1));
        n->SetNoteInfo(3, r.slot);
        // The slot argument 3.5 is truncated and must reach slot 3, the one filled above.
        CArticRulSet* set = Load(std::vector<std::string>{
            "#set:" + std::to_string(++setNo), std::string("#func1:") + r.step + "( _thisEvnt, 3.5, &_val1)", "#prob:1"});
        Run(set, n);
        EXPECT_EQ(Val(set, 1), 1.0);
        EXPECT_EQ(property(r.step, n), r.property);
        EXPECT_EQ(n->GetNoteInfo(3), r.kept);
    }
    // Clamping a value is not an error: even the out-of-range rows leave no report.
    EXPECT_TRUE(Reports().empty());
}

TEST_F(SwapSteps, StartExchangeTwiceRestoresTheStartAndItsMeasurePosition)
{
    // The first run gives time 487 and slot 2040, the second trades them back. Neither number is
    // clamped, so nothing is lost on the way and the restored position can be compared exactly.
    CArticWrkEvnt* n = Note(1920 + 120, 60);  // measure 2, beat 1, tick 120
    n->SetNoteInfo(0, 480 + 7);
    const std::vector<std::uint32_t> before = Meas(n);
    CArticRulSet* set = Load({"#set:1", "#func1:CArticSrchNoteInfoSwapOnTime( _thisEvnt, 0, &_val1)", "#prob:1"});
    Run(set, n);
    EXPECT_EQ(Val(set, 1), 1.0);
    EXPECT_EQ(n->GetTime(), 487);
    EXPECT_EQ(n->GetNoteInfo(0), 2040);
    EXPECT_NE(Meas(n), before);
    // Tick 487 falls in the measure before the one that holds tick 2040, which shows that the
    // position was recomputed along with the time.
    EXPECT_EQ(Meas(n)[0], before[0] - 1);
    Run(set, n);
    EXPECT_EQ(n->GetTime(), 2040);
    EXPECT_EQ(n->GetNoteInfo(0), 487);
    EXPECT_EQ(Meas(n), before);
}

TEST_F(SwapSteps, OnlyTheStartExchangeTakesAnEventThatIsNoNote)
{
    CArticWrkEvnt* n = Note(0, 60);
    CArticWrkEvnt* cc = model.Cc(blk1, 100, 1, 50);
    // Slot 2 feeds the start exchange and slot 1 the key exchange, so each step's effect can be
    // checked apart from the other's.
    cc->SetNoteInfo(2, 300);
    cc->SetNoteInfo(1, 30);
    CArticRulSet* set = Load({"#set:1", "#evnt1:_thisEvnt", "#func1:CArticSrchNoteInfoSwapKey( _evnt1, 1, &_val1)",
                              "#func2:CArticSrchNoteInfoSwapOnTime( _evnt1, 2, &_val2)", "#prob:1"});
    // Bind _evnt1 to the controller by hand: variables designate any event.
    ASSERT_EQ(set->SetWrkEvnt(n), 0);
    set->GetDataEvnt(1)->SetEvnt(cc, 0);
    // The search succeeds although step 1 fails, and step 2 still runs after it.
    ASSERT_EQ(set->Search(), 0);
    EXPECT_EQ(Val(set, 1), 0.0);
    EXPECT_EQ(cc->GetPost1(), 1);
    EXPECT_EQ(cc->GetNoteInfo(1), 30);
    EXPECT_EQ(Val(set, 2), 1.0);
    EXPECT_EQ(cc->GetTime(), 300);
    EXPECT_EQ(cc->GetNoteInfo(2), 100);
}

TEST_F(SwapSteps, AMissingEventOrAnInvalidSlotChangesNothingAndWritesZero)
{
    CArticWrkEvnt* n = Note(0, 60);
    // Slot 9 is valid and 72 differs from key 60, so steps 3 and 4 can fail only for the missing
    // neighbour, and a wrong exchange would show in the key or the slot.
    n->SetNoteInfo(9, 72);
    CArticRulSet* set = Load({"#set:4", "#func1:CArticSrchNoteInfoSwapKey( _thisEvnt, 10, &_val1)",
                              "#func2:CArticSrchNoteInfoSwapKey( _thisEvnt, -1, &_val2)",
                              "#func3:CArticSrchNoteInfoSwapKey( _thisEvnt.Next, 9, &_val3)",
                              "#func4:CArticSrchNoteInfoSwapOnTime( _thisEvnt.Pre, 9, &_val4)", "#prob:1"});
    Run(set, n);
    for (int v = 1; v <= 4; ++v) EXPECT_EQ(Val(set, v), 0.0) << v;
    EXPECT_EQ(n->GetPost1(), 60);
    EXPECT_EQ(n->GetTime(), 0);
    EXPECT_EQ(n->GetNoteInfo(9), 72);
    EXPECT_EQ(Err(n, set), 0);
    EXPECT_TRUE(Reports().empty());
}

TEST_F(SwapSteps, ArrayExchangeActsOnEveryNoteOfTheSharedArray)
{
    CArticWrkEvnt* a = Note(0, 60);
    CArticWrkEvnt* b = Note(480, 62);
    CArticWrkEvnt* c = Note(960, 64);
    a->SetNoteInfo(5, 70);
    b->SetNoteInfo(5, 200);
    c->SetNoteInfo(5, 90);
    struct Row {
        const char* kind;
        double done;
        std::vector<int> keys;  // of a, b, c afterwards
    };
    // The rows share their notes, so changes carry over. Kind 2.5 acts as 2: a trades key 60 for
    // 70, and b's 200 is held to 127. The next row, kind 3, must leave those keys alone.
    const Row rows[] = {
        {"4", 0.0, {60, 62, 64}},
        {"-1", 0.0, {60, 62, 64}},
        {"2.5", 1.0, {70, 127, 64}},  // c is not in the array
        {"3", 1.0, {70, 127, 64}},
    };
    int setNo = 0;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.kind);
        // The array is filled anew for each row; its gap at index 1 makes the step pass over an
        // empty element to reach b.
        rul.ClearRulDataEvntArray();
        rul.SetRulDataEvnt(0, a);
        rul.SetRulDataEvnt(2, b);  // index 1 empty
        CArticRulSet* set = Load(std::vector<std::string>{
            "#set:" + std::to_string(++setNo),
            std::string("#func1:CArticSrchSwapArrayEvntNoteInfo( ") + r.kind + ", 5, &_val1)", "#prob:1"});
        // The current note is c, which the array leaves out: its key stays 64 because the step
        // works on the array and not on the current note.
        Run(set, c);
        EXPECT_EQ(Val(set, 1), r.done);
        EXPECT_EQ((std::vector<int>{a->GetPost1(), b->GetPost1(), c->GetPost1()}), r.keys);
    }
    EXPECT_EQ(a->GetPost2(), 60);  // kind 3 traded the velocities with the keys left in slot 5
    EXPECT_EQ(a->GetNoteInfo(5), 100);

    rul.ClearRulDataEvntArray();
    CArticRulSet* none = Load({"#set:9", "#func1:CArticSrchSwapArrayEvntNoteInfo( 4, 5, &_val1)",
                               "#func2:CArticSrchSwapArrayEvntNoteInfo( 0, 10, &_val2)", "#prob:1"});
    Run(none, c);
    EXPECT_EQ(Val(none, 1), 1.0);  // no note-on: nothing failed
    EXPECT_EQ(Val(none, 2), 0.0);  // invalid slot
    EXPECT_TRUE(Reports().empty());
}
