/*
 * Compares a channel before and after conversion and reports each broken rule as a line of text;
 * an empty list means the property holds. Most checks pair source and converted notes through
 * matchNotes, where a negative index marks a note without a partner, and many reduce the source to
 * its Line of top notes first. Lengths and rests are judged against the grouping time G, in ticks
 * of ReportDivision to the quarter. The scans rely on notes, bends and controllers being in time
 * order, since they stop early or subtract unsigned ticks. The checks keep no state between calls,
 * so they can run in any order.
 */
#include "testing/SongProperties.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <sstream>
#include <utility>

namespace {

// Ticks at 480 per quarter, the unit the bounds are stated in, at the model's 960.
constexpr std::uint32_t T(std::uint32_t ticks480) { return ticks480 * ReportDivision / 480; }

template <typename... Args>
std::string Text(const Args&... args)
{
    std::ostringstream out;
    (out << ... << args);
    return out.str();
}

// The key is cast to int because a stream would print an 8-bit value as a character.
std::string At(const PartNote& n) { return Text("key ", int(n.key), " at ", n.on); }

// The source note a converted note n ends with: first, or the last later note of its key that n
// sounds over (a tie joined them).
const PartNote& LastTied(const std::vector<PartNote>& src, const PartNote& first, const PartNote& n)
{
    // Taking the latest matching onset follows a chain of ties to its end: for source notes of one
    // key at 0, 960 and 1920 and a converted note sounding until 2500, the result is the note at
    // 1920.
    const PartNote* last = &first;
    for (const PartNote& x : src)
        if (x.key == n.key && x.on > last->on && x.on < n.off) last = &x;
    return *last;
}

// Ticks are unsigned, so the larger operand has to come first; a plain a - b would wrap to a huge
// distance when b is later.
std::uint32_t Distance(std::uint32_t a, std::uint32_t b) { return a > b ? a - b : b - a; }

// Value of a controller in force at tick (events at tick included); fallback before the first.
int ControlValueAt(const ChannelPart& p, std::uint8_t cc, std::uint32_t tick, int fallback)
{
    int value = fallback;
    for (const PartControl& e : p.controls) {
        // Stopping here depends on the controllers being sorted by tick. Several events at one
        // tick are all read, and the last one wins.
        if (e.tick > tick) break;
        if (e.controller == cc) value = e.value;
    }
    return value;
}

// Onsets of phrase starts: the first note and every note after a rest of at least G.
std::vector<std::uint32_t> PhraseStarts(const ChannelPart& p, std::uint32_t g)
{
    std::vector<std::uint32_t> starts;
    std::uint32_t lastOff = 0;
    bool first = true;
    for (const PartNote& n : p.notes) {
        // The first note counts as a start whatever its tick. Later ones need the full rest: with
        // lastOff 960 and g 480, an onset at 1440 starts a phrase and one at 1439 does not.
        if (first || n.on >= lastOff + g) starts.push_back(n.on);
        first = false;
        // The running maximum keeps a long note held under shorter ones from being taken for
        // silence.
        lastOff = std::max(lastOff, n.off);
    }
    return starts;
}

// Source notes that start a chord of three or more within ms(20) (strums) and their members.
std::vector<bool> ChordMembers(const ChannelPart& p, std::size_t minSize)
{
    std::vector<bool> member(p.notes.size(), false);
    for (std::size_t i = 0; i < p.notes.size();) {
        // The window is measured from the group's first note and does not slide: onsets at 0, 15
        // and 30 ms give a group of two, and the third opens the next. Note i itself always fits,
        // so j ends above i and the outer loop advances.
        std::size_t j = i;
        while (j < p.notes.size() && p.notes[j].on <= p.notes[i].on + p.Ms(20)) ++j;
        if (j - i >= minSize) std::fill(member.begin() + long(i), member.begin() + long(j), true);
        i = j;
    }
    return member;
}

// The Line: the top note of each onset group, in time order (indexes into p.notes).
std::vector<std::size_t> Line(const ChannelPart& p)
{
    std::vector<std::size_t> line;
    for (std::size_t i = 0; i < p.notes.size();) {
        std::size_t j = i, top = i;
        while (j < p.notes.size() && p.notes[j].on <= p.notes[i].on + p.Ms(20)) {
            // The strict comparison keeps the earlier note when two in the group share the top
            // key.
            if (p.notes[j].key > p.notes[top].key) top = j;
            ++j;
        }
        line.push_back(top);
        i = j;
    }
    return line;
}

std::vector<double> Ranks(const std::vector<double>& v)
{
    std::vector<std::size_t> order(v.size());
    for (std::size_t i = 0; i < v.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return v[a] < v[b]; });
    std::vector<double> ranks(v.size());
    for (std::size_t i = 0; i < order.size();) {
        std::size_t j = i;
        while (j < order.size() && v[order[j]] == v[order[i]]) ++j;
        // Equal values share the mean of the positions they occupy: for 60, 70, 70, 80 the two 70s
        // fill positions 1 and 2 and both get (1 + 3 - 1) / 2 = 1.5. Without this, the order of
        // equal velocities would affect the correlation.
        for (std::size_t k = i; k < j; ++k) ranks[order[k]] = (double(i) + double(j) - 1.0) / 2.0;
        i = j;
    }
    return ranks;
}

