// Reading the shared event array and combining array variables, run from "#func" lines, and
// the signatures of the shared-array steps.
#include "search/CArticSrchGetArrayEvnt.h"

#include "rules/CArticRulSub.h"
#include "testing/SrchTestKit.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using ArraySteps = srchtest::SrchStepFixture;
using Evs = std::vector<CArticWrkEvnt*>;

// The status of step no of the set, run again on the set's current note.
int Status(CArticRulSet* set, int no)
{
    // Steps are looked up by the number in their "#func" line, not by their position in the set.
    // The -1 for a missing step differs from both 0 and 1, the results a step here gives.
    CArticSrchEvnt* step = set->GetSrchEvnt(no);
    EXPECT_NE(step, nullptr);
    return step ? step->Search() : -1;
}

// Fills _ary<no> of the set with evnts at 0, 1, ... (a null leaves a hole).
void FillAry(CArticRulSet* set, int no, const Evs& evnts)
{
    // A failed ASSERT leaves only this helper, so the calling test would go on with the array
    // unfilled.
    CArticRulDataAry* ary = set->GetDataAry(no);
    ASSERT_NE(ary, nullptr);
    ary->ClearRulDataEvntArray();
    // The index counts nulls too, so {nullptr, b} puts b at 1 and leaves 0 empty.
    for (std::size_t i = 0; i < evnts.size(); ++i)
        if (evnts[i]) ary->SetDataEvnt(static_cast<std::uint32_t>(i), evnts[i]);
}

} // namespace

// Compares the registered signatures of the shared-array steps with a table and names the one
// class that must not be available as a step.
TEST(SharedArrayBinding, TheNamesRegisterTheirSignaturesAndTheShapeBaseIsRefused)
{
    constexpr int N = 4117, E = 2048, EO = 8192, V = 8, A = 17024, AO = 256;
    // A row gives the name, the codes of the inputs and the codes of the outputs, in argument
    // order. CArticSrchGetArrayEvnt has one N and one EO, which matches the 1, 1 of its shape
    // base; an empty list means that the step takes or gives nothing.
    const std::vector<srchtest::SignatureRow> rows = {
        {"CArticSrchAddArrayEvntNoteInfo", {N, N}, {}},
        {"CArticSrchCmpAry", {A, A}, {V}},
        {"CArticSrchGetArrayEvnt", {N}, {EO}},
        {"CArticSrchGetArrayEvntAry", {}, {AO, V}},
        {"CArticSrchGetArrayEvntType", {N, N}, {EO}},
        {"CArticSrchGetDupArrayEvnt", {}, {AO, V}},
        {"CArticSrchGetDupAry", {A, A}, {AO, V}},
        {"CArticSrchGetExvAry", {A, A}, {AO, V}},
        {"CArticSrchGetHarmoArrayEvntAry", {E}, {AO, V}},
        {"CArticSrchProcArea", {}, {V, V}},
        {"CArticSrchPutArrayEvnt", {N, E}, {}},
        {"CArticSrchPutArrayEvntArea", {N, N}, {V}},
        {"CArticSrchPutArrayEvntAreaEvnt", {E, E}, {V}},
        {"CArticSrchPutArrayEvntAreaWrk", {N, N}, {V}},
        {"CArticSrchPutArrayEvntAreaWrkByEvnt", {E, N, N, N}, {V}},
        {"CArticSrchPutArrayEvntAry", {A}, {V}},
        {"CArticSrchPutArrayEvntChord", {E, N}, {V}},
        {"CArticSrchPutArrayEvntChord2", {E, N, N, N}, {V}},
        {"CArticSrchPutArrayEvntChord3", {E, N, N, N}, {V}},
        {"CArticSrchPutArrayEvntHarmo", {E, N}, {V}},
        {"CArticSrchPutArrayEvntMeas", {E}, {V}},
        {"CArticSrchPutArrayEvntMeasWrk", {E}, {V}},
        {"CArticSrchPutArrayEvntNumNext", {E, N}, {V}},
        {"CArticSrchPutArrayEvntNumPre", {E, N}, {V}},
        {"CArticSrchPutArrayEvntNumWrkNext", {E, N}, {V}},
        {"CArticSrchPutArrayEvntNumWrkPre", {E, N}, {V}},
        {"CArticSrchPutArrayEvntType", {N, N, E}, {}},
        {"CArticSrchSelAry", {N, A, A}, {AO}},
    };
    // CArticSrchGetArrayEvnt is a base for other families as well, yet it stands among the rows
    // because it is callable; CArticSrchAddArrayEvnt is the one that is refused.
    srchtest::ExpectSignatures(rows, {"CArticSrchAddArrayEvnt"}, srchtest::BuildSteps::kYes);
}

