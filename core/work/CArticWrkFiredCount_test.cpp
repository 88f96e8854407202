/*
 * Checks the counts kept while events change against a fresh walk over each block's list. The
 * first test runs a table of steps on one model that is never reset, so each step starts from what
 * the earlier ones left and their order matters. After each step both blocks are recounted, and
 * where NoneFired says a set fired nowhere, the listed events must bear that out. The second test
 * covers a list holding an event that another block owns.
 */
#include "work/CArticWrkFiredCount.h"

#include "testing/WrkTestModel.h"
#include "work/CArticWrkBlk.h"
#include "work/CArticWrkEvnt.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Sets 0 to 7 are compared. The steps write cells up to 7, so a step using a higher set needs this
// raised or its count goes unchecked.
constexpr std::uint32_t kSets = 8;

// The count a plain walk over blk's list gives: listed events of blk with cell set above 0.
std::uint32_t Recount(const CArticWrkBlk& blk, std::uint32_t set)
{
    std::uint32_t n = 0;
    for (CArticWrkEvnt* e : BlkEvents(blk))
        if (e->GetOwner() == &blk && e->GetProb(set) > 0.0) ++n;
    return n;
}

// The counts match the recount, and a set said to have fired on none of the list did not fire
// on any listed event, whoever owns it.
void ExpectCountsMatch(const CArticWrkBlk& blk, const std::string& step)
{
    for (std::uint32_t set = 0; set < kSets; ++set) {
        EXPECT_EQ(blk.GetFiredCount().Count(set), Recount(blk, set)) << step << ", set " << set;
        // Foreign makes NoneFired false, so once a's owner has been changed in place, blk is held
        // to the recount alone and the walk below is skipped for it.
        if (!blk.GetFiredCount().NoneFired(set)) continue;
        for (CArticWrkEvnt* e : BlkEvents(blk)) EXPECT_FALSE(e->GetProb(set) > 0.0) << step << ", set " << set;
    }
}

// Two part blocks; a, b and c listed in the first with results in sets 1 to 3.
struct FiredModel : WrkTestModel {
    CArticWrkBlk* other = nullptr;
    CArticWrkEvnt* a = nullptr;
    CArticWrkEvnt* b = nullptr;
    CArticWrkEvnt* c = nullptr;

    FiredModel()
    {
        other = trk1->NewBlk();
        a = Sorted(0x90, 0, 60, 100);
        b = Sorted(0x90, 240, 62, 100);
        c = Sorted(0x90, 480, 64, 100);
        // With these cells the counts start at 1 for set 1, 2 for set 2 (0.5 and 0.25) and 0 for
        // set 3.
        a->SetProb(1, 1.0);
        a->SetProb(2, 0.5);
        b->SetProb(2, 0.25);
        c->SetProb(3, -1.0);  // below 0: not fired
    }
};

} // namespace