// Spearman's rank correlation; 1 when either side has no spread.
double RankCorrelation(const std::vector<double>& x, const std::vector<double>& y)
{
    // The result is the ordinary linear correlation taken over the ranks, so only the order of the
    // values matters and not their distances. Both vectors must have the same length.
    const std::vector<double> rx = Ranks(x), ry = Ranks(y);
    const double n = double(x.size());
    double mx = 0, my = 0;
    for (std::size_t i = 0; i < x.size(); ++i) mx += rx[i], my += ry[i];
    mx /= n, my /= n;
    double sxy = 0, sxx = 0, syy = 0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        sxy += (rx[i] - mx) * (ry[i] - my);
        sxx += (rx[i] - mx) * (rx[i] - mx);
        syy += (ry[i] - my) * (ry[i] - my);
    }
    // Guards the division below. Empty input ends here as well, since the sums stay 0.
    if (sxx == 0 || syy == 0) return 1.0;
    return sxy / std::sqrt(sxx * syy);
}

std::pair<int, int> RpnSelectionAt(const ChannelPart& p, std::uint32_t tick)
{
    // The pair is controller 101 then 100, the high and low halves of the RPN number; -1 marks a
    // half that was never sent.
    return {ControlValueAt(p, 101, tick, -1), ControlValueAt(p, 100, tick, -1)};
}

// Breaths: a Line note that ran into the next one now ends ms(100) or more earlier; at most one
// per ms(5000).
void CheckBreaths(const ConvertedChannel& c, const NoteMatch& m, const std::vector<std::size_t>& line, Violations& v)
{
    const ChannelPart& b = c.before;
    const ChannelPart& a = c.after;
    const std::uint32_t g = c.G();
    std::uint32_t lastBreath = 0;
    bool breathed = false;
    for (std::size_t i = 0; i + 1 < line.size(); ++i) {
        const PartNote& n = b.notes[line[i]];
        const int k = m.beforeToAfter[line[i]];
        // Only a note that reached its successor, or left a gap of at most g / 8, can be shortened
        // for a breath. A longer gap in the source was a rest already.
        if (k < 0 || b.notes[line[i + 1]].on > n.off + g / 8) continue;
        const PartNote& x = a.notes[std::size_t(k)];
        // The margin is added to the converted end instead of being subtracted from the source
        // end, so the unsigned values cannot wrap.
        if (x.off + a.Ms(100) > n.off) continue;
        // The distance runs between the source onsets of the two breathing notes, not between the
        // breaths themselves. The breathed flag exempts the first one, for which lastBreath holds
        // no real position.
        if (breathed && n.on - lastBreath < a.Ms(5000))
            v.push_back(Text(At(x), ": a breath ", n.on - lastBreath, " ticks after the last (at most one per 5 s)"));
        lastBreath = n.on;
        breathed = true;
    }
}

// Falls only before rests of at least G. A note that absorbed joined notes (a tie or a slur) is
// judged by its joins: its pitch moves where they were.
void CheckFalls(const ConvertedChannel& c, const NoteMatch& m, Violations& v)
{
    const ChannelPart& b = c.before;
    const ChannelPart& a = c.after;
    const std::uint32_t g = c.G();
    for (std::size_t k = 0; k < a.notes.size(); ++k) {
        const PartNote& n = a.notes[k];
        if (bendShape(a, n) != BendShape::Fall) continue;
        const int i = m.afterToBefore[k];
        // An added note has no source note whose following rest could be measured.
        if (i < 0) continue;
        // A source note that lost its partner and began inside n was absorbed by it, which is the
        // sign of a join.
        bool joined = false;
        for (std::size_t j = 0; j < b.notes.size(); ++j)
            joined = joined || (m.beforeToAfter[j] < 0 && b.notes[j].on > n.on && b.notes[j].on < n.off);
        if (joined) continue;
        // The rest is measured in the source, since the conversion may have changed the gate. With
        // src ending at 960 and g at 480, a next onset at 1200 is reported and one at 1440 is
        // accepted.
        const PartNote& src = b.notes[std::size_t(i)];
        for (const PartNote& next : b.notes)
            if (next.on > src.on && next.on < src.off + g) {
                v.push_back(Text(At(n), ": a fall without a rest of G after it"));
                break;
            }
    }
}

} // namespace

std::string_view propertyName(Property property)
{
    // There is no default case; a value outside the listed ones drops through to the empty name.
    switch (property) {
    case Property::PitchBendHygiene: return "pitch-bend hygiene";
    case Property::RangeSetUp: return "range set-up";
    case Property::FamilyRates: return "family rates";
    case Property::NoteAccounting: return "note accounting";
    case Property::Timing: return "timing";
    case Property::Velocity: return "velocity";
    case Property::Controllers: return "controllers";
    case Property::QuietRun: return "quiet run";
    case Property::Determinism: return "determinism";
    case Property::ContourSanity: return "contour sanity";
    case Property::Coverage: return "coverage";
    case Property::DrumGraces: return "drum graces";
    case Property::PhraseAccents: return "phrase accents";
    }
    return "";
}

