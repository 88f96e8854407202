// A small rule script loaded unit by unit and run on hand-built notes: init unit, subroutine,
// rule sets with break steps, subroutine calls, arithmetic on note members and "#exp" lines.
#include "base/Cp932.h"
#include "rules/ArticRulCodes.h"
#include "rules/ArticRulExpCatalog.h"
#include "rules/CArticRul.h"
#include "rules/CArticRulInit.h"
#include "rules/CArticRulSet.h"
#include "rules/CArticRulSub.h"
#include "testing/RulTestKit.h"
#include "work/CArticErr.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

using namespace rultest;

namespace {

// The expression classes the script names, with their argument descriptions.
int ScriptExpInfo(const qv::ByteString& name, int* count, int* masks)
{
    const int N = rul::kMaskNumIn, T = rul::kMaskTextIn, L = rul::kMaskEvntList;
    struct Row {
        const char* name;
        int count;
        int masks[4];
    };
    // Rows with fewer than four arguments leave the remaining masks zero. A class with five
    // arguments would need a larger array here.
    static const Row kRows[] = {
        {"CArticExpTimeSft", 2, {L, N}},
        {"CArticExpDurRel", 2, {L, N}},
        {"CArticExpDebug_i2", 3, {L, T, N}},
        {"CArticExpDurAll", 4, {T, T, N, N}},
    };
    for (const Row& r : kRows) {
        if (name != r.name) continue;
        *count = r.count;
        // Writes only as many masks as the class has arguments, two for CArticExpTimeSft, so the
        // caller's array must hold at least that many.
        for (int i = 0; i < r.count; ++i) masks[i] = r.masks[i];
        return 0;
    }
    // An unknown name returns 1 and leaves count and masks untouched.
    return 1;
}

struct RuleScript : ::testing::Test {
    Model m;
    // Takes the address of m.wrk, so m has to be declared before it: members are built in order
    // and destroyed in reverse.
    CArticRul rul{&m.wrk, nullptr};
    rul::ExpArgmentInfoFn saved = nullptr;
    CArticWrkEvnt* n57 = nullptr;
    CArticWrkEvnt* n58 = nullptr;
    CArticWrkEvnt* n59 = nullptr;

    void SetUp() override
    {
        // The messages are reached through static calls and outlast a test, so they are cleared
        // here for the later counts to cover this test alone.
        CArticErr::Clear();
        CArticErr::DispErrDlg(0);
        // Swaps in the table above and keeps the previous function, which TearDown puts back for
        // the tests that follow.
        saved = rul::SetExpArgmentInfo(&ScriptExpInfo);
        n57 = m.Note(57, 0, 60);
        n58 = m.Note(58, 480, 62);
        n59 = m.Note(59, 960, 64);
        // Gives the third note a velocity of 80, which the expected 8.8 below depends on.
        n59->SetPost2(80);
    }
    void TearDown() override
    {
        rul::SetExpArgmentInfo(saved);
        CArticErr::Delete();
    }

    int LoadSet(std::initializer_list<const char*> lines)
    {
        auto set = std::make_unique<CArticRulSet>(&rul, &m.wrk);
        int dup = 0;
        const int r = set->Load(Lines(lines), &dup);
        EXPECT_EQ(dup, 0);
        // Only a set that loaded is handed over to rul. After a failed load it is destroyed when
        // this method returns.
        if (r == 0) rul.AddTail(std::move(set));
        return r;
    }

    // Runs the set on the note: its result and expression lines.
    double Run(CArticRulSet* set, CArticWrkEvnt* note, std::vector<std::string>* lines = nullptr, int* mstr = nullptr)
    {
        EXPECT_EQ(set->SetWrkEvnt(note), 0);
        set->ClearOnlyEvntOfDataAryArray();
        EXPECT_EQ(set->Search(), 0);
        // A result of -1 is not expected from any run here, so a value that was never written
        // shows up.
        double result = -1.0;
        EXPECT_EQ(set->GetDataVal(&result), 0);
        if (lines) {
            qv::StringList out;
            int flag = -1;
            set->GetExpEvnt(out, &flag);
            lines->clear();
            for (const qv::ByteString& line : out) lines->push_back(line);
            // The flag is fetched together with the lines, so passing mstr without lines leaves it
            // unwritten.
            if (mstr) *mstr = flag;
        }
        return result;
    }
};

} // namespace

