// qv_golden: one checksum line per conversion of a fixed set, so that two builds can be shown
// to convert byte for byte alike.
//
//   qv_golden > conversions.txt
//
// Each built-in script is converted for its first voice row (seed 1, grouping time 480) on
// every style song, on a song whose conductor track changes the tempo every eighth and the meter
// now and then, and on a line of joined notes (each note overlapping the next). A line holds the
// song set, the script, the voice row, the style, ConvertSmf's result, the converted size, the
// converted bytes' FNV-1a hash, the message boxes and whether the error store holds an error.
// Run it from a folder that holds the template folder Lib (the build copies Lib beside it).
#include "ChannelConversion.h"
#include "StyleSongs.h"

#include "convert/ConvertThread.h"
#include "rules/RuleFile.h"
#include "rules/RuleFileList.h"
#include "song/VoiceTables.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <string>
#include <tuple>
#include <vector>

namespace {

std::uint64_t Fnv1a(const qvtest::Bytes& bytes)
{
    std::uint64_t h = 1469598103934665603ull;
    for (std::uint8_t b : bytes) {
        h ^= b;
        h *= 1099511628211ull;
    }
    return h;
}

int FirstRow(const QByteArray& script)
{
    for (int row = 0; row < VoiceRowCount; ++row) {
        const VoiceTableEntry* e = voiceTableEntry(row);
        if (e && e->ruleScript == script) return row;
    }
    return -1;
}

struct Ev {
    std::uint32_t tick;
    int order;  // note-offs first at one tick
    qvtest::Bytes bytes;
};

// A format-1 song: a conductor track (the tempo every eighth, the meter every few bars, both
// when tempoChanges), the notes on channel ch on a track of their own.
qvtest::Bytes TwoTrackSong(const std::vector<StyleNote>& notes, std::uint8_t ch, bool tempoChanges)
{
    std::vector<Ev> evs;
    std::uint32_t last = 0;
    for (const StyleNote& n : notes) {
        evs.push_back({n.tick, 1, {std::uint8_t(0x90 | ch), n.key, n.velo}});
        evs.push_back({n.tick + n.dur, 0, {std::uint8_t(0x80 | ch), n.key, 0}});
        last = std::max(last, n.tick + n.dur);
    }
    std::stable_sort(evs.begin(), evs.end(),
                     [](const Ev& a, const Ev& b) { return std::tie(a.tick, a.order) < std::tie(b.tick, b.order); });
    qvtest::TrackBytes conductor;
    conductor.Tempo(0, 500000).TimeSig(0, 4, 2);
    if (tempoChanges) {
        for (std::uint32_t t = 240, i = 1; t < last; t += 240, ++i) {
            if (i % 24 == 0) conductor.TimeSig(t, static_cast<std::uint8_t>(i % 48 ? 3 : 4), 2);
            conductor.Tempo(t, 400000 + (i * 7919u) % 300000);
        }
    }
    conductor.End(last);
    qvtest::TrackBytes track;
    for (const Ev& e : evs) track.At(e.tick, e.bytes);
    track.End(last);
    return qvtest::SmfBytes().Header(1, 2, StyleDivision).Track(conductor).Track(track).Data();
}

// count notes in a line, each overlapping the next by a little, steps and leaps of a solo.
std::vector<StyleNote> JoinedLine(int count)
{
    std::vector<StyleNote> notes;
    static constexpr int kSteps[] = {2, -1, 3, -2, 1, -3, 5, -4, 2, 0, -2, 7, -7};
    static constexpr std::uint32_t kLengths[] = {240, 120, 480, 240, 360, 120, 960};
    int key = 64;
    std::uint32_t t = 480;
    for (int i = 0; i < count; ++i) {
        const std::uint32_t len = kLengths[i % std::size(kLengths)];
        key += kSteps[i % std::size(kSteps)];
        if (key < 48 || key > 84) key = 64;
        notes.push_back({t, static_cast<std::uint8_t>(key), static_cast<std::uint8_t>(60 + (i * 37) % 60), len + 30});
        t += len;
    }
    return notes;
}

void Print(const char* set, const RuleFile& script, int row, std::string_view style, const qvtest::Bytes& song,
           std::uint8_t ch)
{
    ChannelRequest request;
    request.voiceRow = row;
    request.channel = ch;
    const ConversionOutcome out = convertOnce(song, request, script, 1u);
    std::printf("%s %s %d %.*s r=%d n=%zu %016" PRIx64 " b=%d e=%d\n", set, script.GetName().constData(), row,
                int(style.size()), style.data(), out.result, out.song.size(), Fnv1a(out.song), out.messageBoxes,
                out.storeHasErrors ? 1 : 0);
    std::fflush(stdout);
}

} // namespace

int main()
{
    initDrumInformation();
    initVoiceTable();
    initVexaVoiceTable();
    const RuleFileList files;
    const std::vector<StyleNote> line = JoinedLine(160);
    for (int i = 0; i < files.GetCount(); ++i) {
        const RuleFile* script = files.Get(i);
        if (!script) continue;
        const int row = FirstRow(script->GetName());
        if (row < 0) {
            std::printf("none %s\n", script->GetName().constData());
            continue;
        }
        for (Style style : AllStyles) {
            const StyleSong s = makeStyleSong(style, 1u);
            Print("style", *script, row, styleName(style), s.smf, s.channel);
        }
        const VoiceTableEntry* voice = voiceTableEntry(row);
        const std::vector<Style> own = stylesForVoiceType(voice ? voice->voiceType : -1);
        const StyleSong s = makeStyleSong(own.empty() ? Style::RockSolo : own.front(), 1u, 8);
        Print("tempo", *script, row, styleName(s.style), TwoTrackSong(s.notes, s.channel, true), s.channel);
        Print("joined", *script, row, "line", TwoTrackSong(line, s.channel, false), s.channel);
    }
    return 0;
}