Violations pitchBendHygiene(const ConvertedChannel& c)
{
    Violations v;
    const ChannelPart& a = c.after;
    for (const PartNote& n : a.notes) {
        // A note may start on a bend only if the bend belongs to its own curve, so a non-zero
        // value here needs bend events inside the note or just ahead of it.
        const int atOn = a.BendAt(n.on);
        // A curve that starts with the note may lie a few ticks ahead of it (the tidy-up moves a
        // bend on a note-on earlier).
        const bool curve = !a.BendsIn(n.on, n.off).empty() || !a.BendsIn(n.on - std::min(n.on, T(10)), n.on + 1).empty();
        if (atOn != 0 && !curve) v.push_back(Text(At(n), ": starts on a bend of ", atOn, " that no curve of it explains"));
    }
    if (!a.bends.empty() && !a.notes.empty()) {
        std::uint32_t lastOff = 0;
        // The note that starts last need not end last, so the ends of all notes are compared.
        for (const PartNote& n : a.notes) lastOff = std::max(lastOff, n.off);
        // Two things are asked of the final bend: that it is 0, and that it does not come long
        // after the music has stopped. The time is looked at only when the value is right.
        const PartBend& last = a.bends.back();
        if (last.value != 0) v.push_back(Text("the bend stays at ", last.value, " after the last note"));
        else if (last.tick > lastOff + a.Ms(300))
            v.push_back(Text("the bend returns to 0 at ", last.tick, ", later than ms(300) after the last note (", lastOff, ")"));
    }
    for (std::size_t i : notesUnderForeignCurves(a))
        v.push_back(Text(At(a.notes[i]), ": sounds under a pitch curve made for another note"));
    // The limit is T(5), which is 10 ticks at 960 a quarter. Two bends on the same tick have
    // distance 0 and are reported too.
    for (std::size_t i = 1; i < a.bends.size(); ++i)
        if (a.bends[i].tick - a.bends[i - 1].tick < T(5))
            v.push_back(Text("bends at ", a.bends[i - 1].tick, " and ", a.bends[i].tick, " are closer than 5 ticks"));
    return v;
}

Violations rangeSetUp(const ConvertedChannel& c)
{
    Violations v;
    const ChannelPart& a = c.after;
    for (const PartNote& n : a.notes) {
        if (bendShape(a, n) == BendShape::None) continue;
        bool set = false;  // RPN 0/0 data entry at or before the note
        // Replays the RPN selection up to the note. A data entry counts only while 0/0, the
        // pitch-bend range, is selected, and only with a value above 0; the same controller 6
        // under another selection sets something else.
        std::pair<int, int> sel{-1, -1};
        for (const PartControl& e : a.controls) {
            if (e.tick > n.on) break;
            if (e.controller == 101) sel.first = e.value;
            if (e.controller == 100) sel.second = e.value;
            if (e.controller == 6 && sel == std::pair<int, int>{0, 0} && e.value > 0) set = true;
        }
        if (!set) v.push_back(Text(At(n), ": bent without the pitch-bend range set up before it"));
        // The set-up has to leave the parameter selection as the source had it, or later data
        // entries of the song would land on the bend range. Both selections are therefore read at
        // the note's onset and compared.
        const std::pair<int, int> source = RpnSelectionAt(c.before, n.on);
        const std::pair<int, int> now = RpnSelectionAt(a, n.on);
        // Nothing selected and the null selection 127/127 count as equal, because data entry has
        // no target in either state.
        const bool nullBefore = source == std::pair<int, int>{-1, -1} || source == std::pair<int, int>{127, 127};
        // A source that never selects a parameter nor enters data leaves nothing to give back: the
        // range set-up restores only a selection it finds, and RPN 0/0 left selected changes nothing.
        const bool noDataEntry = std::none_of(c.before.controls.begin(), c.before.controls.end(), [](const PartControl& e) {
            // Controllers 6 and 38 are data entry, 96 and 97 increment and decrement. The whole
            // source is searched, since an entry after this note would also be affected by a
            // selection left behind.
            return e.controller == 6 || e.controller == 38 || e.controller == 96 || e.controller == 97;
        });
        const bool nothingToRestore = source == std::pair<int, int>{-1, -1} && noDataEntry;
        // A source that had a real parameter selected, such as 0/1, must show exactly that pair
        // again; with a null source either null form will do.
        const bool back = nothingToRestore ||
                          (nullBefore ? (now == std::pair<int, int>{-1, -1} || now == std::pair<int, int>{127, 127}) : now == source);
        // Without a set-up the selection is not judged, as the missing range has been reported
        // already.
        if (set && !back)
            v.push_back(Text(At(n), ": RPN ", now.first, "/", now.second, " still selected at the note start"));
    }
    return v;
}


