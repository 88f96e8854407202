// Chord, harmony and chord-head registration on notes, and reading them back into variables.
#include "search/CArticSrchPutChord.h"

#include "testing/SrchTestKit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Evnts = std::vector<CArticWrkEvnt*>;

// Copies the list so it can be compared by value. A null list and an empty one both give an empty
// vector, so tests that need to prove no list was created compare the pointer with nullptr
// instead.
Evnts Listed(const qv::PtrList<CArticWrkEvnt>* list)
{
    Evnts out;
    if (list)
        for (CArticWrkEvnt* e : *list) out.push_back(e);
    return out;
}

// Every test gets a new fixture and so new events whose lists start out absent. a, b and c share a
// start while d comes later, which keeps d out of what sounds at a's start.
class ChordSteps : public srchtest::SrchStepFixture {
protected:
    // Runs the set on note without emptying its array variables first (as Run does), so a
    // step that leaves an array can be seen doing so.
    static void RunKeepingArrays(CArticRulSet* set, CArticWrkEvnt* note)
    {
        // A failed ASSERT leaves only this helper; the calling test carries on with its own
        // checks.
        ASSERT_EQ(set->SetWrkEvnt(note), 0);
        // The set returns 0 even when single steps in it return 1, as in the absent-event test, so
        // step failures have to be checked through the variables and events.
        EXPECT_EQ(set->Search(), 0);
    }

    CArticWrkEvnt* a = Note(0, 60);
    CArticWrkEvnt* b = Note(0, 64);
    CArticWrkEvnt* c = Note(0, 67);
    CArticWrkEvnt* d = Note(480, 72);
    CArticWrkEvnt* cc = model.Cc(blk1, 600, 11, 90);
};

} // namespace

TEST(ChordBinding, TheChordAndHarmonyNamesRegisterTheirSignatures)
{
    // Short names for the argument kinds. In each row the first braces hold the inputs and the
    // second the outputs, matching the counts given to CArticSrchShape: CArticSrchGetChord has one
    // input and two outputs.
    constexpr int E = 2048, A = 17024, AO = 256, V = 8, EO = 8192;
    const std::vector<srchtest::SignatureRow> rows = {
        {"CArticSrchPutChord", {E, A}, {}},          {"CArticSrchPutHarmo", {E, A}, {}},
        {"CArticSrchPutChordAry", {A, A}, {}},       {"CArticSrchPutHarmoAryAry", {A, A}, {}},
        {"CArticSrchGetChord", {E}, {AO, V}},        {"CArticSrchGetHarmo", {E}, {AO, V}},
        {"CArticSrchPutChordFirst", {E, E}, {}},     {"CArticSrchPutChordFirstAry", {A, E}, {}},
        {"CArticSrchGetChordFirst", {E}, {EO}},
    };
    srchtest::ExpectSignatures(rows, {}, srchtest::BuildSteps::kYes);
}

TEST_F(ChordSteps, RegisteringAChordTwiceDoublesTheChordListsButNotTheHarmonyLists)
{
    CArticRulSet* set = Load({"#set:1", "#func1:CArticSrchGetArrayEvntAry( &_ary1, &_val1)",
                              "#func2:CArticSrchPutChordAry( _ary1, _ary1)", "#func3:CArticSrchPutHarmoAryAry( _ary1, _ary1)",
                              "#func4:CArticSrchPutChordFirstAry( _ary1, _thisEvnt)", "#prob:1"});
    SetSharedArray({a, b, c});
    Run(set, a);
    for (CArticWrkEvnt* e : {a, b, c}) {
        EXPECT_EQ(Listed(e->GetChordEvntList()), (Evnts{a, b, c}));
        EXPECT_EQ(Listed(e->GetHarmoEvntList()), (Evnts{a, b, c}));
        // a is both _thisEvnt and a member of _ary1, so it ends up as its own head.
        EXPECT_EQ(e->GetChordFirstEvnt(), a);
    }
    // Nothing empties the lists between the runs, so each chord list grows from 3 to 6 entries
    // while the harmony adds find their events already present.
    Run(set, a);
    for (CArticWrkEvnt* e : {a, b, c}) {
        EXPECT_EQ(Listed(e->GetChordEvntList()), (Evnts{a, b, c, a, b, c}));
        EXPECT_EQ(Listed(e->GetHarmoEvntList()), (Evnts{a, b, c}));
    }
    EXPECT_EQ(d->GetChordEvntList(), nullptr);
}

