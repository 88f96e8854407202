// Fixtures of the bowed-string rows and the shared release-alignment and fermata groups, through
// the library interface as the program converts a channel: a small song is converted with a
// string script and the converted events are checked against values computed here from the
// formulas (ms(x) = x * bpm * 8 / 1000 engine ticks, 480 a quarter; the converted song counts
// 960 a quarter, so engine ticks are doubled).
#include "song/VoiceTables.h"

#include "ArticulationReport.h"
#include "ChannelConversion.h"
#include "testing/ScriptSongFixture.h"

#include "testing/SmfEvents.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <tuple>
#include <vector>

namespace {

struct StringsNote {
    std::uint8_t ch;
    std::uint32_t tick;
    std::uint8_t key;
    std::uint8_t velo;
    std::uint32_t dur;
};

// A format 0 song at 480 a quarter, 4/4, 120 bpm.
qvtest::Bytes Song(const std::vector<StringsNote>& notes)
{
    struct Ev {
        std::uint32_t tick;
        int order;  // note-offs first at one tick
        qvtest::Bytes bytes;
    };
    std::vector<Ev> evs;
    for (const StringsNote& n : notes) {
        evs.push_back({n.tick, 1, {std::uint8_t(0x90 | n.ch), n.key, n.velo}});
        evs.push_back({n.tick + n.dur, 0, {std::uint8_t(0x80 | n.ch), n.key, 0}});
    }
    std::stable_sort(evs.begin(), evs.end(),
                     [](const Ev& a, const Ev& b) { return std::tie(a.tick, a.order) < std::tie(b.tick, b.order); });
    qvtest::TrackBytes track;
    track.Tempo(0, 500000).TimeSig(0, 4, 2);
    for (const Ev& e : evs) track.At(e.tick, e.bytes);
    track.End(evs.back().tick);
    return qvtest::SmfBytes().Header(0, 1, 480).Track(track).Data();
}

// Converts channel ch of song with script (its current text), grouping time g engine ticks.
qvtest::Bytes Convert(const qvtest::Bytes& song, std::uint8_t ch, const char* script, int g = 240)
{
    return scriptSong::ConvertChannel(song, ch, script, g);
}

// Tempo events (tick at 960 a quarter, microseconds a quarter).
std::vector<std::pair<std::uint32_t, std::uint32_t>> Tempos(const qvtest::Bytes& song)
{
    std::vector<std::pair<std::uint32_t, std::uint32_t>> out;
    for (const qvtest::SmfEvent& e : qvtest::ReadSmf(song).events)
        if (e.status == 0xFF && e.metaType == 0x51 && e.data.size() == 3)
            out.push_back({e.tick, (std::uint32_t(e.data[0]) << 16) | (std::uint32_t(e.data[1]) << 8) | e.data[2]});
    return out;
}

struct StringRows : ::testing::Test {
    static void SetUpTestSuite()
    {
        initDrumInformation();
        initVoiceTable();
        initVexaVoiceTable();
    }
};

} // namespace

// The last chord of each of two sustained parts (strings, choir) ends where the other's does:
// the first channel converted stretches it (85 % tempo over the chord, the old tempo back at its
// end), the second finds the tempo events in its last two bars and leaves the tempo alone.
TEST_F(StringRows, FermataOnTheLastChordOfOneChannelOnly)
{
    const std::vector<StringsNote> notes = {
        {0, 1920, 60, 90, 480}, {0, 2400, 64, 90, 480}, {0, 2880, 67, 90, 1920},
        {1, 1920, 48, 80, 960}, {1, 2880, 43, 80, 1920}, {1, 2880, 55, 80, 1920},
    };
    const qvtest::Bytes song = Song(notes);
    const std::uint32_t stretched = std::uint32_t(std::lround(500000.0 * 100 / 85));
    const std::vector<std::pair<std::uint32_t, std::uint32_t>> expected = {
        {0, 500000}, {2 * 2880, stretched}, {2 * (2880 + 1920), 500000}};
    // Channel 0's script, channel 1's: strings, choir, a choir over strings, a choir line over a
    // choir's chords.
    const std::pair<const char*, const char*> pairs[] = {{"49_1", "49_1"}, {"55_1", "55_1"}, {"49_1", "55_1"}, {"55_3", "55_6"}};
    for (const auto& [first, second] : pairs) {
        SCOPED_TRACE(std::string(first) + " then " + second);
        const qvtest::Bytes once = Convert(song, 0, first);
        EXPECT_EQ(Tempos(once), expected);
        EXPECT_EQ(Tempos(Convert(once, 1, second)), expected);
        // The second channel alone would have stretched its own last chord.
        EXPECT_EQ(Tempos(Convert(song, 1, second)), expected);
        // A last note shorter than two beats keeps the tempo.
        std::vector<StringsNote> shortEnd = notes;
        shortEnd[2].dur = 959;
        EXPECT_EQ(Tempos(Convert(Song(shortEnd), 0, first)).size(), 1u);
    }
}

