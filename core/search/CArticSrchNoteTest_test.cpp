// Key, velocity, duration and note-info comparisons run from "#func" lines, one table; a set
// holding every step of these families keeps its results when copied.
#include "search/CArticSrchDur.h"
#include "search/CArticSrchIs.h"
#include "search/CArticSrchKey.h"
#include "search/CArticSrchNoteInfoVal.h"
#include "search/CArticSrchUtil.h"
#include "search/CArticSrchVelo.h"

#include "testing/SrchTestKit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace {

using NoteCmpSteps = srchtest::SrchStepFixture;

} // namespace

// Each row gives a step's name, then its inputs and its outputs in the order a "#func" line passes
// them: CArticSrchDurCont takes an event and three numbers, then writes one value. Swapping or
// dropping an argument in a step's registration fails here before any rule text is run.
TEST(NoteStepBinding, TheNamesRegisterTheirSignaturesAndTheShapeBasesAreRefused)
{
    // E and N mark event and number inputs, V and EO value and event outputs. The codes are
    // compared as they stand, so they have to match what the steps register.
    constexpr int E = 2048, N = 4117, V = 8, EO = 8192;
    const std::vector<srchtest::SignatureRow> rows = {
        {"CArticSrchIsEvnt", {E}, {V}},
        {"CArticSrchIsNext", {E}, {V}},
        {"CArticSrchIsPre", {E}, {V}},
        {"CArticSrchIsWrkNext", {E}, {V}},
        {"CArticSrchIsWrkPre", {E}, {V}},
        {"CArticSrchIsSameEvnt", {E, E}, {V}},
        {"CArticSrchKeyCmp", {E, N}, {V}},
        {"CArticSrchKeyLess", {E, N}, {V}},
        {"CArticSrchKeyMore", {E, N}, {V}},
        {"CArticSrchKeySummit", {E}, {V}},
        {"CArticSrchVeloCmp", {E, N, N}, {V}},
        {"CArticSrchVeloLess", {E, N}, {V}},
        {"CArticSrchVeloMore", {E, N}, {V}},
        {"CArticSrchDurCmp", {E, N, N}, {V}},
        {"CArticSrchDurLess", {E, N}, {V}},
        {"CArticSrchDurMore", {E, N}, {V}},
        {"CArticSrchDurCont", {E, N, N, N}, {V}},
        {"CArticSrchNoteInfoValCmp", {E, N, N, N}, {V}},
        {"CArticSrchNoteInfoValLess", {E, N, N}, {V}},
        {"CArticSrchNoteInfoValMore", {E, N, N}, {V}},
        {"CArticSrchProbPre", {N}, {EO, V}},
        {"CArticSrchProbNext", {N}, {EO, V}},
        {"CArticSrchProbWrkPre", {N}, {EO, V}},
        {"CArticSrchProbWrkNext", {N}, {EO, V}},
        {"CArticSrchProbPre2", {N, E}, {EO, V}},
        {"CArticSrchProbNext2", {N, E}, {EO, V}},
        {"CArticSrchProbWrkPre2", {N, E}, {EO, V}},
        {"CArticSrchProbWrkNext2", {N, E}, {EO, V}},
        {"CArticSrchNextNum", {E, N}, {EO}},
        {"CArticSrchPreNum", {E, N}, {EO}},
        {"CArticSrchWrkNextNum", {E, N}, {EO}},
        {"CArticSrchWrkPreNum", {E, N}, {EO}},
        {"CArticSrchPreRest", {E, N}, {V}},
        {"CArticSrchWrkPreRest", {E, N}, {V}},
    };
    // The second list holds names that must not be callable. CArticSrchNum, for one, is just the
    // frame its four steps run in, and its own Search does nothing.
    srchtest::ExpectSignatures(rows, {"CArticSrchIs", "CArticSrchProb", "CArticSrchProb2", "CArticSrchKey",
                                      "CArticSrchVelo", "CArticSrchDur", "CArticSrchNum"});
}

