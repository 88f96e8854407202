// Pitch-bend queries run from "#func" lines: existence, extremes in semitones, direction, the
// bends of a window and the bend in effect under the range the block sets.
#include "search/CArticSrchPbExist.h"

#include "rules/CArticRulDataAry.h"
#include "testing/SrchTestKit.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using PbSteps = srchtest::SrchStepFixture;

} // namespace

TEST_F(PbSteps, ExistenceExtremesAndDirectionOverAWindow)
{
    CArticWrkEvnt* n = Note(0, 60);
    CArticWrkEvnt* b1 = model.Pb(blk1, 100, 4096);  // +1 semitone under the range of 2
    CArticWrkEvnt* b2 = model.Pb(blk1, 200, -2048);  // -0.5
    CArticWrkEvnt* b3 = model.Pb(blk1, 300, 0);
    CArticRulSet* set = Load({"#set:1",
                              "#func1:CArticSrchPbExist( _thisEvnt, 100, 100, &_val1)",
                              "#func2:CArticSrchPbExist( _thisEvnt, 101, 199, &_val2)",
                              "#func3:CArticSrchPbMaxMin( _thisEvnt, 0, 400, &_val3, &_val4, &_val5)",
                              "#func4:CArticSrchPbMaxMin( _thisEvnt, 150, 250, &_val6, &_val7, &_val8)",
                              "#func5:CArticSrchPbMaxMin( _thisEvnt, 150, 50, &_val9, &_val10, &_val11)",
                              "#func6:CArticSrchPbNonCycle( _thisEvnt, 0, 400, &_val12)",
                              "#func7:CArticSrchPbNonCycle( _thisEvnt, 0, 150, &_val13)",
                              "#func8:CArticSrchPbNonCycle( _thisEvnt, 150, 250, &_val14)",
                              "#func9:CArticSrchPbNonCycle( _thisEvnt, 350, 360, &_val15)",
                              "#func10:CArticSrchGetPb( _thisEvnt, 150, 300, &_ary1)",
                              "#prob:1"});
    Run(set, n);
    const std::vector<double> expected{1, 0,               // exists
                                       1, 1.0, -0.5,       // whole window
                                       1, 1.0, -0.5,       // 1.0 in effect at 150
                                       0, 1.0, 1.0,        // from after to: the bend at from only
                                       0, 1, 2, 3};        // both ways, rising, falling, flat
    for (int i = 1; i <= 15; ++i) EXPECT_EQ(Val(set, i), expected[static_cast<std::size_t>(i - 1)]) << "_val" << i;
    qv::PtrList<CArticWrkEvnt> list;
    set->GetDataAry(1)->GetEvntList(&list);
    const std::vector<CArticWrkEvnt*> got(list.begin(), list.end());
    EXPECT_EQ(got, (std::vector<CArticWrkEvnt*>{b2, b3}));
    EXPECT_NE(b1, nullptr);
    EXPECT_TRUE(Reports().empty());
}

TEST_F(PbSteps, FailuresWriteZeroAndDirection3AndTheToolkitsOwnFailureKeepsItsValues)
{
    CArticWrkEvnt* n = Note(0, 60);
    model.Pb(blk1, 100, 4096);
    model.Packed(blk1, 2000, 0x20, 0, 0, 30);  // a range of 30 semitones
    model.Pb(blk1, 2010, 8191);
    CArticRulSet* set = Load({"#set:1",
                              "#evnt1:_thisEvnt.Next",
                              "#func1:CArticSrchPbExist( _evnt1, 0, 400, &_val1)",
                              "#func2:CArticSrchPbMaxMin( _evnt1, 0, 400, &_val2, &_val3, &_val4)",
                              "#func3:CArticSrchPbNonCycle( _evnt1, 0, 400, &_val5)",
                              "#func4:CArticSrchGetAfctPb( _evnt1, 1, 400, &_val6)",
                              "#func5:CArticSrchPbMaxMin( _thisEvnt, 2000, 2100, &_val7, &_val8, &_val9)",
                              "#prob:1"});
    Run(set, n);
    for (int i = 1; i <= 6; ++i) EXPECT_EQ(Val(set, i), i == 5 ? 3.0 : 0.0) << "_val" << i;
    EXPECT_EQ(Err(n, set), 1);  // the missing anchor's mark, without a message
    // Beyond 24 semitones the toolkit fails, and the step still writes what it found.
    EXPECT_EQ(Val(set, 7), 1.0);
    EXPECT_DOUBLE_EQ(Val(set, 8), 8191.0 / 8192.0 * 30.0);
    EXPECT_EQ(Val(set, 9), 1.0);  // the bend in effect at 2000
    EXPECT_TRUE(Reports().empty());
}

TEST_F(PbSteps, GetAfctPbGivesTheBendInEffectAsValueOrCentsUnderTheBlocksRange)
{
    // Range 2 by RPN 0/0 controllers, later 12 by a packed RPN 0/0.
    model.Cc(blk1, 0, 101, 0);
    model.Cc(blk1, 0, 100, 0);
    model.Cc(blk1, 0, 6, 2);
    model.Pb(blk1, 10, 4096);
    CArticWrkEvnt* a = Note(480, 60);
    model.Packed(blk1, 1000, 0x20, 0, 0, 12);
    model.Pb(blk1, 1010, 4096);
    CArticWrkEvnt* b = Note(1480, 62);
    CArticRulSet* set = Load({"#set:1",
                              "#func1:CArticSrchGetAfctPb( _thisEvnt, 1, _thisEvnt.Time, &_val1)",
                              "#func2:CArticSrchGetAfctPb( _thisEvnt, 0, _thisEvnt.Time, &_val2)",
                              "#func3:CArticSrchGetAfctPb( _thisEvnt, 256, _thisEvnt.Time, &_val3)",  // low byte 0
                              "#func4:CArticSrchGetAfctPb( _thisEvnt, 1, 5, &_val4)",
                              "#prob:1"});
    struct Row {
        CArticWrkEvnt* note;
        double cents, value;
    };
    for (const Row& r : {Row{a, 100, 4096}, Row{b, 600, 4096}}) {
        SCOPED_TRACE(r.cents);
        Run(set, r.note);
        EXPECT_EQ(Val(set, 1), r.cents);
        EXPECT_EQ(Val(set, 2), r.value);
        EXPECT_EQ(Val(set, 3), r.value);
        EXPECT_EQ(Val(set, 4), 0.0);  // no bend before tick 5
    }
    EXPECT_TRUE(Reports().empty());
}
