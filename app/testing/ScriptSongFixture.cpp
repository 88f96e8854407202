/*
 * Builds a one-track song from a note list, converts one channel of it with a built-in script and
 * reads the result back for inspection. Convert chains these steps, and the selectors after it
 * pick bends and controllers out of the ChannelPart it returns. Failed expectations about the run
 * are recorded without stopping it, so the converted song comes back even then.
 */
#include "testing/ScriptSongFixture.h"

#include "rules/RuleFile.h"
#include "rules/RuleScriptWriter.h"

#include "ChannelConversion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <tuple>

namespace scriptSong {

qvtest::Bytes Song(const std::vector<Note>& notes, int bpm)
{
    struct Ev {
        std::uint32_t tick;
        int order;  // note-offs first at one tick
        qvtest::Bytes bytes;
    };
    std::vector<Ev> evs;
    for (const Note& n : notes) {
        evs.push_back({n.tick, 1, {0x90, n.key, n.velo}});
        evs.push_back({n.tick + n.dur, 0, {0x80, n.key, 0}});
    }
    // Releasing before striking at one tick keeps a repeated key sounding: a note ending at 480 is
    // let go before the next one starts there.
    std::stable_sort(evs.begin(), evs.end(),
                     [](const Ev& a, const Ev& b) { return std::tie(a.tick, a.order) < std::tie(b.tick, b.order); });
    qvtest::TrackBytes track;
    track.Tempo(0, std::uint32_t(60000000 / bpm)).TimeSig(0, 4, 2);
    for (const Ev& e : evs) track.At(e.tick, e.bytes);
    // The list must hold at least one note, because back() on an empty vector is undefined.
    track.End(evs.back().tick);
    return qvtest::SmfBytes().Header(0, 1, 480).Track(track).Data();
}

int RowOf(const char* script)
{
    const RuleScriptPlan plan = ruleScriptPlan(script);
    return plan.voiceRows.empty() ? -1 : plan.voiceRows.front();
}

qvtest::Bytes ConvertChannel(const qvtest::Bytes& song, std::uint8_t ch, const char* script, int g)
{
    const RuleFile file(script, ruleScriptText(script));
    const ConversionOutcome out = convertOnce(song, ChannelRequest{ch, RowOf(script), g}, file, 7);
    EXPECT_EQ(out.result, 1) << script;
    EXPECT_FALSE(out.storeHasErrors) << script << ": " << out.firstError;
    EXPECT_EQ(out.messageBoxes, 0) << script;
    return out.song;
}

ChannelPart Convert(const std::vector<Note>& notes, const char* script, int g, int bpm)
{
    return readChannel(ConvertChannel(Song(notes, bpm), 0, script, g), 0);
}

// Multiplying before dividing keeps the precision: 100 ms at 120 bpm is 96000 / 1000 = 96 ticks.
int Ms(int x, int bpm) { return x * bpm * 8 / 1000; }

int Units(int cents, int range) { return int(std::lround(cents * 8192.0 / (100.0 * range))); }

std::vector<PartBend> BendsIn(const ChannelPart& p, std::uint32_t from, std::uint32_t to)
{
    std::vector<PartBend> out;
    for (const PartBend& b : p.bends)
        if (b.tick >= from && b.tick <= to) out.push_back(b);
    return out;
}

std::vector<PartControl> Cc11In(const ChannelPart& p, std::uint32_t from, std::uint32_t to)
{
    std::vector<PartControl> out;
    for (const PartControl& c : p.controls)
        if (c.controller == 11 && c.tick >= from && c.tick <= to) out.push_back(c);
    return out;
}

int ControlAt(const ChannelPart& p, std::uint8_t cc, std::uint32_t tick, int fallback)
{
    int v = fallback;
    // The scan keeps overwriting v, so of several events at one tick the last in the list counts.
    for (const PartControl& c : p.controls)
        if (c.controller == cc && c.tick <= tick) v = c.value;
    return v;
}

} // namespace scriptSong
