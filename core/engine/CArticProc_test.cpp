/*
 * Drives the front with its real managers but no facade and no driver, feeding it a four-line rule
 * text through a parameter object and small work models. The tests judge it by returned statuses,
 * model and list counts, recorded messages and destructor flags. The editor bridge and the error
 * store are reached through static calls, so they are shared state: a front fills them when built
 * and empties them when destroyed, and each test therefore builds its own.
 */
#include "engine/CArticProc.h"

#include "base/Texts.h"
#include "engine/CArticEditorMgr.h"
#include "engine/CArticEditorUtil.h"
#include "expr/CArticExp.h"
#include "loader/CArticLoadMgr.h"
#include "loader/CArticTimeInfo.h"
#include "loader/CArticTimeMgr.h"
#include "rules/CArticRul.h"
#include "rules/CArticRulInit.h"
#include "testing/WrkModelBuilder.h"
#include "work/CArticErr.h"
#include "work/CArticPref.h"
#include "work/CQVConvPrm.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace {

// A work model and an expression tree that tell when they die.
struct NoticedWrk : CArticWrk {
    explicit NoticedWrk(bool* gone) : gone(gone) {}
    ~NoticedWrk() override { *gone = true; }
    bool* gone;
};
struct NoticedExp : CArticExp {
    explicit NoticedExp(bool* gone) : gone(gone) {}
    ~NoticedExp() override { *gone = true; }
    bool* gone;
};

void SetRules(CQVConvPrm& prm, std::initializer_list<const char*> lines)
{
    // Clearing first lets one parameter object be filled again without keeping earlier lines. The
    // length leaves out the terminator, so "" is added as a line of length 0.
    prm.ClearRuleLines();
    for (const char* l : lines) prm.AddRuleLine(l, std::char_traits<char>::length(l));
}

const std::initializer_list<const char*> kOneSet = {"#set:7", "#name:seven", "#prob:1.00", ""};

std::vector<std::string> ProcTexts(const qv::StringList& list)
{
    return std::vector<std::string>(list.begin(), list.end());
}

} // namespace

TEST(CArticProc, RegistersItsEditorManagerAndPreferencesWithTheBridgeWhileItLives)
{
    {
        // The inner scope ends the front's life before the checks below it, which need its
        // destructor to have run.
        CArticProc front(nullptr, nullptr);
        ASSERT_NE(front.GetEditorMgr(), nullptr);
        EXPECT_EQ(CArticEditorUtil::GetEditorMgr(), front.GetEditorMgr());
        EXPECT_EQ(CArticEditorUtil::GetPref(), front.GetPref());
        EXPECT_NE(CArticErr::GetErrDlg(), nullptr);
        EXPECT_EQ(front.GetIsFirst(), 1);
        EXPECT_EQ(front.GetCreate(), 0);
        ASSERT_NE(front.GetRul(), nullptr);
        EXPECT_EQ(front.GetRul()->GetWrk(), front.GetWrk());
        CArticWrk* w = nullptr;
        // This getter answers 1 when it delivers and 0 for a null target, the reverse of the
        // status operations, where 0 is success.
        EXPECT_EQ(front.GetWrk(&w), 1);
        EXPECT_EQ(w, front.GetWrk());
        EXPECT_EQ(front.GetWrk(nullptr), 0);
    }
    EXPECT_EQ(CArticEditorUtil::GetEditorMgr(), nullptr);
    EXPECT_EQ(CArticEditorUtil::GetPref(), nullptr);
    EXPECT_EQ(CArticErr::GetErrDlg(), nullptr);
}

TEST(CArticProc, RuleSetAndInitUnitQueries)
{
    CArticProc front(nullptr, nullptr);
    EXPECT_EQ(front.GetRulSetNo(-1), 0x7FFFFFFFu);
    EXPECT_EQ(front.GetRulSetNo(0), 0x7FFFFFFFu);
    EXPECT_EQ(front.GetRulInitNo(-1), 0xFFFFFFFFu);
    // Index 1 is a valid init unit and is used below; index 2 is already past the end, so it gets
    // the "none" number.
    EXPECT_EQ(front.GetRulInitNo(2), 0xFFFFFFFFu);
    EXPECT_EQ(front.GetRulSetName(0), "");
    EXPECT_EQ(front.GetRulSubName(0), "");
    const struct {
        std::uint32_t no;
        const char* name;
    } inits[] = {{1, "init1"}, {2, "init2"}, {3, ""}, {0, ""}};
    for (const auto& c : inits) {
        // The number is changed on the same unit each time, which shows that the name follows the
        // unit's number and not its index.
        front.GetRul()->GetInit(1)->SetInitNo(c.no);
        EXPECT_EQ(front.GetRulInitNo(1), c.no);
        EXPECT_EQ(front.GetRulInitName(1), c.name) << c.no;
    }

    CQVConvPrm prm;
    SetRules(prm, kOneSet);
    ASSERT_EQ(front.LoadRul_Reset(prm), 0);
    EXPECT_EQ(front.GetRulSetCount(), 1);
    EXPECT_EQ(front.GetRulSetNo(0), 7u);
    EXPECT_EQ(front.GetRulSetName(0), "seven");
}

