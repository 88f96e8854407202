// Clearing the shared event array: the whole array, single slots, the first n members,
// repeats and the members of an array variable; the name binding of the clearing and
// filtering steps.
#include "search/CArticSrchClrArrayEvnt.h"

#include "rules/CArticRulDataAry.h"
#include "rules/CArticRulEvntArray.h"
#include "testing/SrchTestKit.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace {

class ClrArraySteps : public srchtest::SrchStepFixture {
protected:
    int Slots() const { return rul.GetRulDataEvntArray()->GetSize(); }

    CArticWrkEvnt* a = Note(0, 60);
    CArticWrkEvnt* b = Note(100, 62);
    CArticWrkEvnt* c = Note(200, 64);
    CArticWrkEvnt* d = Note(300, 65);
    CArticWrkEvnt* cc = model.Cc(blk1, 400, 11, 90);  // stored, it leaves its member without an event
};

} // namespace

TEST(ClrArrayBinding, TheClearingAndFilteringNamesRegisterTheirSignatures)
{
    constexpr int N = 4117, A = 17024, V = 8;
    const std::vector<srchtest::SignatureRow> rows = {
        {"CArticSrchClrAllArrayEvnt", {}, {}},
        {"CArticSrchClrAllArrayEvntType", {N}, {}},
        {"CArticSrchClrArrayEvnt", {N}, {}},
        {"CArticSrchClrNumArrayEvnt", {N, N}, {V}},
        {"CArticSrchClrDupArrayEvnt", {}, {V}},
        {"CArticSrchClrExvArrayEvnt", {A}, {V}},
        {"CArticSrchRmvArrayEvntTimeCmp", {N}, {V}},
        {"CArticSrchRmvArrayEvntAttri", {N, N}, {V}},
        {"CArticSrchRmvArrayEvntProb", {N, N}, {V}},
        {"CArticSrchRmvArrayEvntType", {N, N}, {V}},
        {"CArticSrchRmvArrayEvntNoteInfoType", {N, N, N}, {V}},
        {"CArticSrchRmvArrayEvntNoteInfoBitType", {N, N, N}, {V}},
    };
    // The shape base is not callable.
    srchtest::ExpectSignatures(rows, {"CArticSrchSortArrayEvnt"}, srchtest::BuildSteps::kYes);
}

TEST_F(ClrArraySteps, ClearAllEmptiesTheArrayAndTheSwitchedFormOnlyWhenNotZero)
{
    CArticRulSet* keep = Load({"#set:1", "#func1:CArticSrchClrAllArrayEvntType( 0)", "#prob:1"});
    CArticRulSet* clear = Load({"#set:2", "#func1:CArticSrchClrAllArrayEvntType( -0.5)", "#prob:1"});
    CArticRulSet* all = Load({"#set:3", "#func1:CArticSrchClrAllArrayEvnt()", "#prob:1"});
    SetSharedArray({a, b});
    Run(keep, a);
    EXPECT_EQ(SharedArray(), (std::vector<CArticWrkEvnt*>{a, b}));
    Run(clear, a);
    EXPECT_EQ(Slots(), 0);
    SetSharedArray({a, b});
    Run(all, a);
    EXPECT_EQ(Slots(), 0);
    EXPECT_TRUE(Reports().empty());
}

TEST_F(ClrArraySteps, ClearingASlotLeavesAHoleAndKeepsTheOtherIndexes)
{
    SetSharedArray({a, b, c});
    CArticRulSet* set = Load({"#set:1", "#func1:CArticSrchClrArrayEvnt( 1.9)",
                              "#func2:CArticSrchGetArrayEvnt( 1, &_evnt1)", "#func3:CArticSrchGetArrayEvnt( 2, &_evnt2)",
                              "#func4:CArticSrchGetArrayEvntAry( &_ary1, &_val1)", "#prob:1"});
    Run(set, a);
    EXPECT_EQ(SharedArray(), (std::vector<CArticWrkEvnt*>{a, nullptr, c}));
    EXPECT_EQ(Evnt(set, 1), nullptr);
    EXPECT_EQ(Evnt(set, 2), c);
    EXPECT_EQ(Val(set, 1), 2.0);
    EXPECT_EQ(Ary(set, 1), (std::vector<CArticWrkEvnt*>{a, c}));

    // A negative index fails without a report; an unreadable one is reported.
    CArticRulSet* fail = Load({"#set:2", "#evnt1:_thisEvnt.Next", "#func1:CArticSrchClrArrayEvnt( -0.5)",
                               "#func2:CArticSrchClrArrayEvnt( _evnt1.Key)", "#prob:1"});
    Run(fail, d);  // d is the last note
    EXPECT_EQ(SharedArray(), (std::vector<CArticWrkEvnt*>{a, nullptr, c}));
    EXPECT_EQ(Err(d, fail), 1);  // the absent note reports through its mark
    EXPECT_TRUE(Reports().empty());
}

