/*
 * Exercises the expression tree of root, tracks, blocks and events: lookups, number registration,
 * text output, stage loops, progress counting and removal from the lists. Tests mostly grow the
 * fixture's root through AddTrkBlk and then append events to the returned block, which registers
 * each event's number with the root through block and track. Unsigned arguments to the lookups
 * mean a number and signed ones an index, so the u suffix decides which overload runs. The class
 * registry and the error messages are state outside the tree, which the fixture resets around each
 * test.
 */
#include "expr/ArticExpRegistry.h"
#include "expr/CArticExp.h"
#include "expr/CArticExpBlk.h"
#include "expr/CArticExpEvnt.h"
#include "expr/CArticExpTrk.h"

#include "base/Texts.h"
#include "edit/CArticWrkUtil.h"
#include "testing/WrkModelBuilder.h"
#include "work/CArticErr.h"
#include "work/CArticPasn.h"
#include "work/CArticPos.h"
#include "work/CArticProcView.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Copies the lines into a vector, whose comparison lets a test check a whole output against one
// braced literal.
std::vector<qv::ByteString> ToVector(const qv::StringList& list)
{
    return std::vector<qv::ByteString>(list.begin(), list.end());
}

// An expression whose stages answer with a fixed code and note that they ran as the current
// expression event.
class StageEvnt : public CArticExpEvnt {
public:
    StageEvnt(CArticExpBlk* owner, std::uint32_t no, int code) : CArticExpEvnt(owner, no), code_(code) {}
    int ConvToWrk() override { return Run(); }
    int ConvToWrk2() override { return Run(); }
    // Overwritten by each stage run, so it tells only about the latest one.
    bool ranAsCurrent = false;

private:
    int Run()
    {
        // The stage loop must have set this event as the current one before it calls the stage.
        ranAsCurrent = CArticWrkUtil::GetExpEvnt() == this;
        return code_;
    }
    int code_;
};

// Keeps the step of each progress call, so that a test can check both how many calls came and what
// they carried.
struct CountingView : CArticProcView {
    std::vector<int> calls;
    void StepProgress(int step) override { calls.push_back(step); }
};

// The tree alone: no class registry clones or prints its events.
class CArticExpTreeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CArticErr::Clear();
        // SetRegistry hands back the registry it replaces; it is kept because TearDown must
        // restore it for tests that run later in the same process.
        registry_ = expr::SetRegistry({});
    }
    // Runs before exp_ is destroyed, so nodes a test leaves in the tree are deleted with the
    // former registry back in place.
    void TearDown() override
    {
        expr::SetRegistry(registry_);
        CArticErr::Delete();
    }
    expr::Registry registry_;

    // A track of the tree with one block; both returned.
    CArticExpBlk* AddTrkBlk(std::uint32_t trkNo, std::uint32_t blkNo, std::uint32_t ch = 0, std::uint32_t port = 0)
    {
        // Ownership passes on at AddTail: the root owns the track and the track owns the block, so
        // a test must not delete either while it is linked.
        auto* trk = new CArticExpTrk(&exp_, trkNo, ch, port);
        exp_.AddTail(trk);
        auto* blk = new CArticExpBlk(trk, blkNo);
        trk->AddTail(blk);
        return blk;
    }

    CArticExp exp_;
};

} // namespace

