// Fixtures of the horn rows (brass section, trumpet, tenor sax) through the library interface as
// the program converts a channel: a small song is converted with a horn script and the converted
// events are checked against values computed here from the formulas (ScriptSongFixture.h).
#include "ScriptSongFixture.h"
#include "song/VoiceTables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

using namespace scriptSong;

constexpr int kBpm = 120;
constexpr int kRange = 12;

struct HornRows : ::testing::Test {
    static void SetUpTestSuite()
    {
        initDrumInformation();
        initVoiceTable();
        initVexaVoiceTable();
    }
};

} // namespace

// The worked brass fall: a loud G4 of 360 ticks before a long rest falls 700 cents over
// [Dur - ms(60), Dur + ms(200)] in steps of about 10 ticks, the last point a step before the end, back
// to 0 at the end; CC11 dies away by 40 over the same window and is restored; the note sounds on
// to the window's end.
TEST_F(HornRows, BrassFallOfTheWorkedFixture)
{
    const std::uint32_t t = 1920;  // a bar of room for the set-up events
    const ChannelPart p = Convert({{t, 67, 110, 360}, {t + 1920, 67, 100, 240}}, "57");
    ASSERT_TRUE(p.ok);
    ASSERT_EQ(p.notes.size(), 2u);
    const std::uint32_t from = 360 - Ms(60), to = 360 + Ms(200), devide = 10;
    ASSERT_EQ(from, 303u);
    ASSERT_EQ(to, 552u);
    EXPECT_EQ(p.notes[0].off - p.notes[0].on, 2 * to);  // gate 552

    // Samples every 10 ticks over [from, end], end = to - 10 (the last a step before the window's
    // end) plus one at end; a curve leaving 0 slowly (Curve > 0) drops its first sample, which has
    // not left 0, and the rest is stretched back over [from, end]: the sample at from + 10 k
    // (k >= 1) lands at from + trunc((10 k - 10) x (end - from) / (end - from - 10) + 0.5).
    const std::uint32_t end = to - devide;
    std::vector<std::uint32_t> want;
    const double ratio = double(end - from) / double(end - from - devide);
    for (std::uint32_t x = from + devide; x <= end; x += devide)
        want.push_back(from + std::uint32_t((x - from - devide) * ratio + 0.5));
    if (want.back() != end) want.push_back(end);
    const std::vector<PartBend> fall = BendsIn(p, 2 * (t + from), 2 * (t + to - devide));
    std::vector<std::uint32_t> have;
    for (const PartBend& b : fall) have.push_back(b.tick / 2 - t);
    EXPECT_EQ(have, want);
    ASSERT_FALSE(fall.empty());
    for (std::size_t i = 1; i < fall.size(); ++i) EXPECT_LE(fall[i].value, fall[i - 1].value) << fall[i].tick;
    EXPECT_EQ(fall.back().value, Units(-700));  // -4779
    EXPECT_EQ(fall.back().range, kRange);
    EXPECT_EQ(p.BendAt(2 * (t + to)), 0);
    EXPECT_EQ(p.BendAt(2 * t), 0);
    EXPECT_TRUE(BendsIn(p, 2 * t + 1, 2 * (t + from) - 1).empty());

    // CC11 from the window start down by 40 by the last point, the old level back at the end.
    const std::vector<PartControl> cc = Cc11In(p, 2 * (t + from), 2 * (t + to - devide));
    ASSERT_FALSE(cc.empty());
    EXPECT_EQ(cc.front().tick, 2 * (t + from));
    EXPECT_EQ(cc.back().tick, 2 * (t + to - devide));
    EXPECT_EQ(cc.back().value, 127 - 40);
    for (std::size_t i = 1; i < cc.size(); ++i) EXPECT_LE(cc[i].value, cc[i - 1].value);
    EXPECT_EQ(ControlAt(p, 11, 2 * (t + to), 127), 127);
    EXPECT_EQ(ControlAt(p, 11, 2 * t, 127), 127);
}

