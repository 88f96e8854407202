// First/last-event navigation run from "#func" lines, and the signatures of the navigation,
// time and harmony steps.
#include "search/CArticSrchWrk.h"

#include "search/CArticSrchUtil.h"
#include "testing/SrchTestKit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using NavSteps = srchtest::SrchStepFixture;

} // namespace

// Ties the names a script uses to their argument kinds, so a changed base class or shape shows up
// here even when the step itself still runs.
TEST(NavTimeHarmoBinding, TheNamesRegisterTheirSignaturesAndTheShapeBasesAreRefused)
{
    constexpr int E = 2048, N = 4117, NT = 4151, V = 8, EO = 8192;
    // A row lists the name, the input kinds and the output kinds, both in argument order. NT
    // stands only as the second input of the OnTime and OffTime steps; their tolerance is a plain
    // N.
    const std::vector<srchtest::SignatureRow> rows = {
        {"CArticSrchFirstEvnt", {E}, {EO}},
        {"CArticSrchLastEvnt", {E}, {EO}},
        {"CArticSrchFirstEvntMeas", {E}, {EO}},
        {"CArticSrchLastEvntMeas", {E}, {EO}},
        {"CArticSrchFirstEvntMeas2", {N}, {EO}},
        {"CArticSrchLastEvntMeas2", {N}, {EO}},
        {"CArticSrchFirstEvntMeas3", {N, N}, {EO}},
        {"CArticSrchLastEvntMeas3", {N, N}, {EO}},
        {"CArticSrchWrkFirstEvnt", {}, {EO}},
        {"CArticSrchWrkLastEvnt", {}, {EO}},
        {"CArticSrchWrkFirstEvntMeas", {E}, {EO}},
        {"CArticSrchWrkLastEvntMeas", {E}, {EO}},
        {"CArticSrchWrkFirstEvntMeas2", {N}, {EO}},
        {"CArticSrchWrkLastEvntMeas2", {N}, {EO}},
        {"CArticSrchWrkFirstEvntMeas3", {N, N}, {EO}},
        {"CArticSrchWrkLastEvntMeas3", {N, N}, {EO}},
        {"CArticSrchOnTimeCmp", {E, NT, N}, {V}},
        {"CArticSrchOnTimeLess", {E, NT}, {V}},
        {"CArticSrchOnTimeMore", {E, NT}, {V}},
        {"CArticSrchOffTimeCmp", {E, NT, N}, {V}},
        {"CArticSrchOffTimeLess", {E, NT}, {V}},
        {"CArticSrchOffTimeMore", {E, NT}, {V}},
        {"CArticSrchWrkTime", {N, N}, {V}},
        {"CArticSrchIsChord", {E, E, N}, {V}},
        {"CArticSrchHarmoNext", {E, N}, {V}},
        {"CArticSrchHarmoPre", {E, N}, {V}},
        {"CArticSrchHarmoWrkNext", {E, N}, {V}},
        {"CArticSrchHarmoWrkPre", {E, N}, {V}},
        {"CArticSrchNonChord", {E, N}, {EO}},
        {"CArticSrchWrkNonChord", {E, N}, {EO}},
    };
    // The second list holds the shape bases, which have no working Search and must not be callable
    // from a script.
    srchtest::ExpectSignatures(rows, {"CArticSrchWrk", "CArticSrchOnTime", "CArticSrchOffTime"});
}

TEST_F(NavSteps, BlockFirstAndLastPassOverControllers)
{
    // Controllers lie before and after the single note, so a search that took the block's
    // outermost events would return one of them and not the note.
    model.Cc(blk1, 0, 7, 100);
    CArticWrkEvnt* note = Note(480, 60);
    model.Cc(blk1, 960, 7, 90);
    CArticRulSet* set = Load({"#set:1", "#func1:CArticSrchFirstEvnt( _thisEvnt, &_evnt1)",
                              "#func2:CArticSrchLastEvnt( _thisEvnt, &_evnt2)", "#prob:1"});
    Run(set, note);
    EXPECT_EQ(Evnt(set, 1), note);
    EXPECT_EQ(Evnt(set, 2), note);
    // Finding the current note itself counts as a result and leaves no mark.
    EXPECT_EQ(Err(note, set), 0);
}