namespace {

// Ticks of x milliseconds at 120 bpm, as the scripts count them (engine ticks, truncated).
std::uint32_t stringsMs(int x) { return std::uint32_t(x * 120 * 8 / 1000); }

const PartNote* NoteOf(const ChannelPart& part, std::uint8_t key)
{
    for (const PartNote& n : part.notes)
        if (n.key == key) return &n;
    return nullptr;
}

// The changes of controller cc within [from, to] (the voice's set-up ahead of the notes is left out).
std::vector<PartControl> Controls(const ChannelPart& part, std::uint8_t cc, std::uint32_t from, std::uint32_t to)
{
    std::vector<PartControl> out;
    for (const PartControl& c : part.controls)
        if (c.controller == cc && c.tick >= from && c.tick <= to) out.push_back(c);
    return out;
}

} // namespace

// Two touching notes a step apart: the legato bowing holds the first ms(25) into the second;
// a rest wider than G/2, or the active bowing on a note shorter than 2G, leaves it alone.
TEST_F(StringRows, LegatoPairHeldIntoTheNextNote)
{
    const std::uint32_t g = 240;
    struct Case {
        const char* script;
        std::uint32_t next;  // onset of D4 (engine ticks)
        std::uint32_t gate;  // expected gate of C4 (engine ticks)
    } cases[] = {
        {"49_1", 1920 + 470 + 10, 470 + 10 + stringsMs(25)},         // rest of 10: slurred
        {"8_2_50_1", 1920 + 470 + g / 2, 470 + g / 2 + stringsMs(25)}, // the widest rest slurred
        {"49_1", 1920 + 470 + g / 2 + 1, 470},                // one tick wider: detached
        {"49_0_2", 1920 + 470 + 10, 470},                     // active: shorter than 2G
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.script) + " next at " + std::to_string(c.next));
        const qvtest::Bytes song = Song({{0, 1920, 60, 80, 470}, {0, c.next, 62, 80, 480}});
        const ChannelPart after = readChannel(Convert(song, 0, c.script), 0);
        const PartNote* first = NoteOf(after, 60);
        const PartNote* second = NoteOf(after, 62);
        ASSERT_TRUE(first && second);
        EXPECT_EQ(first->on, 2 * 1920u);
        EXPECT_EQ(first->off - first->on, 2 * c.gate);
        EXPECT_EQ(second->on, 2 * c.next);
    }
}

// A long note swells: CC11 added to its default 127, rising from -25 to 0 over the first half
// (Kino: three quarters), 127 back at the half, falling to -15 by one curve step before the end,
// 127 back at the end; CC1 replaced by a rise 0 -> 70 from ms(300) to one step before the end,
// its old 0 back at the end. A note shorter than 2G gets neither.
TEST_F(StringRows, SwellOverALongNoteAndItsRestore)
{
    const std::uint32_t on = 1920, dur = 1920, step = 20;
    for (const auto& [script, pct] : {std::pair<const char*, std::uint32_t>{"49_1", 50}, {"8_2_50_1", 75}}) {
        SCOPED_TRACE(script);
        // A note ahead, so that the voice's set-up stays clear of the long one.
        const qvtest::Bytes song = Song({{0, on - 960, 67, 80, 240}, {0, on, 69, 80, dur}, {0, on + dur + 480, 71, 80, 240}});
        const ChannelPart after = readChannel(Convert(song, 0, script), 0);
        const std::uint32_t half = on + dur * pct / 100;
        // Changes at the note's start are written just ahead of its note-on (by the tidy-up).
        const std::uint32_t ahead = 10;
        const std::vector<PartControl> cc11 = Controls(after, 11, 2 * on - ahead, 2 * (on + dur));
        ASSERT_GE(cc11.size(), 6u);
        EXPECT_EQ(cc11.front().tick, 2 * on - ahead);
        EXPECT_EQ(cc11.front().value, 127 - 25);
        int lastValue = 0;
        std::uint32_t lastTick = 0;
        bool restoredHalf = false, restoredEnd = false;
        for (const PartControl& c : cc11) {
            if (c.tick > 2 * on) {
                EXPECT_GE(c.tick - lastTick, 2 * step - ahead) << c.tick;
            }
            if (c.tick < 2 * half) {
                EXPECT_GE(c.value, lastValue) << "crescendo at " << c.tick;
            }
            if (c.tick == 2 * half) restoredHalf = c.value == 127;
            if (c.tick > 2 * half && c.tick < 2 * (on + dur)) {
                EXPECT_LE(c.value, 127) << c.tick;
                EXPECT_GE(c.value, 127 - 15) << c.tick;
                if (c.tick > 2 * (half + step)) {
                    EXPECT_LE(c.value, lastValue) << "diminuendo at " << c.tick;
                }
            }
            if (c.tick == 2 * (on + dur - step)) {
                EXPECT_EQ(c.value, 127 - 15);
            }
            if (c.tick == 2 * (on + dur)) restoredEnd = c.value == 127;
            lastValue = c.value;
            lastTick = c.tick;
        }
        EXPECT_TRUE(restoredHalf);
        EXPECT_TRUE(restoredEnd);
        EXPECT_EQ(cc11.back().tick, 2 * (on + dur));
        const std::vector<PartControl> cc1 = Controls(after, 1, 2 * on - ahead, 2 * (on + dur));
        ASSERT_GE(cc1.size(), 3u);
        // 0 from the note's start, the rise from ms(300).
        EXPECT_EQ(cc1.front().tick, 2 * on - ahead);
        EXPECT_EQ(cc1.front().value, 0);
        EXPECT_EQ(cc1[1].tick, 2 * (on + stringsMs(300)));
        EXPECT_LE(cc1[1].value, 2);
        EXPECT_EQ(cc1[cc1.size() - 2].tick, 2 * (on + dur - step));
        EXPECT_EQ(cc1[cc1.size() - 2].value, 70);
        EXPECT_EQ(cc1.back().tick, 2 * (on + dur));
        EXPECT_EQ(cc1.back().value, 0);
    }
    const ChannelPart shortNote = readChannel(
        Convert(Song({{0, on - 960, 67, 80, 240}, {0, on, 69, 80, 479}, {0, on + 489, 71, 80, 240}}), 0, "49_1"), 0);
    EXPECT_TRUE(Controls(shortNote, 11, 2 * on, 2 * (on + 479)).empty());
    EXPECT_TRUE(Controls(shortNote, 1, 2 * on, 2 * (on + 479)).empty());
}

