#include "StyleSongs.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <tuple>

namespace {

constexpr std::uint32_t kBeat = StyleDivision;
constexpr std::uint32_t kBar = 4 * kBeat;
constexpr std::uint32_t kStart = kBar;  // one empty bar for the set-up events
constexpr std::uint8_t kDrumChannel = 9;

// xorshift32: the same sequence on every platform.
struct Rng {
    std::uint32_t s;
    explicit Rng(std::uint32_t seed, Style style)
        : s(seed * 2654435761u + (static_cast<std::uint32_t>(style) + 1u) * 40503u)
    {
        if (s == 0) s = 0x9E3779B9u;
    }
    std::uint32_t next()
    {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        return s;
    }
    int below(int n) { return n <= 1 ? 0 : static_cast<int>(next() % static_cast<std::uint32_t>(n)); }
    int range(int low, int high) { return low + below(high - low + 1); }
    bool chance(int percent) { return below(100) < percent; }
};

struct Builder {
    std::vector<StyleNote>& notes;
    std::vector<StyleBandNote>& band;
    static StyleNote make(std::uint32_t tick, int key, int velo, std::uint32_t dur)
    {
        return {tick, static_cast<std::uint8_t>(std::clamp(key, 0, 127)),
                static_cast<std::uint8_t>(std::clamp(velo, 1, 127)), std::max<std::uint32_t>(dur, 1)};
    }
    void add(std::uint32_t tick, int key, int velo, std::uint32_t dur) { notes.push_back(make(tick, key, velo, dur)); }
    void chord(std::uint32_t tick, std::initializer_list<int> keys, int velo, std::uint32_t dur)
    {
        for (int k : keys) add(tick, k, velo, dur);
    }
    // A note of the band on channel ch.
    void addBand(std::uint8_t ch, std::uint32_t tick, int key, int velo, std::uint32_t dur)
    {
        band.push_back({ch, make(tick, key, velo, dur)});
    }
    // A tied ending from bar line t, as players and notation programs write held notes: the last
    // note before t (the top of a chord) is held to t and joined there by its key at much the
    // same velocity for a beat; after a beat's rest the key again for a beat, restruck softly
    // for its second beat.
    void tiedEnding(std::uint32_t t)
    {
        auto last = notes.end();
        for (auto it = notes.begin(); it != notes.end(); ++it)
            if (it->tick < t && (last == notes.end() || std::tie(it->tick, it->key) > std::tie(last->tick, last->key)))
                last = it;
        if (last == notes.end()) return;
        last->dur = t - last->tick;
        const int key = last->key, velo = last->velo * 9 / 10;
        add(t, key, velo, StyleDivision);
        add(t + 2 * StyleDivision, key, velo, StyleDivision);
        add(t + 3 * StyleDivision, key, velo / 2, StyleDivision - 60);
    }
};

void RockRhythm(Builder& b, Rng& r, int bars)
{
    static constexpr int kRoots[] = {40, 45, 43, 47};
    for (int bar = 0; bar < bars; ++bar) {
        const int root = kRoots[bar % 4];
        const std::uint32_t t0 = kStart + kBar * std::uint32_t(bar);
        if (bar == bars - 1) {
            b.chord(t0, {root, root + 7, root + 12}, 112, kBar - 120);
            continue;
        }
        for (int e = 0; e < 8; ++e) {
            if (bar % 2 == 1 && e == 7) continue;  // a breath before the next bar
            const int velo = e % 2 == 0 ? r.range(102, 115) : r.range(80, 94);
            b.chord(t0 + 240u * std::uint32_t(e), {root, root + 7, root + 12}, velo, r.chance(70) ? 150 : 220);
        }
    }
}

void RockSolo(Builder& b, Rng& r, int bars)
{
    static constexpr int kScale[] = {57, 60, 62, 64, 67, 69, 72, 74, 76, 79};
    constexpr int n = int(std::size(kScale));
    int at = 4;
    auto step = [&](int d) {
        at = std::clamp(at + d, 0, n - 1);
        return kScale[at];
    };
    for (int bar = 0; bar < bars; ++bar) {
        const std::uint32_t t0 = kStart + kBar * std::uint32_t(bar);
        if (bar > 0 && bar == bars - 1) {
            b.tiedEnding(t0);
            break;
        }
        switch (r.below(3)) {
        case 0:  // an eighth run into a held note
            for (int e = 0; e < 6; ++e) b.add(t0 + 240u * std::uint32_t(e), step(r.chance(60) ? 1 : -1), r.range(78, 100), 225);
            b.add(t0 + 1440, step(r.chance(50) ? 1 : -1), r.range(92, 110), 420);
            break;
        case 1: {  // grace into a long note, then a bend figure X, X+2, X
            const int target = step(r.chance(50) ? 2 : -2);
            b.add(t0, target - r.range(1, 2), 84, 40);
            b.add(t0 + 40, target, r.range(95, 112), 860);
            const int x = step(-1);
            b.add(t0 + 960, x, 96, 240);
            b.add(t0 + 1200, x + 2, 100, 240);
            b.add(t0 + 1440, x, 92, 360);
            break;
        }
        default:  // a sixteenth run and a half note before a rest
            for (int s = 0; s < 8; ++s) b.add(t0 + 120u * std::uint32_t(s), step(r.chance(55) ? -1 : 1), r.range(75, 98), 110);
            b.add(t0 + 960, step(r.chance(50) ? 2 : -2), r.range(96, 115), 880);
            break;
        }
    }
}

void FolkStrum(Builder& b, Rng& r, int bars)
{
    static const std::array<std::initializer_list<int>, 4> kChords = {{
        {43, 47, 50, 55, 59, 67},  // G
        {48, 52, 55, 60, 64},      // C
        {50, 57, 62, 66},          // D
        {40, 47, 52, 55, 59, 64},  // Em
    }};
    // Down on beats, up on the "and"s: D D-U -U-D-U
    static constexpr std::uint32_t kStrokes[] = {0, 480, 720, 1200, 1440, 1680};
    for (int bar = 0; bar < bars; ++bar) {
        const std::uint32_t t0 = kStart + kBar * std::uint32_t(bar);
        const auto& chord = kChords[std::size_t(bar % 4)];
        for (std::size_t s = 0; s < std::size(kStrokes); ++s) {
            const std::uint32_t next = s + 1 < std::size(kStrokes) ? kStrokes[s + 1] : kBar;
            const bool down = kStrokes[s] % 480 == 0;
            const int velo = down ? r.range(88, 104) : r.range(66, 80);
            b.chord(t0 + kStrokes[s], chord, velo, next - kStrokes[s] - 20);
        }
    }
}

// The walking line's bars (G C F D roots): each legato step (2, 3, 4, 5 and 7 semitones up and
// down) once, its first note touching the next, the others a little apart; a ghosted skip on an
// off-beat; held notes of two and four beats inside the phrase; phrase ends on a beat's note and
// on a held one before rests of more than a half; phrases starting on the bar line.
struct WalkNote {
    std::uint32_t at, dur;  // ticks into the bar
    int key;
    bool ghost;  // velocity 28-34
};
const std::vector<std::vector<WalkNote>>& WalkingBars()
{
    constexpr std::uint32_t B = kBeat;
    static const std::vector<std::vector<WalkNote>> bars = {
        {{0, 440, 43, false}, {B, 460, 47, false}, {2 * B, 440, 50, false}, {3 * B, 220, 48, false},
         {3 * B + 240, 80, 37, true}, {3 * B + 360, 110, 37, false}},
        {{0, 460, 36, false}, {B, 440, 38, false}, {2 * B, 460, 43, false}, {3 * B, 440, 38, false}},
        {{0, 920, 41, false}, {2 * B, 460, 45, false}, {3 * B, 440, 41, false}},
        {{0, 460, 38, false}, {B, 440, 45, false}, {2 * B, 460, 43, false}, {3 * B, 440, 36, false}},
        {{0, 1880, 43, false}},
        {{0, 460, 36, false}, {B, 440, 41, false}, {2 * B, 460, 43, false}, {3 * B, 440, 40, false}},
        {{0, 460, 41, false}, {B, 440, 45, false}, {2 * B, 440, 48, false}},
        {{0, 900, 38, false}, {2 * B, 460, 40, false}, {3 * B, 440, 38, false}},
        {{0, 920, 43, false}},
        {{0, 440, 36, false}, {B, 440, 40, false}, {2 * B, 440, 43, false}, {3 * B, 440, 37, false}},
    };
    return bars;
}

// Bars in turn: loud chords of six, five and four notes on beats with thumb strokes into
// triads; a melody struck four times a beat over bass notes and a loud triad; a rising
// arpeggio of four notes, dead single notes, a soft triad and dead dyads; two long single notes.
void FlamencoTremolo(Builder& b, Rng& r, int bars)
{
    for (int bar = 0; bar < bars; ++bar) {
        const std::uint32_t t0 = kStart + kBar * std::uint32_t(bar);
        switch (bar % 4) {
        case 0:
            b.chord(t0, {40, 47, 52, 56, 59, 64}, 112, 440);
            b.chord(t0 + 480, {47, 51, 57, 59, 63}, 106, 400);
            b.add(t0 + 960, 40, 90, 110);
            b.chord(t0 + 1080, {52, 56, 59}, 84, 200);
            b.chord(t0 + 1440, {45, 52, 57, 61}, 104, 240);
            b.add(t0 + 1680, 40, 86, 110);
            b.chord(t0 + 1800, {52, 56, 59}, 80, 100);
            break;
        case 1: {
            static constexpr int kBass[] = {40, 47, 52};
            static constexpr int kStroke[] = {80, 72, 68, 70};
            for (std::uint32_t beat = 0; beat < 3; ++beat) {
                b.add(t0 + beat * kBeat, kBass[beat], r.range(72, 78), 440);
                for (std::uint32_t s = 0; s < 4; ++s) b.add(t0 + beat * kBeat + s * 120, 71, kStroke[s], 100);
            }
            b.chord(t0 + 3 * kBeat, {52, 56, 59}, 108, 400);
            break;
        }
        case 2: {
            static constexpr int kArpeggio[] = {40, 47, 52, 56};
            for (std::uint32_t e = 0; e < 4; ++e) b.add(t0 + e * 240, kArpeggio[e], r.range(76, 80), 220);
            for (std::uint32_t s = 0; s < 3; ++s) b.add(t0 + 960 + s * 120, 50, 15 + 10 * int(s), 40);
            b.chord(t0 + 1440, {52, 56, 59}, 70, 100);
            for (std::uint32_t s = 0; s < 3; ++s) b.chord(t0 + 1560 + s * 120, {45, 52}, s == 0 ? 20 : s == 1 ? 33 : 45, 70);
            break;
        }
        default:
            b.add(t0, 57, 88, 900);
            b.add(t0 + 960, 50, 84, 960);
            break;
        }
    }
}

// Fingerstyle: a bass note on each bar held through the bar, the chord's other tones picked
// in eighths after it, each once, and left ringing to the bar's end, and a melody on top in
// quarters and eighths, each melody note held to the next, so that five notes sound at once.
void Fingerstyle(Builder& b, Rng& r, int bars)
{
    static const std::array<std::array<int, 4>, 4> kChords = {{
        {40, 47, 52, 55},  // Em
        {36, 43, 48, 52},  // C
        {43, 50, 55, 59},  // G
        {38, 45, 50, 54},  // D
    }};
    static constexpr int kMelody[] = {64, 66, 67, 69, 71, 72, 74, 76};
    constexpr int n = int(std::size(kMelody));
    int at = 4;
    for (int bar = 0; bar < bars; ++bar) {
        const std::uint32_t t0 = kStart + kBar * std::uint32_t(bar);
        const auto& chord = kChords[std::size_t(bar % 4)];
        b.add(t0, chord[0], r.range(70, 80), kBar - 20);
        for (std::uint32_t e = 1; e < 4; ++e) b.add(t0 + e * 240, chord[e], r.range(52, 64), kBar - e * 240 - 20);
        std::uint32_t t = 0;
        while (t < kBar) {
            const std::uint32_t len = r.chance(60) ? kBeat : kBeat / 2;
            at = std::clamp(at + r.range(-2, 2), 0, n - 1);
            b.add(t0 + t, kMelody[at], r.range(84, 100), std::min(len, kBar - t) - 10);
            t += len;
        }
    }
}

// The legato lead's bars in turn, 480 ticks a quarter: a loud held phrase start, stepwise runs
// picked apart, legato arpeggio runs; slides of 2-7 semitones up and down from an off-beat
// eighth into a longer note on the beat; trills by whole tone and semitone, the pentatonic
// figures X, X +- 3, X and hammered steps of one and two semitones; held notes of two, four,
// eight and sixteen G in both registers, phrase ends of each length before rests; a held last
// note. The keys are fixed, so each figure lands where its row's draw takes it; the velocities
// follow the beat.
enum LeadVelo : std::uint8_t { kLine, kLoud, kSoft };
struct LeadNote {
    std::uint32_t at, key, dur;
    LeadVelo velo;
};
const std::vector<std::vector<LeadNote>>& LegatoLeadBars()
{
    static const std::vector<std::vector<LeadNote>> bars = {
        {{0, 69, 700, kLoud}, {720, 72, 80, kLine}, {840, 74, 80, kLine}, {960, 72, 80, kLine}, {1080, 71, 80, kLine},
         {1200, 69, 80, kLine}, {1320, 71, 80, kLine}, {1440, 72, 80, kLine}, {1560, 74, 80, kLine}, {1680, 76, 230, kLine}},
        {{0, 74, 110, kLine}, {120, 71, 110, kLine}, {240, 67, 110, kLine}, {360, 64, 110, kLine}, {480, 60, 110, kLine},
         {600, 64, 110, kLine}, {720, 67, 110, kLine}, {840, 71, 110, kLine}, {960, 69, 230, kLine}, {1200, 71, 230, kLine},
         {1440, 73, 450, kLine}},
        {{0, 68, 230, kLine}, {240, 71, 230, kLine}, {480, 69, 450, kLine}, {960, 67, 230, kLine}, {1200, 65, 230, kLine},
         {1440, 68, 450, kLine}},
        {{0, 71, 950, kLine}, {960, 67, 110, kLine}, {1080, 64, 110, kLine}, {1200, 60, 110, kLine}, {1320, 55, 110, kLine},
         {1440, 59, 110, kLine}, {1560, 62, 110, kLine}, {1680, 67, 110, kLine}, {1800, 71, 110, kLine}},
        {{0, 67, 110, kLine}, {120, 69, 110, kLine}, {240, 67, 110, kLine}, {360, 69, 110, kLine}, {480, 64, 110, kLine},
         {600, 67, 110, kLine}, {720, 64, 110, kLine}, {840, 71, 110, kLine}, {960, 76, 900, kLine}},
        {{0, 76, 110, kLine}, {120, 72, 110, kLine}, {240, 69, 110, kLine}, {360, 64, 110, kLine}, {480, 60, 110, kLine},
         {600, 55, 110, kLine}, {720, 59, 110, kLine}, {840, 62, 110, kLine}, {960, 64, 230, kLine}, {1200, 67, 230, kLine},
         {1440, 64, 450, kLine}},
        {{0, 58, 230, kLine}, {240, 61, 230, kLine}, {480, 65, 450, kLine}, {960, 71, 230, kLine}, {1200, 69, 230, kLine},
         {1440, 65, 450, kLine}},
        {{0, 58, 700, kLine}, {720, 57, 80, kLine}, {840, 59, 80, kLine}, {960, 57, 80, kLine}, {1080, 55, 80, kLine},
         {1200, 53, 80, kLine}, {1320, 55, 80, kLine}, {1440, 57, 80, kLine}, {1560, 59, 80, kLine}, {1680, 60, 230, kLine}},
        {{0, 58, 230, kLine}, {240, 63, 230, kLine}, {480, 68, 450, kLine}, {960, 71, 230, kLine}, {1200, 67, 230, kLine},
         {1440, 62, 450, kLine}},
        {{0, 57, 950, kLine}, {960, 60, 110, kLine}, {1080, 64, 110, kLine}, {1200, 69, 110, kLine}, {1320, 72, 110, kLine},
         {1440, 76, 110, kLine}, {1560, 71, 110, kLine}, {1680, 67, 110, kLine}, {1800, 62, 110, kLine}},
        {{0, 60, 110, kLine}, {120, 61, 110, kLine}, {240, 65, 110, kLine}, {360, 69, 110, kLine}, {480, 64, 110, kLine},
         {600, 63, 110, kLine}, {720, 67, 110, kLine}, {840, 74, 110, kLine}, {960, 70, 110, kLine}, {1080, 72, 110, kLine},
         {1200, 65, 110, kLine}, {1320, 63, 110, kLine}, {1440, 67, 110, kLine}, {1560, 71, 110, kLine}, {1680, 64, 230, kLine}},
        {{0, 60, 230, kLine}, {240, 57, 230, kLine}, {480, 63, 450, kLine}, {960, 60, 230, kLine}, {1200, 65, 230, kLine},
         {1440, 59, 450, kLine}},
        {{0, 55, 230, kLine}, {240, 53, 230, kLine}, {480, 60, 450, kLine}, {960, 64, 230, kLine}, {1200, 67, 230, kLine},
         {1440, 60, 430, kLine}},
        {{0, 65, 950, kLine}, {960, 69, 110, kLine}, {1080, 64, 110, kLine}, {1200, 60, 110, kLine}, {1320, 57, 110, kLine},
         {1440, 52, 110, kLine}, {1560, 55, 110, kLine}, {1680, 59, 110, kLine}, {1800, 62, 110, kLine}},
        {{0, 64, 110, kLine}, {120, 65, 110, kLine}, {240, 64, 110, kLine}, {360, 65, 110, kLine}, {480, 62, 110, kLine},
         {600, 59, 110, kLine}, {720, 62, 110, kLine}, {840, 57, 110, kLine}, {960, 52, 960, kLine}},
        {{0, 55, 80, kLine}, {120, 57, 80, kLine}, {240, 59, 80, kLine}, {360, 60, 80, kLine}, {480, 62, 80, kLine},
         {600, 60, 80, kLine}, {720, 59, 80, kLine}, {840, 57, 80, kLine}, {960, 60, 400, kLine}},
        {{0, 65, 1400, kLoud}, {1440, 57, 470, kLine}},
        {{0, 62, 950, kLine}, {960, 64, 110, kLine}, {1080, 60, 110, kLine}, {1200, 55, 110, kLine}, {1320, 50, 110, kLine},
         {1440, 53, 110, kLine}, {1560, 57, 110, kLine}, {1680, 60, 110, kLine}, {1800, 65, 110, kLine}},
        {{0, 67, 2300, kSoft}},
        {{480, 55, 2300, kSoft}},
        {{960, 57, 220, kLine}, {1200, 54, 220, kLine}, {1440, 60, 700, kLine}},
        {{480, 65, 2000, kLoud}},
        {{720, 64, 1100, kSoft}},
        {{0, 60, 950, kLine}, {960, 64, 110, kLine}, {1080, 67, 110, kLine}, {1200, 72, 110, kLine}, {1320, 76, 110, kLine},
         {1440, 79, 110, kLine}, {1560, 76, 110, kLine}, {1680, 72, 110, kLine}, {1800, 67, 110, kLine}},
        {{0, 62, 950, kLine}, {960, 59, 110, kLine}, {1080, 55, 110, kLine}, {1200, 52, 110, kLine}, {1320, 48, 110, kLine},
         {1440, 52, 110, kLine}, {1560, 55, 110, kLine}, {1680, 59, 110, kLine}, {1800, 64, 110, kLine}},
        {{0, 61, 3850, kSoft}},
        {},
        {{240, 47, 3850, kSoft}},
        {},
        {{480, 64, 1150, kSoft}},
        {{0, 59, 950, kSoft}, {960, 62, 110, kLine}, {1080, 67, 110, kLine}, {1200, 71, 110, kLine}, {1320, 74, 110, kLine},
         {1440, 79, 110, kLine}, {1560, 74, 110, kLine}, {1680, 71, 110, kLine}, {1800, 67, 110, kLine}},
        {{0, 74, 950, kLine}, {960, 69, 950, kLine}},
        {{0, 64, 950, kLine}, {960, 59, 950, kLine}},
        {{0, 62, 450, kLine}, {480, 64, 400, kLine}, {960, 60, 1000, kLine}},
    };
    return bars;
}

void LegatoLead(Builder& b, Rng& r, int bars)
{
    const auto& table = LegatoLeadBars();
    for (int bar = 0; bar < bars; ++bar) {
        const std::uint32_t t0 = kStart + kBar * std::uint32_t(bar);
        for (const LeadNote& n : table[std::size_t(bar) % table.size()]) {
            // Line notes by their place in the beat: on it, on its off-beat eighth, between.
            const int line = n.at % kBeat == 0 ? r.range(94, 98) : n.at % (kBeat / 2) == 0 ? r.range(86, 90) : r.range(78, 82);
            const int velo = n.velo == kLoud ? r.range(104, 110) : n.velo == kSoft ? r.range(66, 72) : line;
            b.add(t0 + n.at, int(n.key), velo, n.dur);
        }
    }
}

void WalkingBass(Builder& b, Rng& r, int bars)
{
    const auto& table = WalkingBars();
    for (int bar = 0; bar < bars; ++bar) {
        const std::uint32_t t0 = kStart + kBar * std::uint32_t(bar);
        if (bar > 0 && bar == bars - 1) {  // the last approach note pushed over the bar line
            b.tiedEnding(t0);
            break;
        }
        for (const WalkNote& n : table[std::size_t(bar) % table.size()]) {
            const int velo = n.ghost ? r.range(28, 34) : n.at == 0 ? r.range(96, 106) : r.range(82, 94);
            b.add(t0 + n.at, n.key, velo, n.dur);
        }
    }
}

void FunkBass(Builder& b, Rng& r, int bars)
{
    // Sixteenths: roots on beats 1 and 3, octave pops on the off-beat eighths, ghosts between,
    // a hammer-on or pull-off late in each bar. Even bars pop high on a sixteenth after the
    // second pop and pop the third beat's root an eighth later; odd bars slap the root off the
    // third beat and pop its octave a sixteenth later.
    constexpr int root = 40;
    for (int bar = 0; bar < bars; ++bar) {
        const std::uint32_t t0 = kStart + kBar * std::uint32_t(bar);
        const bool odd = bar % 2 == 1;
        int lastKey = 0;
        for (int s = 0; s < 16; ++s) {
            const std::uint32_t t = t0 + 120u * std::uint32_t(s);
            if (s == 0 || s == 8) {
                b.add(t, root, r.range(108, 118), 100);
            } else if (odd && s == 10) {  // the thumb off the beat
                b.add(t, root, r.range(100, 110), 100);
            } else if (odd && s == 11) {  // its octave pop
                b.add(t, root + 12, r.range(100, 112), 80);
            } else if (!odd && s == 7) {  // high pop on a sixteenth
                b.add(t, root + 10, r.range(96, 108), 80);
            } else if (s % 4 == 2) {
                if ((!odd && (s == 6 || s == 10)) || r.chance(70)) b.add(t, root + 12, r.range(100, 112), 80);  // pop
            } else if (s == 13) {  // hammered up or pulled off a tone, then a semitone
                static constexpr int kSteps[] = {2, -2, 1, -1};
                b.add(t, lastKey + kSteps[bar % 4], r.range(84, 96), 100);
            } else if (s % 2 == 1) {
                // ghosts, and rests ahead of the hammer figure and the even bars' third pop
                if (s != 11 && !(!odd && s == 9) && r.chance(55))
                    b.add(t, root + (r.chance(50) ? 0 : 7), r.range(28, 40), 40);
            } else if (s == 12 || r.chance(50)) {
                lastKey = root + (r.chance(50) ? 3 : 5);
                b.add(t, lastKey, r.range(88, 100), 100);
            }
        }
    }
}

// A rock bass in sixteenths over the roots E, C, D, A, a bar each: every beat one of four figures
// (the root repeated with an octave leap, a run up the scale, a run down to the root, a chromatic
// approach to the next bar's root), drawn anew each bar; notes held almost to the next one,
// beats louder, now and then a ghost or a staccato note.
void SixteenthBass(Builder& b, Rng& r, int bars)
{
    static constexpr int kRoots[] = {40, 36, 38, 33};
    static const std::array<std::array<int, 4>, 4> kFigures = {{
        {0, 0, 12, 0},  // root, octave leap
        {0, 2, 3, 5},   // run up
        {7, 5, 3, 2},   // run down
        {5, 4, 3, 1},   // chromatic approach (last note to the next root)
    }};
    for (int bar = 0; bar < bars; ++bar) {
        const std::uint32_t t0 = kStart + kBar * std::uint32_t(bar);
        const int root = kRoots[std::size_t(bar % 4)];
        for (std::uint32_t beat = 0; beat < 4; ++beat) {
            const auto& figure = kFigures[std::size_t(beat == 3 ? r.range(1, 3) : r.below(3))];
            for (std::uint32_t s = 0; s < 4; ++s) {
                const std::uint32_t t = t0 + beat * kBeat + s * kBeat / 4;
                if (s > 0 && r.chance(10)) {
                    b.add(t, root, r.range(26, 36), 40);  // a ghost
                    continue;
                }
                const int velo = s == 0 ? r.range(96, 108) : r.range(78, 92);
                b.add(t, root + figure[s], velo, r.chance(15) ? 60u : std::uint32_t(r.range(104, 114)));
            }
        }
    }
}

// A driving rock bass over a long song, thousands of notes: eighths repeated on the root, the
// root moving a step or a leap every two bars; now and then a bar of gallops (an eighth and two
// sixteenths a beat), of held quarters or of a legato climb (full-gate eighths up the minor
// pentatonic from the root, struck again on the bar line when the bar before ends on it), a
// sixteenth run or a chromatic approach into the next root, an octave jump on the last off-beat,
// a ghost on an off-beat; beats louder, eighths and sixteenths held to the next note or up to 10
// ticks short of it, as a sequenced part plays them. The last bar holds the root.
void DrivingBass(Builder& b, Rng& r, int bars)
{
    static constexpr int kRoots[] = {40, 43, 45, 38, 40, 47, 45, 43, 36, 38};
    constexpr std::uint32_t kEighth = kBeat / 2, kSixteenth = kBeat / 4;
    for (int bar = 0; bar < bars; ++bar) {
        const std::uint32_t t0 = kStart + kBar * std::uint32_t(bar);
        const int root = kRoots[std::size_t(bar / 2) % std::size(kRoots)];
        const int next = kRoots[std::size_t((bar + 1) / 2) % std::size(kRoots)];
        if (bar > 0 && bar == bars - 1) {
            b.add(t0, root, 110, kBar - 60);
            break;
        }
        const auto beatVelo = [&](std::uint32_t at) { return at % kBeat == 0 ? r.range(96, 108) : r.range(80, 92); };
        // The last beat leads into the next bar: a run, an approach, an octave jump or the root.
        const int ending = next != root ? r.below(4) : r.below(3) + 1;
        const std::uint32_t body = ending == 3 ? 4 * kBeat : 3 * kBeat;
        switch (r.below(10)) {
        case 0:  // gallops
            for (std::uint32_t at = 0; at < body; at += kBeat) {
                b.add(t0 + at, root, beatVelo(at), kEighth);
                b.add(t0 + at + kEighth, root, r.range(78, 88), kSixteenth);
                b.add(t0 + at + kEighth + kSixteenth, root, r.range(78, 88), kSixteenth);
            }
            break;
        case 1:  // held quarters
            for (std::uint32_t at = 0; at < body; at += kBeat) b.add(t0 + at, root, beatVelo(at), kBeat - 20);
            break;
        case 2: {  // a legato climb
            static constexpr int kClimb[] = {0, 3, 5, 7, 10, 7, 5, 3};
            for (std::uint32_t at = 0; at < body; at += kEighth) b.add(t0 + at, root + kClimb[at / kEighth], beatVelo(at), kEighth);
            break;
        }
        default:  // eighths
            for (std::uint32_t at = 0; at < body; at += kEighth) {
                if (at % kBeat != 0 && r.chance(6)) {
                    b.add(t0 + at, root, r.range(28, 36), 40);  // a ghost
                    continue;
                }
                b.add(t0 + at, root, beatVelo(at), std::uint32_t(r.range(230, 240)));
            }
            break;
        }
        const std::uint32_t last = t0 + 3 * kBeat;
        switch (ending) {
        case 0: {  // a sixteenth run up or down the scale into the next root
            static constexpr int kUp[] = {-7, -5, -3, -2};
            static constexpr int kDown[] = {5, 3, 2, 1};
            const int* run = next > root ? kUp : kDown;
            for (std::uint32_t s = 0; s < 4; ++s)
                b.add(last + s * kSixteenth, next + run[s], s == 0 ? r.range(94, 104) : r.range(80, 90), kSixteenth);
            break;
        }
        case 1:  // the root, then a chromatic approach on the last off-beat
            b.add(last, root, r.range(96, 106), kEighth);
            b.add(last + kEighth, next + (next > root ? -1 : 1), r.range(84, 94), kEighth);
            break;
        case 2:  // the root and its octave
            b.add(last, root, r.range(96, 106), kEighth);
            b.add(last + kEighth, root + 12, r.range(86, 96), kEighth - 2);
            break;
        default:  // the bar's figure played to its end
            break;
        }
    }
}

void StringPads(Builder& b, Rng& r, int bars)
{
    static const std::array<std::initializer_list<int>, 4> kLow = {{{48, 55, 64}, {45, 52, 60}, {41, 48, 57}, {43, 50, 59}}};
    static constexpr int kTop[] = {72, 71, 69, 67, 65, 67, 69, 71};
    for (int bar = 0; bar < bars; ++bar) {
        const std::uint32_t t0 = kStart + kBar * std::uint32_t(bar);
        const int velo = r.range(62, 78);
        b.chord(t0, kLow[std::size_t(bar % 4)], velo, kBar - 4);
        if (bar == bars - 1) {
            if (bar > 0) b.tiedEnding(t0);  // the top line holds over the last chord
            else b.add(t0, kTop[(2 * bar) % 8], velo + 4, kBar - 4);
            continue;
        }
        b.add(t0, kTop[(2 * bar) % 8], velo + 6, 2 * kBeat);
        b.add(t0 + 2 * kBeat, kTop[(2 * bar + 1) % 8], velo + 4, 2 * kBeat);
    }
}

// Bowed lines over four bar shapes in turn: three slow touching notes a leap apart (up a fifth,
// up a sixth, down a minor sixth into the next bar; the second time up a minor seventh), a
// legato melody (long, leaping and stepping notes that touch), loud stops and spiccato eighths
// before a rest, a measured tremolo leading into touching notes that end a phrase; the last bar
// is a chord whose members end a little apart.
void StringLines(Builder& b, Rng& r, int bars)
{
    static constexpr int kLeaps[2][3] = {{59, 66, 75}, {60, 70, 67}};
    for (int bar = 0; bar < bars; ++bar) {
        const std::uint32_t t0 = kStart + kBar * std::uint32_t(bar);
        if (bar == bars - 1) {
            const int velo = r.range(70, 80);
            b.add(t0, 43, velo, kBar - 20);
            b.add(t0, 50, velo, kBar - 40);
            b.add(t0, 59, velo, kBar - 30);
            b.add(t0, 67, velo + 4, kBar - 50);
            continue;
        }
        switch (bar % 4) {
        case 0:
            for (std::uint32_t n = 0; n < 3; ++n) b.add(t0 + 640 * n, kLeaps[bar / 4 % 2][n], r.range(70, 80), 630);
            break;
        case 1:
            b.add(t0, 67, r.range(72, 80), 3 * kBeat / 2);
            b.add(t0 + 3 * kBeat / 2, 69, r.range(72, 80), kBeat / 2);
            b.add(t0 + 2 * kBeat, 74, r.range(76, 84), kBeat / 2);
            b.add(t0 + 5 * kBeat / 2, 57, r.range(68, 76), 3 * kBeat / 2);
            break;
        case 2:
            b.chord(t0, {55, 62, 71}, r.range(100, 110), 400);
            b.chord(t0 + kBeat, {43, 50, 57, 64}, r.range(100, 110), 400);
            for (int e = 0; e < 3; ++e) b.add(t0 + 2 * kBeat + 240u * std::uint32_t(e), 62 + 2 * e, r.range(78, 88), 100);
            break;
        default:
            for (int s = 0; s < 8; ++s) b.add(t0 + 120u * std::uint32_t(s), 62, s % 2 ? 70 : 76, s == 7 ? 120 : 110);
            b.add(t0 + 2 * kBeat, 64, r.range(74, 82), kBeat);
            b.add(t0 + 3 * kBeat, 69, r.range(70, 78), kBeat / 2);
            break;
        }
    }
}

// Stabs; in songs of 12 bars or more, bars 4-8 a loud chorale of whole-bar chords, one phrase
// longer than a breath.
void HornStabs(Builder& b, Rng& r, int bars)
{
    static constexpr int kChorale[] = {0, 5, 7, 5, 0};
    for (int bar = 0; bar < bars; ++bar) {
        const std::uint32_t t0 = kStart + kBar * std::uint32_t(bar);
        if (bar > 0 && bar == bars - 1) {
            b.tiedEnding(t0);
            break;
        }
        if (bars >= 12 && bar >= 4 && bar < 9) {
            const int root = 60 + kChorale[bar - 4];
            b.chord(t0, {root, root + 4, root + 7}, r.range(106, 116), kBar - 10);
            continue;
        }
        const int root = 60 + (bar % 2 == 0 ? 0 : 5);
        b.chord(t0, {root, root + 4, root + 7}, r.range(98, 108), 200);
        b.chord(t0 + 720, {root, root + 4, root + 7}, r.range(110, 122), 110);
        if (bar % 2 == 1) {
            b.chord(t0 + 960, {root + 2, root + 5, root + 9}, r.range(104, 116), 700);  // held, then a rest
        } else {
            b.chord(t0 + 1200, {root, root + 3, root + 7}, r.range(110, 122), 110);
            b.chord(t0 + 1680, {root, root + 4, root + 7}, r.range(110, 122), 110);
        }
    }
}

// Five-bar sections: three bars of stab figures (two to four chords a bar, on and off the beats,
// each short and followed by a rest), a bar with the section's last stab (short and longer in
// turn, on one of the first three beats), then a bar's rest.
void StabChart(Builder& b, Rng& r, int bars)
{
    static constexpr std::uint32_t kFigures[4][4] = {{0, 720, 1200, 1680}, {240, 960, 1440, 0}, {0, 480, 1200, 0}, {720, 1680, 0, 0}};
    static constexpr int kRoots[] = {60, 65, 62, 67, 63, 58};
    for (int bar = 0; bar < bars; ++bar) {
        const std::uint32_t t0 = kStart + kBar * std::uint32_t(bar);
        const int root = kRoots[(bar / 2) % 6];
        const int section = bar / 5;
        const auto stab = [&](std::uint32_t at, std::uint32_t dur) {
            const int third = r.chance(50) ? 4 : 3;
            b.chord(t0 + at, {root, root + third, root + 7, root + 10}, r.range(100, 122), dur);
        };
        if (bar % 5 == 4) continue;
        if (bar % 5 == 3) {
            stab(kBeat * std::uint32_t(section % 3), section % 2 ? 200u : 110u);
            continue;
        }
        const auto& f = kFigures[r.below(4)];
        for (int i = 0; i < 4; ++i)
            if (i == 0 || f[i] != 0) stab(f[i], std::uint32_t(r.range(100, 200)));
    }
}

// The line; in songs of 10 bars or more, after four bars of it a low soft phrase of whole-bar
// notes longer than a breath, with a leap up inside it, then a loud leap to the climax.
void SaxBallad(Builder& b, Rng& r, int bars)
{
    static constexpr int kLine[] = {58, 63, 65, 62, 60, 67, 65, 63};
    static constexpr int kLow[] = {53, 50, 55, 52};
    const bool low = bars >= 10;
    std::uint32_t t = kStart;
    const std::uint32_t end = kStart + kBar * std::uint32_t(low ? 4 : bars > 1 ? bars - 1 : bars);
    for (int i = 0; t < end; ++i) {
        const std::uint32_t dur = (i % 3 == 2) ? 1440 : (r.chance(50) ? 480 : 960);
        const int key = kLine[i % 8] + (i % 5 == 4 ? 5 : 0);  // now and then a leap up
        if (i % 2 == 1 && t + 480 < end) {  // two eighths leading into the long note
            b.add(t, key - 2, r.range(54, 70), 220);
            b.add(t + 240, key - 1, r.range(56, 72), 220);
            t += 480;
        }
        b.add(t, key, r.range(58, 84), std::min(dur, end - t) - 30);
        t += dur + (i % 4 == 3 ? kBeat : 0);
    }
    if (!low) {
        if (bars > 1) b.tiedEnding(end);
        return;
    }
    for (int i = 0; i < 4; ++i) b.add(end + kBar * std::uint32_t(i), kLow[i], r.range(54, 66), kBar - 30);
    const std::uint32_t climax = end + 4 * kBar;
    b.add(climax, 60, r.range(80, 86), 2 * kBeat - 30);
    b.add(climax + 2 * kBeat, 67, r.range(92, 98), 2 * kBeat);
    b.tiedEnding(climax + kBar);
}

void SaxBebop(Builder& b, Rng& r, int bars)
{
    int key = 62;
    for (int bar = 0; bar < bars; ++bar) {
        const std::uint32_t t0 = kStart + kBar * std::uint32_t(bar);
        const bool phraseStart = bar % 2 == 0;  // two-bar phrases, the first note accented
        int e = 0;
        if (r.chance(50)) {  // a triplet turn on the first beat, its middle note ghosted
            for (int k = 0; k < 3; ++k) {
                const int velo = k == 1 ? r.range(70, 78) : k == 0 && phraseStart ? r.range(92, 100) : 88;
                b.add(t0 + 160u * std::uint32_t(k), key + (k == 1 ? 1 : 0), velo, 150);
            }
            e = 2;
        }
        for (; e < (bar % 2 == 1 ? 6 : 8); ++e) {
            key += r.chance(50) ? (r.chance(70) ? 1 : 3) : -(r.chance(70) ? 1 : 4);
            key = std::clamp(key, 52, 76);
            const int velo = e == 0 && phraseStart ? r.range(92, 100) : e % 2 == 1 ? r.range(92, 104) : r.range(78, 90);
            b.add(t0 + 240u * std::uint32_t(e), key, velo, 220);
        }
    }
}

// Scat phrases of eighths and quarters with a few rests; every second bar, from the second on,
// a phrase ends on a note held three beats.
void ScatLine(Builder& b, Rng& r, int bars)
{
    int key = 65;
    std::uint32_t t = kStart;
    const std::uint32_t end = kStart + kBar * std::uint32_t(bars > 1 ? bars - 1 : bars);
    std::uint32_t hold = kStart + kBar + 2 * kBeat;
    while (t < end) {
        if (t >= hold && t + 3 * kBeat <= end) {
            b.add(t, key, r.range(76, 96), 3 * kBeat - 60);
            t += 4 * kBeat;
            hold += 2 * kBar;
            continue;
        }
        const std::uint32_t len = r.chance(60) ? 240 : 480;
        key = std::clamp(key + r.range(-3, 3), 57, 76);
        b.add(t, key, r.range(70, 100), len - (r.chance(50) ? 20 : 60));
        t += len + (r.chance(15) ? 480 : 0);
    }
    if (bars > 1) b.tiedEnding(end);
}

void RockGroove(Builder& b, Rng& r, int bars)
{
    for (int bar = 0; bar < bars; ++bar) {
        const std::uint32_t t0 = kStart + kBar * std::uint32_t(bar);
        if (bar == 0) b.add(t0, 49, 112, 60);
        const bool fill = bar == bars - 1;
        for (int e = 0; e < 8; ++e) {
            const std::uint32_t t = t0 + 240u * std::uint32_t(e);
            if (fill && e >= 4) break;
            b.add(t, (bar == 1 && e == 7) ? 46 : 42, e % 2 == 0 ? r.range(78, 90) : r.range(56, 66), 60);
        }
        b.add(t0, 36, r.range(104, 116), 60);
        b.add(t0 + 2 * kBeat, 36, r.range(98, 110), 60);
        if (r.chance(50)) b.add(t0 + 2 * kBeat + 240, 36, r.range(84, 96), 60);
        b.add(t0 + kBeat, 38, r.range(108, 118), 60);
        if (!fill) {
            b.add(t0 + 3 * kBeat, 38, r.range(108, 118), 60);
            if (r.chance(50)) b.add(t0 + 3 * kBeat + 360, 38, r.range(34, 46), 40);  // a ghost
            continue;
        }
        // The fill opens with a rimshot on the other snare and lands an accent before the toms.
        static constexpr int kToms[] = {40, 38, 38, 38, 48, 47, 45, 43};
        for (int s = 0; s < 8; ++s)
            b.add(t0 + 2 * kBeat + 120u * std::uint32_t(s), kToms[s], s == 0 ? 116 : s == 3 ? 118 : r.range(84, 104), 60);
    }
    b.add(kStart + kBar * std::uint32_t(bars), 49, 118, 60);
    b.add(kStart + kBar * std::uint32_t(bars), 36, 112, 60);
}

// Sections of eight bars, A (hats) and B (ride, claps), alternating; each section's last bar is a
// fill, in A opened by a snare accent on a beat, in B by one off the beat; the bar before it is
// busier than a groove bar, but no fill.
void RockFills(Builder& b, Rng& r, int bars)
{
    for (int bar = 0; bar < bars; ++bar) {
        const std::uint32_t t0 = kStart + kBar * std::uint32_t(bar);
        const int section = bar / 8;
        const bool chorus = section % 2 == 1;
        const bool fill = bar % 8 == 7;
        if (bar % 8 == 0) b.add(t0, 49, r.range(112, 122), 240);
        // Cymbals: hat eighths in A, ride quarters and eighths in B; a fill stops them at beat 3.
        for (int e = 0; e < 8; ++e) {
            const std::uint32_t t = t0 + 240u * std::uint32_t(e);
            if (fill && e >= 4) break;
            if (chorus) b.add(t, 51, e % 2 == 0 ? r.range(84, 96) : r.range(62, 72), 120);
            else b.add(t, e == 7 && bar % 4 == 3 ? 46 : 42, e % 2 == 0 ? r.range(80, 92) : r.range(56, 68), 60);
        }
        // Kick: one and three, pushes now and then.
        b.add(t0, 36, r.range(106, 118), 60);
        b.add(t0 + 2 * kBeat, 36, r.range(100, 112), 60);
        if (r.chance(60)) b.add(t0 + 2 * kBeat + 240, 36, r.range(86, 98), 60);
        if (r.chance(30)) b.add(t0 + 3 * kBeat + 240, 36, r.range(84, 94), 60);
        // The loud backbeat, doubled by claps in B, with a clap on the and of four.
        b.add(t0 + kBeat, 38, r.range(114, 124), 60);
        if (chorus) b.add(t0 + kBeat, 39, r.range(108, 120), 60);
        if (!fill) {
            b.add(t0 + 3 * kBeat, 38, r.range(114, 124), 60);
            if (chorus) {
                b.add(t0 + 3 * kBeat, 39, r.range(108, 120), 60);
                b.add(t0 + 3 * kBeat + 240, 39, r.range(112, 122), 60);
            }
            if (r.chance(60)) b.add(t0 + kBeat + 360, 38, r.range(30, 44), 40);  // ghosts
            if (r.chance(40)) b.add(t0 + 2 * kBeat + 360, 38, r.range(30, 44), 40);
            if (bar % 8 == 6) b.add(t0 + 3 * kBeat + 360, 45, r.range(92, 102), 60);  // a pickup tom
            continue;
        }
        // Beats three and four in sixteenths of snare and toms; the first opens on the beat, the
        // second on its second sixteenth.
        static constexpr int kFill[2][8] = {{38, 38, 48, 48, 47, 47, 45, 43}, {40, 38, 38, 48, 47, 45, 45, 43}};
        const int which = section % 2;
        for (int s = which; s < 8; ++s) {
            const bool accent = s == which;
            b.add(t0 + 2 * kBeat + 120u * std::uint32_t(s), kFill[which][s], accent ? r.range(116, 124) : r.range(88, 108), 60);
        }
    }
    const std::uint32_t end = kStart + kBar * std::uint32_t(bars);
    b.add(end, 49, r.range(116, 124), 480);
    b.add(end, 36, r.range(110, 118), 60);
}

void BrushGroove(Builder& b, Rng& r, int bars)
{
    for (int bar = 0; bar < bars; ++bar) {
        const std::uint32_t t0 = kStart + kBar * std::uint32_t(bar);
        for (int beat = 0; beat < 4; ++beat) {
            const std::uint32_t t = t0 + kBeat * std::uint32_t(beat);
            b.add(t, 51, beat % 2 == 1 ? r.range(70, 80) : r.range(60, 70), 120);
            if (beat % 2 == 1) b.add(t + 320, 51, r.range(50, 60), 100);  // the swung "and"
            if (bar > 0 && bar == bars - 1 && beat >= 2)  // the fill: slaps on both snares
                b.add(t, beat == 2 ? 38 : 40, 114 + beat, 60);
            else
                b.add(t, 38, r.range(40, 50), 60);  // brush tap
            if (beat % 2 == 0) b.add(t, 36, r.range(56, 66), 60);
            else b.add(t, 44, r.range(64, 74), 60);
        }
        if (r.chance(50)) b.add(t0 + 3 * kBeat + 320, 38, r.range(26, 34), 40);
    }
}

// Eight bars a cycle, at least one cycle: a phrase of four bars of half-note chords longer than
// a breath (the bass moving by steps and leaps), a whole-bar chord after which the top voice
// sings a melisma of sixteenths into a held note, a held chord alone, then a short phrase of
// chords ending on a held one.
void ChoirPhrases(Builder& b, Rng& r, int bars)
{
    static const std::array<std::initializer_list<int>, 10> kHalves = {{{48, 55, 64, 72},
                                                                        {50, 57, 65, 74},
                                                                        {47, 55, 62, 71},
                                                                        {48, 57, 64, 72},
                                                                        {45, 53, 60, 69},
                                                                        {43, 55, 62, 71},
                                                                        {48, 52, 60, 67},
                                                                        {50, 53, 62, 69},
                                                                        {48, 55, 64, 72},
                                                                        {50, 57, 65, 74}}};
    static constexpr int kMelisma[] = {74, 72, 71, 72};
    for (int bar = 0; bar < bars; ++bar) {
        const std::uint32_t t0 = kStart + kBar * std::uint32_t(bar);
        const int j = bar % 8;
        switch (j) {
        case 0: case 1: case 2: case 3: case 6:
            for (int h = 0; h < 2; ++h)
                b.chord(t0 + 2 * kBeat * std::uint32_t(h), kHalves[std::size_t(2 * (j == 6 ? 4 : j) + h)],
                        r.range(68, 82), 2 * kBeat - 10);
            break;
        case 4:
            b.chord(t0, {48, 55, 64, 72}, r.range(70, 84), 2 * kBeat - 10);
            for (int s = 0; s < 4; ++s)
                b.add(t0 + 2 * kBeat + 120u * std::uint32_t(s), kMelisma[s], r.range(78, 92), 110);
            b.add(t0 + 3 * kBeat, 74, r.range(84, 96), 600);
            break;
        case 5: b.chord(t0 + kBeat, {45, 52, 60, 69}, r.range(64, 80), 1100); break;
        default: b.chord(t0, {47, 55, 62, 67}, r.range(66, 80), kBar - 120); break;
        }
        if (bar == bars - 1) {
            // The last chord is released raggedly, the upper voices a little early.
            std::size_t n = b.notes.size();
            for (std::uint32_t early : {5u, 20u, 10u}) {
                while (n > 0 && b.notes[n - 1].tick != t0) --n;
                if (n > 0) b.notes[--n].dur -= early;
            }
        }
    }
}

// Held string chords, a bar each, over a band: a bass in crotchets on the chords' roots and a
// kick, snare and hi-hat groove, which play on for three bars after the strings' last chord.
void BandStrings(Builder& b, Rng& r, int bars)
{
    static const std::array<std::initializer_list<int>, 4> kChords = {
        {{55, 60, 64, 67}, {57, 60, 64, 69}, {53, 57, 60, 65}, {55, 59, 62, 67}}};
    static constexpr int kRoots[] = {36, 33, 29, 31};
    constexpr int kBandBars = 3;
    for (int bar = 0; bar < bars + kBandBars; ++bar) {
        const std::uint32_t t0 = kStart + kBar * std::uint32_t(bar);
        if (bar < bars) b.chord(t0, kChords[std::size_t(bar % 4)], r.range(64, 76), kBar - 4);
        for (std::uint32_t q = 0; q < 4; ++q) {
            const std::uint32_t t = t0 + q * kBeat;
            b.addBand(1, t, kRoots[bar % 4], r.range(88, 100), kBeat - 30);
            b.addBand(kDrumChannel, t, 42, r.range(70, 84), 60);
            b.addBand(kDrumChannel, t, q % 2 ? 38 : 36, r.range(100, 116), 60);
        }
    }
}

qvtest::Bytes Smf(const StyleSong& song)
{
    struct Ev {
        std::uint32_t tick;
        int order;  // note-offs first at one tick
        qvtest::Bytes bytes;
    };
    std::vector<Ev> evs;
    const auto note = [&evs](std::uint8_t ch, const StyleNote& n) {
        evs.push_back({n.tick, 1, {std::uint8_t(0x90 | ch), n.key, n.velo}});
        evs.push_back({n.tick + n.dur, 0, {std::uint8_t(0x80 | ch), n.key, 0}});
    };
    for (const StyleNote& n : song.notes) note(song.channel, n);
    for (const StyleBandNote& n : song.band) note(n.channel, n.note);
    std::stable_sort(evs.begin(), evs.end(),
                     [](const Ev& a, const Ev& b) { return std::tie(a.tick, a.order) < std::tie(b.tick, b.order); });
    qvtest::TrackBytes track;
    track.Tempo(0, static_cast<std::uint32_t>(60000000 / song.bpm)).TimeSig(0, 4, 2);
    for (const Ev& e : evs) track.At(e.tick, e.bytes);
    track.End(evs.empty() ? 0 : evs.back().tick);
    return qvtest::SmfBytes().Header(0, 1, StyleDivision).Track(track).Data();
}

struct StyleInfo {
    Style style;
    std::string_view name;
    int bpm;
    bool drums;
    void (*write)(Builder&, Rng&, int);
    int minBars = 1;
};

constexpr StyleInfo kStyles[] = {
    {Style::RockRhythm, "rock-rhythm", 120, false, RockRhythm},
    {Style::RockSolo, "rock-solo", 100, false, RockSolo},
    {Style::FolkStrum, "folk-strum", 100, false, FolkStrum},
    {Style::WalkingBass, "walking-bass", 130, false, WalkingBass, 11},
    {Style::FunkBass, "funk-bass", 100, false, FunkBass},
    {Style::StringPads, "string-pads", 80, false, StringPads},
    {Style::HornStabs, "horn-stabs", 120, false, HornStabs, 12},
    {Style::SaxBallad, "sax-ballad", 70, false, SaxBallad, 10},
    {Style::SaxBebop, "sax-bebop", 200, false, SaxBebop, 8},
    {Style::ScatLine, "scat-line", 110, false, ScatLine},
    {Style::RockGroove, "rock-groove", 120, true, RockGroove},
    {Style::BrushGroove, "brush-groove", 140, true, BrushGroove},
    {Style::ChoirPhrases, "choir-phrases", 50, false, ChoirPhrases, 8},
    {Style::StringLines, "string-lines", 84, false, StringLines, 6},
    {Style::FlamencoTremolo, "flamenco-tremolo", 100, false, FlamencoTremolo},
    {Style::LegatoLead, "legato-lead", 120, false, LegatoLead, 34},
    {Style::Fingerstyle, "fingerstyle", 90, false, Fingerstyle},
    {Style::SixteenthBass, "sixteenth-bass", 100, false, SixteenthBass, 8},
    {Style::RockFills, "rock-fills", 124, true, RockFills, 16},
    {Style::StabChart, "stab-chart", 150, false, StabChart, 32},
    {Style::DrivingBass, "driving-bass", 150, false, DrivingBass, 256},
    {Style::BandStrings, "band-strings", 148, false, BandStrings},
};

const StyleInfo* Info(Style style)
{
    for (const StyleInfo& info : kStyles)
        if (info.style == style) return &info;
    return nullptr;
}

} // namespace

