#include "rules/RuleFamilies.h"
#include "rules/RuleAnalysisLayer.h"
#include "rules/RuleTemplateSteps.h"

#include <algorithm>
#include <tuple>
#include <vector>

// Brass section (voice type 15), trumpet (16) and tenor sax (17): falls, doits, scoops, the
// unsteady brass attack and sforzando-piano, marcato, trumpet grace flips, lip slurs and bebop
// ghosting, the sax's eighth-line phrasing and subtone, breaths. Every duration and velocity
// change is a plan for the commits; pitch and controller curves sit on Line notes only, since
// they move the whole channel. The phrase-file vibrato decides first; scoops and falls leave
// its notes alone.

using namespace ruleLayer;

namespace {

// Curve spacing of every horn pitch and controller curve, in ticks.
constexpr int kDevide = 10;

// Stops the set when the note's claim bit of slot 9 is set.
void requireUnclaimed(UnitWriter& w, int bit) { requireFree(w, "_thisEvnt", bit); }

void claim(UnitWriter& w, int bit) { claim(w, "_thisEvnt", bit); }

// The head of the note's chord; stops the set unless the note is that head (a Line note).
QByteArray requireLine(UnitWriter& w)
{
    const QByteArray head = w.outEvnt();
    w.func("CArticSrchGetChordFirst( _thisEvnt, &" + head + ")");
    const QByteArray same = w.outVal();
    w.func("CArticSrchIsSameEvnt( " + head + ", _thisEvnt, &" + same + ")");
    w.breakIfZero(same);
    return head;
}

// Stops unless lo < v <= hi (hi < 0: no upper bound).
void requireBetween(UnitWriter& w, const QByteArray& v, const QByteArray& lo, const QByteArray& hi)
{
    w.breakIfZero(more(w, v, lo));
    if (!hi.isEmpty()) w.breakIfZero(more(w, w.val(operand(hi) + " + 1"), v));
}

// The beat class from the context slot (0 bar line ... 3 finer).
QByteArray beatClass(UnitWriter& w) { return w.call1("BeatClass", {}); }

// ms milliseconds in ticks.
QByteArray ms(UnitWriter& w, int x) { return w.call1("MsToTicks", {num(x)}); }

// ms milliseconds in whole curve steps, so that a curve's last point is a full step after the one
// before it.
QByteArray msSteps(UnitWriter& w, int x)
{
    const QByteArray steps = w.outVal();
    w.func("CArticSrchInt( " + w.val(ms(w, x) + " / " + num(kDevide)) + ", &" + steps + ")");
    return w.val(steps + " * " + num(kDevide));
}

bool hot(const ScriptInfo& s) { return s.variant == "hot"; }

// cents as raw pitch-bend units at the script's range, rounded half away from zero. The curves
// are drawn in stage 1 before "init_cc" (the last set) has set the range, so cents would be
// converted at the default range of 2 and sound six times too deep at 12.
int pbUnits(int cents, int range)
{
    const long long scaled = 8192LL * cents * 2;
    const long long div = 100LL * range * 2;
    return int(scaled >= 0 ? (scaled + div / 2) / div : -((-scaled + div / 2) / div));
}

} // namespace