TEST_F(ArraySteps, GetArrayEvntReadsASlotByTheTruncatedIndex)
{
    CArticWrkEvnt* a = Note(0, 60);
    CArticWrkEvnt* b = Note(480, 62);
    CArticWrkEvnt* c = Note(960, 64);
    // Step 2 must read slot 1 for 1.9, and step 4 must not read slot 0 for -0.5. Step 5 asks for a
    // slot far beyond the array with an index that fits 32 bits only when unsigned.
    CArticRulSet* set = Load({"#set:1", "#val9:3000000000", "#func1:CArticSrchGetArrayEvnt( 0, &_evnt1)",
                              "#func2:CArticSrchGetArrayEvnt( 1.9, &_evnt2)",
                              "#func3:CArticSrchGetArrayEvnt( 2, &_evnt3)",
                              "#func4:CArticSrchGetArrayEvnt( -0.5, &_evnt4)",
                              "#func5:CArticSrchGetArrayEvnt( _val9, &_evnt5)", "#prob:1"});
    struct Case {
        const char* name;
        std::vector<CArticWrkEvnt*> slots;
        std::vector<CArticWrkEvnt*> expected;  // _evnt1 to _evnt3
    };
    const Case cases[] = {
        {"empty", {}, {nullptr, nullptr, nullptr}},
        {"full", {a, b, c}, {a, b, c}},
        {"hole at 1", {a, nullptr, c}, {a, nullptr, c}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // The set is loaded once and the shared array changes between runs, so the steps have to
        // look at the array anew each time.
        SetSharedArray(k.slots);
        Run(set, a);
        EXPECT_EQ(Evnt(set, 1), k.expected[0]);
        EXPECT_EQ(Evnt(set, 2), k.expected[1]);
        EXPECT_EQ(Evnt(set, 3), k.expected[2]);
        EXPECT_EQ(Evnt(set, 4), nullptr);
        // Slot 3000000000 lies outside the array, which counts as finding no note and not as a
        // failure, as the status 0 below shows.
        EXPECT_EQ(Evnt(set, 5), nullptr);
        EXPECT_EQ(Status(set, 1), 0);  // no note at the index is no failure
        EXPECT_EQ(Status(set, 2), 0);
        EXPECT_EQ(Status(set, 4), 1);  // a negative index fails, without a report
        EXPECT_EQ(Status(set, 5), 0);
    }
    EXPECT_TRUE(Reports().empty());
    // The negative index of step 4 leaves no mark on the note either.
    EXPECT_EQ(Err(a, set), 0);
}

// Checks two ways to fail, a negative index and a missing container; in both the output exists and
// must end up without an event.
TEST_F(ArraySteps, GetArrayEvntUnbindsItsOutputWhenItFails)
{
    CArticWrkEvnt* a = Note(0, 60);
    CArticWrkEvnt* b = Note(480, 61);
    SetSharedArray({a});
    // The index comes from the current note: key 61 gives 0 and key 60 gives -1, so one set can
    // first succeed and then fail.
    CArticRulSet* set = Load({"#set:1", "#val7:_thisEvnt.Key - 61", "#func1:CArticSrchGetArrayEvnt( _val7, &_evnt1)",
                              "#prob:1"});
    // The run on b comes first and binds _evnt1, so the null after the run on a follows a
    // successful search by the same step.
    Run(set, b);
    EXPECT_EQ(Evnt(set, 1), a);
    Run(set, a);  // index -1
    EXPECT_EQ(Evnt(set, 1), nullptr);
    EXPECT_EQ(Status(set, 1), 1);
    EXPECT_TRUE(Reports().empty());

    CArticRulSet* noContainer = Load({"#set:2", "#func1:CArticSrchGetArrayEvnt( 0, &_evnt1)", "#prob:1"});
    // Without its container the step cannot reach the shared array, although slot 0 still holds a
    // note there.
    noContainer->SetRul(nullptr);
    Run(noContainer, a);
    EXPECT_EQ(Evnt(noContainer, 1), nullptr);
    EXPECT_EQ(Status(noContainer, 1), 1);
}

TEST_F(ArraySteps, GetArrayEvntTypeFindsTheFirstOrLastMatchingMember)
{
    CArticWrkEvnt* a = FngNote(0, 60, 2);
    CArticWrkEvnt* b = FngNote(480, 62, 3);
    CArticWrkEvnt* c = Note(480, 60);  // no fingering
    CArticWrkEvnt* d = FngNote(960, 64, 2);
    // The order makes the two directions differ: key 60 is held by a and c, time 480 by b and c,
    // and Gen 2 by a and d.
    SetSharedArray({a, b, nullptr, c, d});
    struct Case {
        const char* args;
        CArticWrkEvnt* expected;
        int status;
    };
    // 316 is 256 + 60 and so searches for key 60; 4294967776 is 2^32 + 480 and searches from time
    // 480, as does 480.7. Type 1.9 truncates to 1. Key 61 finds nothing and still succeeds, while
    // types 6 and -1 fail.
    const Case cases[] = {
        {"0, 60", a, 0},     {"1, 60", c, 0},     {"1, 316", c, 0},  // the key's low byte
        {"0, 61", nullptr, 0}, {"2, 480.7", b, 0}, {"3, 480", c, 0},
        {"2, 4294967776", b, 0},  // the start's low 32 bits
        {"4, 2", a, 0},      {"5, 2", d, 0},      {"5, 0", nullptr, 0},  // notes without fingering never match
        {"1.9, 62", b, 0},   {"6, 60", nullptr, 1}, {"-1, 60", nullptr, 1},
    };
    int setNo = 0;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.args);
        const std::string no = "#set:" + std::to_string(++setNo);
        const std::string step = std::string("#func1:CArticSrchGetArrayEvntType( ") + k.args + ", &_evnt1)";
        CArticRulSet* set = Load({no, step, "#prob:1"});
        Run(set, a);
        EXPECT_EQ(Evnt(set, 1), k.expected);
        EXPECT_EQ(Status(set, 1), k.status);
    }
    // An unknown type fails silently, so even the last two cases leave no report.
    EXPECT_TRUE(Reports().empty());

    // A negative value, by contrast, is refused when it is read, and its text is reported.
    CArticRulSet* negative = Load({"#set:99", "#func1:CArticSrchGetArrayEvntType( 0, -60, &_evnt1)", "#prob:1"});
    Run(negative, a);
    EXPECT_EQ(Evnt(negative, 1), nullptr);
    EXPECT_EQ(Reports(), std::vector<std::string>{"-60"});
}

