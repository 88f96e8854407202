/*
 * Feeds script lines to subroutines and rule sets and checks the load result, the variables bound
 * to parameters, the error messages and the outcome of a search. The tests share a fixture whose
 * container receives a subroutine only after it loads, so a test adds the subroutines first and
 * then loads the sets that call them. The last test copies a whole container and runs the copy
 * after the source is cleared.
 */
#include "rules/CArticRulSub.h"

#include "base/Cp932.h"
#include "rules/CArticRul.h"
#include "rules/CArticRulDataEvnt.h"
#include "rules/CArticRulDataInOut.h"
#include "rules/CArticRulDataStr.h"
#include "rules/CArticRulDataVal.h"
#include "rules/CArticRulElm.h"
#include "testing/RulTestKit.h"
// Crosses to search: a copied container re-links a subroutine's call steps to the copy's
// variables; the step is the one search fills in for the parser.
#include "search/CArticSrchSubRoutine.h"
#include "work/CArticErr.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

using namespace rultest;

namespace {

struct Subs : ::testing::Test {
    // Declared before rul, which is given the address of m.wrk: the model is built first and
    // destroyed last.
    Model m;
    CArticRul rul{&m.wrk, nullptr};

    void SetUp() override
    {
        // Messages are reached through static calls, not through the fixture, so those of an
        // earlier test would otherwise show up in the counts and lists checked here.
        CArticErr::Clear();
        CArticErr::DispErrDlg(0);
    }
    void TearDown() override { CArticErr::Delete(); }

    // Loads a subroutine and, when it loads, hands it to the container.
    int AddSub(std::initializer_list<const char*> lines, CArticRulSub** out = nullptr)
    {
        auto sub = std::make_unique<CArticRulSub>(&rul, &m.wrk);
        const int r = sub->Load(Lines(lines));
        // Taken before the move below empties sub. After a failed load the subroutine dies at
        // return, so a caller may use *out only once it has asserted a result of 0.
        if (out) *out = sub.get();
        if (r == 0) rul.AddSubTail(std::move(sub));
        return r;
    }

    int LoadSet(std::initializer_list<const char*> lines)
    {
        // The set is local and never joins the container, so each call can use set number 1 again;
        // only the load result is of interest.
        CArticRulSet set(&rul, &m.wrk);
        int dup = 0;
        return set.Load(Lines(lines), &dup);
    }

    std::vector<std::string> Details()
    {
        qv::StringList msgs;
        CArticErr::GetMsgStrList(msgs);
        return {msgs.begin(), msgs.end()};
    }
};

} // namespace

TEST_F(Subs, ParametersAreNumberedByTheirLines)
{
    CArticRulSub* sub = nullptr;
    // Parameter and variable numbers are independent: #in3 binds _str2, and #out2 hands back the
    // same _evnt1 that #in1 received.
    ASSERT_EQ(AddSub({"#sub:10", "#name:Three", "#in1:_evnt1", "#in2:_val1", "#in3:_str2", "#val4:_val1 * 2",
                      "#out1:_val4", "#out2:_evnt1"},
                     &sub),
              0);
    EXPECT_EQ(sub->GetSubNo(), 10);
    EXPECT_EQ(sub->GetName(), "Three");
    EXPECT_EQ(sub->GetInCount(), 3);
    EXPECT_EQ(sub->GetOutCount(), 2);
    EXPECT_EQ(sub->GetDataIn(1)->GetData(), sub->GetDataEvnt(1));  // "#in1:_evnt1" defines _evnt1
    EXPECT_EQ(sub->GetDataIn(3)->GetData(), sub->GetDataStr(2));
    EXPECT_EQ(sub->GetDataOut(1)->GetData(), sub->GetDataVal(4));
    EXPECT_EQ(sub->GetDataOut(2)->GetData(), sub->GetDataEvnt(1));
    EXPECT_EQ(sub->GetDataIn(4), nullptr);
    EXPECT_STREQ(sub->GetRuntimeClassName(), "CArticRulSub");

    // A call must match the counts and the kinds of the bound variables.
    EXPECT_EQ(LoadSet({"#set:1", "#val1:2", "#sub10(_thisEvnt, _val1, \"x\", &_val2, &_evnt3)"}), 0);
    // One argument misfits in each of these calls: an event's Key where #in3 takes a string, four
    // arguments for five parameters, a text where #in2 takes a value, and a value variable where
    // #out2 returns an event.
    EXPECT_EQ(LoadSet({"#set:1", "#val1:2", "#sub10(_thisEvnt, 5, _thisEvnt.Key, &_val2, &_evnt3)"}), 1);
    EXPECT_EQ(LoadSet({"#set:1", "#val1:2", "#sub10(_thisEvnt, _val1, &_val2, &_evnt3)"}), 1);
    EXPECT_EQ(LoadSet({"#set:1", "#val1:2", "#sub10(_thisEvnt, \"x\", \"x\", &_val2, &_evnt3)"}), 1);
    EXPECT_EQ(LoadSet({"#set:1", "#val1:2", "#sub10(_thisEvnt, _val1, \"x\", &_val2, &_val3)"}), 1);
}

