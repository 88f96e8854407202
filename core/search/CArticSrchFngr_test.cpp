// Fingering data and processing marks read and written from "#func" lines.
#include "search/CArticSrchFngr.h"

#include "testing/SrchTestKit.h"
#include "work/CArticFngrInfo.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using FngrSteps = srchtest::SrchStepFixture;

} // namespace

TEST_F(FngrSteps, WritersStoreTheLowByteOfTheTruncatedValue)
{
    CArticWrkEvnt* n = FngNote(0, 60, 3);
    struct Row {
        const char* line;
        int gen;  // afterwards; 3 before
        int pos;  // afterwards; -20 before
    };
    const Row rows[] = {
        {"CArticSrchPutPos( _thisEvnt, 300)", 3, 44},
        {"CArticSrchPutPos( _thisEvnt, -1)", 3, 255},
        {"CArticSrchPutGen( _thisEvnt, 2.9)", 2, -20},
        {"CArticSrchPutGen( _thisEvnt, 513)", 1, -20},
        {"CArticSrchPutGenType( 0, _thisEvnt, 5)", 3, -20},
        {"CArticSrchPutGenType( -0.5, _thisEvnt, 5)", 5, -20},
        {"CArticSrchPutPosType( 0, _thisEvnt, 7)", 3, -20},
        {"CArticSrchPutPosType( 1, _thisEvnt, 7.5)", 3, 7},
    };
    int setNo = 0;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.line);
        n->GetFngrInfo()->SetGen(3);
        n->GetFngrInfo()->SetPos(-20);
        CArticRulSet* set = Load(std::vector<std::string>{
            "#set:" + std::to_string(++setNo), std::string("#func1:") + r.line,
            "#func2:CArticSrchGetGen( _thisEvnt, &_val1)", "#func3:CArticSrchGetPos( _thisEvnt, &_val2)", "#prob:1"});
        Run(set, n);
        EXPECT_EQ(n->GetFngrInfo()->GetGen(), r.gen);
        EXPECT_EQ(n->GetFngrInfo()->GetPos(), r.pos);
        EXPECT_EQ(Val(set, 1), r.gen);
        EXPECT_EQ(Val(set, 2), r.pos);
        EXPECT_EQ(set->GetSrchEvnt(1)->Search(), 0);
    }
    EXPECT_TRUE(Reports().empty());
}

TEST_F(FngrSteps, ANoteWithoutFingeringReadsZeroAndTakesNoWrite)
{
    CArticWrkEvnt* fingered = FngNote(0, 60, 3);
    fingered->GetFngrInfo()->SetPos(7);
    CArticWrkEvnt* n = Note(480, 62);
    CArticRulSet* set = Load({"#set:1", "#func3:CArticSrchGetGen( _thisEvnt, &_val1)",
                              "#func4:CArticSrchGetPos( _thisEvnt, &_val2)", "#prob:1"});
    Run(set, fingered);
    EXPECT_EQ(Val(set, 1), 3.0);
    EXPECT_EQ(Val(set, 2), 7.0);
    Run(set, n);
    EXPECT_EQ(Val(set, 1), 0.0);
    EXPECT_EQ(Val(set, 2), 0.0);
    EXPECT_EQ(set->GetSrchEvnt(3)->Search(), 1);
    EXPECT_EQ(set->GetSrchEvnt(4)->Search(), 1);

    CArticRulSet* writers = Load({"#set:2", "#func5:CArticSrchPutGen( _thisEvnt, 2)",
                                  "#func6:CArticSrchPutGenType( 0, _thisEvnt, 2)",
                                  "#func7:CArticSrchPutPosType( 1, _thisEvnt, 2)", "#prob:1"});
    Run(writers, n);
    EXPECT_EQ(n->GetFngrInfo(), nullptr);
    for (int no = 5; no <= 7; ++no) EXPECT_EQ(writers->GetSrchEvnt(no)->Search(), 1) << no;  // even with condition 0
    EXPECT_TRUE(Reports().empty());
}

TEST_F(FngrSteps, MarksOfTheGraceAndWhiteningPassesReadBack)
{
    CArticWrkEvnt* a = FngNote(0, 60, 1);
    CArticWrkEvnt* b = FngNote(480, 62, 1);
    b->SetGraced(1);
    b->SetPbWhiten(1);
    CArticRulSet* set = Load({"#set:2", "#func1:CArticSrchGetGracedFlg( _thisEvnt, &_val1)",
                              "#func2:CArticSrchGetPbWhitenFlg( _thisEvnt, &_val2)",
                              "#func3:CArticSrchGetGracedFlg( _thisEvnt.Next, &_val3)",
                              "#func4:CArticSrchGetPbWhitenFlg( _thisEvnt.Next, &_val4)",
                              "#func5:CArticSrchGetGen( _thisEvnt.Pre, &_val5)", "#prob:1"});
    Run(set, a);
    EXPECT_EQ(Val(set, 1), 0.0);
    EXPECT_EQ(Val(set, 2), 0.0);
    EXPECT_EQ(Val(set, 3), 1.0);
    EXPECT_EQ(Val(set, 4), 1.0);
    EXPECT_EQ(Val(set, 5), 0.0);  // no earlier note
    Run(set, b);
    EXPECT_EQ(Val(set, 1), 1.0);
    EXPECT_EQ(Val(set, 2), 1.0);
    EXPECT_EQ(Val(set, 3), 0.0);  // no later note
    EXPECT_EQ(Val(set, 5), 1.0);
    EXPECT_EQ(set->GetSrchEvnt(3)->Search(), 1);
    EXPECT_EQ(Err(a, set), 0);
    EXPECT_EQ(Err(b, set), 0);
    EXPECT_TRUE(Reports().empty());
}
