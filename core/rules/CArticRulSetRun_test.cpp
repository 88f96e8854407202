#include "rules/CArticRulSet.h"

#include "rules/CArticRulDataAry.h"
#include "rules/CArticRulDataVAry.h"
#include "rules/CArticRulDataVal.h"
#include "rules/CArticRulExpEvnt.h"
#include "testing/RulParseTestKit.h"
#include "testing/RulTestKit.h"
#include "work/CArticWrkEvnt.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace rulparsetest;

namespace {

using RulSetRun = RulFixture;

std::vector<std::string> RunToVector(const qv::StringList& list)
{
    std::vector<std::string> out;
    for (const qv::ByteString& s : list) out.push_back(s);
    return out;
}

double Result(const CArticRulSet& set)
{
    double value = -1.0;
    set.GetDataVal(&value);
    return value;
}

TEST_F(RulSetRun, BindingAndSetsWithoutSteps)
{
    CArticRulSet* set = AddSet(Lines({"#set:1", "#prob:0.25"}));
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->Search(), 1);  // no note bound
    CArticWrkEvnt* note = model.Note(3, 0);
    EXPECT_EQ(set->Search(note), 0);
    EXPECT_EQ(set->GetWrkEvnt(), note);
    EXPECT_DOUBLE_EQ(Result(*set), 0.25);

    // Only notes bind.
    CArticWrkEvnt* cc = model.Note(4, 10, 7, 0, 0xB0);
    EXPECT_EQ(set->Search(cc), 1);
}

// A run walks the steps the list holds when it starts: after a copy or an emptied list, the
// next run walks the new ones.
TEST_F(RulSetRun, ARunWalksTheStepsTheListHoldsThen)
{
    CArticRulSet* set = AddSet(Lines({"#set:12", "#func1:CArticSrchBreak(_thisEvnt.Velo)", "#prob:1"}));
    CArticRulSet* other = AddSet(Lines({"#set:13", "#func1:CArticSrchBreak(0)", "#prob:1"}));
    ASSERT_NE(set, nullptr);
    ASSERT_NE(other, nullptr);
    CArticWrkEvnt* note = model.Note(1, 0, 60);
    ASSERT_EQ(set->Search(note), 0);
    EXPECT_EQ(set->GetBreak(), 0);
    EXPECT_DOUBLE_EQ(Result(*set), 1.0);

    *set = *other;
    ASSERT_EQ(set->Search(note), 0);
    EXPECT_EQ(set->GetBreak(), 1);
    EXPECT_DOUBLE_EQ(Result(*set), 0.0);

    set->ClearSrchEvntList();
    ASSERT_EQ(set->Search(note), 0);
    EXPECT_EQ(set->GetBreak(), 0);
    EXPECT_DOUBLE_EQ(Result(*set), 1.0);
}

TEST_F(RulSetRun, BreakStopsTheRunAndZeroesTheResult)
{
    // Step 1 breaks on a silent note; step 2 reads the string of the fingering, which a
    // note without fingering cannot give (reported) and which breaks on string 0.
    CArticRulSet* set = AddSet(Lines({"#set:5", "#func1:CArticSrchBreak(_thisEvnt.Velo)",
                                      "#func2:CArticSrchBreak(_thisEvnt.Gen)", "#prob:1"}));
    ASSERT_NE(set, nullptr);
    CArticWrkEvnt* silent = model.Note(1, 0, 60);
    silent->SetPost2(0);
    CArticWrkEvnt* fingered = model.Note(2, 480, 62, 3);
    CArticWrkEvnt* plain = model.Note(3, 960, 64);

    EXPECT_EQ(set->Search(silent), 0);
    EXPECT_EQ(set->GetBreak(), 1);
    EXPECT_DOUBLE_EQ(Result(*set), 0.0);
    EXPECT_EQ(CArticErr::GetMsgCount(), 0);  // step 2 did not run

    EXPECT_EQ(set->Search(fingered), 0);
    EXPECT_EQ(set->GetBreak(), 0);
    EXPECT_DOUBLE_EQ(Result(*set), 1.0);
    EXPECT_EQ(CArticErr::GetMsgCount(), 0);

    EXPECT_EQ(set->Search(plain), 0);
    EXPECT_DOUBLE_EQ(Result(*set), 0.0);
    EXPECT_EQ(RunToVector(Details()),
              (std::vector<std::string>{Sj("ｾｯﾄ番号 = 5  ｲﾍﾞﾝﾄ番号 = 2 ( CArticSrchBreak )  ﾙｰﾙ・ﾃﾞｰﾀ = thisEvnt  "
                                           "処理対象の音符ｲﾍﾞﾝﾄ番号 = 3")}));
    std::uint8_t kind = 0;
    qv::ByteString text, cls, func, detail;
    CArticErr::Get(kind, text, cls, func, detail);
    EXPECT_EQ(func, "Search");
    EXPECT_EQ(cls, "CArticRulSet");
    EXPECT_EQ(set->IsErrInfo(), 0);  // cleared by the report
    const qv::ByteString shown = CArticErr::GetErrDlg()->GetAllMsg();
    EXPECT_EQ(shown.rfind(Sj("中間表現ﾃﾞｰﾀの生成中にｴﾗｰが発生しました。") + "\r", 0), 0u);
    EXPECT_NE(shown.find(Sj("音符ﾃﾞｰﾀ・ｲﾍﾞﾝﾄ検索中にｴﾗｰが発生しました。")), qv::ByteString::npos);
}

