// Controller queries run from "#func" lines, and the signatures of the controller, pitch-bend
// and cyclic-detection steps.
#include "search/CArticSrchCcExist.h"

#include "rules/CArticRulDataAry.h"
#include "search/CArticSrchPbCyclic.h"
#include "search/CArticSrchPbExist.h"
#include "search/CArticSrchUtil.h"
#include "testing/SrchTestKit.h"
#include "work/CArticUtil.h"

#include <gtest/gtest.h>

#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

using CcSteps = srchtest::SrchStepFixture;

} // namespace

// CArticSrchGetAfctCc derives from a step with four inputs but takes three, so its row would
// expose an inherited count. The pitch-bend queries have no controller argument, which makes their
// window forms one input shorter than the controller ones.
TEST(CcPbStepBinding, TheNamesRegisterTheirSignaturesAndBuildTheirOwnClasses)
{
    constexpr int E = 2048, N = 4117, V = 8, A = 256;
    const std::vector<srchtest::SignatureRow> rows = {
        {"CArticSrchCcExist", {E, N, N, N}, {V}},
        {"CArticSrchCcMaxMin", {E, N, N, N}, {V, V, V}},
        {"CArticSrchCcNonCycle", {E, N, N, N}, {V}},
        {"CArticSrchGetCc", {E, N, N, N}, {A}},
        {"CArticSrchGetAfctCc", {E, N, N}, {V}},
        {"CArticSrchPbExist", {E, N, N}, {V}},
        {"CArticSrchPbMaxMin", {E, N, N}, {V, V, V}},
        {"CArticSrchPbNonCycle", {E, N, N}, {V}},
        {"CArticSrchGetPb", {E, N, N}, {A}},
        {"CArticSrchGetAfctPb", {E, N, N}, {V}},
        {"CArticSrchPbCyclic", {E, N, N, N, N, N, N}, {V, V, V, V, V, V, V, V}},
    };
    // Each step is also built from as many constants as its signature has.
    srchtest::ExpectSignatures(rows, {}, srchtest::BuildSteps::kYes);
}

// Windows of one or two ticks show that both ends belong to the window: [0, 0] holds the change at
// 0 but not the one at 1, which [0, 1] takes in.
TEST_F(CcSteps, ExistenceLooksAtTheWindowWithBothEndsAndTheLowByteOfTheController)
{
    // Controller 11 changes at ticks 0 and 960 and controller 7 at tick 1 only, so each query's
    // answer depends on a single change.
    CArticWrkEvnt* n = Note(0, 60);
    model.Cc(blk1, 0, 11, 90);
    model.Cc(blk1, 1, 7, 90);
    Note(480, 62);
    model.Cc(blk1, 960, 11, 10);
    CArticRulSet* set = Load({"#set:1",
                              "#func1:CArticSrchCcExist( _thisEvnt, 0, 0, 11, &_val1)",
                              "#func2:CArticSrchCcExist( _thisEvnt, 0, 0, 7, &_val2)",
                              "#func3:CArticSrchCcExist( _thisEvnt, 0, 1, 7, &_val3)",
                              "#func4:CArticSrchCcExist( _thisEvnt, 1, 1, 267, &_val4)",  // 267 & 0xFF = 11
                              "#func5:CArticSrchCcExist( _thisEvnt, 960, 960, 11, &_val5)",
                              "#func6:CArticSrchCcExist( _thisEvnt, 961, 960, 11, &_val6)",
                              "#func7:CArticSrchCcExist( _thisEvnt, 0.9, 0.9, 11, &_val7)",
                              "#prob:1"});
    Run(set, n);
    EXPECT_EQ(Val(set, 1), 1.0);
    EXPECT_EQ(Val(set, 2), 0.0);
    EXPECT_EQ(Val(set, 3), 1.0);
    EXPECT_EQ(Val(set, 4), 0.0);
    EXPECT_EQ(Val(set, 5), 1.0);  // far from the anchor: the event does not limit the window
    EXPECT_EQ(Val(set, 6), 0.0);  // from after to
    EXPECT_EQ(Val(set, 7), 1.0);  // 0.9 truncates to 0
    // A window that is reversed or holds nothing is an ordinary answer of 0 and must not post a
    // report.
    EXPECT_TRUE(Reports().empty());
}

