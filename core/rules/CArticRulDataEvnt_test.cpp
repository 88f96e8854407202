/*
 * Checks event variables, and the arrays, exclusion lists and parameter slots that are used with
 * them. The fixture tests run one rule set over three notes: a test sets up variables, makes a
 * note current with SetWrkEvnt, reads through the variables, then looks at the note's Err cell
 * under 139 or at the set's error text. Failed reads leave marks that later checks see, so the
 * order of reads, clears and checks inside a test matters. The array tests mostly compare the
 * printed form, a count followed by event numbers.
 */
#include "rules/CArticRulDataEvnt.h"

#include "rules/ArticRulCodes.h"
#include "rules/CArticRulDataAry.h"
#include "rules/CArticRulDataExv.h"
#include "rules/CArticRulDataInOut.h"
#include "rules/CArticRulDataVal.h"
#include "rules/CArticRulDataVAry.h"
#include "rules/CArticRulSet.h"
#include "testing/RulTestKit.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

using namespace rultest;

namespace {

// Set 139 over a block with the notes a (event 10, time 0), b (11, 480), c (12, 960).
struct EvntFixture : ::testing::Test {
    // Must stay declared before set, which is built with the address of m.wrk and is destroyed
    // before it.
    Model m;
    CArticRulSet set{nullptr, &m.wrk};
    CArticWrkEvnt* a = nullptr;
    CArticWrkEvnt* b = nullptr;
    CArticWrkEvnt* c = nullptr;

    void SetUp() override
    {
        // Err cells are kept per set number, so the tests read GetErr(139); a negative number
        // would record nothing.
        set.SetSetNo(139);
        a = m.Note(10, 0, 60);
        b = m.Note(11, 480, 62);
        c = m.Note(12, 960, 64);
    }

    // "#evnt<no>:<followed>.<code>"
    CArticRulDataEvnt* Follow(int no, CArticRulDataEvnt* followed, std::uint8_t code)
    {
        // EXPECT and not ASSERT: the ASSERT macros return without a value, which a function
        // returning a pointer cannot do.
        EXPECT_EQ(set.NewRulData(CArticRulDataTables::kEvnt, no), 1);
        CArticRulDataEvnt* var = set.GetDataEvnt(no);
        var->SetDataEvnt(followed, code);
        return var;
    }
};

} // namespace

TEST_F(EvntFixture, FollowingVariablesResolveTheChainForTheCurrentNote)
{
    // No note is current yet; linking only stores the variable and the code, and the chain is
    // resolved by the reads further down.
    CArticRulDataEvnt* pre = Follow(1, set.GetDataEvnt(), rul::kNavPre);   // #evnt1:_thisEvnt.Pre
    CArticRulDataEvnt* prePre = Follow(2, pre, rul::kNavPre);               // #evnt2:_evnt1.Pre
    CArticRulDataEvnt* same = Follow(3, pre, rul::kNavSelf);                // #evnt3:_evnt1

    set.SetWrkEvnt(c);
    // With c current, _evnt1 is the note before c, b; _evnt2 is the note before b, a; _evnt3 takes
    // _evnt1's event unchanged, so it reads b's time 480.
    EXPECT_EQ(pre->GetEvnt(1), b);
    EXPECT_EQ(prePre->GetEvnt(1), a);
    EXPECT_EQ(same->GetTime(), 480);
    EXPECT_EQ(pre->GetNote(), 62);
    EXPECT_EQ(pre->GetNextWrkEvntNo(0), 12u);  // from the event the variable designates
    EXPECT_EQ(c->GetErr(139), 0);

    // The chain follows the note bound now.
    set.SetWrkEvnt(b);
    EXPECT_EQ(pre->GetEvnt(1), a);
    // _evnt1 now gives a, which has no previous note, so the second step of the chain finds
    // nothing.
    EXPECT_EQ(prePre->GetEvnt(0), nullptr);
    EXPECT_EQ(b->GetErr(139), 0);  // error flag clear: nothing recorded
}