// Track 3 stands at index 1, so Get(3u) and Get(1) reach the same track by different routes, while
// no track has the number 2.
TEST_F(CArticExpTreeTest, LookupsByNumberIndexAndPosition)
{
    CArticExpBlk* b10 = AddTrkBlk(1, 0);
    CArticExpTrk* t1 = b10->GetOwner();
    auto* b11 = new CArticExpBlk(t1, 1);
    // Repeats the number of b10 on purpose, to show that a search by number stops at the first
    // match and that the later block is reached by index.
    auto* b10b = new CArticExpBlk(t1, 0);
    t1->AddTail(b11);
    t1->AddTail(b10b);
    CArticExpBlk* b30 = AddTrkBlk(3, 0);

    EXPECT_EQ(exp_.Get(3u), b30->GetOwner());
    EXPECT_EQ(exp_.Get(1), b30->GetOwner());  // by index
    EXPECT_EQ(exp_.Get(2u), nullptr);
    EXPECT_EQ(t1->Get(0u), b10);  // the first of two blocks with that number
    EXPECT_EQ(t1->Get(2), b10b);
    EXPECT_EQ(t1->Get(b11->GetPosBlk()), b11);
    EXPECT_EQ(exp_.GetTrkNo(1), 3u);
    EXPECT_EQ(exp_.GetBlkNo(0, 1), 1u);
    // Index 7 is past the end. The answer 0 is also a valid block number, so the result alone does
    // not tell a missing block from block 0.
    EXPECT_EQ(exp_.GetBlkNo(0, 7), 0u);
    EXPECT_EQ(b11->GetExp(), &exp_);

    CArticExpTrk* found = nullptr;
    // No work track stands at this address; the pointer serves only as a value to be matched.
    t1->SetWrkTrk(reinterpret_cast<CArticWrkTrk*>(0x10));
    EXPECT_EQ(exp_.GetExpTrkByWrkTrk(reinterpret_cast<CArticWrkTrk*>(0x10), &found), 0);
    EXPECT_EQ(found, t1);
    EXPECT_EQ(exp_.GetExpTrkByWrkTrk(nullptr, &found), 0);  // track 3 has no link either
    EXPECT_EQ(found, b30->GetOwner());
}

TEST_F(CArticExpTreeTest, RuleLoopViewBuildsAndFindsTracksAndBlocks)
{
    // From here tracks and blocks are built through the view interface, and exp_ is then asked
    // whether real, linked nodes came of it.
    CArticRulExpTreeView& tree = exp_;
    CArticRulExpTrkView* t1 = tree.AddNewTrk(1, 0, 3);
    ASSERT_NE(t1, nullptr);
    CArticRulExpTrkView* t7 = tree.AddNewTrk(7, CArticExpTrk::kNoCh, CArticExpTrk::kNoPort);
    ASSERT_EQ(exp_.GetCount(), 2);
    CArticExpTrk* trk1 = exp_.Get(0);
    // The view is one of several bases of CArticExpTrk, so its address may differ from the
    // track's; the cast adjusts the pointer before the comparison.
    EXPECT_EQ(static_cast<CArticRulExpTrkView*>(trk1), t1);
    EXPECT_EQ(trk1->GetOwner(), &exp_);
    EXPECT_EQ(trk1->GetPosTrk(), exp_.GetHeadPos());
    EXPECT_EQ(trk1->GetPort(), 3u);
    EXPECT_EQ(tree.GetTrkView(1), t7);   // by index
    EXPECT_EQ(tree.GetTrkView(7u), t7);  // by number
    EXPECT_EQ(tree.GetTrkView(2), nullptr);
    EXPECT_EQ(tree.GetTrkView(2u), nullptr);

    // Number 4 is added before number 0, so index 0 and number 0 name different blocks and mixing
    // up the overloads would show.
    CArticRulExpBlkView* b4 = t1->AddNewBlk(4);
    CArticRulExpBlkView* b0 = t1->AddNewBlk(0);
    ASSERT_NE(b0, nullptr);
    EXPECT_EQ(t1->GetBlkView(0), b4);
    EXPECT_EQ(t1->GetBlkView(0u), b0);
    EXPECT_EQ(t1->GetBlkView(9u), nullptr);
    CArticExpBlk* blk0 = trk1->Get(0u);
    EXPECT_EQ(static_cast<CArticRulExpBlkView*>(blk0), b0);
    EXPECT_EQ(blk0->GetOwner(), trk1);
    EXPECT_EQ(b0->GetTailPos(), nullptr);
    blk0->AddTail(new CArticExpEvnt(blk0, 0));
    EXPECT_NE(b0->GetTailPos(), nullptr);
    EXPECT_EQ(exp_.GetEvntInEvntPosArray(0), blk0->Get(0));  // registered through the new track

    b0->GetEvntStrList()->AddTail("A(1)");
    t1->ClearEvntStrList();
    EXPECT_TRUE(blk0->GetEvntStrList()->IsEmpty());
    tree.Clear();
    EXPECT_EQ(exp_.GetCount(), 0);
}

