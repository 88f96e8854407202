/*
 * Checks how a rule set owns, grows, clears and copies its tables of variables, steps and
 * expression records, and the slot table beneath them. The table tests work on bare CArticRulTable
 * objects; the rest go through CArticRulSet, where a store hands ownership to a table and the step
 * and record lists hold plain pointers to what the tables own. The copy tests build one densely
 * linked set with MakeSource, assign it, delete the source and then evaluate the copy, so a link
 * left pointing at the source would show. Return codes differ by call: stores give 1 when taken
 * and 0 when refused, while binding a note and reading a result give 0 on success.
 */
#include "rules/CArticRulSet.h"

#include "rules/ArticRulCodes.h"
#include "rules/CArticRulDataAry.h"
#include "rules/CArticRulDataEvnt.h"
#include "rules/CArticRulDataExv.h"
#include "rules/CArticRulDataSrchd.h"
#include "rules/CArticRulDataStr.h"
#include "rules/CArticRulDataVAry.h"
#include "rules/CArticRulDataVal.h"
#include "rules/CArticRulExpEvnt.h"
#include "rules/CArticSrchEvnt.h"
#include "testing/RulTestKit.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

using namespace rultest;

namespace {

// The variable is made without an owning set; the store tests need only its number, which picks
// the slot.
std::unique_ptr<CArticRulDataVal> NewVal(std::uint32_t no) { return std::make_unique<CArticRulDataVal>(nullptr, no); }

} // namespace

TEST(CArticRulSet, StartsWithTwentySlotsAndGrowsInStepsOfFive)
{
    CArticRulSet set;
    EXPECT_EQ(set.GetSetNo(), -1);
    EXPECT_EQ(set.GetDataValArraySize(), 20);
    EXPECT_EQ(set.GetDataEvntArraySize(), 20);
    EXPECT_EQ(set.GetSrchEvntArraySize(), 20);
    EXPECT_EQ(set.GetRulExpEvntArraySize(), 20);
    ASSERT_NE(set.GetDataEvnt(), nullptr);
    EXPECT_EQ(set.GetDataEvnt()->GetRulSet(), &set);

    // Twenty slots cover numbers 0 to 19, so number 20 is the first that forces growth, by one
    // step to 25. Number 27 then needs one more step, to 30.
    EXPECT_EQ(set.SetDataVal(NewVal(20)), 1);
    EXPECT_EQ(set.GetDataValArraySize(), 25);
    EXPECT_EQ(set.SetDataVal(NewVal(27)), 1);
    EXPECT_EQ(set.GetDataValArraySize(), 30);

    // The same number 27 stored straight into twenty slots takes two steps in one call, 20 to 30.
    // The slots passed over stay empty, as number 25 shows.
    CArticRulSet fresh;
    EXPECT_EQ(fresh.SetDataVal(NewVal(27)), 1);
    EXPECT_EQ(fresh.GetDataValArraySize(), 30);
    EXPECT_EQ(fresh.GetDataVal(25), nullptr);
    CArticRulDataVal* found = nullptr;
    EXPECT_EQ(fresh.GetDataVal(27, &found), 1);
    EXPECT_EQ(found->GetDataNo(), 27u);

    // Refused: an occupied slot, a missing object, a number beyond the signed range.
    EXPECT_EQ(set.SetDataVal(NewVal(3)), 1);
    EXPECT_EQ(set.SetDataVal(NewVal(3)), 0);
    EXPECT_EQ(set.SetDataVal(nullptr), 0);
    // 0x80000000 is one past the largest signed 32-bit value. It has to be refused before any
    // growth, which is why the size is still 30 afterwards.
    EXPECT_EQ(set.SetDataVal(NewVal(0x80000000u)), 0);
    EXPECT_EQ(set.GetDataValArraySize(), 30);

    // Lookups outside the table give none.
    CArticRulDataVal dummy;
    // The pointer starts out non-null so that the check proves a failed lookup writes null to it,
    // rather than leaving the caller with an old value.
    CArticRulDataVal* none = &dummy;
    EXPECT_EQ(set.GetDataVal(25, &none), 0);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(set.GetDataVal(-1), nullptr);
    EXPECT_EQ(set.GetDataVal(1000), nullptr);
}