TEST_F(EvntFixture, ABrokenChainReadsZeroAndMarksTheCurrentNote)
{
    CArticRulDataEvnt* pre = Follow(1, set.GetDataEvnt(), rul::kNavPre);
    set.SetWrkEvnt(a);  // no previous note
    // Member reads resolve with the error flag set, so this read returns 0 and also sets the mark
    // checked next.
    EXPECT_EQ(pre->GetTime(), 0);
    EXPECT_EQ(a->GetErr(139), 1);
    EXPECT_EQ(pre->GetErrInfo(), 1);
    EXPECT_EQ(pre->GetWrkEvntNo(0), CArticRulDataEvnt::kNoEvntNo);

    // The variable has no event, yet the write succeeds: the Err cell belongs to the set's current
    // note, a, not to the designated event.
    pre->SetErrInfo(0);
    EXPECT_EQ(a->GetErr(139), 0);
    // Without a set number nothing is recorded.
    set.SetSetNo(-1);
    // The read still fails and gives 0, but with set number -1 there is no cell to write, so
    // GetErrInfo gives 0 as well.
    EXPECT_EQ(pre->GetTime(), 0);
    EXPECT_EQ(pre->GetErrInfo(), 0);
}

TEST_F(EvntFixture, AChainBackToItselfDesignatesNothingAndNeverLoops)
{
    // #evnt1:_evnt1.Pre
    ASSERT_EQ(set.NewRulData(CArticRulDataTables::kEvnt, 1), 1);
    CArticRulDataEvnt* self = set.GetDataEvnt(1);
    self->SetDataEvnt(self, rul::kNavPre);
    // #evnt2:_evnt3.Next and #evnt3:_evnt2.Pre
    ASSERT_EQ(set.NewRulData(CArticRulDataTables::kEvnt, 2), 1);
    // The two variables need each other's pointer, so two is created unlinked, three is linked to
    // it, and two is linked last to close the loop.
    CArticRulDataEvnt* two = set.GetDataEvnt(2);
    CArticRulDataEvnt* three = Follow(3, two, rul::kNavPre);
    two->SetDataEvnt(three, rul::kNavNext);

    set.SetWrkEvnt(c);
    EXPECT_EQ(self->GetEvnt(1), nullptr);
    EXPECT_EQ(self->GetTime(), 0);
    // Navigation starts from the designated event, so a variable that designates nothing has no
    // neighbours either.
    EXPECT_EQ(self->GetPrev(1), nullptr);
    EXPECT_EQ(c->GetErr(139), 1);
    EXPECT_EQ(two->GetNote(), 0);
    EXPECT_EQ(three->GetWrkEvntNo(1), CArticRulDataEvnt::kNoEvntNo);
    // Reads after a failed one start afresh.
    self->SetDataEvnt(set.GetDataEvnt(), rul::kNavPre);
    // The chain is now _thisEvnt.Pre with c current, so b is expected; state left behind by the
    // failed reads would make this null.
    EXPECT_EQ(self->GetEvnt(1), b);
}

TEST_F(EvntFixture, NavigationCodesAndFingeringMembers)
{
    set.SetWrkEvnt(b);
    CArticRulDataEvnt* cur = set.GetDataEvnt();
    // The three notes lie on one string here, so the string, selected-track and all-track
    // neighbours of b agree: a before it, c after it.
    EXPECT_EQ(cur->GetNext(1), c);
    EXPECT_EQ(cur->GetPrev(1), a);
    EXPECT_EQ(cur->GetWrkNext(1), c);
    EXPECT_EQ(cur->GetWrkPrev(1), a);
    EXPECT_EQ(cur->GetAllNext(1), c);
    EXPECT_EQ(cur->GetAllPrev(1), a);
    // Codes run from 1 to 7. An unknown code gives null even with the error flag set, and the next
    // check shows that it leaves no mark.
    EXPECT_EQ(cur->GetNavEvnt(9, 1), nullptr);  // no such code
    EXPECT_EQ(b->GetErr(139), 0);

    // A fingering member of a note without fingering: 0, the variable's name as the set's
    // error text and the note's error mark.
    EXPECT_EQ(cur->GetGen(), 0);
    EXPECT_EQ(set.GetErrInfo(), "thisEvnt");
    EXPECT_EQ(b->GetErr(139), 1);
    CArticRulDataEvnt* three = Follow(3, cur, rul::kNavNext);
    // Cleared so that the text checked below must come from the read through three, not from the
    // earlier "thisEvnt".
    set.ClearErrInfo();
    EXPECT_EQ(three->GetPos(), 0);
    EXPECT_EQ(set.GetErrInfo(), "evnt3");

    // Four different values, so a getter that returned the wrong field would show: 7 is read back
    // as Pos, 2 as Gen, 3 as Fng and -2 as Cho.
    b->SetFngrInfo(7, 2, 3, -2);
    set.ClearErrInfo();
    EXPECT_EQ(cur->GetGen(), 2);
    EXPECT_EQ(cur->GetFng(), 3);
    EXPECT_EQ(cur->GetPos(), 7);
    EXPECT_EQ(cur->GetCho(), -2);
    EXPECT_EQ(set.IsErrInfo(), 0);
    EXPECT_EQ(three->GetEvnt(0), nullptr);  // c is on another string now
}

