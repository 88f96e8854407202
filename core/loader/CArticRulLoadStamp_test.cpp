// A rule load asked again of the untouched container keeps it; whatever changed in between
// makes the loader parse again. Either way the rule loop gives what it gives on a container
// loaded once by a fresh loader.
#include "loader/CArticRulLoadStamp.h"

#include "expr/CArticExp.h"
#include "expr/CArticExpBlk.h"
#include "expr/CArticExpEvnt.h"
#include "loader/CArticLoadMgr.h"
#include "rules/CArticCreExpMgr.h"
#include "rules/CArticRul.h"
#include "rules/CArticRulInit.h"
#include "rules/CArticRulProc.h"
#include "rules/CArticRulSet.h"
#include "testing/CacheAuditCatch.h"
#include "testing/WrkModelBuilder.h"
#include "work/CArticErr.h"
#include "work/CArticProcView.h"
#include "work/CArticUtil.h"
#include "work/CArticWrkEvnt.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using StampLines = std::vector<std::string>;

// An init unit, a subroutine, a set the pitch-bend filter drops under control 1, the set that
// takes the grouping time and a set with expression lines.
const StampLines kScript = {
    "#init:", ";##PbProc:0", ";##TgMode:3", ";##InstNum:2", "#procNest:1", "", "#sub:10",
    "#name:Interval", "#in1:_evnt1", "#in2:_evnt2", "#val5:_evnt2.Time - _evnt1.Time", "#out1:_val5", "",
    "#set:1", "#name:Vib1", "#prob:0.5", "#exp1:CArticExpDurRel( 1{_thisEvnt}, 60)", "",
    "#set:2", "#name:GetGrpTime", "#prob:1.00", "",
    "#set:3", "#name:Spaced", "#evnt1:_thisEvnt.Next", "#val12:_evnt1.Key", "#func1:CArticSrchBreak( _val12)",
    "#sub10( _thisEvnt, _evnt1, &_val1)", "#prob:_val1 / 960", "#exp1:CArticExpDurRel( 1{_thisEvnt}, 70)", ""};

// Files an expression event for every line and keeps the lines.
struct FilingProc : CArticRulProc {
    std::vector<std::string> lines;
    // The line is kept whether or not a block comes with it, and its number goes in front, so that
    // a changed order or numbering shows when two runs are compared.
    int LoadExpEvnt(const qv::ByteString& line, std::uint32_t no, CArticRulExpTrkView*, CArticRulExpBlkView* blk) override
    {
        lines.push_back(std::to_string(no) + " " + line);
        if (auto* expBlk = static_cast<CArticExpBlk*>(blk)) expBlk->AddTail(new CArticExpEvnt(expBlk, no));
        return 0;
    }
    void StepProgress(int) override {}
};

// Counts progress steps, so that a load that keeps the container can be held against one that
// parses: both have to step equally often.
struct StampProgress : CArticProcView {
    int calls = 0;
    void StepProgress(int) override { ++calls; }
};

qv::StringList List(const StampLines& lines)
{
    qv::StringList list;
    for (const std::string& line : lines) list.AddTail(line);
    return list;
}

// One channel's models, container and loader.
struct Channel {
    // The container and the loader take the addresses of members above them, so the model has to
    // be declared first; it is then also destroyed last.
    qvtest::WrkModelBuilder model;
    CArticExp exp;
    CArticRul rul{&model.Wrk(), nullptr};
    CArticLoadMgr loader{&model.Wrk(), &exp, &rul};

    Channel()
    {
        model.TimeSig(0, 4, 4);
        CArticWrkBlk* blk = qvtest::WrkModelBuilder::Blk(model.AddTrk(1));
        const std::uint8_t keys[] = {60, 64, 67, 72, 71};
        // The start times come to 0, 960, 960, 2880 and 1920: the second and third notes start
        // together, and the fifth is added after a later one.
        for (int i = 0; i < 5; ++i) model.Note(blk, 480 * i * (i % 2 + 1), keys[i], 240, 90);
    }
    // What the rule loop hands over and the Prob cells it leaves.
    std::vector<std::string> Run()
    {
        // Vib1 has a probability of 0.5, so the loop may draw random numbers; the same start state
        // before each run lets two runs be compared line by line.
        CArticUtil::SetRandState(1);
        FilingProc proc;
        CArticCreExpMgr loop(&model.Wrk(), &exp, &rul);
        loop.SetProcDialog(&proc);
        std::vector<std::string> out = {"result " + std::to_string(loop.Create())};
        out.insert(out.end(), proc.lines.begin(), proc.lines.end());
        for (qv::Position p = rul.GetHeadPos(); p;) {
            const int setNo = rul.GetNext(p)->GetSetNo();
            for (CArticWrkEvnt* e : qvtest::Events(qvtest::WrkModelBuilder::Blk(model.Wrk().Get(1))))
                out.push_back("set " + std::to_string(setNo) + " prob " + std::to_string(e->GetProb(setNo)));
        }
        out.push_back("nest " + std::to_string(rul.GetProcNest()) + " events " + std::to_string(rul.GetEvntCount()));
        out.push_back("loader " + std::to_string(loader.GetPbProc()) + std::to_string(loader.GetTgMode()) +
                      std::to_string(loader.GetInstNum()) + std::to_string(loader.GetSetCtrlPbLarge()) +
                      std::to_string(loader.GetSetCtrlPbSmall()));
        return out;
    }
};