TEST_F(ArraySteps, AddArrayEvntNoteInfoNumbersTheMembersAsARunningTotal)
{
    CArticWrkEvnt* a = Note(0, 60);
    CArticWrkEvnt* b = Note(480, 62);
    CArticWrkEvnt* c = Note(960, 64);
    // With amount 1 and old values of 0, the running total simply numbers the members 1, 2, 3; the
    // hole takes no number.
    CArticRulSet* set = Load({"#set:1", "#func1:CArticSrchAddArrayEvntNoteInfo( 3, 1)", "#prob:1"});
    SetSharedArray({a, nullptr, b, c});
    Run(set, a);
    EXPECT_EQ(a->GetNoteInfo(3), 1);
    EXPECT_EQ(b->GetNoteInfo(3), 2);
    EXPECT_EQ(c->GetNoteInfo(3), 3);

    // The total runs over the amount and the old values; 32 bits wrap.
    a->SetNoteInfo(9, 5);
    b->SetNoteInfo(9, 0);
    c->SetNoteInfo(9, 2147483647);
    // Slot 9.9 truncates to 9. The first total is 10 + 5 = 15, the second 15 + 10 + 0 = 25.
    CArticRulSet* last = Load({"#set:2", "#func1:CArticSrchAddArrayEvntNoteInfo( 9.9, 10)", "#prob:1"});
    Run(last, a);
    EXPECT_EQ(a->GetNoteInfo(9), 15);
    EXPECT_EQ(b->GetNoteInfo(9), 25);
    EXPECT_EQ(c->GetNoteInfo(9), -2147483614);  // 25 + 10 + 2147483647, wrapped
    EXPECT_TRUE(Reports().empty());

    // 10 is the first slot past the end, and -0.5 is below the range before truncation. Both must
    // be refused without touching any note.
    for (const char* slot : {"10", "-0.5"}) {
        SCOPED_TRACE(slot);
        // Each pass compares the full list of reports, so those of the pass before have to go.
        ClearReports();
        const std::string step = std::string("#func1:CArticSrchAddArrayEvntNoteInfo( ") + slot + ", 1)";
        CArticRulSet* bad = Load({"#set:3", step, "#prob:1"});
        Run(bad, a);
        EXPECT_EQ(a->GetNoteInfo(3), 1);
        // The report for -0.5 reads "0", not the number as it was written in the line.
        EXPECT_EQ(Reports(), std::vector<std::string>{slot[0] == '1' ? "10" : "0"});
        // Both passes load a set with number 3, so the first one is removed before the next is
        // loaded.
        rul.RemoveRulSetNo(3);
    }
}