TEST_F(CArticExpTreeTest, RegistrationGrowsByTwoAndRefusesADuplicate)
{
    EXPECT_EQ(exp_.GetEvntPosArray()->GetSize(), 2);
    CArticExpBlk* blk = AddTrkBlk(1, 0);
    auto* e5 = new CArticExpEvnt(blk, 5);
    blk->AddTail(e5);
    // The array grows in steps of two until the number is a valid index: 5 takes it from 2 over 4
    // to 6, and number 2 takes a new root's array from 2 to 4.
    EXPECT_EQ(exp_.GetEvntPosArray()->GetSize(), 6);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(exp_.GetEvntPosArray()->GetAt(i), nullptr) << i;
    EXPECT_EQ(exp_.GetEvntInEvntPosArray(5), e5);
    EXPECT_EQ(exp_.GetEvntInEvntPosArray(4), nullptr);
    EXPECT_EQ(exp_.GetEvntInEvntPosArray(60), nullptr);

    // A second root is needed because the array of exp_ has already grown past the size to be seen
    // here.
    CArticExp fresh;
    CArticExpEvnt e2(nullptr, 2);
    EXPECT_EQ(fresh.SetEvntPos(&e2), 0);
    EXPECT_EQ(fresh.GetEvntPosArray()->GetSize(), 4);

    // A second expression with number 5 is kept in the list but not registered.
    auto* again = new CArticExpEvnt(blk, 5);
    EXPECT_NE(blk->AddTail(again), nullptr);
    EXPECT_EQ(blk->GetCount(), 2);
    EXPECT_EQ(exp_.GetEvntInEvntPosArray(5), e5);
    EXPECT_EQ(again->GetErrKind(), 3);
    qv::ByteString text, cls, func, detail;
    CArticErr::Get(text, cls, func, detail);
    EXPECT_EQ(text, qv::txt::kWrkSetEvntPosText);
    EXPECT_EQ(func, qv::txt::kExpSetEvntPosFunc);
    EXPECT_EQ(detail, qv::ByteString(qv::txt::kEvntNoLabel) + "5");
    EXPECT_EQ(exp_.SetEvntPos(again), 1);
    EXPECT_EQ(CArticErr::GetMsgCount(), 1);  // reported once

    // The first call drops the record and returns 0; the second finds none and returns 1. The
    // block's list is not touched, so both events still count.
    EXPECT_EQ(exp_.DeleteEvntPos(e5), 0);
    EXPECT_EQ(exp_.DeleteEvntPos(e5), 1);
    EXPECT_EQ(exp_.GetEvntNum(), 2u);
    exp_.Clear();
    EXPECT_EQ(exp_.GetCount(), 0);
    // Clear leaves an array of size 0, not the size 2 a new root starts with.
    EXPECT_EQ(exp_.GetEvntPosArray()->GetSize(), 0);
}

TEST_F(CArticExpTreeTest, TrackHeadersAndNumberedLines)
{
    CArticExpBlk* b0 = AddTrkBlk(1, 0, 0, 0);
    auto* b1 = new CArticExpBlk(b0->GetOwner(), 1);
    b0->GetOwner()->AddTail(b1);
    AddTrkBlk(2, 3, CArticExpTrk::kNoCh, CArticExpTrk::kNoPort);
    // 0xFFFFFFFF means no channel just as kNoCh does, so this header shows only the port.
    AddTrkBlk(4, 0, 0xFFFFFFFF, 7);
    for (const char* line : {"A(1)", "", "B(2)"}) b0->GetEvntStrList()->AddTail(line);
    for (const char* line : {"C(3)", "D(4)"}) b1->GetEvntStrList()->AddTail(line);

    qv::StringList out;
    EXPECT_EQ(exp_.OutStrList(out), 0);
    // The empty line is dropped without using up a number, so B(2) becomes e1. The numbering runs
    // on across blocks, which makes C(3) e2, and channel 0 is shown as ch1.
    EXPECT_EQ(ToVector(out), (std::vector<qv::ByteString>{"TRK:1, ch1, port0", "BLK:0", "e0:A(1)", "e1:B(2)",
                                                          "BLK:1", "e2:C(3)", "e3:D(4)", "TRK:2", "BLK:3",
                                                          "TRK:4, port7", "BLK:0"}));
    exp_.ClearEvntStrList();
    EXPECT_TRUE(b0->GetEvntStrList()->IsEmpty());
    EXPECT_TRUE(b1->GetEvntStrList()->IsEmpty());
}

