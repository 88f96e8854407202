#include "search/CArticSrchSubRoutine.h"

#include "rules/CArticRul.h"
#include "rules/CArticRulDataVal.h"
#include "rules/CArticRulSet.h"
#include "rules/CArticRulSub.h"
#include "testing/CacheAuditCatch.h"
#include "testing/RulTestKit.h"
#include "work/CArticErr.h"

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <memory>

using namespace rultest;

namespace {

// A container over a model with loaded subroutines:
//   10 (_val1, _evnt1 -> _val2 = _val1 + _evnt1.Key),
//   11 (_val1 -> _val2 = the key of its own _thisEvnt),
//   12 (_val1, _val2 -> calls 10 with _val1 when _val2 is not 0; out _val9).
struct Calls : ::testing::Test {
    Model m;
    CArticRul rul{&m.wrk, nullptr};
    CArticWrkEvnt* n60 = nullptr;
    CArticWrkEvnt* n64 = nullptr;

    void SetUp() override
    {
        CArticErr::Clear();
        CArticErr::DispErrDlg(0);
        n60 = m.Note(1, 0, 60);
        n64 = m.Note(2, 480, 64);
        Sub({"#sub:10", "#in1:_val1", "#in2:_evnt1", "#val2:_val1 + _evnt1.Key", "#out1:_val2"});
        Sub({"#sub:11", "#in1:_val1", "#val2:_thisEvnt.Key", "#out1:_val2"});
        Sub({"#sub:12", "#in1:_val1", "#in2:_val2", "#sub10:_val2(_val1, _thisEvnt, &_val9)", "#out1:_val9"});
    }
    void TearDown() override { CArticErr::Delete(); }

    CArticRulSub* Sub(std::initializer_list<const char*> lines)
    {
        auto sub = std::make_unique<CArticRulSub>(&rul, &m.wrk);
        EXPECT_EQ(sub->Load(Lines(lines)), 0);
        CArticRulSub* raw = sub.get();
        rul.AddSubTail(std::move(sub));
        return raw;
    }

    CArticRulSet* Set(std::initializer_list<const char*> lines) { return AddLoadedSet(rul, &m.wrk, lines); }

    static double Result(CArticRulSet* set)
    {
        double result = -1.0;
        EXPECT_EQ(set->GetDataVal(&result), 0);
        return result;
    }
};

} // namespace

TEST_F(Calls, InputsGoInAndOutputsComeBack)
{
    CArticRulSet* set = Set({"#set:5", "#val1:3", "#sub10( _val1, _thisEvnt, &_val7)", "#prob:_val7"});
    auto* call = static_cast<CArticSrchSubRoutine*>(set->GetSubRoutine(0));
    ASSERT_NE(call, nullptr);
    EXPECT_EQ(call->GetSubNo(), 10);
    EXPECT_EQ(call->GetRulElmInList()->GetCount(), 2);
    EXPECT_EQ(call->GetRulElmOutList()->GetCount(), 1);
    EXPECT_EQ(call->GetCondition(), nullptr);

    ASSERT_EQ(set->Search(n60), 0);
    EXPECT_DOUBLE_EQ(Result(set), 63.0);
    ASSERT_EQ(set->Search(n64), 0);
    EXPECT_DOUBLE_EQ(Result(set), 67.0);
    // The subroutine acted for the calling set.
    EXPECT_EQ(rul.GetBySubNo(10)->GetSetNo(), 5);
    EXPECT_EQ(rul.GetBySubNo(10)->IsRunning(), 0);
}

TEST_F(Calls, TheSubroutineRunsForTheCallersNote)
{
    CArticRulSet* set = Set({"#set:6", "#sub11(0, &_val1)", "#prob:_val1"});
    ASSERT_EQ(set->Search(n64), 0);
    EXPECT_DOUBLE_EQ(Result(set), 64.0);
    EXPECT_EQ(rul.GetBySubNo(11)->GetWrkEvnt(), n64);
}

