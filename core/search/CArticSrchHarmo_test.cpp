// Harmony and non-chord tests run from "#func" lines.
#include "search/CArticSrchHarmo.h"

#include "testing/SrchTestKit.h"

#include <gtest/gtest.h>

namespace {

// Adds a third part track, selected.
class HarmoSteps : public srchtest::SrchStepFixture {
protected:
    CArticWrkBlk* blk3 = qvtest::WrkModelBuilder::Blk(model.AddTrk(3, 1));
};

} // namespace

TEST_F(HarmoSteps, IsChordNeedsMoreOverlapThanTheTolerance)
{
    CArticWrkEvnt* a = Note(0, 60, 480);
    CArticWrkEvnt* b = Note(480, 62, 480);  // starts where a ends
    CArticWrkEvnt* c = Note(240, 64, 480, 100, blk3);
    CArticRulSet* set = Load({"#set:1", "#evnt1:_thisEvnt.Next", "#func1:CArticSrchIsChord( _thisEvnt, _evnt1, 0, &_val1)",
                              "#func2:CArticSrchIsChord( _thisEvnt, _evnt1, -30, &_val2)", "#prob:1"});
    Run(set, a);
    EXPECT_EQ(Evnt(set, 1), b);
    EXPECT_EQ(Val(set, 1), 0.0);
    EXPECT_EQ(Val(set, 2), 0.0);

    CArticRulSet* across = Load({"#set:2", "#evnt1:_thisEvnt.WrkNext",
                                 "#func1:CArticSrchIsChord( _evnt1, _thisEvnt, 239, &_val1)",
                                 "#func2:CArticSrchIsChord( _thisEvnt, _evnt1, 240, &_val2)", "#prob:1"});
    Run(across, b);  // b's next note by number is c: 240-720 against 480-960 overlaps by 240
    EXPECT_EQ(Evnt(across, 1), c);
    EXPECT_EQ(Val(across, 1), 1.0);
    EXPECT_EQ(Val(across, 2), 0.0);
}

TEST_F(HarmoSteps, WorkPreAndNextLookAtOtherSelectedTracks)
{
    CArticWrkEvnt* before = Note(0, 50, 541, 100, blk3);  // sounds 61 ticks into e
    CArticWrkEvnt* e = Note(480, 60, 480);
    CArticWrkEvnt* after = Note(700, 70, 300, 100, blk3);
    CArticRulSet* set = Load({"#set:1", "#func1:CArticSrchHarmoWrkPre( _thisEvnt, 60, &_val1)",
                              "#func2:CArticSrchHarmoWrkNext( _thisEvnt, 60, &_val2)", "#prob:1"});
    Run(set, e);
    EXPECT_EQ(Val(set, 1), 1.0);
    EXPECT_EQ(Val(set, 2), 1.0);  // 700-960 inside e: 260 ticks
    before->SetGateTime(540);
    Run(set, e);
    EXPECT_EQ(Val(set, 1), 0.0);

    // On a note 0-480: later notes 300-600 (1.0), 440-600 (40 ticks, 0.0), after its end (0.0).
    before->SetGateTime(480);
    CArticRulSet* next = Load({"#set:2", "#func1:CArticSrchHarmoWrkNext( _thisEvnt, 60, &_val1)", "#prob:1"});
    struct Row {
        std::int64_t start;
        double expect;
    };
    for (const Row& r : {Row{300, 1.0}, Row{440, 0.0}, Row{481, 0.0}}) {
        SCOPED_TRACE(r.start);
        after->SetTime(r.start, 1);
        after->SetGateTime(600 - r.start);
        Run(next, before);
        EXPECT_EQ(Val(next, 1), r.expect);
    }
    EXPECT_TRUE(Reports().empty());
}

TEST_F(HarmoSteps, BlockAndWorkFormsDifferBelowOneTick)
{
    CArticWrkEvnt* e = Note(0, 60, 480);
    Note(479, 62, 100);  // one tick inside e
    Note(479, 64, 100, 100, blk3);
    CArticRulSet* set = Load({"#set:1", "#func1:CArticSrchHarmoNext( _thisEvnt, 0.5, &_val1)",
                              "#func2:CArticSrchHarmoWrkNext( _thisEvnt, 0.5, &_val2)",
                              "#func3:CArticSrchHarmoWrkNext( _thisEvnt, 1.5, &_val3)",
                              "#func4:CArticSrchHarmoNext( _thisEvnt, 0, &_val4)",
                              "#func5:CArticSrchHarmoPre( _thisEvnt, 0.5, &_val5)", "#prob:1"});
    Run(set, e);
    EXPECT_EQ(Val(set, 1), 1.0);
    EXPECT_EQ(Val(set, 2), 0.0);  // the work walk finds nothing for 0 ticks
    EXPECT_EQ(Val(set, 3), 0.0);  // 1 tick is not more than 1
    EXPECT_EQ(Val(set, 4), 0.0);  // a tolerance of 0 is refused without a report
    EXPECT_EQ(Val(set, 5), 0.0);
    EXPECT_TRUE(Reports().empty());
}

TEST_F(HarmoSteps, NonChordFindsTheFirstNoteAfterTheChordLimit)
{
    CArticWrkEvnt* e = Note(0, 60, 480);
    CArticWrkEvnt* inside = Note(240, 62, 480);
    CArticWrkEvnt* after = Note(600, 64, 100);
    CArticWrkEvnt* other = Note(500, 40, 100, 100, blk3);
    CArticRulSet* set = Load({"#set:1", "#func1:CArticSrchNonChord( _thisEvnt, 1000, &_evnt1)",
                              "#func2:CArticSrchNonChord( _thisEvnt, 0, &_evnt2)",
                              "#func3:CArticSrchWrkNonChord( _thisEvnt, 0, &_evnt3)",
                              "#func4:CArticSrchIsEvnt( _evnt2, &_val4)", "#prob:1"});
    Run(set, e);
    EXPECT_EQ(Evnt(set, 1), inside);  // the limit is the note's start
    EXPECT_EQ(Evnt(set, 2), after);
    EXPECT_EQ(Evnt(set, 3), after);  // after has the lower number
    EXPECT_EQ(Val(set, 4), 1.0);

    Run(set, after);  // nothing follows in the block
    EXPECT_EQ(Evnt(set, 2), nullptr);
    EXPECT_EQ(Val(set, 4), 0.0);
    EXPECT_EQ(Err(after, set), 0);
    Run(set, other);  // by number, nothing starts after 600
    EXPECT_EQ(Evnt(set, 3), nullptr);
    EXPECT_TRUE(Reports().empty());
}