// The triple stop of the active bowing: C4 E4 G4 at 960, gates 480, velocity 100: the lowest
// sounds ms(35) + ms(60), the middle keeps its time and end, the highest enters ms(35) late and
// keeps its end. Velocity 94, or the legato bowing, plays the chord as written.
TEST_F(StringRows, TripleStopLowNotesFirst)
{
    struct Case {
        const char* script;
        std::uint8_t velo;
        bool stopped;
    } cases[] = {{"49_0_2", 100, true}, {"8_4_50_3", 95, true}, {"49_0_2", 94, false}, {"49_1", 100, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.script) + " velocity " + std::to_string(c.velo));
        const qvtest::Bytes song = Song({{0, 960, 60, c.velo, 480},
                                         {0, 960, 64, c.velo, 480},
                                         {0, 960, 67, c.velo, 480},
                                         {0, 1680, 72, 80, 240}});
        const ChannelPart after = readChannel(Convert(song, 0, c.script), 0);
        const PartNote* low = NoteOf(after, 60);
        const PartNote* mid = NoteOf(after, 64);
        const PartNote* high = NoteOf(after, 67);
        ASSERT_TRUE(low && mid && high);
        const std::uint32_t lead = c.stopped ? stringsMs(35) : 0, lowGate = c.stopped ? stringsMs(35) + stringsMs(60) : 480;
        EXPECT_EQ(low->on, 2 * 960u);
        EXPECT_EQ(low->off, 2 * (960 + lowGate));
        EXPECT_EQ(mid->on, 2 * 960u);
        EXPECT_EQ(mid->off, 2 * 1440u);
        EXPECT_EQ(high->on, 2 * (960 + lead));
        EXPECT_EQ(high->off, 2 * 1440u);
    }
}

// A chord whose members end up to G/8 before the latest end is released together at that end; a
// member ending one tick earlier than that keeps its own end. Strings, choir and pop vocal.
TEST_F(StringRows, ChordReleasesAlignWithinAnEighthOfG)
{
    const std::uint32_t g = 240, on = 1920;
    const qvtest::Bytes song = Song({{0, 960, 60, 80, 240},
                                     {0, on, 48, 80, 1900},
                                     {0, on, 55, 80, 1900 - g / 8},
                                     {0, on, 64, 80, 1900 - g / 8 - 1},
                                     {0, on, 67, 80, 1890}});
    for (const char* script : {"49_1", "55_1", "55_3", "L96_01"}) {
        SCOPED_TRACE(script);
        const ChannelPart after = readChannel(Convert(song, 0, script), 0);
        const struct {
            std::uint8_t key;
            std::uint32_t gate;
        } expected[] = {{48, 1900}, {55, 1900}, {64, 1900 - g / 8 - 1}, {67, 1900}};
        for (const auto& e : expected) {
            const PartNote* n = NoteOf(after, e.key);
            ASSERT_TRUE(n) << int(e.key);
            EXPECT_EQ(n->on, 2 * on) << int(e.key);
            EXPECT_EQ(n->off - n->on, 2 * e.gate) << int(e.key);
        }
    }
}

