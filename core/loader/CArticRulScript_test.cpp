// A rule script of its own, end to end: an init unit, a subroutine and three rule sets loaded
// unit by unit into a container, the expression lines checked against the expression-class
// registry, and the sets run on hand-built notes.
#include "loader/CArticExpUtil.h"

#include "base/List.h"
#include "rules/CArticRul.h"
#include "rules/CArticRulDataVal.h"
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

using rultest::Lines;

namespace {

const std::initializer_list<const char*> kInit = {
    "#init:",      ";##PbProc:1", ";##TgMode:2", ";##InstNum:0",
    "#procNest:1", "#trk1:",      "#blk0:",      "#exp1:CArticExpDurAll( \"1/1/0\", \"2/1/0\", 50, 0)",
    "",            "",
};

// Onset interval from the first input note to the second.
const std::initializer_list<const char*> kSubInterval = {
    "#sub:10", "#name:NoteTimeInterval", "#in1:_evnt1", "#in2:_evnt2", "#val5:_evnt2.Time - _evnt1.Time",
    "#out1:_val5", "", "",
};

// Shortens a note followed by a rest; nothing on the block's last note or before a legato.
const std::initializer_list<const char*> kSetStaccato = {
    "#set:139",
    "#name:set_Staccato",
    "#dir:0",
    "#evnt1:_thisEvnt.Next",
    "#val12:_evnt1.Key",
    "#func1:CArticSrchBreak( _val12)        ; the block's last note: stop",
    "#sub10( _thisEvnt, _evnt1, &_val1)     ; onset interval to the next note",
    "#val11:_val1 - _thisEvnt.Dur           ; the rest after the note",
    "#func2:CArticSrchBreak( _val11)        ; legato: stop",
    "#val21:_thisEvnt.Velo * 0.5 + 10",
    "#prob:1.00",
    "#exp1:CArticExpDurRel( 1{_thisEvnt}, 60)",
    "#exp2:nSrch:CArticExpDebug_i( 1{_evnt1}, _val21)",
    "",
};

// Accents every note; notes above the key 72 are also shifted down an octave.
const std::initializer_list<const char*> kSetAccent = {
    "#set:140",
    "#name:set_Accent",
    "#dir:1",
    "#exv:3",
    "#val1:_thisEvnt.Key - 72",
    "#val2:_thisEvnt.Velo + _val1 * 2       ; left to right: (Velo + _val1) * 2",
    "#func1:CArticSrchBreak( _thisEvnt.Velo)",
    "#prob:exv5:0.5",
    "#exp1:_val1:CArticExpKeySft( 1{_thisEvnt}, -12)",
    "#exp2:Mstr:CArticExpTimeSft( 1{_thisEvnt}, _val2)",
    "",
};

// Ties a note to the one before it, with a result by their onset interval.
const std::initializer_list<const char*> kSetTie = {
    "#set:141",
    "#name:set_Tie",
    "#evnt2:_thisEvnt.Pre",
    "#val9:_evnt2.Key",
    "#func1:CArticSrchBreak( _val9)         ; the first note: stop",
    "#sub10( _evnt2, _thisEvnt, &_val4)",
    "#searched:_thisEvnt.Next",
    "#prob:_val4 / 960",
    "#exp1:CArticExpArrayTie( 2{_evnt2, _thisEvnt}, 15)",
};

std::vector<std::string> ToVector(const qv::StringList& list)
{
    std::vector<std::string> out;
    for (const qv::ByteString& s : list) out.push_back(s);
    return out;
}

class RulScript : public ::testing::Test {
protected:
    void SetUp() override { CArticErr::Clear(); }
    void TearDown() override { CArticErr::Delete(); }

    int LoadSet(std::initializer_list<const char*> lines)
    {
        auto set = std::make_unique<CArticRulSet>(&rules, &model.wrk);
        int dup = 0;
        const int r = set->Load(Lines(lines), &dup);
        if (r == 0 && dup == 0) rules.AddTail(std::move(set));
        return r | dup;
    }

    // The set's result and expression lines for one note.
    struct Run {
        double result = -1.0;
        std::vector<std::string> lines;
        int mstr = -1;
    };
    Run RunSet(int setNo, CArticWrkEvnt* note)
    {
        Run run;
        CArticRulSet* set = rules.GetBySetNo(setNo);
        if (!set || set->Search(note) != 0 || set->GetDataVal(&run.result) != 0) return run;
        if (run.result > 0.0) {
            qv::StringList lines;
            set->GetExpEvnt(lines, &run.mstr);
            run.lines = ToVector(lines);
        }
        return run;
    }