TEST(CArticRulTable, GrowthNeverOverflows)
{
    // The arguments are the present size and the slot wanted. Slot 20 of 20 gives 25, slot 27
    // gives 30, slot 0 of an empty table gives 5, and slot 3 of 20 needs no growth. A size that
    // would not fit an int comes back as -1.
    EXPECT_EQ(CArticRulTable<int>::GrownSize(20, 20), 25);
    EXPECT_EQ(CArticRulTable<int>::GrownSize(20, 27), 30);
    EXPECT_EQ(CArticRulTable<int>::GrownSize(0, 0), 5);
    EXPECT_EQ(CArticRulTable<int>::GrownSize(20, 3), 20);
    EXPECT_EQ(CArticRulTable<int>::GrownSize(0, 0xFFFFFFFFll), -1);
    CArticRulTable<int> table;
    // Rounding the largest 64-bit number up to a step would itself overflow, so Grow must refuse
    // it before doing the arithmetic.
    EXPECT_FALSE(table.Grow(INT64_MAX));
    EXPECT_FALSE(table.Grow(-1));
    EXPECT_EQ(table.Store(-3, std::make_unique<int>(1)), 0);
    EXPECT_EQ(table.GetSize(), 0);
}

// The top follows every change of what the table holds, as a scan of its slots finds it.
TEST(CArticRulTable, TopIsOnePastTheHighestHeldSlot)
{
    // Works out the top independently, by visiting each slot, so the value the table reports can
    // be held against what it really contains. An empty table gives 0.
    auto scanned = [](const CArticRulTable<int>& t) {
        int top = 0;
        for (int i = 0; i < t.GetSize(); ++i)
            if (t.Get(i)) top = i + 1;
        return top;
    };
    CArticRulTable<int> table(20);
    struct Case {
        const char* what;
        std::function<void()> change;
        int top;
    };
    // The cases run in order on one table, so each expected top depends on those before it. With
    // slots 1, 3 and 22 held the top is 23; erasing 22 drops it to 4, past the empty slots
    // between, and releasing 3 drops it to 2. Shrinking to 5 slots deletes slot 9, and growing
    // again does not bring it back. Inserting or moving a case changes the numbers that follow.
    const Case cases[] = {
        {"empty", [] {}, 0},
        {"store 3", [&] { table.Store(3, std::make_unique<int>(3)); }, 4},
        {"store 1", [&] { table.Store(1, std::make_unique<int>(1)); }, 4},
        {"store beyond the size", [&] { table.Store(22, std::make_unique<int>(22)); }, 23},
        {"refused store", [&] { table.Store(30, nullptr); }, 23},
        {"erase the top", [&] { table.Erase(22); }, 4},
        {"erase an empty slot", [&] { table.Erase(2); }, 4},
        {"release the top", [&] { table.Release(3).reset(); }, 2},
        {"store 9", [&] { table.Store(9, std::make_unique<int>(9)); }, 10},
        {"shrink below it", [&] { table.SetSize(5); }, 2},
        {"grow again", [&] { table.SetSize(40); }, 2},
        {"release the last", [&] { table.Release(1).reset(); }, 0},
        {"store 0", [&] { table.Store(0, std::make_unique<int>(0)); }, 1},
        {"clear", [&] { table.Clear(); }, 0},
    };
    for (const Case& c : cases) {
        c.change();
        EXPECT_EQ(table.GetTop(), c.top) << c.what;
        EXPECT_EQ(table.GetTop(), scanned(table)) << c.what;
    }
}

