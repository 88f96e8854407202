#include "rules/CArticRulDataVal.h"

#include "rules/ArticRulCodes.h"
#include "rules/CArticRulDataAry.h"
#include "rules/CArticRulDataEvnt.h"
#include "rules/CArticRulDataExv.h"
#include "rules/CArticRulDataInOut.h"
#include "rules/CArticRulDataSrchd.h"
#include "rules/CArticRulDataStr.h"
#include "rules/CArticRulDataVAry.h"
#include "rules/CArticRulSet.h"
#include "testing/RulTestKit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

using namespace rultest;

namespace {

// A set numbered 7 with the note n60 (event 57, time 480, key 60) bound to _thisEvnt and
// value variables 1 to 4.
struct ValFixture : ::testing::Test {
    CArticRulSet set;
    Notes notes;
    CArticWrkEvnt* note = nullptr;

    void SetUp() override
    {
        set.SetSetNo(7);
        note = notes.Make(57, 480, 60);
        set.SetWrkEvnt(note);
        for (int i = 1; i <= 4; ++i) ASSERT_EQ(set.NewRulData(CArticRulDataTables::kVal, i), 1);
    }

    CArticRulDataVal* Val(int no) { return set.GetDataVal(no); }
    CArticRulDataEvnt* This() { return set.GetDataEvnt(); }
};

} // namespace

TEST_F(ValFixture, EvaluatesStrictlyLeftToRightWithGroupsAndSigns)
{
    Val(3)->SetData(0.5);
    Val(4)->SetData(0.5);
    struct Case {
        const char* text;
        std::function<std::unique_ptr<CArticRulElmList>()> make;
        double expected;
    };
    const Case cases[] = {
        {"2+3*4", [] { return List({Num(2, '+'), Num(3, '*'), Num(4)}); }, 20.0},
        {"2*3+4", [] { return List({Num(2, '*'), Num(3, '+'), Num(4)}); }, 10.0},
        {"10-4/2", [] { return List({Num(10, '-'), Num(4, '/'), Num(2)}); }, 3.0},
        {"1-(_val3*_val4)", [&] { return List({Num(1, '-'), Group({Ref(Val(3), 0, '*'), Ref(Val(4))})}); }, 0.75},
        {"-(_val3*_val4)", [&] { return List({Group({Ref(Val(3), 0, '*'), Ref(Val(4))}, '\0', 0)}); }, -0.25},
        {"2*-3", [] { return List({Num(2, '*'), Num(3, '\0', 0)}); }, -6.0},
        {"(1+1)*(2+3)", [] { return List({Group({Num(1, '+'), Num(1)}, '*'), Group({Num(2, '+'), Num(3)})}); }, 10.0},
        {"_thisEvnt.Key+_thisEvnt.Time",
         [&] { return List({Ref(This(), rul::kMemKey, '+'), Ref(This(), rul::kMemTime)}); }, 540.0},
        {"empty", [] { return List({}); }, 0.0},
        // An operand without operator before it: its term is dropped, its operator taken over.
        {"3 5*2", [] { return List({Num(3), Num(5, '*'), Num(2)}); }, 6.0},
        // An element referencing an event without member is unreadable: skipped with its operator.
        {"1+_thisEvnt*2", [&] { return List({Num(1, '+'), Ref(This(), 0, '*'), Num(2)}); }, 3.0},
    };
    for (const Case& c : cases) {
        Val(1)->SetRulElmList(c.make());
        EXPECT_DOUBLE_EQ(Val(1)->GetData(), c.expected) << c.text;
    }
}

TEST_F(ValFixture, DivisionByZeroTravelsOnAsInfinityOrNaN)
{
    Val(2)->SetData(0.0);
    Val(1)->SetRulElmList(List({Num(5, '/'), Ref(Val(2), 0, '+'), Num(1)}));
    EXPECT_TRUE(std::isinf(Val(1)->GetData()));
    EXPECT_GT(Val(1)->GetData(), 0.0);

    Val(1)->SetRulElmList(List({Num(0, '/'), Ref(Val(2), 0, '*'), Num(3)}));
    EXPECT_TRUE(std::isnan(Val(1)->GetData()));

    // A rule reading the NaN on goes on with it.
    Val(3)->SetRulElmList(List({Ref(Val(1), 0, '-'), Num(1)}));
    EXPECT_TRUE(std::isnan(Val(3)->GetData()));
}

