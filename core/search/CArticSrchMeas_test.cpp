// Measure texts, measure offsets and window occupation run from "#func" lines.
#include "search/CArticSrchMeas.h"

#include "rules/CArticRulValCode.h"
#include "testing/SrchTestKit.h"
#include "work/CArticUtil.h"

#include <gtest/gtest.h>

namespace {

using MeasSteps = srchtest::SrchStepFixture;

} // namespace

TEST_F(MeasSteps, TimesBecomeMeasureTextsAndOffsetsInFourFour)
{
    CArticRulSet* set = Load({"#set:1", "#func1:CArticSrchTimeToMeas( _thisEvnt.Time, &_str1)",
                              "#func2:CArticSrchTimeFromMeas( _thisEvnt, &_val1)", "#prob:1"});
    struct Row {
        std::int64_t time;
        const char* text;
        double offset;
    };
    // A measure is 4 * 480 = 1920 ticks here. 2159 - 1920 leaves 239, still in the first beat;
    // 2400 - 1920 leaves 480, a full beat, so the text moves to beat 2 at tick 0 while the offset
    // stays 480.
    const Row rows[] = {{0, "1/1/0", 0}, {1920, "2/1/0", 0}, {2159, "2/1/239", 239}, {2400, "2/2/0", 480}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.time);
        Run(set, Note(r.time, 60, 10, 100, blk2));
        EXPECT_EQ(Str(set, 1), qv::ByteString(r.text));
        EXPECT_EQ(Val(set, 1), r.offset);
    }
    EXPECT_TRUE(Reports().empty());
}

TEST_F(MeasSteps, MeasureTextsSplitIntoPartsAndBadTextsGiveZero)
{
    CArticRulSet* set = Load({"#set:1", "#str1:12/3/240", "#func1:CArticSrchMeasToMeas( _str1, &_val1)",
                              "#func2:CArticSrchMeasToBeat( _str1, &_val2)",
                              "#func3:CArticSrchMeasToTick( _str1, &_val3)", "#prob:1"});
    CArticWrkEvnt* note = Note(0, 60);
    struct Row {
        const char* text;
        double meas, beat, tick;
    };
    // A leading 0 reads as octal and 0x as hexadecimal, so 01 is 1, 0x10 is 16 and 09 is not a
    // number. One bad part zeroes all three results, the readable measure 2 included.
    const Row rows[] = {{"12/3/240", 12, 3, 240}, {"2/01/0", 2, 1, 0}, {"0x10/1/0", 16, 1, 0},
                        {"2/09/0", 0, 0, 0},      {"2/1", 0, 0, 0},     {"2/-1/0", 0, 0, 0}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.text);
        const qv::ByteString text = r.text;
        set->GetDataStr(1)->SetData(&text);
        Run(set, note);
        EXPECT_EQ(Val(set, 1), r.meas);
        EXPECT_EQ(Val(set, 2), r.beat);
        EXPECT_EQ(Val(set, 3), r.tick);
    }
    EXPECT_TRUE(Reports().empty());
}

TEST_F(MeasSteps, ATimeSignatureMovesTheMeasureStarts)
{
    // Three beats of 480 make 1440 ticks, so 1500 is 60 ticks into the second measure.
    TimeSig(0, 3, 4);
    CArticWrkEvnt* note = Note(1500, 60);
    CArticRulSet* set = Load({"#set:1", "#func1:CArticSrchTimeToMeas( _thisEvnt.Time, &_str1)",
                              "#func2:CArticSrchTimeFromMeas( _thisEvnt, &_val1)",
                              "#func3:CArticSrchTimeToMeas( -1, &_str2)", "#prob:1"});
    Run(set, note);
    EXPECT_EQ(Str(set, 1), qv::ByteString("2/1/60"));  // measures of 1440 ticks
    EXPECT_EQ(Val(set, 1), 60.0);
    EXPECT_EQ(Str(set, 2), qv::ByteString(""));
}

