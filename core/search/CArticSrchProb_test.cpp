// Rule-result lookups run from "#func" lines: which neighbour a rule set fired on.
#include "search/CArticSrchProb.h"

#include "testing/SrchTestKit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using ProbSteps = srchtest::SrchStepFixture;

} // namespace

TEST_F(ProbSteps, BlockLookupsKeepToTheStringAndWorkLookupsDoNot)
{
    CArticWrkEvnt* a = FngNote(0, 60, 1);
    CArticWrkEvnt* b = FngNote(480, 62, 2);
    CArticWrkEvnt* c = FngNote(960, 64, 2);
    CArticWrkEvnt* d = FngNote(1440, 65, 1);
    CArticWrkEvnt* hidden = FngNote(1600, 66, 1, 240, 100, blk2);  // deselected track
    a->SetProb(4, 1.0);
    c->SetProb(4, 0.0);  // exactly 0 never counts
    d->SetProb(4, 0.25);
    hidden->SetProb(4, 1.0);
    CArticRulSet* set = Load({"#set:1", "#func1:CArticSrchProbPre( 4, &_evnt1, &_val1)",
                              "#func2:CArticSrchProbWrkPre( 4.7, &_evnt2, &_val2)",
                              "#func3:CArticSrchProbNext( 4, &_evnt3, &_val3)",
                              "#func4:CArticSrchProbWrkNext( 4, &_evnt4, &_val4)", "#prob:1"});
    struct Row {
        CArticWrkEvnt* note;
        CArticWrkEvnt* pre;
        CArticWrkEvnt* wrkPre;
        CArticWrkEvnt* next;
        CArticWrkEvnt* wrkNext;
    };
    const Row rows[] = {
        {a, nullptr, nullptr, d, d},  // the first note of the block finds nothing before it
        {b, nullptr, a, nullptr, d},  // a and d fired on another string
        {d, a, a, nullptr, nullptr},  // the later fired note lies in a deselected track
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.note->GetTime());
        Run(set, r.note);
        EXPECT_EQ(Evnt(set, 1), r.pre);
        EXPECT_EQ(Val(set, 1), r.pre ? 1.0 : 0.0);
        EXPECT_EQ(Evnt(set, 2), r.wrkPre);
        EXPECT_EQ(Val(set, 2), r.wrkPre ? 1.0 : 0.0);
        EXPECT_EQ(Evnt(set, 3), r.next);
        EXPECT_EQ(Val(set, 3), r.next ? 1.0 : 0.0);
        EXPECT_EQ(Evnt(set, 4), r.wrkNext);
        EXPECT_EQ(Val(set, 4), r.wrkNext ? 1.0 : 0.0);
        EXPECT_EQ(Err(r.note, set), 0);
    }
    EXPECT_TRUE(Reports().empty());
}

TEST_F(ProbSteps, LookupsFromAGivenEventAndTheirFailures)
{
    CArticWrkEvnt* a = Note(0, 60);
    CArticWrkEvnt* b = Note(480, 62);
    CArticWrkEvnt* c = Note(960, 64);
    a->SetProb(2, 1.0);
    c->SetProb(2, 1.0);
    CArticRulSet* set = Load({"#set:5", "#evnt9:_thisEvnt.Next", "#func1:CArticSrchProbPre2( 2, _evnt9, &_evnt1, &_val1)",
                              "#func2:CArticSrchProbWrkNext2( 2, _evnt9, &_evnt2, &_val2)",
                              "#func3:CArticSrchProbPre( -1, &_evnt3, &_val3)", "#prob:1"});
    Run(set, a);
    EXPECT_EQ(Evnt(set, 1), a);  // from b back to a
    EXPECT_EQ(Val(set, 1), 1.0);
    EXPECT_EQ(Evnt(set, 2), c);
    EXPECT_EQ(Val(set, 3), 0.0);  // a negative set fails silently
    EXPECT_EQ(Evnt(set, 3), nullptr);
    EXPECT_EQ(Err(a, set), 0);

    // On the last note the start event is missing: unbound outputs, the mark stays raised.
    Run(set, c);
    EXPECT_EQ(Evnt(set, 1), nullptr);
    EXPECT_EQ(Val(set, 1), 0.0);
    EXPECT_EQ(Evnt(set, 2), nullptr);
    EXPECT_EQ(Val(set, 2), 0.0);
    EXPECT_EQ(Err(c, set), 1);
    EXPECT_EQ(Err(b, set), 0);
    EXPECT_TRUE(Reports().empty());
}
