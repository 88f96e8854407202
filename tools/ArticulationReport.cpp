/*
 * Reads one channel of a MIDI file into notes, bends and controllers, then counts how a converted
 * part differs from its source. readChannel scales ticks to 960 per quarter, so two parts share
 * one time scale, and matchNotes pairs their notes by index in both directions. articulationReport
 * runs its passes over that pairing, using bendShape and lateBend for single notes and
 * bendExcursions, through notesUnderForeignCurves, for the channel-wide curve. The functions lean
 * on the order readChannel leaves behind: notes by onset and then key, bends by time.
 */
#include "ArticulationReport.h"

#include "SmfEvents.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <deque>
#include <map>
#include <sstream>
#include <tuple>

// The early exit needs the bends in time order. When several share a tick, the last one wins.
int ChannelPart::BendAt(std::uint32_t tick) const
{
    int value = 0;
    for (const PartBend& b : bends) {
        if (b.tick > tick) break;
        value = b.value;
    }
    return value;
}

// Both ends are excluded: a bend exactly on a note's onset is its starting value, which bendShape
// looks up separately.
std::vector<PartBend> ChannelPart::BendsIn(std::uint32_t from, std::uint32_t to) const
{
    std::vector<PartBend> out;
    for (const PartBend& b : bends)
        if (b.tick > from && b.tick < to) out.push_back(b);
    return out;
}

// On failure the part comes back empty with ok false. A channel without notes still gives ok true.
ChannelPart readChannel(const qvtest::Bytes& smf, int channel)
{
    ChannelPart part;
    const qvtest::SmfFile file = qvtest::ReadSmf(smf);
    // A set top bit means the division counts SMPTE frames, which gives no ticks per quarter to
    // scale from.
    if (!file.ok || file.division == 0 || (file.division & 0x8000)) return part;
    std::vector<qvtest::SmfEvent> events = file.events;
    // The sort is stable because order within a tick matters: an RPN selection, its data entry and
    // the bend that uses the new range may all share one tick.
    std::stable_sort(events.begin(), events.end(),
                     [](const qvtest::SmfEvent& a, const qvtest::SmfEvent& b) { return a.tick < b.tick; });
    // The product is taken in 64 bits, since a late tick times 960 can pass 32 bits. At division
    // 480, tick 240 becomes 480; fractions are cut off.
    const auto scale = [&](std::uint32_t tick) {
        return static_cast<std::uint32_t>(std::uint64_t(tick) * ReportDivision / file.division);
    };
    bool tempoSeen = false;
    // 127/127 is the null RPN, so a data entry that comes before any selection leaves the range at
    // 2 semitones.
    int rpnMsb = 127, rpnLsb = 127, range = 2;
    std::map<int, std::deque<std::size_t>> sounding;  // key -> open notes
    for (const qvtest::SmfEvent& ev : events) {
        const std::uint32_t tick = scale(ev.tick);
        // Read before the channel test, because a tempo belongs to the whole song. The bytes 07 A1
        // 20 make 500000 microseconds, so 120 bpm; a zero tempo keeps the default of 120 but still
        // counts as the first.
        if (ev.status == 0xFF && ev.metaType == 0x51 && ev.data.size() == 3 && !tempoSeen) {
            const std::uint32_t us = (std::uint32_t(ev.data[0]) << 16) | (std::uint32_t(ev.data[1]) << 8) | ev.data[2];
            if (us) part.bpm = static_cast<int>(std::lround(60000000.0 / us));
            tempoSeen = true;
        }
        if (ev.Channel() != channel) continue;
        switch (ev.Kind()) {
        case 0x90:
            // A note-on with velocity 0 is a note-off and falls through to that case. A new note
            // starts with off equal to on, so one that is never released keeps length zero.
            if (ev.data[1] != 0) {
                sounding[ev.data[0]].push_back(part.notes.size());
                part.notes.push_back({tick, tick, ev.data[0], ev.data[1]});
                break;
            }
            [[fallthrough]];
        case 0x80: {
            auto& open = sounding[ev.data[0]];
            // Overlapping notes of one key close in the order they began, and a release with
            // nothing open is ignored.
            if (!open.empty()) {
                part.notes[open.front()].off = tick;
                open.pop_front();
            }
            break;
        }
        case 0xE0:
            // Two 7-bit halves, high half second, centred on 8192: data bytes 0 and 80 give 10240
            // - 8192 = 2048, half a semitone at range 2. The range is stored with the bend, so a
            // later range change does not rescale it.
            part.bends.push_back({tick, (ev.data[1] << 7 | ev.data[0]) - 8192, range});
            break;
        case 0xB0:
            part.controls.push_back({tick, ev.data[0], ev.data[1]});
            if (ev.data[0] == 101) rpnMsb = ev.data[1];
            if (ev.data[0] == 100) rpnLsb = ev.data[1];
            if (ev.data[0] == 6 && rpnMsb == 0 && rpnLsb == 0) range = ev.data[1];
            break;
        default:
            break;
        }
    }
    // This has to wait until the events are done, because the sounding queues hold indices into
    // the unsorted notes.
    std::stable_sort(part.notes.begin(), part.notes.end(),
                     [](const PartNote& a, const PartNote& b) { return std::tie(a.on, a.key) < std::tie(b.on, b.key); });
    part.ok = true;
    return part;
}