// ---- Scoops (brass, trumpet, sax, choir and pop vocal) ------------------------------------------
//
// A bend up into the note from below: Type 4 (raw units at the script's range, added, ending at the
// given time). Rows: k0 trigger (0 phrase start, 1 leap up onto the note, 2 the start of
// a fast run), k1-k2 key range, k3 lowest velocity, k4 smallest leap, k5 depth in cents, k6 length
// in ms, k7 curve, k8 shortest note in G/4.
SetGroup scoopGroup(const ScriptInfo& info)
{
    SetGroup g;
    g.title = "scoops into notes";
    const int type = info.voiceType;
    const bool pop = info.displayName.contains("PopHorns");
    struct Band {
        const char* reg;
        int lo, hi;
    };
    const Band mid{"Mid", 0, 71}, high{"Hi", 72, 127};
    auto add = [&](const char* name, int trigger, const Band& b, int velo, int leap, int depth, int len, int curve,
                   int shortest) {
        SetRow r{name, {trigger, b.lo, b.hi, velo, leap, depth, len, curve, shortest}, {}};
        r.trigger.key = b.lo >= 72 ? 74 : 62;
        r.trigger.velo = std::max(velo, 100);
        r.trigger.dur = 480;
        if (trigger == 0) r.trigger.pre = 1440;
        if (trigger == 1) {
            r.trigger.pre = 480;  // after a short key 60
            r.trigger.key = 60 + leap + 2;
        }
        if (trigger == 2) {
            r.trigger.pre = 1440;
            r.trigger.gap = 120;
        }
        g.rows.push_back(r);
    };
    const Band any{"", 0, 127};
    if ((type == 15 && pop) || type == 16) {
        const int velo = type == 15 ? 100 : 90;  // solo threshold for the trumpet
        add("StartSlide", 0, any, velo, 0, -150, 70, -4, 0);
        add("StartSlide", 1, any, velo, 5, -150, 70, -4, 0);
    } else if (type == 17) {
        // Smooth: every phrase start; Hot: from velocity 90. Both: a leap up of 4 onto a note of G.
        const int velo = hot(info) ? 90 : 1;
        if (hot(info)) add("StartSlide", 0, any, velo, 0, -120, 60, -4, 0);
        else
            for (const Band& b : {mid, high}) add("StartSlide", 0, b, velo, 0, -120, 60, -4, 0);
        add("StartSlide", 1, any, velo, 4, -120, 60, -4, 4);
    }
    g.skeleton = [](UnitWriter& w, const ScriptInfo& s, const SetRow& r) {
        const auto& k = r.k;
        if (k[3] > 1) requireVelo(w, k[3], 127);
        requireKeys(w, k[1], k[2]);
        requireLine(w);
        requireUnclaimed(w, kCurveStart);
        requireUnclaimed(w, kVibrato);
        if (k[8] > 0) w.breakIfZero(more(w, w.val("_thisEvnt.Dur + 1"), w.val(operand(safeGrp(w)) + " * " + num(k[8]) + " / 4")));
        const QByteArray start = bitOf(w, "_thisEvnt", 7, kPhraseStart);
        if (k[0] == 0) {
            w.breakIfZero(start);
        } else if (k[0] == 1) {
            // A leap up from the previous Line note: its step to this one.
            w.breakIfZero(w.val("1 - " + start));
            const QByteArray pre = w.evnt("_thisEvnt.Pre");
            const QByteArray isPre = w.outVal();
            w.func("CArticSrchIsEvnt( " + pre + ", &" + isPre + ")");
            w.breakIfZero(isPre);
            const QByteArray head = w.outEvnt();
            w.func("CArticSrchGetChordFirst( " + pre + ", &" + head + ")");
            const QByteArray isHead = w.outVal();
            w.func("CArticSrchIsEvnt( " + head + ", &" + isHead + ")");
            w.breakIfZero(isHead);
            w.breakIfZero(more(w, slotOf(w, head, 5), num(k[4] - 1)));
        } else {
            // A phrase starting with a fast run: the next Line note within G/2.
            w.breakIfZero(start);
            w.breakIfZero(more(w, w.val(operand(safeGrp(w)) + " / 2 + 1"), slotOf(w, "_thisEvnt", 6)));
        }
        const QByteArray len = msSteps(w, k[6]);
        w.breakIfZero(more(w, len, num(kDevide)));
        claim(w, kCurveStart);
        w.prob("1");
        w.exp("CArticExpPitchCrv2( 1{_thisEvnt}, 4, 0, " + len + ", " + num(pbUnits(k[5], s.pbRange)) + ", 0, " +
              num(k[7]) + ", " + num(kDevide) + ")");
    };
    return g;
}