// The level already in effect at the start counts along with the changes. For [150, 300] that is
// 50, set at tick 100, together with the 90 at tick 200, so the minimum is 50 although no change
// to 50 lies inside.
TEST_F(CcSteps, MaxMinTakeTheLevelAtFromAndTheChangesOfTheWindow)
{
    CArticWrkEvnt* n = Note(0, 60);
    model.Cc(blk1, 0, 1, 20);
    model.Cc(blk1, 100, 1, 50);
    model.Cc(blk1, 200, 1, 90);
    // Each call fills three consecutive variables, so the rows below need only the first number: 4
    // stands for exists in _val4, the maximum in _val5 and the minimum in _val6.
    CArticRulSet* set = Load({"#set:1",
                              "#func1:CArticSrchCcMaxMin( _thisEvnt, 0, 200, 1, &_val1, &_val2, &_val3)",
                              "#func2:CArticSrchCcMaxMin( _thisEvnt, 150, 300, 1, &_val4, &_val5, &_val6)",
                              "#func3:CArticSrchCcMaxMin( _thisEvnt, 150, 50, 1, &_val7, &_val8, &_val9)",
                              "#func4:CArticSrchCcMaxMin( _thisEvnt, 0, 960, 7, &_val10, &_val11, &_val12)",
                              "#func5:CArticSrchCcMaxMin( _thisEvnt.Next, 0, 960, 1, &_val13, &_val14, &_val15)",
                              "#prob:1"});
    Run(set, n);
    struct Row {
        int first;
        double exists, max, min;
    };
    // Taken from the same table the steps rely on for a controller without changes. The separate
    // check against 100 below keeps the row from passing merely because both sides moved together.
    const double dflt = CArticUtil::GetDefaultContVal(7);
    const Row rows[] = {
        {1, 1, 90, 20},
        {4, 1, 90, 50},        // 50 in effect at 150
        {7, 0, 50, 50},        // from after to: only the level at from
        {10, 0, dflt, dflt},   // a controller that never occurs: its default
        {13, 0, 0, 0},         // the anchor is missing: every output 0.0
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.first);
        EXPECT_EQ(Val(set, r.first), r.exists);
        EXPECT_EQ(Val(set, r.first + 1), r.max);
        EXPECT_EQ(Val(set, r.first + 2), r.min);
    }
    EXPECT_EQ(dflt, 100.0);
    // The mark comes from the last call, whose anchor is the successor of the only note.
    EXPECT_EQ(Err(n, set), 1);  // the missing anchor leaves its mark, without a message
    EXPECT_TRUE(Reports().empty());
}

// Equal neighbouring levels count neither as a rise nor as a fall, so 64, 64, 80 still only rises
// and 90, 80, 80 only falls.
TEST_F(CcSteps, NonCycleGivesTheDirectionOfTheLevels)
{
    CArticWrkEvnt* n = Note(0, 60);
    // One row per controller, 1 to 4, and one column per time, 0, 100 and 200. A level of -1 adds
    // no change, so controller 4 never occurs.
    const int levels[4][3] = {{64, 64, 80}, {64, 80, 70}, {90, 80, 80}, {-1, -1, -1}};
    // Time is the outer loop, so the changes are added in ascending tick order across the
    // controllers.
    for (int t = 0; t < 3; ++t)
        for (int c = 0; c < 4; ++c)
            if (levels[c][t] >= 0) model.Cc(blk1, 100 * t, static_cast<std::uint8_t>(c + 1), static_cast<std::uint8_t>(levels[c][t]));
    // The fifth call starts between two changes of controller 2: it sees 80 and then 70 and gives
    // 2, while the full window, with the earlier rise from 64, gives 0. The sixth has no anchor,
    // because the only note has no predecessor. Its 3 equals the no-change code, so the value
    // alone does not tell the two apart.
    CArticRulSet* set = Load({"#set:1",
                              "#func1:CArticSrchCcNonCycle( _thisEvnt, 0, 300, 1, &_val1)",
                              "#func2:CArticSrchCcNonCycle( _thisEvnt, 0, 300, 2, &_val2)",
                              "#func3:CArticSrchCcNonCycle( _thisEvnt, 0, 300, 3, &_val3)",
                              "#func4:CArticSrchCcNonCycle( _thisEvnt, 0, 300, 4, &_val4)",
                              "#func5:CArticSrchCcNonCycle( _thisEvnt, 150, 300, 2, &_val5)",
                              "#func6:CArticSrchCcNonCycle( _thisEvnt.Pre, 0, 300, 1, &_val6)",
                              "#prob:1"});
    Run(set, n);
    EXPECT_EQ(Val(set, 1), 1.0);  // 64, 64, 80
    EXPECT_EQ(Val(set, 2), 0.0);  // 64, 80, 70
    EXPECT_EQ(Val(set, 3), 2.0);  // 90, 80, 80
    EXPECT_EQ(Val(set, 4), 3.0);  // no change
    EXPECT_EQ(Val(set, 5), 2.0);  // 80 in effect at 150, then 70
    EXPECT_EQ(Val(set, 6), 3.0);  // failed argument
}

