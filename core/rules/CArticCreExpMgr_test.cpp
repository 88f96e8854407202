#include "rules/CArticCreExpMgr.h"

#include "base/CacheAudit.h"

// Crosses to expr: the rule loop builds the expression tree through the views expr fills in
// (CArticRulExpTreeView and the rest); the real tree shows what the loop built.
#include "expr/CArticExp.h"
#include "expr/CArticExpBlk.h"
#include "expr/CArticExpEvnt.h"
#include "expr/CArticExpTrk.h"
#include "rules/ArticRulCodes.h"
#include "rules/ArticRulExpCatalog.h"
#include "rules/CArticRul.h"
#include "rules/CArticRulInit.h"
#include "rules/CArticRulProc.h"
#include "rules/CArticRulSet.h"
#include "testing/CacheAuditCatch.h"
#include "testing/RulTestKit.h"
#include "testing/WrkModelBuilder.h"
#include "work/CArticErr.h"
#include "work/CArticPrmExp.h"
#include "work/CArticUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

// One expression class for the scripts: an event group and a number.
int TestExpInfo(const qv::ByteString& name, int* count, int* masks)
{
    if (name != "CArticExpTest") return 1;
    *count = 2;
    masks[0] = rul::kMaskEvntList;
    masks[1] = rul::kMaskNumIn;
    return 0;
}

// The host procedure as the loop sees it: records every line and files an expression event
// into the block it is given (unless told to refuse).
struct RecordingProc : CArticRulProc {
    struct Call {
        std::string line;
        std::uint32_t no;
        std::uint32_t trkNo;
    };
    std::vector<Call> calls;
    int progress = 0;
    bool refuse = false;

    int LoadExpEvnt(const qv::ByteString& line, std::uint32_t no, CArticRulExpTrkView* trk,
                    CArticRulExpBlkView* blk) override
    {
        calls.push_back({line, no, trk ? trk->GetTrkNo() : 0xFFFFFFFF});
        if (refuse) return 1;
        auto* expBlk = static_cast<CArticExpBlk*>(blk);
        expBlk->AddTail(new CArticExpEvnt(expBlk, no));
        return 0;
    }
    void StepProgress(int) override { ++progress; }
};

struct RuleLoop : ::testing::Test {
    qvtest::WrkModelBuilder model;
    CArticExp exp;
    CArticRul rul{&model.Wrk(), nullptr};
    CArticCreExpMgr mgr{&model.Wrk(), &exp, &rul};
    RecordingProc proc;
    CArticWrkTrk* trk1 = nullptr;
    CArticWrkTrk* trk2 = nullptr;
    std::vector<CArticWrkEvnt*> notes;  // in event-number order
    rul::ExpArgmentInfoFn saved = nullptr;

    void SetUp() override
    {
        CArticErr::Clear();
        CArticErr::DispErrDlg(0);
        saved = rul::SetExpArgmentInfo(&TestExpInfo);
        mgr.SetProcDialog(&proc);
    }
    void TearDown() override
    {
        rul::SetExpArgmentInfo(saved);
        CArticErr::Delete();
    }

    // Two part tracks; notes alternate between them in time (keys 62, 65, 67, 70).
    void TwoTracks()
    {
        trk1 = model.AddTrk(1, 1, 0);
        trk2 = model.AddTrk(2, 1, 1);
        const std::uint8_t keys[] = {62, 65, 67, 70};
        for (int i = 0; i < 4; ++i)
            notes.push_back(model.Note(qvtest::WrkModelBuilder::Blk(i % 2 ? trk2 : trk1), 480 * i, keys[i], 240,
                                       static_cast<std::uint8_t>(90 + i)));
    }

    CArticRulSet* AddSet(std::initializer_list<const char*> lines)
    {
        return rultest::AddLoadedSet(rul, &model.Wrk(), lines);
    }

    std::string No(int i) const { return std::to_string(notes[static_cast<std::size_t>(i)]->GetEvntNo()); }

    std::vector<std::string> Lines(std::uint32_t trkNo) const
    {
        std::vector<std::string> out;
        for (const auto& c : proc.calls)
            if (c.trkNo == trkNo) out.push_back(std::to_string(c.no) + "|" + c.line);
        return out;
    }
};

} // namespace

// ---- Visits and hand-over -----------------------------------------------------------------