TEST_F(ChordSteps, OneNoteTakesAnArrayAndTheFirstArrayReceivesTheSecond)
{
    // _ary1 = the shared members {a, b, d, b}; _ary2 = those sounding at a's start {a, b, b}.
    CArticRulSet* set = Load({"#set:1", "#func1:CArticSrchGetArrayEvntAry( &_ary1, &_val1)",
                              "#func2:CArticSrchGetHarmoArrayEvntAry( _thisEvnt, &_ary2, &_val2)",
                              "#func3:CArticSrchPutChordAry( _ary2, _ary1)", "#func4:CArticSrchPutChord( _thisEvnt, _ary1)",
                              "#func5:CArticSrchPutHarmo( _thisEvnt, _ary1)", "#prob:1"});
    SetSharedArray({a, b, d, b});
    Run(set, a);
    EXPECT_EQ(Listed(b->GetChordEvntList()), (Evnts{a, b, d, b, a, b, d, b}));  // b stands twice in _ary2
    EXPECT_EQ(Listed(a->GetChordEvntList()), (Evnts{a, b, d, b, a, b, d, b}));  // from _ary2, then its own
    // Four adds, of a, b, d and b, leave three entries because the second b is already listed.
    EXPECT_EQ(Listed(a->GetHarmoEvntList()), (Evnts{a, b, d}));
    // d appears only in the array being handed out, so it receives nothing; swapping the two
    // arguments of func3 would give it a list.
    EXPECT_EQ(d->GetChordEvntList(), nullptr);
    EXPECT_EQ(b->GetHarmoEvntList(), nullptr);
}

TEST_F(ChordSteps, ReadingListsAndHeadsBack)
{
    // b goes in before a so that the expected {b, a} shows the order of registration, not the
    // order of the notes.
    a->AddChordEvnt(b);
    a->AddChordEvnt(a);
    a->AddHarmoEvnt(c);
    a->SetChordFirstEvnt(c);
    b->SetChordFirstEvnt(cc);  // not a note: reads as no head
    CArticRulSet* set = Load({"#set:1", "#func1:CArticSrchGetChord( _thisEvnt, &_ary1, &_val2)",
                              "#func2:CArticSrchGetHarmo( _thisEvnt, &_ary2, &_val3)",
                              "#func3:CArticSrchGetChordFirst( _thisEvnt, &_evnt1)", "#prob:1"});
    struct Case {
        CArticWrkEvnt* note;
        Evnts chord;
        double chordCount;
        Evnts harmo;
        double harmoCount;
        CArticWrkEvnt* head;
    };
    const Case cases[] = {
        {a, {b, a}, 2.0, {c}, 1.0, c},
        {b, {d}, 0.0, {d}, 0.0, nullptr},  // never registered: the arrays stay as they were
        {c, {d}, 0.0, {d}, 0.0, nullptr},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.note->GetPost1());
        // The set is reused across cases, so both arrays are reset to just d each time. Without
        // the clear, a's result {b, a} would still hold its second entry when b is run.
        for (int no : {1, 2}) {
            set->GetDataAry(no)->ClearRulDataEvntArray();
            set->GetDataAry(no)->SetDataEvnt(0, d);
        }
        // Bound to d beforehand, so a null head afterwards proves the step unbound the variable.
        set->GetDataEvnt(1)->SetEvnt(d, 1);
        RunKeepingArrays(set, k.note);
        EXPECT_EQ(Ary(set, 1), k.chord);
        EXPECT_EQ(Val(set, 2), k.chordCount);
        EXPECT_EQ(Ary(set, 2), k.harmo);
        EXPECT_EQ(Val(set, 3), k.harmoCount);
        EXPECT_EQ(Evnt(set, 1), k.head);
    }
    EXPECT_TRUE(Reports().empty());
}

