// Fixtures of the horn rows (brass section, trumpet, tenor sax) through the library interface as
// the program converts a channel: a small song is converted with a horn script and the converted
// events are checked against values computed here from the formulas (ScriptSongFixture.h).
#include "song/VoiceTables.h"
#include "testing/ScriptSongFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

using namespace scriptSong;

constexpr int kHornBpm = 120;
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
    const double seconds = (last - first) / 960.0 * 60.0 / kHornBpm;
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

namespace {

// The converted note starting at engine tick t with key, or nullptr.
const PartNote* NoteAt(const ChannelPart& p, std::uint32_t t, int key)
{
    for (const PartNote& n : p.notes)
        if (n.on == 2 * t && n.key == key) return &n;
    return nullptr;
}

} // namespace

// A legato line of quarters breathes once the phrase clock (restarted by the last breath) has
// run ms(6000) and the next note starts a bar: that note ends ms(120) early. So at most one
// breath per 5 s, and nothing else ends a note that early.
TEST_F(HornRows, BreathsFollowTheBreathClock)
{
    const std::uint32_t t = 1920, onset = 480, dur = 470;
    std::vector<Note> line;
    for (std::uint32_t i = 0; i < 32; ++i) line.push_back({t + onset * i, std::uint8_t(i % 2 ? 64 : 62), 80, dur});
    const std::uint32_t clock = std::uint32_t(Ms(6000)), cut = std::uint32_t(Ms(120));
    std::vector<std::uint32_t> want;
    for (std::size_t i = 0; i + 1 < line.size(); ++i) {
        const std::uint32_t on = line[i].tick;
        const bool rested = want.empty() || on - want.back() >= clock;
        if (on - t >= clock && rested && line[i + 1].tick % 1920 == 0) want.push_back(on);
    }
    ASSERT_EQ(want.size(), 2u);
    for (const char* script : {"57", "65", "83_1"}) {
        SCOPED_TRACE(script);
        const ChannelPart p = Convert(line, script);
        ASSERT_TRUE(p.ok);
        ASSERT_EQ(p.notes.size(), line.size());
        std::vector<std::uint32_t> have;
        for (const PartNote& n : p.notes) {
            const int gate = int(n.off - n.on) / 2;
            if (gate <= int(dur) - int(cut) + 10) {
                have.push_back(n.on / 2);
                EXPECT_GE(gate, int(dur) - int(cut) - 10) << n.on;
            }
        }
        EXPECT_EQ(have, want);
        for (std::size_t i = 1; i < have.size(); ++i) EXPECT_GE(have[i] - have[i - 1], std::uint32_t(Ms(5000)));
    }
}

