// Song and voice context steps run from "#func" lines.
#include "search/CArticSrchProNum.h"

#include "search/CTolvanDataVexa.h"
#include "testing/PhraseLibFolder.h"
#include "testing/ServedDriver.h"
#include "testing/ServedHostSong.h"
#include "testing/SrchTestKit.h"
#include "work/CArticWrkTrk.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using ContextSteps = srchtest::SrchStepFixture;

} // namespace

TEST_F(ContextSteps, TheSongVoiceOfTheNotesChannel)
{
    // Port id 12 is port number 1; its channel 3 plays program 24 with bank 0/0.
    qvtest::ServedHostSong s;
    CBlock* songBlk = s.b.AddBlock(s.AddTrack(12, 3), 0, 1920);
    // Controllers 0 and 32 are the MIDI bank select MSB and LSB.
    s.b.Cc(songBlk, 0, 3, 0, 0);
    s.b.Cc(songBlk, 0, 3, 32, 0);
    s.b.Short(songBlk, 0x200, 10, 3, 24);
    s.b.Note(songBlk, 960, 3, 60, 480);
    // Comes after the song's events are in place and before the step runs, since the step searches
    // the channel table.
    s.mgr.CalcArrayCh();
    // The step builds its key from the note's own track, so trk1 needs the song track's port
    // number and channel: 1 * 256 + 3 = 259.
    trk1->SetPort(1);
    trk1->SetCh(3);
    CArticRulSet* set = Load({"#set:1", "#func1:CArticSrchProNum( _thisEvnt, &_val1, &_val2, &_val3)", "#prob:1"});
    // 7.0 is none of the expected results, so the zeros checked below must have been written by
    // the step.
    for (int i = 1; i <= 3; ++i) set->GetDataVal(i)->SetData(7.0);
    Run(set, Note(0, 60));
    EXPECT_EQ(Val(set, 1), 24.0);
    EXPECT_EQ(Val(set, 2), 0.0);
    EXPECT_EQ(Val(set, 3), 0.0);

    // A channel without entry leaves the outputs.
    for (int i = 1; i <= 3; ++i) set->GetDataVal(i)->SetData(7.0);
    // The note now lies on another track, which was not given port 1 and channel 3, so the search
    // for its key fails.
    Run(set, Note(0, 60, 240, 100, blk2));
    EXPECT_EQ(Val(set, 1), 7.0);
    EXPECT_EQ(Val(set, 3), 7.0);
    EXPECT_TRUE(Reports().empty());
}

TEST_F(ContextSteps, WithoutEditorManagerTheOutputsStay)
{
    CArticRulSet* set = Load({"#set:1", "#func1:CArticSrchProNum( _thisEvnt, &_val1, &_val2, &_val3)",
                              "#func2:CArticSrchProNumOfVexa(&_val4, &_val5, &_val6)",
                              "#func3:CArticSrchSelTrk(&_val7)", "#prob:1"});
    // The preset tells the two outcomes apart: a step that leaves its outputs keeps 7.0, one that
    // writes zeros replaces it.
    for (int i = 1; i <= 7; ++i) set->GetDataVal(i)->SetData(7.0);
    Run(set, Note(0, 60));
    EXPECT_EQ(Val(set, 1), 7.0);
    // These two steps write zeros for an absent context, where CArticSrchProNum above returns
    // before writing.
    EXPECT_EQ(Val(set, 4), 0.0);
    EXPECT_EQ(Val(set, 5), 0.0);
    EXPECT_EQ(Val(set, 6), 0.0);
    EXPECT_EQ(Val(set, 7), 0.0);
}

TEST_F(ContextSteps, TheTargetVoiceOfTheRunningConversion)
{
    qvtest::DrivenHostSong s;
    // Three different values, so that a swap of program, MSB and LSB would show.
    s.driver.prm.m_program = 33;
    s.driver.prm.m_bankMsb = 104;
    s.driver.prm.m_bankLsb = 2;
    rul.SetCEditor(&s.facade);
    CArticRulSet* set = Load({"#set:1", "#func1:CArticSrchProNumOfVexa(&_val1, &_val2, &_val3)",
                              "#func2:CArticSrchSelTrk(&_val4)", "#prob:1"});
    // Preset away from 0, so the 0.0 expected below shows that CArticSrchSelTrk wrote its count.
    set->GetDataVal(4)->SetData(7.0);
    Run(set, Note(0, 60));
    EXPECT_EQ(Val(set, 1), 33.0);
    EXPECT_EQ(Val(set, 2), 104.0);
    EXPECT_EQ(Val(set, 3), 2.0);
    EXPECT_EQ(Val(set, 4), 0.0);
}

