// Fingering data and processing marks read and written from "#func" lines.
#include "search/CArticSrchFngr.h"

#include "testing/SrchTestKit.h"
#include "work/CArticFngrInfo.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using FngrSteps = srchtest::SrchStepFixture;

} // namespace

// Each row loads a set whose first step is the writer and whose next two steps read the record
// back, so the stored fields and the readers' outputs are checked against the same expected pair.
TEST_F(FngrSteps, WritersStoreTheLowByteOfTheTruncatedValue)
{
    CArticWrkEvnt* n = FngNote(0, 60, 3);
    struct Row {
        const char* line;
        int gen;  // afterwards; 3 before
        int pos;  // afterwards; -20 before
    };
    // 300 is 256 + 44 and leaves 44; 513 is 2 * 256 + 1 and leaves 1; 2.9 loses its fraction
    // first. -1 has the low byte 255, and the position then holds 255, not -1, because the byte is
    // unsigned when it is widened. The condition is compared with 0.0 untruncated, so -0.5 lets
    // the write through.
    const Row rows[] = {
        {"CArticSrchPutPos( _thisEvnt, 300)", 3, 44},
        {"CArticSrchPutPos( _thisEvnt, -1)", 3, 255},
        {"CArticSrchPutGen( _thisEvnt, 2.9)", 2, -20},
        {"CArticSrchPutGen( _thisEvnt, 513)", 1, -20},
        {"CArticSrchPutGenType( 0, _thisEvnt, 5)", 3, -20},
        {"CArticSrchPutGenType( -0.5, _thisEvnt, 5)", 5, -20},
        {"CArticSrchPutPosType( 0, _thisEvnt, 7)", 3, -20},
        {"CArticSrchPutPosType( 1, _thisEvnt, 7.5)", 3, 7},
    };
    int setNo = 0;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.line);
        // Every row uses the same note, so both fields go back to their start values; otherwise
        // the write of the row before would show up in this one.
        n->GetFngrInfo()->SetGen(3);
        n->GetFngrInfo()->SetPos(-20);
        CArticRulSet* set = Load(std::vector<std::string>{
            "#set:" + std::to_string(++setNo), std::string("#func1:") + r.line,
            "#func2:CArticSrchGetGen( _thisEvnt, &_val1)", "#func3:CArticSrchGetPos( _thisEvnt, &_val2)", "#prob:1"});
        Run(set, n);
        EXPECT_EQ(n->GetFngrInfo()->GetGen(), r.gen);
        EXPECT_EQ(n->GetFngrInfo()->GetPos(), r.pos);
        EXPECT_EQ(Val(set, 1), r.gen);
        EXPECT_EQ(Val(set, 2), r.pos);
        // The writer succeeds for the rows with condition 0 too: the fingering record exists, and
        // only the write is skipped.
        EXPECT_EQ(set->GetSrchEvnt(1)->Search(), 0);
    }
    EXPECT_TRUE(Reports().empty());
}

// The same set first gives 3 and 7 for a fingered note and then 0.0 for a note whose GetFngrInfo
// is null.
TEST_F(FngrSteps, ANoteWithoutFingeringReadsZeroAndTakesNoWrite)
{
    CArticWrkEvnt* fingered = FngNote(0, 60, 3);
    fingered->GetFngrInfo()->SetPos(7);
    CArticWrkEvnt* n = Note(480, 62);
    CArticRulSet* set = Load({"#set:1", "#func3:CArticSrchGetGen( _thisEvnt, &_val1)",
                              "#func4:CArticSrchGetPos( _thisEvnt, &_val2)", "#prob:1"});
    Run(set, fingered);
    EXPECT_EQ(Val(set, 1), 3.0);
    EXPECT_EQ(Val(set, 2), 7.0);
    Run(set, n);
    EXPECT_EQ(Val(set, 1), 0.0);
    EXPECT_EQ(Val(set, 2), 0.0);
    // The second run left n as the current note, so the readers run on it again. Their status 1 is
    // what tells a missing record from a stored 0.
    EXPECT_EQ(set->GetSrchEvnt(3)->Search(), 1);
    EXPECT_EQ(set->GetSrchEvnt(4)->Search(), 1);

    CArticRulSet* writers = Load({"#set:2", "#func5:CArticSrchPutGen( _thisEvnt, 2)",
                                  "#func6:CArticSrchPutGenType( 0, _thisEvnt, 2)",
                                  "#func7:CArticSrchPutPosType( 1, _thisEvnt, 2)", "#prob:1"});
    Run(writers, n);
    // The writers do not create a record for a note that has none.
    EXPECT_EQ(n->GetFngrInfo(), nullptr);
    // PutField looks for the record before it looks at the condition, which is why step 6 fails
    // like the other two.
    for (int no = 5; no <= 7; ++no) EXPECT_EQ(writers->GetSrchEvnt(no)->Search(), 1) << no;  // even with condition 0
    EXPECT_TRUE(Reports().empty());
}