// Greedy pairing: candidates of equal key at most a quarter apart are taken nearest first, and
// each note is used once. With source notes of one key at 0 and 480 and a converted one at 470,
// the distance of 10 wins and the note at 0 stays unmatched, so it counts as deleted.
NoteMatch matchNotes(const ChannelPart& before, const ChannelPart& after)
{
    NoteMatch m;
    m.afterToBefore.assign(after.notes.size(), -1);
    m.beforeToAfter.assign(before.notes.size(), -1);
    struct Pair {
        std::uint32_t distance;
        std::size_t a, b;
    };
    std::vector<Pair> pairs;
    for (std::size_t a = 0; a < after.notes.size(); ++a)
        for (std::size_t b = 0; b < before.notes.size(); ++b) {
            if (after.notes[a].key != before.notes[b].key) continue;
            // The smaller onset is subtracted from the larger because unsigned ticks would wrap.
            const std::uint32_t d = after.notes[a].on > before.notes[b].on ? after.notes[a].on - before.notes[b].on
                                                                           : before.notes[b].on - after.notes[a].on;
            if (d <= std::uint32_t(ReportDivision)) pairs.push_back({d, a, b});
        }
    // Equal distances keep the order they were collected in, so the result is repeatable.
    std::stable_sort(pairs.begin(), pairs.end(), [](const Pair& x, const Pair& y) { return x.distance < y.distance; });
    for (const Pair& p : pairs) {
        if (m.afterToBefore[p.a] >= 0 || m.beforeToAfter[p.b] >= 0) continue;
        m.afterToBefore[p.a] = int(p.b);
        m.beforeToAfter[p.b] = int(p.a);
    }
    return m;
}