TEST_F(Calls, AConditionOfZeroLeavesTheOutputsAlone)
{
    CArticRulSet* set = Set({"#set:5", "#val1:3", "#val2:_thisEvnt.Key - 60",
                             "#sub10:_val2( _val1, _thisEvnt, &_val7)", "#prob:_val7"});
    auto* call = static_cast<CArticSrchSubRoutine*>(set->GetSubRoutine(0));
    EXPECT_EQ(call->GetCondition(), set->GetDataVal(2));
    set->GetDataVal(7)->SetData(99.0);
    ASSERT_EQ(set->Search(n60), 0);  // condition 0: no call
    EXPECT_DOUBLE_EQ(Result(set), 99.0);
    ASSERT_EQ(set->Search(n64), 0);  // condition 4
    EXPECT_DOUBLE_EQ(Result(set), 67.0);
}

TEST_F(Calls, VariablesCarryOverFromCallToCall)
{
    // Set 7 makes subroutine 12 call 10; set 8 calls 12 with a zero condition, so 12's output
    // is what the first call left.
    CArticRulSet* first = Set({"#set:7", "#sub12(2, 1, &_val1)", "#prob:_val1"});
    CArticRulSet* second = Set({"#set:8", "#sub12(5, 0, &_val1)", "#prob:_val1"});
    ASSERT_EQ(first->Search(n60), 0);
    EXPECT_DOUBLE_EQ(Result(first), 62.0);
    ASSERT_EQ(second->Search(n64), 0);
    EXPECT_DOUBLE_EQ(Result(second), 62.0);
    EXPECT_DOUBLE_EQ(rul.GetBySubNo(12)->GetDataVal(1)->GetData(), 5.0);  // its input was overwritten
}

TEST_F(Calls, MissingPiecesMakeTheCallDoNothing)
{
    CArticRulSet* set = Set({"#set:5", "#val1:3", "#sub10( _val1, _thisEvnt, &_val7)", "#prob:_val7"});
    auto* call = static_cast<CArticSrchSubRoutine*>(set->GetSubRoutine(0));
    set->GetDataVal(7)->SetData(11.0);
    set->SetWrkEvnt(n60);

    call->SetSubNo(99);  // no such subroutine
    EXPECT_EQ(call->Search(), 0);
    call->SetSubNo(-1);
    EXPECT_EQ(call->Search(), 0);
    call->SetSubNo(10);
    set->SetWrk(nullptr);  // no working model
    EXPECT_EQ(call->Search(), 0);
    set->SetWrk(&m.wrk);
    set->SetRul(nullptr);  // no container
    EXPECT_EQ(call->Search(), 0);
    EXPECT_DOUBLE_EQ(set->GetDataVal(7)->GetData(), 11.0);

    set->SetRul(&rul);
    EXPECT_EQ(call->Search(), 0);
    EXPECT_DOUBLE_EQ(set->GetDataVal(7)->GetData(), 63.0);
}

TEST_F(Calls, ASubroutineThatComesBackToItselfIsNotRunAgain)
{
    // Made by hand: no script can load a call of a subroutine to itself.
    CArticRulSub* sub = rul.GetBySubNo(11);
    auto loop = std::make_unique<CArticSrchSubRoutine>(sub, 0);
    loop->SetSubNo(11);
    loop->GetRulElmInList()->AddTail(Num(1));
    loop->GetRulElmOutList()->AddTail(Ref(sub->GetDataVal(2)));
    CArticSrchSubRoutine* raw = loop.get();
    ASSERT_EQ(sub->SetSubRoutine(std::move(loop)), 1);
    sub->AddTailSrchEvntList(raw);

    CArticRulSet* set = Set({"#set:6", "#sub11(0, &_val1)", "#prob:_val1"});
    ASSERT_EQ(set->Search(n60), 0);
    EXPECT_DOUBLE_EQ(Result(set), 60.0);
    EXPECT_EQ(sub->IsRunning(), 0);
    sub->SetRunning(1);
    EXPECT_EQ(raw->Search(), 1);
    sub->SetRunning(0);
}