Violations familyRates(const ConvertedChannel& c)
{
    Violations v;
    const ChannelPart& b = c.before;
    const ChannelPart& a = c.after;
    const NoteMatch m = matchNotes(b, a);
    const ArticulationCounts counts = articulationReport(b, a);
    const std::vector<std::size_t> line = Line(b);
    const std::uint32_t g = c.G();
    int slidePairs = 0, fastSteps = 0;
    for (std::size_t i = 1; i < line.size(); ++i) {
        const PartNote& x = b.notes[line[i - 1]];
        const PartNote& y = b.notes[line[i]];
        const int step = std::abs(int(y.key) - int(x.key));
        // Signed arithmetic is needed: overlapping notes give a negative gap, which counts as
        // connected.
        const long gap = long(y.on) - long(x.off);
        // Eligible for a slide are connected Line notes two to seven semitones apart.
        if (gap <= long(g / 8) && step >= 2 && step <= 7) ++slidePairs;
        // A fast step is judged from onset to onset, at most G or 180 ms, whichever is shorter,
        // and one or two semitones wide.
        if (y.on - x.on <= std::min(g, b.Ms(180)) && step >= 1 && step <= 2) ++fastSteps;
    }
    // Cross-multiplying avoids fractions and division by zero. With 20 pairs, 3 slides pass (300
    // against 300) and 4 fail; with no pairs, a single slide fails.
    if (counts.slides * 100 > 15 * slidePairs)
        v.push_back(Text(counts.slides, " slides on ", slidePairs, " eligible pairs (at most 15 %)"));
    if (counts.hammerOns * 100 > 35 * fastSteps)
        v.push_back(Text(counts.hammerOns, " hammer-ons on ", fastSteps, " fast stepwise pairs (at most 35 %)"));
    std::uint32_t end = 0;
    for (const PartNote& n : b.notes) end = std::max(end, n.off);
    // Bars are counted from tick 0 as four quarters and rounded up: at 960 a quarter, an end at
    // 3840 gives one bar and 3841 gives two.
    const int bars = int((end + 4 * ReportDivision - 1) / (4 * ReportDivision));
    // Eight bars allow four bends; a part of one bar allows none.
    if (counts.bends * 2 > bars) v.push_back(Text(counts.bends, " bends in ", bars, " bars (at most one per two bars)"));
    int longNotes = 0, longVibrato = 0;
    for (std::size_t i : line) {
        const PartNote& n = b.notes[i];
        const int k = m.beforeToAfter[i];
        // The length is that of the source note, so shortening a note in conversion does not
        // remove it from the count. Notes without a partner are left out, because no converted
        // curve can be assigned to them.
        if (n.off - n.on < 2 * g || k < 0) continue;
        ++longNotes;
        longVibrato += bendShape(a, a.notes[std::size_t(k)]) == BendShape::Vibrato;
    }
    // With ten long notes, seven with vibrato are enough and six are not. No long notes at all
    // compares 0 with 0 and passes.
    if (longVibrato * 100 < 70 * longNotes)
        v.push_back(Text("vibrato on ", longVibrato, " of ", longNotes, " notes of 2G or longer (at least 70 %)"));
    CheckBreaths(c, m, line, v);
    // Here the converted length decides, and added notes and notes outside the Line are included.
    for (std::size_t k = 0; k < a.notes.size(); ++k) {
        const PartNote& n = a.notes[k];
        if (bendShape(a, n) == BendShape::Vibrato && n.off - n.on < g)
            v.push_back(Text(At(n), ": vibrato on a note shorter than G"));
    }
    CheckFalls(c, m, v);
    return v;
}

Violations vocalRates(const ConvertedChannel& c)
{
    Violations v;
    const ChannelPart& b = c.before;
    const ChannelPart& a = c.after;
    const NoteMatch m = matchNotes(b, a);
    const std::vector<std::size_t> line = Line(b);
    CheckBreaths(c, m, line, v);
    CheckFalls(c, m, v);
    // A sustained part (Line notes of 2G on average) of at least 8 bars is shaped by CC1 or CC11.
    if (line.empty()) return v;
    // Summed in 64 bits, so that the total over many long notes cannot overflow.
    std::uint64_t held = 0;
    for (std::size_t i : line) held += b.notes[i].off - b.notes[i].on;
    // Reading front() relies on the return above: a Line that is not empty implies at least one
    // note.
    std::uint32_t first = b.notes.front().on, end = 0;
    for (const PartNote& n : b.notes) end = std::max(end, n.off);
    const bool longPart = end - first >= 8 * 4 * ReportDivision;
    // Compares the sum with 2G times the number of Line notes, which tests the average without
    // dividing.
    const bool sustained = held >= 2ull * c.G() * line.size();
    const auto shaping = [](const ChannelPart& p) {
        int n = 0;
        for (const PartControl& e : p.controls) n += e.controller == 1 || e.controller == 11;
        return n;
    };
    // The conversion must have added events. Shaping that the source already carried is not
    // enough, so an equal count is reported.
    if (longPart && sustained && shaping(a) <= shaping(b))
        v.push_back(Text("a sustained part of ", (end - first) / (4 * ReportDivision), " bars without CC1 or CC11 shaping"));
    return v;
}

