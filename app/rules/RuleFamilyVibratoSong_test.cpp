// The shared phrase-file vibrato of each family it serves, through the library interface as the
// program converts a channel: a long note inside a phrase is converted with the family's script
// and its pasted curve is checked against the phrase file and the formulas (ScriptSongFixture.h):
// the delay ms(d), the depth Mag % of the file's peak, Mag = 100 x 2 / R for a guitar's own file
// and 10 x cents / R for a family depth in cents, and the rate of the file's cycles at the time
// scale TimeMag = max(50, bpm x slow / 120) %.
#include "rules/RuleSharedGroups.h"
#include "song/VoiceTables.h"
#include "testing/ScriptSongFixture.h"

#include "tools/LibPhrases.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

using namespace scriptSong;

// The peak and the cycles of one quarter of a phrase file's pitch bend.
struct FileWave {
    int peak = 0;
    double cycles = 0;
    std::int64_t length = 0;
};

FileWave WaveOf(const char* name)
{
    FileWave w;
    for (const qvtools::LibPhrase& p : qvtools::LibPhrases()) {
        if (std::string(p.name) != name) continue;
        int sign = 0, changes = 0;
        for (const qvtools::LibEvent& e : p.events) {
            w.length = std::max(w.length, e.tick);
            if (e.status != 0xE0) continue;
            w.peak = std::max(w.peak, std::abs(e.value));
            const int s = (e.value > 0) - (e.value < 0);
            if (s != 0 && sign != 0 && s != sign) ++changes;
            if (s != 0) sign = s;
        }
        // A loop starts upward and ends coming from below: one more change at the repeat.
        w.cycles = (changes + 1) / 2.0;
    }
    return w;
}

struct VibratoRows : ::testing::Test {
    static void SetUpTestSuite()
    {
        initDrumInformation();
        initVoiceTable();
        initVexaVoiceTable();
    }
};

} // namespace

TEST_F(VibratoRows, EachFamilysVibratoKeepsItsDelayDepthAndRate)
{
    const struct {
        const char* script;
        const char* file;
        int cents;      // the family's depth; 0: the file's own at range 2
        int range;      // the script's bend range
        int delayMs;
        int attackMs;   // or
        int attackPct;  // of the note
        int slowPct;    // the file's time scale beyond the tempo's
        int bpm;
    } cases[] = {
        {"01", "vib3-g02.mid", 0, 12, 180, 300, 0, 100, 120},    // nylon
        {"03", "vib3-g03.mid", 0, 12, 180, 300, 0, 100, 120},    // 12-string, strum and ring
        {"04", "vib3-g03.mid", 0, 12, 180, 300, 0, 100, 120},    // clean
        {"05", "vib4-g02.mid", 0, 12, 180, 300, 0, 114, 120},    // overdrive: 8 Hz slowed to 7
        {"65", "vib3-g02.mid", 25, 12, 300, 300, 0, 100, 120},   // trumpet
        {"83_1", "vib3-g02.mid", 30, 12, 250, 0, 60, 100, 120},  // Smooth sax, widening
        {"83_2", "vib3-g02.mid", 30, 12, 250, 0, 60, 100, 120},  // Hot sax
        {"83_1", "vib3-g02.mid", 30, 12, 250, 0, 60, 100, 50},   // a ballad: the time scale's floor
        {"L96_01", "vib3-g02.mid", 20, 2, 300, 300, 0, 100, 120}, // pop vocal
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.script) + " at " + std::to_string(c.bpm) + " bpm");
        const FileWave wave = WaveOf(c.file);
        ASSERT_GT(wave.peak, 0);
        ASSERT_GT(wave.cycles, 0);
        // A soft long note inside a phrase: a step above the note before, G/2 before the next.
        const std::uint32_t t = 1920, on = t + 480, dur = 1440;
        const ChannelPart p = Convert({{t, 66, 70, 400}, {on, 67, 70, dur}, {on + dur + 120, 65, 70, 240}}, c.script, 240, c.bpm);
        ASSERT_TRUE(p.ok);
        const auto note = std::find_if(p.notes.begin(), p.notes.end(), [](const PartNote& n) { return n.key == 67; });
        ASSERT_NE(note, p.notes.end());
        const std::uint32_t start = note->on / 2, end = note->off / 2;  // engine ticks

        const int delay = Ms(c.delayMs, c.bpm);
        const int attack = c.attackPct ? int(dur) * c.attackPct / 100 : Ms(c.attackMs, c.bpm);
        const int mag = c.cents ? std::max(1, 10 * c.cents / c.range) : 100 * 2 / c.range;
        const int timeMag = std::max(50, c.bpm * c.slowPct / 120);
        // The file's ticks last timeMag % of the song's, 480 of which make a beat.
        const double hz = wave.cycles * 100.0 / (double(wave.length) * timeMag) * 480.0 * c.bpm / 60.0;

        // Nothing before the delay; the curve has begun within half a cycle of it.
        const std::vector<PartBend> all = BendsIn(p, 2 * start + 1, note->off);
        ASSERT_GT(all.size(), 20u);
        std::uint32_t first = 0;
        for (const PartBend& b : all)
            if (b.value != 0) {
                first = b.tick / 2;
                break;
            }
        EXPECT_GE(first, start + std::uint32_t(delay));
        EXPECT_LE(first, start + std::uint32_t(delay) + std::uint32_t(wave.length / wave.cycles / 2 * timeMag / 100));

        // After the attack: the depth within the spread, the rate within 5 %.
        int peak = 0, sign = 0;
        std::vector<std::uint32_t> crossings;
        for (const PartBend& b : all) {
            if (b.tick / 2 < start + std::uint32_t(delay + attack) || b.tick / 2 >= end - 10) continue;
            EXPECT_EQ(b.range, c.range) << b.tick;
            peak = std::max(peak, std::abs(b.value));
            if (b.value == 0) continue;
            const int s = b.value > 0 ? 1 : -1;
            if (sign != 0 && s != sign) crossings.push_back(b.tick);
            sign = s;
        }
        const double full = wave.peak * mag / 100.0;
        const double spread = kVibratoDepthSpread / 100.0;
        EXPECT_GE(peak, full * (1 - spread) - 2);
        EXPECT_LE(peak, full * (1 + spread) + 2);
        ASSERT_GE(crossings.size(), 4u);
        const double seconds = double(crossings.back() - crossings.front()) / 960.0 * 60.0 / c.bpm;
        EXPECT_NEAR(double(crossings.size() - 1) / 2.0 / seconds, hz, hz * 0.05);
        EXPECT_EQ(p.BendAt(2 * (on + dur + 120)), 0);
    }
}