TEST_F(ValFixture, VariablesThatReachThemselvesReadAsNoValueInsteadOfLooping)
{
    // _val1 = _val2 + 1, _val2 = _val1 * 2: inside its own evaluation a variable is unreadable
    // and skipped together with its operator.
    Val(1)->SetRulElmList(List({Ref(Val(2), 0, '+'), Num(1)}));
    Val(2)->SetRulElmList(List({Ref(Val(1), 0, '*'), Num(2)}));
    EXPECT_DOUBLE_EQ(Val(1)->GetData(), 3.0);  // _val2 reads 2 there
    EXPECT_DOUBLE_EQ(Val(2)->GetData(), 2.0);  // _val1 reads 1 there
    EXPECT_FALSE(Val(1)->IsEvaluating());

    // Direct self-reference, also through a group.
    Val(3)->SetRulElmList(List({Num(5, '+'), Group({Ref(Val(3), 0, '*'), Num(4)})}));
    EXPECT_DOUBLE_EQ(Val(3)->GetData(), 9.0);

    // A variable read twice in one expression is no cycle.
    Val(4)->SetData(2.0);
    Val(1)->SetRulElmList(List({Ref(Val(4), 0, '*'), Ref(Val(4))}));
    EXPECT_DOUBLE_EQ(Val(1)->GetData(), 4.0);
}

TEST_F(ValFixture, EventMembersAndExclusionMarksAsOperands)
{
    note->SetProb(12, 0.25);
    note->SetOut(12, 1);
    note->SetFngrInfo(5, 2, 1, -1);
    note->SetExv(9, 1);
    set.GetDataExv()->AddTailElm(9);
    Val(1)->SetRulElmList(List({Ref(This(), rul::kMemProb, '+', 1, 12.0), Ref(This(), rul::kMemCre, '+', 1, 12.0),
                                Ref(This(), rul::kMemGen, '+'), Ref(This(), rul::kMemCho, '+'),
                                Ref(This(), rul::kMemVelo, '+'), Ref(set.GetDataExv())}));
    EXPECT_DOUBLE_EQ(Val(1)->GetData(), 0.25 + 1 + 2 - 1 + 100 + 1);

    // A member of a variable that designates no event reads 0 and marks the current note.
    ASSERT_EQ(set.NewRulData(CArticRulDataTables::kEvnt, 2), 1);
    Val(2)->SetRulElmList(List({Num(10, '+'), Ref(set.GetDataEvnt(2), rul::kMemTime)}));
    EXPECT_EQ(note->GetErr(7), 0);
    EXPECT_DOUBLE_EQ(Val(2)->GetData(), 10.0);
    EXPECT_EQ(note->GetErr(7), 1);
}

TEST_F(ValFixture, SetDataReplaceProbAndCopy)
{
    Val(1)->SetRulElmList(List({Num(2, '+'), Num(3)}));
    Val(1)->SetData(7.5);
    EXPECT_EQ(Val(1)->GetRulElmList()->GetCount(), 1);
    EXPECT_DOUBLE_EQ(Val(1)->GetData(), 7.5);

    EXPECT_EQ(Val(1)->ReplaceProb(120.0), 0);
    EXPECT_DOUBLE_EQ(Val(1)->GetData(), 120.0);
    Val(2)->SetRulElmList(List({}));
    EXPECT_EQ(Val(2)->ReplaceProb(1.0), 1);
    EXPECT_DOUBLE_EQ(Val(2)->GetData(), 0.0);

    // A copy owns its own elements and lists; owner and number stay.
    Val(3)->SetRulElmList(List({Group({Num(1, '+'), Num(2)}, '*'), Num(3)}));
    Val(3)->AddExvNo(4);
    *Val(2) = *Val(3);
    Val(3)->SetData(0.0);
    EXPECT_DOUBLE_EQ(Val(2)->GetData(), 9.0);
    EXPECT_EQ(Val(2)->GetDataNo(), 2u);
    ASSERT_EQ(Val(2)->GetExvNoList()->GetCount(), 1);
    EXPECT_EQ(Val(2)->GetExvNoList()->GetHead().GetIntData(), 4);
}

TEST_F(ValFixture, ExvAndInvConditionsOnTheCurrentNote)
{
    CArticRulDataVal* result = set.GetDataVal();
    EXPECT_EQ(result->GetExv(), 1);
    EXPECT_EQ(result->GetInv(), 1);  // no inv numbers

    note->SetExv(8, 1);
    result->AddExvNo(3);
    result->AddExvNo(8);
    result->AddInvNo(3);
    result->AddInvNo(8);
    EXPECT_EQ(result->GetExv(), 0);
    EXPECT_EQ(result->GetInv(), 1);

    note->SetExv(8, 0);
    EXPECT_EQ(result->GetExv(), 1);
    EXPECT_EQ(result->GetInv(), 0);

    set.SetWrkEvnt(nullptr);
    EXPECT_EQ(result->GetExv(), 1);
    EXPECT_EQ(result->GetInv(), 1);
}