// The storage outlives a shrink: what stood past the new size is deleted at once, and the table
// grown again over that storage holds nothing there.
TEST(CArticRulTable, GrownAgainOverItsStorageHoldsOnlyWhatStayed)
{
    // Keeps a count of living objects, raised on construction and lowered on destruction, so the
    // test can see exactly when the table deletes something.
    struct Counted {
        int* alive;
        explicit Counted(int* a) : alive(a) { ++*alive; }
        ~Counted() { --*alive; }
    };
    // Declared before the table, so it is destroyed after it: objects still held when the test
    // ends lower a counter that still exists.
    int alive = 0;
    CArticRulTable<Counted> table;
    struct Case {
        const char* what;
        std::function<void()> shrink;
        std::vector<int> stayed;
    };
    // Each case lists the slots that must survive it. Shrinking to 5 keeps slots 0 to 4, hence 0
    // and 4 but not 8 and 12. The last case receives each object by value and drops it, so those
    // objects die as well.
    const Case cases[] = {
        {"clear", [&] { table.Clear(); }, {}},
        {"shrink to 5", [&] { table.SetSize(5); }, {0, 4}},
        {"shrink to 0", [&] { table.SetSize(0); }, {}},
        {"hand everything out", [&] { table.ReleaseAll([](std::unique_ptr<Counted>) {}); }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each round starts from no slots; storing up to slot 12 then grows the table to 15.
        table.Clear();
        for (int i : {0, 4, 8, 12}) ASSERT_EQ(table.Store(i, std::make_unique<Counted>(&alive)), 1);
        c.shrink();
        // Counted before the next store, so the deletion must have happened during the shrink
        // itself and not when a slot is reused later.
        EXPECT_EQ(alive, static_cast<int>(c.stayed.size()));
        // A store grows the table back over the old storage: only that slot is new.
        ASSERT_EQ(table.Store(13, std::make_unique<Counted>(&alive)), 1);
        EXPECT_EQ(table.GetSize(), 15);
        std::vector<int> held;
        // Slots 8 and 12 lie in the regrown range. If the shrink had left their old pointers
        // behind, they would turn up here as held although their objects are gone.
        for (int i = 0; i < table.GetSize(); ++i)
            if (table.Get(i)) held.push_back(i);
        std::vector<int> expected = c.stayed;
        expected.push_back(13);
        EXPECT_EQ(held, expected);
        EXPECT_EQ(table.GetCount(), static_cast<int>(expected.size()));
        EXPECT_EQ(table.GetTop(), 14);
    }
    // The last round still holds its object in slot 13; clearing must bring the count back to
    // zero.
    table.Clear();
    EXPECT_EQ(alive, 0);
}

// Clearing the run-time content reaches held variables above the first slots too, and leaves
// the variables themselves.
TEST(CArticRulSet, ClearingOnlyEventsReachesEveryHeldVariable)
{
    CArticRulSet set;
    // Number 2 lies within the first twenty slots, while 23 exists only after growth to 25, so a
    // clear that stopped at the starting size would miss it.
    for (int no : {2, 23}) {
        ASSERT_EQ(set.NewRulData(CArticRulDataTables::kEvnt, no), 1);
        ASSERT_EQ(set.NewRulData(CArticRulDataTables::kAry, no), 1);
        ASSERT_EQ(set.NewRulData(CArticRulDataTables::kVAry, no), 1);
        set.GetDataEvnt(no)->SetDataEvnt(set.GetDataEvnt(), rul::kNavNext);
        ASSERT_EQ(set.GetDataAry(no)->SetDataEvnt(std::make_unique<CArticRulDataEvnt>(&set, 1)), 1);
        ASSERT_EQ(set.GetDataVAry(no)->SetDataEvnt(std::make_unique<CArticRulDataVEvnt>(&set, 1)), 1);
    }
    set.ClearOnlyEvntOfDataEvntArray();
    set.ClearOnlyEvntOfDataAryArray();
    set.ClearOnlyEvntOfDataVAryArray();
    // For both numbers the variable itself must still be there, while the event or array entry
    // stored in it above must be gone.
    for (int no : {2, 23}) {
        ASSERT_NE(set.GetDataEvnt(no), nullptr) << no;
        EXPECT_EQ(set.GetDataEvnt(no)->GetDataEvnt(), nullptr) << no;
        ASSERT_NE(set.GetDataAry(no), nullptr) << no;
        EXPECT_EQ(set.GetDataAry(no)->GetDataEvnt(1), nullptr) << no;
        ASSERT_NE(set.GetDataVAry(no), nullptr) << no;
        EXPECT_EQ(set.GetDataVAry(no)->GetDataEvnt(1), nullptr) << no;
    }
}

TEST(CArticRulSet, ClearEmptiesEveryTableToZeroSlots)
{
    CArticRulSet set;
    set.SetSetNo(5);
    set.SetName("set_Name");
    set.SetDirection(3);
    set.SetBreak(1);
    set.SetErrKind(3);
    set.SetErrInfo("val3");
    set.SetHasExp(1);
    set.NewRulData(CArticRulDataTables::kVal, 2);
    // Kept only to compare addresses after Clear, which replaces the current-note variable. Any
    // pointer to it taken before Clear is stale and must be fetched again.
    CArticRulDataEvnt* oldThis = set.GetDataEvnt();

    set.Clear();
    EXPECT_EQ(set.GetSetNo(), -1);
    EXPECT_EQ(set.GetName(), "");
    EXPECT_EQ(set.GetDirection(), 0);
    EXPECT_EQ(set.GetBreak(), 0);
    EXPECT_EQ(set.GetErrKind(), 0);
    EXPECT_EQ(set.IsErrInfo(), 0);
    EXPECT_EQ(set.GetHasExp(), 1);  // not reset
    EXPECT_NE(set.GetDataEvnt(), nullptr);
    EXPECT_NE(set.GetDataEvnt(), oldThis);
    for (int size : {set.GetDataEvntArraySize(), set.GetDataValArraySize(), set.GetDataStrArraySize(),
                     set.GetDataAryArraySize(), set.GetDataVAryArraySize(), set.GetSrchEvntArraySize(),
                     set.GetSubRoutineArraySize(), set.GetRulExpEvntArraySize()})
        EXPECT_EQ(size, 0);
    // After Clear the tables grow from zero, so the first store gives 5 slots and not the twenty
    // of a new set.
    EXPECT_EQ(set.SetDataVal(NewVal(0)), 1);
    EXPECT_EQ(set.GetDataValArraySize(), 5);
}

TEST(CArticRulSet, StepListIsAViewOfTheStepTables)
{
    CArticRulSet set;
    auto step = std::make_unique<CArticSrchEvnt>(&set, 11);
    // Taken before the move, which leaves the unique pointer empty. The list is given this plain
    // pointer, while the step table keeps the ownership.
    CArticSrchEvnt* raw = step.get();
    ASSERT_EQ(set.SetSrchEvnt(std::move(step)), 1);
    EXPECT_EQ(set.AddTailSrchEvntList(raw), 1);
    EXPECT_EQ(set.AddTailSrchEvntList(nullptr), 0);
    EXPECT_EQ(set.SetSrchEvnt(std::make_unique<CArticSrchEvnt>(&set, 11)), 0);  // number in use
    // Subroutine calls live in a table of their own, yet their steps join the same list as the
    // numbered ones, which therefore counts two.
    auto call = std::make_unique<CArticSrchEvnt>(&set, 0);
    CArticSrchEvnt* rawCall = call.get();
    ASSERT_EQ(set.SetSubRoutine(std::move(call)), 1);
    set.AddTailSrchEvntList(rawCall);
    EXPECT_EQ(set.GetSrchEvntList()->GetCount(), 2);

    // Emptying the list only forgets pointers: step 11 stays in its table and can be listed again.
    set.ClearSrchEvntList();
    EXPECT_EQ(set.GetSrchEvntList()->GetCount(), 0);
    EXPECT_EQ(set.GetSrchEvnt(11), raw);
    set.AddTailSrchEvntList(raw);
    // Deleting the steps must empty the list too, or it would keep pointers to deleted objects.
    // The call leaves the list as well but is still held by its own table.
    set.ClearSrchEvntArray();
    EXPECT_EQ(set.GetSrchEvnt(11), nullptr);
    EXPECT_EQ(set.GetSrchEvntList()->GetCount(), 0);
    EXPECT_EQ(set.GetSubRoutine(0), rawCall);
}

TEST(CArticRulSet, OperandTypingCreatesVariablesOfEachKind)
{
    CArticRulSet set;
    using K = CArticRulDataTables;
    // Number 4 is free for each kind in turn, since every kind has its own table; creating it
    // again or using a negative number is refused with 0.
    for (K::Kind kind : {K::kVal, K::kStr, K::kAry, K::kVAry, K::kEvnt}) {
        EXPECT_EQ(set.HasRulData(kind, 4), 0);
        EXPECT_EQ(set.NewRulData(kind, 4), 1);
        EXPECT_EQ(set.HasRulData(kind, 4), 1);
        EXPECT_EQ(set.NewRulData(kind, 4), 0);
        EXPECT_EQ(set.NewRulData(kind, -1), 0);
    }
    EXPECT_STREQ(set.GetDataVAry(4)->GetRuntimeClassName(), "CArticRulDataVAry");
    EXPECT_EQ(set.GetDataStr(4)->GetRulSet(), &set);
}

TEST(CArticRulSet, SingleVariablesAndResult)
{
    Notes notes;
    CArticRulSet set;
    set.SetSetNo(3);
    CArticWrkEvnt* note = notes.Make(1, 0);
    EXPECT_EQ(set.SetWrkEvnt(note), 0);
    EXPECT_EQ(set.GetWrkEvnt(), note);
    set.GetDataVal()->SetData(0.75);
    double result = -1;
    EXPECT_EQ(set.GetDataVal(&result), 0);
    EXPECT_DOUBLE_EQ(result, 0.75);
    // The break flag overrides the stored 0.75: the read still succeeds, but gives 0.
    set.SetBreak(1);
    EXPECT_EQ(set.GetDataVal(&result), 0);
    EXPECT_DOUBLE_EQ(result, 0.0);

    // Naming element 4 makes SetDataExv write the flag to element 4 of the bound note, and the set
    // then reads it back as 1.
    set.GetDataExv()->AddTailElm(4);
    EXPECT_EQ(set.SetDataExv(1), 1);
    EXPECT_EQ(note->GetExv(4), 1);
    double exv = 0;
    EXPECT_EQ(set.GetDataExv(&exv), 0);
    EXPECT_DOUBLE_EQ(exv, 1.0);

    // With its variable deleted, each access reports failure in its own convention: 1 from the
    // reads and from binding, 0 from SetDataExv.
    set.DeleteDataVal();
    EXPECT_EQ(set.GetDataVal(&result), 1);
    set.DeleteDataExv();
    EXPECT_EQ(set.SetDataExv(1), 0);
    EXPECT_EQ(set.GetDataExv(&exv), 1);
    set.DeleteDataEvnt();
    EXPECT_EQ(set.SetWrkEvnt(note), 1);
    EXPECT_EQ(set.GetWrkEvnt(), nullptr);

    // The searched list marks the events it designates for the set.
    CArticRulSet other;
    other.SetSetNo(8);
    CArticWrkEvnt* cur = notes.Make(2, 480);
    other.SetWrkEvnt(cur);
    other.GetDataSrchd()->SetRulElmList(List({Ref(other.GetDataEvnt(), rul::kNavSelf),
                                              Ref(other.GetDataEvnt(), rul::kNavNext)}));
    EXPECT_EQ(other.GetDataSrchd()->SetSearchFlag(1), 0);
    EXPECT_EQ(cur->GetSearch(8), 1);
    EXPECT_EQ(cur->GetErr(8), 0);  // the missing next note records no error
    EXPECT_DOUBLE_EQ(other.GetDataSrchd()->GetData(), 0.0);
}

namespace {

// Set 42: _thisEvnt, _evnt0 = _thisEvnt.Pre, _evnt1 = _evnt0 (self), _val1 = _thisEvnt.Key + 1,
// _val2 = _val1 * _evnt1.Key, "#prob:_val2 / 100", _str3, _ary1, _vary2, "#exv:5",
// "searched: _evnt0", "#exp4:_val1:CArticExpDebug_i2(2{_thisEvnt, _evnt0}, _val2, _str3)".
std::unique_ptr<CArticRulSet> MakeSource()
{
    auto set = std::make_unique<CArticRulSet>();
    CArticRulSet& s = *set;
    s.SetSetNo(42);
    s.SetName("set_Copy");
    s.SetDirection(2);
    using K = CArticRulDataTables;
    s.NewRulData(K::kEvnt, 0);
    s.NewRulData(K::kEvnt, 1);
    // _evnt0 hangs on _thisEvnt and _evnt1 on _evnt0, so a copy has to follow a chain of links
    // between variables. _evnt0 also shares number 0 with _thisEvnt, so the number alone cannot
    // tell them apart.
    s.GetDataEvnt(0)->SetDataEvnt(s.GetDataEvnt(), rul::kNavPre);
    s.GetDataEvnt(1)->SetDataEvnt(s.GetDataEvnt(0), rul::kNavSelf);
    s.NewRulData(K::kVal, 1);
    s.NewRulData(K::kVal, 2);
    // The operator given with an element joins it to the one after it: Key '+' followed by 1 reads
    // as Key + 1.
    s.GetDataVal(1)->SetRulElmList(List({Ref(s.GetDataEvnt(), rul::kMemKey, '+'), Num(1)}));
    s.GetDataVal(2)->SetRulElmList(List({Ref(s.GetDataVal(1), 0, '*'), Ref(s.GetDataEvnt(1), rul::kMemKey)}));
    s.GetDataVal()->SetRulElmList(List({Group({Ref(s.GetDataVal(2))}, '/'), Num(100)}));
    s.NewRulData(K::kStr, 3);
    qv::ByteString text = "\"Up\"";
    s.GetDataStr(3)->SetData(&text);
    s.NewRulData(K::kAry, 1);
    s.NewRulData(K::kVAry, 2);
    s.GetDataExv()->AddTailElm(5);
    s.GetDataSrchd()->SetRulElmList(List({Ref(s.GetDataEvnt(0), rul::kNavSelf)}));
    auto rec = std::make_unique<CArticRulExpEvnt>(&s, 4);
    rec->SetExpEvntName("CArticExpDebug_i2");
    rec->SetRulElmList(List({Group({Ref(s.GetDataEvnt(), rul::kNavSelf), Ref(s.GetDataEvnt(0), rul::kNavSelf)}),
                             Ref(s.GetDataVal(2)), Ref(s.GetDataStr(3))}));
    rec->SetRulDataVal(s.GetDataVal(1));
    CArticRulExpEvnt* raw = rec.get();
    s.SetRulExpEvnt(std::move(rec));
    s.AddTailRulExpEvntList(raw);
    auto step = std::make_unique<CArticSrchEvnt>(&s, 1);
    CArticSrchEvnt* rawStep = step.get();
    s.SetSrchEvnt(std::move(step));
    s.AddTailSrchEvntList(rawStep);
    s.SetErrInfo("val9");
    s.SetHasExp(1);
    return set;
}

} // namespace

TEST(CArticRulSet, ACopyOutlivesItsSourceAndUsesItsOwnVariables)
{
    Model m;
    CArticWrkEvnt* a = m.Note(20, 0, 60);
    CArticWrkEvnt* b = m.Note(21, 480, 64);

    auto src = MakeSource();
    // Bound before the assignment, because the copy is expected to take the bound note along.
    src->SetWrkEvnt(b);
    CArticRulSet copy(nullptr, &m.wrk);
    copy = *src;
    const CArticRulSet* srcAddr = src.get();
    // The source is deleted before anything is checked, so the copy has to stand on its own
    // variables alone.
    src.reset();

    EXPECT_EQ(copy.GetSetNo(), 42);
    EXPECT_EQ(copy.GetName(), "set_Copy");
    EXPECT_EQ(copy.GetDirection(), 2);
    EXPECT_EQ(copy.GetErrInfo(), "val9");
    EXPECT_EQ(copy.GetHasExp(), 1);
    EXPECT_EQ(copy.GetWrkEvnt(), b);  // the bound event is copied with the variable

    // _thisEvnt and _evnt0 both carry number 0 but stay apart.
    CArticRulDataEvnt* evnt0 = copy.GetDataEvnt(0);
    CArticRulDataEvnt* evnt1 = copy.GetDataEvnt(1);
    ASSERT_NE(evnt0, nullptr);
    EXPECT_NE(evnt0, copy.GetDataEvnt());
    EXPECT_EQ(evnt0->GetDataEvnt(), copy.GetDataEvnt());
    EXPECT_EQ(evnt0->GetDataType(), rul::kNavPre);
    EXPECT_EQ(evnt1->GetDataEvnt(), evnt0);
    EXPECT_EQ(evnt0->GetRulSet(), &copy);

    // Evaluation through the copy's own variables.
    EXPECT_DOUBLE_EQ(copy.GetDataVal(1)->GetData(), 65.0);
    EXPECT_DOUBLE_EQ(copy.GetDataVal(2)->GetData(), 65.0 * 60);
    double result = 0;
    EXPECT_EQ(copy.GetDataVal(&result), 0);
    EXPECT_DOUBLE_EQ(result, 39.0);

    CArticRulExpEvnt* rec = copy.GetRulExpEvnt(4);
    ASSERT_NE(rec, nullptr);
    EXPECT_EQ(rec->GetRulSet(), &copy);
    EXPECT_EQ(rec->GetRulDataVal(), copy.GetDataVal(1));
    EXPECT_EQ(rec->GetExpEvnt(), "CArticExpDebug_i2(2{:w21, :w20}, 3900, \"Up\")");
    ASSERT_EQ(copy.GetRulExpEvntList()->GetCount(), 1);
    EXPECT_EQ(copy.GetRulExpEvntList()->GetHead(), rec);

    EXPECT_EQ(copy.GetDataSrchd()->GetRulElmList()->GetHead()->GetRulData(), evnt0);
    EXPECT_EQ(copy.GetDataSrchd()->SetSearchFlag(1), 0);
    EXPECT_EQ(a->GetSearch(42), 1);
    EXPECT_EQ(copy.GetDataExv()->GetElmList()->GetCount(), 1);
    EXPECT_NE(copy.GetDataStr(3), nullptr);
    EXPECT_NE(copy.GetDataAry(1), nullptr);
    EXPECT_NE(copy.GetDataVAry(2), nullptr);
    EXPECT_EQ(copy.GetDataVAry(2)->GetRulSet(), &copy);

    // Every element and condition points into the copy, none to the deleted source.
    auto owned = [&](const CArticRulData* d) { return !d || d->GetRulSet() == &copy; };
    // Held in a std::function because it calls itself: a group element carries its own list, and
    // links inside groups must be rebound too. Elements without a variable pass.
    std::function<void(const qv::PtrList<CArticRulElm>*)> check = [&](const qv::PtrList<CArticRulElm>* list) {
        if (!list) return;
        for (const CArticRulElm* e : *list) {
            EXPECT_TRUE(owned(e->GetRulData()));
            check(e->GetRulElmList());
        }
    };
    for (int no : {1, 2}) check(copy.GetDataVal(no)->GetRulElmList());
    check(copy.GetDataVal()->GetRulElmList());
    check(rec->GetRulElmList());
    EXPECT_NE(static_cast<const void*>(srcAddr), static_cast<const void*>(&copy));

    // The step table is made afresh and its steps are made anew by name; the bare base step
    // has no name to be made by, so it is left out.
    EXPECT_EQ(copy.GetSrchEvntArraySize(), 20);
    EXPECT_EQ(copy.GetSrchEvntList()->GetCount(), 0);

    // The copy follows a newly bound note.
    copy.SetWrkEvnt(a);
    EXPECT_DOUBLE_EQ(copy.GetDataVal(2)->GetData(), 61.0 * 0);  // no previous note: Key reads 0
    EXPECT_EQ(a->GetErr(42), 1);
}

TEST(CArticRulSet, RebindingKeepsForeignVariablesAndDropsLostOnes)
{
    CArticRulSet src;
    CArticRulSet dst;
    CArticRulSet foreign;
    foreign.NewRulData(CArticRulDataTables::kVal, 1);
    src.NewRulData(CArticRulDataTables::kVal, 1);
    dst.NewRulData(CArticRulDataTables::kVal, 1);
    CArticRulDataVal lost(&src, 7);  // src's, but in none of its tables

    // A variable of the source maps to the one with the same kind and number in the target; the
    // single variables map to their counterparts.
    EXPECT_EQ(dst.MapRulData(src.GetDataVal(1), src), dst.GetDataVal(1));
    EXPECT_EQ(dst.MapRulData(src.GetDataEvnt(), src), dst.GetDataEvnt());
    EXPECT_EQ(dst.MapRulData(src.GetDataSrchd(), src), dst.GetDataSrchd());
    // A variable owned by a third set is returned unchanged, since only links into the source need
    // replacing.
    EXPECT_EQ(dst.MapRulData(foreign.GetDataVal(1), src), foreign.GetDataVal(1));
    // This one belongs to the source but is in none of its tables, so it maps to null instead of
    // leaving a pointer into the source.
    EXPECT_EQ(dst.MapRulData(&lost, src), nullptr);
    EXPECT_EQ(dst.MapRulData(nullptr, src), nullptr);
}