TEST_F(RuleLoop, ScriptRunsSetBySetAndNoteByNote)
{
    TwoTracks();
    // Fires on keys above 64 with the key as result; a master line for every note.
    AddSet({"#set:1", "#name:high", "#dir:0", "#val1:_thisEvnt.Key - 64", "#prob:_val1",
            "#exp1:CArticExpTest( 1{_thisEvnt}, _thisEvnt.Key)"});
    AddSet({"#set:2", "#name:mstr", "#dir:1", "#prob:1", "#exp1:Mstr:CArticExpTest( 1{_thisEvnt}, _thisEvnt.Velo)"});
    auto high = [&](int i, int key) { return "CArticExpTest(1{:w" + No(i) + "}," + std::to_string(key) + ")"; };
    auto mstr = [&](int i) { return "CArticExpTest(1{:w" + No(i) + "}," + std::to_string(90 + i) + "),Mstr"; };

    // Set by set: set 1 up the event numbers, then set 2 down.
    rul.SetProcNest(1);
    EXPECT_EQ(mgr.Create(), 0);
    EXPECT_EQ(Lines(1), (std::vector<std::string>{"0|" + high(1, 65), "1|" + high(2, 67), "2|" + high(3, 70)}));
    EXPECT_EQ(Lines(0), (std::vector<std::string>{"3|" + mstr(3), "4|" + mstr(2), "5|" + mstr(1), "6|" + mstr(0)}));
    EXPECT_EQ(mgr.GetLineCount(), 7);
    EXPECT_DOUBLE_EQ(notes[0]->GetProb(1), -2.0);  // stored, but not fired
    EXPECT_DOUBLE_EQ(notes[3]->GetProb(1), 6.0);
    EXPECT_DOUBLE_EQ(notes[2]->GetProb(2), 1.0);
    // Every positive result is drawn (the chances are 1 or more); no "#exv" marks are kept.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(notes[static_cast<std::size_t>(i)]->GetOut(1), i == 0 ? 0 : 1) << i;
        EXPECT_EQ(notes[static_cast<std::size_t>(i)]->GetOut(2), 1) << i;
    }
    // The skeleton: master track 0 on the conductor track, track 1 on the first selected track.
    ASSERT_EQ(exp.GetCount(), 2);
    EXPECT_EQ(exp.Get(0)->GetWrkTrk(), model.CondTrk());
    EXPECT_EQ(exp.Get(0)->Get(0)->GetWrkBlk(), model.MeasBlk());
    EXPECT_EQ(exp.Get(1)->GetWrkTrk(), trk1);
    EXPECT_EQ(exp.Get(1)->Get(0)->GetEvntNum(), 3);
    EXPECT_EQ(exp.Get(0)->Get(0)->GetEvntNum(), 4);

    // Note by note, upwards: both sets on each note before the next.
    proc.calls.clear();
    rul.SetProcNest(0);
    rul.SetDirection(0);
    EXPECT_EQ(mgr.Create(), 0);
    std::vector<std::string> all;
    for (const auto& c : proc.calls) all.push_back(std::to_string(c.no) + "|" + c.line);
    EXPECT_EQ(all, (std::vector<std::string>{"0|" + mstr(0), "1|" + high(1, 65), "2|" + mstr(1), "3|" + high(2, 67),
                                              "4|" + mstr(2), "5|" + high(3, 70), "6|" + mstr(3)}));
    EXPECT_EQ(proc.calls[0].trkNo, 0u);
    EXPECT_EQ(proc.calls[1].trkNo, 1u);

    // Downwards; the sets in list order on each note, their own directions play no part.
    proc.calls.clear();
    rul.SetDirection(1);
    EXPECT_EQ(mgr.Create(), 0);
    all.clear();
    for (const auto& c : proc.calls) all.push_back(c.line);
    EXPECT_EQ(all, (std::vector<std::string>{high(3, 70), mstr(3), high(2, 67), mstr(2), high(1, 65), mstr(1),
                                              mstr(0)}));
}

// A set whose leading key test fails on a note is not entered there: the note gets the result
// 0.0 and none of the later steps runs (a note without fingering makes the last one report),
// whichever walk visits it. The second key test reads its key from a variable, which the
// pre-test does not take.
TEST_F(RuleLoop, LeadingTestKeepsNotesOutOfTheSet)
{
    TwoTracks();
    CArticRulSet* set = AddSet({"#set:1", "#dir:0", "#func1:CArticSrchKeyMore( _thisEvnt, 66, &_val1)",
                                "#func2:CArticSrchBreak( _val1)", "#val3:67", "#func3:CArticSrchKeyCmp( _thisEvnt, _val3, &_val2)",
                                "#func4:CArticSrchBreak( _val2)", "#func5:CArticSrchBreak( _thisEvnt.Gen)", "#prob:1",
                                "#exp1:CArticExpTest( 1{_thisEvnt}, _thisEvnt.Key)"});
    ASSERT_EQ(set->GetPreTest().StepCount(), 2);
    const std::uint32_t setNo = 1;
    for (int nest : {1, 0}) {
        SCOPED_TRACE(nest);
        CArticErr::Clear();
        rul.SetProcNest(nest);
        rul.SetDirection(0);
        EXPECT_EQ(mgr.CalcProb(), 0);
        // Keys 62 and 65 are passed over; 70 stops at the key step after the test; 67 runs to
        // the last step, which reports.
        for (int i = 0; i < 4; ++i) EXPECT_DOUBLE_EQ(notes[static_cast<std::size_t>(i)]->GetProb(setNo), 0.0) << i;
        EXPECT_EQ(set->GetWrkEvnt(), notes[3]);
        EXPECT_TRUE(proc.calls.empty());
        EXPECT_GT(CArticErr::GetMsgCount(), 0);
        const int one = CArticErr::GetMsgCount();
        CArticErr::Clear();
        double prob = -1.0;
        EXPECT_EQ(set->RunNote(notes[2], &prob), 0);  // the one note that got that far
        EXPECT_EQ(CArticErr::GetMsgCount(), one);
    }
}