// A trumpet phrase starting loud scoops up from 150 cents below within ms(70), in whole curve steps
// (ms(70) = 67 ticks at 120 bpm, cut to 60): the bend in force at the note-on is the full depth,
// it rises without turning back and is 0 from the scoop's end on.
TEST_F(HornRows, TrumpetScoopIntoAPhraseStart)
{
    const std::uint32_t t = 1920;
    const ChannelPart p = Convert({{t, 67, 100, 400}, {t + 480, 69, 90, 400}}, "65");
    ASSERT_TRUE(p.ok);
    const int depth = Units(-150);  // -1024
    const std::uint32_t len = std::uint32_t(Ms(70) / 10 * 10);
    EXPECT_EQ(p.BendAt(2 * t), depth);
    EXPECT_EQ(BendsIn(p, 2 * t, 2 * t).empty(), true);  // moved ahead of the note-on
    const std::vector<PartBend> scoop = BendsIn(p, 2 * t, 2 * (t + len));
    ASSERT_FALSE(scoop.empty());
    for (std::size_t i = 1; i < scoop.size(); ++i) EXPECT_GE(scoop[i].value, scoop[i - 1].value) << scoop[i].tick;
    EXPECT_EQ(scoop.back().tick, 2 * (t + len));
    EXPECT_EQ(scoop.back().value, 0);
    for (const PartBend& b : p.bends) {
        if (b.tick > 2 * (t + len)) break;
        EXPECT_GE(b.value, depth) << b.tick;
        EXPECT_EQ(b.range, kRange) << b.tick;
    }
    // A note of the same phrase gets no scoop.
    EXPECT_EQ(p.BendAt(2 * (t + 480)), 0);
}

// A long Smooth sax note after the scooped first note of its phrase carries the Vib2 vibrato:
// nothing before ms(250), then a periodic bend at 4.5-7.5 Hz whose depth grows and stays within
// 30 cents (with 10 % for the file's rounding).
TEST_F(HornRows, SaxVibratoWithinItsDepthAndRate)
{
    const std::uint32_t t = 1920, dur = 1920;
    const ChannelPart p = Convert({{t - 480, 63, 70, 400}, {t, 64, 70, dur}, {t + dur + 960, 62, 70, 480}}, "83_1");
    ASSERT_TRUE(p.ok);
    const std::uint32_t delay = std::uint32_t(Ms(250));
    const std::uint32_t scoopEnd = std::uint32_t(Ms(60) / 10 * 10);
    EXPECT_TRUE(BendsIn(p, 2 * (t + scoopEnd) + 1, 2 * (t + delay) - 1).empty());
    const std::vector<PartBend> vib = BendsIn(p, 2 * (t + delay), 2 * (t + dur));
    ASSERT_GT(vib.size(), 20u);
    // Half cycles: runs of one sign between zeros.
    int halfCycles = 0, peak = 0, sign = 0;
    std::uint32_t first = 0, last = 0;
    for (const PartBend& b : vib) {
        peak = std::max(peak, std::abs(b.value));
        EXPECT_EQ(b.range, kRange);
        const int s = (b.value > 0) - (b.value < 0);
        if (s != 0 && s != sign) {
            ++halfCycles;
            sign = s;
            if (!first) first = b.tick;
        }
        if (b.value == 0 && sign != 0) last = b.tick;
    }
    ASSERT_GT(last, first);
    const double seconds = (last - first) / 960.0 * 60.0 / kBpm;
    const double hz = halfCycles / 2.0 / seconds;
    EXPECT_GE(hz, 4.5);
    EXPECT_LE(hz, 7.5);
    EXPECT_LE(peak, Units(30) * 11 / 10);
    // The vibrato grows: its first cycle is shallower than its deepest.
    int opening = 0;
    for (const PartBend& b : vib)
        if (b.tick < first + 160) opening = std::max(opening, std::abs(b.value));
    EXPECT_LT(opening, peak);
}
