// Filling the shared event array, run from "#func" lines.
#include "search/CArticSrchPutArrayEvnt.h"

#include "rules/CArticRulEvntArray.h"
#include "search/SrchTestKit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using FillSteps = srchtest::SrchStepFixture;
using Evs = std::vector<CArticWrkEvnt*>;

int Status(CArticRulSet* set, int no)
{
    CArticSrchEvnt* step = set->GetSrchEvnt(no);
    EXPECT_NE(step, nullptr);
    return step ? step->Search() : -1;
}

} // namespace

TEST_F(FillSteps, PutArrayEvntAppendsForANegativeIndexAndReplacesOtherwise)
{
    CArticWrkEvnt* a = Note(0, 60);
    CArticWrkEvnt* b = Note(480, 62);
    CArticRulSet* append = Load({"#set:1", "#func1:CArticSrchPutArrayEvnt( -1, _thisEvnt)", "#prob:1"});
    CArticRulSet* atZero = Load({"#set:2", "#func1:CArticSrchPutArrayEvnt( 0.9, _thisEvnt)", "#prob:1"});
    CArticRulSet* atFour = Load({"#set:3", "#func1:CArticSrchPutArrayEvnt( 4, _thisEvnt)", "#prob:1"});
    Run(append, a);
    EXPECT_EQ(SharedArray(), (Evs{a}));
    Run(append, a);
    EXPECT_EQ(SharedArray(), (Evs{a, a}));
    Run(atZero, b);
    EXPECT_EQ(SharedArray(), (Evs{b, a}));
    Run(atFour, b);
    EXPECT_EQ(SharedArray(), (Evs{b, a, nullptr, nullptr, b}));
    Run(append, a);  // after the last index that holds a note
    EXPECT_EQ(SharedArray(), (Evs{b, a, nullptr, nullptr, b, a}));
    EXPECT_EQ(Status(append, 1), 0);
    EXPECT_TRUE(Reports().empty());
}

TEST_F(FillSteps, PutArrayEvntStoresNothingForAnAbsentEventAndLeavesNoMark)
{
    CArticWrkEvnt* last = Note(0, 60);
    CArticRulSet* set = Load({"#set:1", "#evnt1:_thisEvnt.Next", "#func1:CArticSrchPutArrayEvnt( -1, _evnt1)",
                              "#func2:CArticSrchPutArrayEvntType( 1, -1, _evnt1)", "#prob:1"});
    Run(set, last);
    EXPECT_TRUE(SharedArray().empty());
    EXPECT_EQ(Status(set, 1), 1);
    EXPECT_EQ(Status(set, 2), 1);
    EXPECT_EQ(Err(last, set), 0);
    EXPECT_TRUE(Reports().empty());
}

// An index from a rule value beyond what the container holds is named and stores nothing (it
// once asked for billions of slots).
TEST_F(FillSteps, PutArrayEvntNamesAnIndexTheContainerRefuses)
{
    CArticWrkEvnt* a = Note(0, 60);
    struct Case {
        const char* index;
        bool stored;
    };
    const Case cases[] = {
        {"3000000000", false},
        {"1048576", false},  // one beyond the largest index the container holds
        {"99999999999 * 99999999999", false},
        {"1048575.5", true},
    };
    int setNo = 0;
    for (const char* step : {"#func1:CArticSrchPutArrayEvnt( _val3, _thisEvnt)",
                             "#func1:CArticSrchPutArrayEvntType( 1, _val3, _thisEvnt)"}) {
        for (const Case& k : cases) {
            SCOPED_TRACE(std::string(step) + " " + k.index);
            rul.ClearRulDataEvntArray();
            ClearReports();
            const std::string val = std::string("#val3:") + k.index;
            const std::string set = "#set:" + std::to_string(++setNo);
            CArticRulSet* s = Load({set, val, step, "#prob:1"});
            Run(s, a);
            EXPECT_EQ(rul.GetTailElmNoRulDataEvnt(), k.stored ? static_cast<int>(CArticRulEvntArray::kMaxIndex) : -1);
            const std::vector<std::string> named = k.stored ? std::vector<std::string>() : std::vector<std::string>{"val3"};
            EXPECT_EQ(Reports(), named);
            EXPECT_EQ(Status(s, 1), k.stored ? 0 : 1);
            EXPECT_LT(rul.GetRulDataEvntArray()->GetSize(), static_cast<int>(CArticRulEvntArray::kMaxIndex) + 10);
        }
    }
}

TEST_F(FillSteps, PutArrayEvntTypeStoresOnlyWhenItsSwitchIsSet)
{
    CArticWrkEvnt* a = Note(0, 60);
    int setNo = 0;
    for (const char* sw : {"0", "0.1", "0 - 2"}) {
        SCOPED_TRACE(sw);
        rul.ClearRulDataEvntArray();
        const std::string val = std::string("#val1:") + sw;
        const std::string no = "#set:" + std::to_string(++setNo);
        CArticRulSet* set = Load({no, val, "#func1:CArticSrchPutArrayEvntType( _val1, -1, _thisEvnt)", "#prob:1"});
        Run(set, a);
        EXPECT_EQ(SharedArray(), setNo == 1 ? Evs{} : Evs{a});
        EXPECT_EQ(Status(set, 1), 0);
    }
    EXPECT_TRUE(Reports().empty());
}