// Only b carries marks, so reading from a through Next and from b directly must give the same 1.0,
// while a's own marks stay 0.0.
TEST_F(FngrSteps, MarksOfTheGraceAndWhiteningPassesReadBack)
{
    CArticWrkEvnt* a = FngNote(0, 60, 1);
    CArticWrkEvnt* b = FngNote(480, 62, 1);
    b->SetGraced(1);
    b->SetPbWhiten(1);
    CArticRulSet* set = Load({"#set:2", "#func1:CArticSrchGetGracedFlg( _thisEvnt, &_val1)",
                              "#func2:CArticSrchGetPbWhitenFlg( _thisEvnt, &_val2)",
                              "#func3:CArticSrchGetGracedFlg( _thisEvnt.Next, &_val3)",
                              "#func4:CArticSrchGetPbWhitenFlg( _thisEvnt.Next, &_val4)",
                              "#func5:CArticSrchGetGen( _thisEvnt.Pre, &_val5)", "#prob:1"});
    Run(set, a);
    EXPECT_EQ(Val(set, 1), 0.0);
    EXPECT_EQ(Val(set, 2), 0.0);
    EXPECT_EQ(Val(set, 3), 1.0);
    EXPECT_EQ(Val(set, 4), 1.0);
    EXPECT_EQ(Val(set, 5), 0.0);  // no earlier note
    Run(set, b);
    EXPECT_EQ(Val(set, 1), 1.0);
    EXPECT_EQ(Val(set, 2), 1.0);
    EXPECT_EQ(Val(set, 3), 0.0);  // no later note
    EXPECT_EQ(Val(set, 5), 1.0);
    // With b as the current note, Next gives no event and the step fails; the 0.0 in _val3 alone
    // would look like an unmarked note.
    EXPECT_EQ(set->GetSrchEvnt(3)->Search(), 1);
    // An event input that does not resolve must not count as an error of the current note, neither
    // for Pre on a nor for Next on b.
    EXPECT_EQ(Err(a, set), 0);
    EXPECT_EQ(Err(b, set), 0);
    EXPECT_TRUE(Reports().empty());
}

// A set that opens by reading the grace mark and breaking on it is tested ahead of its run: the
// notes it passes over are exactly those its whole run stops on, and the mark a run goes on
// with is the one the step writes.
TEST_F(FngrSteps, TheGraceMarkOfTheCurrentNoteIsProbedAheadOfTheRun)
{
    CArticWrkEvnt* plain = FngNote(0, 60, 1);
    CArticWrkEvnt* graced = FngNote(480, 62, 1);
    graced->SetGraced(1);
    // The break step stops a run when its value is 0. Here that is the mark itself, so plain notes
    // stop; in onPlain it is 1 - _val1, so graced notes stop.
    CArticRulSet* onGraced = Load({"#set:1", "#func1:CArticSrchGetGracedFlg( _thisEvnt, &_val1)",
                                   "#func2:CArticSrchBreak( _val1)", "#val2:_val1 + 5", "#prob:_val2"});
    CArticRulSet* onPlain = Load({"#set:2", "#func1:CArticSrchGetGracedFlg( _thisEvnt, &_val1)", "#val2:1 - _val1",
                                  "#func2:CArticSrchBreak( _val2)", "#prob:1"});
    // Another note's mark can be missing: no probe.
    CArticRulSet* onNext = Load({"#set:3", "#func1:CArticSrchGetGracedFlg( _thisEvnt.Next, &_val1)",
                                 "#func2:CArticSrchBreak( _val1)", "#prob:1"});
    // The count is 2 for both sets, although onPlain has a #val2 expression between the reader and
    // the break.
    EXPECT_EQ(onGraced->GetPreTest().StepCount(), 2);
    EXPECT_EQ(onPlain->GetPreTest().StepCount(), 2);
    EXPECT_EQ(onNext->GetPreTest().StepCount(), 0);
    struct Row {
        CArticRulSet* set;
        CArticWrkEvnt* note;
        bool over;
        double result;
    };
    // A graced note in onGraced goes on and gives 1 + 5 = 6; a plain note stops there with 0.0.
    const Row rows[] = {
        {onGraced, plain, true, 0.0},
        {onGraced, graced, false, 6.0},
        {onPlain, plain, false, 1.0},
        {onPlain, graced, true, 0.0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.set->GetSetNo());
        EXPECT_EQ(r.set->PassOver(r.note), r.over) << r.note->GetTime();
        // No row expects -1.0, so a run that left the result unwritten would be noticed.
        double prob = -1.0;
        ASSERT_EQ(r.set->RunNote(r.note, &prob), 0);
        EXPECT_EQ(prob, r.result);
        // The reader stands before the break, so _val1 holds the mark even when the run stops.
        EXPECT_EQ(Val(r.set, 1), static_cast<double>(r.note->GetGraced()));
    }
    EXPECT_TRUE(Reports().empty());
}