TEST_F(ValFixture, EachVariableIsComputedOncePerTopLevelRead)
{
    // _val1 = 1, _valK = _val(K-1) + _val(K-1) for K up to 26: without reuse one read of _val26
    // computed _val1 2^25 times.
    constexpr int kChain = 26;
    for (int i = 5; i <= kChain; ++i) ASSERT_EQ(set.NewRulData(CArticRulDataTables::kVal, i), 1);
    Val(1)->SetData(1.0);
    for (int k = 2; k <= kChain; ++k) Val(k)->SetRulElmList(List({Ref(Val(k - 1), 0, '+'), Ref(Val(k - 1))}));

    EXPECT_DOUBLE_EQ(Val(kChain)->GetData(), 33554432.0);
    for (int k = 1; k <= kChain; ++k) EXPECT_EQ(Val(k)->GetEvalCount(), 1u) << "_val" << k;

    // The next read computes afresh: a step may have written a variable in between.
    Val(1)->SetData(2.0);
    EXPECT_DOUBLE_EQ(Val(kChain)->GetData(), 67108864.0);
    EXPECT_EQ(Val(1)->GetEvalCount(), 2u);
    EXPECT_EQ(Val(kChain)->GetEvalCount(), 2u);
    EXPECT_DOUBLE_EQ(Val(13)->GetData(), 8192.0);
    EXPECT_EQ(Val(13)->GetEvalCount(), 3u);
}

// Every variable class is its own kind: a cast succeeds for the exact class only, never for a
// base class or a derived one.
TEST(CArticRulDataCast, MatchesTheExactClassOnly)
{
    std::vector<std::unique_ptr<CArticRulData>> vars;
    vars.push_back(std::make_unique<CArticRulData>());
    vars.push_back(std::make_unique<CArticRulDataVal>());
    vars.push_back(std::make_unique<CArticRulDataSrchd>());
    vars.push_back(std::make_unique<CArticRulDataStr>());
    vars.push_back(std::make_unique<CArticRulDataEvnt>());
    vars.push_back(std::make_unique<CArticRulDataAry>());
    vars.push_back(std::make_unique<CArticRulDataVAry>());
    vars.push_back(std::make_unique<CArticRulDataVEvnt>());
    vars.push_back(std::make_unique<CArticRulDataExv>());
    vars.push_back(std::make_unique<CArticRulDataIn>());
    vars.push_back(std::make_unique<CArticRulDataOut>());
    auto matches = [](CArticRulData* d) {
        return std::vector<bool>{
            CArticRulDataCast<CArticRulData>(d) != nullptr,  CArticRulDataCast<CArticRulDataVal>(d) != nullptr,
            CArticRulDataCast<CArticRulDataSrchd>(d) != nullptr, CArticRulDataCast<CArticRulDataStr>(d) != nullptr,
            CArticRulDataCast<CArticRulDataEvnt>(d) != nullptr, CArticRulDataCast<CArticRulDataAry>(d) != nullptr,
            CArticRulDataCast<CArticRulDataVAry>(d) != nullptr, CArticRulDataCast<CArticRulDataVEvnt>(d) != nullptr,
            CArticRulDataCast<CArticRulDataExv>(d) != nullptr,  CArticRulDataCast<CArticRulDataIn>(d) != nullptr,
            CArticRulDataCast<CArticRulDataOut>(d) != nullptr};
    };
    for (std::size_t i = 0; i < vars.size(); ++i) {
        std::vector<bool> expected(vars.size(), false);
        expected[i] = true;
        EXPECT_EQ(matches(vars[i].get()), expected) << vars[i]->GetRuntimeClassName();
    }
    EXPECT_EQ(CArticRulDataCast<CArticRulDataVal>(static_cast<CArticRulData*>(nullptr)), nullptr);

    // Assignment copies the value, never the kind, even through a base class's assignment.
    CArticRulDataVal val;
    CArticRulDataSrchd srchd;
    static_cast<CArticRulDataVal&>(srchd) = val;
    val = srchd;
    EXPECT_NE(CArticRulDataCast<CArticRulDataSrchd>(&srchd), nullptr);
    EXPECT_EQ(CArticRulDataCast<CArticRulDataSrchd>(&val), nullptr);
    EXPECT_NE(CArticRulDataCast<CArticRulDataVal>(&val), nullptr);
}
