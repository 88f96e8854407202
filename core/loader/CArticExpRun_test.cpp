// The road of a channel's expressions: lines from the rule loop through the host procedure
// into the tree, the front's copy steps, re-linking onto the intermediate model and the four
// stages.
#include "expr/CArticExp.h"
#include "expr/CArticExpTrk.h"
#include "loader/CArticLoadMgr.h"
#include "rules/CArticRul.h"
#include "rules/CArticRulProc.h"
#include "testing/ExpStagedRun.h"
#include "testing/RuleRun.h"
#include "testing/WrkModelBuilder.h"
#include "work/CArticErr.h"
#include "work/CExString.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using RunLines = std::vector<qv::ByteString>;

RunLines ToLines(const qv::StringList& list) { return RunLines(list.begin(), list.end()); }

RunLines Listing(CArticWrk& wrk)
{
    qv::StringList out;
    wrk.GetStrList(out, 0x7FFFFFFF, 0);
    return ToLines(out);
}

RunLines Listing(CArticExp& exp)
{
    qv::StringList out;
    exp.GetStrList(out);
    return ToLines(out);
}

TEST(ExpRun, CreatedAndDeletedNotesReachTheIntermediateModelOnly)
{
    CArticErr::Clear();
    CArticErr::DispErrDlg(0);
    qvtest::WrkModelBuilder model;
    CArticWrkTrk* trk1 = model.AddTrk(1);
    CArticWrkEvnt* a = model.Note(trk1->Get(0), 480, 60, 240, 100);
    CArticWrkEvnt* b = model.Note(trk1->Get(0), 960, 62, 240, 100);
    CArticExp exp;
    CArticRul rul(&model.Wrk(), nullptr);
    CArticLoadMgr loader(&model.Wrk(), &exp, &rul);
    ASSERT_EQ(loader.CheckExp(), 0);
    // The host procedure as the conversion driver will be: it hands each line to the load
    // manager's expression-line reader.
    qvtest::LoadingProc proc(loader);
    CArticExpTrk* expTrk = exp.Get(1u);
    ASSERT_NE(expTrk, nullptr);
    const std::string wa = std::to_string(a->GetEvntNo());
    const std::string wb = std::to_string(b->GetEvntNo());
    CArticRulProc& road = proc;
    EXPECT_EQ(road.LoadExpEvnt("CArticExpCreNote(1{:w" + wa + "},0,240,120,67,80)", 0, expTrk, expTrk->Get(0u)), 0);
    EXPECT_EQ(road.LoadExpEvnt("CArticExpDel(1{:w" + wb + "})", 1, expTrk, expTrk->Get(0u)), 0);
    ASSERT_EQ(CArticErr::GetMsgCount(), 0);
    const RunLines wrkBefore = Listing(model.Wrk());
    const RunLines expBefore = Listing(exp);
    ASSERT_EQ(expBefore.size(), 6u);  // TRK:0, BLK:0, TRK:1, BLK:0 and the two lines

    // The staged front: copies of the model and the tree, part assignment, the intermediate
    // model, re-linking and the stages.
    qvtest::ExpStagedRun run(model.Wrk(), exp);
    for (int step = 0; step < qvtest::ExpStagedRun::kSteps; ++step)
        EXPECT_EQ(run.Result(static_cast<qvtest::ExpStagedRun::Step>(step)), 0) << step;
    EXPECT_EQ(run.Mgr().GetSortExpEvntNum(), 2);
    EXPECT_EQ(CArticErr::GetMsgCount(), 0);
    CArticWrk& mid = run.Mid();
    CArticWrk& core = run.Core();

    const int k = mid.GetOrigTrkIndex(1);
    ASSERT_GE(k, 0);
    struct Note {
        std::int64_t time, gate;
        int key, velo, create;
        bool operator==(const Note&) const = default;
    };
    std::vector<Note> notes;
    for (CArticWrkEvnt* e : qvtest::Events(mid.Get(k)->Get(0)))
        if (e->GetStatus() == 0x90)
            notes.push_back({e->GetTime(), e->GetGateTime(), e->GetPost1(), e->GetPost2(), e->GetCreate()});
    EXPECT_EQ(notes, (std::vector<Note>{{480, 240, 60, 100, 0}, {720, 120, 67, 80, 1}}));
    // The working model and its tree are as they were.
    EXPECT_EQ(Listing(model.Wrk()), wrkBefore);
    EXPECT_EQ(Listing(exp), expBefore);
    // The work block of track 1 was written to the intermediate track of the same number.
    std::vector<int> trks, blks;
    int count = 0;
    EXPECT_EQ(run.Mgr().GetMidTrkBlkNo(core.GetIndex(core.Get(1u)), 0, &count, trks, blks), 0);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(trks, std::vector<int>{k});
    EXPECT_EQ(blks, std::vector<int>{0});
    CArticErr::Delete();
}

