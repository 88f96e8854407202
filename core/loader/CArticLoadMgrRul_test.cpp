/*
 * Checks how a load manager turns rule script lines into the init settings, subroutines and rule
 * sets of a container, and which messages it leaves when lines are faulty. The fixture ties a work
 * model, a container and a loader together; a case builds script lines, sends them through the
 * loader and then reads back names, numbers, settings and the error list. Loader, container and
 * error list keep their state between loads within one case, so the order of the loads matters.
 * The error list is reached through static calls and is therefore reset around each case.
 */
#include "loader/CArticLoadMgr.h"

#include "base/Texts.h"
#include "rules/ArticRulCodes.h"
#include "rules/ArticRulExpCatalog.h"
#include "rules/CArticRul.h"
#include "rules/CArticRulDataVal.h"
#include "rules/CArticRulInit.h"
#include "rules/CArticRulSet.h"
#include "rules/CArticRulSub.h"
#include "testing/WrkModelBuilder.h"
#include "work/CArticErr.h"
#include "work/CArticProcView.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace {

using RulLines = std::vector<std::string>;

// A rule set of the given number and name whose result is 1.
RulLines Set(int no, const char* name)
{
    // For example, Set(2, "b") gives "#set:2", "#name:b", "#prob:1.00" and two empty lines.
    return {"#set:" + std::to_string(no), std::string("#name:") + name, "#prob:1.00", "", ""};
}

// Joins the parts in the order given. A braced list of raw lines is a part like any other, so init
// units or faulty lines can stand between the results of Set().
RulLines Cat(std::initializer_list<RulLines> parts)
{
    RulLines all;
    for (const RulLines& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// Counts the step reports and ignores the value passed. It receives them only while it is the
// current view.
struct Progress : CArticProcView {
    int calls = 0;
    void StepProgress(int) override { ++calls; }
};

// The order of the members counts: rul and mgr are built from the address of the model's work, and
// mgr also takes the address of rul, so the model has to come first and the loader after the
// container.
struct RuleLoading : ::testing::Test {
    qvtest::WrkModelBuilder model;
    CArticRul rul{&model.Wrk(), nullptr};
    CArticLoadMgr mgr{&model.Wrk(), nullptr, &rul};
    std::uint8_t pbCtrl = 0;  // the request's pitch-bend control byte

    // Messages outlive a single case because the error list is static; without the clearing, the
    // exact message counts expected below would include earlier ones.
    void SetUp() override
    {
        CArticErr::Clear();
        CArticErr::DispErrDlg(0);
    }
    void TearDown() override { CArticErr::Delete(); }

    // Builds a new line list for every call and returns the loader's result unchanged: 0 for
    // success, 1 for the failures expected here.
    int Load(const RulLines& lines)
    {
        qv::StringList list;
        for (const std::string& line : lines) list.AddTail(line);
        return mgr.LoadRul(pbCtrl, list);
    }

    // Gives the names in list order, so comparisons also check the order of the sets. GetNext
    // moves p on, which is why the loop has no step of its own.
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (qv::Position p = rul.GetHeadPos(); p;) names.push_back(rul.GetNext(p)->GetName());
        return names;
    }
    std::vector<int> Numbers() const
    {
        std::vector<int> numbers;
        for (qv::Position p = rul.GetHeadPos(); p;) numbers.push_back(rul.GetNext(p)->GetSetNo());
        return numbers;
    }
};

} // namespace

