// Same-key area search and swing run from "#func" lines.
#include "search/CArticSrchAreaType.h"

#include "edit/CArticWrkUtil.h"
#include "testing/ReportDouble.h"
#include "testing/SrchTestKit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using AreaSteps = srchtest::SrchStepFixture;

} // namespace

// The window runs from 960 to 1440. Of the key 64 notes only those at 1200 and 1400 qualify for
// the model-wide search, and the note at 1300 has the wrong key.
TEST_F(AreaSteps, FirstOrLastNoteOfTheKeyInTheWindow)
{
    CArticWrkEvnt* current = Note(960, 60);
    CArticWrkEvnt* early = Note(1200, 64);
    Note(1300, 65);
    CArticWrkBlk* blk3 = qvtest::WrkModelBuilder::Blk(model.AddTrk(3, 1));
    CArticWrkEvnt* late = Note(1400, 64, 240, 100, blk3);
    Note(1500, 64, 240, 100, blk3);  // outside the window
    Note(1450, 64, 240, 100, blk2);  // on a deselected track
    // Step 4 looks in 0..1060, where no key 64 note starts. Step 5 asks for the current note's own
    // key, and step 6 passes a choice outside 0..1.
    CArticRulSet* set = Load({"#set:1", "#func1:CArticSrchAreaTypeWrk( 0, _thisEvnt, 0, 480, 64, &_evnt1, &_val1)",
                              "#func2:CArticSrchAreaTypeWrk( 1, _thisEvnt, 0, 480, 64, &_evnt2, &_val2)",
                              "#func3:CArticSrchAreaType( 1, _thisEvnt, 0, 480, 64, &_evnt3, &_val3)",
                              "#func4:CArticSrchAreaTypeWrk( 0, _thisEvnt, -2000, 100, 64, &_evnt4, &_val4)",
                              "#func5:CArticSrchAreaTypeWrk( 0, _thisEvnt, 0, 480, 60, &_evnt5, &_val5)",
                              "#func6:CArticSrchAreaTypeWrk( 2, _thisEvnt, 0, 480, 64, &_evnt6, &_val6)", "#prob:1"});
    Run(set, current);
    EXPECT_EQ(Evnt(set, 1), early);
    EXPECT_EQ(Val(set, 1), 1.0);
    EXPECT_EQ(Evnt(set, 2), late);
    EXPECT_EQ(Evnt(set, 3), early);  // only the note's own block
    EXPECT_EQ(Evnt(set, 4), nullptr);
    EXPECT_EQ(Val(set, 4), 0.0);
    EXPECT_EQ(Evnt(set, 5), nullptr);  // the note itself is left out
    EXPECT_EQ(Val(set, 6), 0.0);
    // Neither an empty search nor the refused choice in step 6 posts a message.
    EXPECT_TRUE(Reports().empty());
}

// The mapping stretches the first half of a group from 240 to 320 ticks and squeezes the second
// into the remaining 160. An offset of 120 thus becomes 160, and 360 becomes 400.
TEST_F(AreaSteps, SwingMapsStartAndEndThroughTheGroup)
{
    // group 480, 2 divisions, index 1 (0 in the last row), new position 320.
    struct Row {
        double flags, index;
        std::int64_t start, gate;
        double newStart, newDur;
    };
    // In the third row 1080 goes to 1120 and the end 1200 to 1280, which leaves 160. In the type 0
    // row the group begins at the note, so its start has offset 0 while the end goes from offset
    // 240 to 320. In the last row start and end are both group starts and move by 320 alike, so
    // the length stays 480.
    const Row rows[] = {
        {1, 1, 960 + 240, 240, 960 + 320, 160},  // the off-beat eighth
        {1, 1, 960, 240, 960, 320},
        {1, 1, 960 + 120, 120, 960 + 160, 160},
        {1, 1, 960 + 360, 120, 960 + 400, 80},
        {3, 1, 960 + 240, 240, 960 + 240, 240},  // the start stays
        {5, 1, 960 + 240, 240, 960 + 320, 160},  // the end stays
        {0, 1, 960 + 240, 240, 960 + 240, 320},  // type 0: the start never moves
        {1, 0, 960, 480, 960 + 320, 480},        // index 0: a group start moves by the position
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.flags << " " << r.index << " " << r.start);
        CArticRulSet* set = Load(std::vector<std::string>{
            "#set:1",
            "#func1:CArticSrchSwing( " + std::to_string(static_cast<int>(r.flags)) + ", _thisEvnt, 480, 2, " +
                std::to_string(static_cast<int>(r.index)) + ", 320, &_val1, &_val2)",
            "#prob:1"});
        Run(set, Note(r.start, 60, r.gate, 100, blk2));
        EXPECT_EQ(Val(set, 1), r.newStart);
        EXPECT_EQ(Val(set, 2), r.newDur);
    }
    EXPECT_TRUE(Reports().empty());
}