// Scoops into phrase starts and into leaps up within a phrase, by family and variant: the bend
// at the note-on is the family's depth, it rises without turning back or going deeper and is 0
// from the scoop's end (whole curve steps) on. Near misses get none.
TEST_F(HornRows, ScoopsIntoPhraseStartsWithinTheirDepth)
{
    struct Case {
        const char* name;
        const char* script;
        int velo;
        int leap;       // 0: a phrase start; else the step up from a note just before
        std::uint32_t dur;
        int cents;      // 0: no scoop
        int ms;
    };
    const Case cases[] = {
        {"Pop horns from velocity 100", "57_2", 100, 0, 400, -150, 70},
        {"Pop horns below 100", "57_2", 99, 0, 400, 0, 0},
        {"brass section without scoops", "57_1", 110, 0, 400, 0, 0},
        {"trumpet from velocity 90", "65", 90, 0, 400, -150, 70},
        {"trumpet leap of 5", "65", 95, 5, 400, -150, 70},
        {"trumpet leap of 4", "65", 95, 4, 400, 0, 0},
        {"smooth sax at any velocity", "83_1", 50, 0, 400, -120, 60},
        {"hot sax from velocity 90", "83_2", 90, 0, 400, -120, 60},
        {"hot sax below 90", "83_2", 89, 0, 400, 0, 0},
        {"smooth sax leap of 4 onto a note of G", "83_1", 60, 4, 240, -120, 60},
        {"smooth sax leap of 3", "83_1", 60, 3, 240, 0, 0},
        {"smooth sax leap onto a shorter note", "83_1", 60, 4, 230, 0, 0},
        {"hot sax leap from velocity 90", "83_2", 90, 4, 480, -120, 60},
        {"hot sax leap below 90", "83_2", 89, 4, 480, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::uint32_t t = 1920 + 480;
        const int key = 67;
        std::vector<Note> notes;
        if (c.leap) notes.push_back({t - 480, std::uint8_t(key - c.leap), 80, 470});
        notes.push_back({t, std::uint8_t(key), std::uint8_t(c.velo), c.dur});
        const std::uint32_t next = t + c.dur + 10;
        notes.push_back({next, std::uint8_t(key + 2), 80, 400});
        const ChannelPart p = Convert(notes, c.script);
        ASSERT_TRUE(p.ok);
        if (!c.cents) {
            EXPECT_EQ(p.BendAt(2 * t), 0);
            for (const PartBend& b : BendsIn(p, 2 * t, 2 * next)) EXPECT_EQ(b.value, 0) << b.tick;
            continue;
        }
        const int depth = Units(c.cents);
        const std::uint32_t len = std::uint32_t(Ms(c.ms) / 10 * 10);
        EXPECT_EQ(p.BendAt(2 * t), depth);
        const std::vector<PartBend> scoop = BendsIn(p, 2 * t - 1, 2 * (t + len) + 1);
        ASSERT_FALSE(scoop.empty());
        for (std::size_t i = 1; i < scoop.size(); ++i) EXPECT_GE(scoop[i].value, scoop[i - 1].value) << scoop[i].tick;
        for (const PartBend& b : scoop) {
            EXPECT_GE(b.value, depth) << b.tick;
            EXPECT_LE(b.value, 0) << b.tick;
            EXPECT_EQ(b.range, kRange) << b.tick;
        }
        EXPECT_EQ(scoop.back().tick, 2 * (t + len));
        EXPECT_EQ(scoop.back().value, 0);
        EXPECT_EQ(p.BendAt(2 * next), 0);
    }
}

// A leap up onto a note that a tie on the bar line joins to a held note is one sounding note with
// the held note: when the vibrato colours that, the leap takes no scoop. The same leap before a
// rest is scooped, and the held note keeps its vibrato either way.
TEST_F(HornRows, NoScoopIntoANoteTiedToAVibrato)
{
    struct Case {
        const char* name;
        const char* script;
        int velo;
        int leap;
        bool tied;
        int cents;  // the scoop's depth; 0: none
    };
    const Case cases[] = {
        {"smooth sax, tied", "83_1", 60, 4, true, 0},
        {"smooth sax, before a rest", "83_1", 60, 4, false, -120},
        {"trumpet, tied", "65", 95, 5, true, 0},
        {"trumpet, before a rest", "65", 95, 5, false, -150},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::uint32_t bar = 3840, t = bar - 480, held = 1920;
        const int key = 67;
        const std::uint32_t tail = c.tied ? bar : bar + 480;
        const std::vector<Note> notes = {{t - 480, std::uint8_t(key - c.leap), 80, 470},
                                         {t, std::uint8_t(key), std::uint8_t(c.velo), bar - t},
                                         {tail, std::uint8_t(key), std::uint8_t(c.velo), held},
                                         {tail + held + 960, std::uint8_t(key - 2), 80, 480}};
        const ChannelPart p = Convert(notes, c.script);
        ASSERT_TRUE(p.ok);
        EXPECT_EQ(p.notes.size(), c.tied ? 3u : 4u);
        EXPECT_EQ(p.BendAt(2 * t), c.cents ? Units(c.cents) : 0);
        if (!c.cents) {
            const std::vector<PartBend> before = BendsIn(p, 2 * t, 2 * (tail + std::uint32_t(Ms(250))) - 1);
            EXPECT_TRUE(std::all_of(before.begin(), before.end(), [](const PartBend& b) { return b.value == 0; }));
        }
        // The held note's vibrato: bends of both signs after its delay.
        bool up = false, down = false;
        for (const PartBend& b : BendsIn(p, 2 * (tail + std::uint32_t(Ms(250))), 2 * (tail + held))) {
            up = up || b.value > 0;
            down = down || b.value < 0;
        }
        EXPECT_TRUE(up && down);
    }
}

// Hot brass on a long loud note: CC11 falls by 35 over ms(120) (whole curve steps), then swells
// back to its level by 0.8 of the note, where the level is restored; near misses keep CC11 still.
TEST_F(HornRows, SforzandoPianoOnLongLoudNotes)
{
    struct Case {
        const char* name;
        const char* script;
        int velo;
        std::uint32_t dur;
        bool sfz;
    };
    const Case cases[] = {
        {"hot brass", "57_1", 110, 1200, true},
        {"hot pop horns at the thresholds", "57_2", 105, 960, true},
        {"one velocity step below", "57_1", 104, 1200, false},
        {"shorter than 4 G", "57_1", 110, 950, false},
        {"smooth brass", "57", 110, 1200, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::uint32_t t = 1920;
        const ChannelPart p = Convert({{t, 67, std::uint8_t(c.velo), c.dur}, {t + c.dur + 960, 65, 90, 480}}, c.script);
        ASSERT_TRUE(p.ok);
        const std::vector<PartControl> cc = Cc11In(p, 2 * t, 2 * (t + c.dur));
        if (!c.sfz) {
            EXPECT_TRUE(cc.empty());
            continue;
        }
        const std::uint32_t dip = std::uint32_t(Ms(120) / 10 * 10);
        const std::uint32_t back = c.dur * 8 / 10 / 10 * 10;
        ASSERT_FALSE(cc.empty());
        EXPECT_EQ(ControlAt(p, 11, 2 * t, 127), 127);
        EXPECT_EQ(ControlAt(p, 11, 2 * (t + dip), 127), 127 - 35);
        int lowest = 127;
        for (const PartControl& e : cc) {
            lowest = std::min<int>(lowest, e.value);
            const int before = ControlAt(p, 11, e.tick - 1, 127);
            if (e.tick <= 2 * (t + dip)) {
                EXPECT_LE(e.value, before) << e.tick;
            } else if (e.tick < 2 * (t + back)) {
                EXPECT_GE(e.value, before) << e.tick;
            }
        }
        EXPECT_EQ(lowest, 127 - 35);
        EXPECT_LT(ControlAt(p, 11, 2 * (t + back / 2), 127), 127);
        EXPECT_EQ(ControlAt(p, 11, 2 * (t + back), 127), 127);
        EXPECT_EQ(ControlAt(p, 11, 2 * (t + c.dur), 127), 127);
    }
}

// The smooth sax plays a low soft note in subtone: 8 softer and CC11 rising from 24 below over
// ms(80) (whole curve steps), restored there. One key or velocity step across the thresholds, or
// the hot sax, leaves it alone.
TEST_F(HornRows, SubtoneOnLowSoftSaxNotes)
{
    struct Case {
        const char* name;
        const char* script;
        int key, velo;
        bool subtone;
    };
    const Case cases[] = {
        {"low and soft", "83_1", 55, 70, true},
        {"a semitone higher", "83_1", 56, 70, false},
        {"a step louder", "83_1", 55, 71, false},
        {"hot sax", "83_2", 55, 70, false},
    };
    const std::uint32_t t = 1920, dur = 480;
    const auto convert = [&](const char* script, int key, int velo) {
        return Convert({{t, std::uint8_t(key), std::uint8_t(velo), dur}, {t + 960, 60, 90, 480}}, script);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ChannelPart p = convert(c.script, c.key, c.velo);
        ASSERT_TRUE(p.ok);
        const std::vector<PartControl> cc = Cc11In(p, 2 * t, 2 * (t + dur));
        if (!c.subtone) {
            EXPECT_TRUE(cc.empty());
            continue;
        }
        const std::uint32_t len = std::uint32_t(Ms(80) / 10 * 10);
        EXPECT_EQ(ControlAt(p, 11, 2 * t, 127), 127 - 24);
        for (const PartControl& e : cc) {
            EXPECT_LE(e.tick, 2 * (t + len));
            EXPECT_GE(e.value, ControlAt(p, 11, e.tick - 1, 127 - 24)) << e.tick;
        }
        EXPECT_EQ(ControlAt(p, 11, 2 * (t + len), 127), 127);
        EXPECT_EQ(ControlAt(p, 11, 2 * (t + 960), 127), 127);
    }
    // The velocity: the note one step louder, which keeps its own, ends 9 louder.
    const ChannelPart soft = convert("83_1", 55, 70), louder = convert("83_1", 55, 71);
    const PartNote* a = NoteAt(soft, t, 55);
    const PartNote* b = NoteAt(louder, t, 55);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(int(b->velo) - int(a->velo), 9);
}

// Bebop ghosting on the trumpet: the middle note of a triplet (finer than the eighth grid)
// between louder notes is 10 softer than it is between notes of its own velocity; a neighbour of
// its velocity, or the note on the eighth grid, keeps it.
TEST_F(HornRows, TrumpetGhostsANoteBetweenLouderNeighbours)
{
    struct Case {
        const char* name;
        std::uint32_t at;  // the middle note's offset from the beat
        int pre, next;     // the neighbours' velocities
        int drop;
    };
    const Case cases[] = {
        {"triplet between louder notes", 160, 96, 96, 10},
        {"the note before as loud", 160, 80, 96, 0},
        {"the note after as loud", 160, 96, 80, 0},
        {"on the eighth grid", 240, 96, 96, 0},
    };
    const std::uint32_t t = 1920 + 480;
    const auto convert = [&](std::uint32_t at, int pre, int next) {
        return Convert({{t, 62, std::uint8_t(pre), 150},
                        {t + at, 63, 80, 150},
                        {t + 2 * at, 62, std::uint8_t(next), 150},
                        {t + 960, 64, 90, 200},
                        {t + 1440, 62, 90, 400}},
                       "65");
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ChannelPart p = convert(c.at, c.pre, c.next), plain = convert(c.at, 80, 80);
        ASSERT_TRUE(p.ok && plain.ok);
        const PartNote* ghost = NoteAt(p, t + c.at, 63);
        const PartNote* own = NoteAt(plain, t + c.at, 63);
        ASSERT_TRUE(ghost && own);
        EXPECT_EQ(int(own->velo) - int(ghost->velo), c.drop);
    }
}

// A trumpet grace 1-3 semitones from its note flips into it: one attack at the grace's time on
// the grace's pitch (the step in bend units at range 12), the note's own pitch from its written
// start; the grace is gone. A grace 4 semitones away stays a note of its own.
TEST_F(HornRows, TrumpetFlipsAGraceIntoItsNote)
{
    const std::uint32_t t = 1920, key = 67;
    for (int step : {-2, 1, -3, 3, -4, 4}) {
        SCOPED_TRACE(step);
        const bool flips = std::abs(step) <= 3;
        const ChannelPart p = Convert({{t, std::uint8_t(int(key) + step), 84, 40},
                                       {t + 40, std::uint8_t(key), 100, 860},
                                       {t + 1440, 65, 80, 400}},
                                      "65");
        ASSERT_TRUE(p.ok);
        EXPECT_EQ(NoteAt(p, t, int(key) + step) == nullptr, flips);
        EXPECT_EQ(NoteAt(p, t, int(key)) != nullptr, flips);
        EXPECT_EQ(p.notes.size(), flips ? 2u : 3u);
        if (flips) {
            EXPECT_EQ(p.BendAt(2 * t), Units(100 * step));
            EXPECT_EQ(p.BendAt(2 * (t + 40)), 0);
            for (const PartBend& b : BendsIn(p, 2 * t - 1, 2 * (t + 40) + 1)) EXPECT_EQ(b.range, kRange);
        } else {
            EXPECT_EQ(p.BendAt(2 * t), 0);
        }
        EXPECT_EQ(p.BendAt(2 * (t + 1440)), 0);
    }
}

// Falls and doits are accents of a phrase: on phrase ends one bar apart, only every fourth bar
// or later takes one; stabs in the middle of a section take none, and the stab ending a section
// (a bar's rest after it) does.
TEST_F(HornRows, FallsAndDoitsArePhraseAccents)
{
    const auto falls = [](const std::vector<Note>& notes) {
        const ChannelPart before = readChannel(Song(notes), 0);
        const ChannelPart after = Convert(notes, "57");
        const NoteMatch m = matchNotes(before, after);
        std::vector<std::uint32_t> at;  // source onsets, engine ticks
        for (std::size_t i = 0; i < before.notes.size(); ++i)
            if (const int a = m.beforeToAfter[i]; a >= 0 && lateBend(after, after.notes[std::size_t(a)], before.notes[i]))
                at.push_back(before.notes[i].on / 2);
        return at;
    };
    const std::uint32_t bar = 1920, t = bar;
    // Two-note phrases, each ending loud before a rest of half a bar, one a bar for nine bars.
    std::vector<Note> phrases;
    for (std::uint32_t i = 0; i < 9; ++i) {
        phrases.push_back({t + i * bar, 62, 96, 440});
        phrases.push_back({t + i * bar + 480, 67, 112, 360});
    }
    EXPECT_EQ(falls(phrases), (std::vector<std::uint32_t>{t + 480, t + 4 * bar + 480, t + 8 * bar + 480}));
    // After a soft pickup, stabs a beat and a half apart for two bars, then a last one before two
    // bars' rest.
    std::vector<Note> stabs = {{t - 480, 60, 60, 200}};
    for (std::uint32_t i = 0; i < 5; ++i) stabs.push_back({t + i * 720, 67, 112, 200});
    stabs.push_back({t + 2 * bar + 480, 67, 112, 200});
    stabs.push_back({t + 5 * bar, 60, 90, 480});
    EXPECT_EQ(falls(stabs), (std::vector<std::uint32_t>{t + 2 * bar + 480}));
}