// The tests run from most to least specific and the first that fits decides. A wide vibrato could
// otherwise pass as a slide, and so could a fall in whole semitone steps.
BendShape bendShape(const ChannelPart& part, const PartNote& note)
{
    // A start curve may lie up to 10 engine ticks ahead of its note (the tidy-up moves a bend on
    // a note-on earlier): such bends belong to the later note, not to the one sounding into it.
    constexpr std::uint32_t lead = 10 * ReportDivision / 480;
    std::vector<PartBend> curve = part.BendsIn(note.on, note.off);
    // The notes are in onset order: only those starting after this one, up to its end and lead.
    const auto later = std::upper_bound(part.notes.begin(), part.notes.end(), note.on,
                                        [](std::uint32_t on, const PartNote& n) { return on < n.on; });
    // A later note at tick 1000 takes the bends from 980 to 1000 out of this note's curve. Notes
    // sharing this note's onset are not later ones, so a chord keeps its common curve. Adding lead
    // to the bend's tick avoids wrapping near tick 0.
    for (auto n = later; n != part.notes.end() && n->on <= note.off + lead; ++n)
        std::erase_if(curve, [&](const PartBend& b) { return b.tick <= n->on && b.tick + lead >= n->on; });
    PartBend start;  // in force at the onset
    // Keeps the whole event, not just its value, because the range that goes with it is needed for
    // semitones. With no earlier bend the default stands: centred, range 2.
    for (const PartBend& b : part.bends) {
        if (b.tick > note.on) break;
        start = b;
    }
    const int first = start.value;
    if (curve.empty() && first == 0) return BendShape::None;
    std::vector<double> semis;
    // Bend values scale by the range of their own event: 4096 at range 2 is one semitone.
    semis.push_back(first * double(start.range) / 8192.0);
    for (const PartBend& b : curve) semis.push_back(b.value * double(b.range) / 8192.0);
    // Sign changes between non-zero values: a curve sampled at its zero crossings passes 0.
    int crossings = 0;
    double lastSign = 0;
    for (double s : semis) {
        if (s == 0) continue;
        if (lastSign != 0 && (s > 0) != (lastSign > 0)) ++crossings;
        lastSign = s;
    }
    // Four crossings mean five alternating swings, such as +0.5, -0.5, +0.5, -0.5, +0.5, which a
    // single scoop or fall does not reach.
    if (crossings >= 4) return BendShape::Vibrato;
    double peak = 0;
    for (double s : semis) peak = std::max(peak, std::abs(s));
    // Less than five cents counts as no bend.
    if (peak < 0.05) return BendShape::None;
    // A fall starts level and goes down late in the note.
    const std::uint32_t firstMove = curve.empty() ? note.on : curve.front().tick;
    const double lowest = *std::min_element(semis.begin(), semis.end());
    // On a note from 0 to 960 the first move must come at 320 or later, and the deepest point must
    // also be the widest deviation, so a late rise is not a fall. The 1e-9 absorbs rounding.
    if (first == 0 && firstMove >= note.on + (note.off - note.on) / 3 && lowest <= -0.9 && -lowest >= peak - 1e-9)
        return BendShape::Fall;
    bool whole = peak >= 0.9;
    // A single value between semitones rules out a slide: 0, 1, 2 is a slide, while 0, 0.5, 1 is a
    // bend.
    for (double s : semis) whole = whole && std::abs(s - std::round(s)) < 0.05;
    if (whole) return BendShape::Slide;
    return BendShape::Bend;
}

// An event of exactly 0 ends an excursion, so +500, 0, -500, 0 makes two, whereas a jump straight
// from +500 to -500 stays within one.
std::vector<BendExcursion> bendExcursions(const ChannelPart& part)
{
    std::vector<BendExcursion> out;
    bool off = false;
    for (const PartBend& b : part.bends) {
        if (!off && b.value != 0) {
            out.push_back({b.tick, b.tick});
            off = true;
        } else if (off && b.value == 0) {
            out.back().to = b.tick;
            off = false;
        }
    }
    // A bend left off centre lasts until the latest note end, or has zero length if no note ends
    // after its start.
    if (off) {
        std::uint32_t end = out.back().from;
        for (const PartNote& n : part.notes) end = std::max(end, n.off);
        out.back().to = end;
    }
    return out;
}