// While the sets run one after another the loop walks the notes it listed once; it must
// answer as each set's own walk by number: the same lines, results and progress calls.
TEST_F(RuleLoop, SetsOneAfterAnotherWalkAsTheWalksByNumber)
{
    trk1 = model.AddTrk(1, 1, 0);
    trk2 = model.AddTrk(2, 0, 1);  // not selected: never visited
    for (int i = 0; i < 150; ++i) {
        CArticWrkTrk* trk = i % 3 == 2 ? trk2 : trk1;
        notes.push_back(model.Note(qvtest::WrkModelBuilder::Blk(trk), 120 * i, static_cast<std::uint8_t>(60 + i % 12), 100));
        model.Cc(qvtest::WrkModelBuilder::Blk(trk1), 120 * i + 5, 11, 90);
    }
    ASSERT_GT(model.Wrk().GetEvntPosArray()->GetSize(), 283);  // at least three progress calls
    std::vector<CArticRulSet*> sets = {
        AddSet({"#set:1", "#name:high", "#dir:0", "#val1:_thisEvnt.Key - 66", "#prob:_val1",
                "#exp1:CArticExpTest( 1{_thisEvnt}, _thisEvnt.Key)"}),
        // Fires on every note it reaches and consumes the next one.
        AddSet({"#set:2", "#name:pairs", "#dir:1", "#evnt1:_thisEvnt.WrkNext", "#prob:1",
                "#exp1:CArticExpTest( 2{_thisEvnt, _evnt1}, 1)"}),
        AddSet({"#set:4", "#name:low", "#dir:0", "#val1:63 - _thisEvnt.Key", "#prob:_val1",
                "#exp1:Mstr:CArticExpTest( 1{_thisEvnt}, _thisEvnt.Velo)"}),
        // Key and velocity stops pass most notes over, the last ones by number among them;
        // the notes it reaches fire and consume the next one.
        AddSet({"#set:5", "#name:keyed", "#dir:0", "#func1:CArticSrchKeyMore( _thisEvnt, 66, &_val1)",
                "#func2:CArticSrchBreak( _val1)", "#func3:CArticSrchVeloLess( _thisEvnt, 101, &_val2)",
                "#func4:CArticSrchBreak( _val2)", "#evnt1:_thisEvnt.WrkNext", "#prob:1",
                "#exp1:CArticExpTest( 2{_thisEvnt, _evnt1}, 3)"}),
        AddSet({"#set:6", "#name:keyedDown", "#dir:1", "#func1:CArticSrchKeyLess( _thisEvnt, 62, &_val1)",
                "#func2:CArticSrchBreak( _val1)", "#prob:_thisEvnt.Key", "#exp1:CArticExpTest( 1{_thisEvnt}, 4)"}),
        // Writes a note-info slot that the next set's leading test reads.
        AddSet({"#set:7", "#name:slot", "#dir:0", "#val1:_thisEvnt.Key - 60", "#func1:CArticSrchRem( _val1, 4, &_val2)",
                "#func2:CArticSrchPutNoteInfo( _thisEvnt, 7, _val2)", "#prob:0"}),
        // Passes over the notes whose slot is not 2, the last ones by number among them; the
        // notes it reaches fire and consume the next one.
        AddSet({"#set:8", "#name:slotted", "#dir:0", "#func1:CArticSrchGetNoteInfo( _thisEvnt, 7, &_val1)",
                "#func2:CArticSrchValCmp( _val1, 2, 0, &_val2)", "#func3:CArticSrchBreak( _val2)",
                "#evnt1:_thisEvnt.WrkNext", "#prob:1", "#exp1:CArticExpTest( 2{_thisEvnt, _evnt1}, 5)"}),
        // Downwards, passing over the early notes by their time: the last ones it walks.
        AddSet({"#set:9", "#name:late", "#dir:1", "#val1:_thisEvnt.Time - 6000",
                "#func1:CArticSrchValMore( _val1, 0, &_val2)", "#func2:CArticSrchBreak( _val2)",
                "#prob:_thisEvnt.Velo", "#exp1:CArticExpTest( 1{_thisEvnt}, 6)"}),
        // Numbers met again: a later set clears the results an earlier walk stored on the notes
        // it passes over (by the key, or by its slot test after a block walk).
        AddSet({"#set:1", "#name:highAgain", "#dir:0", "#func1:CArticSrchKeyMore( _thisEvnt, 68, &_val1)",
                "#func2:CArticSrchBreak( _val1)", "#prob:1"}),
        AddSet({"#set:10", "#name:blocks", "#dir:2", "#val1:_thisEvnt.Key - 65", "#prob:_val1"}),
        AddSet({"#set:10", "#name:blocksAgain", "#dir:1", "#func1:CArticSrchGetNoteInfo( _thisEvnt, 7, &_val1)",
                "#func2:CArticSrchValCmp( _val1, 2, 0, &_val2)", "#func3:CArticSrchBreak( _val2)", "#prob:2"}),
        // Key stops on both sides, no result held before: the walk goes over the notes they let
        // through alone; those fire and consume the next one.
        AddSet({"#set:11", "#name:keyBand", "#dir:0", "#func1:CArticSrchKeyMore( _thisEvnt, 61, &_val1)",
                "#func2:CArticSrchBreak( _val1)", "#func3:CArticSrchKeyLess( _thisEvnt, 70, &_val2)",
                "#func4:CArticSrchBreak( _val2)", "#evnt1:_thisEvnt.WrkNext", "#prob:1",
                "#exp1:CArticExpTest( 2{_thisEvnt, _evnt1}, 7)"}),
        // The velocity stops every note: none is run, the last one stays bound.
        AddSet({"#set:12", "#name:loud", "#dir:0", "#func1:CArticSrchVeloMore( _thisEvnt, 100, &_val1)",
                "#func2:CArticSrchBreak( _val1)", "#prob:1"}),
    };
    for (CArticRulSet* set : sets) ASSERT_NE(set, nullptr);
    ASSERT_TRUE(sets[3]->HasFixedStops());
    ASSERT_TRUE(sets[4]->HasFixedStops());
    ASSERT_TRUE(sets[11]->HasFixedStops());
    ASSERT_TRUE(sets[12]->HasFixedStops());
    ASSERT_EQ(sets[6]->GetPreTest().StepCount(), 3);
    ASSERT_EQ(sets[7]->GetPreTest().StepCount(), 2);
    struct Run {
        std::vector<std::string> lines;
        int progress = 0;
        std::vector<double> probs;
        std::vector<const CArticWrkEvnt*> bound;
        std::vector<int> breaks;
        std::uint64_t runs = 0;
    };
    // A note the key stops holds a stale result for set 5, one the slot test passes over one
    // for set 8: their visits clear them.
    auto stale = [&] {
        notes[0]->SetProb(5, 0.25);
        notes[1]->SetProb(8, -0.5);
    };
    auto record = [&](std::uint64_t runsBefore) {
        Run run;
        for (const auto& c : proc.calls) run.lines.push_back(std::to_string(c.trkNo) + "|" + c.line);
        run.progress = proc.progress;
        for (CArticWrkEvnt* n : notes)
            for (CArticRulSet* set : sets) run.probs.push_back(n->GetProb(static_cast<std::uint32_t>(set->GetSetNo())));
        for (CArticRulSet* set : sets) {
            run.bound.push_back(set->GetWrkEvnt());
            run.breaks.push_back(set->GetBreak());
        }
        run.runs = rul.GetChangeCount() - runsBefore;
        return run;
    };

    rul.SetProcNest(1);
    stale();
    std::uint64_t before = rul.GetChangeCount();
    ASSERT_EQ(mgr.CalcProb(), 0);
    const Run listed = record(before);

    ASSERT_EQ(mgr.Clear(), 0);
    proc.calls.clear();
    proc.progress = 0;
    for (CArticRulSet* set : sets) set->SetWrkEvnt(nullptr);
    stale();
    before = rul.GetChangeCount();
    for (CArticRulSet* set : sets) ASSERT_EQ(mgr.SearchWrk(&model.Wrk(), set), 0);
    const Run walked = record(before);

    EXPECT_EQ(listed.lines, walked.lines);
    EXPECT_EQ(listed.progress, walked.progress);
    EXPECT_EQ(listed.probs, walked.probs);
    EXPECT_EQ(listed.bound, walked.bound);
    EXPECT_EQ(listed.breaks, walked.breaks);
    EXPECT_EQ(listed.runs, walked.runs);
    EXPECT_DOUBLE_EQ(notes[0]->GetProb(5), 0.0);
    EXPECT_DOUBLE_EQ(notes[1]->GetProb(8), 0.0);
    EXPECT_DOUBLE_EQ(notes[7]->GetProb(1), 0.0);  // key 67: the first set 1 stored 1.0
    EXPECT_DOUBLE_EQ(notes[10]->GetProb(1), 1.0);
    EXPECT_DOUBLE_EQ(notes[7]->GetProb(10), 0.0);  // key 67: the block walk stored 2.0
    EXPECT_GT(listed.lines.size(), 100u);
    EXPECT_GE(listed.progress, 6);
}