// One note is rewritten for each row and a single step is run on it. Key and velocity operands are
// cut to a byte and duration operands to 32 unsigned bits, while the note's own gate keeps its
// sign: a gate of -5 is less than an operand of 0.
TEST_F(NoteCmpSteps, ComparisonsTruncateAndCompareInTheirWidths)
{
    // The note under test, then a companion with key 60 (_evnt1) ; _evnt2 is missing.
    CArticWrkEvnt* n = Note(0, 60);
    // This note must follow the tested one, since the two KeyMore rows read their operand from it:
    // key 60 is not above 60, key 61 is.
    Note(1000, 60);
    struct Row {
        const char* func;  // output _val1
        int key;
        int velo;
        std::int64_t gate;
        int info;  // slot i holds info + i
        double expected;
    };
    // Windows include both ends and take the tolerance without its sign: velocity 64 with -5 spans
    // 59 to 69, so 58 misses and 69 hits. The lower end stops at 0 (10 with 20 spans 0 to 30) and
    // the upper end does not wrap (120 with 20 reaches 140, so 127 hits). For note info the slot
    // is truncated, 9.7 reading slot 9, and a slot outside 0 to 9 gives 0.0 however wide the
    // tolerance is.
    const Row rows[] = {
        {"CArticSrchKeyCmp( _thisEvnt, 60.9, &_val1)", 60, 100, 240, 0, 1.0},
        {"CArticSrchKeyCmp( _thisEvnt, -60.9, &_val1)", 60, 100, 240, 0, 0.0},  // byte 196
        {"CArticSrchKeyCmp( _thisEvnt, 316, &_val1)", 60, 100, 240, 0, 1.0},
        {"CArticSrchKeyCmp( _evnt2, 60, &_val1)", 60, 100, 240, 0, 0.0},
        {"CArticSrchKeyLess( _thisEvnt, -1, &_val1)", 127, 100, 240, 0, 1.0},  // 255
        {"CArticSrchKeyLess( _thisEvnt, 60, &_val1)", 60, 100, 240, 0, 0.0},
        {"CArticSrchKeyMore( _thisEvnt, _evnt1.Key, &_val1)", 60, 100, 240, 0, 0.0},
        {"CArticSrchKeyMore( _thisEvnt, _evnt1.Key, &_val1)", 61, 100, 240, 0, 1.0},
        {"CArticSrchVeloCmp( _thisEvnt, 120, 20, &_val1)", 60, 99, 240, 0, 0.0},
        {"CArticSrchVeloCmp( _thisEvnt, 120, 20, &_val1)", 60, 100, 240, 0, 1.0},
        {"CArticSrchVeloCmp( _thisEvnt, 120, 20, &_val1)", 60, 127, 240, 0, 1.0},
        {"CArticSrchVeloCmp( _thisEvnt, 10, 20, &_val1)", 60, 0, 240, 0, 1.0},
        {"CArticSrchVeloCmp( _thisEvnt, 10, 20, &_val1)", 60, 30, 240, 0, 1.0},
        {"CArticSrchVeloCmp( _thisEvnt, 10, 20, &_val1)", 60, 31, 240, 0, 0.0},
        {"CArticSrchVeloCmp( _thisEvnt, 64, -5, &_val1)", 60, 58, 240, 0, 0.0},
        {"CArticSrchVeloCmp( _thisEvnt, 64, -5, &_val1)", 60, 69, 240, 0, 1.0},
        {"CArticSrchVeloLess( _thisEvnt, 64, &_val1)", 60, 63, 240, 0, 1.0},
        {"CArticSrchVeloLess( _thisEvnt, 64, &_val1)", 60, 64, 240, 0, 0.0},
        {"CArticSrchVeloMore( _thisEvnt, 64, &_val1)", 60, 64, 240, 0, 0.0},
        {"CArticSrchVeloMore( _thisEvnt, -1, &_val1)", 60, 127, 240, 0, 0.0},  // 255
        {"CArticSrchDurCmp( _thisEvnt, 240, 0, &_val1)", 60, 100, 239, 0, 0.0},
        {"CArticSrchDurCmp( _thisEvnt, 240, 0, &_val1)", 60, 100, 240, 0, 1.0},
        {"CArticSrchDurCmp( _thisEvnt, 240, 0, &_val1)", 60, 100, 241, 0, 0.0},
        {"CArticSrchDurCmp( _thisEvnt, 100, 200, &_val1)", 60, 100, 0, 0, 1.0},
        {"CArticSrchDurCmp( _thisEvnt, 100, 200, &_val1)", 60, 100, 300, 0, 1.0},
        {"CArticSrchDurCmp( _thisEvnt, 100, 200, &_val1)", 60, 100, 301, 0, 0.0},
        {"CArticSrchDurLess( _thisEvnt, 121, &_val1)", 60, 100, 120, 0, 1.0},
        {"CArticSrchDurLess( _thisEvnt, 121, &_val1)", 60, 100, 121, 0, 0.0},
        {"CArticSrchDurLess( _thisEvnt, -1, &_val1)", 60, 100, 1000000, 0, 1.0},  // 2^32 - 1
        {"CArticSrchDurLess( _thisEvnt, 0, &_val1)", 60, 100, -5, 0, 1.0},
        {"CArticSrchDurMore( _thisEvnt, 120, &_val1)", 60, 100, 121, 0, 1.0},
        {"CArticSrchDurMore( _thisEvnt, 120, &_val1)", 60, 100, 120, 0, 0.0},
        {"CArticSrchDurMore( _thisEvnt, -1, &_val1)", 60, 100, 1000000, 0, 0.0},
        {"CArticSrchNoteInfoValCmp( _thisEvnt, 2, 5, 0, &_val1)", 60, 100, 240, 3, 1.0},
        {"CArticSrchNoteInfoValCmp( _thisEvnt, 2, 5, 0, &_val1)", 60, 100, 240, 2, 0.0},
        {"CArticSrchNoteInfoValCmp( _thisEvnt, 2, 5, 0, &_val1)", 60, 100, 240, 4, 0.0},
        {"CArticSrchNoteInfoValCmp( _thisEvnt, 2, 5, -1, &_val1)", 60, 100, 240, 2, 1.0},
        {"CArticSrchNoteInfoValCmp( _thisEvnt, 2, 5, -1, &_val1)", 60, 100, 240, 5, 0.0},
        {"CArticSrchNoteInfoValCmp( _thisEvnt, 9.7, 9, 0, &_val1)", 60, 100, 240, 0, 1.0},
        {"CArticSrchNoteInfoValCmp( _thisEvnt, 10, 10, 100, &_val1)", 60, 100, 240, 0, 0.0},
        {"CArticSrchNoteInfoValCmp( _thisEvnt, -1, 0, 100, &_val1)", 60, 100, 240, 0, 0.0},
        {"CArticSrchNoteInfoValCmp( _thisEvnt, _val9, 0, 100, &_val1)", 60, 100, 240, 0, 0.0},  // NaN
        {"CArticSrchNoteInfoValMore( _thisEvnt, 1, 0.5, &_val1)", 60, 100, 240, 0, 1.0},
        {"CArticSrchNoteInfoValMore( _thisEvnt, 1, 0.5, &_val1)", 60, 100, 240, -1, 0.0},
        {"CArticSrchNoteInfoValLess( _thisEvnt, 1, 1, &_val1)", 60, 100, 240, -1, 1.0},
        {"CArticSrchNoteInfoValLess( _thisEvnt, 1, 0.5, &_val1)", 60, 100, 240, 0, 0.0},
    };
    int setNo = 0;
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.func) + " key " + std::to_string(r.key) + " velo " + std::to_string(r.velo) +
                     " gate " + std::to_string(r.gate) + " info " + std::to_string(r.info));
        // All the fields a row names are set again, including the ten info slots, so nothing
        // carries over from the row before.
        n->SetPost1(static_cast<std::uint8_t>(r.key));
        n->SetPost2(static_cast<std::uint8_t>(r.velo));
        n->SetGateTime(r.gate);
        // The rising values show which slot was read: with info 3, slot 2 holds 5 and its
        // neighbours hold 4 and 6, so a step that is off by one slot fails at tolerance 0.
        for (int i = 0; i < 10; ++i) n->SetNoteInfo(i, r.info + i);
        const std::string set = "#set:" + std::to_string(++setNo);
        const std::string func = std::string("#func1:") + r.func;
        // Each row loads these helper lines, though few use them. The tested note is the first
        // one, so .Pre finds nothing for _evnt2, and 0 / 0 gives the NaN used as a slot number.
        CArticRulSet* s = Load({set.c_str(), "#evnt1:_thisEvnt.Next", "#evnt2:_thisEvnt.Pre", "#val9:0 / 0",
                                func.c_str(), "#prob:1"});
        Run(s, n);
        EXPECT_EQ(Val(s, 1), r.expected);
        // Rows with the missing event or a bad slot are included: they give 0.0 and leave the note
        // unmarked.
        EXPECT_EQ(Err(n, s), 0);
    }
    // Checked once after the loop, so it covers all rows: a missing event or an out-of-range slot
    // must not produce a message either.
    EXPECT_TRUE(Reports().empty());
}