namespace {

// The scripts' deterministic draw: (trunc(Time / G) * 7 + Key * 13) mod m.
int Hash(std::uint32_t time, int key, std::uint32_t g, int m) { return int((time / g * 7 + std::uint32_t(key) * 13) % std::uint32_t(m)); }

// Pitch-bend value of a shift by semitones at the range of 12, rounded half away from zero and
// held within the 14 bits (an octave up is 8191).
int Semitones(int s) { return std::clamp(int(std::lround(s * 8192.0 / 12)), -8192, 8191); }

} // namespace

// Two touching single notes a leap apart, both held at least max(2G, ms(600)), on a cell the
// hash picks: the legato bowing plays them as one stroke, the second pitch from the first
// note's start, bent from the first pitch and gliding into its own over ms(140) (Kino ms(200))
// in steps of 10 ticks before the second note's onset, with the range of 12 set up ahead. A
// step of 4, a second note one tick short, a cell the hash skips or the active bowing
// leave both notes as they were.
TEST_F(StringRows, PortamentoGlidesIntoALeap)
{
    const std::uint32_t g = 240;
    // The first cell from bar 2 on where a note of key 60 is drawn.
    std::uint32_t t1 = 1920;
    while (Hash(t1, 60, g, 3) != 0) t1 += g;
    const std::uint32_t least = std::max(2 * g, stringsMs(600));
    struct Case {
        const char* script;
        std::uint32_t at;  // onset of the first note
        int step;
        std::uint32_t secondDur;
        int glideMs;  // 0: no glide
    } cases[] = {
        {"49_1", t1, 7, 1000, 140},     {"49_1", t1, 12, 1000, 140},   {"49_1", t1, -12, 1000, 140},
        {"8_2_50_1", t1, 5, 1000, 200}, {"49_1", t1, 7, least, 140},   {"49_1", t1, 4, 1000, 0},
        {"49_1", t1, 7, least - 1, 0},
        {"49_1", t1 + g, 7, 1000, 0},   {"49_0_2", t1, 7, 1000, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.script) + " step " + std::to_string(c.step) + " at " + std::to_string(c.at));
        const std::uint32_t second = c.at + 1010;
        const std::uint8_t key2 = std::uint8_t(60 + c.step);
        const qvtest::Bytes song = Song({{0, c.at - 960, 55, 80, 240}, {0, c.at, 60, 80, 1000}, {0, second, key2, 80, c.secondDur}});
        const ChannelPart after = readChannel(Convert(song, 0, c.script), 0);
        if (c.glideMs == 0) {
            ASSERT_NE(NoteOf(after, 60), nullptr);
            EXPECT_EQ(NoteOf(after, 60)->on, 2 * c.at);
            ASSERT_NE(NoteOf(after, key2), nullptr);
            EXPECT_EQ(NoteOf(after, key2)->on, 2 * second);
            EXPECT_TRUE(after.bends.empty());
            continue;
        }
        EXPECT_EQ(NoteOf(after, 60), nullptr);
        const PartNote* kept = NoteOf(after, key2);
        ASSERT_NE(kept, nullptr);
        EXPECT_EQ(kept->on, 2 * c.at);
        EXPECT_EQ(kept->off, 2 * (second + c.secondDur));
        const std::uint32_t len = stringsMs(c.glideMs) / 10 * 10;
        const int from = Semitones(-c.step);
        EXPECT_EQ(after.BendAt(2 * c.at), from);
        EXPECT_EQ(after.BendAt(2 * (second - len) - 1), from);
        EXPECT_EQ(after.BendAt(2 * second), 0);
        const std::vector<PartBend> glide = after.BendsIn(2 * (second - len) - 1, 2 * second + 1);
        ASSERT_GE(glide.size(), 3u);
        for (std::size_t i = 1; i < glide.size(); ++i) {
            EXPECT_GE(glide[i].tick - glide[i - 1].tick, 2 * 10u - 1);
            if (c.step > 0) EXPECT_GE(glide[i].value, glide[i - 1].value) << glide[i].tick;
            else EXPECT_LE(glide[i].value, glide[i - 1].value) << glide[i].tick;
        }
        // The range of 12 is set up ahead of the stroke.
        bool range = false;
        for (const PartControl& e : after.controls) range = range || (e.controller == 6 && e.value == 12 && e.tick <= 2 * c.at);
        EXPECT_TRUE(range);
    }
}
