// Sorting the shared event array: each step picks one of the container's stable sorts, keeps
// the notes at 0 .. n - 1 and writes n.
#include "search/CArticSrchSortArrayEvnt.h"

#include "search/CArticSrchUtil.h"
#include "testing/SrchTestKit.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using Evnts = std::vector<CArticWrkEvnt*>;

// Loads a one-step rule set per call, so each check sees a single sort act on a known array. The
// expected orders compare event pointers, not values.
class SortArraySteps : public srchtest::SrchStepFixture {
protected:
    // Runs "<call>" (whose output is &_val1, set to -1 before) on note a over the members;
    // what it wrote.
    double Sort(const std::string& call, const Evnts& members)
    {
        // Each call loads a set with a new number, 1, 2, 3 and so on, so sets loaded by one test
        // never share one.
        CArticRulSet* set =
            Load(std::vector<std::string>{"#set:" + std::to_string(++m_sets), "#func1:" + call, "#prob:1"});
        // A count is never negative, so a -1 read back means the step wrote nothing, while a 0
        // means it did write.
        set->GetDataVal(1)->SetData(-1.0);
        SetSharedArray(members);
        Run(set, a);
        return Val(set, 1);
    }

    // Every key orders these four differently: start, key, gate (end), string, event number.
    CArticWrkEvnt* a = FngNote(0, 60, 3, 500);    // end 500
    CArticWrkEvnt* b = FngNote(100, 64, 1, 100);  // end 200
    CArticWrkEvnt* c = Note(50, 60, 480, 100, blk2);  // end 530, no fingering
    CArticWrkEvnt* d = FngNote(30, 67, 2, 300, 100, blk2);  // end 330
    CArticWrkEvnt* cc = model.Cc(blk1, 400, 11, 90);  // stored, it leaves its member without an event
    // c stands before a, and both have key 60, so a stable sort must leave c first in either
    // direction.
    const Evnts members{b, d, c, a};

private:
    int m_sets = 0;
};

} // namespace

TEST(SortArrayBinding, TheSortNamesRegisterTheirSignaturesAndTheShapeBaseIsNotCallable)
{
    constexpr int N = 4117, V = 8;
    // Each row gives a step name, its input codes and its output codes. The note-information step
    // has two inputs because it puts one more in front of the type step's.
    const std::vector<srchtest::SignatureRow> rows = {
        {"CArticSrchSortArrayEvntFwdKey", {}, {V}},     {"CArticSrchSortArrayEvntRvsKey", {}, {V}},
        {"CArticSrchSortArrayEvntFwdTime", {}, {V}},    {"CArticSrchSortArrayEvntRvsTime", {}, {V}},
        {"CArticSrchSortArrayEvntType", {N}, {V}},      {"CArticSrchSortArrayEvntNoteInfoType", {N, N}, {V}},
    };
    srchtest::ExpectSignatures(rows, {"CArticSrchSortArrayEvnt"}, srchtest::BuildSteps::kYes);
}