TEST_F(RuleLoop, BlockWalksAndSearchedNotes)
{
    TwoTracks();
    // Fires on every note it reaches and marks the next note of the model as searched.
    CArticRulSet* pairs = AddSet({"#set:3", "#name:pairs", "#dir:0", "#evnt1:_thisEvnt.WrkNext", "#prob:1",
                                  "#exp1:CArticExpTest( 2{_thisEvnt, _evnt1}, 1)"});
    rul.SetProcNest(1);
    ASSERT_EQ(mgr.CalcProb(), 0);
    EXPECT_EQ(proc.calls.size(), 2u);  // notes 0 and 2; 1 and 3 were consumed
    for (int i = 0; i < 4; ++i) EXPECT_DOUBLE_EQ(notes[static_cast<std::size_t>(i)]->GetProb(3), i % 2 ? 0.0 : 1.0);
    EXPECT_EQ(notes[1]->GetSearch(3), 0);  // the marks are cleared after the visits

    // Direction 3: each selected track's blocks from tail to head.
    pairs->SetDirection(3);
    proc.calls.clear();
    ASSERT_EQ(mgr.CalcProb(), 0);
    ASSERT_EQ(proc.calls.size(), 2u);  // track 2's notes were consumed by track 1's firings
    EXPECT_EQ(proc.calls[0].line, "CArticExpTest(2{:w" + No(2) + ",:w" + No(3) + "},1)");
    EXPECT_EQ(proc.calls[1].line, "CArticExpTest(2{:w" + No(0) + ",:w" + No(1) + "},1)");

    // A selected track without block makes a block walk fail.
    model.Wrk().AddTail(new CArticWrkTrk(&model.Wrk(), 5, 0, 0));
    model.Wrk().Get(5u)->SetSelTrk(1);
    EXPECT_EQ(mgr.Create(), 1);
}

TEST_F(RuleLoop, HandOverFailuresAndMissingPieces)
{
    TwoTracks();
    AddSet({"#set:1", "#name:all", "#prob:1", "#exp1:CArticExpTest( 1{_thisEvnt}, 7)"});
    rul.SetProcNest(1);
    ASSERT_EQ(mgr.CalcProb(), 0);

    // A refused line drops the parameter buffer of the note's record for the set.
    auto rec = std::make_unique<CArticPrmExp>();
    rec->SetTolvanPrm(std::make_unique<CTolvanPrm>());
    notes[0]->SetPrmExpArray(1, std::move(rec));
    proc.refuse = true;
    qv::StringList lines;
    lines.AddTail("CArticExpTest( 1{:w0}, 7)");
    EXPECT_EQ(mgr.SetPrmExpOnWrkEvnt(notes[0], 1, &lines, 0, nullptr), 1);
    EXPECT_EQ(proc.calls.back().line, "CArticExpTest(1{:w0},7)");
    EXPECT_EQ(mgr.SetPrmExp(notes[0], 1), 0);  // the visit goes on
    EXPECT_EQ(notes[0]->GetPrmExp(1)->GetTolvanPrm(), nullptr);
    EXPECT_EQ(mgr.SetPrmExp(notes[0], 9), 1);  // no such set

    qv::StringList empty;
    EXPECT_EQ(mgr.SetPrmExpOnWrkEvnt(notes[0], 1, &empty, 0, nullptr), 1);
    // Without a procedure the set-directed visit fails at its first note.
    mgr.SetProcDialog(nullptr);
    EXPECT_EQ(mgr.CalcProb(), 1);
    mgr.SetProcDialog(&proc);
    proc.refuse = false;

    // A script without "#exp" lines hands nothing over and the run fails.
    rul.ClearRulSetList();
    AddSet({"#set:1", "#name:quiet", "#prob:1"});
    EXPECT_EQ(mgr.Create(), 1);
}

