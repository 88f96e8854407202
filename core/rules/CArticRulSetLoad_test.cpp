/*
 * Loads rule sets from short lists of text lines and checks the result code, the reported errors
 * and the objects that come out. Loading runs in two passes: the first goes over the lines and
 * reports the faulty ones, and the second, which builds search steps and expression records, runs
 * only when the first found no fault. The tests load through the fixture's LoadSet and read
 * failures back from the CArticErr message list, which they share, so loops that count messages
 * clear it before each load. Sets and subroutines that a test depends on have to be added to the
 * container before the lines that refer to them are loaded.
 */
#include "rules/CArticRulSet.h"

#include "rules/CArticRulDataEvnt.h"
#include "rules/CArticRulDataExv.h"
#include "rules/CArticRulDataSrchd.h"
#include "rules/CArticRulDataVAry.h"
#include "rules/CArticRulDataStr.h"
#include "rules/CArticRulDataVal.h"
#include "rules/CArticRulElm.h"
#include "rules/CArticRulExpEvnt.h"
#include "rules/CArticRulValCode.h"
#include "rules/CArticRulVarGraph.h"
#include "rules/CArticSrchEvnt.h"
#include "testing/RulParseTestKit.h"
// Crosses to search: "#sub" lines become call steps through the binding search fills in; the
// test reads the arguments the parser handed to the real call step.
#include "search/CArticSrchSubRoutine.h"
#include "work/CArticErrDlg.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <vector>

using namespace rulparsetest;

