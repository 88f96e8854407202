#include "rules/RuleAnalysisLayer.h"
#include "rules/RuleFamilies.h"
#include "rules/RuleTemplateSteps.h"

namespace {

using ruleLayer::kDurPlanned;

// Stops the set unless lo <= v <= hi.
void requireRange(UnitWriter& w, const QByteArray& v, const QByteArray& lo, const QByteArray& hi)
{
    w.breakIfZero(more(w, v, w.val(operand(lo) + " - 1")));
    w.breakIfZero(more(w, w.val(operand(hi) + " + 1"), v));
}

// The head of the note's chord; stops the set unless the note is that head (a Line note).
QByteArray requireLine(UnitWriter& w)
{
    const QByteArray head = w.outEvnt();
    w.func("CArticSrchGetChordFirst( _thisEvnt, &" + head + ")");
    const QByteArray is = w.outVal();
    w.func("CArticSrchIsEvnt( " + head + ", &" + is + ")");
    w.breakIfZero(is);
    require(w, w.val(head + ".Key - _thisEvnt.Key"), 0);
    return head;
}

// The planned gate of event ev (its own before any set planned it).
QByteArray plannedGate(UnitWriter& w, const QByteArray& ev)
{
    const QByteArray planned = bitOf(w, ev, 9, kDurPlanned);
    const QByteArray gate = slotOf(w, ev, 1);
    const QByteArray out = w.outVal();
    w.func("CArticSrchSelSw( " + planned + ", " + ev + ".Dur, " + gate + ", &" + out + ")");
    return out;
}

} // namespace

