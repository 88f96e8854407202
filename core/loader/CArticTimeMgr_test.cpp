/*
 * Runs the range manager over a small master model and checks what each step leaves in the ranges
 * and in the master. The fixture builds the model, expression tree and rules first, since the
 * manager only points at them. A range's own model stays empty until it is divided, so the tests
 * divide before they read notes, write results into the range's copies and then merge, which finds
 * the master note again by event number. Other tests rebuild the ranges from records and read the
 * info lines.
 */
#include "loader/CArticTimeMgr.h"

#include "base/Texts.h"
#include "expr/CArticExp.h"
#include "expr/CArticExpBlk.h"
#include "expr/CArticExpTrk.h"
#include "loader/CArticTimeData.h"
#include "loader/CArticTimeInfo.h"
#include "rules/CArticRul.h"
#include "rules/CArticRulSet.h"
#include "testing/WrkModelBuilder.h"
#include "work/CArticPrmExp.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using qvtest::WrkModelBuilder;

namespace {

// A master model (4/4, a tempo change at 2000, notes at 0, 480, 960 and 1440 in track 1), its
// expression skeleton and rules.
class TimeRanges : public ::testing::Test {
protected:
    // Track 1 gets the same number in the model and in the expression tree, which lets the divided
    // range pair the two.
    void SetUp() override
    {
        b_.TimeSig(0, 4, 4);
        b_.Tempo(2000, 400000);
        blk_ = WrkModelBuilder::Blk(b_.AddTrk(1));
        for (std::int64_t t : {0, 480, 960, 1440}) notes_.push_back(b_.Note(blk_, t, 60, 100));
        auto* trk = new CArticExpTrk(&exp_, 1, 0, 0);
        exp_.AddTail(trk);
        trk->AddTail(new CArticExpBlk(trk, 0));
        mgr_ = std::make_unique<CArticTimeMgr>(&b_.Wrk(), &exp_, &rul_);
    }
    // Note times of track 1 and the measure block's event count in a range model.
    static std::vector<std::int64_t> NoteTimes(CArticTimeInfo* info)
    {
        std::vector<std::int64_t> times;
        CArticWrkTrk* trk = info->GetWrk()->Get(std::uint32_t{1});
        // A range model without track 1 gives an empty list, so a comparison fails instead of the
        // test crashing.
        if (!trk) return times;
        for (const CArticWrkEvnt* e : qvtest::Events(trk->Get(0))) times.push_back(e->GetTime());
        return times;
    }
    // With edit 0 the times and file name given here are not applied to the named range. A null
    // info asks for a new range. The fixed name "r.txt" shows later which ranges took their values
    // from a record.
    static CArticTimeData* Record(CArticTimeInfo* info, std::int64_t start, std::int64_t end, int edit = 0)
    {
        auto* record = new CArticTimeData();
        record->SetTimeInfo(info);
        record->SetTimeS(start);
        record->SetTimeE(end);
        record->SetRulFileName("r.txt");
        record->SetEdit(edit);
        return record;
    }
    // The records stay with this helper, which deletes them once the manager has read them.
    void Edit(std::vector<CArticTimeData*> records, int* changed)
    {
        CArticTimeMgr::DataList list;
        for (CArticTimeData* r : records) list.AddTail(r);
        EXPECT_EQ(mgr_->Edit(&list, changed), 0);
        for (CArticTimeData* r : records) delete r;
    }

    WrkModelBuilder b_;
    CArticWrkBlk* blk_ = nullptr;
    std::vector<CArticWrkEvnt*> notes_;
    CArticExp exp_;
    CArticRul rul_;
    // Declared last, so it is destroyed first, while the model, tree and rules it points to still
    // exist.
    std::unique_ptr<CArticTimeMgr> mgr_;
};

} // namespace

