// The step fixture's model and readers, as the step tests rely on them.
#include "testing/SrchTestKit.h"

#include <gtest/gtest.h>

using srchtest::SrchStepFixture;

class StepFixture : public SrchStepFixture {};

TEST_F(StepFixture, ModelHasASelectedAndADeselectedTrackAndFingering)
{
    TimeSig(0, 3, 4);
    CArticWrkEvnt* bare = Note(0, 60);
    CArticWrkEvnt* hidden = Note(240, 61, 240, 100, blk2);  // on the deselected track
    CArticWrkEvnt* fingered = FngNote(1440, 62, 3);
    EXPECT_EQ(trk1->GetSelTrk(), 1);
    EXPECT_EQ(trk2->GetSelTrk(), 0);
    std::uint32_t meas = 0, beat = 0, tick = 0;
    fingered->GetMeas(&meas, &beat, &tick);
    EXPECT_EQ(meas, 2u);  // 3/4: the second measure starts at 1440

    CArticRulSet* set = Load({"#set:4", "#evnt1:_thisEvnt.WrkNext", "#func1:CArticSrchCopy(_evnt1.Key, &_val9)",
                              "#func2:CArticSrchCopy(_thisEvnt.Gen, &_val8)", "#prob:_val9"});
    EXPECT_DOUBLE_EQ(Run(set, bare), 62.0);  // the deselected track's note is passed over
    EXPECT_EQ(Evnt(set, 1), fingered);
    EXPECT_EQ(Err(bare, set), 1);  // no fingering on the bare note
    EXPECT_EQ(Err(hidden, set), 0);
    EXPECT_EQ(Reports(), std::vector<std::string>{"thisEvnt"});  // the event reads name their variable
    ClearReports();
    Run(set, fingered);
    EXPECT_DOUBLE_EQ(Val(set, 8), 3.0);
    EXPECT_EQ(Err(fingered, set), 1);  // no next note
    EXPECT_TRUE(Reports().empty());  // an absent neighbour only marks the note
    EXPECT_EQ(TryLoad({"#set:5", "#func1:CArticSrchCopy(\"x\", &_val9)"}), 1);
}