    rultest::Model model;
    CArticRul rules{&model.wrk, nullptr};
};

TEST_F(RulScript, LoadsUnitByUnitAndRunsOnNotes)
{
    // Loading, unit by unit.
    CArticRulInit* init = rules.GetInit(0);
    ASSERT_NE(init, nullptr);
    ASSERT_EQ(init->Load(Lines(kInit)), 0);
    auto sub = std::make_unique<CArticRulSub>(&rules, &model.wrk);
    ASSERT_EQ(sub->Load(Lines(kSubInterval)), 0);
    CArticRulSub* interval = sub.get();
    rules.AddSubTail(std::move(sub));
    ASSERT_EQ(LoadSet(kSetStaccato), 0);
    ASSERT_EQ(LoadSet(kSetAccent), 0);
    ASSERT_EQ(LoadSet(kSetTie), 0);
    EXPECT_EQ(CArticErr::GetMsgCount(), 0);
    EXPECT_EQ(rules.GetCount(), 3);

    EXPECT_EQ(init->GetPbProc(), 1);
    EXPECT_EQ(init->GetTgMode(), 2);
    EXPECT_EQ(init->GetProcNestFlag(), 1);
    EXPECT_EQ(init->GetProcNest(), 1);
    ASSERT_NE(init->Get(std::uint32_t{1}), nullptr);
    qv::StringList initLines;
    EXPECT_EQ(init->Get(std::uint32_t{1})->GetStrList(initLines), 0);
    EXPECT_EQ(ToVector(initLines),
              (std::vector<std::string>{"TRK:1", "BLK:0", "CArticExpDurAll(\"1/1/0\", \"2/1/0\", 50, 0)"}));
    EXPECT_EQ(interval->GetInCount(), 2);
    EXPECT_EQ(interval->GetOutCount(), 1);
    EXPECT_EQ(rules.GetBySetNo(140)->GetDirection(), 1);
    EXPECT_EQ(rules.GetBySetNo(139)->GetName(), "set_Staccato");

    // Three notes: a rest after the first, a legato from the second to the third.
    CArticWrkEvnt* n1 = model.Note(1, 0, 60);
    CArticWrkEvnt* n2 = model.Note(2, 480, 62);
    n2->SetGateTime(480);
    CArticWrkEvnt* n3 = model.Note(3, 960, 74);
    n3->SetPost2(80);

    Run run = RunSet(139, n1);
    EXPECT_DOUBLE_EQ(run.result, 1.0);
    EXPECT_EQ(run.lines, (std::vector<std::string>{"CArticExpDurRel(1{:w1}, 60)", "CArticExpDebug_i(1{:w2}, 60)"}));
    EXPECT_EQ(RunSet(139, n2).result, 0.0);  // legato
    EXPECT_EQ(RunSet(139, n3).result, 0.0);  // no next note: its read marks the note
    EXPECT_EQ(n3->GetErr(139), 1);

    run = RunSet(140, n1);
    EXPECT_DOUBLE_EQ(run.result, 0.5);
    EXPECT_EQ(run.lines, (std::vector<std::string>{"CArticExpTimeSft(1{:w1}, 176), Mstr"}));
    EXPECT_EQ(run.mstr, 1);
    run = RunSet(140, n3);
    EXPECT_EQ(run.lines, (std::vector<std::string>{"CArticExpKeySft(1{:w3}, -12)", "CArticExpTimeSft(1{:w3}, 164), Mstr"}));
    CArticRulSet* accent = rules.GetBySetNo(140);
    EXPECT_EQ(accent->GetDataVal()->GetExv(), 1);
    n3->SetExv(5, 1);
    EXPECT_EQ(accent->GetDataVal()->GetExv(), 0);  // the note carries a mark of "exv5"
    EXPECT_EQ(accent->SetDataExv(1), 1);
    EXPECT_EQ(n3->GetExv(3), 1);
    n1->SetPost2(0);
    EXPECT_EQ(RunSet(140, n1).result, 0.0);  // a silent note: the break step stops the set

    EXPECT_EQ(RunSet(141, n1).result, 0.0);  // no previous note
    run = RunSet(141, n2);
    EXPECT_DOUBLE_EQ(run.result, 0.5);
    EXPECT_EQ(run.lines, (std::vector<std::string>{"CArticExpArrayTie(2{:w1, :w2}, 15)"}));
    CArticRulSet* tie = rules.GetBySetNo(141);
    EXPECT_EQ(tie->SetSearchFlag(1), 0);
    EXPECT_EQ(n1->GetSearch(141), 1);  // the record's other note
    EXPECT_EQ(n3->GetSearch(141), 1);  // the "searched" list
    EXPECT_EQ(n2->GetSearch(141), 0);
    EXPECT_EQ(interval->GetSetNo(), 141);  // the subroutine acts for its latest caller
    run = RunSet(141, n3);
    EXPECT_DOUBLE_EQ(run.result, 0.5);
    EXPECT_EQ(run.lines, (std::vector<std::string>{"CArticExpArrayTie(2{:w2, :w3}, 15)"}));

    EXPECT_EQ(CArticErr::GetMsgCount(), 0);
}

TEST_F(RulScript, FaultyUnitsAreRefused)
{
    // An expression class the registry does not know, and a call of a subroutine not loaded.
    EXPECT_EQ(LoadSet({"#set:1", "#exp1:CArticExpNone( 1{_thisEvnt})"}), 1);
    EXPECT_EQ(LoadSet({"#set:2", "#sub10( _thisEvnt, _thisEvnt, &_val1)"}), 1);
    EXPECT_EQ(CArticErr::GetMsgCount(), 4);
    // The same number twice: loaded, flagged.
    EXPECT_EQ(LoadSet({"#set:3"}), 0);
    EXPECT_EQ(LoadSet({"#set:3"}), 1);
}

} // namespace