// The keys on string 1 run 60, 64, 62, 62, so only the second note is above both its neighbours.
// The others fail through a missing, a higher or an equal neighbour.
TEST_F(NoteCmpSteps, KeySummitNeedsTwoLowerNeighboursOnTheString)
{
    CArticWrkEvnt* a = FngNote(0, 60, 1);
    // Key 80 lies between the first two notes of string 1 in time. If strings were mixed, it would
    // be the previous note of b and b's 64 would no longer be a summit.
    FngNote(240, 80, 2);  // other string, ignored
    CArticWrkEvnt* b = FngNote(480, 64, 1);
    CArticWrkEvnt* c = FngNote(960, 62, 1);
    CArticWrkEvnt* d = FngNote(1440, 62, 1);
    CArticRulSet* set = Load({"#set:1", "#func1:CArticSrchKeySummit( _thisEvnt, &_val1)", "#prob:1"});
    Run(set, b);
    EXPECT_EQ(Val(set, 1), 1.0);
    Run(set, c);
    EXPECT_EQ(Val(set, 1), 0.0);  // the next note is equal
    Run(set, a);
    EXPECT_EQ(Val(set, 1), 0.0);  // no previous note
    // The last note fails on both sides: the one before it has the same key 62, and none follows.
    Run(set, d);
    EXPECT_EQ(Val(set, 1), 0.0);
    // Having no neighbour is an ordinary 0.0 and must not mark the first or the last note as
    // failed.
    EXPECT_EQ(Err(a, set) + Err(d, set), 0);
}

