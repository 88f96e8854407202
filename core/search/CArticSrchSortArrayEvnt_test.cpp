// Sorting the shared event array: each step picks one of the container's stable sorts, keeps
// the notes at 0 .. n - 1 and writes n.
#include "search/CArticSrchSortArrayEvnt.h"

#include "search/CArticSrchUtil.h"
#include "search/SrchTestKit.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using Evnts = std::vector<CArticWrkEvnt*>;

class SortArraySteps : public srchtest::SrchStepFixture {
protected:
    // Runs "<call>" (whose output is &_val1, set to -1 before) on note a over the members;
    // what it wrote.
    double Sort(const std::string& call, const Evnts& members)
    {
        CArticRulSet* set =
            Load(std::vector<std::string>{"#set:" + std::to_string(++m_sets), "#func1:" + call, "#prob:1"});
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
    const Evnts members{b, d, c, a};

private:
    int m_sets = 0;
};

} // namespace

TEST(SortArrayBinding, TheSortNamesRegisterTheirSignaturesAndTheShapeBaseIsNotCallable)
{
    constexpr int N = 4117, V = 8;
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
        EXPECT_EQ(Sort(k.call, members), 4.0);
        EXPECT_EQ(SharedArray(), k.order);
    }
    EXPECT_TRUE(Reports().empty());
}

TEST_F(SortArraySteps, HolesAndMembersWithoutEventsAreDroppedAndRepeatsKept)
{
    EXPECT_EQ(Sort("CArticSrchSortArrayEvntRvsKey( &_val1)", {a, nullptr, cc, b, a}), 3.0);
    EXPECT_EQ(SharedArray(), (Evnts{b, a, a}));
    EXPECT_EQ(Sort("CArticSrchSortArrayEvntType( 2, &_val1)", {nullptr, cc}), 0.0);
    EXPECT_EQ(rul.GetTailElmNoRulDataEvnt(), -1);
}

TEST_F(SortArraySteps, NoteInformationSlotsAndTheRefusedArguments)
{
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
    EXPECT_EQ(Val(&set, 2), 0.0);

    struct Case {
        const char* name;
        int status;
    };
    const Case cases[] = {
        {"CArticSrchSortArrayEvntFwdKey", 0},       {"CArticSrchSortArrayEvntRvsKey", 0},
        {"CArticSrchSortArrayEvntFwdTime", 0},      {"CArticSrchSortArrayEvntRvsTime", 0},
        {"CArticSrchSortArrayEvntType", 1},         {"CArticSrchSortArrayEvntNoteInfoType", 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        std::vector<std::unique_ptr<CArticRulElm>> owned;
        CArticSrchUtil::ElmPtrList elms;
        for (int i = 0; i < 3; ++i) {
            owned.push_back(std::make_unique<CArticRulElm>());
            elms.AddTail(owned.back().get());
        }
        std::unique_ptr<CArticSrchEvnt> step;
        ASSERT_EQ(CArticSrchUtil::MakeEvnt(nullptr, k.name, 1, &elms, &step), 0);
        EXPECT_EQ(step->Search(), k.status);
    }
}