std::vector<std::size_t> notesUnderForeignCurves(const ChannelPart& part)
{
    constexpr std::uint32_t edge = 10 * ReportDivision / 480;
    const std::uint32_t together = part.Ms(20);
    // Flags rather than a list, so a note under several excursions is reported once and the
    // indices come out ascending.
    std::vector<bool> foreign(part.notes.size(), false);
    for (const BendExcursion& x : bendExcursions(part)) {
        std::vector<std::size_t> under;
        for (std::size_t i = 0; i < part.notes.size(); ++i) {
            const PartNote& n = part.notes[i];
            // For an excursion from 1000 to 1500, a note ending at 1020 or starting at 1480 is
            // still outside; both comparisons are strict.
            if (n.on + edge < x.to && n.off > x.from + edge) under.push_back(i);
        }
        if (under.size() < 2) continue;
        // The excursion's own note: the latest to start by its first point (a start curve may
        // lead its note by the edge); with it, the notes starting and ending together with it.
        std::size_t own = under.front();
        // Among equal onsets the last index wins, which is the highest key. If no note starts
        // early enough, the first one under the curve remains the owner.
        for (std::size_t i : under)
            if (part.notes[i].on <= x.from + edge && part.notes[i].on >= part.notes[own].on) own = i;
        const auto near = [&](std::uint32_t a, std::uint32_t b) { return (a > b ? a - b : b - a) <= together; };
        for (std::size_t i : under)
            if (!near(part.notes[i].on, part.notes[own].on) || !near(part.notes[i].off, part.notes[own].off)) foreign[i] = true;
    }
    std::vector<std::size_t> out;
    for (std::size_t i = 0; i < foreign.size(); ++i)
        if (foreign[i]) out.push_back(i);
    return out;
}

bool lateBend(const ChannelPart& after, const PartNote& n, const PartNote& src)
{
    // Clear of a scoop at the start (ms(70)) also on notes too short for the usual window.
    const std::uint32_t from = std::max(src.off > src.on + after.Ms(70) ? src.off - after.Ms(70) : src.on, src.on + after.Ms(70));
    // Up to the next note's start curve, which may lie 10 engine ticks ahead of it.
    constexpr std::uint32_t lead = 10 * ReportDivision / 480;
    std::uint32_t to = n.off - 5;
    // Notes starting within lead of this one are treated as its chord and do not shorten the
    // window. The same test keeps x.on - lead from wrapping.
    for (const PartNote& x : after.notes)
        if (x.on > n.on + lead && x.on - lead < to) to = x.on - lead;
    if (to < from + 6) return false;
    // The limit is nine tenths of a semitone, 7372 in these units: at range 2 a value of 3686
    // reaches it. The sign is dropped, so falls and doits both pass.
    for (const PartBend& e : after.BendsIn(from, to))
        if (std::abs(e.value) * e.range >= 8192 * 9 / 10) return true;
    return false;
}

namespace {

bool IsAdded(const NoteMatch& m, std::size_t a) { return m.afterToBefore[a] < 0; }

// 3840 ticks. Bars are counted from tick 0 as 4/4, since readChannel takes in no time signature.
constexpr std::uint32_t kReportBar = 4 * ReportDivision;

// Falls and doits per block of four bars and in a row of phrase ends.
void CountAccents(const ChannelPart& before, const ChannelPart& after, const NoteMatch& m, ArticulationCounts& c)
{
    // Keyed by onset / 15360, so blocks are aligned to the song: accents at 15000 and 15400 fall
    // into different blocks.
    std::map<std::uint32_t, int> perBlock;
    int run = 0;
    for (std::size_t b = 0; b < before.notes.size(); ++b) {
        const PartNote& src = before.notes[b];
        // Line notes only: the first of the notes starting together.
        if (b > 0 && before.notes[b - 1].on == src.on) continue;
        // 0 can stand for "no later note" because an onset greater than src.on is at least 1.
        std::uint32_t next = 0;
        for (std::size_t k = b + 1; k < before.notes.size() && next == 0; ++k)
            if (before.notes[k].on > src.on) next = before.notes[k].on;
        // The last note is a phrase end too. A note ending at 960 is one if the next starts at
        // 1440 or later.
        const bool phraseEnd = next == 0 || next >= src.off + ReportDivision / 2;
        const int a = m.beforeToAfter[b];
        const bool accent = a >= 0 && lateBend(after, after.notes[std::size_t(a)], src);
        if (accent) {
            ++c.accents;
            c.mostAccentsInFourBars = std::max(c.mostAccentsInFourBars, ++perBlock[src.on / (4 * kReportBar)]);
        }
        // Notes inside a phrase leave the run alone, whether accented or not; an unaccented phrase
        // end resets it.
        if (!phraseEnd) continue;
        run = accent ? run + 1 : 0;
        c.mostAccentedEndsInARow = std::max(c.mostAccentedEndsInARow, run);
    }
}

// A snare or tom hit (not a hat) of velocity 80 or more starting within a beat of the note.
bool InFill(const ChannelPart& part, const PartNote& note)
{
    for (const PartNote& x : part.notes) {
        // The note excludes itself by address, so the caller must pass an element of part.notes
        // and not a copy.
        if (&x == &note || x.velo < 80 || x.key < 37 || x.key > 50 || x.key == 42 || x.key == 44 || x.key == 46) continue;
        const std::uint32_t d = x.on > note.on ? x.on - note.on : note.on - x.on;
        if (d <= std::uint32_t(ReportDivision)) return true;
    }
    return false;
}

} // namespace

