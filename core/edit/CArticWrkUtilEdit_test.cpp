/*
 * Exercises deletion of an event from its block through the static utility, on a small model of
 * one work, one track and one block rebuilt for each test. Successful deletions are checked
 * through the block's list and the work's event lookup; failed ones through the return status and
 * the messages collected by a registered report double. That registration is a static pointer
 * shared across tests, so teardown has to reset it.
 */
#include "edit/CArticWrkUtil.h"

#include "base/Texts.h"
#include "testing/ReportDouble.h"
#include "work/CArticErr.h"
#include "work/CArticWrk.h"
#include "work/CArticWrkBlk.h"
#include "work/CArticWrkEvnt.h"
#include "work/CArticWrkTrk.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using qvtest::ReportDouble;

namespace {

class CArticWrkUtilEditTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CArticErr::Clear();
        trk = new CArticWrkTrk(&wrk, 1, 0, 0);
        wrk.AddTail(trk);
        blk = trk->NewBlk();
    }
    void TearDown() override
    {
        // A test may have registered a local report double, already destroyed by now, so the
        // static pointer must not outlive it.
        CArticWrkUtil::SetExpEvnt(nullptr);
        CArticErr::Delete();
    }
    CArticWrkEvnt* Add(std::uint32_t no, std::int64_t t)
    {
        auto* e = new CArticWrkEvnt(blk, no);
        e->SetStatus(0x90);
        e->SetTime(t, 0);
        blk->Sort(e, 1);
        return e;
    }
    CArticWrk wrk;
    CArticWrkTrk* trk = nullptr;
    CArticWrkBlk* blk = nullptr;
};

} // namespace

TEST_F(CArticWrkUtilEditTest, DelEvntUnlinksDestroysAndBlanksTheRegistration)
{
    CArticWrkEvnt* a = Add(0, 0);
    CArticWrkEvnt* b = Add(1, 480);
    CArticWrkEvnt* c = Add(2, 960);
    EXPECT_EQ(CArticWrkUtil::DelEvnt(b), 0);
    ASSERT_EQ(blk->GetCount(), 2);
    EXPECT_EQ(blk->Get(0), a);
    EXPECT_EQ(blk->Get(1), c);
    CArticWrkEvnt* found = nullptr;
    // The lookup goes by event number: 1 belonged to b and now finds nothing, while c still
    // answers to 2, so deleting does not renumber later events.
    EXPECT_EQ(wrk.GetEvntInEvntPosArray(1, &found), 0);
    EXPECT_EQ(wrk.GetEvntInEvntPosArray(2, &found), 1);
    EXPECT_EQ(found, c);
}

TEST_F(CArticWrkUtilEditTest, DelEvntUnlinksOnlyTheNodeOfTheEventsOwnBlock)
{
    CArticWrkEvnt* a = Add(0, 0);
    CArticWrkEvnt* b = Add(1, 480);
    CArticWrkBlk* other = trk->NewBlk();
    auto* x = new CArticWrkEvnt(other, 2);
    other->AddTail(x, 1);
    ReportDouble current{false};
    CArticWrkUtil::SetExpEvnt(&current);

    // A position that is another list's node: a is found in its own list instead.
    a->SetPosEvnt(x->GetPosEvnt());
    EXPECT_EQ(CArticWrkUtil::DelEvnt(a), 0);
    EXPECT_EQ(blk->GetCount(), 1);
    EXPECT_EQ(blk->Get(0), b);
    ASSERT_EQ(other->GetCount(), 1);
    // Equal head and tail positions show that the other list still has exactly one linked node,
    // which the count alone would not prove.
    EXPECT_EQ(other->GetEvntList()->GetHeadPosition(), other->GetEvntList()->GetTailPosition());
    EXPECT_EQ(other->Get(0), x);

    // x sits in the other block's list but names blk as its owner: blk cannot unlink it.
    x->SetOwner(blk);
    EXPECT_EQ(CArticWrkUtil::DelEvnt(x), 1);
    // The earlier successful deletion of a reported nothing, so the single report comes from x.
    EXPECT_EQ(current.reports.size(), 1u);
    EXPECT_EQ(blk->GetCount(), 1);
    EXPECT_EQ(other->Get(0), x);
    // A failed DelEvnt does not delete the event, so x is still valid and can be removed once its
    // owner matches its list again.
    x->SetOwner(other);
    EXPECT_EQ(CArticWrkUtil::DelEvnt(x), 0);
    EXPECT_EQ(other->GetCount(), 0);
}

TEST_F(CArticWrkUtilEditTest, FailuresReportOnceThroughTheCurrentExpressionEvent)
{
    CArticWrkEvnt loose; // no block, no list position
    auto orphanBlk = std::make_unique<CArticWrkBlk>(nullptr, 0);
    auto* noModel = new CArticWrkEvnt(orphanBlk.get(), 0);
    orphanBlk->AddTail(noModel, 0);

    // Outside a stage nothing is reported; the status is still returned.
    EXPECT_EQ(CArticWrkUtil::DelEvnt(nullptr), 1);

    ReportDouble current{false};
    CArticWrkUtil::SetExpEvnt(&current);
    EXPECT_EQ(CArticWrkUtil::GetExpEvnt(), &current);
    EXPECT_EQ(CArticWrkUtil::DelEvnt(&loose), 1);
    // The owner and position are set here, but the block has no work, so the check fails before
    // Remove is tried.
    EXPECT_EQ(CArticWrkUtil::DelEvnt(noModel), 1);
    EXPECT_EQ(CArticWrkUtil::DelEvnt(nullptr), 1);
    // Three failures give one report, because DispExpEvntErr forwards only while the current
    // event's error kind is 0.
    ASSERT_EQ(current.reports.size(), 1u);
    EXPECT_EQ(current.reports[0], (std::vector<qv::ByteString>{qv::txt::kWrkUtilEditStage2Title,
                                                               qv::txt::kWrkUtilDelEvntMsg,
                                                               "CArticWrkUtil::DelEvnt", ""}));
    EXPECT_EQ(orphanBlk->GetCount(), 1); // still there

    CArticWrkUtil::SetExpEvnt(nullptr);
    EXPECT_EQ(CArticWrkUtil::GetExpEvnt(), nullptr);
}