TEST_F(EvntFixture, BindingChecksNoteOnlyWhereAsked)
{
    // Status 0xE0 is a pitch bend, not a note-on, so every binding that asks for a note must
    // reject it.
    CArticWrkEvnt* bend = m.Note(13, 1200, 0, 0, 0xE0);
    CArticRulDataEvnt var(&set, 5, bend);  // constructor binds as a note
    EXPECT_EQ(var.GetEvnt(0), nullptr);
    var.SetEvnt(bend, 0);
    EXPECT_EQ(var.GetEvnt(0), bend);

    CArticRulDataAry ary(&set, 1);
    // The array stores the event without the note check, so the bend stays bound in its entry.
    EXPECT_EQ(ary.SetDataEvnt(0, bend), 1);
    EXPECT_EQ(ary.GetDataEvnt(0)->GetEvnt(0), bend);

    // Copy-assignment binds with the note check and follows what the source follows.
    CArticRulDataEvnt copy(&set, 6);
    // var holds the bend because it was bound with noteOnly 0; assignment binds with the check, so
    // the copy ends up empty.
    copy = var;
    EXPECT_EQ(copy.GetEvnt(0), nullptr);
    CArticRulDataEvnt follower(&set, 7, set.GetDataEvnt(), rul::kNavNext);
    copy = follower;
    EXPECT_EQ(copy.GetDataEvnt(), set.GetDataEvnt());
    EXPECT_EQ(copy.GetDataType(), rul::kNavNext);
    // Assignment leaves the target's own number alone: 6 stays, although the sources had 5 and 7.
    EXPECT_EQ(copy.GetDataNo(), 6u);
}

TEST(CArticRulDataAry, GrowsInStepsOfFiveAndPrintsItsEvents)
{
    Notes notes;
    CArticRulDataAry ary;
    EXPECT_EQ(ary.GetData(), "0{}");
    // The size grows to the next multiple of five above the index: 7 gives 10, 12 gives 15 and 20
    // gives 25.
    EXPECT_EQ(ary.SetDataEvnt(7, notes.Make(15, 0)), 1);
    EXPECT_EQ(ary.GetSize(), 10);
    EXPECT_EQ(ary.SetDataEvnt(12, notes.Make(27, 0)), 1);
    EXPECT_EQ(ary.GetSize(), 15);
    EXPECT_EQ(ary.SetDataEvnt(2, notes.Make(12, 0)), 1);
    EXPECT_EQ(ary.GetCount(), 3);
    // Entries print in index order (2, 7, 12), not in the order they were stored.
    EXPECT_EQ(ary.GetData(), "3{:w12, :w15, :w27}");

    // Storing null removes the entry, so the count printed below falls from 3 to 2.
    EXPECT_EQ(ary.SetDataEvnt(7, nullptr), 1);
    EXPECT_EQ(ary.GetDataEvnt(7), nullptr);
    EXPECT_EQ(ary.GetData(), "2{:w12, :w27}");
    EXPECT_EQ(ary.GetDataEvnt(99), nullptr);

    // An entry placed by its number; an occupied slot refuses.
    EXPECT_EQ(ary.SetDataEvnt(std::make_unique<CArticRulDataEvnt>(nullptr, 20, notes.Make(30, 0))), 1);
    EXPECT_EQ(ary.GetSize(), 25);
    EXPECT_EQ(ary.SetDataEvnt(std::make_unique<CArticRulDataEvnt>(nullptr, 20)), 0);

    // A copy holds its own entries.
    CArticRulDataAry copy(nullptr, 4);
    copy = ary;
    ary.ClearRulDataEvntArray();
    EXPECT_EQ(ary.GetData(), "0{}");
    EXPECT_EQ(copy.GetData(), "3{:w12, :w27, :w30}");
    EXPECT_EQ(copy.GetDataNo(), 4u);

    qv::PtrList<CArticWrkEvnt> list;
    // The list starts with one element to show that GetEvntList replaces the contents; appending
    // would give 4 instead of 3.
    list.AddTail(nullptr);
    copy.GetEvntList(&list);
    EXPECT_EQ(list.GetCount(), 3);
}