TEST_F(RuleLoop, SetWithoutNumberFailsEveryVisit)
{
    TwoTracks();
    CArticRulSet* set = AddSet({"#name:orphan", "#prob:1", "#exp1:CArticExpTest( 1{_thisEvnt}, 1)"});
    ASSERT_EQ(set->GetSetNo(), -1);
    for (int dir : {0, 1, 2, 3}) {
        set->SetDirection(dir);
        EXPECT_EQ(mgr.SearchWrk(&model.Wrk(), set), 1) << dir;
    }
    EXPECT_EQ(mgr.SearchWrkEvnt(notes[0], set), 1);
    EXPECT_EQ(mgr.SearchWrkEvnt(notes[0]), 1);  // note by note
    EXPECT_EQ(mgr.CreateExp(set), 1);
    EXPECT_EQ(mgr.OutExpBlk(qvtest::WrkModelBuilder::Blk(trk1), set), 1);
    EXPECT_TRUE(proc.calls.empty());
    EXPECT_DOUBLE_EQ(notes[0]->GetProb(0xFFFFFFFF), 0.0);
}

TEST_F(RuleLoop, EventWalksCallTheProgressHook)
{
    trk1 = model.AddTrk(1, 1, 0);
    CArticWrkBlk* blk = qvtest::WrkModelBuilder::Blk(trk1);
    for (int i = 0; i < 200; ++i) notes.push_back(model.Note(blk, 120 * i, 60, 100));
    ASSERT_LT(model.Wrk().GetEvntPosArray()->GetSize(), 283);  // numbered walks look at 182 to 282 cells
    CArticRulSet* set = AddSet({"#set:1", "#name:quiet", "#prob:1"});
    // The count starts at 20 and calls the hook each time it passes 100: at the 81st and the
    // 182nd event. Only the walks listed here with 2 count.
    struct Case {
        const char* walk;
        std::function<int()> run;
        int calls;
    };
    double count = 200.0, remaining = 200.0;
    const std::vector<Case> cases = {
        {"numbers up, one set", [&] { return mgr.SearchFwdWrk(&model.Wrk(), set); }, 2},
        {"numbers down, one set", [&] { return mgr.SearchRvsWrk(&model.Wrk(), set); }, 2},
        {"numbers up, every set", [&] { return mgr.SearchFwdWrk(&model.Wrk()); }, 0},
        {"block forward, every set", [&] { return mgr.SearchFwdWrkBlk(blk); }, 2},
        {"block forward, one set", [&] { return mgr.SearchFwdWrkBlk(blk, set); }, 0},
        {"block reverse, one set", [&] { return mgr.SearchRvsWrkBlk(blk, set); }, 2},
        {"block reverse, every set", [&] { return mgr.SearchRvsWrkBlk(blk); }, 0},
        {"draw", [&] { return mgr.CreateExpBlk(blk, set, count, remaining); }, 2},
    };
    for (const Case& c : cases) {
        proc.progress = 0;
        for (CArticWrkEvnt* n : notes) n->ClearSearchArray();
        EXPECT_EQ(c.run(), 0) << c.walk;
        EXPECT_EQ(proc.progress, c.calls) << c.walk;
    }
    // Without a procedure nothing is counted.
    mgr.SetProcDialog(nullptr);
    proc.progress = 0;
    EXPECT_EQ(mgr.SearchFwdWrkBlk(blk), 0);
    EXPECT_EQ(proc.progress, 0);
}

// ---- Draw and exclusion -------------------------------------------------------------------

TEST_F(RuleLoop, DrawFollowsTheGeneratorFromStateOne)
{
    trk1 = model.AddTrk(1, 1, 0);
    for (int i = 0; i < 4; ++i) notes.push_back(model.Note(qvtest::WrkModelBuilder::Blk(trk1), 480 * i, 60, 240));
    CArticRulSet set(&rul, &model.Wrk());
    set.SetSetNo(4);
    for (CArticWrkEvnt* n : notes) ASSERT_EQ(mgr.SetProb(n, 4, 0.5), 0);
    EXPECT_DOUBLE_EQ(mgr.GetProbAll(4), 2.0);

    int result = -1;
    std::thread([&] {
        CArticUtil::SetRandState(1);
        result = mgr.CreateExp(&set);
    }).join();
    EXPECT_EQ(result, 0);
    std::vector<int> out;
    for (CArticWrkEvnt* n : notes) out.push_back(n->GetOut(4));
    EXPECT_EQ(out, (std::vector<int>{1, 0, 1, 0}));

    // A set whose results are all 0 draws nothing.
    CArticRulSet zero(&rul, &model.Wrk());
    zero.SetSetNo(5);
    EXPECT_EQ(mgr.CreateExp(&zero), 0);
    for (CArticWrkEvnt* n : notes) EXPECT_EQ(n->GetOut(5), 0);
}