// The passes overlap, so one note may enter several counts: a ghost snare is also a ghost note.
// The counts are not meant to add up to the number of notes.
ArticulationCounts articulationReport(const ChannelPart& before, const ChannelPart& after)
{
    ArticulationCounts c;
    c.notesBefore = int(before.notes.size());
    c.notesAfter = int(after.notes.size());
    const NoteMatch m = matchNotes(before, after);
    for (int b : m.afterToBefore) c.added += b < 0;
    for (int a : m.beforeToAfter) c.deleted += a < 0;

    for (const PartNote& n : after.notes) {
        switch (bendShape(after, n)) {
        case BendShape::Vibrato: ++c.vibratoNotes; break;
        case BendShape::Slide: ++c.slides; break;
        case BendShape::Fall: ++c.falls; break;
        case BendShape::Bend: ++c.bends; break;
        case BendShape::None: break;
        }
    }

    const std::uint32_t ghostDur = ReportDivision / 8;
    for (std::size_t a = 0; a < after.notes.size(); ++a) {
        const PartNote& n = after.notes[a];
        // ghostDur is 120 ticks, a thirty-second note. A matched note must also have become
        // softer: 70 turned into 28 counts, while a source note already at 28 does not.
        if (n.velo > 32 || n.off - n.on > ghostDur) continue;
        const int b = m.afterToBefore[a];
        if (b < 0 || n.velo < before.notes[std::size_t(b)].velo) ++c.ghostNotes;
    }

    // Hammer-ons and pull-offs: a step of 1-3 semitones played legato where the source was not.
    for (std::size_t a = 0; a + 1 < after.notes.size(); ++a) {
        const PartNote& x = after.notes[a];
        const PartNote& y = after.notes[a + 1];
        const int step = std::abs(int(y.key) - int(x.key));
        // Overlap is what makes the pair legato: with y starting at 480, x ending at 500 passes
        // and x ending at 480 does not. The source pair must not have overlapped already.
        if (y.on == x.on || step < 1 || step > 3 || x.off <= y.on) continue;
        const int bx = m.afterToBefore[a], by = m.afterToBefore[a + 1];
        if (bx < 0 || by < 0) continue;
        if (before.notes[std::size_t(bx)].off <= before.notes[std::size_t(by)].on) ++c.hammerOns;
    }

    // Legato joins, thumbs and pops (basses). A join: a source note gone, the next source note of
    // another key sounding from its onset (the kept note moved back over it). A pop: a high note
    // (key 48 up) made louder by 10 or more and sounding at most a sixteenth; in a part with
    // pops, a thumb: a low note (key 40 or below) on a beat or eighth made louder.
    for (std::size_t b = 0; b + 1 < before.notes.size(); ++b) {
        const PartNote& gone = before.notes[b];
        const PartNote& next = before.notes[b + 1];
        const int kept = m.beforeToAfter[b + 1];
        if (m.beforeToAfter[b] >= 0 || kept < 0 || next.key == gone.key) continue;
        // At 120 bpm ms(20) is 38 ticks: if the deleted note began at 0, the next one must now
        // start by 38.
        if (after.notes[std::size_t(kept)].on <= gone.on + before.Ms(20)) ++c.legatoJoins;
    }
    int lowLouder = 0;
    for (std::size_t a = 0; a < after.notes.size(); ++a) {
        const int b = m.afterToBefore[a];
        if (b < 0) continue;
        const PartNote& x = after.notes[a];
        const PartNote& src = before.notes[std::size_t(b)];
        // Allows 10 ticks either side of the eighth: 470 and 490 pass, 469 and 491 fail.
        const bool eighthGrid = (src.on + 10) % (ReportDivision / 2) <= 20;
        if (x.key <= 40 && eighthGrid && x.velo > src.velo) ++lowLouder;
        if (x.key >= 48 && x.velo >= src.velo + 10 && x.off - x.on <= std::uint32_t(ReportDivision / 4)) ++c.pops;
    }
    // Decided after the loop, because the first pop may come later than many of the low notes.
    if (c.pops > 0) c.thumbs = lowLouder;
    if (c.notesBefore > 0) c.joinedPermille = c.legatoJoins * 1000 / c.notesBefore;
    c.foreignCurveNotes = int(notesUnderForeignCurves(after).size());

    // Strums: a source chord of three or more notes whose converted onsets spread out.
    for (std::size_t i = 0; i < before.notes.size();) {
        // The distance is measured from the chord's first note, so close notes cannot chain into a
        // long group. Note i fits its own limit, so j moves on at least once and the outer loop
        // ends.
        std::size_t j = i;
        while (j < before.notes.size() && before.notes[j].on <= before.notes[i].on + before.Ms(20)) ++j;
        if (j - i >= 3) {
            std::vector<std::uint32_t> onsets;
            for (std::size_t k = i; k < j; ++k)
                if (m.beforeToAfter[k] >= 0) onsets.push_back(after.notes[std::size_t(m.beforeToAfter[k])].on);
            std::sort(onsets.begin(), onsets.end());
            // Repeats are dropped so that a chord shifted as a block, which has one onset, is not
            // a strum.
            onsets.erase(std::unique(onsets.begin(), onsets.end()), onsets.end());
            if (onsets.size() >= 3) ++c.strums;
        }
        i = j;
    }

    // Swells: runs of three or more CC1 or CC11 events a beat or less apart that the source lacks.
    for (std::uint8_t cc : {std::uint8_t(1), std::uint8_t(11)}) {
        auto runs = [cc](const ChannelPart& p) {
            int count = 0, length = 0;
            std::uint32_t last = 0;
            for (const PartControl& e : p.controls) {
                if (e.controller != cc) continue;
                if (length > 0 && e.tick - last <= std::uint32_t(ReportDivision)) {
                    ++length;
                } else {
                    // A run is counted when a gap closes it, and the last one in the return.
                    // Events at 0, 480, 960 and 3000 give one run.
                    count += length >= 3;
                    length = 1;
                }
                last = e.tick;
            }
            return count + (length >= 3);
        };
        // Held at 0 for each controller, so runs lost on one do not cancel those gained on the
        // other.
        c.swells += std::max(0, runs(after) - runs(before));
    }

    // Flams: an added note just ahead of a kept note of the same key, softer than it.
    std::map<std::uint32_t, int> gracesPerBar;
    if (!before.notes.empty())
        c.bars = int(before.notes.back().on / kReportBar - before.notes.front().on / kReportBar) + 1;
    for (std::size_t a = 0; a < after.notes.size(); ++a) {
        if (!IsAdded(m, a)) continue;
        const PartNote& grace = after.notes[a];
        for (std::size_t k = 0; k < after.notes.size(); ++k) {
            const PartNote& main = after.notes[k];
            if (k == a || IsAdded(m, k) || main.key != grace.key) continue;
            // The first kept note that fits is the nearest, as onsets ascend. Added notes are
            // skipped as targets, so both graces of a drag find the same main note.
            if (main.on > grace.on && main.on - grace.on <= after.Ms(60) && grace.velo < main.velo) {
                ++c.flams;
                // Filed under the main note's bar, so a grace just ahead of a bar line belongs to
                // the bar it leads into.
                c.mostGracesInABar = std::max(c.mostGracesInABar, ++gracesPerBar[main.on / kReportBar]);
                c.gracesOffSnares += main.key != 38 && main.key != 40;
                // The fill is judged in the source part, so notes added by the conversion cannot
                // create one. The index is valid because the main note is known to be matched.
                c.fillFlams += (main.key == 38 || main.key == 40) && InFill(before, before.notes[std::size_t(m.afterToBefore[k])]);
                break;
            }
        }
    }

    // Drum kits.
    auto hat = [](int key) { return key == 42 || key == 44 || key == 46; };
    // These counts go by key number alone and know nothing of the channel, so they have their drum
    // meaning only for a kit.
    for (std::size_t a = 0; a < after.notes.size(); ++a) {
        const PartNote& n = after.notes[a];
        const int b = m.afterToBefore[a];
        if (hat(n.key) && (b < 0 || before.notes[std::size_t(b)].velo != n.velo)) ++c.hatContext;
        if ((n.key == 38 || n.key == 40) && n.velo <= 32 && n.off - n.on <= ghostDur &&
            (b < 0 || n.velo < before.notes[std::size_t(b)].velo))
            ++c.ghostSnares;
    }
    for (std::size_t b = 0; b < before.notes.size(); ++b) {
        const PartNote& n = before.notes[b];
        const bool kickOrSnare = n.key == 35 || n.key == 36 || n.key == 38 || n.key == 40;
        const int a = m.beforeToAfter[b];
        // The source hit must lie exactly on a beat, and a shift of one tick already counts. A
        // deleted hit is not a moved one.
        if (kickOrSnare && n.on % ReportDivision == 0 && a >= 0 && after.notes[std::size_t(a)].on != n.on) ++c.movedBeats;
    }
    CountAccents(before, after, m, c);
    return c;
}