TEST(CArticProc, RuleLinesAccumulateUntilClearAndEachStepRecordsItsTitle)
{
    CArticProc front(nullptr, nullptr);
    CQVConvPrm prm;
    SetRules(prm, kOneSet);
    front.LoadRul_Reset(prm);
    front.LoadRul_Reset(prm);  // without Clear: the lines twice
    // 4 lines + 4 lines = 8; the empty closing line counts too.
    EXPECT_EQ(front.GetStrRulList()->GetCount(), 8);
    front.LoadRul(prm);
    front.CreateAll();
    front.Create();

    qv::StringList titles;
    ASSERT_EQ(CArticErr::GetMsgStrList(titles), 0);
    std::vector<std::string> got = ProcTexts(titles);
    const std::vector<std::string> want = {qv::txt::kRulLoadStepTitle, qv::txt::kRulLoadStepTitle,
                                           qv::txt::kRulLoadStepTitle, qv::txt::kCreateStepTitle,
                                           qv::txt::kCreateStepTitle};
    // Titles in step order; the loader's own messages may stand between them.
    std::vector<std::string> steps;
    // rfind with position 0 can match only at the start, so this is a prefix test. The five
    // expected titles are three rule loads (two through LoadRul_Reset, one through LoadRul) and
    // two creations.
    for (const std::string& t : got)
        if (t.rfind("== ", 0) == 0) steps.push_back(t);
    EXPECT_EQ(steps, want);

    EXPECT_EQ(front.Clear(), 0);
    EXPECT_TRUE(front.GetStrRulList()->IsEmpty());
    EXPECT_EQ(front.GetRulSetCount(), 0);

    // Without rule lines CreateAll creates nothing and fails.
    front.SetCreate(0);
    // The flag was put back to 0 because the earlier CreateAll could have left it at 1. An empty
    // rule list is the one failure here that leaves it at 0; a failing rule loop still sets it.
    EXPECT_EQ(front.CreateAll(), 1);
    EXPECT_EQ(front.GetCreate(), 0);
}

TEST(CArticProc, RunLoadKeepsWhatThePreparingLoadBuilt)
{
    CArticProc front(nullptr, nullptr);
    CQVConvPrm prm;
    SetRules(prm, kOneSet);
    for (int channel = 1; channel <= 2; ++channel) {
        // Rule lines pile up until Clear, so each pass must start with it to load exactly one set.
        front.Clear();
        ASSERT_EQ(front.LoadRul_Reset(prm), 0);
        ASSERT_EQ(front.LoadRul(prm), 0);
        // The count reads 1 after the first pass and 2 after the second: one of the two loads in
        // each pass reuses the built rules, and Clear does not reset the count.
        EXPECT_EQ(front.GetLoadMgr()->GetRulReuseCount(), channel);
        EXPECT_EQ(front.GetRulSetCount(), 1);
        EXPECT_EQ(front.GetRulSetName(0), "seven");
    }
}

TEST(CArticProc, CreateAllSetsTheCreateFlagEvenWhenTheRuleLoopFails)
{
    CArticProc front(nullptr, nullptr);
    CQVConvPrm prm;
    SetRules(prm, kOneSet);
    front.LoadRul_Reset(prm);
    // An empty work model: the rule loop has no track to visit.
    const int result = front.CreateAll();
    EXPECT_NE(result, 0);
    // The flag tells that a creation was attempted, not that it succeeded; the status has to be
    // checked separately.
    EXPECT_EQ(front.GetCreate(), 1);
}