TEST_F(RuleLoop, ExclusionMarksDecideLaterSets)
{
    trk1 = model.AddTrk(1, 1, 0);
    for (int i = 0; i < 3; ++i) notes.push_back(model.Note(qvtest::WrkModelBuilder::Blk(trk1), 480 * i, 60, 240));
    CArticRulSet* marks = AddSet({"#set:5", "#name:marks", "#exv:3", "#prob:1", "#exp1:CArticExpTest( 1{_thisEvnt}, 1)"});
    CArticRulSet* excl = AddSet({"#set:6", "#name:excl", "#prob:exv3:1", "#exp1:CArticExpTest( 1{_thisEvnt}, 1)"});
    CArticRulSet* incl = AddSet({"#set:7", "#name:incl", "#prob:inv3:1", "#exp1:CArticExpTest( 1{_thisEvnt}, 1)"});

    // Set 5 drawn on note 0 only; sets 6 and 7 drawn on notes 0 and 1, each with a record.
    notes[0]->SetOut(5, 1);
    for (int i = 0; i < 2; ++i) {
        for (std::uint32_t s : {6u, 7u}) {
            notes[static_cast<std::size_t>(i)]->SetOut(s, 1);
            notes[static_cast<std::size_t>(i)]->SetPrmExpArray(s, std::make_unique<CArticPrmExp>());
        }
    }
    for (CArticRulSet* set : {marks, excl, incl}) EXPECT_EQ(mgr.OutExp(set), 0);

    EXPECT_EQ(notes[0]->GetExv(3), 1);
    EXPECT_EQ(notes[1]->GetExv(3), 0);
    struct Case {
        int note;
        std::uint32_t set;
        int out;
        bool record;
    };
    for (const Case& c : std::vector<Case>{{0, 6, 0, false}, {1, 6, 1, true}, {0, 7, 1, true}, {1, 7, 0, false}}) {
        CArticWrkEvnt* n = notes[static_cast<std::size_t>(c.note)];
        EXPECT_EQ(n->GetOut(c.set), c.out) << c.note << "/" << c.set;
        EXPECT_EQ(n->GetPrmExp(c.set) != nullptr, c.record) << c.note << "/" << c.set;
    }
}

// The loop's draw and exclusion of every set answer as each set's own draw (CreateExp) and
// exclusion walk (OutExp) in turn: the same marks, records and result, over tracks of several
// blocks, an Out cell left from before and a selected track without blocks.
TEST_F(RuleLoop, DrawAndExclusionOfEverySetAsEachSetsOwnWalks)
{
    trk1 = model.AddTrk(1, 1, 0);
    model.AddBlk(trk1);
    trk2 = model.AddTrk(2, 1, 1);
    for (int i = 0; i < 24; ++i) {
        CArticWrkBlk* blk = qvtest::WrkModelBuilder::Blk(i % 3 == 2 ? trk2 : trk1, i % 3 == 1 ? 1 : 0);
        notes.push_back(model.Note(blk, 480 * i, 60, 240));
        model.Cc(blk, 480 * i + 5, 11, 90);
    }
    std::vector<CArticRulSet*> sets = {
        AddSet({"#set:5", "#name:marks", "#exv:3", "#prob:1", "#exp1:CArticExpTest( 1{_thisEvnt}, 1)"}),
        AddSet({"#set:6", "#name:excl", "#prob:exv3:1", "#exp1:CArticExpTest( 1{_thisEvnt}, 1)"}),
        AddSet({"#set:7", "#name:incl", "#prob:inv3:1", "#exp1:CArticExpTest( 1{_thisEvnt}, 1)"}),
    };
    auto prepare = [&] {
        ASSERT_EQ(mgr.ClearWrk(1), 0);
        for (std::size_t i = 0; i < notes.size(); ++i)
            for (std::uint32_t s : {5u, 6u, 7u}) {
                ASSERT_EQ(mgr.SetProb(notes[i], s, 0.25 + 0.125 * static_cast<double>((i + s) % 4)), 0);
                notes[i]->SetPrmExpArray(s, std::make_unique<CArticPrmExp>());
            }
        // Left from before on a marked note set 6 cannot draw: set 6's exclusion walks every
        // note, and drops that one.
        ASSERT_EQ(mgr.SetProb(notes[23], 6, 0.0), 0);
        notes[23]->SetExv(3, 1);
        notes[23]->SetOut(6, 1);
    };
    struct Run {
        int result = -1;
        std::vector<int> marks;
    };
    auto record = [&](int result) {
        Run run{result, {}};
        for (CArticWrkEvnt* n : notes) {
            run.marks.push_back(n->GetExv(3));
            for (std::uint32_t s : {5u, 6u, 7u}) {
                run.marks.push_back(n->GetOut(s));
                run.marks.push_back(n->GetPrmExp(s) != nullptr);
            }
        }
        return run;
    };
    for (bool emptyTrack : {false, true}) {
        SCOPED_TRACE(emptyTrack);
        if (emptyTrack) {
            // A selected track without blocks ends every exclusion walk with 1 after track 2.
            auto* empty = new CArticWrkTrk(&model.Wrk(), 3, 2, 0);
            model.Wrk().AddTail(empty);
            empty->SetSelTrk(1);
        }
        prepare();
        Run loop;
        std::thread([&] {
            CArticUtil::SetRandState(1);
            loop = record(mgr.CreExpByProb());
        }).join();
        prepare();
        Run own;
        std::thread([&] {
            CArticUtil::SetRandState(1);
            int result = 1;
            for (CArticRulSet* set : sets) {
                ASSERT_EQ(mgr.CreateExp(set), 0);
                result = mgr.OutExp(set);
                if (result != 0) break;
            }
            own = record(result);
        }).join();
        EXPECT_EQ(loop.result, own.result);
        EXPECT_EQ(loop.result, emptyTrack ? 1 : 0);
        EXPECT_EQ(loop.marks, own.marks);
        if (!emptyTrack) {
            EXPECT_EQ(notes[23]->GetOut(6), 0);
        }
        EXPECT_GT(std::count(loop.marks.begin(), loop.marks.end(), 1), 20);
    }
}