TEST(CArticWrkFiredCount, EqualsAPlainRecountAfterEveryKindOfChange)
{
    struct Step {
        const char* name;
        std::function<void(FiredModel&)> change;
    };
    const Step steps[] = {
        {"set up", [](FiredModel&) {}},
        {"a cell goes above 0", [](FiredModel& m) { m.c->SetProb(3, 0.5); }},
        {"a cell stays above 0", [](FiredModel& m) { m.c->SetProb(3, 0.75); }},
        {"a cell back to 0", [](FiredModel& m) { m.a->SetProb(1, 0.0); }},
        {"a cell below 0", [](FiredModel& m) { m.a->SetProb(2, -0.5); }},
        {"a zero where no cell is", [](FiredModel& m) { m.b->SetProb(6, 0.0); }},
        {"cleared table", [](FiredModel& m) { m.b->ClearProbArray(); }},
        {"new table", [](FiredModel& m) { m.c->NewProbArray(); }},
        {"no table", [](FiredModel& m) {
             m.a->SetProb(4, 1.0);
             m.a->DeleteProbArray();
             m.a->SetProb(5, 1.0);  // refused without a table
         }},
        {"copied table", [](FiredModel& m) {
             m.a->NewProbArray();
             m.b->SetProb(4, 1.0);
             m.b->SetProb(5, 2.0);
             m.a->CopyProbArray(m.b->GetProbCells());
         }},
        {"restored results", [](FiredModel& m) { m.c->RestoreProb(m.a); }},
        {"assigned event", [](FiredModel& m) { *m.b = *m.c; }},
        {"time changed and moved", [](FiredModel& m) {
             m.a->SetTime(600, 0);
             m.blk->Move(m.a);
         }},
        {"moved within the list", [](FiredModel& m) { m.blk->MoveBefore(m.blk->GetHeadPos(), m.c, 0); }},
        {"removed (no owner)", [](FiredModel& m) { m.blk->Remove(m.b, nullptr); }},
        {"results while out of the block", [](FiredModel& m) { m.b->SetProb(7, 1.0); }},
        {"back in the block", [](FiredModel& m) { m.blk->Sort(m.b, 0); }},
        {"to the other block", [](FiredModel& m) {
             // c loses its owner before it is added: listing it in other while blk still owned it
             // would make other Foreign, which the end of this test rules out.
             m.blk->Remove(m.c, nullptr);
             m.other->AddTail(m.c, 0);
             m.c->SetProb(1, 3.0);
         }},
        {"owner changed in place", [](FiredModel& m) { m.a->SetOwner(m.other); }},
        {"owner given back", [](FiredModel& m) { m.a->SetOwner(m.blk); }},
        {"list position dropped and set", [](FiredModel& m) {
             // The position is saved so that b can get it back. Cell 6 is written while b has
             // none, so it may count only from the last call on.
             const qv::Position pos = m.b->GetPosEvnt();
             m.b->SetPosEvnt(nullptr);
             m.b->SetProb(6, 1.0);
             m.b->SetPosEvnt(pos);
         }},
        {"event deleted", [](FiredModel& m) {
             m.blk->Remove(m.b, nullptr);
             m.b->SetOwner(m.blk);  // owned but unlisted: not counted
             delete m.b;
             m.b = nullptr;
         }},
        {"event made anew", [](FiredModel& m) { m.a->Init(); }},
        {"every event unlinked", [](FiredModel& m) {
             m.blk->Sort(m.a, 0);
             m.a->SetProb(2, 1.0);
             m.other->RemoveAll();
             m.blk->RemoveAll();
             m.a->SetOwner(m.blk);
             m.c->SetOwner(m.other);
             m.blk->AddTail(m.a, 0);
             m.other->AddTail(m.c, 0);
         }},
        {"block cleared", [](FiredModel& m) {
             m.other->Clear();
             // c was listed in other, so a step added after this one must not use it.
             m.c = nullptr;
         }},
    };
    FiredModel m;
    for (const Step& step : steps) {
        step.change(m);
        ExpectCountsMatch(*m.blk, step.name);
        ExpectCountsMatch(*m.other, step.name);
    }
    // a stayed in the list while given another owner in place: the list is no longer answered for.
    EXPECT_TRUE(m.blk->GetFiredCount().Foreign());
    EXPECT_FALSE(m.other->GetFiredCount().Foreign());
}

TEST(CArticWrkFiredCount, ABlockListingAnEventOfAnotherOwnerStopsAnswering)
{
    FiredModel m;
    EXPECT_TRUE(m.other->GetFiredCount().NoneFired(1));
    CArticWrkEvnt* foreign = m.Make(m.blk, 0x90, 120, 61, 90);  // owned by blk, listed in other
    foreign->SetProb(1, 1.0);
    m.other->AddTail(foreign, 0);
    EXPECT_TRUE(m.other->GetFiredCount().Foreign());
    // Count(1) is still 0 in other, as blk owns the event; only the flag keeps NoneFired from
    // saying that nothing listed fired.
    EXPECT_FALSE(m.other->GetFiredCount().NoneFired(1));
    m.other->Remove(foreign, nullptr);
    // Unlisted and without an owner, the event belongs to neither block when it is deleted here.
    foreign->SetOwner(nullptr);
    delete foreign;
}