TEST(ExpRun, FermataStretchesTheTempoOfTheIntermediateBlockOnly)
{
    CArticErr::Clear();
    CArticErr::DispErrDlg(0);
    qvtest::WrkModelBuilder model;
    CArticWrkTrk* trk1 = model.AddTrk(1);
    CArticWrkEvnt* a = model.Note(trk1->Get(0), 1920, 60, 480, 100);
    CArticExp exp;
    CArticRul rul(&model.Wrk(), nullptr);
    CArticLoadMgr loader(&model.Wrk(), &exp, &rul);
    ASSERT_EQ(loader.CheckExp(), 0);
    CArticExpTrk* expTrk = exp.Get(1u);
    ASSERT_NE(expTrk, nullptr);
    CExString line("CArticExpTempoFermata(1,1{:w" + std::to_string(a->GetEvntNo()) + "},50,0)");
    ASSERT_EQ(loader.LoadExpEvnt(line, 0, expTrk, expTrk->Get(0u)), 0);
    const RunLines wrkBefore = Listing(model.Wrk());

    qvtest::ExpStagedRun run(model.Wrk(), exp);
    for (int step = 0; step < qvtest::ExpStagedRun::kSteps; ++step)
        EXPECT_EQ(run.Result(static_cast<qvtest::ExpStagedRun::Step>(step)), 0) << step;
    EXPECT_EQ(CArticErr::GetMsgCount(), 0);
    const int k = run.Mid().GetOrigTrkIndex(1);
    ASSERT_GE(k, 0);
    std::vector<std::pair<std::int64_t, std::uint32_t>> tempos;
    for (CArticWrkEvnt* e : qvtest::Events(run.Mid().Get(k)->Get(0))) {
        std::uint8_t* data = nullptr;
        if (e->GetStatus() != 0xFF || e->GetMeta(nullptr, &data) != 3) continue;
        tempos.emplace_back(e->GetTime(), (std::uint32_t(data[0]) << 16) | (std::uint32_t(data[1]) << 8) | data[2]);
    }
    EXPECT_EQ(tempos, (std::vector<std::pair<std::int64_t, std::uint32_t>>{{1920, 1000000}, {2400, 500000}}));
    EXPECT_EQ(Listing(model.Wrk()), wrkBefore);
    CArticErr::Delete();
}

TEST(ExpRun, ALineNamingAFarEventNumberCostsOneRecordInEachTree)
{
    CArticErr::Clear();
    CArticErr::DispErrDlg(0);
    qvtest::WrkModelBuilder model;
    CArticWrkTrk* trk1 = model.AddTrk(1);
    std::vector<CArticWrkEvnt*> notes;
    for (std::int64_t t : {480, 960, 1440}) notes.push_back(model.Note(trk1->Get(0), t, 60, 240, 100));
    CArticExp exp;
    CArticRul rul(&model.Wrk(), nullptr);
    CArticLoadMgr loader(&model.Wrk(), &exp, &rul);
    // The highest number a line may name, a far one, and one past the highest (refused), each
    // deleting a note of its own.
    constexpr std::uint32_t kFar = 16777215;
    qv::StringList lines;
    for (const char* l : {"TRK:1", "BLK:0"}) lines.AddTail(l);
    const std::uint32_t numbers[] = {kFar, 5000000, kFar + 1};
    for (std::size_t i = 0; i < notes.size(); ++i) {
        const std::string target = std::to_string(notes[i]->GetEvntNo());
        lines.AddTail("e" + std::to_string(numbers[i]) + ":CArticExpDel(1{:w" + target + "})");
    }
    EXPECT_EQ(loader.LoadExp(lines), 1);  // the last line is refused
    ASSERT_EQ(loader.CheckExp(), 0);
    ASSERT_NE(exp.GetEvntInEvntPosArray(kFar), nullptr);
    ASSERT_NE(exp.GetEvntInEvntPosArray(5000000), nullptr);
    EXPECT_EQ(exp.GetEvntPosArray()->GetCount(), 2u);
    EXPECT_LE(exp.GetEvntPosArray()->GetStoredSlots(), 2u);

    qvtest::ExpStagedRun run(model.Wrk(), exp);
    for (int step = 0; step < qvtest::ExpStagedRun::kSteps; ++step)
        EXPECT_EQ(run.Result(static_cast<qvtest::ExpStagedRun::Step>(step)), 0) << step;
    EXPECT_NE(run.CoreExp().GetEvntInEvntPosArray(kFar), nullptr);
    EXPECT_LE(run.CoreExp().GetEvntPosArray()->GetStoredSlots(), 2u);
    // The deletions reached the intermediate model: only the third note is left.
    const int k = run.Mid().GetOrigTrkIndex(1);
    ASSERT_GE(k, 0);
    std::vector<std::int64_t> onsets;
    for (CArticWrkEvnt* e : qvtest::Events(run.Mid().Get(k)->Get(0)))
        if (e->GetStatus() == 0x90) onsets.push_back(e->GetTime());
    EXPECT_EQ(onsets, std::vector<std::int64_t>{1440});
    CArticErr::Delete();
}

} // namespace