TEST_F(RuleLoading, InitSettingsReachTheLoaderAndTheContainer)
{
    // These are the values of a loader that has read no script yet; the load below has to change
    // the first three.
    EXPECT_EQ(mgr.GetPbProc(), 1);
    EXPECT_EQ(mgr.GetTgMode(), 2);
    EXPECT_EQ(mgr.GetInstNum(), 0);
    EXPECT_EQ(mgr.GetGrpTime(), 480u);

    EXPECT_EQ(Load(Cat({{"#init:", ";##PbProc:0", ";##TgMode:3", ";##InstNum:7", "#procNest:1,dir1", "", ""},
                        Set(1, "first"), Set(2, "second")})),
              0);
    EXPECT_EQ(mgr.GetPbProc(), 0);
    EXPECT_EQ(mgr.GetTgMode(), 3);
    EXPECT_EQ(mgr.GetInstNum(), 7);
    EXPECT_EQ(rul.GetProcNestFlag(), 1);
    EXPECT_EQ(rul.GetProcNest(), 1);
    EXPECT_EQ(rul.GetDirection(), 1);
    // The header sent is a plain "#init:", yet the unit at index 0 is expected to carry number 2.
    EXPECT_EQ(rul.GetInit(0)->GetInitNo(), 2u);
    EXPECT_EQ(Names(), (std::vector<std::string>{"first", "second"}));

    // A second run starts from an empty container; a lone "#procNest" in the second unit counts.
    EXPECT_EQ(Load(Cat({{"#init:", ";##InstNum:4", "", "#init2:", "#procNest:0,dir1", ""}, Set(3, "third")})), 0);
    // The first unit says 4, but the second has no ";##InstNum" line, and its 0 is what remains.
    EXPECT_EQ(mgr.GetInstNum(), 0);  // the last unit loaded gives the settings
    EXPECT_EQ(rul.GetProcNest(), 0);
    EXPECT_EQ(rul.GetDirection(), 1);
    EXPECT_EQ(Names(), (std::vector<std::string>{"third"}));

    // Both units with "#procNest": no rule set is loaded.
    EXPECT_EQ(Load(Cat({{"#init:", "#procNest:1", "", "#init2:", "#procNest:0", ""}, Set(4, "fourth")})), 1);
    EXPECT_EQ(rul.GetCount(), 0);
}

// Runs the same seven sets through every listed pair of control byte and mode, and compares the
// names that survive.
TEST_F(RuleLoading, PitchBendFilterKeepsAndDropsByByteAndMode)
{
    // "Vib1" and "vib1" differ only in case and meet different fates in the table, so the filter
    // has to compare names case-sensitively.
    const RulLines sets = Cat({Set(1, "init_cc"), Set(2, "Vib1"), Set(3, "BrassUnstab"), Set(4, "slideDown"),
                            Set(5, "doubleHam"), Set(6, "vib1"), Set(7, "other")});
    struct Case {
        int pbCtrl;
        // null: no init unit (a fresh loader counts as mode 1); "": a unit without the line (a
        // new unit counts as mode 0)
        const char* pbProc;
        std::vector<std::string> kept;
    };
    // With control 0, mode 1 drops "Vib1" and "BrassUnstab" while mode 0 keeps all seven. With
    // control 1, mode 0 drops the first five sets, and mode 1 gives the same result as with
    // control 0.
    const std::vector<Case> cases = {
        {0, "0", {"init_cc", "Vib1", "BrassUnstab", "slideDown", "doubleHam", "vib1", "other"}},
        {0, "1", {"init_cc", "slideDown", "doubleHam", "vib1", "other"}},
        {0, nullptr, {"init_cc", "slideDown", "doubleHam", "vib1", "other"}},
        {0, "", {"init_cc", "Vib1", "BrassUnstab", "slideDown", "doubleHam", "vib1", "other"}},
        {1, "0", {"vib1", "other"}},
        {1, "1", {"init_cc", "slideDown", "doubleHam", "vib1", "other"}},
    };
    for (const Case& c : cases) {
        // Each case needs its own loader: the null case relies on one that has read no init unit,
        // and a shared loader could still hold the mode of the case before.
        CArticRul freshRul(&model.Wrk(), nullptr);
        CArticLoadMgr fresh(&model.Wrk(), nullptr, &freshRul);
        qv::StringList list;
        if (c.pbProc) {
            list.AddTail("#init:");
            if (*c.pbProc) list.AddTail(std::string(";##PbProc:") + c.pbProc);
        }
        for (const std::string& line : sets) list.AddTail(line);
        EXPECT_EQ(fresh.LoadRul(static_cast<std::uint8_t>(c.pbCtrl), list), 0);
        std::vector<std::string> names;
        for (qv::Position p = freshRul.GetHeadPos(); p;) names.push_back(freshRul.GetNext(p)->GetName());
        EXPECT_EQ(names, c.kept) << "control " << c.pbCtrl << ", mode " << (c.pbProc ? c.pbProc : "none");
        // Both expected flags follow from the kept names. The large one is 1 unless "init_cc" was
        // dropped, which happens only for control 1 with mode 0; the small one is 1 only when all
        // seven sets are kept.
        EXPECT_EQ(fresh.GetSetCtrlPbLarge(), c.kept.front() == "init_cc" ? 1 : 0);
        EXPECT_EQ(fresh.GetSetCtrlPbSmall(), c.kept.size() == 7 ? 1 : 0);
    }
}

