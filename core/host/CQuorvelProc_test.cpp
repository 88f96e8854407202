/*
 * Checks the driver's set-up and its callbacks without a full run: the front it creates, the
 * preferences it presets, what it answers when services are absent, and how port names and rule
 * expressions pass through it. Most tests call PresetPreference and SetManager, in either order,
 * and then inspect the objects reached through the driver. The editor utility holds its driver,
 * editor manager and preferences statically, so those checks concern state shared by all drivers
 * in the process.
 */
#include "host/CQuorvelProc.h"

#include "edit/CPgBsel.h"
#include "engine/CArticEditorMgr.h"
#include "engine/CArticEditorUtil.h"
#include "engine/CArticProc.h"
#include "expr/CArticExp.h"
#include "host/CQuorvelApp.h"
#include "host/CQuorvelDoc.h"
#include "loader/CArticLoadMgr.h"
#include "rules/CArticCreExpMgr.h"
#include "testing/ServedHostSong.h"
#include "testing/WrkModelBuilder.h"
#include "work/CArticPortInfo.h"
#include "work/CArticPref.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One table row: a getter held as a member function pointer, with the value expected from it. The
// name is printed on failure, since the loop would otherwise not tell which preference was wrong.
struct Preset {
    const char* name;
    int (CArticPrefSetting::*get)();
    int value;
};

std::vector<std::string> Texts(const qv::StringList& list)
{
    return std::vector<std::string>(list.begin(), list.end());
}

} // namespace

TEST(CQuorvelProc, FirstAttachCreatesTheFrontWithThePresetPreferencesAndASecondKeepsThem)
{
    ASSERT_TRUE(GetQuorvelApp().InitInstance());
    auto doc = CQuorvelDoc::Create();
    ASSERT_NE(doc, nullptr);
    CQuorvelProc proc;
    // These four values are read before any set-up call, so they are the defaults of a new driver.
    EXPECT_EQ(proc.GetResolution(), 480);
    EXPECT_EQ(proc.GetProcFlag(), 1);
    EXPECT_EQ(proc.GetNotPrepared(), 1);
    EXPECT_EQ(proc.GetConvPending(), 1);

    proc.PresetPreference();
    proc.SetManager(doc->GetKPXManager());
    CArticProc* front = proc.GetArticProc();
    ASSERT_NE(front, nullptr);
    EXPECT_EQ(front->GetCEditor(), doc->GetKPXManager());
    EXPECT_EQ(front->GetEditorMgr()->GetCEditor(), doc->GetKPXManager());
    EXPECT_EQ(proc.GetPgBsel()->GetKPXManager(), doc->GetKPXManager());
    // The static bridge must point at this front's own objects, because code that reaches them
    // through the bridge has no driver at hand.
    EXPECT_EQ(CArticEditorUtil::GetEditorMgr(), front->GetEditorMgr());
    EXPECT_EQ(CArticEditorUtil::GetPref(), front->GetPref());
    ASSERT_EQ(proc.GetArticPref(), front->GetPref());
    CArticPrefSetting* s = proc.GetPrefSetting();
    ASSERT_NE(s, nullptr);

    const Preset presets[] = {
        {"WrkReNum", &CArticPrefSetting::GetWrkReNum, 1},
        {"WrkMerge", &CArticPrefSetting::GetWrkMerge, 1},
        {"WrkMstrConv", &CArticPrefSetting::GetWrkMstrConv, 1},
        {"WrkVceOutput", &CArticPrefSetting::GetWrkVceOutput, 1},
        {"TAD", &CArticPrefSetting::GetTAD, 0},
        {"VeloMusi", &CArticPrefSetting::GetVeloMusi, 0},
        {"VeloLimit", &CArticPrefSetting::GetVeloLimit, 0},
        {"Velo", &CArticPrefSetting::GetVelo, 10},
        {"InitSep", &CArticPrefSetting::GetInitSep, 1},
        {"BlkEvntPriority", &CArticPrefSetting::GetBlkEvntPriority, 0},
        {"AllWrk", &CArticPrefSetting::GetAllWrk, 0},
        {"VupDlg", &CArticPrefSetting::GetVupDlg, 0},
        {"DelGrace", &CArticPrefSetting::GetDelGrace, 1},
    };
    for (const Preset& p : presets) EXPECT_EQ((s->*p.get)(), p.value) << p.name;
    EXPECT_EQ(s->GetWrkPath(), "");
    EXPECT_EQ(s->GetRulPath(), "");
    EXPECT_EQ(s->GetLibPath(), "Lib\\");

    // A second attach keeps the front and what was changed since.
    s->SetVelo(55);
    // Both values differ from the presets, 55 against 10 and 0 against 1, so a second preset pass
    // would be noticed.
    s->SetDelGrace(0);
    proc.PresetPreference();
    proc.SetManager(doc->GetKPXManager());
    EXPECT_EQ(proc.GetArticPref(), front->GetPref());
    EXPECT_EQ(proc.GetArticProc(), front);
    EXPECT_EQ(s->GetVelo(), 55);
    EXPECT_EQ(s->GetDelGrace(), 0);

    // The callbacks with host services and a front.
    int base = 0;
    EXPECT_EQ(proc.GetTimeBase(&base), 1);
    EXPECT_EQ(base, 960);
    std::int64_t out = 0;
    // Ticks in and ticks out must leave 960 unchanged; the same call with MPTF_OTHER as its source
    // format is refused with 0.
    EXPECT_EQ(proc.TimeConvert(960, MPTF_TICKS, 0, &out, MPTF_TICKS, 0), 1);
    EXPECT_EQ(out, 960);
    EXPECT_EQ(proc.TimeConvert(960, MPTF_OTHER, 0, &out, MPTF_TICKS, 0), 0);
    proc.SetResolution(240);
    EXPECT_EQ(proc.GetResolution(), 240);
    // The resolution is not only stored in the driver but also passed on to the loader as its
    // group time.
    EXPECT_EQ(front->GetLoadMgr()->GetGrpTime(), 240u);
}