TEST_F(ArraySteps, GetArrayEvntAryCopiesTheMembersWithoutHoles)
{
    CArticWrkEvnt* a = Note(0, 60);
    CArticWrkEvnt* c = Note(960, 64);
    CArticRulSet* set = Load({"#set:1", "#func1:CArticSrchGetArrayEvntAry( &_ary1, &_val1)",
                              "#func2:CArticSrchGetDupArrayEvnt( &_ary2, &_val2)", "#prob:1"});
    // Nothing has been put into the shared array yet: both steps give an empty array and a count
    // of 0.
    Run(set, a);
    EXPECT_EQ(Ary(set, 1), Evs{});
    EXPECT_EQ(Val(set, 1), 0.0);
    EXPECT_EQ(Val(set, 2), 0.0);

    SetSharedArray({a, nullptr, c});
    // Only the current note is set here, without a full run, so that a single step can be run on
    // an array filled by hand.
    set->SetWrkEvnt(a);
    // Four old entries against two members: if the output were not cleared, c would remain at 2
    // and 3.
    FillAry(set, 1, {c, c, c, c});  // emptied first
    EXPECT_EQ(Status(set, 1), 0);
    EXPECT_EQ(Ary(set, 1), (Evs{a, c}));
    EXPECT_EQ(Val(set, 1), 2.0);
    EXPECT_EQ(Ary(set, 2), Evs{});
}

TEST_F(ArraySteps, GetDupArrayEvntListsRepeatedMembersOnceInFirstOrder)
{
    CArticWrkEvnt* a = Note(0, 60);
    CArticWrkEvnt* b = Note(480, 62);
    CArticWrkEvnt* c = Note(960, 64);
    // a occurs three times, b twice and c once, so only a and b are listed. Their order follows
    // the first occurrence, not the place where the repeat turns up.
    SetSharedArray({a, b, a, nullptr, c, b, a});
    CArticRulSet* set = Load({"#set:1", "#func1:CArticSrchGetDupArrayEvnt( &_ary1, &_val1)", "#prob:1"});
    Run(set, c);
    EXPECT_EQ(Ary(set, 1), (Evs{a, b}));
    EXPECT_EQ(Val(set, 1), 2.0);
}

// The range belongs to the container and not to the note: the same note gives different values
// once the range is taken away.
TEST_F(ArraySteps, ProcAreaGivesTheContainersTimeRange)
{
    CArticWrkEvnt* a = Note(0, 60);
    CArticRulSet* set = Load({"#set:1", "#func1:CArticSrchProcArea( &_val1, &_val2)", "#prob:1"});
    srchtest::SrchTimeRange range(960, 7680);
    rul.SetTimeInfo(&range);
    Run(set, a);
    EXPECT_EQ(Val(set, 1), 960.0);
    EXPECT_EQ(Val(set, 2), 7680.0);
    EXPECT_EQ(Status(set, 1), 0);

    // Without a range the step fails and must write 0.0 to both variables. This also takes the
    // local range out of the container before it goes out of scope.
    rul.SetTimeInfo(nullptr);
    Run(set, a);
    EXPECT_EQ(Val(set, 1), 0.0);
    EXPECT_EQ(Val(set, 2), 0.0);
    EXPECT_EQ(Status(set, 1), 1);
    EXPECT_TRUE(Reports().empty());
}