TEST_F(Calls, CopiesOwnTheirElementsAndShareTheCondition)
{
    CArticRulSet* set = Set({"#set:5", "#val1:3", "#val2:1", "#sub10:_val2( _val1, _thisEvnt, &_val7)"});
    auto* call = static_cast<CArticSrchSubRoutine*>(set->GetSubRoutine(0));
    CArticSrchSubRoutine copy(set, 4);
    copy = *call;
    EXPECT_EQ(copy.GetEvntNo(), 4u);
    EXPECT_EQ(copy.GetSubNo(), 10);
    EXPECT_EQ(copy.GetCondition(), set->GetDataVal(2));
    EXPECT_EQ(copy.GetInNum(), call->GetInNum());
    ASSERT_EQ(copy.GetRulElmInList()->GetCount(), 2);
    EXPECT_NE(copy.GetRulElmInList()->GetHead(), call->GetRulElmInList()->GetHead());
    EXPECT_EQ(copy.GetRulElmInList()->GetHead()->GetRulData(), set->GetDataVal(1));

    CArticSrchEvnt::RulElmPtrList all;
    copy.GetRulElmList(&all);
    EXPECT_EQ(all.GetCount(), 3);
    EXPECT_EQ(all.GetTail(), copy.GetRulElmOutList()->GetHead());

    copy.ClearRulElmInList();
    EXPECT_EQ(copy.GetRulElmInList()->GetCount(), 0);
    copy.DeleteRulElmOutList();
    EXPECT_EQ(copy.GetRulElmOutList(), nullptr);
    copy.CopyRulElmOutList(call->GetRulElmOutList());  // nothing without a list
    EXPECT_EQ(copy.GetRulElmOutList(), nullptr);
}

TEST_F(Calls, ACallDeeperThanTheBoundIsRefusedWithTheStepReport)
{
    // Subroutine 1000 adds 1 to its input; 1000 + k calls 1000 + k - 1. A set calls the top of a
    // chain of `levels` subroutines. Without a bound a long enough chain overflowed the stack.
    Sub({"#sub:1000", "#in1:_val1", "#val2:_val1 + 1", "#out1:_val2"});
    int top = 1000;
    auto extendTo = [&](int levels) {
        for (; top < 1000 + levels - 1; ++top) {
            const std::string call = "#sub" + std::to_string(top) + "(_val1, &_val2)";
            const std::string head = "#sub:" + std::to_string(top + 1);
            Sub({head.c_str(), "#in1:_val1", call.c_str(), "#out1:_val2"});
        }
    };
    auto runTop = [&](int setNo) {
        const std::string call = "#sub" + std::to_string(top) + "(0, &_val1)";
        const std::string head = "#set:" + std::to_string(setNo);
        CArticRulSet* set = Set({head.c_str(), call.c_str(), "#prob:_val1"});
        EXPECT_EQ(set->Search(n60), 0);
        return Result(set);
    };

    extendTo(256);
    EXPECT_DOUBLE_EQ(runTop(1), 1.0);
    EXPECT_EQ(CArticErr::GetMsgCount(), 0);

    extendTo(2000);
    runTop(2);
    // The 256th level reports its call step, once, naming the callee it did not call.
    const std::string callee = "sub" + std::to_string(top - 256);
    qv::StringList lines;
    CArticErr::GetMsgStrList(lines);
    int refusals = 0;
    for (const auto& line : lines) refusals += line.find(callee) != std::string::npos ? 1 : 0;
    EXPECT_EQ(refusals, 1);
    for (int no = 1000; no <= top; ++no) EXPECT_EQ(rul.GetBySubNo(no)->IsRunning(), 0);
}