TEST_F(SortArraySteps, EachTypeAndFixedSortOrdersByItsKeyAndDirection)
{
    struct Case {
        std::string call;
        Evnts order;
    };
    // Type 8 goes by end: b 200, d 330, a 500, c 530. In type 10 c has no fingering and comes
    // before b, d and a on strings 1, 2 and 3. 11.9 is cut to 11, strings descending.
    const Case cases[] = {
        {"CArticSrchSortArrayEvntType( 0, &_val1)", {c, a, b, d}},  // the two 60s keep their order
        {"CArticSrchSortArrayEvntType( 1, &_val1)", {d, b, c, a}},
        {"CArticSrchSortArrayEvntType( 2, &_val1)", {a, d, c, b}},
        {"CArticSrchSortArrayEvntType( 3, &_val1)", {b, c, d, a}},
        {"CArticSrchSortArrayEvntType( 4, &_val1)", {a, b, c, d}},
        {"CArticSrchSortArrayEvntType( 5, &_val1)", {d, c, b, a}},
        {"CArticSrchSortArrayEvntType( 6, &_val1)", {b, d, c, a}},
        {"CArticSrchSortArrayEvntType( 7, &_val1)", {a, c, d, b}},
        {"CArticSrchSortArrayEvntType( 8, &_val1)", {b, d, a, c}},
        {"CArticSrchSortArrayEvntType( 9, &_val1)", {c, a, d, b}},
        {"CArticSrchSortArrayEvntType( 10, &_val1)", {c, b, d, a}},
        {"CArticSrchSortArrayEvntType( 11.9, &_val1)", {a, d, b, c}},
        {"CArticSrchSortArrayEvntFwdKey( &_val1)", {c, a, b, d}},
        {"CArticSrchSortArrayEvntRvsKey( &_val1)", {d, b, c, a}},
        {"CArticSrchSortArrayEvntFwdTime( &_val1)", {a, d, c, b}},
        {"CArticSrchSortArrayEvntRvsTime( &_val1)", {b, c, d, a}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.call);
        // Sort puts members back in the array first, so no case starts from the order the one
        // before it left.
        EXPECT_EQ(Sort(k.call, members), 4.0);
        EXPECT_EQ(SharedArray(), k.order);
    }
    EXPECT_TRUE(Reports().empty());
}

TEST_F(SortArraySteps, HolesAndMembersWithoutEventsAreDroppedAndRepeatsKept)
{
    // Five slots come down to three: the null and the controller go, b (64) leads, and a (60)
    // stays twice.
    EXPECT_EQ(Sort("CArticSrchSortArrayEvntRvsKey( &_val1)", {a, nullptr, cc, b, a}), 3.0);
    EXPECT_EQ(SharedArray(), (Evnts{b, a, a}));
    // With no note to keep, 0 is the count of a completed sort, and a tail index of -1 marks the
    // array empty.
    EXPECT_EQ(Sort("CArticSrchSortArrayEvntType( 2, &_val1)", {nullptr, cc}), 0.0);
    EXPECT_EQ(rul.GetTailElmNoRulDataEvnt(), -1);
}

TEST_F(SortArraySteps, NoteInformationSlotsAndTheRefusedArguments)
{
    // The -5 checks that slot values compare as signed numbers. b and c tie at 7, and b precedes c
    // in members, so b comes first both ways.
    a->SetNoteInfo(1, -5);
    b->SetNoteInfo(1, 7);
    c->SetNoteInfo(1, 7);
    d->SetNoteInfo(1, 2);
    EXPECT_EQ(Sort("CArticSrchSortArrayEvntNoteInfoType( 1, 1, &_val1)", members), 4.0);
    EXPECT_EQ(SharedArray(), (Evnts{b, c, d, a}));
    EXPECT_EQ(Sort("CArticSrchSortArrayEvntNoteInfoType( 0, 1, &_val1)", members), 4.0);
    EXPECT_EQ(SharedArray(), (Evnts{a, d, b, c}));
    EXPECT_TRUE(Reports().empty());

    // A slot outside 0 to 9 or another direction writes 0 silently; a type outside the table is
    // reported. The array stays as it was.
    struct Case {
        const char* call;
        std::vector<std::string> reports;
    };
    // Slots 10 and -1 and types 12 and -1 lie one step outside their ranges. The report holds the
    // refused number as text.
    const Case refused[] = {
        {"CArticSrchSortArrayEvntNoteInfoType( 1, 10, &_val1)", {}},
        {"CArticSrchSortArrayEvntNoteInfoType( 2, 1, &_val1)", {}},
        {"CArticSrchSortArrayEvntNoteInfoType( 0, -1, &_val1)", {}},
        {"CArticSrchSortArrayEvntType( 12, &_val1)", {"12"}},
        {"CArticSrchSortArrayEvntType( -1, &_val1)", {"-1"}},
    };
    for (const Case& k : refused) {
        SCOPED_TRACE(k.call);
        ClearReports();
        EXPECT_EQ(Sort(k.call, members), 0.0);
        EXPECT_EQ(SharedArray(), members);
        EXPECT_EQ(Reports(), k.reports);
    }
}

