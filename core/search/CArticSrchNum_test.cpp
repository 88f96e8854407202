// The n-th-neighbour steps and the rest tests run from "#func" lines.
#include "search/CArticSrchNum.h"
#include "search/CArticSrchPreRest.h"

#include "testing/SrchTestKit.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using NumSteps = srchtest::SrchStepFixture;

} // namespace

TEST_F(NumSteps, CountedNeighboursSkipNotesWithoutFingeringOnTheString)
{
    CArticWrkEvnt* a = FngNote(0, 60, 1);
    Note(240, 61);  // no fingering: .Next counts it as string 0, n-th never
    CArticWrkEvnt* b = FngNote(480, 62, 1);
    Note(600, 70, 240, 100, blk2);  // deselected track
    CArticWrkEvnt* c = FngNote(960, 64, 1);
    CArticRulSet* set = Load({"#set:2", "#val1:2.9", "#func1:CArticSrchNextNum( _thisEvnt, 1, &_evnt1)",
                              "#func2:CArticSrchPreNum( _thisEvnt, 2, &_evnt2)",
                              "#func3:CArticSrchWrkNextNum( _thisEvnt, _val1, &_evnt3)",
                              "#func4:CArticSrchWrkPreNum( _thisEvnt, 1, &_evnt4)", "#prob:1"});
    Run(set, a);
    EXPECT_EQ(Evnt(set, 1), b);
    EXPECT_EQ(Evnt(set, 3), b);  // the second following note: bare, then b
    EXPECT_EQ(Evnt(set, 2), nullptr);
    EXPECT_EQ(Evnt(set, 4), nullptr);
    EXPECT_EQ(Err(a, set), 1);  // not found: the current note is marked

    Run(set, c);
    EXPECT_EQ(Evnt(set, 2), a);
    EXPECT_EQ(Evnt(set, 4), b);  // the note of the deselected track is passed over
    EXPECT_EQ(Evnt(set, 1), nullptr);
    EXPECT_TRUE(Reports().empty());
}

TEST_F(NumSteps, ACountBelowOneFindsNothingAndMarksTheNote)
{
    CArticWrkEvnt* a = Note(0, 60);
    Note(480, 62);
    CArticRulSet* set = Load({"#set:3", "#evnt2:_thisEvnt.Pre", "#func1:CArticSrchWrkNextNum( _thisEvnt, 0.5, &_evnt1)",
                              "#func2:CArticSrchWrkNextNum( _evnt2, 1, &_evnt3)", "#prob:1"});
    Run(set, a);
    EXPECT_EQ(Evnt(set, 1), nullptr);
    EXPECT_EQ(Evnt(set, 3), nullptr);
    EXPECT_EQ(Err(a, set), 1);

    CArticRulSet* only = Load({"#set:4", "#evnt2:_thisEvnt.Pre", "#func1:CArticSrchWrkNextNum( _evnt2, 1, &_evnt3)",
                               "#prob:1"});
    Run(only, a);
    EXPECT_EQ(Evnt(only, 3), nullptr);
    EXPECT_EQ(Err(a, only), 0);  // a missing event input leaves no mark
    EXPECT_TRUE(Reports().empty());
}

TEST_F(NumSteps, RestBeforeANote)
{
    // 0-100, 200-260, then 300-500 (rest 40), then 500 starting as 300 ends (rest 0).
    CArticWrkEvnt* first = Note(0, 60, 100);
    Note(200, 62, 60);
    CArticWrkEvnt* n300 = Note(300, 64, 200);
    CArticWrkEvnt* n500 = Note(500, 65, 100);
    struct Row {
        CArticWrkEvnt* note;
        const char* threshold;
        double preRest;
        double wrkPreRest;
    };
    const Row rows[] = {
        {first, "0", 1.0, 1.0},
        {first, "1", 0.0, 0.0},
        {n300, "40", 1.0, 1.0},
        {n300, "41", 0.0, 0.0},
        {n300, "-1", 0.0, 1.0},  // unsigned 32 bits / signed 64 bits
        {n500, "0", 1.0, 1.0},
        {n500, "1", 0.0, 0.0},
    };
    int setNo = 0;
    for (const Row& r : rows) {
        SCOPED_TRACE(std::to_string(r.note->GetTime()) + " threshold " + r.threshold);
        const std::string set = "#set:" + std::to_string(++setNo);
        const std::string val = std::string("#val1:") + r.threshold;
        CArticRulSet* s = Load({set.c_str(), val.c_str(), "#func1:CArticSrchPreRest( _thisEvnt, _val1, &_val2)",
                                "#func2:CArticSrchWrkPreRest( _thisEvnt, _val1, &_val3)", "#prob:1"});
        Run(s, r.note);
        EXPECT_EQ(Val(s, 2), r.preRest);
        EXPECT_EQ(Val(s, 3), r.wrkPreRest);
    }
}

TEST_F(NumSteps, WorkRestLooksAcrossSelectedTracksOnly)
{
    Note(0, 60, 100);
    Note(300, 50, 100, 100, blk2);  // deselected: ignored
    CArticWrkTrk* trk3 = model.AddTrk(3, 1);
    Note(200, 55, 40, 100, qvtest::WrkModelBuilder::Blk(trk3));  // ends at 240
    CArticWrkEvnt* n = Note(400, 62, 100);
    CArticRulSet* set = Load({"#set:1", "#func1:CArticSrchPreRest( _thisEvnt, 300, &_val1)",
                              "#func2:CArticSrchWrkPreRest( _thisEvnt, 160, &_val2)",
                              "#func3:CArticSrchWrkPreRest( _thisEvnt, 161, &_val3)", "#prob:1"});
    Run(set, n);
    EXPECT_EQ(Val(set, 1), 1.0);  // in its block the rest is 300
    EXPECT_EQ(Val(set, 2), 1.0);  // over the work tracks 160
    EXPECT_EQ(Val(set, 3), 0.0);
}