namespace {

using RulSetLoad = RulFixture;

// Copies the list into a vector so that EXPECT_EQ can compare it with a literal as a whole, order
// included.
std::vector<std::string> ToVector(const qv::StringList& list)
{
    std::vector<std::string> out;
    for (const qv::ByteString& s : list) out.push_back(s);
    return out;
}

// The elements of a list as a vector.
std::vector<CArticRulElm*> Elms(const qv::PtrList<CArticRulElm>* list)
{
    std::vector<CArticRulElm*> out;
    // A null list gives an empty vector, so a missing list shows up as a failed size check and not
    // as a crash inside the helper.
    if (list)
        for (CArticRulElm* e : *list) out.push_back(e);
    return out;
}

TEST_F(RulSetLoad, EveryFaultyLineOfPassOneIsReportedAndPassTwoDoesNotRun)
{
    // The result starts at the opposite of the expected value, so a load that never wrote it would
    // fail the check.
    int r = 0;
    // Two lines are at fault in pass 1: _val9 has no definition and #bogus1 is no known keyword.
    // The repeated #func1 is a third fault, but one that only pass 2 can find.
    auto set = LoadSet(Lines({"#set:12", "  #val1: _val9 + 1  ; forward", "#name:Two", "#bogus1:3",
                              "#func1:CArticSrchBreak(1)", "#func1:CArticSrchBreak(0)"}),
                       &r);
    EXPECT_EQ(r, 1);
    // Two kind-3 records and two kind-5 records carrying the lines as written.
    EXPECT_EQ(CArticErr::GetMsgCount(), 4);
    // The detail holds the line untouched: leading blanks, inner spaces and the trailing comment
    // are all still there, although parsing ignores them.
    EXPECT_EQ(ToVector(Details()),
              (std::vector<std::string>{Sj("ｾｯﾄ番号 = 12   行内容 = ") + "  #val1: _val9 + 1  ; forward",
                                        Sj("ｾｯﾄ番号 = 12   行内容 = ") + "#bogus1:3"}));
    std::uint8_t kind = 0;
    qv::ByteString text, cls, func, detail;
    // The function name in a record tells which pass reported it, which is how these tests
    // separate pass 1 faults from pass 2 faults.
    CArticErr::Get(kind, text, cls, func, detail);
    EXPECT_EQ(kind, CArticErr::kKindMsgLine);
    EXPECT_EQ(cls, "CArticRulSet");
    EXPECT_EQ(func, "Load (Phase-1)");
    const qv::ByteString shown = CArticErr::GetErrDlg()->GetAllMsg();
    // rfind with start position 0 can match only at the very beginning, so this is a prefix test:
    // the heading has to come first in the dialog text.
    EXPECT_EQ(shown.rfind(Sj("表現ﾙｰﾙの読込み中にｴﾗｰが発生しました。") + "\r", 0), 0u);
    EXPECT_NE(shown.find(Sj("指定した行の内容に誤りがあります。")), qv::ByteString::npos);
    // Pass 2 built nothing: no step, and the duplicate step number went unreported.
    EXPECT_EQ(set->GetSrchEvnt(1), nullptr);
    EXPECT_EQ(set->GetSrchEvntList()->GetCount(), 0);
}

TEST_F(RulSetLoad, LineBeforeTheSetNumberIsReportedWithUndefinedNumber)
{
    int r = 0;
    // The bad line comes before "#set:3", so no number is known when it is reported. The later
    // header does not change the text of that report, and the header itself is accepted, which
    // leaves a single detail.
    LoadSet(Lines({"#foo:1", "#set:3"}), &r);
    EXPECT_EQ(r, 1);
    EXPECT_EQ(ToVector(Details()), (std::vector<std::string>{Sj("ｾｯﾄ番号 = 未定義   行内容 = #foo:1")}));
}

TEST_F(RulSetLoad, DuplicateStepNumberFailsOnlyInPassTwo)
{
    int r = 0;
    // Pass 1 accepts both lines because it does not compare step numbers. Pass 2 builds step 1
    // from the first line and refuses the second, giving one faulty line and two messages.
    auto set = LoadSet(Lines({"#set:4", "#func1:CArticSrchBreak(1)", "#func1:CArticSrchBreak(0)"}), &r);
    EXPECT_EQ(r, 1);
    EXPECT_EQ(CArticErr::GetMsgCount(), 2);
    EXPECT_EQ(ToVector(Details()),
              (std::vector<std::string>{Sj("ｾｯﾄ番号 = 4   行内容 = ") + "#func1:CArticSrchBreak(0)"}));
    std::uint8_t kind = 0;
    qv::ByteString text, cls, func, detail;
    CArticErr::Get(kind, text, cls, func, detail);
    EXPECT_EQ(func, "Load (Phase-2)");
    // The first line's step stands.
    ASSERT_NE(set->GetSrchEvnt(1), nullptr);
    CArticSrchEvnt::RulElmPtrList args;
    set->GetSrchEvnt(1)->GetRulElmList(&args);
    ASSERT_EQ(args.GetCount(), 1);
    // The argument tells the two lines apart: 1 comes from the first line, while 0 would mean the
    // second had replaced it.
    EXPECT_EQ(args.GetHead()->GetData(), 1.0);
}

TEST_F(RulSetLoad, ProbAndCreWithoutSetNumberFailInPassOne)
{
    // Also the form without underscore, which pass 1 used to let through to pass 2.
    for (const char* line : {"#val1:thisEvnt.Prob+1", "#val1:_thisEvnt.Cre*2", "#prob:thisEvnt.Cre+1",
                             "#prob:exv3:_thisEvnt.Prob-1"}) {
        SCOPED_TRACE(line);
        // Starting from an empty message list makes the count of 2 below belong to this one line.
        CArticErr::Clear();
        int r = 0;
        LoadSet(Lines({"#set:4", line}), &r);
        EXPECT_EQ(r, 1);
        ASSERT_EQ(CArticErr::GetMsgCount(), 2);
        std::uint8_t kind = 0;
        qv::ByteString text, cls, func, detail;
        CArticErr::Get(kind, text, cls, func, detail);
        EXPECT_EQ(func, "Load (Phase-1)");
    }
    int r = 1;
    // The counterpart of the loop above: with a number after the member (Prob3, Cre12) the lines
    // load, with or without the underscore and in both #val and #prob lines.
    LoadSet(Lines({"#set:4", "#val1:thisEvnt.Prob3+1", "#prob:_thisEvnt.Cre12"}), &r);
    EXPECT_EQ(r, 0);
}

TEST_F(RulSetLoad, StepsAndRecordsWithoutNumberFailInPassTwo)
{
    // Pass 1 lets both forms through, so the missing number is noticed only when the step or
    // record is about to be built. Neither list may hold a half-made entry afterwards.
    for (const char* line : {"#func:CArticSrchBreak(1)", "#exp:CArticExpDel(1{_thisEvnt})"}) {
        SCOPED_TRACE(line);
        CArticErr::Clear();
        int r = 0;
        auto set = LoadSet(Lines({"#set:4", line}), &r);
        EXPECT_EQ(r, 1);
        ASSERT_EQ(CArticErr::GetMsgCount(), 2);
        std::uint8_t kind = 0;
        qv::ByteString text, cls, func, detail;
        CArticErr::Get(kind, text, cls, func, detail);
        EXPECT_EQ(func, "Load (Phase-2)");
        EXPECT_EQ(set->GetSrchEvntList()->GetCount(), 0);
        EXPECT_EQ(set->GetRulExpEvntList()->GetCount(), 0);
    }
}

TEST_F(RulSetLoad, CommentsOnlyLoadAndNoLinesFail)
{
    int r = 1;
    // The last line looks like a header but starts with a comment sign, so the set loads without a
    // number and keeps -1.
    auto set = LoadSet(Lines({"; a comment", "", " \t ", "   ;#set:3"}), &r);
    EXPECT_EQ(r, 0);
    EXPECT_EQ(set->GetSetNo(), -1);
    // A list without a single line is a failure, unlike a list of blank and comment lines, and it
    // fails without leaving a message.
    LoadSet(qv::StringList(), &r);
    EXPECT_EQ(r, 1);
    EXPECT_EQ(CArticErr::GetMsgCount(), 0);
}

TEST_F(RulSetLoad, LineVerdicts)
{
    // One row of the table: the lines to load and the result code expected for them.
    struct Case {
        std::vector<const char*> lines;  // after "#set:1"
        int result;
    };
    // A result of 1 says that the load failed, not in which pass. Order matters for values but not
    // for step arguments: "#val4:_val5+1" ahead of "#val5:2" fails because values are resolved in
    // pass 1 as the lines come, whereas "#func1:CArticSrchBreak(_val7)" ahead of "#val7:3" loads
    // because the step is built in pass 2, when _val7 exists. Numbers are accepted up to 100000
    // and refused from 100001. A bare name such as val7 may start or continue a calculation, but a
    // line may not end with one.
    const Case cases[] = {
        // headers
        {{"#set:139", "#set:140"}, 0},
        {{"#set:100001"}, 1},  // beyond the number bound
        {{"#dir:3"}, 0},
        {{"#dir:4"}, 1},
        {{"#dir:-1"}, 0},  // "-" is a delimiter: reads 1
        {{"#dir:"}, 1},
        {{"#name:"}, 1},
        {{"#foo1:1"}, 1},
        {{"#set1:2"}, 1},
        {{"#in1:_val1"}, 1},
        {{"#out1:_val1"}, 1},
        {{"#procNest:1"}, 1},
        {{"#trk1:"}, 1},
        {{"#val1.Time:1"}, 1},
        {{"val1:1"}, 1},
        {{"#sub:10"}, 0},  // a subroutine header in a set is ignored
        {{"#func:CArticSrchBreak(1)"}, 1},
        {{"#exp:CArticExpDel(1{_thisEvnt})"}, 1},
        // arithmetic
        {{"#val1:2", "#val4: _val1 - 24"}, 0},
        {{"#val4:_val5+1", "#val5:2"}, 1},  // defined on a later line
        {{"#val7:1", "#val8:2", "#val9:val7*_val8"}, 0},
        {{"#val1:1", "#val9:_val1*val7"}, 1},  // ends with a bare name
        {{"#val1:1", "#val1:2"}, 1},            // second definition
        {{"#val1:_exv0"}, 1},
        {{"#val1:_thisEvnt"}, 1},  // an event without member
        {{"#val1:_thisEvnt.Prob127"}, 0},
        {{"#val1:\"a\"+1"}, 1},  // a text passes pass 1 only
        {{"#val1:val2+0", "#val2:val1+0"}, 1},  // a cycle
        {{"#val3:_val3+1"}, 1},                 // reads itself
        {{"#val1:((((1))))+1"}, 0},
        {{"#val1:((((1))))"}, 0},
        // exclusion marks and result
        {{"#exv:7,23"}, 0},
        {{"#exv:"}, 1},
        {{"#exv:7,x"}, 1},
        {{"#exv:100000"}, 0},
        {{"#exv:100001"}, 1},
        {{"#prob:exv7,exv23:1"}, 0},
        {{"#prob:inv0x10:1"}, 0},
        {{"#prob:exv7,inv2"}, 1},  // conditions only
        {{"#prob:exv100001:1"}, 1},
        {{"#prob:inv100001:1"}, 1},
        {{"#prob:exvx:1"}, 1},
        // text, event and searched lines
        {{"#str1:Vib3-g02.mid"}, 0},
        {{"#evnt1:_thisEvnt.WrkPre"}, 0},
        {{"#evnt1:_thisEvnt.Pre.Time"}, 1},
        {{"#evnt1:_thisEvnt.Key"}, 1},
        {{"#evnt1:_evnt2"}, 1},      // not defined
        {{"#evnt1:_evnt1.Pre"}, 1},  // follows itself
        {{"#searched:_thisEvnt.Next,_evnt4"}, 0},
        {{"#searched:_val1"}, 1},
        // search lines
        {{"#func1:CArticSrchBreak(_thisEvnt.Key)"}, 0},
        {{"#func1:CArticSrchBreak(1,2)"}, 1},  // passes pass 1, too many elements in pass 2
        {{"#func1:CArticSrchBreak()"}, 1},
        {{"#func1:CArticSrchbreak(1)"}, 1},
        {{"#func1:CArticSrchBreak(\"abc\")"}, 1},
        {{"#func1:CArticSrchBreak(_thisEvnt)"}, 1},
        {{"#func1:CArticSrchBreak(str1)"}, 1},
        {{"#val7:3", "#func1:CArticSrchBreak(val7)"}, 0},
        {{"#func1:CArticSrchBreak(_val7)", "#val7:3"}, 0},  // forward reference in an argument
        {{"#val1:2", "#func1:CArticSrchBreak(&_val1)"}, 1},
        {{"#func1:CArticSrchBreak(_exv0)"}, 1},
        // expression lines
        {{"#exp1:CArticExpTimeSft(1{_thisEvnt},5)"}, 0},
        {{"#exp1:CArticExpTimeSft(2{_thisEvnt,_thisEvnt.Next},5)"}, 0},
        {{"#exp1:CArticExpTimeSft(2{_thisEvnt},5)"}, 1},
        {{"#exp1:CArticExpTimeSft(1{_thisEvnt,_thisEvnt.Next},5)"}, 1},
        {{"#exp1:CArticExpTimeSft(1{_thisEvnt.Key},5)"}, 1},
        {{"#exp1:CArticExpTimeSft(_thisEvnt,5)"}, 1},
        {{"#exp1:CArticExpTimeSft(1{_thisEvnt})"}, 1},
        {{"#exp1:CArticExpTimeSft(1{_thisEvnt},5,9)"}, 0},  // beyond the count: not examined
        {{"#exp1:CArticExpTimeSft(1{_thisEvnt},_thisEvnt.Dur)"}, 0},
        {{"#exp1:CArticExpTimeSft(0{},5)"}, 0},
        {{"#exp1:CArticExpTimeSft(5,1{_thisEvnt})"}, 1},
        {{"#val1:1", "#exp1:CArticExpTimeSft(1{_thisEvnt},val1)"}, 1},
        {{"#exp1:CArticExpTimesft(1{_thisEvnt},5)"}, 1},
        {{"#exp1:nSrch"}, 0},
        {{"#val1:1", "#exp1:_val1"}, 1},
        {{"#exp1:_val9:CArticExpDel(1{_thisEvnt})"}, 1},
        {{"#exp1:CArticExpDel(1{_thisEvnt})", "#exp1:CArticExpDel(1{_thisEvnt})"}, 1},
        {{"#exp1:CArticExpArrayOut(1{_thisEvnt},&_vary1)"}, 0},
        {{"#exp1:CArticExpArrayOut(1{_thisEvnt},&_val1)"}, 1},
        {{"#exp1:CArticExpArrayOut(1{_thisEvnt},&_vary1)", "#exp2:CArticExpTimeSft(_vary1,1)"}, 0},
        {{"#exp1:CArticExpArrayOut(1{_thisEvnt},&_vary1)", "#exp2:CArticExpArrayOut(1{_thisEvnt},&_vary1)"}, 1},
        {{"#val2:1", "#exp1:CArticExpDebug_i2(1{_thisEvnt},\"\x83\x7D\",_val2)"}, 0},  // a trail byte "}"
    };
    for (const Case& c : cases) {
        // Each case gets a fresh list with its own header, so variables and steps of one case
        // cannot affect the next.
        qv::StringList lines = Lines({"#set:1"});
        std::string shown;
        for (const char* line : c.lines) {
            lines.AddTail(line);
            shown += std::string(line) + " | ";
        }
        // -1 is neither verdict, so a result that was never written fails for both kinds of case.
        int r = -1;
        LoadSet(lines, &r);
        // The joined lines are printed on failure, since the position in the table would be hard
        // to trace back.
        EXPECT_EQ(r, c.result) << shown;
    }
}

TEST_F(RulSetLoad, DeeplyNestedGroupsAreRefused)
{
    int r = 0;
    const std::string deep = std::string(100, '(') + "1" + std::string(100, ')');
    // The joined string is a temporary that lives to the end of the whole statement, so the
    // pointer from c_str() stays valid while Lines and LoadSet use it.
    auto set = LoadSet(Lines({"#set:1", ("#val1:" + deep).c_str()}), &r);
    EXPECT_EQ(r, 0);
    EXPECT_DOUBLE_EQ(set->GetDataVal(1)->GetData(), 1.0);
    // 100 nested pairs load and still evaluate to 1, while 100000 have to come back as an ordinary
    // failed load. The limit lies between the two and is not pinned here.
    const std::string deeper = std::string(100000, '(') + "1" + std::string(100000, ')');
    LoadSet(Lines({"#set:1", ("#val1:" + deeper).c_str()}), &r);
    EXPECT_EQ(r, 1);
}

TEST_F(RulSetLoad, HeaderValuesAndTexts)
{
    int r = 1;
    // For #set and #name the first line wins and the repeat is ignored without an error, hence 139
    // and set_NoteInfoToTime below.
    auto set = LoadSet(Lines({"#set:139", "#set:140", "#name:set_NoteInfoToTime", "#name:other", "#dir:2",
                              "#str1:Vib3-g02.mid", "#str2:\"a b\":rest",
                              // tabs go everywhere, spaces outside quotes; a comment starts at any ';'
                              "#str3 :\t\"c\td e\";\"f g\"", "#str4:\"x;y\""}),
                       &r);
    ASSERT_EQ(r, 0);
    EXPECT_EQ(set->GetSetNo(), 139);
    EXPECT_EQ(set->GetName(), "set_NoteInfoToTime");
    EXPECT_EQ(set->GetDirection(), 2);
    EXPECT_EQ(set->GetDataStr(1)->GetData(), "Vib3-g02.mid");
    // The quotes are part of the stored text, and what follows the colon after the closing quote
    // is dropped.
    EXPECT_EQ(set->GetDataStr(2)->GetData(), "\"a b\"");
    // Traced: the comment cut leaves "c<tab>d e" in its quotes, the tab goes even inside the
    // quotes, and the quoted space stays, giving "cd e".
    EXPECT_EQ(set->GetDataStr(3)->GetData(), "\"cd e\"");
    // The comment cut pays no attention to quotes, so "x;y" ends at the semicolon and keeps only
    // its opening quote.
    EXPECT_EQ(set->GetDataStr(4)->GetData(), "\"x");

    // Without a container the set number stays unknown.
    CArticRulSet loose(nullptr, &model.wrk);
    EXPECT_EQ(loose.Load(Lines({"#set:5"}), nullptr), 0);
    EXPECT_EQ(loose.GetSetNo(), -1);
}

TEST_F(RulSetLoad, DuplicateSetNumberIsFlaggedNotRefused)
{
    // Puts number 9 into the container first, so that the next load finds it taken.
    ASSERT_NE(AddSet(Lines({"#set:9"})), nullptr);
    int r = 1;
    int dup = 0;
    LoadSet(Lines({"#set:9", "#prob:1"}), &r, &dup);
    EXPECT_EQ(r, 0);
    EXPECT_EQ(dup, 1);
    // Reset before the second load, so the check shows that an unused number leaves the flag
    // alone.
    dup = 0;
    LoadSet(Lines({"#set:10"}), &r, &dup);
    EXPECT_EQ(dup, 0);
}

TEST_F(RulSetLoad, ArithmeticIsBuiltLeftToRightWithGroups)
{
    int r = 1;
    // There is no operator precedence: 2+3*4 is (2+3)*4 = 20, and only parentheses change the
    // order. The plus sign after "#val146" is ignored, and $10 is hexadecimal, so $10/4 is 16/4 =
    // 4.
    auto set = LoadSet(Lines({"#set:2", "#val130:10", "#val141:5", "#val76:2",
                              "#val146+:_val130 - (_val141 - _val76)", "#val1:2+3*4", "#val2:-(_val1)",
                              "#val3:1-(_val141*_val76)", "#val4:-_val1*-1", "#val5:$10/4", "#prob:_val146"}),
                       &r);
    ASSERT_EQ(r, 0);

    const auto top = Elms(set->GetDataVal(146)->GetRulElmList());
    ASSERT_EQ(top.size(), 2u);
    // Comparing pointers shows that the element refers to the set's own variable and does not hold
    // a copy of its value.
    EXPECT_EQ(top[0]->GetRulData(), set->GetDataVal(130));
    // An operator is stored on the operand to its left, so 130 carries the minus that joins it to
    // the group. GetPlus is separate: it is the operand's own leading sign, here positive.
    EXPECT_EQ(top[0]->GetSign(), CArticRulElm::kSignSub);
    EXPECT_EQ(top[0]->GetPlus(), 1);
    const auto group = Elms(top[1]->GetRulElmList());
    ASSERT_EQ(group.size(), 2u);
    EXPECT_EQ(group[0]->GetRulData(), set->GetDataVal(141));
    EXPECT_EQ(group[0]->GetSign(), CArticRulElm::kSignSub);
    EXPECT_EQ(group[1]->GetRulData(), set->GetDataVal(76));
    // The last operand of a level has nothing to its right and therefore carries no operator.
    EXPECT_EQ(top[1]->GetSign(), CArticRulElm::kSignNone);

    // 10 - (5 - 2) = 7. The others follow the same way: -(20) = -20, 1 - (5*2) = -9, and -20 * -1
    // = 20.
    EXPECT_DOUBLE_EQ(set->GetDataVal(146)->GetData(), 7.0);
    EXPECT_DOUBLE_EQ(set->GetDataVal(1)->GetData(), 20.0);
    EXPECT_DOUBLE_EQ(set->GetDataVal(2)->GetData(), -20.0);
    EXPECT_DOUBLE_EQ(set->GetDataVal(3)->GetData(), -9.0);
    EXPECT_DOUBLE_EQ(set->GetDataVal(4)->GetData(), 20.0);
    EXPECT_DOUBLE_EQ(set->GetDataVal(5)->GetData(), 4.0);
    double result = 0.0;
    // This overload gives the result of the #prob line, which refers to _val146 and so also yields
    // 7.
    EXPECT_EQ(set->GetDataVal(&result), 0);
    EXPECT_DOUBLE_EQ(result, 7.0);
}

TEST_F(RulSetLoad, MembersAndBareNamesInArithmetic)
{
    int r = 1;
    // The digit in "_thisEvnt1" has no effect: the name still means the current event, as the
    // value 480 below shows.
    auto set = LoadSet(Lines({"#set:2", "#val7:3", "#val1:val7+_thisEvnt.Key", "#val2:thisEvnt.Velo+0",
                              "#val3:_thisEvnt.Prob35", "#val4:_thisEvnt1.Time"}),
                       &r);
    ASSERT_EQ(r, 0);
    const auto third = Elms(set->GetDataVal(3)->GetRulElmList());
    ASSERT_EQ(third.size(), 1u);
    EXPECT_EQ(third[0]->GetDataType(), rul::kMemProb);
    // The number after Prob is kept as the element's data. It selects which set's probability is
    // read and is not itself the value.
    EXPECT_EQ(third[0]->GetData(), 35.0);

    CArticWrkEvnt* note = model.Note(7, 480, 64);
    note->SetProb(35, 0.5);
    // The event is set after loading, so the values below are worked out from the current event
    // when they are read: 3 + key 64 = 67, and Prob35 gives the 0.5 stored just above.
    ASSERT_EQ(set->SetWrkEvnt(note), 0);
    EXPECT_DOUBLE_EQ(set->GetDataVal(1)->GetData(), 67.0);
    EXPECT_DOUBLE_EQ(set->GetDataVal(2)->GetData(), 100.0);
    EXPECT_DOUBLE_EQ(set->GetDataVal(3)->GetData(), 0.5);
    EXPECT_DOUBLE_EQ(set->GetDataVal(4)->GetData(), 480.0);
}

TEST_F(RulSetLoad, ResultConditionsAndMarks)
{
    int r = 1;
    // Numbers follow the C prefixes: 010 is octal and gives 8, 0x11 is hexadecimal and gives 17.
    // The conditions before the last colon go into two separate lists, and only the part after it
    // is the value.
    auto set = LoadSet(Lines({"#set:3", "#exv:7,010", "#prob:exv7,inv3,exv0x11:0.5"}), &r);
    ASSERT_EQ(r, 0);
    std::vector<int> exv, inv, marks;
    for (const CArticData& d : *set->GetDataVal()->GetExvNoList()) exv.push_back(d.GetIntData());
    for (const CArticData& d : *set->GetDataVal()->GetInvNoList()) inv.push_back(d.GetIntData());
    for (const CArticData& d : *set->GetDataExv()->GetElmList()) marks.push_back(d.GetIntData());
    EXPECT_EQ(exv, (std::vector<int>{7, 17}));
    EXPECT_EQ(inv, (std::vector<int>{3}));
    EXPECT_EQ(marks, (std::vector<int>{7, 8}));
    double result = 0.0;
    set->GetDataVal(&result);
    EXPECT_DOUBLE_EQ(result, 0.5);
}

TEST_F(RulSetLoad, EventVariablesFollowTheirSource)
{
    int r = 1;
    auto set = LoadSet(Lines({"#set:2", "#evnt1:_thisEvnt.Pre", "#evnt2:_evnt1.Pre", "#evnt3:_evnt2",
                              "#val1:_evnt2.Key", "#searched:_evnt1,_thisEvnt.Next"}),
                       &r);
    ASSERT_EQ(r, 0);
    // GetDataEvnt without a number is the variable of the current event, the root that event
    // variables lead back to.
    EXPECT_EQ(set->GetDataEvnt(1)->GetDataEvnt(), set->GetDataEvnt());
    EXPECT_EQ(set->GetDataEvnt(1)->GetDataType(), rul::kNavPre);
    EXPECT_EQ(set->GetDataEvnt(3)->GetDataEvnt(), set->GetDataEvnt(2));
    // A reference without a member means the same event as its source, which is stored as a
    // navigation kind of its own.
    EXPECT_EQ(set->GetDataEvnt(3)->GetDataType(), rul::kNavSelf);

    model.Note(1, 0, 60);
    model.Note(2, 480, 62);
    CArticWrkEvnt* third = model.Note(3, 960, 64);
    CArticWrkEvnt* fourth = model.Note(4, 1440, 65);
    set->SetWrkEvnt(fourth);
    // evnt2 is two steps back: from the fourth note that is the second with key 62, and from the
    // third it is the first with key 60. Changing the current event is enough to move the whole
    // chain.
    EXPECT_DOUBLE_EQ(set->GetDataVal(1)->GetData(), 62.0);
    set->SetWrkEvnt(third);
    EXPECT_DOUBLE_EQ(set->GetDataVal(1)->GetData(), 60.0);
    const auto searched = Elms(set->GetDataSrchd()->GetRulElmList());
    ASSERT_EQ(searched.size(), 2u);
    EXPECT_EQ(searched[0]->GetRulData(), set->GetDataEvnt(1));
    // The searched list keeps the navigation on the element, so _thisEvnt.Next needs no event
    // variable of its own.
    EXPECT_EQ(searched[1]->GetDataType(), rul::kNavNext);
}

// Exposes the argument checks to try signatures no registered step has.
class ArgProbe : public CArticRulSet {
public:
    using CArticRulSet::CArticRulSet;
    using CArticRulSet::CheckSrchArgument;
    using CArticRulSet::MakeSrchArgument;
};

TEST_F(RulSetLoad, SearchArgumentsAgainstASignature)
{
    // The probe is used without loading any lines, so its variables and steps come only from the
    // calls below.
    ArgProbe set(&rules, &model.wrk);
    // Each array holds one mask per argument. The calls pass the number of inputs with their
    // masks, then the number of outputs with theirs.
    const int numOrText[] = {rul::kMaskNumIn | rul::kMaskTextIn};
    const int valOut[] = {rul::kMaskValOut};

    // An output defines its variable; naming it again is a second definition.
    CExString body("(_thisEvnt.Key,&_val3)");
    EXPECT_EQ(set.CheckSrchArgument(body, 1, numOrText, 1, valOut), 0);
    EXPECT_NE(set.GetDataVal(3), nullptr);
    // The body is set again before each call even when the text is the same, so no call depends on
    // what the one before left in it.
    body = "(_thisEvnt.Key,&_val3)";
    EXPECT_EQ(set.CheckSrchArgument(body, 1, numOrText, 1, valOut), 1);
    body = "(&_val4)";
    EXPECT_EQ(set.CheckSrchArgument(body, 1, numOrText, 0, valOut), 1);  // an output where an input goes

    // A text passes a mask that admits it, but is never built into a step.
    body = "(\"Pg\")";
    EXPECT_EQ(set.CheckSrchArgument(body, 1, numOrText, 0, valOut), 0);
    body = "(\"Pg\")";
    EXPECT_EQ(set.MakeSrchArgument(body, "CArticSrchBreak", 1, 1, numOrText, 0, valOut), 1);
    // The refused build must leave step number 1 free, because the next call builds a step under
    // it.
    EXPECT_EQ(set.GetSrchEvnt(1), nullptr);
    body = "(-5)";
    EXPECT_EQ(set.MakeSrchArgument(body, "CArticSrchBreak", 1, 1, numOrText, 0, valOut), 0);
    ASSERT_NE(set.GetSrchEvnt(1), nullptr);
    EXPECT_EQ(set.GetSrchEvnt(1)->GetClassName(), "CArticSrchBreak");
    body = "(3)";
    EXPECT_EQ(set.MakeSrchArgument(body, "CArticSrchBreak", 1, 1, numOrText, 0, valOut), 1);  // number in use
}

TEST_F(RulSetLoad, SearchLinesBecomeStepsInLineOrder)
{
    int r = 1;
    // The numbers run against the line order on purpose: steps stay in the order of their lines, 5
    // before 2, and are not sorted by number.
    auto set = LoadSet(Lines({"#set:2", "#func5:CArticSrchBreak(_thisEvnt.Key)", "#func2:CArticSrchBreak(-1)"}), &r);
    ASSERT_EQ(r, 0);
    std::vector<std::uint32_t> order;
    for (CArticSrchEvnt* step : *set->GetSrchEvntList()) order.push_back(step->GetEvntNo());
    EXPECT_EQ(order, (std::vector<std::uint32_t>{5, 2}));
    CArticSrchEvnt::RulElmPtrList args;
    set->GetSrchEvnt(5)->GetRulElmList(&args);
    ASSERT_EQ(args.GetCount(), 1);
    EXPECT_EQ(args.GetHead()->GetRulData(), set->GetDataEvnt());
    // The argument is a reference to the event plus the member to read, not a key value fixed at
    // load time.
    EXPECT_EQ(args.GetHead()->GetDataType(), rul::kMemKey);
    EXPECT_EQ(set->GetSrchEvnt(5)->GetRulSet(), set.get());
}

TEST_F(RulSetLoad, ExpressionLinesBecomeRecords)
{
    int r = 1;
    // The prefixes before the class name are optional. nSrch clears the searched flag, which is
    // otherwise 1, Mstr sets the master flag, and a value variable such as _val31 is attached to
    // the record. The brace form "2{...}" makes one argument that holds two events.
    auto set = LoadSet(Lines({"#set:2", "#val2:3", "#val31:1",
                              "#exp2:nSrch:CArticExpDebug_i2( 1{_thisEvnt}, \"Chord\", _val2)",
                              "#exp1:_val31:Mstr:CArticExpTimeSft( 2{_thisEvnt, _thisEvnt.Next}, -_val2)",
                              "#exp3:CArticExpArrayOut(0{},&_vary1)"}),
                       &r);
    // On failure the first reported line is printed. The check for an empty list is needed because
    // a load can fail without leaving a detail.
    ASSERT_EQ(r, 0) << Utf8(Details().IsEmpty() ? qv::ByteString() : Details().GetHead());
    EXPECT_EQ(set->GetHasExp(), 1);
    std::vector<std::uint32_t> order;
    for (CArticRulExpEvnt* rec : *set->GetRulExpEvntList()) order.push_back(rec->GetEvntNo());
    EXPECT_EQ(order, (std::vector<std::uint32_t>{2, 1, 3}));

    CArticRulExpEvnt* debug = set->GetRulExpEvnt(2);
    EXPECT_EQ(debug->GetExpEvntName(), "CArticExpDebug_i2");
    EXPECT_EQ(debug->GetSearched(), 0);
    EXPECT_EQ(debug->GetMstr(), 0);
    EXPECT_EQ(debug->GetRulDataVal(), nullptr);
    const auto args = Elms(debug->GetRulElmList());
    ASSERT_EQ(args.size(), 3u);
    // The braces form one element with a list of its own, so the record has three arguments,
    // however many events the group names.
    EXPECT_EQ(Elms(args[0]->GetRulElmList()).size(), 1u);
    EXPECT_EQ(args[1]->GetStrData(), "\"Chord\"");
    EXPECT_EQ(args[2]->GetRulData(), set->GetDataVal(2));

    CArticRulExpEvnt* sft = set->GetRulExpEvnt(1);
    EXPECT_EQ(sft->GetSearched(), 1);
    EXPECT_EQ(sft->GetMstr(), 1);
    EXPECT_EQ(sft->GetRulDataVal(), set->GetDataVal(31));
    const auto sftArgs = Elms(sft->GetRulElmList());
    ASSERT_EQ(sftArgs.size(), 2u);
    const auto members = Elms(sftArgs[0]->GetRulElmList());
    ASSERT_EQ(members.size(), 2u);
    EXPECT_EQ(members[1]->GetDataType(), rul::kNavNext);
    // The minus in front of _val2 is kept as the element's own sign, not as an operator between
    // operands.
    EXPECT_EQ(sftArgs[1]->GetPlus(), 0);

    const auto outArgs = Elms(set->GetRulExpEvnt(3)->GetRulElmList());
    ASSERT_EQ(outArgs.size(), 2u);
    // "0{}" still counts as an argument: its element exists, but with nothing in its list.
    EXPECT_EQ(Elms(outArgs[0]->GetRulElmList()).size(), 0u);
    EXPECT_EQ(outArgs[1]->GetRulData(), static_cast<CArticRulData*>(set->GetDataVAry(1)));
    EXPECT_EQ(outArgs[1]->GetDataType(), CArticRulExpEvnt::kVAryOut);

    // A prefix alone builds nothing; the set still counts as one with expressions.
    auto bare = LoadSet(Lines({"#set:3", "#exp1:nSrch"}), &r);
    EXPECT_EQ(r, 0);
    EXPECT_EQ(bare->GetRulExpEvntList()->GetCount(), 0);
}

// A subroutine of two inputs (an event and a value) and one output.
const std::initializer_list<const char*> kSubKeyDiff = {"#sub:10", "#name:KeyDiff", "#in1:_evnt1", "#in2:_val1",
                                                        "#val5:_evnt1.Key-_val1", "#out1:_val5"};

TEST_F(RulSetLoad, SubroutineCallsAreCheckedAgainstTheParameters)
{
    // The subroutine has to be in the container before a call to it is loaded, because each call
    // is checked against its parameters: first an event, then a value, then one value output.
    ASSERT_NE(AddSub(Lines(kSubKeyDiff)), nullptr);
    struct Case {
        const char* line;
        int result;
    };
    // Arguments are matched by position, kind and count, inputs first and then outputs marked with
    // "&". A condition changes the outcome for an unknown subroutine: "#sub11(...)" fails while
    // "#sub11:_val3(...)" loads without building a step. The condition itself must be defined, so
    // _val9 is refused.
    const Case cases[] = {
        {"#sub10(_thisEvnt,2,&_val7)", 0},
        {"#sub10(_thisEvnt.Next,_thisEvnt.Key,&_val7)", 0},
        {"#sub10(_thisEvnt,&_val7)", 1},            // an input missing
        {"#sub10(_thisEvnt,2,3,&_val7)", 1},        // an input too many
        {"#sub10(_thisEvnt,2)", 1},                 // the output missing
        {"#sub10(2,_thisEvnt,&_val7)", 1},          // kinds swapped
        {"#sub10(_thisEvnt,\"x\",&_val7)", 1},      // a text for a value
        {"#sub10(_thisEvnt,val3,&_val7)", 1},       // no kind
        {"#sub10(_thisEvnt,2,&_str7)", 1},          // output of another kind
        {"#sub11(_thisEvnt,2,&_val7)", 1},          // no such subroutine
        {"#sub11:_val3(_thisEvnt,2,&_val7)", 0},    // conditional: accepted, nothing built
        {"#sub10:_val9(_thisEvnt,2,&_val7)", 1},    // condition not defined
        {"#sub10:_val3(_thisEvnt,2,&_val7)", 0},
    };
    for (const Case& c : cases) {
        int r = -1;
        // "#val3:1" comes first so that the conditional cases find their variable.
        auto set = LoadSet(Lines({"#set:1", "#val3:1", c.line}), &r);
        EXPECT_EQ(r, c.result) << c.line;
    }
}

TEST_F(RulSetLoad, SubroutineCallStepsAreNumberedInTheirOrder)
{
    ASSERT_NE(AddSub(Lines(kSubKeyDiff)), nullptr);
    ASSERT_NE(AddSub(Lines({"#sub:4", "#in1:_val1", "#out1:_val1"})), nullptr);
    int r = 1;
    auto set = LoadSet(Lines({"#set:1", "#val3:1", "#sub4(1,&_val8)", "#func9:CArticSrchBreak(1)",
                              "#sub10:_val3(_thisEvnt,2,&_val7)"}),
                       &r);
    ASSERT_EQ(r, 0);
    // The index counts calls only, in line order: sub 4 is 0 and sub 10 is 1, although the #func9
    // step stands between them.
    auto* first = dynamic_cast<CArticSrchSubRoutine*>(set->GetSubRoutine(0));
    auto* second = dynamic_cast<CArticSrchSubRoutine*>(set->GetSubRoutine(1));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->GetSubNo(), 4);
    EXPECT_EQ(first->GetCondition(), nullptr);
    EXPECT_EQ(second->GetSubNo(), 10);
    EXPECT_EQ(second->GetCondition(), set->GetDataVal(3));
    EXPECT_EQ(second->GetRulElmInList()->GetCount(), 2);
    EXPECT_EQ(second->GetRulElmOutList()->GetCount(), 1);
    EXPECT_EQ(second->GetRulElmOutList()->GetHead()->GetRulData(), set->GetDataVal(7));
    std::vector<CArticSrchEvnt*> order;
    for (CArticSrchEvnt* step : *set->GetSrchEvntList()) order.push_back(step);
    // In the step list calls and ordinary steps share one sequence, the order of their lines.
    EXPECT_EQ(order, (std::vector<CArticSrchEvnt*>{first, set->GetSrchEvnt(9), second}));
}