TEST_F(TimeRanges, ANewManagerHoldsOneGeneralRangeOverAllTimes)
{
    ASSERT_EQ(mgr_->GetCount(), 1);
    // The start values differ from all expected results, so an output that Get left unwritten
    // would show.
    std::int64_t start = -1, end = -1;
    int type = -1;
    qv::ByteString name = "x";
    EXPECT_EQ(mgr_->Get(0, &start, &end, &type, &name), 0);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, INT64_MAX);
    EXPECT_EQ(type, 0);
    EXPECT_EQ(name, "");
    // The negative index and the null output return before anything is reset, so end holds
    // INT64_MAX until the index past the last range sets it to 0.
    EXPECT_EQ(mgr_->Get(-1, &start, &end, &type, &name), 1);
    EXPECT_EQ(mgr_->Get(0, nullptr, &end, &type, &name), 1);
    EXPECT_EQ(mgr_->Get(1, &start, &end, &type, &name), 1);
    EXPECT_EQ(end, 0);  // reset before the range is looked up

    ASSERT_EQ(mgr_->Devide(), 0);
    CArticTimeInfo* info = mgr_->GetTimeInfo(0);
    EXPECT_EQ(NoteTimes(info), (std::vector<std::int64_t>{0, 480, 960, 1440}));
    EXPECT_FALSE(info->GetStrWrkList()->IsEmpty());
    EXPECT_FALSE(info->GetStrExpList()->IsEmpty());
    // The skeleton has the master's shape over the range model.
    CArticExpTrk* expTrk = info->GetExp()->Get(std::uint32_t{1});
    ASSERT_NE(expTrk, nullptr);
    EXPECT_EQ(expTrk->GetWrkTrk(), info->GetWrk()->Get(std::uint32_t{1}));
    ASSERT_NE(expTrk->Get(0), nullptr);
    EXPECT_EQ(expTrk->Get(0)->GetWrkBlk(), info->GetWrk()->Get(std::uint32_t{1})->Get(0));
    // The range rules work on the range model and lead to the master rules.
    EXPECT_EQ(info->GetRul()->GetWrk(), info->GetWrk());
    EXPECT_EQ(info->GetRul()->GetRul(), &rul_);
    EXPECT_EQ(info->GetTimeMgr(), mgr_.get());

    // Clear also drops what dividing copied: the one range left has a model without tracks until
    // it is divided again.
    mgr_->Clear();
    EXPECT_EQ(mgr_->GetCount(), 1);
    EXPECT_TRUE(mgr_->GetTimeInfo(0)->GetWrk()->GetTrkList()->IsEmpty());
}