namespace {

// ---- Falls and doits ----------------------------------------------------------------------------
//
// A loud Line note ending a phrase (a rest of at least G after it; the last note of its figure,
// whatever its beat): the pitch falls (or rises, a doit) over [Dur - ms(60), Dur + ms(200)], CC11
// dies away over the same window and the note sounds on to its end. Rows: k0 rise in cents
// (negative: a fall), k1-k2 duration band in G/4 (lo < Dur <= hi), k3 lowest velocity, k4 doit
// draw (fires when the hash mod 3 is 0; 0 none). Doit rows come first; fall rows skip the notes
// they took.
SetGroup fallGroup(const ScriptInfo& info)
{
    SetGroup g;
    g.title = "falls and doits before rests, by length band";
    const int type = info.voiceType;
    // Length bands: 0 up to G/2, 1 from there up to 2G. The sax has no short note ending a
    // phrase: its short band stays a reserve.
    std::vector<int> doits, falls;
    if ((type == 15 && hot(info)) || type == 16) doits = {0, 1};
    if (type == 15 || type == 16) falls = {0, 1};
    if (type == 17 && hot(info)) doits = falls = {1};
    const int velo = type == 15 ? 90 : 80;  // solo thresholds for trumpet and sax
    auto add = [&](const char* name, int rise, int band, int draw) {
        // Bounds in G/4.
        SetRow r{QByteArray(name), {rise, band == 0 ? 0 : 2, band == 0 ? 2 : 8, velo, draw}, {}};
        r.trigger.velo = 110;
        r.trigger.dur = band == 0 ? 200 : 720;  // for a grouping time of 480
        r.trigger.gap = r.trigger.dur + 960;
        r.trigger.beat = 2;
        if (draw) {
            r.trigger.hashMod = 3;
            r.trigger.hash = 0;
        }
        g.rows.push_back(r);
    };
    for (int band : doits) add("slideSameRest", 500, band, 1);
    for (int band : falls) add("slideDown", -700, band, 0);
    g.skeleton = [](UnitWriter& w, const ScriptInfo& s, const SetRow& r) {
        const auto& k = r.k;
        requireVelo(w, k[3], 127);
        const QByteArray grp = safeGrp(w);
        requireBetween(w, "_thisEvnt.Dur", w.val(operand(grp) + " * " + num(k[1]) + " / 4"),
                       w.val(operand(grp) + " * " + num(k[2]) + " / 4"));
        // A rest of at least G follows, long enough for the whole window.
        const QByteArray gap = slotOf(w, "_thisEvnt", 4);
        w.breakIfZero(more(w, w.val(gap + " + 1"), grp));
        requireLine(w);
        requireUnclaimed(w, kCurveEnd);
        // A held note the vibrato colours keeps its pitch to the end.
        requireUnclaimed(w, kVibrato);
        if (k[4]) require(w, w.call1("Hash", {"3"}), 0);
        const QByteArray lead = ms(w, 60);
        w.breakIfZero(more(w, "_thisEvnt.Dur", w.val(lead + " + " + num(kDevide))));
        // The curve starts inside the note, after a scoop at its start.
        const QByteArray scooped = bitOf(w, "_thisEvnt", 9, kCurveStart);
        const QByteArray floor = w.val(scooped + " * (" + msSteps(w, 70) + " + " + num(kDevide) + ")");
        const QByteArray from = w.outVal();
        w.func("CArticSrchLim( " + w.val("_thisEvnt.Dur - " + lead) + ", " + floor + ", _thisEvnt.Dur, &" + from + ")");
        // The last curve point sits a step before the end: a window that would leave it 1-4 ticks
        // after the point before is cut back to the step grid.
        const QByteArray plain = ms(w, 200);
        const QByteArray over = w.outVal();
        w.func("CArticSrchRem( " + w.val("_thisEvnt.Dur + " + plain + " - " + from) + ", " + num(kDevide) + ", &" +
               over + ")");
        const QByteArray close = w.outVal();
        w.func("CArticSrchValCmp( " + over + ", 2, 2, &" + close + ")");
        const QByteArray tail = w.val(plain + " - (" + over + " * " + close + ")");
        w.breakIfZero(more(w, gap, w.val(tail + " + " + num(kDevide))));
        const QByteArray to = w.val("_thisEvnt.Dur + " + tail);
        w.breakIfZero(more(w, w.val(to + " - " + num(2 * kDevide)), from));
        w.call("PutGate", {w.val(w.call1("PlanGate", {}) + " + " + tail)});
        claim(w, kCurveEnd);
        w.prob("1");
        w.exp("CArticExpPitchCrv2( 1{_thisEvnt}, 4, " + from + ", " + to + ", 0, " + num(pbUnits(k[0], s.pbRange)) +
              ", 8, " + num(kDevide) + ")");
        w.exp("CArticExpStresContCcNoteCrv( 1{_thisEvnt}, 2, 11, " + from + ", " + to + ", 0, -40, 4, " +
              num(kDevide) + ")");
    };
    return g;
}

// Chord members of a fall or doit sound on with their head. k0: 1 (one row).
SetGroup fallChordGroup()
{
    SetGroup g;
    g.title = "chord members ending with their head's fall";
    SetRow r{"FallChord", {1}, {}};
    r.trigger.velo = 110;
    r.trigger.dur = 200;
    r.trigger.gap = 1160;
    r.trigger.beat = 2;
    g.rows.push_back(r);
    g.emits = false;
    g.skeleton = [](UnitWriter& w, const ScriptInfo&, const SetRow&) {
        const QByteArray head = w.outEvnt();
        w.func("CArticSrchGetChordFirst( _thisEvnt, &" + head + ")");
        const QByteArray same = w.outVal();
        w.func("CArticSrchIsSameEvnt( " + head + ", _thisEvnt, &" + same + ")");
        w.breakIfZero(w.val("1 - " + same));
        const QByteArray isHead = w.outVal();
        w.func("CArticSrchIsEvnt( " + head + ", &" + isHead + ")");
        w.breakIfZero(isHead);
        w.breakIfZero(bitOf(w, head, 9, kCurveEnd));
        requireUnclaimed(w, kDurPlanned);
        const QByteArray end = w.val(slotOf(w, head, 1) + " + " + head + ".Time - _thisEvnt.Time");
        w.call("PutGate", {end});
        w.prob("1");
    };
    return g;
}

// The vibrato claims the top note of a chord, while pitch curves sit on its head and bend the
// whole chord: the head of a chord whose member the vibrato colours takes the claim too, so that
// scoops and falls pass the chord by. k0: 1 (one row).
SetGroup vibratoChordGroup()
{
    SetGroup g;
    g.title = "vibrato claims of chords";
    SetRow r{"VibChord", {1}, {}};
    r.needsPlan = true;  // only after the vibrato
    g.rows.push_back(r);
    g.emits = false;
    g.skeleton = [](UnitWriter& w, const ScriptInfo&, const SetRow&) {
        w.breakIfZero(bitOf(w, "_thisEvnt", 9, kVibrato));
        const QByteArray head = w.outEvnt();
        w.func("CArticSrchGetChordFirst( _thisEvnt, &" + head + ")");
        const QByteArray is = w.outVal();
        w.func("CArticSrchIsEvnt( " + head + ", &" + is + ")");
        w.breakIfZero(is);
        requireFree(w, head, kVibrato);
        ::claim(w, head, kVibrato);
        w.prob("1");
    };
    return g;
}

// Likewise a tie joins notes of one key into one sounding note, while the vibrato leaves out the
// notes the ties join to the next one and may colour the last: a note (and its chord head) the
// ties may join to a coloured Line note takes the claim too. The set runs backwards, so the claim
// reaches the first note of a longer chain. k0: 1 (one row).
SetGroup vibratoTieGroup()
{
    SetGroup g;
    g.title = "vibrato claims of tied notes";
    g.dir = 1;
    SetRow r{"VibTie", {1}, {}};
    r.needsPlan = true;  // only after the vibrato
    g.rows.push_back(r);
    g.emits = false;
    g.skeleton = [](UnitWriter& w, const ScriptInfo&, const SetRow&) {
        w.breakIfZero(w.val(tiesToNext(w)));
        requireFree(w, "_thisEvnt", kVibrato);
        w.breakIfZero(bitOf(w, nextLineNote(w), 9, kVibrato));
        const QByteArray head = w.outEvnt();
        w.func("CArticSrchGetChordFirst( _thisEvnt, &" + head + ")");
        const QByteArray is = w.outVal();
        w.func("CArticSrchIsEvnt( " + head + ", &" + is + ")");
        w.breakIfZero(is);
        ::claim(w, "_thisEvnt", kVibrato);
        ::claim(w, head, kVibrato);
        w.prob("1");
    };
    return g;
}

// ---- Brass attack and marcato -----------------------------------------------------------------

// Hot brass: a long Line note starts a little sharp and settles ("BrassUnstab"). k0 shortest note
// in G/2 units.
SetGroup wobbleGroup()
{
    SetGroup g;
    g.title = "unsteady attack of long notes";
    SetRow r{"BrassUnstab", {4}, {}};
    r.trigger.velo = 100;
    r.trigger.dur = 1200;
    r.trigger.gap = 1440;
    g.rows.push_back(r);
    g.skeleton = [](UnitWriter& w, const ScriptInfo& s, const SetRow& r) {
        w.breakIfZero(more(w, w.val("_thisEvnt.Dur + 1"), w.val(operand(safeGrp(w)) + " * " + num(r.k[0]) + " / 2")));
        requireLine(w);
        requireUnclaimed(w, kCurveStart);
        const QByteArray len = msSteps(w, 60);
        w.breakIfZero(more(w, len, num(kDevide)));
        claim(w, kCurveStart);
        w.prob("1");
        w.exp("CArticExpPitchCrv2( 1{_thisEvnt}, 4, 0, " + len + ", " + num(pbUnits(12, s.pbRange)) + ", 0, 0, " +
              num(kDevide) + ")");
    };
    return g;
}

// Hot brass: a long loud Line note is struck hard and at once held back (sforzando-piano): CC11
// falls by 35 over ms(120), then swells back by 0.8 of the note. Two curves; the swell is not
// note-anchored (Type 6): anchored, it would hold its start level from the note-on, under the
// dip, so the note would start 35 down and dip to 70 down. k0 shortest note in G, k1 lowest
// velocity, k2 dip.
SetGroup sfzPianoGroup()
{
    SetGroup g;
    g.title = "sforzando-piano of long loud notes";
    SetRow r{"SfzPiano", {4, 105, -35}, {}};
    r.trigger.velo = 110;
    r.trigger.dur = 2000;
    r.trigger.gap = 2400;
    g.rows.push_back(r);
    g.skeleton = [](UnitWriter& w, const ScriptInfo&, const SetRow& r) {
        const auto& k = r.k;
        requireVelo(w, k[1], 127);
        requireDurBand(w, 8 * k[0], 0);
        requireLine(w);
        const QByteArray dip = msSteps(w, 120);
        w.breakIfZero(more(w, dip, num(kDevide)));
        const QByteArray back = w.outVal();
        w.func("CArticSrchInt( " + w.val("_thisEvnt.Dur * 0.8 / " + num(kDevide)) + ", &" + back + ")");
        const QByteArray to = w.val(back + " * " + num(kDevide));
        w.breakIfZero(more(w, to, w.val(dip + " + " + num(2 * kDevide))));
        w.prob("1");
        w.exp("CArticExpStresContCcNoteCrv( 1{_thisEvnt}, 2, 11, 0, " + dip + ", 0, " + num(k[2]) + ", 0, " +
              num(kDevide) + ")");
        w.exp("CArticExpStresContCcNoteCrv( 1{_thisEvnt}, 6, 11, " + dip + ", " + to + ", " + num(k[2]) + ", 0, -4, " +
              num(kDevide) + ")");
    };
    return g;
}

// Short notes with room after them are played short: gate x 0.7, accented on the bar line and the
// beats (also where a fall keeps the gate). Rows by beat class: k0-k1 beat classes, k2 accent.
SetGroup marcatoGroup()
{
    SetGroup g;
    g.title = "marcato of short notes by beat class";
    for (const auto& [name, lo, hi, accent] : {std::tuple{"MarcatoBeat", 0, 1, 6}, std::tuple{"MarcatoOff", 2, 3, 0}}) {
        SetRow r{name, {lo, hi, accent}, {}};
        r.trigger.dur = 200;
        r.trigger.gap = 480;
        r.trigger.beat = lo;
        g.rows.push_back(r);
    }
    g.emits = false;
    g.skeleton = [](UnitWriter& w, const ScriptInfo&, const SetRow& r) {
        w.breakIfZero(more(w, w.val(operand(safeGrp(w)) + " + 1"), "_thisEvnt.Dur"));
        const QByteArray onset = slotOf(w, "_thisEvnt", 6);
        w.breakIfZero(more(w, w.val(onset + " + 1"), w.val("_thisEvnt.Dur * 2")));
        // Without an accent the row only shortens, so it leaves planned gates (a fall's) alone;
        // with one it accents them and shortens only the others.
        const QByteArray planned = bitOf(w, "_thisEvnt", 9, kDurPlanned);
        if (!r.k[2]) w.breakIfZero(w.val("1 - " + planned));
        const QByteArray beat = beatClass(w);
        w.breakIfZero(more(w, beat, num(r.k[0] - 1)));
        w.breakIfZero(more(w, num(r.k[1] + 1), beat));
        const QByteArray gate = w.call1("PlanGate", {});
        const QByteArray shorter = w.outVal(), kept = w.outVal();
        w.func("CArticSrchInt( " + w.val(gate + " * 0.7") + ", &" + shorter + ")");
        w.func("CArticSrchSelSw( " + planned + ", " + shorter + ", " + gate + ", &" + kept + ")");
        w.call("PutGate", {kept});
        if (r.k[2]) w.call("PutVelo", {w.val(w.call1("PlanVelo", {}) + " + " + num(r.k[2]))});
        w.prob("1");
    };
    return g;
}

// ---- Trumpet ------------------------------------------------------------------------------------

// Lip slurs: a step of 3-7 semitones to the next Line note within G, at 110 bpm or faster, is
// slurred: the note sounds ms(10) into the next. Rows by direction: k0 sign, k1-k2 step range.
SetGroup lipSlurGroup()
{
    SetGroup g;
    g.title = "lip slurs by direction";
    for (const auto& [name, sign] : {std::pair{"LipSlurUp", 1}, std::pair{"LipSlurDown", -1}}) {
        SetRow r{name, {sign, 3, 7}, {}};
        r.trigger.dur = 200;
        r.trigger.gap = 240;
        r.trigger.step = 4 * sign;
        g.rows.push_back(r);
    }
    g.emits = false;
    g.skeleton = [](UnitWriter& w, const ScriptInfo&, const SetRow& r) {
        const QByteArray onset = slotOf(w, "_thisEvnt", 6);
        w.breakIfZero(more(w, w.val(operand(safeGrp(w)) + " + 1"), onset));
        const QByteArray step = w.val(slotOf(w, "_thisEvnt", 5) + " * " + num(r.k[0]));
        requireBetween(w, step, num(r.k[1] - 1), num(r.k[2]));
        const QByteArray bpm = w.outVal();
        w.func("CArticSrchMstrTempo( _thisEvnt.Time, &" + bpm + ")");
        w.breakIfZero(more(w, bpm, "109"));
        requireLine(w);
        requireUnclaimed(w, kDurPlanned);
        w.call("PutGate", {w.val(onset + " + " + ms(w, 10))});
        w.prob("1");
    };
    return g;
}

// Bebop ghosting: a single Line note finer than the eighth grid between a louder note before and
// after it is played softer. k0 beat class, k1 velocity change.
SetGroup ghostGroup()
{
    SetGroup g;
    g.title = "ghosted notes between louder neighbours";
    SetRow r{"GhostFiner", {3, -10}, {}};
    r.trigger.velo = 80;
    r.trigger.preVelo = 100;
    r.trigger.beat = 3;
    r.trigger.pre = 160;
    r.trigger.dur = 150;
    r.trigger.gap = 160;
    g.rows.push_back(r);
    g.emits = false;
    g.skeleton = [](UnitWriter& w, const ScriptInfo&, const SetRow& r) {
        require(w, beatClass(w), r.k[0]);
        requireChordSize(w, "_thisEvnt", 1);
        requireFree(w, "_thisEvnt", kDeadOrGhost);
        for (const char* side : {"_thisEvnt.Pre", "_thisEvnt.Next"}) {
            const QByteArray e = w.evnt(side);
            const QByteArray is = w.outVal();
            w.func("CArticSrchIsEvnt( " + e + ", &" + is + ")");
            w.breakIfZero(is);
            w.breakIfZero(more(w, e + ".Velo", "_thisEvnt.Velo"));
        }
        w.call("PutVelo", {w.val(minusConst(w.call1("PlanVelo", {}), -r.k[1]))});
        ::claim(w, "_thisEvnt", kDeadOrGhost);
        w.prob("1");
    };
    return g;
}

// Grace flips ("choUpUp"): a grace 1-3 semitones from its note is played as one attack, the note
// starting at the grace's time on the grace's pitch and flipping to its own; the grace goes. The
// grace is a Line note whose next Line note is the note. k0-k1 step range (absolute).
SetGroup flipGroup()
{
    SetGroup g;
    g.title = "grace flips";
    SetRow r{"choUpUp", {1, 3}, {}};
    r.needsPlan = true;  // a grace group, which no single trigger note makes
    g.rows.push_back(r);
    g.skeleton = [](UnitWriter& w, const ScriptInfo&, const SetRow& r) {
        w.breakIfZero(bitOf(w, "_thisEvnt", 9, kGrace));
        requireChordSize(w, "_thisEvnt", 1);
        const QByteArray step = slotOf(w, "_thisEvnt", 5);
        requireBetween(w, w.val(step + " * " + step), num(r.k[0] * r.k[0] - 1), num(r.k[1] * r.k[1]));
        for (int bit : {kJoinedPrev, kJoinedNext, kCurveStart, kVibrato}) requireFree(w, "_thisEvnt", bit);
        // The note: the next one, a chord head starting where the next Line note does.
        const QByteArray next = nextNoteAtOnset(w);
        for (int bit : {kJoinedPrev, kCurveStart, kDeleted}) requireFree(w, next, bit);
        ::claim(w, "_thisEvnt", kJoinedNext);
        ::claim(w, "_thisEvnt", kCurveEnd);
        ::claim(w, "_thisEvnt", kDeleted);
        ::claim(w, "_thisEvnt", kCurveStart);
        ::claim(w, next, kJoinedPrev);
        ::claim(w, next, kCurveStart);
        w.prob("1");
        w.exp("CArticExpArraySlurPb( 2{_thisEvnt, " + next + "}, 3)");
    };
    return g;
}

// ---- Tenor sax ----------------------------------------------------------------------------------

// Smooth sax subtone: a low soft Line note is played softer and its CC11 rises over ms(80) from
// below. k0 highest key, k1 loudest velocity, k2 velocity change, k3 CC11 start.
SetGroup subtoneGroup()
{
    SetGroup g;
    g.title = "subtone of low soft notes";
    SetRow r{"Subtone", {55, 70, -8, -24}, {}};
    r.trigger.key = 52;
    r.trigger.velo = 60;
    r.trigger.dur = 480;
    g.rows.push_back(r);
    g.skeleton = [](UnitWriter& w, const ScriptInfo&, const SetRow& r) {
        const auto& k = r.k;
        requireKeys(w, 0, k[0]);
        requireVelo(w, 1, k[1]);
        requireLine(w);
        const QByteArray len = msSteps(w, 80);
        w.breakIfZero(more(w, len, num(kDevide)));
        w.breakIfZero(more(w, "_thisEvnt.Dur", w.val(len + " + " + num(kDevide))));
        w.call("PutVelo", {w.val(minusConst(w.call1("PlanVelo", {}), -k[2]))});
        w.prob("1");
        w.exp("CArticExpStresContCcNoteCrv( 1{_thisEvnt}, 2, 11, 0, " + len + ", " + num(k[3]) + ", 0, -4, " +
              num(kDevide) + ")");
    };
    return g;
}


// "SwingClass": 0 outside an eighth line (the next Line note not G after this one), 1 on the bar
// line or a beat, 2 on an off-beat eighth, 3 finer.
SubroutineDef swingClassDef()
{
    return helper("SwingClass", {}, 1, [](UnitWriter& w, const std::vector<QByteArray>&) {
        const QByteArray onset = slotOf(w, "_thisEvnt", 6);
        const QByteArray off = w.outVal();
        w.func("CArticSrchValCmp( " + onset + ", " + grpTime() + ", " + num(kGridTolerance) + ", &" + off + ")");
        const QByteArray beat = w.call1("BeatClass", {});
        const QByteArray cls = w.outVal();
        w.func("CArticSrchSelSw( " + more(w, beat, "1") + ", 1, " + beat + ", &" + cls + ")");
        return std::vector<QByteArray>{w.val(cls + " * " + off)};
    });
}

// Jazz phrasing in eighth lines: off-beats lean in and slur into the next beat (ms(8) over it),
// beats give way. Rows: k0 swing class, k1-k2 key range, k3 velocity change, k4 slur (1) or not.
SetGroup jazzGroup()
{
    SetGroup g;
    g.title = "jazz phrasing of eighth lines by beat and register";
    struct Row {
        const char* name;
        int cls, lo, hi, delta, slur;
    };
    for (const Row& x : {Row{"SwingOffLo", 2, 0, 63, 8, 1}, Row{"SwingOffHi", 2, 64, 127, 8, 1},
                         Row{"SwingOnLo", 1, 0, 63, -4, 0}, Row{"SwingOnHi", 1, 64, 127, -4, 0}}) {
        SetRow r{x.name, {x.cls, x.lo, x.hi, x.delta, x.slur}, {}};
        r.trigger.key = x.lo == 0 ? 58 : 70;
        r.trigger.dur = 440;
        r.trigger.gap = 480;
        r.trigger.beat = x.cls == 2 ? 2 : 1;
        g.rows.push_back(r);
    }
    g.emits = false;
    g.skeleton = [](UnitWriter& w, const ScriptInfo&, const SetRow& r) {
        requireKeys(w, r.k[1], r.k[2]);
        require(w, w.call1("SwingClass", {}), r.k[0]);
        requireLine(w);
        w.call("PutVelo", {w.val(minusConst(w.call1("PlanVelo", {}), -r.k[3]))});
        if (r.k[4]) {
            requireUnclaimed(w, kDurPlanned);
            w.call("PutGate", {w.val(slotOf(w, "_thisEvnt", 6) + " + " + ms(w, 8))});
        }
        w.prob("1");
    };
    return g;
}

} // namespace

ScriptTemplate hornRows(const ScriptInfo& info)
{
    ScriptTemplate t;
    const int type = info.voiceType;
    if (type < 15 || type > 17 || info.compact) return t;
    if (type == 17) t.subs.add(swingClassDef());
    // The vibrato first: scoops and falls leave the notes (chords, tied notes) it colours alone.
    if (SetGroup vib = vibratoFileGroup(info); !vib.rows.empty()) {
        t.add(std::move(vib));
        t.add(vibratoChordGroup());
        t.add(vibratoTieGroup());
    }
    if (type == 16) t.add(flipGroup());
    t.add(scoopGroup(info));
    if (type == 15 && hot(info)) t.add(wobbleGroup());
    t.add(fallGroup(info));
    if (type == 15) t.add(fallChordGroup());
    if (type == 15 && hot(info)) t.add(sfzPianoGroup());
    if (type != 17) t.add(marcatoGroup());
    if (type == 16) t.add(lipSlurGroup());
    if (type == 16) t.add(ghostGroup());
    if (type == 17) t.add(jazzGroup());
    if (type == 17 && !hot(info)) t.add(subtoneGroup());
    t.add(breathGroup(info));
    t.add(releaseAlignGroup(info));
    return t;
}