TEST_F(RulSetLoad, CallToASubroutineLoadedLaterFails)
{
    // The same lines are loaded twice, before and after subroutine 20 exists, so the only
    // difference between the two results is what the container holds.
    const auto caller = Lines({"#set:1", "#sub20(5,&_val1)"});
    int r = 0;
    LoadSet(caller, &r);
    EXPECT_EQ(r, 1);
    // A subroutine calling one loaded after it fails the same way.
    EXPECT_EQ(AddSub(Lines({"#sub:21", "#in1:_val1", "#sub20(_val1,&_val2)", "#out1:_val2"})), nullptr);

    ASSERT_NE(AddSub(Lines({"#sub:20", "#in1:_val1", "#out1:_val1"})), nullptr);
    LoadSet(caller, &r);
    EXPECT_EQ(r, 0);
    // The failed attempt must not have taken number 21, or this second one could not succeed.
    EXPECT_NE(AddSub(Lines({"#sub:21", "#in1:_val1", "#sub20(_val1,&_val2)", "#out1:_val2"})), nullptr);
}

// Random value and event lines, some closing cycles, against a plain line-by-line walk: each
// line is refused when, over the lines accepted before it, its variable comes back to itself.
TEST_F(RulSetLoad, CycleChecksRefuseTheLinesThePlainWalkRefuses)
{
    // The fixed seed gives the same random numbers on each run, so a failing round can be
    // repeated.
    std::mt19937 rng(7);
    int refusing = 0;
    for (int round = 0; round < 60; ++round) {
        CArticErr::Clear();
        // 2 to 11 variables: few enough that random references often close a cycle.
        const int n = 2 + static_cast<int>(rng() % 10);
        std::vector<int> order(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) order[static_cast<std::size_t>(i)] = i + 1;
        std::shuffle(order.begin(), order.end(), rng);

        qv::StringList lines;
        lines.AddTail("#set:12");
        std::vector<std::string> expected;
        // Variables are numbered from 1, so slot 0 is unused here; in follows, 0 means that the
        // variable follows no other.
        std::vector<std::set<int>> reads(static_cast<std::size_t>(n + 1));  // accepted value lines
        std::vector<int> follows(static_cast<std::size_t>(n + 1), 0);        // accepted event lines
        // Depth-first walk over the accepted lines. The target is tested before the seen set, so a
        // line that reads itself is found at once, and the seen set keeps shared references from
        // being walked again.
        auto reaches = [&](int from, int target) {
            std::vector<int> stack{from};
            std::set<int> seen;
            while (!stack.empty()) {
                const int v = stack.back();
                stack.pop_back();
                if (v == target) return true;
                if (!seen.insert(v).second) continue;
                for (int w : reads[static_cast<std::size_t>(v)]) stack.push_back(w);
            }
            return false;
        };
        for (int k : order) {
            std::set<int> refs;
            // Bare names may read variables of later lines; the line ends with a number.
            std::string line = "#val" + std::to_string(k) + ":";
            for (int c = static_cast<int>(rng() % 3); c > 0; --c) {
                const int ref = 1 + static_cast<int>(rng() % static_cast<unsigned>(n));
                refs.insert(ref);
                line += "val" + std::to_string(ref) + (rng() % 2 ? "+" : "*");
            }
            line += "1";
            bool cycle = false;
            // Example: if val1 was accepted reading val2, a line for val2 that reads val1 walks 1
            // then 2, reaches its own variable and is expected to be refused.
            for (int ref : refs) cycle = cycle || reaches(ref, k);
            if (cycle)
                expected.push_back(line);
            else
                reads[static_cast<std::size_t>(k)] = refs;
            // The line is loaded whether or not a refusal is expected. A refused one adds nothing
            // to reads, so later lines are judged as if it read no variables.
            lines.AddTail(line);
        }
        // An event line follows a variable of an earlier line, or its own.
        std::vector<int> defined;
        for (int k : order) {
            // Added before the source is drawn, so a line may pick its own variable. As sources
            // are otherwise earlier lines, following itself is the only cycle an event line can
            // close here.
            defined.push_back(k);
            const int src = defined[rng() % defined.size()];
            const std::string line = "#evnt" + std::to_string(k) + ":_evnt" + std::to_string(src) + ".Pre";
            bool cycle = false;
            // Ends at 0 or at k. It cannot run forever, because refused lines are never entered in
            // follows and the accepted ones hold no cycle.
            for (int v = src; v != 0 && !cycle; v = follows[static_cast<std::size_t>(v)]) cycle = v == k;
            if (cycle)
                expected.push_back(line);
            else
                follows[static_cast<std::size_t>(k)] = src;
            lines.AddTail(line);
        }

        int r = 0;
        auto set = LoadSet(lines, &r);
        std::vector<std::string> reported;
        // Cuts the set number and label off the detail, leaving the raw line to compare with the
        // expected one. The order must agree too: value lines first, then event lines.
        for (const qv::ByteString& d : Details()) reported.push_back(d.substr(d.find(Sj("行内容 = ")) + Sj("行内容 = ").size()));
        EXPECT_EQ(reported, expected) << "round " << round;
        EXPECT_EQ(r, expected.empty() ? 0 : 1) << "round " << round;
        refusing += !expected.empty();
    }
    // Without enough refusing rounds the comparison would pass while testing hardly any cycle.
    EXPECT_GT(refusing, 20);  // the table does close cycles
}