TEST_F(ChordSteps, AnAbsentEventChangesNothingAndLeavesNoMark)
{
    // d is the last note of its block: _evnt1 (its next note) is absent.
    CArticRulSet* set = Load({"#set:1", "#evnt1:_thisEvnt.Next", "#func1:CArticSrchGetArrayEvntAry( &_ary1, &_val1)",
                              "#func2:CArticSrchPutChord( _evnt1, _ary1)", "#func3:CArticSrchPutHarmo( _evnt1, _ary1)",
                              "#func4:CArticSrchPutChordFirst( _thisEvnt, _evnt1)",
                              "#func5:CArticSrchPutChordFirst( _evnt1, _thisEvnt)",
                              "#func6:CArticSrchPutChordFirstAry( _ary1, _evnt1)",
                              "#func7:CArticSrchGetChord( _evnt1, &_ary2, &_val2)",
                              "#func8:CArticSrchGetChordFirst( _evnt1, &_evnt2)", "#prob:1"});
    // The array argument is valid, which leaves the absent event as the only reason for the steps
    // to do nothing.
    SetSharedArray({a, b});
    set->GetDataEvnt(2)->SetEvnt(a, 1);
    // -1 is no possible count, so the 0 expected below must have been written by the failing step.
    set->GetDataVal(2)->SetData(-1.0);
    set->GetDataAry(2)->SetDataEvnt(0, c);
    RunKeepingArrays(set, d);
    // a and b would show a wrong write by func6, d one by func4, which passes the absent event as
    // head.
    for (CArticWrkEvnt* e : {a, b, d}) {
        EXPECT_EQ(e->GetChordEvntList(), nullptr);
        EXPECT_EQ(e->GetHarmoEvntList(), nullptr);
        EXPECT_EQ(e->GetChordFirstEvnt(), nullptr);
    }
    EXPECT_EQ(Ary(set, 2), (Evnts{c}));
    EXPECT_EQ(Val(set, 2), 0.0);
    EXPECT_EQ(Evnt(set, 2), nullptr);
    EXPECT_EQ(Err(d, set), 0);
    EXPECT_TRUE(Reports().empty());
}

TEST_F(ChordSteps, AMemberThatDiesIsNoLongerReadBack)
{
    b->AddChordEvnt(a);
    b->AddChordEvnt(d);
    b->AddHarmoEvnt(d);
    b->SetChordFirstEvnt(d);
    // Remove only detaches d from its block, so the test deletes it itself. From there on d is a
    // dangling pointer and must not be used, which is why the set runs on b.
    ASSERT_EQ(blk1->Remove(d, nullptr), 1);
    delete d;
    CArticRulSet* set = Load({"#set:1", "#func1:CArticSrchGetChord( _thisEvnt, &_ary1, &_val1)",
                              "#func2:CArticSrchGetHarmo( _thisEvnt, &_ary2, &_val2)",
                              "#func3:CArticSrchGetChordFirst( _thisEvnt, &_evnt1)", "#prob:1"});
    Run(set, b);
    // b's chord list held a and d; only a is left, at index 0 with count 1.
    EXPECT_EQ(Ary(set, 1), (Evnts{a}));
    EXPECT_EQ(Val(set, 1), 1.0);
    // Run empties the arrays first, so this result fits a null harmony list as well as an empty
    // one.
    EXPECT_EQ(Ary(set, 2), Evnts{});
    EXPECT_EQ(Val(set, 2), 0.0);
    EXPECT_EQ(Evnt(set, 1), nullptr);
}