TEST_F(Calls, AKeptCalleeFollowsEveryChangeOfTheSubroutines)
{
    // Each change follows a run that left the call holding subroutine 11 (the note's key).
    CArticRulSet* set = Set({"#set:6", "#sub11(5, &_val1)", "#prob:_val1"});
    CArticRul other{&m.wrk, nullptr};
    auto subOf = [&](CArticRul& holder, const char* body) {
        auto sub = std::make_unique<CArticRulSub>(&holder, &m.wrk);
        EXPECT_EQ(sub->Load(Lines({"#sub:11", "#in1:_val1", body, "#out1:_val2"})), 0);
        return sub;
    };
    CArticRulSub* head = nullptr;
    struct Case {
        const char* what;
        std::function<void()> change;
        double result;  // -1: the call did nothing
    };
    const Case cases[] = {
        {"unchanged", [] {}, 60.0},
        {"one of its number at the head",
         [&] {
             auto sub = subOf(rul, "#val2:_val1 + 100");
             head = sub.get();
             rul.AddSubHead(std::move(sub));
         },
         105.0},
        {"the head renumbered", [&] { head->SetSubNo(13); }, 60.0},
        {"one of its number at the tail", [&] { rul.AddSubTail(subOf(rul, "#val2:_val1 + 200")); }, 60.0},
        {"the set in another container",
         [&] {
             other.AddSubTail(subOf(other, "#val2:_val1 + 300"));
             set->SetRul(&other);
         },
         305.0},
        {"back, and the subroutines cleared",
         [&] {
             set->SetRul(&rul);
             rul.ClearRulSubList();
         },
         -1.0},
        {"loaded again", [&] { rul.AddSubTail(subOf(rul, "#val2:_val1 + 400")); }, 405.0},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(set->Search(n64), 0) << c.what;  // resolves the callee before the change
        c.change();
        set->GetDataVal(1)->SetData(-1.0);
        ASSERT_EQ(set->Search(n60), 0) << c.what;
        EXPECT_DOUBLE_EQ(Result(set), c.result) << c.what;
    }
}

// Two subroutines of the called number trade places in the container's list behind its back
// (skipping the change that renews its stamp): the audit reports the call's kept subroutine,
// and nothing while the list is as the call saw it.
TEST_F(Calls, AuditReportsTheSubroutinesReorderedBehindTheContainer)
{
    if (!qv::audit::kOn) GTEST_SKIP() << "built without the cache audit";
    CArticRulSet* set = Set({"#set:6", "#sub11(5, &_val1)", "#prob:_val1"});
    Sub({"#sub:11", "#in1:_val1", "#val2:_val1 + 100", "#out1:_val2"});
    auto* subs = const_cast<CArticRul::RulSubList*>(rul.GetRulSubList());
    const qv::Position first = subs->FindIndex(1);
    const qv::Position second = subs->FindIndex(3);
    ASSERT_EQ(subs->GetAt(first)->GetSubNo(), 11);
    ASSERT_EQ(subs->GetAt(second)->GetSubNo(), 11);
    const auto swap = [&] {
        CArticRulSub* a = subs->GetAt(first);
        subs->SetAt(first, subs->GetAt(second));
        subs->SetAt(second, a);
    };
    for (const bool changed : {false, true}) {
        SCOPED_TRACE(changed ? "after the change" : "before the change");
        ASSERT_EQ(set->Search(n60), 0);  // the call keeps the first subroutine 11
        qvtest::AuditCatch caught;
        if (changed) swap();
        for (int i = 0; i < 16; ++i) set->Search(n64);
        if (changed) swap();  // the list as its elements' stored positions tell
        EXPECT_EQ(caught.Caught("CArticRulSubLink"), changed) << caught.Caches();
    }
}

TEST_F(Calls, ACopiedScriptCallsItsOwnSubroutines)
{
    CArticRulSet* set = Set({"#set:7", "#sub12(2, 1, &_val1)", "#prob:_val1"});
    ASSERT_EQ(set->Search(n60), 0);  // the source's calls hold the source's subroutines
    EXPECT_DOUBLE_EQ(Result(set), 62.0);

    CArticRul copy{&m.wrk, nullptr};
    copy.CopyScript(rul);
    CArticRulSet* copied = copy.GetBySetNo(7);
    ASSERT_NE(copied, nullptr);
    ASSERT_EQ(copied->Search(n64), 0);
    EXPECT_DOUBLE_EQ(Result(copied), 66.0);
    // Both levels ran in the copy; the source's subroutines still hold the first note.
    for (int no : {10, 12}) {
        EXPECT_EQ(copy.GetBySubNo(no)->GetWrkEvnt(), n64) << no;
        EXPECT_EQ(rul.GetBySubNo(no)->GetWrkEvnt(), n60) << no;
    }
    rul.Clear();  // the source's subroutines are gone; the copy still calls its own
    ASSERT_EQ(copied->Search(n60), 0);
    EXPECT_DOUBLE_EQ(Result(copied), 62.0);
}