// Thousands of chained value and event lines load (each reads the one before).
TEST_F(RulSetLoad, LongChainsOfVariablesLoad)
{
    qv::StringList lines;
    lines.AddTail("#set:3");
    lines.AddTail("#val1:_thisEvnt.Key");
    lines.AddTail("#evnt1:_thisEvnt.Pre");
    // Has to stay below the bound on value chains tested further down, or the #val lines would be
    // refused as too long.
    const int kCount = 3000;
    for (int i = 2; i <= kCount; ++i) {
        lines.AddTail("#val" + std::to_string(i) + ":_val" + std::to_string(i - 1) + "+1");
        lines.AddTail("#evnt" + std::to_string(i) + ":_evnt" + std::to_string(i - 1) + ".Pre");
    }
    lines.AddTail("#prob:_val" + std::to_string(kCount) + "/1000");
    int r = 0;
    auto set = LoadSet(lines, &r);
    EXPECT_EQ(r, 0);
    EXPECT_EQ(CArticErr::GetMsgCount(), 0);
}

// Reading a value variable reads its chain level by level: a chain past the bound is refused
// at its first line too long, and the longest one allowed reads back, in and out of the loop.
TEST_F(RulSetLoad, OverlongChainsOfValueVariablesAreRefusedWhereTheyPassTheBound)
{
    // Builds val1 = 1 and each further variable as the one before plus 1, so val n reads as n
    // while no line is refused.
    auto chain = [](int count, const std::string& prob) {
        qv::StringList lines;
        lines.AddTail("#set:3");
        lines.AddTail("#val1:1");
        for (int i = 2; i <= count; ++i)
            lines.AddTail("#val" + std::to_string(i) + ":_val" + std::to_string(i - 1) + "+1");
        lines.AddTail(prob);
        return lines;
    };
    const int kMax = CArticRulVarGraph::kMaxValChain;

    int r = 0;
    // 20000 has to exceed the bound, yet the rest after the refused line must fit within it, or a
    // second line would be refused and the single detail expected below would not hold.
    auto set = LoadSet(chain(20000, "#prob:_val20000"), &r);
    EXPECT_EQ(r, 1);
    // The refused line reads nothing; the lines after it start a chain of their own.
    EXPECT_EQ(set->GetDataVal()->GetData(), double(20000 - kMax - 1));
    const std::string tooLong = "#val" + std::to_string(kMax + 1) + ":_val" + std::to_string(kMax) + "+1";
    ASSERT_EQ(Details().GetCount(), 1);
    EXPECT_NE(std::string(Details().GetHead()).find(tooLong), std::string::npos);

    // The longest chain allowed, a "#prob" on top.
    CArticErr::Clear();
    // The #prob line counts as one level, so kMax - 1 variables below it make a chain of exactly
    // kMax.
    set = LoadSet(chain(kMax - 1, "#prob:_val" + std::to_string(kMax - 1)), &r);
    EXPECT_EQ(r, 0);
    EXPECT_EQ(CArticErr::GetMsgCount(), 0);
    EXPECT_EQ(set->GetDataVal()->GetData(), double(kMax - 1));
    {
        // The same value is read again while a Loop object is alive; the inner braces end it right
        // after the check.
        const CArticRulValCode::Loop loop;
        EXPECT_EQ(set->GetDataVal()->GetData(), double(kMax - 1));
    }
}

} // namespace