// A step answers a note of the measure it met last from what it kept, inside a rule loop only:
// there a new signature moves that measure's start and the answers follow it; outside a loop a
// signature rewritten in place is followed too.
TEST_F(MeasSteps, KeptMeasureStartsFollowTheSignatures)
{
    CArticWrkEvnt* first = TimeSig(0, 3, 4);
    CArticRulSet* set = Load({"#set:1", "#func1:CArticSrchTimeFromMeas( _thisEvnt, &_val1)", "#prob:1"});
    struct Row {
        std::int64_t time;
        double offset;
    };
    const auto runRows = [&](std::initializer_list<Row> rows) {
        for (const Row& r : rows) {
            SCOPED_TRACE(r.time);
            Run(set, Note(r.time, 60, 10, 100, blk2));
            EXPECT_EQ(Val(set, 1), r.offset);
        }
    };
    runRows({{4000, 1120}});  // the third measure of 1440 ticks starts at 2880
    std::uint8_t body[4] = {};
    CArticUtil::SetBeat(body, 4, 4, 480);
    // The event is rewritten in place, with none added or removed. The next run is outside a loop,
    // where nothing kept is given, so its answer must come from the new signature.
    first->SetMeta(0x58, body, 4);
    runRows({{4000, 160}});  // ... of 1920 ticks at 3840
    {
        const CArticRulValCode::Loop loop;
        // 4000 and 4100 share the third measure, so the second of them can be answered from the
        // start 3840 kept by the first.
        runRows({{1500, 1500}, {2000, 80}, {4000, 160}, {4100, 260}});
        TimeSig(1920, 2, 4);  // two-four from the second measure: the third starts at 2880
        // The last kept start is 3840 for measure 3, and 3000 is again in measure 3, which now
        // starts at 2880. Using the kept value would give 3000 - 3840, a negative offset written
        // as 0.0, so this row shows that the new signature drops it.
        runRows({{3000, 120}, {3100, 220}, {1500, 1500}});
    }
    EXPECT_TRUE(Reports().empty());
}

TEST_F(MeasSteps, SlotTimesAreMeasuredFromTheNotesOwnMeasure)
{
    // 2000 lies in the measure that starts at 1920, so slot 0 gives 2500 - 1920 = 580 and slot 1
    // falls before the start.
    CArticWrkEvnt* note = Note(2000, 60);
    note->SetNoteInfo(0, 2500);
    note->SetNoteInfo(1, 1000);
    note->SetNoteInfo(2, -5);
    CArticRulSet* set = Load({"#set:1", "#func1:CArticSrchNoteInfoTimeFromMeas( _thisEvnt, 0, &_val1)",
                              "#func2:CArticSrchNoteInfoTimeFromMeas( _thisEvnt, 1, &_val2)",
                              "#func3:CArticSrchNoteInfoTimeFromMeas( _thisEvnt, 2, &_val3)",
                              "#func4:CArticSrchNoteInfoTimeFromMeas( _thisEvnt, 10, &_val4)", "#prob:1"});
    // The 7.0 tells a written 0.0 from a variable left alone when the step fails.
    set->GetDataVal(3)->SetData(7.0);
    set->GetDataVal(4)->SetData(7.0);
    Run(set, note);
    EXPECT_EQ(Val(set, 1), 580.0);
    EXPECT_EQ(Val(set, 2), 0.0);  // before the measure start
    EXPECT_EQ(Val(set, 3), 0.0);  // a negative slot value fails
    EXPECT_EQ(Val(set, 4), 0.0);  // no such slot
    EXPECT_TRUE(Reports().empty());
}

TEST_F(MeasSteps, WindowOccupationCodes)
{
    // The step checks the whole block of its event, so notes sharing a block could change each
    // other's code; these two lie in different blocks. The first runs from 400 to 1000 and spans
    // the window, the second from 500 to 900 and lies within it.
    CArticWrkEvnt* covering = Note(400, 60, 600);
    CArticWrkEvnt* inside = Note(500, 62, 400, 100, blk2);
    CArticRulSet* set = Load({"#set:1", "#func1:CArticSrchTime( _thisEvnt, 480, 960, &_val1)",
                              "#func2:CArticSrchTime( _thisEvnt, 480, 480, &_val2)",
                              "#func3:CArticSrchTime( _thisEvnt, -1, 960, &_val3)", "#prob:1"});
    set->GetDataVal(3)->SetData(7.0);
    Run(set, covering);
    EXPECT_EQ(Val(set, 1), 4.0);
    EXPECT_EQ(Val(set, 2), 0.0);
    EXPECT_EQ(Val(set, 3), 0.0);
    Run(set, inside);
    EXPECT_EQ(Val(set, 1), 3.0);
    EXPECT_EQ(Val(set, 2), 0.0);
    EXPECT_TRUE(Reports().empty());
}

TEST_F(MeasSteps, BindingSignatures)
{
    constexpr int T = 34, N = 4117, E = 2048, V = 8, S = 64;
    // A row pairs a step's input codes with its output codes in argument order, so a changed
    // argument list must be matched here. CArticSrchTimeFromMeas derives from CArticSrchTimeToMeas
    // but needs its own row, as it takes an event and writes a number.
    srchtest::ExpectSignatures({{"CArticSrchMeasToMeas", {T}, {V}},
                                {"CArticSrchMeasToBeat", {T}, {V}},
                                {"CArticSrchMeasToTick", {T}, {V}},
                                {"CArticSrchTimeToMeas", {N}, {S}},
                                {"CArticSrchTimeFromMeas", {E}, {V}},
                                {"CArticSrchNoteInfoTimeFromMeas", {E, N}, {V}},
                                {"CArticSrchTime", {E, N, N}, {V}}},
                               {"CArticSrchMeas"}, srchtest::BuildSteps::kYes);
}
