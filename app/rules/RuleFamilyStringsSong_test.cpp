// Fixtures of the bowed-string rows and the shared release-alignment and fermata groups, through
// the library interface as the program converts a channel: a small song is converted with a
// string script and the converted events are checked against values computed here from the
// formulas (ms(x) = x * bpm * 8 / 1000 engine ticks, 480 a quarter; the converted song counts
// 960 a quarter, so engine ticks are doubled).
#include "rules/RuleFile.h"
#include "rules/RuleScriptWriter.h"
#include "song/VoiceTables.h"

#include "ArticulationReport.h"
#include "ChannelConversion.h"

#include "testing/SmfEvents.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <tuple>
#include <vector>

namespace {

struct Note {
    std::uint8_t ch;
    std::uint32_t tick;
    std::uint8_t key;
    std::uint8_t velo;
    std::uint32_t dur;
};

// A format 0 song at 480 a quarter, 4/4, 120 bpm.
qvtest::Bytes Song(const std::vector<Note>& notes)
{
    struct Ev {
        std::uint32_t tick;
        int order;  // note-offs first at one tick
        qvtest::Bytes bytes;
    };
    std::vector<Ev> evs;
    for (const Note& n : notes) {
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

int RowOf(const char* script)
{
    const RuleScriptPlan plan = ruleScriptPlan(script);
    return plan.voiceRows.empty() ? -1 : plan.voiceRows.front();
}

// Converts channel ch of song with script (its current text), grouping time g engine ticks.
qvtest::Bytes Convert(const qvtest::Bytes& song, std::uint8_t ch, const char* script, int g = 240)
{
    const RuleFile file(script, ruleScriptText(script));
    const ConversionOutcome out = convertOnce(song, ChannelRequest{ch, RowOf(script), g}, file, 7);
    EXPECT_EQ(out.result, 1) << script;
    EXPECT_FALSE(out.storeHasErrors) << script << ": " << out.firstError;
    EXPECT_EQ(out.messageBoxes, 0) << script;
    return out.song;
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

// The last chord of each of two string parts ends where the other's does: the first channel
// converted stretches it (85 % tempo over the chord, the old tempo back at its end), the second
// finds the tempo events in its last two bars and leaves the tempo alone.
TEST_F(StringRows, FermataOnTheLastChordOfOneChannelOnly)
{
    const std::vector<Note> notes = {
        {0, 1920, 60, 90, 480}, {0, 2400, 64, 90, 480}, {0, 2880, 67, 90, 1920},
        {1, 1920, 48, 80, 960}, {1, 2880, 43, 80, 1920}, {1, 2880, 55, 80, 1920},
    };
    const qvtest::Bytes song = Song(notes);
    const qvtest::Bytes first = Convert(song, 0, "49_1");
    const std::uint32_t stretched = std::uint32_t(std::lround(500000.0 * 100 / 85));
    const std::vector<std::pair<std::uint32_t, std::uint32_t>> expected = {
        {0, 500000}, {2 * 2880, stretched}, {2 * (2880 + 1920), 500000}};
    EXPECT_EQ(Tempos(first), expected);
    const qvtest::Bytes second = Convert(first, 1, "49_1");
    EXPECT_EQ(Tempos(second), expected);
    // The second channel alone would have stretched its own last chord.
    EXPECT_EQ(Tempos(Convert(song, 1, "49_1")), expected);
    // A last note shorter than two beats keeps the tempo.
    std::vector<Note> shortEnd = notes;
    shortEnd[2].dur = 959;
    EXPECT_EQ(Tempos(Convert(Song(shortEnd), 0, "49_1")).size(), 1u);
}
