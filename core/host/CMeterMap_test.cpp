/*
 * Checks the meter map through a document built by HostSongBuilder, so the signatures pass through
 * the conductor block before they reach the map. Each test adds signatures, calls BuildMeterMap
 * and reads the map afterwards, since adding a signature does not by itself fill it. The expected
 * numbers rest on 3840 ticks to a whole note: 960 for a quarter and 480 for an eighth.
 */
#include "host/CMeterMap.h"

#include "testing/HostSongBuilder.h"

#include <gtest/gtest.h>

#include <climits>

using qvtest::HostSongBuilder;

namespace {

MeasureBeatTick Mbt(std::int32_t measure, std::int32_t beat, std::int32_t tick)
{
    MeasureBeatTick m;
    m.measure = measure;
    m.beat = beat;
    m.tick = tick;
    return m;
}

// The tick goes into each message because these lines are shared by many calls and would not show
// which one failed.
void ExpectMbt(const CMeterMap& map, std::int32_t tick, std::int32_t measure, std::int32_t beat, std::int32_t t)
{
    MeasureBeatTick out;
    map.TickToMeasure(tick, out);
    EXPECT_EQ(out.measure, measure) << "tick " << tick;
    EXPECT_EQ(out.beat, beat) << "tick " << tick;
    EXPECT_EQ(out.tick, t) << "tick " << tick;
}

} // namespace

TEST(CMeterMap, WithoutTimeSignaturesFourFourFromTheStart)
{
    HostSongBuilder song;
    EXPECT_EQ(song.Doc().BuildMeterMap(), 1);
    const CMeterMap& map = song.Doc().GetMeterMap();
    EXPECT_EQ(map.GetCount(), 0);
    ExpectMbt(map, 4000, 2, 1, 160);
    ExpectMbt(map, 0, 1, 1, 0);
    ExpectMbt(map, -100, 1, 1, -100);  // truncation toward zero
    // Two whole measures, one beat and 10 ticks: 2 * 3840 + 960 + 10.
    EXPECT_EQ(map.MeasureToTick(Mbt(3, 2, 10)), 8650);
    EXPECT_EQ(map.MeasureToTick(Mbt(1, 6, 0)), 4800);  // beats run on into the next measure
    EXPECT_EQ(map.GetMeterIndex(4000), 0);
    MeterData m;
    EXPECT_EQ(map.GetMeter(0, m), 0);
}

TEST(CMeterMap, MeasuresCountFromEachTimeSignature)
{
    HostSongBuilder song;
    song.TimeSig(0, 3, 2);
    song.TimeSig(7200, 6, 3);  // not on a bar line of 3/4: 7200 / 2880 = 2, truncated
    ASSERT_EQ(song.Doc().BuildMeterMap(), 1);
    const CMeterMap& map = song.Doc().GetMeterMap();
    ASSERT_EQ(map.GetCount(), 2);
    MeterData m;
    ASSERT_EQ(map.GetMeter(1, m), 1);
    EXPECT_EQ(m.tick, 7200);
    EXPECT_EQ(m.measure, 3);
    EXPECT_EQ(m.measureLength, 2880);
    EXPECT_EQ(m.beatLength, 480);
    EXPECT_EQ(m.numerator, 6);
    EXPECT_EQ(m.exponent, 3);
    ExpectMbt(map, 7200, 3, 1, 0);
    ExpectMbt(map, 7199, 3, 2, 479);
    // 3380 ticks past the second meter: one measure of 2880 leads to measure 4, the remaining 500
    // hold one beat of 480, and 20 ticks are left.
    ExpectMbt(map, 7200 + 2880 + 500, 4, 2, 20);
    // Measure 3 is looked up in the second meter, though tick 7199 also reads as measure 3 under
    // the first. Around a signature off the bar line the two conversions are therefore not inverse
    // to each other.
    EXPECT_EQ(map.MeasureToTick(Mbt(3, 1, 0)), 7200);
    EXPECT_EQ(map.MeasureToTick(Mbt(2, 3, 5)), 2880 + 1920 + 5);
    EXPECT_EQ(map.GetMeterIndex(7199), 0);
    EXPECT_EQ(map.GetMeterIndex(7200), 1);
}

TEST(CMeterMap, AFirstSignatureAfterTheStartLeavesFourFourBeforeIt)
{
    HostSongBuilder song;
    song.TimeSig(3840, 3, 2);
    ASSERT_EQ(song.Doc().BuildMeterMap(), 1);
    const CMeterMap& map = song.Doc().GetMeterMap();
    MeterData first;
    ASSERT_EQ(map.GetMeter(0, first), 1);
    // One default measure of 3840 ticks lies before the signature, so it starts measure 2.
    EXPECT_EQ(first.measure, 2);
    MeasureBeatTick out;
    MeterData used;
    // A value the default meter does not have, so the check below proves that used is written even
    // when no entry is in effect.
    used.measure = 99;
    map.TickToMeasure(100, out, &used);
    EXPECT_EQ(out.measure, 1);
    EXPECT_EQ(out.beat, 1);
    EXPECT_EQ(out.tick, 100);
    EXPECT_EQ(used.measure, 1);
    EXPECT_EQ(used.measureLength, 3840);
    EXPECT_EQ(used.numerator, 4);
    ExpectMbt(map, 3840 + 2880, 3, 1, 0);
}