class RulLoadStamp : public ::testing::Test {
protected:
    void SetUp() override
    {
        CArticErr::Clear();
        CArticErr::DispErrDlg(0);
    }
    void TearDown() override { CArticErr::Delete(); }
};

} // namespace

TEST_F(RulLoadStamp, SecondLoadKeepsTheContainerOnlyWhenNothingChanged)
{
    struct Case {
        const char* name;
        // Runs between the two loads. What it writes to pbCtrl and script goes into the second
        // load and into the fresh loader's load alike, so both answer the same request.
        std::function<void(Channel&, std::uint8_t& pbCtrl, StampLines& script)> between;
        bool kept;
    };
    // The event count and a global are the loop's own state and leave the stamp matching, while
    // linking the very same work model again ends the match. In the script case s[15] is the
    // "#prob:0.5" line of set 1.
    const std::vector<Case> cases = {
        {"nothing", [](Channel&, std::uint8_t&, StampLines&) {}, true},
        {"loop state", [](Channel& c, std::uint8_t&, StampLines&) { c.rul.SetEvntCount(9); c.rul.SetGlobal(3, 1.5); }, true},
        {"rule loop ran", [](Channel& c, std::uint8_t&, StampLines&) { c.Run(); }, false},
        {"pitch-bend control", [](Channel&, std::uint8_t& pbCtrl, StampLines&) { pbCtrl = 1; }, false},
        {"grouping time", [](Channel& c, std::uint8_t&, StampLines&) { c.loader.SetGrpTime(960); }, false},
        {"script", [](Channel&, std::uint8_t&, StampLines& s) { s[15] = "#prob:0.25"; }, false},
        {"set removed", [](Channel& c, std::uint8_t&, StampLines&) { c.loader.RemoveRulSet(3); }, false},
        {"loop settings", [](Channel& c, std::uint8_t&, StampLines&) { c.rul.SetProcNest(0); }, false},
        {"work model link", [](Channel& c, std::uint8_t&, StampLines&) { c.rul.SetWrk(&c.model.Wrk()); }, false},
        {"init unit loaded", [](Channel& c, std::uint8_t&, StampLines&) {
             // The unit goes into the container outside LoadRul, so the match has to fail although
             // the script is the same.
             c.loader.LoadRulInit(1, List({"#init:", ";##TgMode:1"}));
         }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::uint8_t pbCtrl = 0;
        StampLines script = kScript;
        Channel twice;
        ASSERT_EQ(twice.loader.LoadRul(pbCtrl, List(script)), 0);
        c.between(twice, pbCtrl, script);
        StampProgress progress;
        // Progress is watched for the second load only, and the link is cleared right after it
        // because progress is a local of this round.
        CArticProcView::SetCurrent(&progress);
        ASSERT_EQ(twice.loader.LoadRul(pbCtrl, List(script)), 0);
        CArticProcView::SetCurrent(nullptr);
        EXPECT_EQ(twice.loader.GetRulReuseCount(), c.kept ? 1 : 0);

        Channel once;
        // One case gives the first loader a grouping time of 960; the fresh loader needs the same,
        // or the two would not be loading under equal settings.
        once.loader.SetGrpTime(twice.loader.GetGrpTime());
        StampProgress onceProgress;
        CArticProcView::SetCurrent(&onceProgress);
        ASSERT_EQ(once.loader.LoadRul(pbCtrl, List(script)), 0);
        CArticProcView::SetCurrent(nullptr);
        EXPECT_EQ(progress.calls, onceProgress.calls);
        EXPECT_EQ(twice.rul.GetCount(), once.rul.GetCount());
        EXPECT_EQ(twice.Run(), once.Run());
        EXPECT_EQ(CArticErr::GetMsgCount(), 0);
    }
}

TEST_F(RulLoadStamp, LoadsThatReportedAreParsedAndReportedAgain)
{
    // Each script has one good set, so a load leaves something that could wrongly be kept; the bad
    // line sits in a set in the first script and in the init unit in the second.
    const StampLines faultySet = {"#set:1", "#name:ok", "#prob:1", "", "#set:2", "#name:bad", "#nonsense:1", ""};
    const StampLines faultyInit = {"#init:", "#bogus:1", "", "#set:1", "#name:ok", "#prob:1", ""};
    for (const StampLines& script : {faultySet, faultyInit}) {
        Channel c;
        const int first = c.loader.LoadRul(0, List(script));
        const int reports = CArticErr::GetMsgCount();
        ASSERT_GT(reports, 0);
        EXPECT_EQ(c.loader.LoadRul(0, List(script)), first);
        // The store is not cleared between the two loads, so a second load that reports everything
        // again doubles the count.
        EXPECT_EQ(CArticErr::GetMsgCount(), 2 * reports);
        EXPECT_EQ(c.loader.GetRulReuseCount(), 0);
        // Still one set after two loads: the second replaces what the first left instead of adding
        // to it.
        EXPECT_EQ(c.rul.GetCount(), 1);
        CArticErr::Clear();
    }
}

TEST_F(RulLoadStamp, WithoutInitUnitThePitchBendModeIsPartOfTheStamp)
{
    // The mode comes from the last init unit loaded; a script without one keeps it.
    Channel c;
    // Index 6 is "#sub:10", so the five lines of the init unit and the blank line after them are
    // left out.
    const StampLines script(kScript.begin() + 6, kScript.end());
    ASSERT_EQ(c.loader.LoadRul(0, List(script)), 0);  // a fresh loader's mode 1 drops Vib1
    EXPECT_EQ(c.rul.GetCount(), 2);
    CArticRul other(&c.model.Wrk(), nullptr);
    c.loader.SetRul(&other);
    // Mode 0 reaches the loader through a load into another container, so c.rul itself is not
    // touched in between; the next load into it must parse all the same.
    ASSERT_EQ(c.loader.LoadRul(0, List({"#init:", ";##PbProc:0", "", "#set:9", "#name:x", "#prob:1", ""})), 0);
    c.loader.SetRul(&c.rul);
    ASSERT_EQ(c.loader.LoadRul(0, List(script)), 0);
    EXPECT_EQ(c.loader.GetRulReuseCount(), 0);
    EXPECT_EQ(c.rul.GetCount(), 3);  // mode 0 keeps Vib1

    ASSERT_EQ(c.loader.LoadRul(0, List(script)), 0);
    EXPECT_EQ(c.loader.GetRulReuseCount(), 1);
    EXPECT_EQ(c.rul.GetCount(), 3);
}

// A set's steps reordered behind the container's back after a clean load (its change count
// stays): the audit reports the kept container at the loads asked again, and nothing while it
// holds what the load built.
TEST_F(RulLoadStamp, AuditReportsTheContainerChangedBehindTheStamp)
{
    if (!qv::audit::kOn) GTEST_SKIP() << "built without the cache audit";
    for (const bool changed : {false, true}) {
        SCOPED_TRACE(changed ? "after the change" : "before the change");
        Channel c;
        ASSERT_EQ(c.loader.LoadRul(0, List(kScript)), 0);
        qvtest::AuditCatch caught;
        if (changed) {
            CArticRulSet::SrchEvntList* steps = c.rul.GetBySetNo(3)->GetSrchEvntList();
            ASSERT_EQ(steps->GetCount(), 2);
            // With two steps in the list, moving the head to the tail swaps them, so the break on
            // _val12 comes after the subroutine call.
            steps->AddTail(steps->RemoveHead());
        }
        // The audit compares only every n-th kept container, so a single load could pass
        // unchecked; eight give it a turn.
        for (int i = 0; i < 8; ++i) ASSERT_EQ(c.loader.LoadRul(0, List(kScript)), 0);
        EXPECT_EQ(c.loader.GetRulReuseCount(), 8);
        EXPECT_EQ(caught.Caught("CArticRulLoadStamp"), changed) << caught.Caches();
    }
}
