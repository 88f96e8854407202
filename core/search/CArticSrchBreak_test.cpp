/*
 * Checks the break step at two levels: called directly on a hand-built set, where the flag is
 * inspected, and loaded from text lines and run by the set over notes, where the result counts as
 * well. The loaded tests share the message store of CArticErr, so the fixture clears it before
 * each test and deletes it afterwards.
 */
#include "search/CArticSrchBreak.h"

#include "rules/CArticRul.h"
#include "rules/CArticRulDataVal.h"
#include "rules/CArticRulElm.h"
#include "rules/CArticRulSet.h"
#include "testing/RulTestKit.h"
#include "work/CArticErr.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>

using namespace rultest;

TEST(CArticSrchBreak, StopsTheSetOnlyForExactlyZero)
{
    CArticRulSet set;
    ASSERT_EQ(set.NewRulData(CArticRulDataTables::kVal, 1), 1);
    CArticRulDataVal* val = set.GetDataVal(1);
    std::unique_ptr<CArticRulElm> arg(Ref(val));
    CArticSrchBreak step(&set, 2, arg.get());
    EXPECT_EQ(step.GetInNum(), 1);
    EXPECT_EQ(step.GetOutNum(), 0);

    struct Case {
        double value;
        int brk;
    };
    // 0.0001 shows that the input is not truncated before the comparison.
    for (const Case& c : {Case{0.0, 1}, Case{-0.0, 1}, Case{0.0001, 0}, Case{-1.0, 0}}) {
        SCOPED_TRACE(c.value);
        // The step never lowers the flag, so each case has to start from 0.
        set.SetBreak(0);
        val->SetData(c.value);
        EXPECT_EQ(step.Search(), 0);
        EXPECT_EQ(set.GetBreak(), c.brk);
    }
}

TEST(CArticSrchBreak, AnUnreadableInputIsReportedAndDoesNotStop)
{
    CArticRulSet set;
    std::unique_ptr<CArticRulElm> arg(Text("\"x\""));
    CArticSrchBreak step(&set, 2, arg.get());
    EXPECT_EQ(step.Search(), 1);
    EXPECT_EQ(set.GetBreak(), 0);
    EXPECT_EQ(set.GetErrInfo(), "\"x\"");

    // A copy takes the input's contents.
    std::unique_ptr<CArticRulElm> zero(Num(0.0));
    CArticSrchBreak other(&set, 3, zero.get());
    // The assignment brings over the input but not the step number: step was built as 2 and other
    // as 3, and it still answers 2 below.
    step = other;
    EXPECT_EQ(step.Search(), 0);
    EXPECT_EQ(set.GetBreak(), 1);
    EXPECT_EQ(step.GetEvntNo(), 2u);
}

namespace {

struct LoadedSet : ::testing::Test {
    Model m;
    CArticRul rul{&m.wrk, nullptr};

    void SetUp() override
    {
        CArticErr::Clear();
        CArticErr::DispErrDlg(0);
    }
    void TearDown() override { CArticErr::Delete(); }

    CArticRulSet* Load(std::initializer_list<const char*> lines) { return AddLoadedSet(rul, &m.wrk, lines); }
};

} // namespace

// Key 60 makes the value 0, so the first step ends the run and the second never reads the note.
// Key 50 gives -10 and passes on to the second step, which stops on the 0. Key 70 gives 10, its
// string reads 2, and the set's result is 1.0.
TEST_F(LoadedSet, ABreakStepEndsTheRunAndTheResultReadsZero)
{
    CArticWrkEvnt* sixty = m.Note(1, 0, 60);
    CArticWrkEvnt* bare = m.Note(2, 480, 50);  // no fingering: its string reads 0 and is reported
    CArticWrkEvnt* fingered = m.Note(3, 960, 70, 2);
    CArticRulSet* set = Load({"#set:3", "#val1:_thisEvnt.Key - 60", "#func1:CArticSrchBreak( _val1 )",
                              "#func2:CArticSrchBreak(_thisEvnt.Gen)", "#prob:1.00"});
    struct Case {
        CArticWrkEvnt* note;
        int brk;
        double result;
        int err;  // the second step ran and could not read the note's string
    };
    for (const Case& c : {Case{sixty, 1, 0.0, 0}, Case{bare, 1, 0.0, 1}, Case{fingered, 0, 1.0, 0}}) {
        SCOPED_TRACE(c.note->GetEvntNo());
        ASSERT_EQ(set->Search(c.note), 0);
        EXPECT_EQ(set->GetBreak(), c.brk);
        // Preset to a value no case expects, so a result that was not written would show.
        double result = -1.0;
        EXPECT_EQ(set->GetDataVal(&result), 0);
        EXPECT_DOUBLE_EQ(result, c.result);
        EXPECT_EQ(c.note->GetErr(3), c.err);
    }
    EXPECT_EQ(CArticErr::GetMsgCount(), 2);  // the second step's report for the bare note
}