TEST_F(TimeRanges, DividingCopiesTheRangesEventsAndTheWholeMeasureBlock)
{
    ASSERT_EQ(mgr_->Set(0, 480, 1440, CArticTimeInfo::kRulGuitar, "g.txt"), 0);
    ASSERT_EQ(mgr_->AddTail(0, 0, 0, ""), 0);  // empty: cannot be divided
    // Two ranges exist now, so index 2 is the first one past the end.
    EXPECT_EQ(mgr_->Set(2, 0, 1, 0, ""), 1);
    CArticTimeInfo* info = mgr_->GetTimeInfo(0);
    // Set beforehand so that the 0 read after dividing shows that Devide took the flag back.
    info->SetCreate(1);
    // The ranges are divided in order, so range 0 is already filled when the empty range 1 makes
    // the call return 1. The rest of the test relies on that filled range.
    EXPECT_EQ(mgr_->Devide(), 1);
    // An event at the start is copied, one at the end is not.
    EXPECT_EQ(NoteTimes(info), (std::vector<std::int64_t>{480, 960}));
    EXPECT_EQ(info->IsCreate(), 0);
    CArticWrkBlk* meas = info->GetWrk()->GetMeasBlk();
    ASSERT_NE(meas, nullptr);
    EXPECT_EQ(meas->GetCount(), b_.MeasBlk()->GetCount());  // the tempo change at 2000 too
    // The channel is unsigned, so the expected -2 must be cast to the same wrapped value.
    EXPECT_EQ(info->GetWrk()->Get(std::uint32_t{0})->GetCh(), static_cast<std::uint32_t>(-2));
    // Copies keep their event numbers.
    const CArticWrkEvnt* copy = info->GetWrk()->Get(std::uint32_t{1})->Get(0)->Get(0);
    // The range starts at 480, so its first note is the copy of notes_[1], not of notes_[0]. The
    // shared number is what ties a copy to its master note.
    EXPECT_EQ(copy->GetEvntNo(), notes_[1]->GetEvntNo());
    EXPECT_NE(copy, notes_[1]);
    // Search steps read the range through the rules.
    info->GetRul()->SetTimeInfo(info);
    EXPECT_EQ(info->GetRul()->GetTimeInfo()->GetTimeS(), 480);
    EXPECT_EQ(info->GetRul()->GetTimeInfo()->GetTimeE(), 1440);

    // Results merge back by number.
    auto* set = new CArticRulSet(info->GetRul(), info->GetWrk());
    // Number 3 is the set number under which the search, out and prob values below are stored.
    set->SetSetNo(3);
    info->GetRul()->AddTail(std::unique_ptr<CArticRulSet>(set));
    // Index 1 in the range is the note at 960, which is notes_[2] in the master.
    CArticWrkEvnt* rangeNote = info->GetWrk()->Get(std::uint32_t{1})->Get(0)->Get(1);
    rangeNote->SetSearch(3, 7);
    rangeNote->SetOut(3, 1);
    rangeNote->SetProb(3, 0.5);
    rangeNote->SetFngrInfo(2, 3, 1, 0);
    rangeNote->SetPrmExpArray(2, std::make_unique<CArticPrmExp>());
    // The master note starts with zero fingering, so the 3 read after the merge must come from the
    // range.
    notes_[2]->SetFngrInfo(0, 0, 0, 0);
    notes_[2]->CreatePrmExpArray();
    // The undivided second range has nothing to give back and does not make the merge fail.
    ASSERT_EQ(mgr_->MergeWrk(1), 0);
    EXPECT_EQ(notes_[2]->GetSearch(3), 7);
    EXPECT_EQ(notes_[2]->GetOut(3), 1);
    EXPECT_DOUBLE_EQ(notes_[2]->GetProb(3), 0.5);
    EXPECT_EQ(notes_[2]->GetFngrInfo()->GetGen(), 3);
    EXPECT_NE(notes_[2]->GetPrmExp(2), nullptr);
    // The note at 480 is in the range too but got no result there, so its master keeps 0.
    EXPECT_EQ(notes_[1]->GetSearch(3), 0);

    rangeNote->SetPost2(33);
    ASSERT_EQ(mgr_->MergeExp(), 0);
    EXPECT_EQ(notes_[2]->GetPost2(), 33);
    // The note at 1440 lies on the excluded end of the range, has no copy, and so keeps its own
    // 100.
    EXPECT_EQ(notes_[3]->GetPost2(), 100);
}