// The inputs after the event are gate, count and tolerance. The run starts with the event itself,
// and each of its notes has to lie in the window.
TEST_F(NoteCmpSteps, DurContCountsARunOfGatesOnTheString)
{
    CArticWrkEvnt* a = FngNote(0, 60, 1, 110);
    // A gate of 500 fits none of the windows below, so counting this note would break the run that
    // starts at a.
    FngNote(100, 61, 2, 500);  // other string
    CArticWrkEvnt* b = FngNote(480, 62, 1, 130);
    FngNote(960, 64, 1, 120);
    CArticWrkEvnt* d = FngNote(1440, 65, 1, 140);
    // The first two steps share the window 110 to 130 and differ in count. The third widens it to
    // 90 to 150, which all four gates on the string fit, so the end of the string is the only
    // thing that can make it fail.
    CArticRulSet* set = Load({"#set:1", "#val1:2000000000",
                              "#func1:CArticSrchDurCont( _thisEvnt, 120, 3, 10, &_val2)",
                              "#func2:CArticSrchDurCont( _thisEvnt, 120, 2, 10, &_val3)",
                              "#func3:CArticSrchDurCont( _thisEvnt, 120, _val1, 30, &_val4)", "#prob:1"});
    Run(set, a);
    EXPECT_EQ(Val(set, 2), 1.0);  // 110, 130, 120
    EXPECT_EQ(Val(set, 3), 1.0);
    EXPECT_EQ(Val(set, 4), 0.0);  // the string ends after four notes: no two-billion run
    Run(set, b);
    // The 140 is above the upper end of 130, so a run of three fails while the run of two before
    // it still holds.
    EXPECT_EQ(Val(set, 2), 0.0);  // 130, 120, 140
    EXPECT_EQ(Val(set, 3), 1.0);
    Run(set, d);
    EXPECT_EQ(Val(set, 3), 0.0);  // a second note is missing
    EXPECT_TRUE(Reports().empty());
}