std::string formatReport(const ArticulationCounts& c)
{
    std::ostringstream out;
    const std::pair<const char*, int> rows[] = {
        {"notes before", c.notesBefore}, {"notes after", c.notesAfter}, {"slides", c.slides},
        {"bends", c.bends},              {"hammer-ons", c.hammerOns},   {"vibrato notes", c.vibratoNotes},
        {"ghost notes", c.ghostNotes},   {"strums", c.strums},          {"falls", c.falls},
        {"swells", c.swells},            {"flams", c.flams},            {"added notes", c.added},
        {"deleted notes", c.deleted},    {"hi-hat context", c.hatContext}, {"flams in fills", c.fillFlams},
        {"ghost snare notes", c.ghostSnares}, {"moved kicks and backbeats", c.movedBeats},
        {"deleted notes", c.deleted},    {"legato joins", c.legatoJoins}, {"thumbs", c.thumbs},
        {"pops", c.pops},                {"joined per thousand", c.joinedPermille},
        {"notes under a foreign curve", c.foreignCurveNotes},
        {"bars", c.bars},                {"most graces in a bar", c.mostGracesInABar},
        {"graces off the snares", c.gracesOffSnares}, {"falls and doits", c.accents},
        {"most falls and doits in four bars", c.mostAccentsInFourBars},
        {"most accented phrase ends in a row", c.mostAccentedEndsInARow},
    };
    // Names contain spaces, so a reader of these lines should take the value from after the last
    // space.
    for (const auto& [name, value] : rows) out << name << ' ' << value << '\n';
    return out.str();
}