TEST_F(TimeRanges, EditRebuildsTheRangesFromRecords)
{
    mgr_->Set(0, 0, 960, 0, "a.txt");
    mgr_->AddTail(960, 1920, 0, "b.txt");
    mgr_->AddTail(1920, 2880, 0, "c.txt");
    CArticTimeInfo* a = mgr_->GetTimeInfo(0);
    CArticTimeInfo* b = mgr_->GetTimeInfo(1);
    CArticTimeInfo* c = mgr_->GetTimeInfo(2);
    int changed = -1;

    // Every range named, none edited: nothing changes but the order.
    Edit({Record(c, 0, 1), Record(a, 0, 1), Record(b, 0, 1)}, &changed);
    // changed started at -1, so this also shows that Edit writes the 0.
    EXPECT_EQ(changed, 0);
    ASSERT_EQ(mgr_->GetCount(), 3);
    EXPECT_EQ(mgr_->GetTimeInfo(0), c);
    EXPECT_EQ(mgr_->GetTimeInfo(1), a);
    // The record said 0 to 1, but without the edit mark the range keeps its own end.
    EXPECT_EQ(a->GetTimeE(), 960);

    // One record fewer: the missing range goes.
    Edit({Record(a, 0, 1), Record(b, 0, 1)}, &changed);
    // c had no record, so its range is gone and the pointer c must not be used from here on.
    EXPECT_EQ(changed, 1);
    ASSERT_EQ(mgr_->GetCount(), 2);
    EXPECT_EQ(mgr_->GetTimeInfo(1), b);

    // An edited record divides its range anew; a record without range makes one.
    Edit({Record(a, 0, 500, 1), Record(nullptr, 500, 1000), Record(b, 0, 1)}, &changed);
    // Edit divides the edited and the new range itself, so their notes can be read without a call
    // to Devide. With the ranges 0 to 500 and 500 to 1000, the notes at 0 and 480 fall in the
    // first and 960 in the second.
    EXPECT_EQ(changed, 1);
    ASSERT_EQ(mgr_->GetCount(), 3);
    EXPECT_EQ(a->GetTimeE(), 500);
    EXPECT_EQ(a->GetRulFileName(), "r.txt");
    EXPECT_EQ(NoteTimes(a), (std::vector<std::int64_t>{0, 480}));
    EXPECT_EQ(NoteTimes(mgr_->GetTimeInfo(1)), (std::vector<std::int64_t>{960}));

    // A record naming a range twice makes a new one the second time.
    Edit({Record(a, 0, 1), Record(a, 0, 1)}, &changed);
    // The first record takes a, so the second cannot have it as well. b is named by no record and
    // goes, which alone would set changed.
    EXPECT_EQ(changed, 1);
    ASSERT_EQ(mgr_->GetCount(), 2);
    EXPECT_NE(mgr_->GetTimeInfo(1), a);
    EXPECT_EQ(mgr_->Edit(nullptr, &changed), 0);
}

TEST_F(TimeRanges, InfoLinesNumberTheRangesWithText)
{
    using qv::txt::kFileNameLabel;
    using qv::txt::kTimeRangeLabel;
    using qv::txt::kTimeRangeSep;
    // The four ranges differ in what their line can show: a named rule type, no model, a type
    // without a name (5), and an end before the start.
    mgr_->Set(0, 0, 1920, CArticTimeInfo::kRulGeneral, "a.txt");
    mgr_->AddTail(0, 960, CArticTimeInfo::kRulGuitar, "b.txt");
    mgr_->AddTail(0, 960, 5, "c.txt");
    mgr_->AddTail(960, 0, 0, "d.txt");
    // Only this range is divided, so only its line has real positions. In 4/4 with 480 ticks to
    // the beat, 1920 is one full measure, hence 2/01/000.
    mgr_->GetTimeInfo(0)->Devide();
    mgr_->GetTimeInfo(1)->SetWrk(nullptr);  // no model: no text
    mgr_->GetTimeInfo(3)->SetCreate(1);
    qv::StringList lines;
    ASSERT_EQ(mgr_->GetInfoStrList(lines), 0);
    // The range without a model uses up no number, so c.txt is 2 and d.txt is 3. d.txt ends before
    // it starts, and its line leaves the positions out.
    const std::vector<std::string> expected = {
        std::string(kTimeRangeLabel) + "1     1/01/000" + kTimeRangeSep + "   2/01/000  " + qv::txt::kRulTypeGeneral +
            "  " + kFileNameLabel + "a.txt  create = 0",
        // Undivided: the range model has no measure block, so the positions are zero.
        std::string(kTimeRangeLabel) + "2     0/00/000" + kTimeRangeSep + "   0/00/000    " + kFileNameLabel +
            "c.txt  create = 0",
        std::string(kTimeRangeLabel) + "3    " + qv::txt::kRulTypeGeneral + "  " + kFileNameLabel + "d.txt  create = 1",
    };
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.end()), expected);

    CArticWrk empty;
    CArticTimeMgr noTracks(&empty, nullptr, nullptr);
    // The old line shows that the list is emptied even when the call fails.
    lines.AddTail("old");
    EXPECT_EQ(noTracks.GetInfoStrList(lines), 1);
    EXPECT_TRUE(lines.IsEmpty());
}