TEST_F(ArraySteps, GetHarmoArrayEvntAryTakesTheMembersSoundingAtTheNotesStart)
{
    CArticWrkEvnt* before = Note(0, 50, 480);     // ends exactly at 480
    CArticWrkEvnt* spanning = Note(240, 52, 480);  // 240-720
    CArticWrkEvnt* at = Note(480, 60, 240);        // starts exactly at 480
    CArticWrkEvnt* later = Note(481, 62, 240);
    CArticWrkEvnt* empty = Note(400, 64, 0);
    // Only spanning and at pass: 480 - 240 = 240 is less than 480, and at starts at the very
    // moment asked for. before has 480 - 0 = 480, which is not less than its length; later starts
    // after 480; empty has no length.
    SetSharedArray({before, spanning, nullptr, at, later, empty});
    CArticRulSet* set =
        Load({"#set:1", "#func1:CArticSrchGetHarmoArrayEvntAry( _thisEvnt, &_ary1, &_val1)", "#prob:1"});
    Run(set, at);
    // The note asked about is listed as well, because it is itself a member of the shared array.
    EXPECT_EQ(Ary(set, 1), (Evs{spanning, at}));
    EXPECT_EQ(Val(set, 1), 2.0);
    EXPECT_TRUE(Reports().empty());
}

TEST_F(ArraySteps, SetOperationsOnArrayVariables)
{
    CArticWrkEvnt* a = Note(0, 60);
    CArticWrkEvnt* b = Note(480, 62);
    CArticWrkEvnt* c = Note(960, 64);
    // Steps 11 and 12 name _ary1 and _ary2 as outputs but are not run below; the arrays are filled
    // by hand, and only steps 1 to 3 are executed.
    CArticRulSet* set = Load({"#set:1", "#func11:CArticSrchGetArrayEvntAry( &_ary1, &_val11)",
                              "#func12:CArticSrchGetArrayEvntAry( &_ary2, &_val12)",
                              "#func1:CArticSrchCmpAry( _ary1, _ary2, &_val1)",
                              "#func2:CArticSrchGetDupAry( _ary1, _ary2, &_ary3, &_val2)",
                              "#func3:CArticSrchGetExvAry( _ary1, _ary2, &_ary4, &_val3)", "#prob:1"});
    struct Case {
        const char* name;
        Evs a, b;
        double equal;
        Evs dup, exv;
    };
    // For A = a, b, a and B = b the intersection lists b once, while the difference keeps both a.
    // Comparing ignores order and repeats, yet two empty arrays give 0.0.
    const Case cases[] = {
        {"same events, repeats and order aside", {a, b, a}, {b, a}, 1.0, {a, b}, {}},
        {"B a part of A", {a, b, a}, {b}, 0.0, {b}, {a, a}},
        {"one shared", {a, b, a}, {a, c}, 0.0, {a}, {b}},
        {"holes are skipped", {a, nullptr, b}, {b, a}, 1.0, {a, b}, {}},
        {"both empty", {}, {}, 0.0, {}, {}},
    };
    set->SetWrkEvnt(a);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        FillAry(set, 1, k.a);
        FillAry(set, 2, k.b);
        // The steps are called one by one, since a whole run would also execute steps 11 and 12,
        // which overwrite the inputs.
        for (int step = 1; step <= 3; ++step) EXPECT_EQ(Status(set, step), 0);
        EXPECT_EQ(Val(set, 1), k.equal);
        EXPECT_EQ(Ary(set, 3), k.dup);
        EXPECT_EQ(Val(set, 2), static_cast<double>(k.dup.size()));
        EXPECT_EQ(Ary(set, 4), k.exv);
        EXPECT_EQ(Val(set, 3), static_cast<double>(k.exv.size()));
    }

    // An output that is also an input is emptied first and reads as empty.
    CArticRulSet* self = Load({"#set:2", "#func11:CArticSrchGetArrayEvntAry( &_ary1, &_val11)",
                               "#func1:CArticSrchGetExvAry( _ary1, _ary2, &_ary2, &_val1)",
                               "#func2:CArticSrchGetDupAry( _ary3, _ary1, &_ary3, &_val2)", "#prob:1"});
    self->SetWrkEvnt(a);
    FillAry(self, 1, {a, b});
    FillAry(self, 2, {a});
    EXPECT_EQ(Status(self, 1), 0);
    // _ary2 is both B and the output. Once it is emptied nothing is excluded, so all of A is kept,
    // even a, which B held before.
    EXPECT_EQ(Ary(self, 2), (Evs{a, b}));
    EXPECT_EQ(Val(self, 1), 2.0);
    FillAry(self, 3, {a});
    EXPECT_EQ(Status(self, 2), 0);
    // Here the output is A itself, so the intersection starts from an empty array and stays empty
    // although _ary1 holds a.
    EXPECT_EQ(Ary(self, 3), Evs{});
    EXPECT_EQ(Val(self, 2), 0.0);
    EXPECT_TRUE(Reports().empty());
}