TEST_F(NoteCmpSteps, DurContEndsAtOnceWhenTheStringEndsUnderAHugeCount)
{
    // The gates are equal and match exactly at tolerance 0, so no note ends the walk early and the
    // result hangs on how the end of the string is handled.
    CArticWrkEvnt* a = FngNote(0, 60, 1, 240);
    FngNote(480, 62, 1, 240);
    FngNote(960, 64, 1, 240);
    CArticRulSet* set = Load({"#set:1", "#func1:CArticSrchDurCont( _thisEvnt, 240, 2000000000, 0, &_val1)", "#prob:1"});
    // Walking on past the string's end to the count took seconds a run, so these hundred runs
    // outlast the test time-out.
    for (int i = 0; i < 100; ++i) {
        Run(set, a);
        // ASSERT leaves the loop at the first wrong result instead of repeating the same failure a
        // hundred times.
        ASSERT_EQ(Val(set, 1), 0.0);
    }
    EXPECT_TRUE(Reports().empty());
}

// DurCont refuses a negative tolerance, where VeloCmp and NoteInfoValCmp drop its sign. A count of
// 1 or NaN is refused as well, and each refusal gives 0.0.
TEST_F(NoteCmpSteps, DurContReportsACountBelow2AndANegativeTolerance)
{
    CArticWrkEvnt* a = FngNote(0, 60, 1, 120);
    FngNote(480, 62, 1, 120);
    // The fourth step is the control: count 2 and tolerance 0 are the smallest values accepted,
    // and both notes have gate 120.
    CArticRulSet* set = Load({"#set:1", "#val9:0 / 0", "#func1:CArticSrchDurCont( _thisEvnt, 120, 1, 10, &_val1)",
                              "#func2:CArticSrchDurCont( _thisEvnt, 120, 2, -1, &_val2)",
                              "#func3:CArticSrchDurCont( _thisEvnt, 120, _val9, 10, &_val3)",
                              "#func4:CArticSrchDurCont( _thisEvnt, 120, 2, 0, &_val4)", "#prob:1"});
    Run(set, a);
    EXPECT_EQ(Val(set, 1), 0.0);
    EXPECT_EQ(Val(set, 2), 0.0);
    EXPECT_EQ(Val(set, 3), 0.0);
    EXPECT_EQ(Val(set, 4), 1.0);
    // One entry per refused input, in step order. A literal is reported by its text and a variable
    // by its name without the underscore; the fourth step adds nothing.
    EXPECT_EQ(Reports(), (std::vector<std::string>{"1", "-1", "val9"}));
}

