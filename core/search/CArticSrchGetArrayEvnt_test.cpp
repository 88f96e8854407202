// Reading the shared event array and combining array variables, run from "#func" lines, and
// the signatures of the shared-array steps.
#include "search/CArticSrchGetArrayEvnt.h"

#include "search/SrchTestKit.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using ArraySteps = srchtest::SrchStepFixture;

// The status of step no of the set, run again on the set's current note.
int Status(CArticRulSet* set, int no)
{
    CArticSrchEvnt* step = set->GetSrchEvnt(no);
    EXPECT_NE(step, nullptr);
    return step ? step->Search() : -1;
}

} // namespace

TEST(SharedArrayBinding, TheNamesRegisterTheirSignaturesAndTheShapeBaseIsRefused)
{
    constexpr int N = 4117, E = 2048, EO = 8192;
    const std::vector<srchtest::SignatureRow> rows = {
        {"CArticSrchGetArrayEvnt", {N}, {EO}},
        {"CArticSrchPutArrayEvnt", {N, E}, {}},
        {"CArticSrchPutArrayEvntType", {N, N, E}, {}},
    };
    srchtest::ExpectSignatures(rows, {"CArticSrchAddArrayEvnt"}, srchtest::BuildSteps::kYes);
}

TEST_F(ArraySteps, GetArrayEvntReadsASlotByTheTruncatedIndex)
{
    CArticWrkEvnt* a = Note(0, 60);
    CArticWrkEvnt* b = Note(480, 62);
    CArticWrkEvnt* c = Note(960, 64);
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
        SetSharedArray(k.slots);
        Run(set, a);
        EXPECT_EQ(Evnt(set, 1), k.expected[0]);
        EXPECT_EQ(Evnt(set, 2), k.expected[1]);
        EXPECT_EQ(Evnt(set, 3), k.expected[2]);
        EXPECT_EQ(Evnt(set, 4), nullptr);
        EXPECT_EQ(Evnt(set, 5), nullptr);
        EXPECT_EQ(Status(set, 1), 0);  // no note at the index is no failure
        EXPECT_EQ(Status(set, 2), 0);
        EXPECT_EQ(Status(set, 4), 1);  // a negative index fails, without a report
        EXPECT_EQ(Status(set, 5), 0);
    }
    EXPECT_TRUE(Reports().empty());
    EXPECT_EQ(Err(a, set), 0);
}

TEST_F(ArraySteps, GetArrayEvntUnbindsItsOutputWhenItFails)
{
    CArticWrkEvnt* a = Note(0, 60);
    CArticWrkEvnt* b = Note(480, 61);
    SetSharedArray({a});
    CArticRulSet* set = Load({"#set:1", "#val7:_thisEvnt.Key - 61", "#func1:CArticSrchGetArrayEvnt( _val7, &_evnt1)",
                              "#prob:1"});
    Run(set, b);
    EXPECT_EQ(Evnt(set, 1), a);
    Run(set, a);  // index -1
    EXPECT_EQ(Evnt(set, 1), nullptr);
    EXPECT_EQ(Status(set, 1), 1);
    EXPECT_TRUE(Reports().empty());

    CArticRulSet* noContainer = Load({"#set:2", "#func1:CArticSrchGetArrayEvnt( 0, &_evnt1)", "#prob:1"});
    noContainer->SetRul(nullptr);
    Run(noContainer, a);
    EXPECT_EQ(Evnt(noContainer, 1), nullptr);
    EXPECT_EQ(Status(noContainer, 1), 1);
}