TEST(CArticProc, CreateOfATimeRangeReturnsTheMergeResultEvenWhenTheCreationFailed)
{
    CArticProc front(nullptr, nullptr);
    CQVConvPrm prm;
    SetRules(prm, kOneSet);
    front.LoadRul_Reset(prm);
    // The general range's own models are empty: the rule loop fails on them (as CreateAll does
    // on an empty model), and the merge decides the result.
    ASSERT_NE(front.GetTimeMgr()->GetTimeInfo(0), nullptr);
    ASSERT_NE(front.GetTimeMgr()->GetTimeInfo(0)->GetWrk(), nullptr);
    EXPECT_EQ(front.GetTimeMgr()->GetTimeInfo(0)->GetWrk()->GetCount(), 0);
    EXPECT_EQ(front.Create(5), 0);  // no such range: nothing created, the merge's result
    EXPECT_EQ(front.GetCreate(), 0);
    // Range 0 exists, so the rule loop runs and fails, yet the status is 0 just as for the absent
    // range 5. Only the create flag tells the two cases apart.
    EXPECT_EQ(front.Create(0), 0);
    EXPECT_EQ(front.GetCreate(), 1);
}

TEST(CArticProc, ReplaceTakesThePairAndDeletesOnlyWhatItNoLongerHolds)
{
    CArticProc front(nullptr, nullptr);
    bool wrkGone = false;
    bool expGone = false;
    bool exp2Gone = false;
    auto* wrk = new NoticedWrk(&wrkGone);
    auto* exp = new NoticedExp(&expGone);
    // A refused call takes nothing: both objects stay with the caller, which is why the same
    // pointers can be handed over in the valid call.
    EXPECT_EQ(front.Replace(nullptr, exp), 1);
    EXPECT_EQ(front.Replace(wrk, nullptr), 1);
    EXPECT_EQ(front.Replace(wrk, exp), 0);
    EXPECT_EQ(front.GetWrk(), wrk);
    // The rule container holds its own link to the work model and must follow the exchange, or it
    // would keep pointing at the model just given up.
    EXPECT_EQ(front.GetRul()->GetWrk(), wrk);

    auto* exp2 = new NoticedExp(&exp2Gone);
    // The held work model is passed again with a new tree. Replace has to compare before deleting;
    // otherwise it would destroy the model it is about to keep.
    EXPECT_EQ(front.Replace(wrk, exp2), 0);
    EXPECT_FALSE(wrkGone);
    EXPECT_TRUE(expGone);
    EXPECT_FALSE(exp2Gone);
    EXPECT_EQ(front.GetExp(), exp2);
}

TEST(CArticProc, WorkModelQueriesDumpsAndBackup)
{
    CArticProc front(nullptr, nullptr);
    qvtest::WrkModelBuilder w;
    CArticWrkBlk* blk = qvtest::WrkModelBuilder::Blk(w.AddTrk(1));
    w.Note(blk, 0, 60, 240, 64);  // the reader gives every note velocity 64
    w.Note(blk, 480, 62, 240, 64);
    qv::StringList text;
    ASSERT_EQ(w.Wrk().GetStrList(text, 0x7FFFFFFF, 0), 0);

    // The work text read back through the load step (an empty expression text fails that part).
    qv::StringList noExp;
    // The non-zero status comes from the expression part alone; the work model read before it is
    // kept, and the following checks rely on that.
    EXPECT_NE(front.Load(text, noExp), 0);
    // One track was added, yet two are counted: the added one, number 1, sits at index 1 behind
    // another at index 0.
    EXPECT_EQ(front.GetWrkTrkCount(), 2);
    EXPECT_EQ(front.GetWrkBlkCount(1), w.Wrk().Get(1)->GetCount());
    EXPECT_EQ(front.GetWrkTrkNo(1), 1u);
    EXPECT_EQ(front.GetExpTrkCount(), 2);  // the expression check added a track per work track
    qv::StringList back;
    // Index -1 names no rule set, for which GetRulSetNo answers 0x7FFFFFFF, the number the source
    // text was written with, so the two texts can be compared line by line.
    ASSERT_EQ(front.GetWrkStrListDirect(back, -1, 0), 0);
    EXPECT_EQ(ProcTexts(back), ProcTexts(text));

    EXPECT_EQ(front.BackupWrk(), 0);
    EXPECT_EQ(front.RestoreProb(), 0);
    EXPECT_EQ(front.RenumberWrk(), 0);

    // A dump of a missing track fails and shows its text, a CR and the latest record.
    CArticErr::Set("last", "C", "F", "");
    qv::StringList none;
    EXPECT_EQ(front.GetWrkStrListDirect(-1, 0, none, -1, 0), 1);
    const qv::ByteString shown = CArticErr::GetErrDlg()->GetAllMsg();
    EXPECT_EQ(shown.rfind(qv::txt::kWrkDumpErrMsg + std::string("\r"), 0), 0u);
    EXPECT_NE(shown.find("last"), std::string::npos);
}
