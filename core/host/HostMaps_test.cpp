/*
 * Runs the meta event recognisers and the tempo and meter conversions over small tables of raw
 * bytes, including lengths one byte off and values at the limits. LimitTempo is checked here too,
 * next to the tempo bytes.
 */
#include "host/HostMaps.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The record points into bytes and does not copy them, so the vector must outlive the record and
// must not grow while it is in use.
SongEventRecord Meta(std::vector<std::uint8_t>& bytes, std::uint32_t kind = kSongMeta, std::int32_t time = 0)
{
    SongEventRecord rec;
    InitEventRecord(rec);
    rec.kind = kind;
    rec.time = time;
    rec.dataLength = static_cast<std::uint32_t>(bytes.size());
    rec.data = bytes.data();
    return rec;
}

} // namespace

TEST(HostMaps, RecognisersWantTheExactMetaKindAndLength)
{
    // One exact event of each sort, then each with a length one byte off, then tempo bytes under a
    // kind that is not exactly kSongMeta.
    const struct {
        std::vector<std::uint8_t> bytes;
        std::uint32_t kind;
        bool key, meter, tempo;
    } cases[] = {
        {{0x59, 0xFD, 0x00}, kSongMeta, true, false, false},
        {{0x58, 4, 2, 24, 8}, kSongMeta, false, true, false},
        {{0x51, 0x07, 0xA1, 0x20}, kSongMeta, false, false, true},
        {{0x59, 0xFD}, kSongMeta, false, false, false},
        {{0x58, 4, 2, 24}, kSongMeta, false, false, false},
        {{0x51, 0x07, 0xA1, 0x20, 0}, kSongMeta, false, false, false},
        {{0x51, 0x07, 0xA1, 0x20}, kSongMeta | kSongSysex, false, false, false},
        {{0x51, 0x07, 0xA1, 0x20}, kSongHostVar, false, false, false},
    };
    for (const auto& c : cases) {
        std::vector<std::uint8_t> bytes = c.bytes;
        const SongEventRecord rec = Meta(bytes, c.kind);
        EXPECT_EQ(IsKeySigEvent(rec), c.key) << bytes.size();
        EXPECT_EQ(IsMeterEvent(rec), c.meter) << bytes.size();
        EXPECT_EQ(IsTempoEvent(rec), c.tempo) << bytes.size();
    }
    // The length fits a tempo event but no bytes were attached; the recogniser must refuse it
    // without reading any.
    SongEventRecord noData;
    InitEventRecord(noData);
    noData.kind = kSongMeta;
    noData.dataLength = 4;
    EXPECT_FALSE(IsTempoEvent(noData));
}

TEST(HostMaps, TempoValuesAndBytes)
{
    std::vector<std::uint8_t> bytes{0x51, 0x07, 0xA1, 0x20};
    EXPECT_EQ(GetTempoValue(Meta(bytes)), 500000u);
    bytes = {0x51, 0x0F, 0x42, 0x40};
    EXPECT_EQ(GetTempoValue(Meta(bytes)), 1000000u);
    bytes = {0x51, 0x0F, 0x42};
    EXPECT_EQ(GetTempoValue(Meta(bytes)), 500000u);  // not a tempo event

    std::uint8_t out[4] = {};
    // The top byte 12 lies above the 24 bits an event can hold and is dropped.
    SetTempoData(0x12ABCDEF, out);
    EXPECT_EQ(std::vector<std::uint8_t>(out, out + 4), (std::vector<std::uint8_t>{0x51, 0xAB, 0xCD, 0xEF}));
    // Passes if the call returns without writing.
    SetTempoData(500000, nullptr);

    // Pairs of input and limited tempo. 0x80000000 must come out at the upper limit, which it
    // would not if it were compared as a negative number.
    const std::uint32_t limits[][2] = {{0, 200000},         {199999, 200000},     {200000, 200000},
                                       {500000, 500000},    {15000000, 15000000}, {15000001, 15000000},
                                       {0xFFFFFFFF, 15000000}, {0x80000000, 15000000}};
    for (const auto& l : limits) EXPECT_EQ(LimitTempo(l[0]), l[1]) << l[0];
}

TEST(HostMaps, MeterDataFromEvent)
{
    // The lengths of refused rows are those of the default 4/4. With exponent 11 the beat is 3840
    // >> 11 = 1, the shortest accepted; exponent 12 gives 0 and is refused.
    const struct {
        std::uint8_t numerator, exponent;
        bool taken;
        std::int32_t measureLength, beatLength;
    } cases[] = {
        {6, 3, true, 2880, 480},
        {3, 2, true, 2880, 960},
        {1, 0, true, 3840, 3840},
        {0, 2, false, 3840, 960},    // numerator 0
        {4, 12, false, 3840, 960},   // beat length 3840 >> 12 = 0
        {1, 11, true, 1, 1},
        {1, 12, false, 3840, 960},
        {255, 40, false, 3840, 960}, // a shift beyond the width
    };
    for (const auto& c : cases) {
        std::vector<std::uint8_t> bytes{0x58, c.numerator, c.exponent, 24, 8};
        MeterData m;
        // A value left from earlier use, to show that the whole record is reset, whether or not
        // the meter is taken.
        m.measure = 7;
        const bool taken = MeterDataFromEvent(Meta(bytes, kSongMeta, 480), m);
        EXPECT_EQ(taken, c.taken) << int(c.numerator) << "/" << int(c.exponent);
        EXPECT_EQ(m.measureLength, c.measureLength) << int(c.numerator) << "/" << int(c.exponent);
        EXPECT_EQ(m.beatLength, c.beatLength) << int(c.numerator) << "/" << int(c.exponent);
        EXPECT_EQ(m.tick, c.taken ? 480 : 0);
        EXPECT_EQ(m.measure, 1);
        EXPECT_EQ(m.numerator, c.taken ? c.numerator : 4);
    }
}