// A null entry of the step list is passed over, wherever it stands.
TEST_F(RulSetRun, NullEntriesOfTheStepListArePassedOver)
{
    CArticRulSet* set = AddSet(Lines({"#set:7", "#func1:CArticSrchBreak(_thisEvnt.Velo)", "#prob:1"}));
    ASSERT_NE(set, nullptr);
    CArticRulSet::SrchEvntList* steps = set->GetSrchEvntList();
    steps->AddHead(nullptr);
    steps->AddTail(nullptr);
    CArticWrkEvnt* silent = model.Note(1, 0, 60);
    silent->SetPost2(0);
    CArticWrkEvnt* loud = model.Note(2, 480, 62);

    EXPECT_EQ(set->Search(silent), 0);
    EXPECT_EQ(set->GetBreak(), 1);
    EXPECT_DOUBLE_EQ(Result(*set), 0.0);
    EXPECT_EQ(set->Search(loud), 0);
    EXPECT_EQ(set->GetBreak(), 0);
    EXPECT_DOUBLE_EQ(Result(*set), 1.0);
    EXPECT_EQ(CArticErr::GetMsgCount(), 0);
}

TEST_F(RulSetRun, AFailingStepIsReportedOncePerNoteUnlessTheErrorKindIsSet)
{
    CArticRulSet* set = AddSet(Lines({"#set:6", "#func1:CArticSrchBreak(_thisEvnt.Fng)", "#prob:1"}));
    ASSERT_NE(set, nullptr);
    CArticWrkEvnt* a = model.Note(1, 0);
    CArticWrkEvnt* b = model.Note(2, 480);
    set->Search(a);
    set->Search(b);
    set->Search(b);
    EXPECT_EQ(Details().GetCount(), 3);
    EXPECT_EQ(CArticErr::GetMsgCount(), 6);

    set->SetErrKind(3);
    set->Search(a);
    EXPECT_EQ(CArticErr::GetMsgCount(), 6);
}

// With the error kind set a failure is not reported: its text is gone when the next step
// starts, and stays after the last step.
TEST_F(RulSetRun, AnUnreportedErrorTextLastsUntilTheNextStep)
{
    const char* fail = "CArticSrchValToHexStr(-1, 2, &_str1)";
    const std::string failFirst = std::string("#func1:") + fail;
    const std::string failLast = std::string("#func2:") + fail;
    CArticRulSet* first = AddSet(Lines({"#set:8", failFirst.c_str(), "#func2:CArticSrchBreak(1)", "#prob:1"}));
    CArticRulSet* last = AddSet(Lines({"#set:9", "#func1:CArticSrchBreak(1)", failLast.c_str(), "#prob:1"}));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(last, nullptr);
    CArticWrkEvnt* note = model.Note(1, 0);
    for (CArticRulSet* set : {first, last}) set->SetErrKind(3);
    const int messages = CArticErr::GetMsgCount();

    EXPECT_EQ(first->Search(note), 0);
    EXPECT_EQ(first->IsErrInfo(), 0);
    EXPECT_EQ(last->Search(note), 0);
    EXPECT_EQ(last->GetErrInfo(), "-1");
    EXPECT_EQ(CArticErr::GetMsgCount(), messages);
    // The next run starts without it.
    last->SetErrKind(0);
    EXPECT_EQ(last->Search(note), 0);
    EXPECT_EQ(last->IsErrInfo(), 0);  // cleared by the report
    EXPECT_GT(CArticErr::GetMsgCount(), messages);
}