Violations noteAccounting(const ConvertedChannel& c)
{
    Violations v;
    const ChannelPart& b = c.before;
    const ChannelPart& a = c.after;
    const NoteMatch m = matchNotes(b, a);
    for (std::size_t i = 0; i < b.notes.size(); ++i) {
        if (m.beforeToAfter[i] >= 0) continue;
        const PartNote& n = b.notes[i];
        // Keys listed as deleted are expected to vanish and need no replacement.
        if (c.deletedKeys.count(n.key)) continue;
        // Joined (tie, slur, slide) or replaced by an ornament: something sounds at its onset.
        bool covered = false;
        // The covering note may have any key, since a slur or ornament can replace the note with
        // another one. It may start up to T(6) after the lost onset, 12 ticks at 960 a quarter,
        // and must sound beyond that onset.
        for (const PartNote& x : a.notes)
            covered = covered || (x.on <= n.on + T(6) && x.off > n.on);
        if (!covered) v.push_back(Text(At(n), ": deleted, but neither joined nor replaced nor in the deleted set"));
    }
    for (const PartNote& x : a.notes) {
        // The casts to long let a negative gate show as such; the unsigned difference would print
        // a huge number.
        if (x.off <= x.on) v.push_back(Text(At(x), ": gate ", long(x.off) - long(x.on)));
        if (c.deletedKeys.count(x.key)) v.push_back(Text(At(x), ": a key of the deleted set survives"));
    }
    std::map<int, std::vector<const PartNote*>> byKey;
    for (const PartNote& x : a.notes) byKey[x.key].push_back(&x);
    // Within a key each note is compared with the one before it. The first comparison ensures that
    // the notes overlap, which keeps the unsigned subtraction from wrapping; up to 30 ms of
    // overlap is tolerated.
    for (const auto& [key, notes] : byKey)
        for (std::size_t i = 1; i < notes.size(); ++i)
            if (notes[i - 1]->off > notes[i]->on && notes[i - 1]->off - notes[i]->on > a.Ms(30))
                v.push_back(Text(At(*notes[i]), ": overlaps the earlier note of its key by ",
                                 notes[i - 1]->off - notes[i]->on, " ticks"));
    return v;
}

Violations timing(const ConvertedChannel& c)
{
    Violations v;
    const ChannelPart& b = c.before;
    const ChannelPart& a = c.after;
    const NoteMatch m = matchNotes(b, a);
    // Chords are found in the source, so the strumming that spreads them in the conversion cannot
    // hide them.
    const std::vector<bool> strum = ChordMembers(b, 3);
    for (std::size_t i = 0; i < b.notes.size(); ++i) {
        const int k = m.beforeToAfter[i];
        if (k < 0) continue;
        const PartNote& n = b.notes[i];
        const std::uint32_t moved = Distance(a.notes[std::size_t(k)].on, n.on);
        if (moved == 0) continue;
        // Drums have their own limits and never reach the allowances for strums and joins, because
        // this branch ends with continue.
        if (c.drums) {
            const bool kickOrSnare = n.key == 35 || n.key == 36 || n.key == 38 || n.key == 40;
            // These hits carry the pulse, so a shift of one tick is already reported when the
            // source has them exactly on a quarter. Off the beat they fall under the limit for the
            // other hits.
            if (kickOrSnare && n.on % ReportDivision == 0)
                v.push_back(Text(At(n), ": a kick or snare on the beat moved by ", moved));
            else if (moved > T(3))
                v.push_back(Text(At(n), ": a drum hit moved by ", moved, " (at most 3)"));
            continue;
        }
        if (strum[i]) {
            // Chord notes have far more room, six times 30 ms, as a strum spreads their onsets on
            // purpose.
            if (moved > 6 * a.Ms(30)) v.push_back(Text(At(n), ": a strummed note moved by ", moved));
            continue;
        }
        if (moved <= T(6)) continue;
        // A join moves the kept note onto the start of the note it absorbs.
        bool join = false;
        // A large move is excused when a source note without a partner began within T(6) of the
        // new onset: that is the absorbed note whose start was taken over.
        for (std::size_t j = 0; j < b.notes.size(); ++j)
            join = join || (m.beforeToAfter[j] < 0 && Distance(b.notes[j].on, a.notes[std::size_t(k)].on) <= T(6));
        if (!join) v.push_back(Text(At(n), ": moved by ", moved, " (at most 6)"));
    }
    return v;
}

Violations velocity(const ConvertedChannel& c)
{
    Violations v;
    const ChannelPart& b = c.before;
    const ChannelPart& a = c.after;
    const NoteMatch m = matchNotes(b, a);
    // Velocity 0 must not occur, since a note-on carrying it means a note-off in MIDI.
    for (const PartNote& x : a.notes)
        if (x.velo < 1 || x.velo > 127) v.push_back(Text(At(x), ": velocity ", int(x.velo)));
    double change = 0;
    int matched = 0;
    std::map<int, std::pair<std::vector<double>, std::vector<double>>> groups;  // drum key or the Line (-1)
    const std::vector<std::size_t> line = Line(b);
    for (std::size_t i = 0; i < b.notes.size(); ++i) {
        const int k = m.beforeToAfter[i];
        if (k < 0) continue;
        const double before = b.notes[i].velo, after = a.notes[std::size_t(k)].velo;
        // The change is signed, so louder and softer notes balance out: +20 and -20 average to 0.
        // The limit of 8 catches a shift in overall level, while the ranks below catch lost
        // dynamics.
        change += after - before;
        ++matched;
        const bool inLine = std::find(line.begin(), line.end(), i) != line.end();
        // Drum hits are grouped by key, since each instrument has its own dynamics. Other parts
        // form one group of Line notes; the lower chord notes enter the mean only.
        if (c.drums || inLine) {
            auto& g = groups[c.drums ? b.notes[i].key : -1];
            g.first.push_back(before);
            g.second.push_back(after);
        }
    }
    if (matched > 0 && std::abs(change / matched) > 8.0)
        v.push_back(Text("mean velocity change ", change / matched, " (within 8)"));
    for (const auto& [key, g] : groups) {
        // Fewer than four values say too little about order. With four distinct ones, swapping two
        // neighbours gives 4 / 5 = 0.8 and still passes.
        if (g.first.size() < 4) continue;
        const double r = RankCorrelation(g.first, g.second);
        if (r < 0.8) v.push_back(Text(key < 0 ? std::string("the Line") : Text("drum key ", key), ": rank correlation ", r, " (at least 0.8)"));
    }
    return v;
}