// Two filters are at work: the change at tick 20 belongs to another controller and the one at 500
// lies beyond the window, which leaves those at 10 and 30.
TEST_F(CcSteps, GetCcFillsTheArrayFromIndex0AndKeepsTheRest)
{
    CArticWrkEvnt* n = Note(0, 60);
    CArticWrkEvnt* a = model.Cc(blk1, 10, 11, 1);
    model.Cc(blk1, 20, 12, 1);
    CArticWrkEvnt* b = model.Cc(blk1, 30, 11, 2);
    CArticWrkEvnt* later = model.Cc(blk1, 500, 11, 3);
    // Five distinct notes, one per index, make it visible which entries were replaced and which
    // kept their content.
    std::vector<CArticWrkEvnt*> old;
    for (int i = 0; i < 5; ++i) old.push_back(Note(1000 + 10 * i, static_cast<std::uint8_t>(40 + i)));
    CArticRulSet* set = Load({"#set:1", "#func1:CArticSrchGetCc( _thisEvnt, 0, 100, 11, &_ary1)", "#prob:1"});
    // The note is set and the search started by separate calls, in place of Run(), so that the
    // array can be filled in between.
    ASSERT_EQ(set->SetWrkEvnt(n), 0);
    CArticRulDataAry* ary = set->GetDataAry(1);
    ASSERT_NE(ary, nullptr);
    for (std::uint32_t i = 0; i < 5; ++i) ary->SetDataEvnt(i, old[i]);
    EXPECT_EQ(set->Search(), 0);
    // Two matches replace indexes 0 and 1. The list does not end the array, so a reader of it
    // cannot take the first old entry as a sign that the matches are over.
    const std::vector<CArticWrkEvnt*> expected{a, b, old[2], old[3], old[4]};
    for (std::uint32_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        // Fatal, since the next line dereferences the entry.
        ASSERT_NE(ary->GetDataEvnt(i), nullptr);
        EXPECT_EQ(ary->GetDataEvnt(i)->GetEvnt(0), expected[i]);
    }
    EXPECT_NE(later, nullptr);
}

// The time is an exclusive limit: the change at 480 is unseen when asking at 480 and takes effect
// for 481.
TEST_F(CcSteps, GetAfctCcSeesOnlyChangesBeforeTheTime)
{
    model.Cc(blk1, 0, 11, 50);
    CArticWrkEvnt* n = Note(480, 60);
    model.Cc(blk1, 480, 11, 90);
    // The first call takes its time from the note itself, which starts on the same tick as the
    // second change. The last asks at tick 0, where even the change at 0 is too late to count, so
    // the default applies and not 50.
    CArticRulSet* set = Load({"#set:1",
                              "#func1:CArticSrchGetAfctCc( _thisEvnt, 11, _thisEvnt.Time, &_val1)",
                              "#func2:CArticSrchGetAfctCc( _thisEvnt, 11, 481, &_val2)",
                              "#func3:CArticSrchGetAfctCc( _thisEvnt, 7, 481, &_val3)",
                              "#func4:CArticSrchGetAfctCc( _thisEvnt, 11, 0, &_val4)",
                              "#prob:1"});
    Run(set, n);
    EXPECT_EQ(Val(set, 1), 50.0);  // the change at the note's start does not count
    EXPECT_EQ(Val(set, 2), 90.0);
    EXPECT_EQ(Val(set, 3), 100.0);  // controller 7's default
    EXPECT_EQ(Val(set, 4), 127.0);  // nothing before tick 0: controller 11's default
    EXPECT_TRUE(Reports().empty());
}