TEST_F(ArraySteps, SelAryCopiesBForANonZeroSwitch)
{
    CArticWrkEvnt* a = Note(0, 60);
    CArticWrkEvnt* b = Note(480, 62);
    CArticRulSet* set = Load({"#set:1", "#val1:0", "#func11:CArticSrchGetArrayEvntAry( &_ary1, &_val11)",
                              "#func12:CArticSrchGetArrayEvntAry( &_ary2, &_val12)",
                              "#func1:CArticSrchSelAry( _val1, _ary1, _ary2, &_ary3)", "#prob:1"});
    set->SetWrkEvnt(a);
    FillAry(set, 1, {a});
    // The hole at 0 shows whether the copy keeps the indexes: b must arrive at 1, not at 0.
    FillAry(set, 2, {nullptr, b});
    // 0.4 selects B because the switch is compared with 0.0 without truncation. 0.0 comes last, so
    // the copy of A has to replace a B copied earlier, including its entry at index 1.
    for (const double sw : {0.4, -1.0, 0.0}) {
        SCOPED_TRACE(sw);
        // The variable is set directly because Status runs only the one step and does not evaluate
        // the "#val1" line.
        set->GetDataVal(1)->SetData(sw);
        EXPECT_EQ(Status(set, 1), 0);
        EXPECT_EQ(Ary(set, 3), sw != 0.0 ? (Evs{nullptr, b}) : Evs{a});  // the same indexes
    }
    EXPECT_TRUE(Reports().empty());
}

// "&_ary2" may name the filled B: a subroutine's arrays keep their contents between calls, and a
// copy onto itself once emptied the array.
TEST_F(ArraySteps, SelAryInASubroutineKeepsAnArrayCopiedOntoItself)
{
    CArticWrkEvnt* a = Note(0, 60);
    CArticWrkEvnt* b = Note(480, 62);
    CArticWrkEvnt* c = Note(960, 64);
    auto sub = std::make_unique<CArticRulSub>(&rul, &model.Wrk());
    // The subroutine fills _ary1 from the shared array and then copies _ary1 or _ary2 into _ary2,
    // depending on its input.
    ASSERT_EQ(sub->Load(rultest::Lines({"#sub:20", "#in1:_val1", "#func1:CArticSrchGetArrayEvntAry( &_ary1, &_val2)",
                                        "#func2:CArticSrchSelAry( _val1, _ary1, _ary2, &_ary2)", "#out1:_val2"})),
              0);
    // Ownership moves to the container on the next line, so a plain pointer is kept for looking at
    // the arrays later.
    CArticRulSub* raw = sub.get();
    rul.AddSubTail(std::move(sub));
    // The first set passes 0 and so copies _ary1 into _ary2; the second passes 1 and so copies
    // _ary2 onto itself.
    CArticRulSet* first = Load({"#set:1", "#sub20( 0, &_val1)", "#prob:1"});
    CArticRulSet* second = Load({"#set:2", "#sub20( 1, &_val1)", "#prob:1"});
    SetSharedArray({a, b});
    Run(first, a);
    EXPECT_EQ(Ary(raw, 2), (Evs{a, b}));
    // The shared array changes between the two calls, so a wrong copy from _ary1 would show c in
    // _ary2.
    SetSharedArray({c});
    Run(second, a);
    // c in _ary1 proves that the second call really ran, so the unchanged _ary2 is the result of
    // the self-copy and not of a skipped subroutine.
    EXPECT_EQ(Ary(raw, 1), Evs{c});
    EXPECT_EQ(Ary(raw, 2), (Evs{a, b}));
    EXPECT_TRUE(Reports().empty());
}
