// On/off-time comparisons and the time-range bits run from "#func" lines.
#include "search/CArticSrchOnTime.h"

#include "testing/SrchTestKit.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using TimeSteps = srchtest::SrchStepFixture;

} // namespace

// Both ends of a window count: starts 950 and 970 lie exactly 10 from 960 and match, while 949 and
// 971 miss by one tick. A tolerance of -10 works like 10, so around 5 it accepts 0 and 15 but not
// 16. A note compared with its own time is neither less nor more.
TEST_F(TimeSteps, NumericTimesWindowsAndStrictComparisons)
{
    CArticRulSet* set = Load({"#set:1", "#func1:CArticSrchOnTimeCmp( _thisEvnt, 960, 10, &_val1)",
                              "#func2:CArticSrchOnTimeCmp( _thisEvnt, 5, -10, &_val2)",
                              "#func3:CArticSrchOnTimeLess( _thisEvnt, _thisEvnt.Time, &_val3)",
                              "#func4:CArticSrchOnTimeMore( _thisEvnt, _thisEvnt.Time, &_val4)",
                              "#func5:CArticSrchOnTimeLess( _thisEvnt, -5, &_val5)",
                              "#func6:CArticSrchOnTimeCmp( _thisEvnt, -5, 10, &_val6)", "#prob:1"});
    struct Row {
        std::int64_t start;
        double cmp960;
        double cmp5;
    };
    const Row rows[] = {{0, 0, 1}, {15, 0, 1}, {16, 0, 0}, {949, 0, 0}, {950, 1, 0}, {970, 1, 0}, {971, 0, 0}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.start);
        CArticWrkEvnt* note = Note(r.start, 60);
        Run(set, note);
        EXPECT_EQ(Val(set, 1), r.cmp960);
        EXPECT_EQ(Val(set, 2), r.cmp5);
        EXPECT_EQ(Val(set, 3), 0.0);
        EXPECT_EQ(Val(set, 4), 0.0);
        EXPECT_EQ(Val(set, 5), 1.0);  // -5 acts as 2^32 - 5
        // Taken as signed, -5 would be 5 ticks from start 0 and match within 10, so the first row
        // would expect 1.
        EXPECT_EQ(Val(set, 6), 0.0);
    }
    EXPECT_TRUE(Reports().empty());
}

// The off time is 480 + 480 = 960. The strict comparisons hold for 959 and 961 but not for 960
// itself, and 950 is reached with a tolerance of 10 but not 9.
TEST_F(TimeSteps, OffTimeIsStartPlusGate)
{
    CArticWrkEvnt* note = Note(480, 60, 480);
    CArticRulSet* set = Load({"#set:1", "#func1:CArticSrchOffTimeMore( _thisEvnt, 959, &_val1)",
                              "#func2:CArticSrchOffTimeMore( _thisEvnt, 960, &_val2)",
                              "#func3:CArticSrchOffTimeLess( _thisEvnt, 961, &_val3)",
                              "#func4:CArticSrchOffTimeCmp( _thisEvnt, 950, 10, &_val4)",
                              "#func5:CArticSrchOffTimeCmp( _thisEvnt, 950, 9, &_val5)", "#prob:1"});
    Run(set, note);
    EXPECT_EQ(Val(set, 1), 1.0);
    EXPECT_EQ(Val(set, 2), 0.0);
    EXPECT_EQ(Val(set, 3), 1.0);
    EXPECT_EQ(Val(set, 4), 1.0);
    EXPECT_EQ(Val(set, 5), 0.0);
}

TEST_F(TimeSteps, MeasurePositionTextsGoThroughTheMeter)
{
    CArticWrkEvnt* at = Note(1920, 60);
    CArticWrkEvnt* before = Note(1919, 60);
    // The text stands for tick 1920 here; with tolerance 0 only a note exactly there matches.
    CArticRulSet* set = Load({"#set:1", "#str1:2/1/0", "#func1:CArticSrchOnTimeCmp( _thisEvnt, _str1, 0, &_val1)",
                              "#func2:CArticSrchOnTimeLess( _thisEvnt, _str1, &_val2)", "#prob:1"});
    Run(set, at);
    EXPECT_EQ(Val(set, 1), 1.0);
    EXPECT_EQ(Val(set, 2), 0.0);
    Run(set, before);
    EXPECT_EQ(Val(set, 1), 0.0);
    EXPECT_EQ(Val(set, 2), 1.0);

    // A text that does not parse ends the step and leaves the outputs as they were.
    const qv::ByteString bad = "2/x/0";
    set->GetDataStr(1)->SetData(&bad);
    // A computed result would be 1 and 0 again, so finding the 0 and 1 of the run before shows
    // that nothing was written.
    Run(set, at);
    EXPECT_EQ(Val(set, 1), 0.0);
    EXPECT_EQ(Val(set, 2), 1.0);
    EXPECT_TRUE(Reports().empty());
}

TEST_F(TimeSteps, UnreadableInputsWriteZero)
{
    CArticWrkEvnt* note = Note(0, 60);
    // The single note has no next one, so _evnt5 stays unresolved. As the note starts at 0 and the
    // tolerance is 0, a failed time treated as tick 0 would wrongly give 1 in the second output.
    CArticRulSet* set = Load({"#set:2", "#evnt5:_thisEvnt.Next", "#func1:CArticSrchOnTimeMore( _evnt5, 0, &_val1)",
                              "#func2:CArticSrchOnTimeCmp( _thisEvnt, _evnt5.Time, 0, &_val2)", "#prob:1"});
    Run(set, note);
    EXPECT_EQ(Val(set, 1), 0.0);
    EXPECT_EQ(Val(set, 2), 0.0);
}

TEST_F(TimeSteps, WrkTimeBitsOfTheSelectedNotesInARange)
{
    CArticWrkEvnt* note = Note(0, 60, 960);
    // Counted, its start at 0 and end at 100 would turn the first row's 1 into 3.
    Note(0, 40, 100, 100, blk2);  // deselected: never counted
    CArticRulSet* set = Load({"#set:1", "#func1:CArticSrchWrkTime( 0, 480, &_val1)",
                              "#func2:CArticSrchWrkTime( 480, 720, &_val2)", "#func3:CArticSrchWrkTime( -1, 720, &_val3)",
                              "#func4:CArticSrchWrkTime( 720, 720, &_val4)", "#prob:1"});
    struct Row {
        std::int64_t start;
        std::int64_t gate;
        double first;
        double second;
    };
    // The bits are 1 for a start in the range, 2 for an end in it and 4 for a note held across all
    // of it. A note from 240 to 360 gives 1 + 2 = 3 for 0 to 480. A negative start or an empty
    // range gives 0, even while the note sounds at 720.
    const Row rows[] = {{0, 960, 1, 4}, {240, 120, 3, 0}, {100, 900, 1, 4}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.start);
        note->SetTime(r.start, 1);
        note->SetGateTime(r.gate);
        Run(set, note);
        EXPECT_EQ(Val(set, 1), r.first);
        EXPECT_EQ(Val(set, 2), r.second);
        EXPECT_EQ(Val(set, 3), 0.0);
        EXPECT_EQ(Val(set, 4), 0.0);
    }
    EXPECT_TRUE(Reports().empty());
}