// The first step passes SwingFrom's own checks and fails in the figure mapping, with index 1 for a
// single division. The other two are refused for group lengths 0 and -5.
TEST_F(AreaSteps, SwingFailuresGiveZero)
{
    CArticWrkEvnt* note = Note(1200, 60);
    CArticRulSet* set = Load({"#set:1", "#func1:CArticSrchSwing( 1, _thisEvnt, 480, 1, 1, 320, &_val1, &_val2)",
                              "#func2:CArticSrchSwing( 1, _thisEvnt, 0, 2, 1, 320, &_val3, &_val4)",
                              "#func3:CArticSrchSwing( 0, _thisEvnt, -5, 2, 1, 320, &_val5, &_val6)", "#prob:1"});
    // Preset to 7.0, so a 0.0 afterwards must have been written by the failing step.
    for (int i = 1; i <= 6; ++i) set->GetDataVal(i)->SetData(7.0);
    // An expression event left current answers for none of it: a step fails without a message.
    qvtest::ReportDouble current;
    CArticWrkUtil::SetExpEvnt(&current);
    Run(set, note);
    // The scope inside SwingFrom sets null for its duration only; the earlier event has to be back
    // afterwards.
    EXPECT_EQ(CArticWrkUtil::GetExpEvnt(), &current);
    // The pointer refers to a local object and must not outlive this test.
    CArticWrkUtil::SetExpEvnt(nullptr);
    for (int i = 1; i <= 6; ++i) EXPECT_EQ(Val(set, i), 0.0) << i;
    EXPECT_TRUE(current.reports.empty());
}

// The note itself starts at 0, so a result of 1280 can only come from slot 2, which holds 1200.
// The second step meets the -1 in slot 4, and the third names slot 10, one past the last.
TEST_F(AreaSteps, NoteInfoSwingTakesPlannedValues)
{
    CArticWrkEvnt* note = Note(0, 60);
    note->SetNoteInfo(2, 960 + 240);
    note->SetNoteInfo(3, 240);
    note->SetNoteInfo(4, -1);
    CArticRulSet* set = Load({"#set:1",
                              "#func1:CArticSrchNoteInfoSwing( 1, _thisEvnt, 480, 2, 1, 320, 2, 3, &_val1, &_val2)",
                              "#func2:CArticSrchNoteInfoSwing( 1, _thisEvnt, 480, 2, 1, 320, 4, 3, &_val3, &_val4)",
                              "#func3:CArticSrchNoteInfoSwing( 1, _thisEvnt, 480, 2, 1, 320, 2, 10, &_val5, &_val6)",
                              "#prob:1"});
    for (int i = 3; i <= 6; ++i) set->GetDataVal(i)->SetData(7.0);
    Run(set, note);
    EXPECT_EQ(Val(set, 1), 960.0 + 320);
    EXPECT_EQ(Val(set, 2), 160.0);
    for (int i = 3; i <= 6; ++i) EXPECT_EQ(Val(set, i), 0.0) << i;
    EXPECT_TRUE(Reports().empty());
}

TEST_F(AreaSteps, BindingSignatures)
{
    // Each row lists the input masks and then the output masks in argument order. The note-info
    // step has the six inputs of the plain swing step plus two numbers.
    constexpr int N = 4117, E = 2048, V = 8, EO = 8192;
    srchtest::ExpectSignatures({{"CArticSrchAreaType", {N, E, N, N, N}, {EO, V}},
                                {"CArticSrchAreaTypeWrk", {N, E, N, N, N}, {EO, V}},
                                {"CArticSrchSwing", {N, E, N, N, N, N}, {V, V}},
                                {"CArticSrchNoteInfoSwing", {N, E, N, N, N, N, N, N}, {V, V}}},
                               {}, srchtest::BuildSteps::kYes);
}