std::string_view styleName(Style style)
{
    const StyleInfo* info = Info(style);
    return info ? info->name : std::string_view();
}

bool styleByName(std::string_view name, Style* style)
{
    for (const StyleInfo& info : kStyles) {
        if (info.name != name) continue;
        if (style) *style = info.style;
        return true;
    }
    return false;
}

StyleSong makeStyleSong(Style style, std::uint32_t seed, int bars)
{
    StyleSong song;
    const StyleInfo* info = Info(style);
    if (!info) return song;
    song.style = style;
    song.bpm = info->bpm;
    song.channel = info->drums ? kDrumChannel : 0;
    // Choir and horn phrases outlast a breath (the choir's a whole cycle of eight bars); the
    // walking line plays each of its figures once, the bowed line each bar shape and the slow
    // leaps again.
    song.bars = std::max(bars, info->minBars);
    Rng rng(seed, style);
    Builder builder{song.notes, song.band};
    info->write(builder, rng, song.bars);
    std::stable_sort(song.notes.begin(), song.notes.end(), [](const StyleNote& a, const StyleNote& b) {
        return std::tie(a.tick, a.key) < std::tie(b.tick, b.key);
    });
    song.smf = Smf(song);
    return song;
}

std::vector<Style> stylesForVoiceType(int voiceType)
{
    switch (voiceType) {
    case 0: case 1: case 2: case 7: case 8:  // nylon, steel, 12-string, mandolin, ukulele
        return {Style::FolkStrum, Style::RockSolo, Style::FlamencoTremolo, Style::LegatoLead, Style::Fingerstyle};
    case 3: case 4: case 5: case 6:  // clean, overdrive, distortion, jazz
        return {Style::RockRhythm, Style::RockSolo, Style::FlamencoTremolo, Style::LegatoLead, Style::Fingerstyle};
    case 9: case 12:  // acoustic, fretless
        return {Style::WalkingBass, Style::DrivingBass};
    case 10: case 11:  // electric, pick
        return {Style::WalkingBass, Style::FunkBass, Style::SixteenthBass, Style::DrivingBass};
    case 13: return {Style::StringPads, Style::StringLines};
    case 14: return {Style::ChoirPhrases, Style::StringPads, Style::ScatLine};
    case 15: return {Style::HornStabs, Style::StabChart};
    case 16: return {Style::HornStabs, Style::SaxBebop, Style::StabChart};
    case 17: return {Style::SaxBallad, Style::SaxBebop, Style::StabChart};
    case 18: return {Style::ScatLine, Style::ChoirPhrases};
    case 19: case 22: return {Style::RockGroove, Style::RockFills};
    case 20: case 21: return {Style::BrushGroove};
    default: return {};
    }
}