// Converting a double outside the target's range to an integer is undefined in C++, so the steps
// have to bound their times, controllers and other numbers before using them. Every numeric
// position gets the extreme value in at least one call.
TEST_F(CcSteps, ExtremeNumbersInEveryNumericPositionGiveDefinedResults)
{
    CArticWrkEvnt* n = Note(0, 60);
    model.Cc(blk1, 10, 11, 40);
    model.Pb(blk1, 20, 4096);
    model.Pb(blk1, 30, -4096);
    // Copied from the shared array into a vector so that -1 can be added for this test alone.
    std::vector<const char*> values(std::begin(srchtest::kExtremeNumbers), std::end(srchtest::kExtremeNumbers));
    values.push_back("-1");
    int setNo = 0;
    for (const char* value : values) {
        SCOPED_TRACE(value);
        // Each value loads under a new set number, so the sets do not replace one another.
        const std::string set = "#set:" + std::to_string(++setNo);
        const std::string val = std::string("#val9:") + value;
        // All calls read _val9, so the output numbers skip it: the seventh call writes _val8,
        // _val10 and _val11. An output placed on 9 would change the input of the calls after it.
        CArticRulSet* s = Load({set.c_str(), val.c_str(),
                                "#func1:CArticSrchCcExist( _thisEvnt, _val9, _val9, _val9, &_val1)",
                                "#func2:CArticSrchCcMaxMin( _thisEvnt, _val9, 100, _val9, &_val2, &_val3, &_val4)",
                                "#func3:CArticSrchCcNonCycle( _thisEvnt, -1, _val9, 11, &_val5)",
                                "#func4:CArticSrchGetCc( _thisEvnt, _val9, _val9, _val9, &_ary1)",
                                "#func5:CArticSrchGetAfctCc( _thisEvnt, _val9, _val9, &_val6)",
                                "#func6:CArticSrchPbExist( _thisEvnt, _val9, _val9, &_val7)",
                                "#func7:CArticSrchPbMaxMin( _thisEvnt, -1, _val9, &_val8, &_val10, &_val11)",
                                "#func8:CArticSrchPbNonCycle( _thisEvnt, _val9, 100, &_val12)",
                                "#func9:CArticSrchGetPb( _thisEvnt, -1, _val9, &_ary2)",
                                "#func10:CArticSrchGetAfctPb( _thisEvnt, _val9, _val9, &_val13)",
                                "#func11:CArticSrchPbCyclic( _thisEvnt, _val9, _val9, _val9, _val9, _val9, _val9, "
                                "&_val14, &_val15, &_val16, &_val17, &_val18, &_val19, &_val20, &_val21)",
                                "#func12:CArticSrchPbCyclic( _thisEvnt, 1, -1, _val9, _val9, _val9, _val9, "
                                "&_val22, &_val23, &_val24, &_val25, &_val26, &_val27, &_val28, &_val29)",
                                "#prob:1"});
        Run(s, n);
        // The exact direction depends on the value under test, so only the code's range of 0 to 3
        // is checked. A NaN fails both comparisons and is caught as well.
        for (int i : {5, 12}) {
            const double direction = Val(s, i);
            EXPECT_TRUE(direction >= 0.0 && direction <= 3.0) << "_val" << i;
        }
        // The first output of each cyclic call has to be a plain 0 or 1, whatever the inputs were.
        for (int i : {14, 22}) EXPECT_TRUE(Val(s, i) == 0.0 || Val(s, i) == 1.0) << "_val" << i;
        // Extreme numbers are still readable arguments, so none of the calls may report one.
        EXPECT_TRUE(Reports().empty());
    }
}