TEST_F(ContextSteps, TrackSelectionAndAttribute)
{
    trk1->SetTrkAttr(5);
    CArticRulSet* set = Load({"#set:1", "#func1:CArticSrchTrkSelected( _thisEvnt, &_val1)",
                              "#func2:CArticSrchTrkAttri( _thisEvnt, &_val2)", "#prob:1"});
    Run(set, Note(0, 60));
    EXPECT_EQ(Val(set, 1), 1.0);
    EXPECT_EQ(Val(set, 2), 5.0);
    // The same rule set runs again, so the 1.0 and 5.0 of the first note must be overwritten. Only
    // trk1 was given an attribute, which shows that the answer follows the note's own track.
    Run(set, Note(0, 60, 240, 100, blk2));
    EXPECT_EQ(Val(set, 1), 0.0);
    EXPECT_EQ(Val(set, 2), 0.0);
}

TEST_F(ContextSteps, PhraseFileLengthFromTheLibrary)
{
    qvtest::PhraseLibFolder lib;
    // The last event starts at tick 1920, which is the length the steps must report.
    const std::string full = lib.WritePb("Vib3-g02.mid", {{0, 0}, {960, 100}, {1920, 0}});
    // The second name differs from the file's only in case and must still be found; the third
    // names no file in the folder.
    CArticRulSet* set = Load(std::vector<std::string>{
        "#set:1", "#str1:Vib3-g02.mid", "#str2:vib3-G02.MID", "#str3:Missing.mid", "#str4:" + full,
        "#func1:CArticSrchGetSmfSize( _str1, &_val1)", "#func2:CArticSrchGetSmfSize( _str2, &_val2)",
        "#func3:CArticSrchGetSmfSize( _str3, &_val3)", "#func4:CArticSrchGetSmfSize( _str4, &_val4)", "#prob:1"});
    // Preset so that the 0.0 below proves a failed load still writes its output.
    set->GetDataVal(3)->SetData(7.0);
    Run(set, Note(0, 60));
    EXPECT_EQ(Val(set, 1), 1920.0);
    EXPECT_EQ(Val(set, 2), 1920.0);
    EXPECT_EQ(Val(set, 3), 0.0);
    EXPECT_EQ(Val(set, 4), 1920.0);  // a full path is taken as it is
    EXPECT_TRUE(Reports().empty());
}

TEST(CTolvanDataVexa, AccessorsKeepTheirFields)
{
    CTolvanDataVexa v{};
    v.SetProName("Nylon");
    v.SetProNum(-3);
    v.SetVeloMin(12, 3, 9);
    v.SetVeloMax(1, 0, 7);
    v.SetVocalPG(12, 4);
    EXPECT_EQ(v.GetProName(), qv::ByteString("Nylon"));
    EXPECT_EQ(v.GetProNum(), -3);
    EXPECT_EQ(v.GetVeloMin(12, 3), 9);
    EXPECT_EQ(v.GetVeloMax(1, 0), 7);
    // Only the maximum was set for this pair, so a 0 here shows that minimum and maximum are
    // stored apart.
    EXPECT_EQ(v.GetVeloMin(1, 0), 0);
    EXPECT_EQ(v.GetVocalPG(12), 4);
}

TEST_F(ContextSteps, BindingSignatures)
{
    // T, E and V stand for a text, an event and a value argument; each row gives a step's inputs,
    // then its outputs.
    constexpr int T = 34, E = 2048, V = 8;
    srchtest::ExpectSignatures({{"CArticSrchProNum", {E}, {V, V, V}},
                                {"CArticSrchProNumOfVexa", {}, {V, V, V}},
                                {"CArticSrchSelTrk", {}, {V}},
                                {"CArticSrchTrkSelected", {E}, {V}},
                                {"CArticSrchTrkAttri", {E}, {V}},
                                {"CArticSrchGetSmfSize", {T}, {V}}},
                               {"CTolvanDataVexa"}, srchtest::BuildSteps::kYes);
}