Violations controllers(const ConvertedChannel& c)
{
    Violations v;
    const ChannelPart& b = c.before;
    const ChannelPart& a = c.after;
    // The level just ahead of each phrase start (a curve of the starting note itself may begin on
    // it, or a few ticks before it after the tidy-up), and a grouping time after the last note.
    std::vector<std::uint32_t> checks;
    // The subtraction is limited to the start itself, so a phrase beginning at tick 0 to 11 is
    // checked at 0 and does not wrap.
    for (std::uint32_t start : PhraseStarts(b, c.G())) checks.push_back(start - std::min(start, T(6)));
    std::uint32_t lastOff = 0;
    for (const PartNote& n : a.notes) lastOff = std::max(lastOff, n.off);
    // The last check sits G after the end, where the controllers must be back at the source's
    // level.
    if (!a.notes.empty()) checks.push_back(lastOff + c.G());
    for (std::uint32_t tick : checks) {
        // Each controller comes with the value assumed before its first event: modulation 0,
        // expression 127. A source without events thus requires the conversion to return to these.
        for (const auto& [cc, fallback] : {std::pair<std::uint8_t, int>{1, 0}, std::pair<std::uint8_t, int>{11, 127}}) {
            const int want = ControlValueAt(b, cc, tick, fallback);
            const int have = ControlValueAt(a, cc, tick, fallback);
            if (want != have) v.push_back(Text("CC", int(cc), " is ", have, " at ", tick, " before a phrase start, not ", want));
        }
    }
    // The two controllers are checked separately, so a CC1 and a CC11 event may share a tick. The
    // seen flag exempts the first event, which has no predecessor.
    for (std::uint8_t cc : {std::uint8_t(1), std::uint8_t(11)}) {
        std::uint32_t last = 0;
        bool seen = false;
        for (const PartControl& e : a.controls) {
            if (e.controller != cc) continue;
            if (seen && e.tick - last < T(5))
                v.push_back(Text("CC", int(cc), " events at ", last, " and ", e.tick, " are closer than 5 ticks"));
            last = e.tick;
            seen = true;
        }
    }
    return v;
}

Violations contourSanity(const ConvertedChannel& c)
{
    Violations v;
    const ChannelPart& a = c.after;
    for (const PartNote& n : a.notes) {
        const BendShape shape = bendShape(a, n);
        if (shape == BendShape::None) continue;
        std::vector<std::pair<std::uint32_t, double>> semis;
        // The contour opens with the pitch already in force at the onset, which the loop below
        // fills in from the last bend at or before it. It stays 0 if there is none.
        semis.push_back({n.on, 0.0});
        for (const PartBend& e : a.bends) {
            if (e.tick > n.on) break;
            // A raw value becomes semitones through the range in force: 4096 at range 12 is 4096 *
            // 12 / 8192 = 6.
            semis.back().second = e.value * double(e.range) / 8192.0;
        }
        for (const PartBend& e : a.BendsIn(n.on, n.off)) semis.push_back({e.tick, e.value * double(e.range) / 8192.0});
        double peak = 0;
        for (const auto& s : semis) peak = std::max(peak, std::abs(s.second));
        if (shape == BendShape::Slide) {
            // Monotone towards the target; the return to 0 at the end counts as the target.
            int direction = 0;
            for (std::size_t i = 1; i < semis.size(); ++i) {
                const double d = semis[i].second - semis[i - 1].second;
                if (std::abs(d) < 1e-9) continue;
                const int dir = d > 0 ? 1 : -1;
                // A reversal counts only if it lands away from 0. The contour 0, 1, 2, 0 passes
                // because its last step is the reset, while -2, -1, -1.5 is reported.
                if (direction != 0 && dir != direction && std::abs(semis[i].second) > 1e-9) {
                    v.push_back(Text(At(n), ": a slide that turns back"));
                    break;
                }
                direction = dir;
            }
        }
        if (shape == BendShape::Vibrato) {
            // Sign changes between non-zero values (a sampled sine may pass exactly through 0).
            std::vector<std::uint32_t> crossings;
            double lastSign = 0;
            for (const auto& [tick, s] : semis) {
                if (s == 0) continue;
                if (lastSign != 0 && (s > 0) != (lastSign > 0)) crossings.push_back(tick);
                lastSign = s;
            }
            // Three crossings span one full period, the least from which a rate is taken; shorter
            // wavering is not judged.
            if (crossings.size() >= 3) {
                const double seconds = double(crossings.back() - crossings.front()) / ReportDivision * 60.0 / a.bpm;
                // Neighbouring crossings lie half a period apart. Five of them over 640 ticks at
                // 960 a quarter and 120 bpm take 1/3 s, so the rate is 4 / 2 / (1/3) = 6 Hz.
                const double hz = seconds > 0 ? double(crossings.size() - 1) / 2.0 / seconds : 0.0;
                if (hz < 4.5 || hz > 7.5) v.push_back(Text(At(n), ": vibrato at ", hz, " Hz (4.5-7.5)"));
            }
            if (peak > 1.0) v.push_back(Text(At(n), ": vibrato ", peak, " semitones deep"));
        }
        // Slides, falls and bends are meant to travel far; other shapes must stay within two
        // semitones.
        if (peak > 2.0 && shape != BendShape::Slide && shape != BendShape::Fall && shape != BendShape::Bend)
            v.push_back(Text(At(n), ": a pitch excursion of ", peak, " semitones"));
    }
    return v;
}