TEST_F(NavSteps, MeasuresOfANoteAndOfATime)
{
    // Measures of 1920 ticks (no time signature): 1 holds a and b, 2 holds c and d, 3 nothing.
    CArticWrkEvnt* a = Note(0, 60);
    CArticWrkEvnt* b = Note(480, 62);
    CArticWrkEvnt* c = Note(1920, 64);
    CArticWrkEvnt* d = Note(2400, 65);
    // Lies at the same tick as c, so a search that left the current note's block could return it.
    Note(1920, 40, 240, 100, blk2);  // another block
    CArticRulSet* set = Load({"#set:2", "#func1:CArticSrchFirstEvntMeas( _thisEvnt, &_evnt1)",
                              "#func2:CArticSrchLastEvntMeas( _thisEvnt, &_evnt2)",
                              "#func3:CArticSrchFirstEvntMeas2( 2000, &_evnt3)",
                              "#func4:CArticSrchLastEvntMeas2( 100, &_evnt4)", "#prob:1"});
    // Time 2000 lies in the measure from 1920 to 3839, whose first note is c. Time 100 lies in the
    // one from 0 to 1919, whose last note is b, although the current note is c.
    Run(set, c);
    EXPECT_EQ(Evnt(set, 1), c);  // the note itself is the first of its measure
    EXPECT_EQ(Evnt(set, 2), d);
    EXPECT_EQ(Evnt(set, 3), c);
    EXPECT_EQ(Evnt(set, 4), b);
    EXPECT_EQ(Err(c, set), 0);
    // The same set runs again for a note of measure 1, and its outputs must be bound anew to a and
    // b.
    Run(set, a);
    EXPECT_EQ(Evnt(set, 1), a);
    EXPECT_EQ(Evnt(set, 2), b);

    // A measure without notes in the block: unbound and the current note marked.
    CArticRulSet* empty = Load({"#set:3", "#func1:CArticSrchFirstEvntMeas2( 4000, &_evnt1)", "#prob:1"});
    // Tick 4000 lies in the measure that starts at 3840, where no note was placed.
    Run(empty, a);
    EXPECT_EQ(Evnt(empty, 1), nullptr);
    EXPECT_EQ(Err(a, empty), 1);
    // A search without result sets the mark only; reports are for arguments that fail.
    EXPECT_TRUE(Reports().empty());
}

TEST_F(NavSteps, ShiftedMeasureWindowCountsEarlyNotes)
{
    // Bar lines at 1920 and 3840; e starts 30 ticks before the first, f before the second.
    CArticWrkEvnt* e = Note(1890, 60);
    CArticWrkEvnt* g = Note(2400, 62);
    CArticWrkEvnt* f = Note(3810, 64);
    // Time 2000 has the measure from 1920 to 3839. A margin of 60 moves it to 1860 to 3779, which
    // takes in e at 1890 and leaves out f at 3810. With margin 0 the window is the plain measure,
    // so e drops out and f is its last note.
    CArticRulSet* set = Load({"#set:1", "#func1:CArticSrchWrkFirstEvntMeas3( 2000, 60, &_evnt1)",
                              "#func2:CArticSrchWrkLastEvntMeas3( 2000, 60, &_evnt2)",
                              "#func3:CArticSrchFirstEvntMeas3( 2000, 60, &_evnt3)",
                              "#func4:CArticSrchWrkFirstEvntMeas3( 2000, 0, &_evnt4)",
                              "#func5:CArticSrchLastEvntMeas3( 2000, 0, &_evnt5)", "#prob:1"});
    Run(set, g);
    EXPECT_EQ(Evnt(set, 1), e);
    EXPECT_EQ(Evnt(set, 2), g);  // f belongs to the next window
    // The block form shifts its window in the same way as the working-model form.
    EXPECT_EQ(Evnt(set, 3), e);
    EXPECT_EQ(Evnt(set, 4), g);
    EXPECT_EQ(Evnt(set, 5), f);
    EXPECT_EQ(Err(g, set), 0);
}

TEST_F(NavSteps, WorkScopeSkipsDeselectedTracksAndMarksOnlyForMeasures)
{
    CArticWrkEvnt* a = Note(0, 60);
    // The note does lie in the measure searched, so an unbound output below can only come from its
    // track being left out.
    Note(1920, 40, 240, 100, blk2);  // measure 2 only in the deselected track
    CArticRulSet* set = Load({"#set:4", "#func1:CArticSrchWrkFirstEvntMeas3( 2000, 0, &_evnt1)", "#prob:1"});
    Run(set, a);
    EXPECT_EQ(Evnt(set, 1), nullptr);
    // Inputs and output resolved and the measure search found nothing, which is the case that
    // marks the current note.
    EXPECT_EQ(Err(a, set), 1);

    CArticRulSet* ends = Load({"#set:5", "#func1:CArticSrchWrkFirstEvnt( &_evnt1)",
                               "#func2:CArticSrchWrkLastEvnt( &_evnt2)",
                               "#func3:CArticSrchWrkFirstEvntMeas( _thisEvnt, &_evnt3)",
                               "#func4:CArticSrchWrkLastEvntMeas2( 100, &_evnt4)", "#prob:1"});
    // With a as the one note in a selected track, first and last, by model and by measure, must
    // agree on it.
    Run(ends, a);
    EXPECT_EQ(Evnt(ends, 1), a);
    EXPECT_EQ(Evnt(ends, 2), a);
    EXPECT_EQ(Evnt(ends, 3), a);
    EXPECT_EQ(Evnt(ends, 4), a);

    CArticRulSet* whole = Load({"#set:6", "#func1:CArticSrchWrkLastEvnt( &_evnt1)", "#prob:1"});
    // With this track deselected too, the model has no note left to offer. The whole-model step
    // then leaves its output unbound but, unlike the measure steps, sets no mark.
    trk1->SetSelTrk(0);
    Run(whole, a);
    EXPECT_EQ(Evnt(whole, 1), nullptr);
    EXPECT_EQ(Err(a, whole), 0);
    EXPECT_TRUE(Reports().empty());
}