TEST_F(CArticExpTreeTest, StageLoopsRunEveryEventAsCurrentAndKeepTheLastFailure)
{
    CArticExpBlk* blk = AddTrkBlk(1, 0);
    std::vector<StageEvnt*> evnts;
    for (int i = 0; i < 9; ++i) {
        // Event 3 answers 1 and event 7 answers 5, with successes before, between and after them.
        // A loop that stopped early would return 1, and one that kept the very last result would
        // return 0.
        evnts.push_back(new StageEvnt(blk, static_cast<std::uint32_t>(i), i == 3 ? 1 : i == 7 ? 5 : 0));
        blk->AddTail(evnts.back());
    }
    EXPECT_EQ(exp_.ConvToWrk(), 5);
    EXPECT_EQ(evnts[3]->GetError(), 1);
    EXPECT_EQ(evnts[7]->GetError(), 5);
    for (StageEvnt* e : evnts) EXPECT_TRUE(e->ranAsCurrent);
    // The loop must not leave its last event behind as the current one.
    EXPECT_EQ(CArticWrkUtil::GetExpEvnt(), nullptr);

    // Reset so that a write by the second stage would be seen: event 3 answers 1 again there.
    evnts[3]->SetError(0);
    EXPECT_EQ(blk->ConvToWrk2(), 5);
    EXPECT_EQ(evnts[3]->GetError(), 0);  // stage 2 leaves the codes alone
    // StageEvnt overrides only the first two stages, so its failure codes play no part in the
    // third.
    EXPECT_EQ(blk->ConvToWrk3(), 0);
}

// With 120 events the calls fall at indexes 0, 51 and 102; the next would need a 154th event.
TEST_F(CArticExpTreeTest, StageProgressAtTheFirstAndThenEvery51stEvent)
{
    CArticExpBlk* blk = AddTrkBlk(1, 0);
    for (std::uint32_t i = 0; i < 120; ++i) blk->AddTail(new CArticExpEvnt(blk, i));
    blk->ConvToWrk();  // no progress target: nothing to count

    CountingView view;
    blk->SetProcDialog(&view);
    blk->ConvToWrk();
    EXPECT_EQ(view.calls, (std::vector<int>{0, 0, 0}));  // events 1, 52 and 103
}

// Here the count must reach 51 before the first call, so 120 events give two calls, where the
// stage loop gives three. The sizes checked below add up over the operations, as the view is never
// emptied.
TEST_F(CArticExpTreeTest, BlockOperationsCountProgressFromZero)
{
    qvtest::WrkModelBuilder b;
    CArticExpBlk* blk = AddTrkBlk(1, 0);
    blk->SetWrkBlk(b.AddTrk(1)->Get(0));
    for (std::uint32_t i = 0; i < 120; ++i) blk->AddTail(new CArticExpEvnt(blk, i));
    CountingView view;
    blk->SetProcDialog(&view);
    CArticPasn pasn(nullptr);
    EXPECT_EQ(blk->PasnExp(&pasn), 0);
    EXPECT_EQ(view.calls.size(), 2u);  // events 51 and 102
    // Stands outside the tree and only borrows the 120 events, which stay owned by blk.
    CArticExpBlk flat(nullptr, 0);
    // Success is 1 here, while PasnExp and SortExp answer 0.
    EXPECT_EQ(blk->CopyExp(&flat), 1);
    EXPECT_EQ(view.calls.size(), 4u);
    EXPECT_EQ(flat.GetCount(), 120);
    qv::StringList names;
    names.AddTail("CArticExpEvnt");
    EXPECT_EQ(blk->SortExp(names), 0);
    EXPECT_EQ(view.calls.size(), 6u);
    // Each listed name counts every event still unsorted: 120 + 120 here.
    names.AddHead("CArticExpNone");
    EXPECT_EQ(blk->SortExp(names), 0);
    // Four more calls: the first name matches no event, so all 120 are left to be gone through for
    // the second.
    EXPECT_EQ(view.calls.size(), 10u);
    EXPECT_EQ(CArticErr::GetMsgCount(), 0);
}