// Bowed-string scripts: the section voices carry their own attack and vibrato, so the rows
// shape them with gates (legato, spiccato, stops), velocities (accents, tremolo) and the CC1 and
// CC11 envelopes of held notes. The variant names the bowing: "legato" slurs every touching
// pair and glides into some leaps between long notes, "active" and "pop" slur only long notes
// and play short ones off the string. Kino scripts swell over longer spans and glide slower.
namespace {

bool detached(const ScriptInfo& s) { return s.variant == "active" || s.variant == "pop"; }
bool kino(const ScriptInfo& s) { return s.name.startsWith("8_"); }

// Stops the set unless the note lasts at least lo and less than hi ticks (hi empty: no bound).
void requireDur(UnitWriter& w, const QByteArray& lo, const QByteArray& hi = {})
{
    w.breakIfZero(more(w, "_thisEvnt.Dur", w.val(operand(lo) + " - 1")));
    if (!hi.isEmpty()) w.breakIfZero(more(w, hi, "_thisEvnt.Dur"));
}

// Stops the set unless the note ends before the next Line note starts: a controller curve of a
// note that a later one overlaps (a pad under a melody) would interleave with that note's own.
void requireClear(UnitWriter& w) { w.breakIfZero(more(w, slotOf(w, "_thisEvnt", 4), "-1")); }

// Stops the set unless the note's key lies on the row's side of middle C (0 below, 1 from 60).
void requireSide(UnitWriter& w, int upper)
{
    if (upper) requireKeys(w, 60, 127);
    else requireKeys(w, 0, 59);
}

// Legato: a Line note touching the next one (a rest of at most G/4, G/2 for the legato
// bowing) is held ms(25) into it, by the signed step to it (k0 direction, k1-k2 semitones).
SetGroup legatoGroup(const ScriptInfo& info)
{
    SetGroup g;
    g.title = "legato slurs by step";
    g.emits = false;
    const struct {
        const char* name;
        int dir, lo, hi;
    } rows[] = {{"LegatoStepUp", 1, 1, 2}, {"LegatoLeapUp", 1, 3, 24}, {"LegatoStepDown", -1, 1, 2}, {"LegatoLeapDown", -1, 3, 48}};
    for (const auto& x : rows) {
        SetRow r{x.name, {x.dir, x.lo, x.hi}, {}};
        r.trigger.dur = detached(info) ? 960 : 480;
        r.trigger.gap = r.trigger.dur;
        r.trigger.step = x.dir * x.lo;
        r.trigger.key = 64;
        g.rows.push_back(r);
    }
    g.skeleton = [](UnitWriter& w, const ScriptInfo& s, const SetRow& r) {
        const QByteArray grp = safeGrp(w);
        // Active and pop bowings slur only notes of 2G and longer.
        if (detached(s)) requireDur(w, w.val(grp + " * 2"));
        const QByteArray gap = slotOf(w, "_thisEvnt", 4);
        requireRange(w, gap, "0", w.val(grp + (detached(s) ? " / 4" : " / 2")));
        const QByteArray step = w.val(num(r.k[0]) + " * " + slotOf(w, "_thisEvnt", 5));
        requireRange(w, step, num(r.k[1]), num(r.k[2]));
        w.breakIfZero(w.val("1 - " + bitOf(w, "_thisEvnt", 9, ruleLayer::kDurPlanned)));
        requireFree(w, "_thisEvnt", ruleLayer::kJoinedNext);
        requireLine(w);
        const QByteArray onset = slotOf(w, "_thisEvnt", 6);
        w.call("PutGate", {w.val(onset + " + " + w.call1("MsToTicks", {"25"}))});
        w.prob("1");
    };
    return g;
}

// Portamento (legato bowing): a single Line note touching the next single one a leap away
// (k0 direction, k1-k2 semitones, at most the range of 12), both held at least max(2G,
// ms(600)), one pair in three by the hash, is played as one bow stroke gliding into the second
// pitch over ms(140) before it (Kino: ms(200)), in whole steps of 10 ticks.
SetGroup portamentoGroup(const ScriptInfo& info)
{
    SetGroup g;
    if (info.variant != "legato") return g;
    g.title = "portamento into leaps";
    const struct {
        const char* name;
        int dir, lo, hi;
    } rows[] = {{"slideUpUp", 1, 5, 7}, {"slideUpUp", 1, 8, 12}, {"slideDnDn", -1, 5, 12}};
    for (const auto& x : rows) {
        SetRow r{x.name, {x.dir, x.lo, x.hi}, {}};
        r.trigger.dur = 1000;
        r.trigger.gap = 1010;
        r.trigger.nextDur = 1000;
        r.trigger.step = x.dir * x.hi;
        r.trigger.hashMod = 3;
        r.trigger.hash = 0;
        g.rows.push_back(r);
    }
    g.skeleton = [](UnitWriter& w, const ScriptInfo& s, const SetRow& r) {
        const QByteArray grp = safeGrp(w);
        const QByteArray step = w.val(num(r.k[0]) + " * " + slotOf(w, "_thisEvnt", 5));
        requireRange(w, step, num(r.k[1]), num(r.k[2]));
        requireRange(w, slotOf(w, "_thisEvnt", 4), "0", w.val(grp + " / 2"));
        const QByteArray least = w.outVal();
        w.func("CArticSrchSelType( 0, " + w.val(grp + " * 2") + ", " + w.call1("MsToTicks", {"600"}) + ", &" + least + ")");
        requireDur(w, least);
        require(w, w.call1("Hash", {"3"}), 0);
        requireChordSize(w, "_thisEvnt", 1);
        for (int bit : {ruleLayer::kJoinedPrev, ruleLayer::kJoinedNext, ruleLayer::kCurveStart, kDurPlanned})
            requireFree(w, "_thisEvnt", bit);
        requireLine(w);
        const QByteArray next = nextLineNote(w);
        requireChordSize(w, next, 1);
        w.breakIfZero(more(w, next + ".Dur", w.val(least + " - 1")));
        for (int bit : {ruleLayer::kJoinedPrev, ruleLayer::kCurveStart}) requireFree(w, next, bit);
        const QByteArray tens = w.outVal();
        w.func("CArticSrchInt( " + w.val(operand(w.call1("MsToTicks", {kino(s) ? "200" : "140"})) + " / 10") + ", &" + tens +
               ")");
        w.breakIfZero(more(w, tens, "1"));
        for (int bit : {ruleLayer::kJoinedNext, ruleLayer::kDeleted, ruleLayer::kCurveStart}) claim(w, "_thisEvnt", bit);
        for (int bit : {ruleLayer::kJoinedPrev, ruleLayer::kCurveStart}) claim(w, next, bit);
        w.prob("1");
        w.exp("CArticExpPitchGtrBend( 2{_thisEvnt, " + next + "}, 3, " + w.val("0 - (" + tens + " * 10)") + ", 0, 4, 4, 10)");
    };
    return g;
}

// Active and pop bowings: spiccato (a note at most half its onset interval, that interval at
// most G) keeps 60 % of its gate, with +5 on the bar line and the beats (k0 0: beat classes
// 0-1, 1: 2-3); a detached note of at most G touching the next one leaves ms(10) before it.
SetGroup staccatoGroup(const ScriptInfo& info)
{
    SetGroup g;
    if (!detached(info)) return g;
    g.title = "spiccato and detache";
    g.emits = false;
    SetRow on{"SpiccatoOnBeat", {0, 5}, {}}, off{"SpiccatoOffBeat", {1, 0}, {}}, det{"Detache", {2, 0}, {}};
    on.trigger.dur = off.trigger.dur = 200;
    on.trigger.gap = off.trigger.gap = 480;
    on.trigger.beat = 1;
    off.trigger.beat = 2;
    det.trigger.dur = 240;
    det.trigger.gap = 240;
    g.rows = {on, off, det};
    g.skeleton = [](UnitWriter& w, const ScriptInfo&, const SetRow& r) {
        const QByteArray grp = safeGrp(w);
        requireDur(w, "1", w.val(grp + " + 1"));
        const QByteArray onset = slotOf(w, "_thisEvnt", 6);
        const QByteArray gate = w.call1("PlanGate", {});
        if (r.k[0] == 2) {
            // Detache: touching, or nearly.
            const QByteArray gap = w.call1("MsToTicks", {"10"});
            w.breakIfZero(more(w, gap, slotOf(w, "_thisEvnt", 4)));
            requireLine(w);
            const QByteArray kept = w.val(onset + " - " + gap);
            w.breakIfZero(more(w, gate, kept));
            w.call("PutGate", {kept});
            w.prob("1");
            return;
        }
        w.breakIfZero(more(w, w.val(grp + " + 1"), onset));
        w.breakIfZero(more(w, w.val(onset + " + 1"), w.val("_thisEvnt.Dur * 2")));
        const QByteArray beat = w.call1("BeatClass", {});
        if (r.k[0] == 0) w.breakIfZero(more(w, "2", beat));
        else w.breakIfZero(more(w, beat, "1"));
        requireLine(w);
        const QByteArray kept = w.outVal();
        w.func("CArticSrchInt( " + w.val(gate + " * 6 / 10") + ", &" + kept + ")");
        w.call("PutGate", {kept});
        if (r.k[1] != 0) w.call("PutVelo", {w.val(w.call1("PlanVelo", {}) + " + " + num(r.k[1]))});
        w.prob("1");
    };
    return g;
}

// Active and pop bowings: a loud short chord of three or four notes (k0) is played as a stop,
// the low notes first: the lowest (two lowest of four) sound ms(35) + ms(60) from the chord's
// start, the middle note of three keeps its time, the high notes enter ms(35) late and keep
// their ends, at least ms(60) long.
SetGroup stopGroup(const ScriptInfo& info)
{
    SetGroup g;
    if (!detached(info)) return g;
    g.title = "triple and quadruple stops";
    g.emits = false;
    for (int size : {3, 4}) {
        SetRow r{size == 3 ? "TripleStop" : "QuadrupleStop", {size, 95}, {}};
        r.trigger.velo = 105;
        r.trigger.dur = 400;
        g.rows.push_back(r);
    }
    g.skeleton = [](UnitWriter& w, const ScriptInfo&, const SetRow& r) {
        requireVelo(w, r.k[1], 127);
        const QByteArray size = w.outVal();
        w.func("CArticSrchRem( " + slotOf(w, "_thisEvnt", 7) + ", 16, &" + size + ")");
        require(w, size, r.k[0]);
        const QByteArray grp = safeGrp(w);
        const QByteArray head = w.outEvnt();
        w.func("CArticSrchGetChordFirst( _thisEvnt, &" + head + ")");
        const QByteArray is = w.outVal();
        w.func("CArticSrchIsEvnt( " + head + ", &" + is + ")");
        w.breakIfZero(is);
        w.breakIfZero(more(w, w.val(grp + " * 2 + 1"), w.val(head + ".Dur")));
        // The note's place in its chord from the bottom: members above it (rank) counted down.
        const QByteArray high = w.outVal(), rank = w.outVal();
        w.func("CArticSrchInt( " + w.val(slotOf(w, "_thisEvnt", 7) + " / 16") + ", &" + high + ")");
        w.func("CArticSrchRem( " + high + ", 16, &" + rank + ")");
        const QByteArray fromBottom = w.val(num(r.k[0] - 1) + " - " + rank);
        const QByteArray lead = w.call1("MsToTicks", {"35"});
        const QByteArray hold = w.call1("MsToTicks", {"60"});
        const QByteArray start = w.val(head + ".Time");
        const QByteArray end = w.val("_thisEvnt.Time + _thisEvnt.Dur");
        // Early notes: the lowest of three, the two lowest of four.
        const QByteArray early = more(w, num(r.k[0] == 3 ? 1 : 2), fromBottom);
        const QByteArray late = more(w, fromBottom, "1");
        const QByteArray lateStart = w.val(start + " + " + lead);
        const QByteArray shortGate = w.val(lead + " + " + hold);
        const QByteArray lateGate = w.outVal();
        w.func("CArticSrchSelType( 0, " + w.val(end + " - " + lateStart) + ", " + hold + ", &" + lateGate + ")");
        const QByteArray keptGate = w.val(end + " - " + start);
        // Gate: early short, late from its new start, the middle note from the chord's start.
        const QByteArray gate1 = w.outVal(), gate = w.outVal();
        w.func("CArticSrchSelSw( " + early + ", " + keptGate + ", " + shortGate + ", &" + gate1 + ")");
        w.func("CArticSrchSelSw( " + late + ", " + gate1 + ", " + lateGate + ", &" + gate + ")");
        const QByteArray at = w.outVal();
        w.func("CArticSrchSelSw( " + late + ", " + start + ", " + lateStart + ", &" + at + ")");
        w.call("PutGate", {gate});
        w.func("CArticSrchPutNoteInfo( _thisEvnt, 0, " + at + ")");
        w.func("CArticSrchPutNoteInfoBit( _thisEvnt, 9, " + num(ruleLayer::kTimePlanned) + ", 1)");
        w.prob("1");
    };
    return g;
}

// Metric accents of Line notes by beat class (k0), scaled by the variant's accent strength.
SetGroup accentGroup(const ScriptInfo& info)
{
    SetGroup g;
    g.title = "bow accents by beat class";
    g.emits = false;
    static const int kDelta[4] = {4, 2, -1, -2};
    static const char* kName[4] = {"BowAccentBar", "BowAccentBeat", "BowOffBeat", "BowSixteenth"};
    for (int beat = 0; beat < 4; ++beat) {
        int delta = kDelta[beat] * info.accentPct / 100;
        if (delta == 0) delta = kDelta[beat] > 0 ? 1 : -1;
        SetRow r{kName[beat], {beat, delta}, {}};
        r.trigger.beat = beat;
        g.rows.push_back(r);
    }
    g.skeleton = [](UnitWriter& w, const ScriptInfo&, const SetRow& r) {
        require(w, w.call1("BeatClass", {}), r.k[0]);
        requireLine(w);
        w.call("PutVelo", {w.val(minusConst(w.call1("PlanVelo", {}), -r.k[1]))});
        w.prob("1");
    };
    return g;
}

// Measured tremolo: a Line note repeated at most G/2 later, within a run of at least six
// repeats, alternates -4 and +2 by its cell of the repeat grid (k0 the cell's parity).
SetGroup tremoloGroup(const ScriptInfo&)
{
    SetGroup g;
    g.title = "measured tremolo";
    g.emits = false;
    for (int odd : {0, 1}) {
        SetRow r{odd ? "TremoloUp" : "TremoloDown", {odd, odd ? 2 : -4}, {}};
        r.trigger.dur = 110;
        r.trigger.gap = 120;
        r.trigger.pre = 120;
        g.rows.push_back(r);
    }
    g.skeleton = [](UnitWriter& w, const ScriptInfo&, const SetRow& r) {
        const QByteArray grp = safeGrp(w);
        require(w, slotOf(w, "_thisEvnt", 5), 0);
        const QByteArray onset = slotOf(w, "_thisEvnt", 6);
        w.breakIfZero(more(w, w.val(grp + " / 2 + 1"), onset));
        requireLine(w);
        // Six repeats: the notes of the key within five onsets either side.
        const QByteArray from = w.outVal();
        w.func("CArticSrchSelType( 0, " + w.val("_thisEvnt.Time - (" + onset + " * 5)") + ", 0, &" + from + ")");
        const QByteArray count = w.outVal(), atLeast = w.outVal(), same = w.outVal();
        w.func("CArticSrchClrAllArrayEvnt()");
        w.func("CArticSrchPutArrayEvntArea( " + from + ", " + w.val("_thisEvnt.Time + (" + onset + " * 5)") + ", &" + count +
               ")");
        w.func("CArticSrchRmvArrayEvntType( 8, _thisEvnt.Key, &" + atLeast + ")");
        w.func("CArticSrchRmvArrayEvntType( 9, _thisEvnt.Key, &" + same + ")");
        w.breakIfZero(more(w, same, "5"));
        const QByteArray cell = w.outVal(), parity = w.outVal();
        w.func("CArticSrchInt( " + w.val("_thisEvnt.Time / " + onset) + ", &" + cell + ")");
        w.func("CArticSrchRem( " + cell + ", 2, &" + parity + ")");
        require(w, parity, r.k[0]);
        w.call("PutVelo", {w.val(minusConst(w.call1("PlanVelo", {}), -r.k[1]))});
        w.prob("1");
    };
    return g;
}

// Delayed vibrato on held Line notes: CC1 replaced by a rise from 0 to the row's depth from
// ms(300) to the note's end, where the old value comes back (at the end rather than at the next
// note: a next note close behind, or none, would leave the rise standing); by length (k0 1: from 4G, 0:
// from max(2G, ms(700)) up to 4G) and side of middle C (k1).
SetGroup vibratoGroup(const ScriptInfo&)
{
    SetGroup g;
    g.title = "CC1 vibrato by length and register";
    for (int longer : {0, 1})
        for (int upper : {0, 1}) {
            SetRow r{QByteArray("VibCc1") + (longer ? "Long" : "Mid") + (upper ? "Hi" : "Lo"),
                     {longer, upper, longer ? 70 : 55}, {}};
            r.trigger.dur = longer ? 2400 : 1200;
            r.trigger.gap = r.trigger.dur + 480;
            r.trigger.key = upper ? 72 : 48;
            g.rows.push_back(r);
        }
    g.skeleton = [](UnitWriter& w, const ScriptInfo&, const SetRow& r) {
        const QByteArray grp = safeGrp(w);
        const QByteArray four = w.val(grp + " * 4");
        if (r.k[0]) {
            requireDur(w, four);
        } else {
            const QByteArray least = w.outVal();
            w.func("CArticSrchSelType( 0, " + w.val(grp + " * 2") + ", " + w.call1("MsToTicks", {"700"}) + ", &" + least +
                   ")");
            requireDur(w, least, four);
        }
        requireSide(w, r.k[1]);
        requireClear(w);
        requireLine(w);
        const QByteArray delay = w.call1("MsToTicks", {"300"});
        w.prob("1");
        w.exp("CArticExpStresContCcNoteCrv( 1{_thisEvnt}, 3, 1, " + delay + ", _thisEvnt.Dur, 0, " + num(r.k[2]) +
              ", 6, 20)");
    };
    return g;
}

// Swells into held Line notes, added to the CC11 in force and restored at each curve's end, so
// they work from the controller's default (127) as from any level: notes from 4G crescendo over
// their first half (Kino: three quarters) and fall back over the rest; notes from 2G up to 4G
// only crescendo. By length (k0) and side of middle C (k1: depth k2).
SetGroup swellGroup(const ScriptInfo&)
{
    SetGroup g;
    g.title = "CC11 swells by length and register";
    for (int longer : {1, 0})
        for (int upper : {0, 1}) {
            SetRow r{QByteArray("Swell") + (longer ? "Long" : "Mid") + (upper ? "Hi" : "Lo"), {longer, upper, upper ? -25 : -20},
                     {}};
            r.trigger.dur = longer ? 2400 : 1200;
            r.trigger.gap = r.trigger.dur + 480;
            r.trigger.key = upper ? 72 : 48;
            g.rows.push_back(r);
        }
    g.skeleton = [](UnitWriter& w, const ScriptInfo& s, const SetRow& r) {
        const QByteArray grp = safeGrp(w);
        const QByteArray four = w.val(grp + " * 4");
        if (r.k[0]) requireDur(w, four);
        else requireDur(w, w.val(grp + " * 2"), four);
        requireSide(w, r.k[1]);
        requireClear(w);
        requireLine(w);
        const QByteArray rise = w.outVal();
        const int pct = kino(s) ? 75 : 50;
        w.func("CArticSrchInt( " + w.val("_thisEvnt.Dur * " + num(pct) + " / 100") + ", &" + rise + ")");
        w.prob("1");
        w.exp("CArticExpStresContCcNoteCrv( 1{_thisEvnt}, 2, 11, 0, " + rise + ", " + num(r.k[2]) + ", 0, 4, 20)");
        if (r.k[0]) {
            const QByteArray from = w.val(rise + " + 20");
            w.exp("CArticExpStresContCcNoteCrv( 1{_thisEvnt}, 2, 11, " + from + ", _thisEvnt.Dur, 0, -15, -4, 20)");
        }
    };
    return g;
}

// Phrase-end release: a Line note ending a phrase, held more than G/2 but shorter than 4G (a
// longer one already falls back with its swell), lets CC11 fall by 20 over its last ms(250)
// (never before its middle); the level in force comes back at its end.
SetGroup releaseGroup(const ScriptInfo&)
{
    SetGroup g;
    g.title = "phrase-end release";
    SetRow r{"PhraseRelease", {-20}, {}};
    r.trigger.dur = 720;
    r.trigger.gap = 720 + 960;
    g.rows.push_back(r);
    g.skeleton = [](UnitWriter& w, const ScriptInfo&, const SetRow& row) {
        const QByteArray grp = safeGrp(w);
        requireDur(w, w.val(grp + " / 2 + 1"), w.val(grp + " * 4"));
        w.breakIfZero(bitOf(w, "_thisEvnt", 7, ruleLayer::kPhraseEnd));
        requireClear(w);
        requireLine(w);
        const QByteArray tail = w.call1("MsToTicks", {"250"});
        const QByteArray from = w.outVal();
        w.func("CArticSrchSelType( 0, " + w.val("_thisEvnt.Dur - " + tail) + ", " + w.val("_thisEvnt.Dur / 2 + 20") + ", &" +
               from + ")");
        const QByteArray at = w.outVal();
        w.func("CArticSrchInt( " + from + ", &" + at + ")");
        w.breakIfZero(more(w, w.val("_thisEvnt.Dur - 40"), at));
        w.prob("1");
        w.exp("CArticExpStresContCcNoteCrv( 1{_thisEvnt}, 2, 11, " + at + ", _thisEvnt.Dur, 0, " + num(row.k[0]) + ", 4, 20)");
    };
    return g;
}

} // namespace