TEST_F(RulScript, ExpressionLinesOfEveryFamilyAreCheckedAgainstTheirRows)
{
    struct Case {
        const char* line;
        bool loads;
    };
    const Case cases[] = {
        {"#exp1:CArticExpCreNote( 1{_thisEvnt}, 0, _val1, 120, _val1, 100)", true},
        {"#exp1:CArticExpCreNote2( 1{_thisEvnt}, 0, -10, 120, 60, 100, 5)", true},
        {"#exp1:CArticExpArraySlurPb( 2{_thisEvnt, _thisEvnt.Next}, 3)", true},
        {"#exp1:CArticExpDebug_i2( 1{_thisEvnt}, \"Pg\", _val1)", true},
        {"#exp1:_val1:CArticExpTimeSft2( 1{_thisEvnt}, _val1, 1)", true},
        {"#exp1:CArticExpInitPro3( 1{_thisEvnt}, 0, 0, 0, 5)", true},
        {"#exp1:CArticExpTempoAbs( 0, \"5/3/120\", 480, 96)", true},
        {"#exp1:CArticExpStresVeloTimeRelCrv( 0, 1{_thisEvnt}, \"1/1/0\", \"2/1/0\", 10, 20, 0)", true},
        {"#exp1:CArticExpFileSmfContPbEg2( 1{_thisEvnt}, _str1, 0, 0, 0, 0, 0, 0, 0, 0, 0)", true},
        {"#exp1:CArticExpFileSmfContCc( 1{_thisEvnt}, \"GlisDn.mid\", 1, _str1, _str1, 11, 100)", true},
        // A text-variable position takes no quoted text; a number takes no target list.
        {"#exp1:CArticExpFileSmfContCc( 1{_thisEvnt}, \"a.mid\", 1, \"1/1/0\", _str1, 11, 100)", false},
        {"#exp1:CArticExpStresVeloNoteAbs( 1{_thisEvnt}, 1{_thisEvnt})", false},
        {"#exp1:CArticExpCreNote( 1{_thisEvnt}, 0, 0, 120, 60)", false},  // too few
        {"#exp1:CArticExpDebug( 1{_thisEvnt}, 1)", false},              // a family base
    };
    int setNo = 200;
    for (const Case& c : cases) {
        const std::string number = "#set:" + std::to_string(setNo++);
        const int r = LoadSet({number.c_str(), "#name:set_Line", "#str1:Vib3-g02.mid", "#val1:_thisEvnt.Key",
                               "#prob:1.00", c.line, ""});
        EXPECT_EQ(r == 0, c.loads) << c.line;
    }
}