TEST_F(RuleLoading, GetGrpTimeHoldsTheGroupingTime)
{
    // A value other than the default 480 shows that the number comes from the loader. The set's
    // own "#prob:1.00" has to give way to 960.
    mgr.SetGrpTime(960);
    EXPECT_EQ(Load(Set(8, "GetGrpTime")), 0);
    ASSERT_EQ(rul.GetCount(), 1);
    EXPECT_DOUBLE_EQ(rul.Get(0)->GetDataVal()->GetData(), 960.0);

    // Replaced in a set loaded after another: the sets' pre-tests stay current.
    EXPECT_EQ(Load(Cat({Set(1, "first"), Set(8, "GetGrpTime")})), 0);
    ASSERT_EQ(Names(), (std::vector<std::string>{"first", "GetGrpTime"}));
    EXPECT_DOUBLE_EQ(rul.Get(1)->GetDataVal()->GetData(), 960.0);
    for (int i = 0; i < 2; ++i) EXPECT_TRUE(rul.Get(i)->GetPreTest().IsCurrent()) << Names()[static_cast<std::size_t>(i)];

    // Without "#prob" there is no constant to replace; the set stays all the same.
    EXPECT_EQ(Load({"#set:8", "#name:GetGrpTime", "#dir:0"}), 0);
    ASSERT_EQ(Names(), (std::vector<std::string>{"GetGrpTime"}));
    EXPECT_DOUBLE_EQ(rul.Get(0)->GetDataVal()->GetData(), 0.0);

    // Without a result variable the replacement fails.
    CArticRulSet bare(&rul, &model.Wrk());
    bare.DeleteDataVal();
    EXPECT_EQ(mgr.ReplaceGetGrpTime(&bare), 1);
    EXPECT_EQ(mgr.ReplaceGetGrpTime(nullptr), 1);
}

TEST_F(RuleLoading, DuplicateAndFaultySetsAreLeftOutAndReported)
{
    qv::ByteString text, cls, func, detail;
    // The first set of a number wins and the duplicate is skipped. Loading still goes on to "b",
    // but the result is 1.
    EXPECT_EQ(Load(Cat({Set(1, "a"), Set(1, "dup"), Set(2, "b")})), 1);
    EXPECT_EQ(Names(), (std::vector<std::string>{"a", "b"}));
    ASSERT_EQ(CArticErr::GetMsgCount(), 1);
    CArticErr::Get(text, cls, func, detail);
    EXPECT_EQ(text, qv::txt::kRulLoadSetDupMsg);
    EXPECT_EQ(cls, "CArticLoadMgr");
    EXPECT_EQ(func, "LoadRulSet");
    EXPECT_EQ(detail, qv::ByteString(qv::txt::kRulSetNoLabel) + "1");

    // A set that does not parse is reported by name; the sets behind it still load.
    EXPECT_EQ(Load(Cat({{"#set:2", "#name:bad", "#nonsense:1"}, Set(3, "c")})), 1);
    EXPECT_EQ(Names(), (std::vector<std::string>{"c"}));
    CArticErr::Get(text, cls, func, detail);
    EXPECT_EQ(func, "LoadRulSet");
    EXPECT_EQ(detail, "bad");
    EXPECT_EQ(text, qv::txt::kRulLoadSetMsg);
}

TEST_F(RuleLoading, FaultyInitUnitIsReportedAndLoadingGoesOn)
{
    // Unlike a faulty rule set, a faulty init unit does not change the result: it stays 0 and only
    // the message tells of the fault.
    EXPECT_EQ(Load(Cat({{"#init:", ";##TgMode:5", "#bogus:1", ""}, Set(1, "a")})), 0);
    EXPECT_EQ(Names(), (std::vector<std::string>{"a"}));
    EXPECT_EQ(mgr.GetTgMode(), 5);  // copied whatever the result
    qv::ByteString text, cls, func, detail;
    CArticErr::Get(text, cls, func, detail);
    EXPECT_EQ(text, qv::txt::kRulLoadInitMsg);
    EXPECT_EQ(cls, "CArticLoadMgr");
    EXPECT_EQ(func, "LoadRulInit");
    EXPECT_EQ(detail, "");
}