// The model is arranged so that each value step gives 1.0 on x and each event step finds a note. A
// step that the copy lost or left unconnected would then show up as a difference.
TEST_F(NoteCmpSteps, ACopiedSetWithEveryNoteStepRunsWithTheSameResults)
{
    // Slot 3 is set on the other fingered notes and not on x, so the Prob steps have notes to find
    // on both sides. Key 60 before and after x also makes its 62 a summit.
    FngNote(0, 60, 1)->SetProb(3, 1.0);
    CArticWrkEvnt* x = FngNote(480, 62, 1);
    FngNote(960, 60, 1)->SetProb(3, 0.5);
    Note(1200, 50, 240, 100, blk2);
    FngNote(1440, 59, 1)->SetProb(3, 2.0);
    x->SetNoteInfo(2, 1);
    // The operands sit right beside x's values: key 62 is tested against 61, 62 and 63, velocity
    // 100 against 99 and 101, gate 240 against 239 and 241. The previous note ends at 240, so the
    // rest of 240 before x just meets its threshold.
    const qv::StringList lines = rultest::Lines({
        "#set:7",
        "#evnt1:_thisEvnt.Next",
        "#func1:CArticSrchIsEvnt( _thisEvnt.Next, &_val1)",
        "#func2:CArticSrchIsNext( _thisEvnt, &_val2)",
        "#func3:CArticSrchIsPre( _thisEvnt, &_val3)",
        "#func4:CArticSrchIsWrkNext( _thisEvnt, &_val4)",
        "#func5:CArticSrchIsWrkPre( _thisEvnt, &_val5)",
        "#func6:CArticSrchIsSameEvnt( _evnt1, _thisEvnt.Next, &_val6)",
        "#func7:CArticSrchKeyCmp( _thisEvnt, 62, &_val7)",
        "#func8:CArticSrchKeyLess( _thisEvnt, 63, &_val8)",
        "#func9:CArticSrchKeyMore( _thisEvnt, 61, &_val9)",
        "#func10:CArticSrchKeySummit( _thisEvnt, &_val10)",
        "#func11:CArticSrchVeloCmp( _thisEvnt, 90, 10, &_val11)",
        "#func12:CArticSrchVeloLess( _thisEvnt, 101, &_val12)",
        "#func13:CArticSrchVeloMore( _thisEvnt, 99, &_val13)",
        "#func14:CArticSrchDurCmp( _thisEvnt, 240, 0, &_val14)",
        "#func15:CArticSrchDurLess( _thisEvnt, 241, &_val15)",
        "#func16:CArticSrchDurMore( _thisEvnt, 239, &_val16)",
        "#func17:CArticSrchDurCont( _thisEvnt, 240, 2, 0, &_val17)",
        "#func18:CArticSrchNoteInfoValCmp( _thisEvnt, 2, 1, 0, &_val18)",
        "#func19:CArticSrchNoteInfoValLess( _thisEvnt, 2, 2, &_val19)",
        "#func20:CArticSrchNoteInfoValMore( _thisEvnt, 2, 0, &_val20)",
        "#func21:CArticSrchProbPre( 3, &_evnt21, &_val21)",
        "#func22:CArticSrchProbNext( 3, &_evnt22, &_val22)",
        "#func23:CArticSrchProbWrkPre( 3, &_evnt23, &_val23)",
        "#func24:CArticSrchProbWrkNext( 3, &_evnt24, &_val24)",
        "#func25:CArticSrchProbPre2( 3, _evnt1, &_evnt25, &_val25)",
        "#func26:CArticSrchProbNext2( 3, _evnt1, &_evnt26, &_val26)",
        "#func27:CArticSrchProbWrkPre2( 3, _evnt1, &_evnt27, &_val27)",
        "#func28:CArticSrchProbWrkNext2( 3, _evnt1, &_evnt28, &_val28)",
        "#func29:CArticSrchNextNum( _thisEvnt, 2, &_evnt29)",
        "#func30:CArticSrchPreNum( _thisEvnt, 1, &_evnt30)",
        "#func31:CArticSrchWrkNextNum( _thisEvnt, 2, &_evnt31)",
        "#func32:CArticSrchWrkPreNum( _thisEvnt, 1, &_evnt32)",
        "#func33:CArticSrchPreRest( _thisEvnt, 240, &_val33)",
        "#func34:CArticSrchWrkPreRest( _thisEvnt, 1, &_val34)",
        "#prob:1",
    });
    // The source is on the heap so that it can be destroyed before the copy runs.
    auto src = std::make_unique<CArticRulSet>(&rul, &model.Wrk());
    int dup = 0;
    ASSERT_EQ(src->Load(lines, &dup), 0);
    // With all 34 steps present, a line that failed to load cannot pass unnoticed as a missing
    // output.
    ASSERT_EQ(src->GetSrchEvntList()->GetCount(), 34);

    // Every value and event output of a run.
    const auto outputs = [](CArticRulSet* set) {
        std::vector<double> vals;
        std::vector<CArticWrkEvnt*> evnts;
        for (int i = 1; i <= 34; ++i) {
            if (set->GetDataVal(i)) vals.push_back(Val(set, i));
            // _evnt1 is left out because an "#evnt" line sets it, not a step.
            if (i > 1 && set->GetDataEvnt(i)) evnts.push_back(Evnt(set, i));
        }
        return std::make_pair(vals, evnts);
    };
    Run(src.get(), x);
    const auto before = outputs(src.get());
    // Steps 21 to 28 bind an event and a value, and 29 to 32 an event alone. That makes 12 events
    // and leaves 30 values out of 34 steps.
    ASSERT_EQ(before.second.size(), 12u);
    EXPECT_EQ(before.first, std::vector<double>(30, 1.0));  // every test holds on this note
    EXPECT_EQ(std::count(before.second.begin(), before.second.end(), nullptr), 0);
    EXPECT_EQ(Err(x, src.get()), 0);

    CArticRulSet copy(&rul, &model.Wrk());
    copy = *src;
    // The source has to go before the copy runs: a step still tied to the source's variables would
    // otherwise find them alive and appear to work.
    src.reset();
    Run(&copy, x);
    // Event outputs are compared as pointers, which holds because both sets run on the same model.
    EXPECT_EQ(outputs(&copy), before);
    EXPECT_TRUE(Reports().empty());
}