// An index at or beyond the array's size deletes nothing and does not grow the array, also
// below the container's bound on indexes.
TEST_F(ClrArraySteps, AnIndexBeyondTheArrayChangesNothingAndACopiedSetDoesTheSame)
{
    const qv::StringList lines = rultest::Lines({
        "#set:4",
        "#func1:CArticSrchClrArrayEvnt( 1000000)",
        "#func2:CArticSrchClrArrayEvnt( 5000000000)",
        "#func3:CArticSrchClrArrayEvnt( 5)",  // the first slot past the three members' five
        "#func4:CArticSrchClrArrayEvnt( 0)",
        "#prob:1",
    });
    auto src = std::make_unique<CArticRulSet>(&rul, &model.Wrk());
    int dup = 0;
    ASSERT_EQ(src->Load(lines, &dup), 0);
    SetSharedArray({a, b, c});
    const int slots = Slots();
    Run(src.get(), a);
    EXPECT_EQ(SharedArray(), (std::vector<CArticWrkEvnt*>{nullptr, b, c}));
    EXPECT_EQ(Slots(), slots);

    CArticRulSet copy(&rul, &model.Wrk());
    copy = *src;
    src.reset();
    SetSharedArray({a, b, c});
    Run(&copy, a);
    EXPECT_EQ(SharedArray(), (std::vector<CArticWrkEvnt*>{nullptr, b, c}));
    EXPECT_EQ(Slots(), slots);
    EXPECT_TRUE(Reports().empty());
}

TEST_F(ClrArraySteps, ClearingTheFirstOrLaterMembersCountsOccupiedSlots)
{
    CArticWrkEvnt* e = Note(500, 67);
    CArticWrkEvnt* f = Note(600, 69);
    CArticWrkEvnt* g = Note(700, 71);
    CArticWrkEvnt* h = Note(800, 72);
    using Evnts = std::vector<CArticWrkEvnt*>;
    struct Case {
        const char* args;
        Evnts before;
        Evnts after;
        double remaining;
    };
    const Case cases[] = {
        {"0, 6", {a, b, c, d}, {a, b, c, d}, 4},
        {"0, 6", {a, b, c, d, e, f, g, h}, {a, b, c, d, e, f}, 6},
        {"1, 1", {a, b, c}, {nullptr, b, c}, 2},
        {"0.5, 2", {a, b, c}, {a, b}, 2},
        {"0, 0", {a, b}, {}, 0},
        {"1, 9", {a, b}, {}, 0},
        // A hole does not count; a member without an event does.
        {"0, 2", {a, nullptr, cc, b, c}, {a}, 2},
        {"1, 2", {a, nullptr, cc, b, c}, {nullptr, nullptr, nullptr, b, c}, 2},
        // Failures: nothing changes and 0 is written.
        {"1.5, 2", {a, b, c}, {a, b, c}, 0},
        {"-0.1, 2", {a, b, c}, {a, b, c}, 0},
        {"0, -1", {a, b, c}, {a, b, c}, 0},
    };
    int no = 0;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.args);
        const std::string call = std::string("#func1:CArticSrchClrNumArrayEvnt( ") + k.args + ", &_val1)";
        CArticRulSet* set = Load(std::vector<std::string>{"#set:" + std::to_string(++no), call, "#prob:1"});
        set->GetDataVal(1)->SetData(-1.0);
        SetSharedArray(k.before);
        Run(set, a);
        EXPECT_EQ(SharedArray(), k.after);
        EXPECT_EQ(Val(set, 1), k.remaining);
    }
    EXPECT_TRUE(Reports().empty());
}

TEST_F(ClrArraySteps, RepeatsAndTheMembersOfAnArrayVariableGoAndTheRestMovesUp)
{
    SetSharedArray({a, b, a, nullptr, c, cc, b});
    CArticRulSet* dup = Load({"#set:1", "#func1:CArticSrchClrDupArrayEvnt( &_val1)", "#prob:1"});
    Run(dup, a);
    EXPECT_EQ(Val(dup, 1), 3.0);
    EXPECT_EQ(SharedArray(), (std::vector<CArticWrkEvnt*>{a, b, c}));
    EXPECT_EQ(rul.GetTailElmNoRulDataEvnt(), 2);

    // The current note and d are taken out; d is not a member.
    SetSharedArray({a, b, cc, a, nullptr, c});
    // (The later line only gives the set its _ary1, filled here by hand.)
    CArticRulSet* exv = Load({"#set:2", "#func1:CArticSrchClrExvArrayEvnt( _ary1, &_val1)",
                              "#func2:CArticSrchGetCc( _thisEvnt, 0, 0, 99, &_ary1)", "#prob:1"});
    ASSERT_EQ(exv->SetWrkEvnt(a), 0);
    exv->ClearOnlyEvntOfDataAryArray();
    exv->GetDataAry(1)->SetDataEvnt(0, a);
    exv->GetDataAry(1)->SetDataEvnt(1, d);
    ASSERT_EQ(exv->Search(), 0);
    EXPECT_EQ(Val(exv, 1), 2.0);
    EXPECT_EQ(SharedArray(), (std::vector<CArticWrkEvnt*>{b, c}));
    EXPECT_TRUE(Reports().empty());
}