Violations hornRates(const ConvertedChannel& c)
{
    Violations v;
    const ChannelPart& b = c.before;
    const ChannelPart& a = c.after;
    const NoteMatch m = matchNotes(b, a);
    CheckBreaths(c, m, Line(b), v);
    // Falls and doits: a bend of a semitone or more late in a note (from ms(70) before its source
    // end) needs a rest of at least G after the source note.
    const std::uint32_t g = c.G();
    for (std::size_t k = 0; k < a.notes.size(); ++k) {
        const PartNote& n = a.notes[k];
        const int i = m.afterToBefore[k];
        if (i < 0) continue;
        // After a tie the bend sits at the end of the last joined note, so both the lateness and
        // the rest are measured from that one and not from the first.
        const PartNote& src = LastTied(b.notes, b.notes[std::size_t(i)], n);
        if (!lateBend(a, n, src)) continue;
        for (const PartNote& next : b.notes)
            if (next.on > src.on && next.on < src.off + g) {
                v.push_back(Text(At(n), ": a fall or doit without a rest of G after it"));
                break;
            }
    }
    return v;
}

BassJoins bassJoins(const ConvertedChannel& c)
{
    BassJoins r;
    const ChannelPart& b = c.before;
    const ChannelPart& a = c.after;
    const NoteMatch m = matchNotes(b, a);
    const std::vector<std::size_t> line = Line(b);
    const std::uint32_t g = c.G(), bar = 4 * ReportDivision;
    r.notes = int(b.notes.size());
    bool lastJoined = false;
    for (std::size_t i = 1; i < line.size(); ++i) {
        const PartNote& x = b.notes[line[i - 1]];
        const PartNote& y = b.notes[line[i]];
        const int step = std::abs(int(y.key) - int(x.key));
        const long gap = long(y.on) - long(x.off);
        // An eligible pair differs by one to seven semitones and is either connected or, for steps
        // of one or two, has its onsets within G. Repeated notes are not eligible.
        r.eligible += step >= 1 && step <= 7 && (gap <= long(g / 8) || (step <= 2 && y.on - x.on <= g));
        // y loses its attack: x gone and y sounding from x's onset (the later note kept), y gone
        // and x sounding on over y's onset (the first kept), or x held into y where the source
        // played them apart (a slur by overlap, the voice's own legato).
        const int ax = m.beforeToAfter[line[i - 1]], ay = m.beforeToAfter[line[i]];
        // The later note survives but now starts where the earlier one did, give or take 20 ms.
        const bool keptLast = ax < 0 && ay >= 0 && a.notes[std::size_t(ay)].on <= x.on + b.Ms(20);
        // The earlier note has to outlast both its own source end and the later onset; merely
        // overlapping y in the source is not a join.
        const bool keptFirst = ax >= 0 && ay < 0 && a.notes[std::size_t(ax)].off > std::max(x.off, y.on);
        // Both notes survive, apart in the source and overlapping after the conversion. Repeated
        // keys are excluded by step > 0.
        const bool overlapped = ax >= 0 && ay >= 0 && step > 0 && x.off <= y.on &&
                                a.notes[std::size_t(ax)].off > a.notes[std::size_t(ay)].on;
        const bool merged = keptLast || keptFirst || overlapped;
        // A tie restores a held note the file split: the same key within 10 ticks, restruck
        // softly (at most 0.7 of the first) or joined on a bar line.
        const bool tie = merged && step == 0 && gap >= 0 && gap <= long(T(10)) &&
                         (10 * int(y.velo) <= 7 * int(x.velo) || y.on % bar <= T(10));
        // Ties are counted apart from joins and escape the limits below. As an example, velocity
        // 100 followed by 70 on the same key qualifies (700 against 700), while 71 does so only at
        // a bar line.
        r.ties += tie;
        const bool joined = merged && !tie;
        if (joined) {
            ++r.joins;
            // Both sides of the quarter count: at 960 a quarter, remainders up to 20 and from 940
            // upwards are on the beat.
            if (y.on % ReportDivision <= T(10) || ReportDivision - y.on % ReportDivision <= T(10))
                r.faults.push_back(Text(At(y), ": joined on the beat, where it keeps its attack"));
            if (lastJoined) r.faults.push_back(Text(At(y), ": joined right after another join"));
        }
        // A tie or an unjoined pair resets this, so only joins on directly neighbouring pairs are
        // reported as consecutive.
        lastJoined = joined;
    }
    return r;
}