TEST_F(NavSteps, FailingInputsLeaveTheOutputUnbound)
{
    CArticWrkEvnt* a = Note(0, 60);
    // The note is alone in its block, so _evnt5 has no event to hold, while _val1 is readable but
    // negative. The three steps thus cover a refused time, an unresolved event and a refused
    // margin beside a good time.
    CArticRulSet* set = Load({"#set:7", "#val1:-1", "#evnt5:_thisEvnt.Next",
                              "#func1:CArticSrchFirstEvntMeas2( _val1, &_evnt1)",
                              "#func2:CArticSrchFirstEvntMeas( _evnt5, &_evnt2)",
                              "#func3:CArticSrchLastEvntMeas3( 10, _val1, &_evnt3)", "#prob:1"});
    Run(set, a);
    EXPECT_EQ(Evnt(set, 1), nullptr);
    EXPECT_EQ(Evnt(set, 2), nullptr);
    EXPECT_EQ(Evnt(set, 3), nullptr);
    // The first and third step both refuse _val1 and name it once each; the second fails on its
    // event and adds no report.
    EXPECT_EQ(Reports(), (std::vector<std::string>{"val1", "val1"}));
    EXPECT_EQ(Err(a, set), 0);  // the missing neighbour marks nothing, nor does the failed search
}

TEST_F(NavSteps, ExtremeNumbersInTheNavigationTimeAndHarmonyStepsGiveDefinedResults)
{
    Note(0, 60, 480);
    CArticWrkEvnt* n = Note(240, 62, 480);
    Note(960, 64, -7);
    Note(300, 40, 100, 100, blk2);
    int setNo = 0;
    // The value under test serves in turn as time, margin and tolerance, and a new set number
    // keeps the sets of the loop apart.
    for (const char* value : srchtest::kExtremeNumbers) {
        SCOPED_TRACE(value);
        const std::string set = "#set:" + std::to_string(++setNo);
        const std::string val = std::string("#val9:") + value;
        // Outputs carry the number of their step, and 9 is skipped because _val9 holds the input.
        // In step 8 the fixed 4294967296 is 2^32, beyond what 32 bits hold.
        CArticRulSet* s = Load({set.c_str(), val.c_str(),
                                "#func1:CArticSrchFirstEvntMeas2( _val9, &_evnt1)",
                                "#func2:CArticSrchLastEvntMeas3( _val9, _val9, &_evnt2)",
                                "#func3:CArticSrchWrkFirstEvntMeas2( _val9, &_evnt3)",
                                "#func4:CArticSrchWrkLastEvntMeas3( _val9, _val9, &_evnt4)",
                                "#func5:CArticSrchOnTimeCmp( _thisEvnt, _val9, _val9, &_val5)",
                                "#func6:CArticSrchOffTimeLess( _thisEvnt, _val9, &_val6)",
                                "#func7:CArticSrchOffTimeCmp( _thisEvnt, 700, _val9, &_val7)",
                                "#func8:CArticSrchWrkTime( _val9, 4294967296, &_val8)",
                                "#func10:CArticSrchWrkTime( 0, _val9, &_val10)",
                                "#func11:CArticSrchIsChord( _thisEvnt, _thisEvnt.Next, _val9, &_val11)",
                                "#func12:CArticSrchHarmoNext( _thisEvnt, _val9, &_val12)",
                                "#func13:CArticSrchHarmoPre( _thisEvnt, _val9, &_val13)",
                                "#func14:CArticSrchHarmoWrkNext( _thisEvnt, _val9, &_val14)",
                                "#func15:CArticSrchHarmoWrkPre( _thisEvnt, _val9, &_val15)",
                                "#func16:CArticSrchNonChord( _thisEvnt, _val9, &_evnt16)",
                                "#func17:CArticSrchWrkNonChord( _thisEvnt, _val9, &_evnt17)", "#prob:1"});
        Run(s, n);
        // These steps answer a yes or no question, so even an extreme input must give exactly 0.0
        // or 1.0. NaN equals neither and would fail the check.
        for (int i : {5, 6, 7, 11, 12, 13, 14, 15}) {
            const double v = Val(s, i);
            EXPECT_TRUE(v == 0.0 || v == 1.0) << "_val" << i << " = " << v;
        }
        // The two CArticSrchWrkTime results have to stay within 0 to 7. NaN fails both
        // comparisons, so it cannot pass as being in range.
        for (int i : {8, 10}) {
            const double v = Val(s, i);
            EXPECT_TRUE(v >= 0.0 && v <= 7.0) << "_val" << i << " = " << v;
        }
    }
}