TEST(CMeterMap, TheLaterOfTwoSignaturesAtOneTickIsInEffect)
{
    HostSongBuilder song;
    song.TimeSig(1920, 3, 2);
    song.TimeSig(1920, 5, 3);
    ASSERT_EQ(song.Doc().BuildMeterMap(), 1);
    const CMeterMap& map = song.Doc().GetMeterMap();
    EXPECT_EQ(map.GetCount(), 2);
    EXPECT_EQ(map.GetMeterIndex(1920), 1);
    MeasureBeatTick out;
    MeterData used;
    // 2400 ticks fill a 5/8 measure (5 * 480) but not a 3/4 one (2880), so reaching measure 2
    // shows that the later signature is applied.
    map.TickToMeasure(1920 + 2400, out, &used);
    EXPECT_EQ(used.numerator, 5);
    EXPECT_EQ(out.measure, 2);
}

TEST(CMeterMap, NumeratorZeroStopsTheBuildKeepingTheEntriesBefore)
{
    HostSongBuilder song;
    song.TimeSig(0, 3, 2);
    song.Meta(song.CondBlock(), 2880, 0x58, {0, 2, 24, 8});
    song.TimeSig(5760, 2, 2);
    EXPECT_EQ(song.Doc().BuildMeterMap(), 0);
    // The count of 1 also shows that the valid signature at 5760 was never reached.
    EXPECT_EQ(song.Doc().GetMeterMap().GetCount(), 1);
    ExpectMbt(song.Doc().GetMeterMap(), 5760, 3, 1, 0);  // still 3/4
}

TEST(CMeterMap, ASignatureWithAZeroLengthCountsAsNone)
{
    HostSongBuilder song;
    song.TimeSig(0, 3, 2);
    // With exponent 12 a beat would be 3840 / 4096 of a tick, which comes out as 0.
    song.Meta(song.CondBlock(), 2880, 0x58, {4, 12, 24, 8});
    song.Meta(song.CondBlock(), 2880, 0x58, {9, 200, 24, 8});
    song.TimeSig(5760, 2, 2);
    ASSERT_EQ(song.Doc().BuildMeterMap(), 1);
    const CMeterMap& map = song.Doc().GetMeterMap();
    ASSERT_EQ(map.GetCount(), 2);
    for (int i = 0; i < map.GetCount(); ++i) {
        MeterData m;
        ASSERT_EQ(map.GetMeter(i, m), 1);
        EXPECT_GE(m.measureLength, 1);
        EXPECT_GE(m.beatLength, 1);
    }
    ExpectMbt(map, 2880, 2, 1, 0);  // the 3/4 meter goes on
    // The passed-over signatures at 2880 do not move the point measures are counted from: 1 + 5760
    // / 2880 = 3.
    ExpectMbt(map, 5760, 3, 1, 0);
    EXPECT_EQ(map.MeasureToTick(Mbt(3, 2, 0)), 5760 + 960);
}

TEST(CMeterMap, ResultsOutsideTheTickRangeAreClamped)
{
    HostSongBuilder song;
    song.TimeSig(0, 1, 8);  // 15 ticks a measure
    ASSERT_EQ(song.Doc().BuildMeterMap(), 1);
    const CMeterMap& map = song.Doc().GetMeterMap();
    // The products go far beyond 32 bits, so they must be formed in 64 bits and clamped only at
    // the end.
    EXPECT_EQ(map.MeasureToTick(Mbt(INT_MAX, INT_MAX, INT_MAX)), INT_MAX);
    EXPECT_EQ(map.MeasureToTick(Mbt(INT_MIN, INT_MIN, INT_MIN)), INT_MIN);
    // With numerator 1 the beat is as long as the measure, 15 ticks, so the beat stays 1.
    ExpectMbt(map, INT_MAX, 1 + INT_MAX / 15, 1, INT_MAX % 15);
    MeasureBeatTick out;
    map.TickToMeasure(INT_MIN, out);
    EXPECT_EQ(out.measure, 1 + INT_MIN / 3840);  // before the first meter: the default
}

TEST(CMeterMap, WithoutAConductorBlockTheDocumentEmptiesIt)
{
    HostSongBuilder song;
    song.TimeSig(0, 3, 2);
    ASSERT_EQ(song.Doc().BuildMeterMap(), 1);
    // The map must hold an entry here, or finding it empty at the end would prove nothing.
    ASSERT_EQ(song.Doc().GetMeterMap().GetCount(), 1);
    song.Doc().RemoveAllTracks();
    EXPECT_EQ(song.Doc().BuildMeterMap(), 0);
    EXPECT_EQ(song.Doc().GetMeterMap().GetCount(), 0);
}