// The tested note has a neighbour on each side, so the walking and rest steps have notes to work
// on. The following gate of -7 also brings a negative duration into the DurCont runs.
TEST_F(NoteCmpSteps, ExtremeNumbersInEveryNumericPositionGiveDefinedResults)
{
    FngNote(0, 60, 1)->SetProb(1, 1.0);
    CArticWrkEvnt* n = FngNote(480, 62, 1);
    FngNote(960, 64, 1, -7);
    int setNo = 0;
    for (const char* value : srchtest::kExtremeNumbers) {
        SCOPED_TRACE(value);
        const std::string set = "#set:" + std::to_string(++setNo);
        const std::string val = std::string("#val9:") + value;
        // Number 9 is skipped among the steps because _val9 carries the extreme value. Step 12
        // repeats DurCont with a count of 2, so that extreme gates and tolerances are tried with a
        // valid count, and step 14 fixes the slot at 1 for the same reason.
        CArticRulSet* s = Load({set.c_str(), val.c_str(),
                                "#func1:CArticSrchKeyCmp( _thisEvnt, _val9, &_val1)",
                                "#func2:CArticSrchKeyLess( _thisEvnt, _val9, &_val2)",
                                "#func3:CArticSrchKeyMore( _thisEvnt, _val9, &_val3)",
                                "#func4:CArticSrchVeloCmp( _thisEvnt, _val9, _val9, &_val4)",
                                "#func5:CArticSrchVeloLess( _thisEvnt, _val9, &_val5)",
                                "#func6:CArticSrchVeloMore( _thisEvnt, _val9, &_val6)",
                                "#func7:CArticSrchDurCmp( _thisEvnt, _val9, _val9, &_val7)",
                                "#func8:CArticSrchDurLess( _thisEvnt, _val9, &_val8)",
                                "#func10:CArticSrchDurMore( _thisEvnt, _val9, &_val10)",
                                "#func11:CArticSrchDurCont( _thisEvnt, _val9, _val9, _val9, &_val11)",
                                "#func12:CArticSrchDurCont( _thisEvnt, _val9, 2, _val9, &_val12)",
                                "#func13:CArticSrchNoteInfoValCmp( _thisEvnt, _val9, _val9, _val9, &_val13)",
                                "#func14:CArticSrchNoteInfoValLess( _thisEvnt, 1, _val9, &_val14)",
                                "#func15:CArticSrchNoteInfoValMore( _thisEvnt, _val9, _val9, &_val15)",
                                "#func16:CArticSrchProbPre( _val9, &_evnt16, &_val16)",
                                "#func17:CArticSrchProbWrkNext2( _val9, _thisEvnt, &_evnt17, &_val17)",
                                "#func18:CArticSrchNextNum( _thisEvnt, _val9, &_evnt18)",
                                "#func19:CArticSrchWrkPreNum( _thisEvnt, _val9, &_evnt19)",
                                "#func20:CArticSrchPreRest( _thisEvnt, _val9, &_val20)",
                                "#func21:CArticSrchWrkPreRest( _thisEvnt, _val9, &_val21)", "#prob:1"});
        Run(s, n);
        // 9 is the input, and 18 and 19 bind events, so none of the three has a test result to
        // check.
        for (int i : {1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 12, 13, 14, 15, 16, 17, 20, 21}) {
            const double v = Val(s, i);
            // The right answer varies with the value, so only the form is checked: a NaN or a
            // leftover number in an output fails.
            EXPECT_TRUE(v == 0.0 || v == 1.0) << "_val" << i << " = " << v;
        }
    }
}