TEST_F(RuleScript, LoadsUnitByUnitAndRunsOnNotes)
{
    ASSERT_EQ(rul.GetInit(0)->Load(Lines({"#init:", ";##PbProc:1", "#procNest:1,dir1", "#trk1:", "#blk0:",
                                          "#exp1:CArticExpDurAll(\"Pg\", \"All\", 2, -1)"})),
              0);
    auto sub = std::make_unique<CArticRulSub>(&rul, &m.wrk);
    // Adds the key of the event argument to the number argument: -60 with a note of key 64 gives
    // 4.
    ASSERT_EQ(sub->Load(Lines({"#sub:10", "#name:KeyPlus", "#in1:_val1", "#in2:_evnt1",
                               "#val2:_val1 + _evnt1.Key", "#out1:_val2", "", ""})),
              0);
    rul.AddSubTail(std::move(sub));
    // The break step stops on 0, so _val1 lets keys 60 (-2) and 64 (2) pass. The second expression
    // line carries _val3 as its condition and appears only when that is not 0.
    ASSERT_EQ(LoadSet({"#set:1", "#name:Around62", "#dir:0", "#val1:_thisEvnt.Key - 62",
                       "#func1:CArticSrchBreak( _val1 )   ; stops on key 62",
                       "#sub10( -60, _thisEvnt, &_val3)", "#val4:_val3 * 2 + _thisEvnt.Velo / 10",
                       "#exp1:CArticExpTimeSft( 1{_thisEvnt}, _val4)",
                       "#exp2:_val3:nSrch:CArticExpDebug_i2( 1{_thisEvnt}, \"Key\", _val3)", "#prob:1.00", ""}),
              0);
    // Hands the next note to the subroutine and attaches the expression line to that note too, so
    // the result depends on two notes.
    ASSERT_EQ(LoadSet({"#set:2", "#val1:_thisEvnt.Key", "#sub10( _val1, _thisEvnt.Next, &_val2)",
                       "#exp1:Mstr:CArticExpDurRel( 1{_thisEvnt.Next}, _val2)", "#prob:_val2 / 1000"}),
              0);
    EXPECT_EQ(CArticErr::GetMsgCount(), 0);

    CArticRulInit* init = rul.GetInit(0);
    EXPECT_EQ(init->GetPbProc(), 1);
    EXPECT_EQ(init->GetProcNest(), 1);
    EXPECT_EQ(init->GetDirection(), 1);
    qv::StringList initLines;
    init->Get(0)->GetStrList(initLines);
    EXPECT_EQ(initLines.GetTail(), "CArticExpDurAll(\"Pg\", \"All\", 2, -1)");

    CArticRulSet* set1 = rul.GetBySetNo(1);
    CArticRulSet* set2 = rul.GetBySetNo(2);
    ASSERT_NE(set1, nullptr);
    ASSERT_NE(set2, nullptr);
    std::vector<std::string> lines;
    int mstr = -1;

    EXPECT_DOUBLE_EQ(Run(set1, n57, &lines), 1.0);  // key 60: _val3 0, _val4 (0 * 2 + 100) / 10
    // Only one line, because _val3 is 0 and switches the second expression off.
    EXPECT_EQ(lines, (std::vector<std::string>{"CArticExpTimeSft(1{:w57}, 10)"}));

    EXPECT_DOUBLE_EQ(Run(set1, n58), 0.0);  // key 62: the break step stops the set
    // The break also explains the 0.0 above, although the set's #prob line says 1.00.
    EXPECT_EQ(set1->GetBreak(), 1);

    // The script evaluates from left to right without precedence: 4 * 2 = 8, plus 80 is 88,
    // divided by 10 is 8.8. Usual precedence would give 16. The expression line then shows 8,
    // without the fraction.
    EXPECT_DOUBLE_EQ(Run(set1, n59, &lines), 1.0);  // key 64, velocity 80: _val3 4, _val4 8.8
    EXPECT_EQ(lines, (std::vector<std::string>{"CArticExpTimeSft(1{:w59}, 8)",
                                               "CArticExpDebug_i2(1{:w59}, \"Key\", 4)"}));

    EXPECT_DOUBLE_EQ(Run(set2, n57, &lines, &mstr), 0.122);  // 60 + the next note's 62
    EXPECT_EQ(lines, (std::vector<std::string>{"CArticExpDurRel(1{:w58}, 122), Mstr"}));
    EXPECT_EQ(mstr, 1);
    EXPECT_EQ(CArticErr::GetMsgCount(), 0);
}

TEST_F(RuleScript, AUnitWithTwoFaultyLinesIsReportedLineByLine)
{
    // The first line reads _val9, which no line of the set assigns, and #func2 passes a text where
    // the step takes a number. The last line reuses step number 1.
    EXPECT_EQ(LoadSet({"#set:4", "#val1:_val9", "#func1:CArticSrchBreak(_val1)", "#func2:CArticSrchBreak(\"x\")",
                       "#func1:CArticSrchBreak(1)"}),
              1);
    qv::StringList msgs;
    CArticErr::GetMsgStrList(msgs);
    std::vector<std::string> details(msgs.begin(), msgs.end());
    // The messages are Cp932 bytes, so the UTF-8 literals are converted before the comparison.
    const std::string set = qv::Cp932::FromUtf8("ｾｯﾄ番号 = ") + "4" + qv::Cp932::FromUtf8("   行内容 = ");
    // Pass 1 only: the duplicate step number, a pass-2 fault, is not reached.
    EXPECT_EQ(details, (std::vector<std::string>{set + "#val1:_val9", set + "#func2:CArticSrchBreak(\"x\")"}));
    // The count is 4 although the list above holds two entries, so the two readers must not be
    // taken as equal.
    EXPECT_EQ(CArticErr::GetMsgCount(), 4);
}