// A record whose event, block or track has left its list (and whose node is freed) answers
// null instead of reading the freed node; the same number registered again answers its event.
TEST_F(CArticExpTreeTest, LookupByNumberIgnoresPositionsTheirListsNoLongerHold)
{
    // The first three cases unlink a node but keep the object alive through the lookup;
    // DeletedEvent also frees the event before it.
    enum class Take { Event, Block, Track, DeletedEvent };
    for (Take take : {Take::Event, Take::Block, Take::Track, Take::DeletedEvent}) {
        SCOPED_TRACE(static_cast<int>(take));
        // Empties the tree and its number records, so each round can register number 3 afresh.
        exp_.Clear();
        CArticExpBlk* blk = AddTrkBlk(1, 0);
        CArticExpTrk* trk = blk->GetOwner();
        auto* e3 = new CArticExpEvnt(blk, 3);
        blk->AddTail(e3);
        ASSERT_EQ(exp_.GetEvntInEvntPosArray(3), e3);

        // These take over what the tree gives up, and free it at the end of the round, after the
        // lookup.
        std::unique_ptr<CArticExpEvnt> removedEvnt;
        std::unique_ptr<CArticExpBlk> removedBlk;
        std::unique_ptr<CArticExpTrk> removedTrk;
        switch (take) {
        // Remove unlinks without deleting, so the unlinked node needs this new owner. The same
        // holds for the block and the track below.
        case Take::Event: removedEvnt.reset(e3); blk->Remove(e3, nullptr); break;
        case Take::Block: removedBlk.reset(blk); trk->Remove(blk, nullptr); break;
        case Take::Track: removedTrk.reset(trk); exp_.Remove(trk, nullptr); break;
        case Take::DeletedEvent: blk->Remove(e3, nullptr); delete e3; break;
        }
        EXPECT_EQ(exp_.GetEvntInEvntPosArray(3), nullptr);

        if (take == Take::DeletedEvent) {
            // The number is free again and leads to the new event.
            auto* again = new CArticExpEvnt(blk, 3);
            blk->AddTail(again);
            EXPECT_EQ(exp_.GetEvntInEvntPosArray(3), again);
        }
    }
}

TEST_F(CArticExpTreeTest, BlockListRefusesAnotherListsPositionAndLeavesBorrowedEventsToTheirOwner)
{
    CArticExpBlk* a = AddTrkBlk(1, 0);
    CArticExpBlk* b = AddTrkBlk(2, 0);
    auto* e1 = new StageEvnt(a, 1, 0);
    auto* e2 = new StageEvnt(b, 2, 0);
    auto* e3 = new StageEvnt(b, 3, 0);
    a->AddTail(e1);
    b->AddTail(e2);
    b->AddTail(e3);
    // Positions are noted while each event stands in its own list, to prove later that borrowing
    // and clearing did not change them.
    const qv::Position p2 = e2->GetPosEvnt();
    const qv::Position p3 = e3->GetPosEvnt();

    // A position of b's list is not a's: nothing is looked for after it, nothing unlinked.
    EXPECT_EQ(a->Remove(e3, p2), 0);
    EXPECT_EQ(a->Get(p2), nullptr);
    // GetNext takes the position by reference, so it gets a copy and p2 stays usable.
    qv::Position walk = p2;
    EXPECT_EQ(a->GetNext(walk), nullptr);
    EXPECT_EQ(a->GetCount(), 1);
    EXPECT_EQ(b->GetCount(), 2);
    EXPECT_EQ(b->Get(p3), e3);

    // a borrows b's events: unlinking or clearing a leaves them and their positions to b, and
    // clearing deletes a's own.
    EXPECT_EQ(b->CopyExp(a), 1);
    // One event of a's own and two borrowed from b.
    ASSERT_EQ(a->GetCount(), 3);
    // RemoveAll only unlinks: e1 loses its position but lives on, and can be appended again below.
    a->RemoveAll();
    EXPECT_EQ(e1->GetPosEvnt(), nullptr);
    EXPECT_EQ(e2->GetPosEvnt(), p2);
    a->AddTail(e1);
    EXPECT_EQ(b->CopyExp(a), 1);
    a->Clear();
    EXPECT_EQ(a->GetCount(), 0);
    // Clear has deleted e1, so it is looked up by number; its pointer must not be used any more.
    EXPECT_EQ(exp_.GetRegisteredEvnt(1), nullptr);
    EXPECT_EQ(b->Get(p2), e2);
    EXPECT_EQ(b->Get(p3), e3);
    EXPECT_EQ(e3->GetPosEvnt(), p3);
    EXPECT_EQ(b->GetIndex(e3), 1);
}