TEST_F(RuleLoading, FailingSubroutineLeavesNoRuleSet)
{
    // Set 1 is valid here. A failing subroutine nevertheless keeps the rule sets out, where a
    // failing set would cost only itself.
    EXPECT_EQ(Load(Cat({{"#sub:3", "#name:broken", "#bogus:1", "", "#sub:4", "#name:fine", "#val1:1", "#out1:_val1", ""},
                        Set(1, "a")})),
              1);
    EXPECT_EQ(rul.GetCount(), 0);
    EXPECT_EQ(rul.GetSubCount(), 1);  // the subroutines loaded so far stay
    qv::ByteString text, cls, func, detail;
    CArticErr::Get(text, cls, func, detail);
    EXPECT_EQ(func, "LoadRulSub");
}

// Subroutine k adds nothing and calls k - 1; a set calls the last of 16,000. The script loads
// (every header and call line looks a number up), and a run is refused at the call bound, with
// one step report naming the subroutine it did not call.
TEST_F(RuleLoading, ALongChainOfSubroutinesLoadsAndItsRunIsRefusedAtTheCallBound)
{
    constexpr int kDepth = 16000;
    // The set calls subroutine 16000 first, so 256 calls reach down to 15745, and 15744 is the
    // first one refused.
    constexpr int kCallBound = 256;
    RulLines lines{"#sub:1", "#in1:_val1", "#out1:_val1", ""};
    // Each subroutine hands its input down to the one before it and returns what comes back in
    // _val2.
    for (int no = 2; no <= kDepth; ++no)
        lines.insert(lines.end(), {"#sub:" + std::to_string(no), "#in1:_val1",
                                   "#sub" + std::to_string(no - 1) + "(_val1, &_val2)", "#out1:_val2", ""});
    lines.insert(lines.end(), {"#set:1", "#name:chain", "#val1:_thisEvnt.Key",
                               "#sub" + std::to_string(kDepth) + "(_val1, &_val2)", "#prob:_val2 / 1000", "", ""});
    ASSERT_EQ(Load(lines), 0);
    EXPECT_EQ(rul.GetSubCount(), kDepth);
    EXPECT_EQ(CArticErr::GetMsgCount(), 0);

    CArticWrkEvnt* note = model.Note(qvtest::WrkModelBuilder::Blk(model.AddTrk(1)), 0, 60, 120);
    CArticRulSet* set = rul.GetBySetNo(1);
    ASSERT_NE(set, nullptr);
    // The refusal inside the run does not surface in the result, which is still 0; it shows only
    // in the message list.
    EXPECT_EQ(set->Search(note), 0);
    const std::string refused = "sub" + std::to_string(kDepth - kCallBound);
    qv::StringList msgs;
    CArticErr::GetMsgStrList(msgs);
    int reports = 0;
    // Exactly one line may name subroutine 15744: the refusal must not be reported again by the
    // 256 callers as they return.
    for (const qv::ByteString& line : msgs) reports += line.find(refused) != std::string::npos ? 1 : 0;
    EXPECT_EQ(reports, 1);
    // Looks at the innermost, the refused and the outermost subroutine; a running mark left behind
    // on any of them would show here.
    for (int no : {1, kDepth - kCallBound, kDepth}) EXPECT_EQ(rul.GetBySubNo(no)->IsRunning(), 0) << no;
}

TEST_F(RuleLoading, ChunksStartAtHeadersThatBeginTheLine)
{
    Progress progress;
    CArticProcView::SetCurrent(&progress);
    // The lines before the first header form a set of their own, numbered -1.
    RulLines lines = {"#name:orphan", "#prob:1", "; comment", "", "#set:1", "#name:one", " #set:2", "#prob:1"};
    // The padding brings the script to 68 lines, for which one step report is expected.
    for (int i = 0; i < 60; ++i) lines.push_back("; padding");
    EXPECT_EQ(Load(lines), 0);
    // The view lives on this function's stack, so it must be taken out of use before the function
    // ends.
    CArticProcView::SetCurrent(nullptr);
    EXPECT_EQ(Numbers(), (std::vector<int>{-1, 1}));  // the blank-led header joined set 1
    EXPECT_EQ(Names(), (std::vector<std::string>{"orphan", "one"}));
    EXPECT_EQ(progress.calls, 1);

    EXPECT_EQ(Load({"#init:", ";##PbProc:1"}), 1);  // nothing left for rule sets
    EXPECT_EQ(rul.GetCount(), 0);
}