// The loop's draw visits only the notes whose cell of the set is not 0 and jumps the generator
// and the progress count over the others: the same marks, generator state, progress calls and
// result as each set's own walk over every note. Cases: sparse cells (some held at 0.0), a sum
// used up in the middle of a block, negative and large cells, cells only on a track that is not
// selected, and a selected track without blocks that a walk which does not end early reaches.
TEST_F(RuleLoop, DrawOverPicksAsTheWalkOverEveryNote)
{
    trk1 = model.AddTrk(1, 1, 0);
    model.AddBlk(trk1);
    trk2 = model.AddTrk(2, 0, 1);  // not selected
    CArticWrkTrk* trk3 = model.AddTrk(3, 1, 2);
    for (int i = 0; i < 36; ++i) {
        CArticWrkTrk* trk = i % 4 == 3 ? trk2 : i % 4 == 2 ? trk3 : trk1;
        CArticWrkBlk* blk = qvtest::WrkModelBuilder::Blk(trk, trk == trk1 && i >= 18 ? 1 : 0);
        if (i % 3 == 0) model.Cc(blk, 480 * i, 11, 90);
        notes.push_back(model.Note(blk, 480 * i + 1, static_cast<std::uint8_t>(50 + i % 20), 240));
    }
    const std::vector<std::uint32_t> setNos = {5, 6, 7};
    std::vector<CArticRulSet*> sets;
    for (std::uint32_t n : setNos) {
        const std::string no = "#set:" + std::to_string(n);
        const std::string name = "#name:s" + std::to_string(n);
        sets.push_back(AddSet({no.c_str(), name.c_str(), "#prob:1", "#exp1:CArticExpTest( 1{_thisEvnt}, 1)"}));
    }
    struct Case {
        const char* name;
        std::function<double(std::size_t, std::uint32_t)> prob;
        bool emptyTrack;
        bool draws = true;  // some note of a selected track is drawn
    };
    const auto sparse = [](std::size_t i, std::uint32_t s) { return (i + s) % 5 == 0 ? 0.5 : 0.0; };
    const std::vector<Case> cases = {
        {"sparse", sparse, false},
        {"used up mid-block",
         [&](std::size_t i, std::uint32_t s) { return s == 5 ? (i == 4 || i == 5 ? 0.5 : 0.0) : sparse(i, s); }, false},
        {"negative and large",
         [](std::size_t i, std::uint32_t s) { return (i + s) % 7 == 0 ? -0.25 : (i + s) % 4 == 0 ? 2.0 : 0.0; }, false},
        {"only off the selection",
         [](std::size_t i, std::uint32_t) { return i % 4 == 3 ? 0.75 : 0.0; }, false, false},
        {"every note", [](std::size_t i, std::uint32_t s) { return 0.25 + 0.125 * static_cast<double>((i + s) % 4); },
         false},
        {"empty selected track", sparse, true},
    };
    struct Run {
        int result = -1;
        std::uint32_t state = 0;
        int progress = 0;
        std::vector<int> marks;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.emptyTrack) {
            auto* empty = new CArticWrkTrk(&model.Wrk(), 4, 3, 0);
            model.Wrk().AddTail(empty);
            empty->SetSelTrk(1);
        }
        auto prepare = [&] {
            ASSERT_EQ(mgr.ClearWrk(1), 0);
            for (std::size_t i = 0; i < notes.size(); ++i) {
                for (std::uint32_t s : setNos) {
                    const double p = c.prob(i, s);
                    if (p == 0.0 && i % 2) {
                        ASSERT_EQ(mgr.SetProb(notes[i], s, 1.0), 0);  // a cell held at 0.0
                    }
                    ASSERT_EQ(mgr.SetProb(notes[i], s, p), 0);
                }
            }
        };
        auto record = [&](int result) {
            Run run{result, CArticUtil::GetRandState(), proc.progress, {}};
            for (CArticWrkEvnt* n : notes)
                for (std::uint32_t s : setNos) run.marks.push_back(n->GetOut(s));
            return run;
        };
        Run loop;
        Run own;
        for (Run* run : {&loop, &own}) {
            prepare();
            proc.progress = 0;
            std::thread([&] {
                CArticUtil::SetRandState(12345);
                if (run == &loop) {
                    *run = record(mgr.CreExpByProb());
                    return;
                }
                int result = 1;
                for (CArticRulSet* set : sets) {
                    if ((result = mgr.CreateExp(set)) != 0) break;
                    if ((result = mgr.OutExp(set)) != 0) break;
                }
                *run = record(result);
            }).join();
        }
        EXPECT_EQ(loop.result, own.result);
        EXPECT_EQ(loop.state, own.state);
        EXPECT_EQ(loop.progress, own.progress);
        EXPECT_EQ(loop.marks, own.marks);
        EXPECT_EQ(std::count(loop.marks.begin(), loop.marks.end(), 1) > 0, c.draws);
    }
}