Violations bassRates(const ConvertedChannel& c)
{
    const BassJoins r = bassJoins(c);
    Violations v = r.faults;
    // Eight eligible pairs allow two joins.
    if (r.joins * 4 > r.eligible) v.push_back(Text(r.joins, " joins on ", r.eligible, " eligible pairs (at most a quarter)"));
    // This limit applies as well and is often the tighter one: a part of 33 notes allows no join
    // (100 against 99), one of 34 allows a single join.
    if (r.joins * 100 > 3 * r.notes) v.push_back(Text(r.joins, " joined notes of ", r.notes, " (at most 3 %)"));
    return v;
}

Violations drumGraces(const ConvertedChannel& c)
{
    Violations v;
    const ArticulationCounts r = articulationReport(c.before, c.after);
    // Eight bars allow two graces, and a part of fewer than four bars allows none.
    if (r.flams * 4 > r.bars) v.push_back(Text(r.flams, " graces in ", r.bars, " bars: more than one per four bars"));
    if (r.mostGracesInABar > 2) v.push_back(Text(r.mostGracesInABar, " graces in one bar"));
    if (r.gracesOffSnares > 0) v.push_back(Text(r.gracesOffSnares, " graces ahead of keys other than the snares"));
    return v;
}

Violations phraseAccents(const ConvertedChannel& c)
{
    Violations v;
    const ArticulationCounts r = articulationReport(c.before, c.after);
    if (r.mostAccentsInFourBars > 1) v.push_back(Text(r.mostAccentsInFourBars, " falls and doits in four bars"));
    if (r.mostAccentedEndsInARow > 2) v.push_back(Text(r.mostAccentedEndsInARow, " phrase ends in a row with a fall or doit"));
    // Stab figures (a note with rests of G on both sides, not the part's first): only before a
    // rest of a bar or more.
    const NoteMatch m = matchNotes(c.before, c.after);
    const auto& src = c.before.notes;
    const std::uint32_t g = c.G(), bar = 4 * ReportDivision;
    for (std::size_t i = 0; i < src.size(); ++i) {
        const int a = m.beforeToAfter[i];
        if (a < 0) continue;
        // Keeping the address is valid because LastTied returns an element of src, which outlives
        // the loop.
        const PartNote* last = &LastTied(src, src[i], c.after.notes[std::size_t(a)]);
        if (!lateBend(c.after, c.after.notes[std::size_t(a)], *last)) continue;
        // Zero in next stands for no later note. A real one cannot be 0, since it starts after
        // last.
        std::uint32_t prevEnd = 0, next = 0;
        bool first = true;
        for (std::size_t k = 0; k < src.size(); ++k) {
            // Onsets within a 24th of a quarter of the last note, 40 ticks at 960, belong to its
            // own chord and count neither as earlier nor as later notes.
            if (src[k].on + ReportDivision / 24 < last->on) prevEnd = std::max(prevEnd, src[k].off), first = false;
            if (src[k].on > last->on + ReportDivision / 24 && next == 0) next = src[k].on;
        }
        // Being a stab needs an earlier note and a rest of at least G since the latest end among
        // the earlier ones.
        const bool stab = !first && prevEnd + g <= last->on;
        // With no later note the accent ends the part and is accepted. Otherwise the next onset
        // must lie a whole bar or more beyond the source end.
        if (stab && next != 0 && next < last->off + bar)
            v.push_back(Text(At(c.after.notes[std::size_t(a)]), ": a stab's fall or doit without a bar's rest after it"));
    }
    return v;
}

Violations addedNotesNearLine(const ConvertedChannel& c, int maxPercent)
{
    Violations v;
    const NoteMatch m = matchNotes(c.before, c.after);
    const auto& src = c.before.notes;
    int added = 0;
    for (std::size_t i = 0; i < c.after.notes.size(); ++i) {
        if (m.afterToBefore[i] >= 0) continue;
        ++added;
        const PartNote& n = c.after.notes[i];
        // The source notes sounding around the added one: the last before it and the first after.
        const auto next = std::lower_bound(src.begin(), src.end(), n.on, [](const PartNote& s, std::uint32_t on) { return s.on < on; });
        bool near = false;
        // The end iterator stands for a missing neighbour, as ahead of the first source note or
        // after the last. Octaves of a neighbour are accepted: keys 48 and 60 differ by -12, whose
        // remainder is 0.
        for (auto it : {next, next == src.begin() ? src.end() : std::prev(next)})
            if (it != src.end() && (int(it->key) - int(n.key)) % 12 == 0) near = true;
        if (!near) v.push_back(Text(At(n), ": added on a key no neighbouring note of the line plays"));
    }
    // With 200 source notes and a limit of 3, six additions pass and seven fail. An empty source
    // allows none.
    if (added * 100 > maxPercent * int(src.size()))
        v.push_back(Text(added, " notes added to ", src.size(), ": more than ", maxPercent, " %"));
    return v;
}