TEST_F(RuleLoading, IncludeFailureIsReportedWithTheOffendingLine)
{
    // Set 1 stands before the failing include and still is not loaded: the failure stops the load
    // before any set reaches the container.
    EXPECT_EQ(Load(Cat({Set(1, "a"), {"#include:nothere.inc"}})), 1);
    EXPECT_EQ(rul.GetCount(), 0);
    ASSERT_EQ(CArticErr::GetMsgCount(), 2);  // the error, then the line as a message line
    std::uint8_t kind = 0;
    qv::ByteString text, cls, func, detail;
    // Get hands back the latest message, here the second of the two.
    CArticErr::Get(kind, text, cls, func, detail);
    EXPECT_EQ(kind, CArticErr::kKindMsgLine);
    EXPECT_EQ(text, "#include:nothere.inc");
    EXPECT_EQ(func, "LoadRul");
    EXPECT_EQ(detail, "");
    EXPECT_EQ(CArticErr::IsError(), 1);
}

TEST_F(RuleLoading, UpdateReplacesTheSetOfTheSameNumber)
{
    EXPECT_EQ(Load(Cat({Set(1, "a"), Set(2, "b")})), 0);
    auto chunk = [](std::initializer_list<const char*> lines) {
        qv::StringList list;
        for (const char* line : lines) list.AddTail(line);
        return list;
    };
    // LoadRul with control 0 and mode 1 would drop a set named "Vib1"; the update keeps it.
    EXPECT_EQ(mgr.LoadRulSetUpdate(chunk({"#set:1", "#name:Vib1", "#prob:1"})), 0);  // no filter
    EXPECT_EQ(mgr.LoadRulSetUpdate(chunk({"#set:9", "#name:new", "#prob:1"})), 0);
    // The replacement goes to the end instead of taking the old place, so "b" now comes first.
    EXPECT_EQ(Names(), (std::vector<std::string>{"b", "Vib1", "new"}));

    // The old set is given up only for a replacement that parses; set 2 stays in place as "b".
    EXPECT_NE(mgr.LoadRulSetUpdate(chunk({"#set:2", "#name:bad", "#nonsense:1"})), 0);
    EXPECT_EQ(Names(), (std::vector<std::string>{"b", "Vib1", "new"}));
    qv::ByteString text, cls, func, detail;
    CArticErr::Get(text, cls, func, detail);
    EXPECT_EQ(text, qv::txt::kRulLoadSetMsg);
    EXPECT_EQ(func, "LoadRulSetUpdate");
    // The update reports the set by its number, where LoadRul reports a set that does not parse by
    // its name.
    EXPECT_EQ(detail, qv::ByteString(qv::txt::kRulSetNoLabel) + "2");

    EXPECT_EQ(mgr.RemoveRulSet(9), 0);
    EXPECT_EQ(Names(), (std::vector<std::string>{"b", "Vib1"}));
    // With neither work nor container, the calls that need a container return 1, while LoadRul
    // returns 0.
    CArticLoadMgr bare(nullptr, nullptr, nullptr);
    EXPECT_EQ(bare.RemoveRulSet(1), 1);
    EXPECT_EQ(bare.SetProcNest(), 1);
    EXPECT_EQ(bare.LoadRulSet(chunk({"#set:1"})), 1);
    EXPECT_EQ(bare.LoadRul(pbCtrl, chunk({"#set:1"})), 0);  // no container: nothing to do
}

TEST_F(RuleLoading, LinesSentWithTheirTerminatingZeroLoad)
{
    // The program sends every line with its zero byte; a line ends at its first zero.
    RulLines lines = Cat({{"#init:", ";##PbProc:0", ""}, Set(1, "first"), {"; note", "#set:2", "#name:second\0junk",
                                                                       "#prob:1"}});
    qv::StringList list;
    for (const std::string& line : lines) list.AddTail(line + std::string(1, '\0'));
    // Calls the loader directly because the list itself is looked at afterwards.
    EXPECT_EQ(mgr.LoadRul(pbCtrl, list), 0);
    EXPECT_EQ(Names(), (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(mgr.GetPbProc(), 0);
    // The length 7 takes in the zero after the six characters of "#init:"; without it the string
    // would end before the zero and the comparison would fail.
    EXPECT_EQ(list.GetHead(), std::string("#init:\0", 7));  // the caller's lines stay as they are
}