ScriptTemplate stringRows(const ScriptInfo& info)
{
    ScriptTemplate t;
    // Gates and times first (stops, legato, spiccato), then what reads them (release
    // alignment), velocities, and the controller envelopes and the tempo last.
    t.add(stopGroup(info));
    t.add(portamentoGroup(info));
    t.add(legatoGroup(info));
    t.add(staccatoGroup(info));
    t.add(releaseAlignGroup(info));
    t.add(accentGroup(info));
    t.add(tremoloGroup(info));
    t.add(vibratoGroup(info));
    t.add(swellGroup(info));
    t.add(releaseGroup(info));
    t.add(fermataGroup(info));
    return t;
}

// Chord members that end within G/8 of the chord's latest end (its members' own ends, or the
// head's planned end where a decision lengthened or shortened the head) are held to that end.
SetGroup releaseAlignGroup(const ScriptInfo& info)
{
    SetGroup g;
    // Bowed strings, choir and pop vocal: the sustained voices whose chords are held.
    const bool serves = (info.voiceType == 13 || info.voiceType == 14 || info.voiceType == 18) && !info.compact;
    if (!serves) return g;
    g.title = "chord release alignment";
    g.emits = false;
    SetRow r{"ReleaseAlign", {8}, {}};
    r.trigger.dur = 440;  // a member ending 40 ticks before the head of its chord
    g.rows.push_back(r);
    g.skeleton = [](UnitWriter& w, const ScriptInfo&, const SetRow& row) {
        // Chord size from the context slot (low four bits).
        const QByteArray size = w.outVal();
        w.func("CArticSrchRem( " + slotOf(w, "_thisEvnt", 7) + ", 16, &" + size + ")");
        w.breakIfZero(more(w, size, "1"));
        const QByteArray head = w.outEvnt();
        w.func("CArticSrchGetChordFirst( _thisEvnt, &" + head + ")");
        const QByteArray is = w.outVal();
        w.func("CArticSrchIsEvnt( " + head + ", &" + is + ")");
        w.breakIfZero(is);
        // The latest own end among the members.
        const QByteArray chord = w.outAry(), count = w.outVal();
        w.func("CArticSrchGetChord( _thisEvnt, &" + chord + ", &" + count + ")");
        w.func("CArticSrchClrAllArrayEvnt()");
        const QByteArray put = w.outVal(), sorted = w.outVal();
        w.func("CArticSrchPutArrayEvntAry( " + chord + ", &" + put + ")");
        w.func("CArticSrchSortArrayEvntType( 9, &" + sorted + ")");
        const QByteArray last = w.outEvnt();
        w.func("CArticSrchGetArrayEvnt( 0, &" + last + ")");
        const QByteArray isLast = w.outVal();
        w.func("CArticSrchIsEvnt( " + last + ", &" + isLast + ")");
        w.breakIfZero(isLast);
        const QByteArray lastEnd = w.val(last + ".Time + " + last + ".Dur");
        const QByteArray headEnd = w.val(head + ".Time + " + plannedGate(w, head));
        const QByteArray target = w.outVal();
        w.func("CArticSrchSelType( 0, " + headEnd + ", " + lastEnd + ", &" + target + ")");
        const QByteArray gate = w.call1("PlanGate", {});
        const QByteArray diff = w.val(target + " - _thisEvnt.Time - " + gate);
        const QByteArray g8 = w.val(safeGrp(w) + " / " + num(row.k[0]));
        requireRange(w, diff, "1", g8);
        w.call("PutGate", {w.val(target + " - _thisEvnt.Time")});
        w.prob("1");
    };
    return g;
}