TEST_F(RulSetRun, AFailingEventArgumentMarksTheNoteInsteadOfReporting)
{
    CArticRulSet* set = AddSet(Lines({"#set:7", "#evnt1:_thisEvnt.Pre", "#func1:CArticSrchBreak(_evnt1.Time)",
                                      "#prob:0.5"}));
    ASSERT_NE(set, nullptr);
    CArticWrkEvnt* first = model.Note(1, 0);
    CArticWrkEvnt* second = model.Note(2, 480);
    EXPECT_EQ(set->Search(first), 0);
    EXPECT_EQ(CArticErr::GetMsgCount(), 0);
    EXPECT_EQ(first->GetErr(7), 1);
    EXPECT_EQ(set->GetBreak(), 0);  // the value could not be read: no break
    EXPECT_DOUBLE_EQ(Result(*set), 0.5);
    // On the second note the previous note's time is 0: the set breaks.
    EXPECT_EQ(set->Search(second), 0);
    EXPECT_EQ(second->GetErr(7), 0);
    EXPECT_DOUBLE_EQ(Result(*set), 0.0);
}

TEST_F(RulSetRun, ExpressionLinesFollowTheirConditions)
{
    CArticRulSet* set =
        AddSet(Lines({"#set:8", "#val1:0", "#exp1:_val1:CArticExpDel(1{_thisEvnt.Pre})",
                      "#exp2:CArticExpTimeSft(1{_thisEvnt.Next}, _thisEvnt.Key)", "#prob:1"}));
    ASSERT_NE(set, nullptr);
    CArticWrkEvnt* prev = model.Note(10, 0, 60);
    CArticWrkEvnt* cur = model.Note(11, 480, 62);
    CArticWrkEvnt* next = model.Note(12, 960, 64);
    ASSERT_EQ(set->Search(cur), 0);

    qv::StringList lines;
    lines.AddTail("old");
    int mstr = -1;
    EXPECT_EQ(set->GetExpEvnt(lines, &mstr), 0);
    EXPECT_EQ(RunToVector(lines), (std::vector<std::string>{"CArticExpTimeSft(1{:w12}, 62)"}));
    EXPECT_EQ(mstr, 0);

    EXPECT_EQ(set->SetSearchFlag(1), 0);
    EXPECT_EQ(prev->GetSearch(8), 0);  // the record whose condition is 0
    EXPECT_EQ(next->GetSearch(8), 1);
    EXPECT_EQ(cur->GetSearch(8), 0);   // never the current note

    // With the condition met both lines come, in line order.
    set->GetDataVal(1)->SetData(2.0);
    EXPECT_EQ(set->GetExpEvnt(lines), 0);
    EXPECT_EQ(RunToVector(lines),
              (std::vector<std::string>{"CArticExpDel(1{:w10})", "CArticExpTimeSft(1{:w12}, 62)"}));
}