// Clearing keeps the entries for later stores: each store after a clear answers as on a new
// array, whatever the entry it reuses carried (an owner, another number, a followed variable,
// a pitch bend), and copies, deletions and placed entries mix with the reused ones.
TEST_F(EvntFixture, StoresAfterAClearAnswerAsOnANewArray)
{
    CArticWrkEvnt* bend = m.Note(13, 1200, 0, 0, 0xE0);
    CArticRulDataAry ary(&set, 1);
    struct Case {
        const char* name;
        std::function<void(CArticRulDataEvnt&)> spoil;  // on a stored entry, before the clear
    };
    // Each case changes one thing about the stored entries that a reused entry could wrongly carry
    // over into a later store.
    const std::vector<Case> cases = {
        {"as stored", [](CArticRulDataEvnt&) {}},
        {"with an owner", [&](CArticRulDataEvnt& e) { e.SetRulSet(&set); }},
        {"with another number", [](CArticRulDataEvnt& e) { e.SetDataNo(77); }},
        {"following a variable", [&](CArticRulDataEvnt& e) { e.SetDataEvnt(set.GetDataEvnt(), rul::kNavNext); }},
        {"bound to a pitch bend", [&](CArticRulDataEvnt& e) { e.SetEvnt(bend, 0); }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // The previous case left entries in ary, so each case starts by emptying it.
        ary.ClearRulDataEvntArray();
        for (std::uint32_t i : {0u, 3u, 6u}) ASSERT_EQ(ary.SetDataEvnt(i, a), 1);
        for (std::uint32_t i : {0u, 3u, 6u}) k.spoil(*ary.GetDataEvnt(i));
        ary.ClearRulDataEvntArray();
        EXPECT_EQ(ary.GetData(), "0{}");
        EXPECT_EQ(ary.GetSize(), 0);

        // Stores at 4, 1, 8 and 2 (a pitch bend), then 1 deleted and an entry placed at 9.
        CArticRulDataAry fresh(&set, 2);
        // Both arrays get the same stores, so any difference below comes from reuse. Indices 2, 4,
        // 8 and 9 end up occupied, in an array of size 10.
        for (CArticRulDataAry* x : {&ary, &fresh}) {
            ASSERT_EQ(x->SetDataEvnt(4, c), 1);
            ASSERT_EQ(x->SetDataEvnt(1, b), 1);
            ASSERT_EQ(x->SetDataEvnt(8, a), 1);
            ASSERT_EQ(x->SetDataEvnt(2, bend), 1);
            ASSERT_EQ(x->SetDataEvnt(1, nullptr), 1);
            ASSERT_EQ(x->SetDataEvnt(std::make_unique<CArticRulDataEvnt>(nullptr, 9, b)), 1);
        }
        EXPECT_EQ(ary.GetData(), fresh.GetData());
        ASSERT_EQ(ary.GetSize(), fresh.GetSize());
        EXPECT_EQ(ary.GetCount(), fresh.GetCount());
        for (int i = 0; i < fresh.GetSize(); ++i) {
            const auto index = static_cast<std::uint32_t>(i);
            CArticRulDataEvnt* got = ary.GetDataEvnt(index);
            CArticRulDataEvnt* want = fresh.GetDataEvnt(index);
            // Must be an ASSERT: only got is tested for null below, and want is dereferenced on
            // the strength of this check.
            ASSERT_EQ(got == nullptr, want == nullptr) << i;
            if (!got) continue;
            EXPECT_EQ(got->GetEvnt(0), want->GetEvnt(0)) << i;
            EXPECT_EQ(got->GetRulSet(), want->GetRulSet()) << i;
            EXPECT_EQ(got->GetDataNo(), want->GetDataNo()) << i;
            EXPECT_EQ(got->GetDataEvnt(), want->GetDataEvnt()) << i;
            EXPECT_EQ(got->GetDataType(), want->GetDataType()) << i;
        }
        CArticRulDataAry copy(nullptr, 3);
        CArticRulDataAry freshCopy(nullptr, 3);
        copy = ary;
        freshCopy = fresh;
        EXPECT_EQ(copy.GetData(), freshCopy.GetData());
    }
}

TEST(CArticRulDataVAry, HoldsReservedNumbersAndPrintsThem)
{
    CArticRulDataVAry vary;
    EXPECT_EQ(vary.GetData(), "0{}");
    EXPECT_EQ(vary.SetDataEvnt(0, 500u), 1);
    EXPECT_EQ(vary.SetDataEvnt(6, 502u), 1);
    // Growth follows the same steps of five as the event array: index 6 gives size 10.
    EXPECT_EQ(vary.GetSize(), 10);
    EXPECT_EQ(vary.SetDataEvnt(3, 501u), 1);
    EXPECT_EQ(vary.GetData(), "3{:w500, :w501, :w502}");
    // The "no event" number plays the part that null plays in the event array: it empties the
    // slot.
    EXPECT_EQ(vary.SetDataEvnt(3, CArticRulDataVEvnt::kNoEvntNo), 1);
    EXPECT_EQ(vary.GetDataEvnt(3), nullptr);
    EXPECT_EQ(vary.GetData(), "2{:w500, :w502}");

    CArticRulDataVAry copy;
    copy = vary;
    vary.ClearRulDataVEvntArray();
    EXPECT_EQ(copy.GetData(), "2{:w500, :w502}");

    // Without an owner linked to a master rule container there is nothing to reserve.
    copy.SetData(3);
    EXPECT_EQ(copy.GetData(), "2{:w500, :w502}");
}

TEST(CArticRulDataArrays, AssignmentToItselfKeepsEveryEntry)
{
    Notes notes;
    CArticRulDataAry ary;
    ary.SetDataEvnt(1, notes.Make(11, 0));
    ary.SetDataEvnt(4, notes.Make(14, 0));
    CArticRulDataVAry vary;
    vary.SetDataEvnt(2, 700u);
    CArticRulDataExv exv;
    exv.AddTailElm(3);
    exv.AddTailElm(9);
    CArticRulDataVal bound;
    CArticRulDataIn in;
    in.SetData(&bound);
    CArticRulDataOut out;
    out.SetData(&bound);

    // The references put the same object on both sides of each assignment; one that emptied its
    // target before reading the source would lose the entries.
    const CArticRulDataAry& sameAry = ary;
    ary = sameAry;
    const CArticRulDataVAry& sameVary = vary;
    vary = sameVary;
    const CArticRulDataExv& sameExv = exv;
    exv = sameExv;
    const CArticRulDataIn& sameIn = in;
    in = sameIn;
    const CArticRulDataOut& sameOut = out;
    out = sameOut;

    EXPECT_EQ(ary.GetData(), "2{:w11, :w14}");
    EXPECT_EQ(ary.GetSize(), 5);
    EXPECT_EQ(vary.GetData(), "1{:w700}");
    ASSERT_NE(exv.GetElmList(), nullptr);
    EXPECT_EQ(exv.GetElmList()->GetCount(), 2);
    EXPECT_EQ(exv.GetElmList()->GetTail().GetIntData(), 9);
    // For the slots it is the bound pointer that must survive, since they refer to the variable
    // rather than hold a value.
    EXPECT_EQ(in.GetData(), &bound);
    EXPECT_EQ(out.GetData(), &bound);
}
