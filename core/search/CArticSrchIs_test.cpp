// Existence and neighbour tests run from "#func" lines on hand-built notes.
#include "search/CArticSrchIs.h"

#include "testing/SrchTestKit.h"

#include <gtest/gtest.h>

namespace {

using IsSteps = srchtest::SrchStepFixture;

} // namespace

TEST_F(IsSteps, IsEvntOfAMissingNeighbourWritesZeroAndLeavesTheMarkAsItWas)
{
    CArticWrkEvnt* a = FngNote(0, 60, 1);
    FngNote(480, 62, 2);
    CArticWrkEvnt* c = FngNote(960, 64, 1);
    CArticRulSet* set = Load({"#set:3", "#evnt5:_thisEvnt.WrkPre", "#func1:CArticSrchIsEvnt( _thisEvnt.Next, &_val1)",
                              "#func2:CArticSrchIsEvnt( _evnt5, &_val2)", "#prob:1"});

    Run(set, a);
    EXPECT_EQ(Val(set, 1), 1.0);  // c, on the same string
    EXPECT_EQ(Val(set, 2), 0.0);  // a is the first note
    EXPECT_EQ(Err(a, set), 0);

    Run(set, c);
    EXPECT_EQ(Val(set, 1), 0.0);  // last note of string 1
    EXPECT_EQ(Val(set, 2), 1.0);
    EXPECT_EQ(Err(c, set), 0);

    c->SetErr(3, 1);  // a mark already there stays
    Run(set, c);
    EXPECT_EQ(Val(set, 1), 0.0);
    EXPECT_EQ(Err(c, set), 1);
    EXPECT_TRUE(Reports().empty());
}

TEST_F(IsSteps, BlockNeighboursFollowTheStringAndNotesWithoutFingeringShareString0)
{
    // Track 1's block: strings 1, 2, 2. Track 2's block: no fingering at all.
    CArticWrkEvnt* a = FngNote(0, 60, 1);
    CArticWrkEvnt* b = FngNote(480, 62, 2);
    CArticWrkEvnt* c = FngNote(960, 64, 2);
    CArticWrkEvnt* d = Note(0, 60, 240, 100, blk2);
    CArticWrkEvnt* e = Note(480, 62, 240, 100, blk2);
    CArticRulSet* set = Load({"#set:1", "#func1:CArticSrchIsNext( _thisEvnt, &_val1)",
                              "#func2:CArticSrchIsPre( _thisEvnt, &_val2)", "#prob:1"});
    struct Row {
        CArticWrkEvnt* note;
        double next;
        double pre;
    };
    const Row rows[] = {
        {a, 0.0, 0.0},  // later notes of the block lie on string 2 only
        {b, 1.0, 0.0},
        {c, 0.0, 1.0},
        {d, 1.0, 0.0},  // any later note of the block qualifies
        {e, 0.0, 1.0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.note->GetTime());
        Run(set, r.note);
        EXPECT_EQ(Val(set, 1), r.next);
        EXPECT_EQ(Val(set, 2), r.pre);
    }
}

TEST_F(IsSteps, WorkNeighboursCrossTracksButSkipDeselectedOnes)
{
    CArticWrkEvnt* a = Note(0, 60);
    CArticWrkEvnt* hidden = Note(480, 62, 240, 100, blk2);  // track 2 is deselected
    CArticRulSet* set = Load({"#set:1", "#func1:CArticSrchIsWrkNext( _thisEvnt, &_val1)",
                              "#func2:CArticSrchIsWrkPre( _thisEvnt, &_val2)", "#prob:1"});
    Run(set, a);
    EXPECT_EQ(Val(set, 1), 0.0);
    EXPECT_EQ(Val(set, 2), 0.0);
    Run(set, hidden);
    EXPECT_EQ(Val(set, 2), 1.0);  // from a deselected note, a is still the previous one

    CArticWrkTrk* trk3 = model.AddTrk(3, 1);
    CArticWrkEvnt* later = Note(960, 64, 240, 100, qvtest::WrkModelBuilder::Blk(trk3));
    Run(set, a);
    EXPECT_EQ(Val(set, 1), 1.0);
    Run(set, later);
    EXPECT_EQ(Val(set, 1), 0.0);
    EXPECT_EQ(Val(set, 2), 1.0);
}

TEST_F(IsSteps, SameEvntComparesIdentityAndResolvesBothInputs)
{
    CArticWrkEvnt* a = Note(0, 60);
    Note(0, 60, 240, 100, blk2);  // equal time, key and velocity, another event
    CArticRulSet* set = Load({"#set:2", "#evnt1:_thisEvnt.AllNext", "#evnt2:_thisEvnt", "#evnt3:_thisEvnt.Pre",
                              "#func1:CArticSrchIsSameEvnt( _evnt1, _thisEvnt, &_val1)",
                              "#func2:CArticSrchIsSameEvnt( _evnt2, _thisEvnt, &_val2)",
                              "#func3:CArticSrchIsSameEvnt( _evnt3, _thisEvnt, &_val3)",
                              "#func4:CArticSrchIsSameEvnt( _evnt3, _thisEvnt.Next, &_val4)", "#prob:1"});
    Run(set, a);
    EXPECT_EQ(Val(set, 1), 0.0);
    EXPECT_EQ(Val(set, 2), 1.0);
    EXPECT_EQ(Val(set, 3), 0.0);
    EXPECT_EQ(Val(set, 4), 0.0);  // two missing events are not the same event
    EXPECT_EQ(Err(a, set), 0);    // neither missing input left its mark
    EXPECT_TRUE(Reports().empty());
}