TEST_F(RulSetRun, MasterLinesAndTheMasterFlag)
{
    CArticRulSet* set = AddSet(Lines({"#set:9", "#val1:0", "#exp1:Mstr:CArticExpDel(1{_thisEvnt})",
                                      "#exp2:_val1:CArticExpDel(1{_thisEvnt})", "#prob:1"}));
    ASSERT_NE(set, nullptr);
    set->Search(model.Note(21, 0));
    qv::StringList lines;
    int mstr = -1;
    EXPECT_EQ(set->GetExpEvnt(lines, &mstr), 0);
    EXPECT_EQ(RunToVector(lines), (std::vector<std::string>{"CArticExpDel(1{:w21}), Mstr"}));
    // The last record that rendered a text decides, whatever its condition.
    EXPECT_EQ(mstr, 0);

    CArticRulSet* none = AddSet(Lines({"#set:10", "#searched:_thisEvnt.Next", "#prob:1"}));
    ASSERT_NE(none, nullptr);
    CArticWrkEvnt* cur = model.Note(20, 480);
    CArticWrkEvnt* later = model.Note(22, 960);
    none->Search(cur);
    lines.AddTail("old");
    EXPECT_EQ(none->GetExpEvnt(lines, &mstr), 1);
    EXPECT_TRUE(lines.IsEmpty());
    // The "searched" list marks its events even without expression lines.
    EXPECT_EQ(none->SetSearchFlag(1), 0);
    EXPECT_EQ(later->GetSearch(10), 1);
}

// A line whose condition is not met is not kept, but its output-array argument still takes its
// entries, as rendering the line does.
TEST_F(RulSetRun, UnmetLineStillFillsItsOutputArray)
{
    CArticRulSet* set = AddSet(Lines({"#set:9", "#val1:0", "#exp2:_val1:CArticExpDel(1{_thisEvnt})", "#prob:1"}));
    ASSERT_NE(set, nullptr);
    rules.SetRul(&rules);  // the container reserves the array's event numbers itself
    set->NewRulData(CArticRulDataTables::kAry, 1);
    set->NewRulData(CArticRulDataTables::kVAry, 1);
    // "#exp1:_val1:CArticExpArrayOut(_ary1, &_vary1)" as the parser files it.
    auto rec = std::make_unique<CArticRulExpEvnt>(set, 1);
    rec->SetExpEvntName("CArticExpArrayOut");
    rec->SetRulElmList(rultest::List({rultest::Ref(set->GetDataAry(1)),
                                      rultest::Ref(set->GetDataVAry(1), CArticRulExpEvnt::kVAryOut)}));
    rec->SetRulDataVal(set->GetDataVal(1));
    CArticRulExpEvnt* raw = rec.get();
    set->SetRulExpEvnt(std::move(rec));
    set->AddTailRulExpEvntList(raw);

    CArticWrkEvnt* note = model.Note(21, 0);
    set->Search(note);
    ASSERT_EQ(set->GetDataAry(1)->SetDataEvnt(0, note), 1);
    ASSERT_EQ(set->GetDataAry(1)->SetDataEvnt(1, note), 1);
    qv::StringList lines;
    int mstr = -1;
    EXPECT_EQ(set->GetExpEvnt(lines, &mstr), 1);
    EXPECT_TRUE(lines.IsEmpty());
    EXPECT_EQ(set->GetDataVAry(1)->GetData().substr(0, 2), "2{");
}

TEST_F(RulSetRun, SubroutineCallsPassArgumentsAndResults)
{
    ASSERT_NE(AddSub(Lines({"#sub:10", "#in1:_evnt1", "#in2:_val1", "#val5:_evnt1.Key-_val1", "#out1:_val5"})),
              nullptr);
    CArticRulSet* set = AddSet(Lines({"#set:11", "#val3:0", "#val4:7", "#sub10(_thisEvnt,2,&_val7)",
                                      "#sub10:_val3(_thisEvnt.Next,_val4,&_val8)", "#prob:_val7+_val8"}));
    ASSERT_NE(set, nullptr);
    CArticWrkEvnt* first = model.Note(1, 0, 64);
    CArticWrkEvnt* cur = model.Note(2, 480, 64);
    model.Note(3, 960, 70);
    ASSERT_EQ(set->Search(first), 0);
    EXPECT_DOUBLE_EQ(set->GetDataVal(7)->GetData(), 62.0);
    EXPECT_DOUBLE_EQ(Result(*set), 62.0);  // the conditional call did not run: _val8 is empty

    set->GetDataVal(3)->SetData(1.0);
    ASSERT_EQ(set->Search(cur), 0);
    EXPECT_DOUBLE_EQ(set->GetDataVal(8)->GetData(), 63.0);
    EXPECT_DOUBLE_EQ(Result(*set), 62.0 + 63.0);
}

} // namespace