TEST_F(SortArraySteps, WithoutAContainerTheStepsWriteZeroAndOnlyTheFixedSortsPassWithoutASet)
{
    // The set exists but has no container, so both steps go through SortAndWrite's failing branch.
    CArticRulSet set(nullptr, &model.Wrk());
    int dup = 0;
    ASSERT_EQ(set.Load(rultest::Lines({"#set:1", "#func1:CArticSrchSortArrayEvntFwdKey( &_val1)",
                                       "#func2:CArticSrchSortArrayEvntType( 0, &_val2)", "#prob:1"}),
                       &dup),
              0);
    set.GetDataVal(1)->SetData(-1.0);
    set.GetDataVal(2)->SetData(-1.0);
    Run(&set, a);
    EXPECT_EQ(Val(&set, 1), 0.0);
    // The first step fails with status 1 here, as it has a set; the 0 in _val2 shows that the run
    // went on to the second.
    EXPECT_EQ(Val(&set, 2), 0.0);

    struct Case {
        const char* name;
        int status;
    };
    // With no set either, SortFixed turns the failure into 0, while the two steps with inputs
    // return SortAndWrite's 1 as it is.
    const Case cases[] = {
        {"CArticSrchSortArrayEvntFwdKey", 0},       {"CArticSrchSortArrayEvntRvsKey", 0},
        {"CArticSrchSortArrayEvntFwdTime", 0},      {"CArticSrchSortArrayEvntRvsTime", 0},
        {"CArticSrchSortArrayEvntType", 1},         {"CArticSrchSortArrayEvntNoteInfoType", 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        std::vector<std::unique_ptr<CArticRulElm>> owned;
        CArticSrchUtil::ElmPtrList elms;
        // Three blank elements cover the longest line, (direction, slot, &count). owned deletes
        // them and is declared before step, so they outlive it.
        for (int i = 0; i < 3; ++i) {
            owned.push_back(std::make_unique<CArticRulElm>());
            elms.AddTail(owned.back().get());
        }
        std::unique_ptr<CArticSrchEvnt> step;
        ASSERT_EQ(CArticSrchUtil::MakeEvnt(nullptr, k.name, 1, &elms, &step), 0);
        EXPECT_EQ(step->Search(), k.status);
    }
}

namespace {

// The sort, evaluation, chord and thinning steps in one set, over a chord and a later note.
class ArrayJudgingScript : public srchtest::SrchStepFixture {
protected:
    CArticWrkEvnt* a = Note(0, 60);
    CArticWrkEvnt* b = Note(0, 64);
    CArticWrkEvnt* c = Note(0, 67);
    CArticWrkEvnt* d = Note(480, 72);
};

} // namespace

TEST_F(ArrayJudgingScript, ACopiedSetRunsWithTheSameResults)
{
    const std::vector<std::string> lines = {
        "#set:1",
        "#func1:CArticSrchSortArrayEvntRvsKey( &_val1)",
        "#func2:CArticSrchSortArrayEvntFwdKey( &_val2)",
        "#func3:CArticSrchSortArrayEvntRvsTime( &_val3)",
        "#func4:CArticSrchSortArrayEvntFwdTime( &_val4)",
        "#func5:CArticSrchSortArrayEvntNoteInfoType( 1, 2, &_val5)",
        "#func6:CArticSrchSortArrayEvntType( 1, &_val6)",
        "#func7:CArticSrchEvaArrayEvntArp( 0, &_val7)",
        "#func8:CArticSrchEvaArrayEvntRng( 0, &_val8)",
        "#func9:CArticSrchEvaArrayEvntType( 2, 13, &_val9)",
        "#func10:CArticSrchGetArrayEvntAry( &_ary1, &_val10)",
        "#func11:CArticSrchPutChordAry( _ary1, _ary1)",
        "#func12:CArticSrchPutHarmoAryAry( _ary1, _ary1)",
        "#func13:CArticSrchPutChord( _thisEvnt, _ary1)",
        "#func14:CArticSrchPutHarmo( _thisEvnt, _ary1)",
        "#func15:CArticSrchPutChordFirstAry( _ary1, _thisEvnt)",
        "#func16:CArticSrchPutChordFirst( _thisEvnt, _thisEvnt)",
        "#func17:CArticSrchGetChord( _thisEvnt, &_ary2, &_val11)",
        "#func18:CArticSrchGetHarmo( _thisEvnt, &_ary3, &_val12)",
        "#func19:CArticSrchGetChordFirst( _thisEvnt, &_evnt1)",
        "#func20:CArticSrchRmvArrayEvntChord( 0, 10, &_val13)",
        "#prob:1",
    };
    CArticRulSet* src = Load(lines);
    // All 20 #func lines must have become steps, or the results below would cover fewer.
    ASSERT_EQ(src->GetSrchEvntList()->GetCount(), 20);
    struct Outputs {
        std::vector<double> vals;
        std::vector<Evnts> arys;
        CArticWrkEvnt* head;
        Evnts shared;
        bool operator==(const Outputs&) const = default;
    };
    const auto runOn = [&](CArticRulSet* set) {
        // The chord steps store their findings on the notes, which both runs share; without
        // clearing, the second run would start from the first one's.
        for (CArticWrkEvnt* n : {a, b, c, d}) n->ClearChordInfo();
        SetSharedArray({d, c, a, b});
        Run(set, a);
        Outputs out;
        for (int i = 1; i <= 13; ++i) out.vals.push_back(Val(set, i));
        for (int i = 1; i <= 3; ++i) out.arys.push_back(Ary(set, i));
        out.head = Evnt(set, 1);
        out.shared = SharedArray();
        return out;
    };
    const Outputs before = runOn(src);
    // The six sorts each count 4 notes. The last value is the 2 notes that the chord removal
    // leaves, which are d and c in the shared array.
    EXPECT_EQ(before.vals, (std::vector<double>{4, 4, 4, 4, 4, 4, 0, 72, 1, 4, 8, 4, 2}));
    EXPECT_EQ(before.arys[0], (Evnts{d, c, b, a}));
    EXPECT_EQ(before.arys[2], (Evnts{d, c, b, a}));
    EXPECT_EQ(before.head, a);
    EXPECT_EQ(before.shared, (Evnts{d, c}));

    CArticRulSet copy(&rul, &model.Wrk());
    copy = *src;
    // The source set leaves the container before the copy runs, so src is not used from here on
    // and the copy must work from its own steps and variables.
    rul.RemoveRulSetNo(1);
    EXPECT_EQ(runOn(&copy), before);
    EXPECT_TRUE(Reports().empty());
}

TEST_F(ArrayJudgingScript, ExtremeNumbersInEveryNumericPositionStayDefined)
{
    int setNo = 0;
    for (const char* value : srchtest::kExtremeNumbers) {
        SCOPED_TRACE(value);
        // The value sits in _val9, and every numeric input reads it from there, apart from the two
        // fixed zeros.
        CArticRulSet* set = Load({"#set:" + std::to_string(++setNo), std::string("#val9:") + value,
                                  "#func1:CArticSrchSortArrayEvntType( _val9, &_val1)",
                                  "#func2:CArticSrchSortArrayEvntNoteInfoType( _val9, _val9, &_val2)",
                                  "#func3:CArticSrchEvaArrayEvntArp( _val9, &_val3)",
                                  "#func4:CArticSrchEvaArrayEvntRng( _val9, &_val4)",
                                  "#func5:CArticSrchEvaArrayEvntType( _val9, _val9, &_val5)",
                                  "#func6:CArticSrchEvaArrayEvntType( 0, _val9, &_val6)",
                                  "#func7:CArticSrchRmvArrayEvntChord( _val9, _val9, &_val7)",
                                  "#func8:CArticSrchRmvArrayEvntChord( 0, _val9, &_val8)", "#prob:1"});
        SetSharedArray({a, b, c, d, a, b, c, d});
        Run(set, a);
        // Sorting and removing can only shorten the array of 8. The counts depend on the value
        // tried, so just this bound is checked.
        EXPECT_LE(SharedArray().size(), 8u);
    }
}