TEST(CQuorvelProc, CallbacksWithoutFrontOrHostServices)
{
    CQuorvelProc proc;
    EXPECT_EQ(proc.GetArticPref(), nullptr);
    EXPECT_EQ(proc.GetPrefSetting(), nullptr);
    EXPECT_EQ(proc.LoadExpEvnt("CArticExpDel(1{:w1})", 0, nullptr, nullptr), 1);
    // A value the call would not produce by itself: finding 7 afterwards shows that a failed query
    // leaves the output alone.
    int base = 7;
    EXPECT_EQ(proc.GetTimeBase(&base), 0);
    EXPECT_EQ(base, 7);
    std::int64_t out = 0;
    EXPECT_EQ(proc.TimeConvert(960, MPTF_TICKS, 0, &out, MPTF_TICKS, 0), 0);
    std::uint32_t m = 0;
    // One variable can serve for all three outputs because only the refusal is checked.
    EXPECT_EQ(proc.TimeToMeas(0, MPTF_TICKS, 0, &m, &m, &m), 0);
    EXPECT_EQ(proc.MeasToTime(1, 1, 0, &out, MPTF_TICKS, 0), 0);
    proc.SetResolution(120);  // no front to pass it to
    EXPECT_EQ(proc.GetResolution(), 120);

    // The bridge reaches it as the running driver.
    CArticEditorUtil::SetView(&proc);
    EXPECT_EQ(CArticEditorUtil::GetDriver(), &proc);
}

TEST(CQuorvelProc, PortNamesReachTheSeparationPreferenceNarrowedWithTheMissingPortShownAsDashes)
{
    // The ids differ from the list indexes on purpose, so the test can tell whether names and ids
    // are kept in step.
    qvtest::ServedHostSong s({{11, "A 1"}, {12, "NO PORT"}, {21, "B 1"}});
    CQuorvelProc proc;
    proc.SetManager(&s.facade);
    proc.PresetPreference();
    CArticPrefSep* sep = proc.GetArticPref()->GetSep();
    proc.ResetPortName();
    ASSERT_NE(sep->GetPortList(), nullptr);
    // The missing port keeps its place as dashes and is not dropped, so index 2 is still "B 1" in
    // the names and 21 in the ids.
    EXPECT_EQ(Texts(*sep->GetPortList()), (std::vector<std::string>{"A 1", "---", "B 1"}));
    ASSERT_EQ(sep->GetPortIDCount(), 3);
    EXPECT_EQ(sep->GetPortIDArray()[2], 21u);

    // Without host services the preference gets an empty list.
    proc.SetManager(nullptr);
    proc.ResetPortName();
    // A null list and an empty one are both accepted as having no ports.
    EXPECT_TRUE(sep->GetPortList() == nullptr || sep->GetPortList()->IsEmpty());
    EXPECT_EQ(sep->GetPortIDCount(), 0);
}

TEST(CQuorvelProc, TheRuleLoopsExpressionLinesGoThroughTheDriverToTheLoader)
{
    CQuorvelProc proc;
    // Enough to create the front without host services, which this test never attaches.
    proc.PresetPreference();
    CArticProc* front = proc.GetArticProc();

    qvtest::WrkModelBuilder w;
    CArticWrkBlk* blk = w.AddBlk(w.AddTrk(1));
    w.Note(blk, 0, 60, 240);
    w.Note(blk, 480, 62, 240);
    auto* wrk = new CArticWrk();
    *wrk = w.Wrk();
    // The front takes over both objects; the test does not delete them.
    ASSERT_EQ(front->Replace(wrk, new CArticExp()), 0);

    CQVConvPrm& prm = proc.GetConvPrm();
    for (const char* l : {"#set:1", "#name:drop", "#prob:1.00", "#exp1:CArticExpDel( 1{_thisEvnt})", ""})
        prm.AddRuleLine(l, std::char_traits<char>::length(l));
    // The rule manager needs the driver before CreateAll runs, as it passes the expression lines
    // it meets back through it.
    front->GetCreExpMgr()->SetProcDialog(&proc);
    front->LoadRul_Reset(prm);
    front->LoadRul(prm);
    EXPECT_EQ(front->CreateAll(), 0);
    EXPECT_EQ(front->GetCreate(), 1);

    qv::StringList dump;
    ASSERT_EQ(front->GetExpStrList(dump), 0);
    int dels = 0;
    for (const qv::ByteString& line : dump)
        if (line.find("CArticExpDel") != std::string::npos) ++dels;
    // The single rule applies to both notes of the block, so the dump has to hold two deletion
    // lines; the dump is printed if the count differs.
    EXPECT_EQ(dels, 2) << ::testing::PrintToString(Texts(dump));
}