// A Prob cell set while the draw runs (here by the progress hook, behind the back of the index of
// picks the draw built first): the audit reports the index, and nothing while the cells stay.
TEST_F(RuleLoop, AuditReportsAProbCellSetDuringTheDraw)
{
    if (!qv::audit::kOn) GTEST_SKIP() << "built without the cache audit";
    struct SettingProc : RecordingProc {
        CArticWrkEvnt* note = nullptr;  // the note whose cell of set 6 the next progress step sets
        void StepProgress(int) override
        {
            if (note) note->SetProb(6, 0.5);
            note = nullptr;
        }
    };
    trk1 = model.AddTrk(1, 1, 0);
    // Set 5's one pick is the last of more notes than a progress step counts: its draw walks
    // past a step of the hook.
    for (int i = 0; i < 150; ++i) notes.push_back(model.Note(qvtest::WrkModelBuilder::Blk(trk1), 10 * i, 60, 5));
    AddSet({"#set:5", "#name:s5", "#prob:1", "#exp1:CArticExpTest( 1{_thisEvnt}, 1)"});
    AddSet({"#set:6", "#name:s6", "#prob:1", "#exp1:CArticExpTest( 1{_thisEvnt}, 1)"});
    SettingProc setting;
    mgr.SetProcDialog(&setting);
    for (const bool changed : {false, true}) {
        SCOPED_TRACE(changed ? "a cell set" : "no cell set");
        ASSERT_EQ(mgr.ClearWrk(1), 0);
        ASSERT_EQ(mgr.SetProb(notes.back(), 5, 1.0), 0);
        ASSERT_EQ(mgr.SetProb(notes[0], 6, 0.5), 0);
        setting.note = changed ? notes[1] : nullptr;
        qvtest::AuditCatch caught;
        // A thread of its own: the audit's count of uses starts there, so the first is checked.
        std::thread([&] { EXPECT_EQ(mgr.CreExpByProb(), 0); }).join();
        EXPECT_EQ(caught.Caught("CArticProbDrawIndex"), changed) << caught.Caches();
        EXPECT_EQ(setting.note, nullptr);
    }
    mgr.SetProcDialog(&proc);
}

// ---- Init expressions and the expression-data text -----------------------------------------

TEST_F(RuleLoop, KeptLinesAsExpressionDataText)
{
    TwoTracks();
    AddSet({"#set:1", "#name:a", "#prob:1"});
    AddSet({"#set:2", "#name:b", "#prob:1"});
    auto keep = [](CArticWrkEvnt* n, std::uint32_t set, std::initializer_list<const char*> lines) {
        auto rec = std::make_unique<CArticPrmExp>();
        for (const char* line : lines) rec->AddExpStr(line);
        n->SetPrmExpArray(set, std::move(rec));
    };
    keep(notes[0], 1, {"A(1), Mstr", "B(1)"});
    keep(notes[1], 1, {"C(2)"});
    keep(notes[2], 2, {"D(3)", "E(3), Mstr"});
    trk2->SetSelTrk(0);  // left out

    qv::StringList out;
    out.AddTail("old");
    EXPECT_EQ(mgr.OutExpStrList(out), 0);
    EXPECT_EQ(std::vector<std::string>(out.begin(), out.end()),
              (std::vector<std::string>{"TRK:0", "BLK:0", "e0:A(1)", "e1:E(3)", "TRK:1, ch1, port0", "BLK:0", "e2:B(1)",
                                        "e3:D(3)"}));

    // The note's kept lines become its parameter-expression record.
    qv::StringList kept;
    kept.AddTail("F(4)");
    notes[3]->SetExpEvntList(1, &kept);
    EXPECT_EQ(mgr.DoOutExpEvnt(notes[3], 1), 0);
    EXPECT_EQ(std::vector<std::string>(notes[3]->GetPrmExp(1)->GetExpStr()->begin(),
                                       notes[3]->GetPrmExp(1)->GetExpStr()->end()),
              (std::vector<std::string>{"F(4)"}));
}

TEST_F(RuleLoop, InitExpressionsAreFiledByTrackAndBlockNumber)
{
    TwoTracks();
    qv::StringList unit;
    for (const char* line : {"#init:", "#trk1:", "#blk0:", "#exp1:CArticExpTest( 0{}, 5)", "#blk2:",
                             "#exp1:CArticExpTest( 0{}, 6)", "#trk7:", "#blk0:"})
        unit.AddTail(line);
    CArticRulInit* init = rul.GetInit(0);
    ASSERT_EQ(init->Load(unit), 0);

    auto* existing = new CArticExpTrk(&exp, 1, 0, 0);
    exp.AddTail(existing);
    EXPECT_EQ(mgr.CreateExp(init), 0);
    ASSERT_EQ(exp.GetCount(), 2);
    ASSERT_EQ(existing->GetCount(), 2);
    EXPECT_EQ(std::vector<std::string>(existing->Get(0u)->GetEvntStrList()->begin(),
                                       existing->Get(0u)->GetEvntStrList()->end()),
              (std::vector<std::string>{"CArticExpTest(0{}, 5)"}));
    EXPECT_EQ(existing->Get(2u)->GetEvntStrList()->GetCount(), 1);
    CArticExpTrk* added = exp.Get(7u);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->GetCh(), 0xFFFFFFFEu);
    EXPECT_EQ(added->GetPort(), 0xFFFFFFFFu);
    EXPECT_TRUE(added->Get(0u)->GetEvntStrList()->IsEmpty());

    EXPECT_EQ(mgr.ClearExp(), 0);
    EXPECT_TRUE(existing->Get(0u)->GetEvntStrList()->IsEmpty());
    EXPECT_EQ(mgr.CreateExp(static_cast<CArticRulInit*>(nullptr)), 1);
}