// A fermata over the last chord of a part (held at least two beats): the tempo slows to 85 % for
// the chord's length. The tempo is the song's: channels convert one after another, so a channel
// whose part ends where an earlier one already left a tempo event (within the last two bars, or
// anywhere after them) adds none, and one fermata is never stretched twice.
SetGroup fermataGroup(const ScriptInfo& info)
{
    SetGroup g;
    if (info.compact || (info.voiceType != 13 && info.voiceType != 14)) return g;
    g.title = "fermata on the last chord";
    SetRow r{"Fermata", {85, 2}, {}};
    r.trigger.dur = 960;
    r.trigger.gap = 99999;
    // It fires only on a part's last chord, which no phrase of a single row's trigger is: like
    // the commits, it may stay silent on such fixtures (the style songs end on one).
    r.needsPlan = true;
    g.rows.push_back(r);
    g.skeleton = [](UnitWriter& w, const ScriptInfo&, const SetRow& row) {
        // The last Line note: no next one.
        require(w, slotOf(w, "_thisEvnt", 4), ruleLayer::kNone);
        requireLine(w);
        // Two beats of the meter in force (a quarter beat where none is known).
        const QByteArray meter = w.outVal(), pow = w.outVal(), den = w.outVal();
        w.func("CArticSrchMstrMeter( _thisEvnt.Time, &" + meter + ", &" + pow + ")");
        w.func("CArticSrchPow( 2, " + pow + ", &" + den + ")");
        const QByteArray known = more(w, meter, "0");
        const QByteArray beat = w.outVal();
        w.func("CArticSrchSelSw( " + known + ", 480, " + w.val("1920 / " + den) + ", &" + beat + ")");
        w.breakIfZero(more(w, "_thisEvnt.Dur", w.val(beat + " * " + num(row.k[1]) + " - 1")));
        const QByteArray bar = w.outVal();
        w.func("CArticSrchSelSw( " + known + ", 1920, " + w.val(beat + " * " + meter) + ", &" + bar + ")");
        // The last tempo event of the song, wherever it lies after this chord: none may start
        // later than two bars before it (the song's opening tempo at tick 0 excepted).
        const QByteArray bpm = w.outVal(), since = w.outVal();
        w.func("CArticSrchMstrTempo2( " + w.val("_thisEvnt.Time + _thisEvnt.Dur + (" + bar + " * 64)") + ", &" + bpm +
               ", &" + since + ")");
        const QByteArray opening = w.outVal();
        w.func("CArticSrchValLess( " + since + ", 1, &" + opening + ")");
        const QByteArray early = more(w, w.val("_thisEvnt.Time - (" + bar + " * 2)"), w.val(since + " - 1"));
        const QByteArray clear = w.outVal();
        w.func("CArticSrchSelType( 0, " + opening + ", " + early + ", &" + clear + ")");
        w.breakIfZero(clear);
        w.prob("1");
        w.exp("CArticExpTempoFermata( 1, 1{_thisEvnt}, " + num(row.k[0]) + ", 0)", {}, false, true);
    };
    return g;
}