TEST_F(Subs, LineRules)
{
    struct Case {
        // The strings' backing arrays live as long as cases because Case is an aggregate; with a
        // constructor that copied the list they would be gone before the loop.
        std::initializer_list<const char*> lines;
        int result;
    };
    const Case cases[] = {
        {{"#sub:20", "#val5:1", "#out1:_val5"}, 0},
        {{"#sub:20", "#out1:_val5", "#val5:1"}, 1},               // output before its variable
        {{"#sub:20", "#in1:_evnt1", "#evnt1:_thisEvnt"}, 1},      // second definition
        {{"#sub:20", "#in1:_evnt1", "#in1:_evnt2"}, 1},           // parameter 1 twice
        {{"#sub:20", "#in1:_thisEvnt"}, 1},
        {{"#sub:20", "#in1:_val1.Key"}, 1},
        {{"#sub:20", "#out1:_evnt1"}, 1},
        {{"#sub:20", "#func1:CArticSrchBreak(1)"}, 0},
        {{"#sub:20", "#set:3"}, 1},                               // rule-set keywords
        {{"#sub:20", "#dir:1"}, 1},
        {{"#sub:20", "#exv:3"}, 1},
        {{"#sub:20", "#searched:_thisEvnt"}, 1},
        {{"#sub:20", "#prob:1"}, 1},
        {{"#sub:20", "#exp1:CArticExpDel(1{_thisEvnt})"}, 1},
        {{"#sub:100000"}, 0},
        {{"#sub:100001"}, 1},                                     // beyond the script bound
        {{"#sub:"}, 1},
        {{"#sub:20", "#sub:21"}, 0},                              // the first number stays
        {{"; comment only"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(*c.lines.begin() + std::string(" / ") + *(c.lines.end() - 1));
        // A new subroutine for each case, never added to the container, so no number or variable
        // carries over to the next one.
        CArticRulSub sub(&rul, &m.wrk);
        EXPECT_EQ(sub.Load(Lines(c.lines)), c.result);
    }
    CArticRulSub sub(&rul, &m.wrk);
    // The result 0 in the table does not tell which of the two numbers was kept, so this load is
    // repeated to read it.
    ASSERT_EQ(sub.Load(Lines({"#sub:20", "#sub:21"})), 0);
    EXPECT_EQ(sub.GetSubNo(), 20);
}

TEST_F(Subs, CallsReachOnlySubroutinesLoadedBefore)
{
    ASSERT_EQ(AddSub({"#sub:1", "#in1:_val1", "#val2:_val1 + 1", "#out1:_val2"}), 0);
    EXPECT_EQ(AddSub({"#sub:2", "#in1:_val1", "#sub1(_val1, &_val2)", "#out1:_val2"}), 0);
    // Subroutine 4 is added only on the next line, so the call finds nothing and 3 fails to load;
    // the set further down can call 4 because it is listed by then.
    EXPECT_EQ(AddSub({"#sub:3", "#in1:_val1", "#sub4(_val1, &_val2)", "#out1:_val2"}), 1);
    EXPECT_EQ(AddSub({"#sub:4", "#in1:_val1", "#val2:_val1", "#out1:_val2"}), 0);
    EXPECT_EQ(LoadSet({"#set:1", "#sub4(1, &_val1)"}), 0);
    EXPECT_EQ(LoadSet({"#set:1", "#sub5(1, &_val1)"}), 1);
}

TEST_F(Subs, DuplicateNumbersAreKeptAndTheFirstIsCalled)
{
    CArticRulSub* first = nullptr;
    CArticRulSub* second = nullptr;
    ASSERT_EQ(AddSub({"#sub:7", "#val1:1", "#out1:_val1"}, &first), 0);
    ASSERT_EQ(AddSub({"#sub:7", "#val1:2", "#out1:_val1"}, &second), 0);  // not reported
    EXPECT_EQ(CArticErr::GetMsgCount(), 0);
    EXPECT_EQ(rul.GetSubCount(), 2);
    // Both entries stay in the list, but the index is filled from the head and does not replace a
    // number it already holds, so 7 leads to the first.
    EXPECT_EQ(rul.GetBySubNo(7), first);
}

TEST_F(Subs, LoadErrorsNameTheSubroutine)
{
    // Both variable lines are bad and both are reported, so loading goes on after the first error.
    // The first stands before #sub:12, when no number has been read, and its message therefore
    // shows the undefined text instead of 12.
    EXPECT_EQ(AddSub({"#val1:_val9", "#sub:12", "#out1:_val3"}), 1);
    const std::string sub = qv::Cp932::FromUtf8("ｻﾌﾞﾙｰﾁﾝ番号 = ");
    const std::string line = qv::Cp932::FromUtf8("   行内容 = ");
    EXPECT_EQ(Details(), (std::vector<std::string>{sub + qv::Cp932::FromUtf8("未定義") + line + "#val1:_val9",
                                                   sub + "12" + line + "#out1:_val3"}));
    qv::ByteString text, cls, func, detail;
    CArticErr::Get(text, cls, func, detail);
    EXPECT_EQ(cls, "CArticRulSub");
    EXPECT_EQ(func, "Load (Phase-1)");
}

TEST_F(Subs, StepErrorsNameTheSubroutine)
{
    CArticWrkEvnt* bare = m.Note(3, 0, 60);  // no fingering
    ASSERT_EQ(AddSub({"#sub:12", "#func4:CArticSrchBreak(_thisEvnt.Fng)"}), 0);
    CArticRulSub* sub = rul.GetBySubNo(12);
    // A set number different from the subroutine's own, so that the expected head shows the
    // message is built from 12 and not from 9.
    sub->SetSetNo(9);
    // The step fails on the missing fingering, yet Search returns 0: the failure shows only in the
    // message list.
    ASSERT_EQ(sub->Search(bare), 0);
    std::vector<std::string> details = Details();
    ASSERT_EQ(details.size(), 1u);
    const std::string head = qv::Cp932::FromUtf8("ｻﾌﾞﾙｰﾁﾝ番号 = ") + "12" + qv::Cp932::FromUtf8("  ｲﾍﾞﾝﾄ番号 = ") +
                             "4 ( CArticSrchBreak )";
    // Only the beginning is compared; the 4 in it comes from #func4. What follows the step's class
    // name is left open.
    EXPECT_EQ(details[0].substr(0, head.size()), head);
}

TEST_F(Subs, ClearForgetsTheNumberAndTheParameters)
{
    CArticRulSub* sub = nullptr;
    ASSERT_EQ(AddSub({"#sub:3", "#in1:_val1", "#out1:_val1"}, &sub), 0);
    sub->Clear();
    EXPECT_EQ(sub->GetSubNo(), -1);
    EXPECT_EQ(sub->GetInCount(), 0);
    // The array sizes are checked besides the counts: the parameter slots themselves must go, not
    // just their contents.
    EXPECT_EQ(sub->GetDataInArraySize(), 0);
    EXPECT_EQ(sub->GetDataOutArraySize(), 0);
    EXPECT_EQ(sub->GetDataVal(1), nullptr);
}

TEST_F(Subs, ACopiedContainerRunsOnItsOwnVariables)
{
    CArticWrkEvnt* n62 = m.Note(1, 0, 62);
    ASSERT_EQ(AddSub({"#sub:10", "#in1:_val1", "#in2:_evnt1", "#val2:_val1 + _evnt1.Key", "#out1:_val2"}), 0);
    ASSERT_EQ(AddSub({"#sub:11", "#in1:_val1", "#val3:1", "#sub10:_val3(_val1, _thisEvnt, &_val2)", "#out1:_val2"}),
              0);
    auto set = std::make_unique<CArticRulSet>(&rul, &m.wrk);
    int dup = 0;
    // With n62 the value travels 4 in _val1, through subroutine 11 into 10, where 4 + 62 gives 66,
    // and back through both outputs into _val7, which #prob reads.
    ASSERT_EQ(set->Load(Lines({"#set:2", "#val1:4", "#val5:1", "#sub11:_val5(_val1, &_val7)",
                               "#func3:CArticSrchBreak(_val5)", "#prob:_val7"}),
                        &dup),
              0);
    rul.AddTail(std::move(set));
    rul.SetGlobal(3, 1.5);

    auto copy = std::make_unique<CArticRul>();
    *copy = rul;
    // Clearing before the checks matters: a call step in the copy still linked to the source's
    // variables would now point at deleted objects.
    rul.Clear();  // the source's sets and subroutines are gone

    ASSERT_EQ(copy->GetSubCount(), 2);
    CArticRulSub* sub10 = copy->GetBySubNo(10);
    CArticRulSub* sub11 = copy->GetBySubNo(11);
    EXPECT_EQ(sub10->GetRul(), copy.get());
    EXPECT_EQ(sub10->GetDataIn(2)->GetData(), sub10->GetDataEvnt(1));
    EXPECT_EQ(sub10->GetDataOut(1)->GetData(), sub10->GetDataVal(2));
    // The call is the only step in subroutine 11, so step 0 can be cast to the call step's class;
    // a null would pass through the cast and be caught by the assertion.
    auto* inner = static_cast<CArticSrchSubRoutine*>(sub11->GetSubRoutine(0));
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->GetCondition(), sub11->GetDataVal(3));
    EXPECT_EQ(inner->GetRulElmOutList()->GetHead()->GetRulData(), sub11->GetDataVal(2));

    CArticRulSet* copied = copy->GetBySetNo(2);
    ASSERT_NE(copied, nullptr);
    // The call and #func3 are the two steps; the #val and #prob lines add none.
    ASSERT_EQ(copied->GetSrchEvntList()->GetCount(), 2);
    ASSERT_EQ(copied->Search(n62), 0);
    double result = 0.0;
    EXPECT_EQ(copied->GetDataVal(&result), 0);
    EXPECT_DOUBLE_EQ(result, 66.0);
    EXPECT_DOUBLE_EQ(copy->GetGlobal(3), 1.5);
}
