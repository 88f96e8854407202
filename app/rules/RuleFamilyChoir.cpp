#include "rules/RuleFamilies.h"
#include "rules/RuleTemplateSteps.h"

namespace {

// Claim bits of slot 9 that the choir and pop-vocal rows add to the layer's: a note whose CC11
// is already shaped (a soft attack or a fall), and a note reached by a fast melisma step from the
// Line note before it.
constexpr int kCc11Shaped = 25;
constexpr int kMelismaNext = 24;
// Rule global holding the start of the last breath + 1 (0: none yet).
constexpr int kBreathGlobal = 21;

// The choir's syllable variants, from the voice's name.
enum class Syllable { Multi, Adlib, Hmm, Wow, Hee, Aaa };

Syllable syllableOf(const ScriptInfo& info)
{
    static const std::pair<const char*, Syllable> kNames[] = {{"(Adlib)", Syllable::Adlib}, {"(Hmm)", Syllable::Hmm},
                                                              {"(Wow)", Syllable::Wow},     {"(Hee)", Syllable::Hee},
                                                              {"(Aaa)", Syllable::Aaa}};
    for (const auto& [name, s] : kNames)
        if (info.displayName.contains(name)) return s;
    return Syllable::Multi;
}

bool isChoir(const ScriptInfo& info) { return info.voiceType == 14; }
bool isPopVocal(const ScriptInfo& info) { return info.voiceType == 18; }

// ---- Step writers ------------------------------------------------------------------------------

// Stops the set unless the note heads its chord (a Line note): controller and pitch-bend lines
// act on the whole channel, once per chord.
void requireLine(UnitWriter& w)
{
    const QByteArray head = w.outEvnt(), same = w.outVal();
    w.func("CArticSrchGetChordFirst( _thisEvnt, &" + head + ")");
    w.func("CArticSrchIsSameEvnt( " + head + ", _thisEvnt, &" + same + ")");
    w.breakIfZero(same);
}

// Stops unless bit is clear on evnt.
void requireClear(UnitWriter& w, const QByteArray& evnt, int bit)
{
    w.breakIfZero(w.val("1 - " + bitOf(w, evnt, 9, bit)));
}

// Stops unless a <= b.
void requireNotAbove(UnitWriter& w, const QByteArray& a, const QByteArray& b)
{
    w.breakIfZero(w.val("1 - " + more(w, a, b)));
}

// The previous Line note (the head of the latest note starting more than 20 ms earlier); stops
// the set without one.
QByteArray prevLine(UnitWriter& w)
{
    const QByteArray before = w.val("_thisEvnt.Time - " + operand(w.call1("MsToTicks", {"20"})) + " - 1");
    w.breakIfZero(more(w, before, "0"));
    const QByteArray n = w.outVal(), k = w.outVal(), s = w.outVal();
    w.func("CArticSrchClrAllArrayEvnt()");
    w.func("CArticSrchPutArrayEvntNumWrkPre( _thisEvnt, 8, &" + n + ")");
    w.func("CArticSrchRmvArrayEvntType( 1, " + before + ", &" + k + ")");
    w.func("CArticSrchSortArrayEvntRvsTime( &" + s + ")");
    const QByteArray last = w.outEvnt(), head = w.outEvnt(), is = w.outVal();
    w.func("CArticSrchGetArrayEvnt( 0, &" + last + ")");
    w.func("CArticSrchGetChordFirst( " + last + ", &" + head + ")");
    w.func("CArticSrchIsEvnt( " + head + ", &" + is + ")");
    w.breakIfZero(is);
    return head;
}

// The beat class (0 bar line .. 3) of a note from its context slot.
QByteArray beatClassOf(UnitWriter& w, const QByteArray& evnt)
{
    const QByteArray context = slotOf(w, evnt, 7), high = w.outVal(), beat = w.outVal();
    w.func("CArticSrchInt( " + w.val(context + " / 256") + ", &" + high + ")");
    w.func("CArticSrchRem( " + high + ", 16, &" + beat + ")");
    return beat;
}

// Stops unless the grouping time G times num / den is below (lower) or at least (!lower) v.
void requireDurAtLeastG(UnitWriter& w, const QByteArray& v, int num4)
{
    // v >= G * num4 / 4
    const QByteArray g = safeGrp(w);
    w.breakIfZero(more(w, w.val(v + " + 1"), w.val(g + " * " + num(num4) + " / 4")));
}
void requireDurBelowG(UnitWriter& w, const QByteArray& v, int num4)
{
    const QByteArray g = safeGrp(w);
    w.breakIfZero(more(w, w.val(g + " * " + num(num4) + " / 4"), v));
}

// x milliseconds in ticks, rounded down to a whole number of curve steps, so that a curve's last
// point keeps the step's distance from the one before.
QByteArray msSteps(UnitWriter& w, int x, int step)
{
    const QByteArray whole = w.outVal();
    w.func("CArticSrchInt( " + w.val(operand(w.call1("MsToTicks", {num(x)})) + " / " + num(step)) + ", &" + whole + ")");
    return w.val(whole + " * " + num(step));
}

// step * trunc(v / step).
QByteArray roundDown(UnitWriter& w, const QByteArray& v, int step)
{
    const QByteArray whole = w.outVal();
    w.func("CArticSrchInt( " + w.val(operand(v) + " / " + num(step)) + ", &" + whole + ")");
    return w.val(whole + " * " + num(step));
}

SetRow row(const QByteArray& name, std::vector<int> k)
{
    SetRow r;
    r.name = name;
    r.k = std::move(k);
    return r;
}

// ---- Groups ------------------------------------------------------------------------------------

// Legato within phrases: a note that runs into the next Line note (a rest of at most G/4, no
// long overlap) is held until ms(20) after it starts. k0: 0 steps of up to 2 semitones, 1 leaps.
SetGroup legatoGroup()
{
    SetGroup g;
    g.title = "legato within phrases by step and leap";
    g.emits = false;
    for (int leap : {0, 1}) {
        SetRow r = row(leap ? "LegatoLeap" : "LegatoStep", {leap});
        r.trigger.dur = 470;
        r.trigger.gap = 480;
        r.trigger.step = leap ? 5 : 2;
        g.rows.push_back(r);
    }
    g.skeleton = [](UnitWriter& w, const ScriptInfo&, const SetRow& r) {
        const QByteArray gap = slotOf(w, "_thisEvnt", 4);
        const QByteArray grp = safeGrp(w);
        requireNotAbove(w, gap, w.val(grp + " / 4"));
        const QByteArray overlap = w.call1("MsToTicks", {"30"});
        w.breakIfZero(more(w, gap, w.val("0 - " + operand(overlap))));
        const QByteArray step = slotOf(w, "_thisEvnt", 5);
        const QByteArray wide = more(w, w.val(step + " * " + step), "4");
        w.breakIfZero(r.k[0] ? wide : w.val("1 - " + wide));
        // A pitch curve at the next note's start would bend this one while it overlaps.
        requireClear(w, nextLineNote(w), 14);
        const QByteArray onset = slotOf(w, "_thisEvnt", 6);
        w.call("PutGate", {w.val(onset + " + " + operand(w.call1("MsToTicks", {"20"})))});
        w.prob("1");
    };
    return g;
}

// Soft attacks of the humming syllables: CC11 from -30 up over the first ms(200) of a phrase.
// k0: the depth; k1: 0 short notes (up to 4G), 1 longer.
SetGroup softAttackGroup()
{
    SetGroup g;
    g.title = "soft attacks on phrase starts by length";
    for (int longer : {0, 1}) {
        SetRow r = row(longer ? "SoftAttackLong" : "SoftAttack", {longer ? -30 : -24, longer});
        r.trigger.pre = 960;
        r.trigger.dur = longer ? 2000 : 1000;
        r.trigger.gap = r.trigger.dur;
        g.rows.push_back(r);
    }
    g.skeleton = [](UnitWriter& w, const ScriptInfo&, const SetRow& r) {
        w.breakIfZero(bitOf(w, "_thisEvnt", 7, 12));
        if (r.k[1]) requireDurAtLeastG(w, "_thisEvnt.Dur", 16);
        else requireDurBelowG(w, "_thisEvnt.Dur", 16);
        requireLine(w);
        const QByteArray len = msSteps(w, 200, 20);
        w.breakIfZero(more(w, len, "20"));
        w.breakIfZero(more(w, "_thisEvnt.Dur", w.val(len + " * 2")));
        requireClear(w, "_thisEvnt", kCc11Shaped);
        claim(w, "_thisEvnt", kCc11Shaped);
        w.prob("1");
        w.exp("CArticExpStresContCcNoteCrv( 1{_thisEvnt}, 2, 11, 0, " + len + ", " + num(r.k[0]) + ", 0, -4, 20)");
    };
    return g;
}

// Phrase-end falls with CC11 following them down (Adlib, Wow, pop vocal), by length band.
// k0: 0 notes of 2G up to 4G, 1 longer; k1 cents; k2 window in ms.
SetGroup fallGroup(bool longBand)
{
    SetGroup g;
    g.title = "phrase-end falls with CC11 by length";
    for (int longer : {0, 1}) {
        if (longer && !longBand) continue;
        SetRow r = row("slideDown", {longer, longer ? -200 : -150, longer ? 250 : 180});
        r.trigger.dur = longer ? 2000 : 1000;
        r.trigger.gap = r.trigger.dur + 960;
        g.rows.push_back(r);
    }
    g.skeleton = [](UnitWriter& w, const ScriptInfo&, const SetRow& r) {
        w.breakIfZero(bitOf(w, "_thisEvnt", 7, 13));
        requireDurAtLeastG(w, "_thisEvnt.Dur", 8);
        if (r.k[0]) requireDurAtLeastG(w, "_thisEvnt.Dur", 16);
        else requireDurBelowG(w, "_thisEvnt.Dur", 16);
        requireLine(w);
        const QByteArray window = msSteps(w, r.k[2], 10);
        w.breakIfZero(more(w, window, "20"));
        w.breakIfZero(more(w, "_thisEvnt.Dur", w.val(window + " * 2")));
        requireClear(w, "_thisEvnt", 14);
        requireClear(w, "_thisEvnt", 15);
        requireClear(w, "_thisEvnt", kCc11Shaped);
        // A note that a tie will join to the one before it falls at the joined note's end: the
        // earlier note carries the curve's claim, so the range is set ahead of it.
        const QByteArray prev = prevLine(w);
        const QByteArray sameKey = equals(w, w.val("_thisEvnt.Key - " + prev + ".Key"), 0);
        const QByteArray touching = w.outVal();
        w.func("CArticSrchValLess( " + w.val("_thisEvnt.Time - " + prev + ".Time - " + prev + ".Dur") + ", 11, &" +
               touching + ")");
        w.func("CArticSrchPutNoteInfoBitType( " + w.val(sameKey + " * " + touching) + ", " + prev + ", 9, 15, 1)");
        claim(w, "_thisEvnt", 15);
        claim(w, "_thisEvnt", kCc11Shaped);
        const QByteArray from = w.val("_thisEvnt.Dur - " + operand(window));
        w.prob("1");
        w.exp("CArticExpPitchCrv2( 1{_thisEvnt}, 5, " + from + ", _thisEvnt.Dur, 0, " + num(r.k[1]) + ", 6, 10)");
        w.exp("CArticExpStresContCcNoteCrv( 1{_thisEvnt}, 2, 11, " + from + ", _thisEvnt.Dur, 0, -30, 4, 10)");
    };
    return g;
}

// Melisma marks (Adlib): a Line note reaching the next one by a fast step (onset at most G/2,
// a rest of at most G/8) marks it; the scoop and velocity rows read the marks.
SetGroup melismaMarkGroup()
{
    SetGroup g;
    g.title = "melisma marks";
    g.emits = false;
    g.rows.push_back(row("MelismaMark", {}));
    g.skeleton = [](UnitWriter& w, const ScriptInfo&, const SetRow&) {
        const QByteArray grp = safeGrp(w);
        requireNotAbove(w, slotOf(w, "_thisEvnt", 6), w.val(grp + " / 2"));
        requireNotAbove(w, slotOf(w, "_thisEvnt", 4), w.val(grp + " / 8"));
        requireLine(w);
        claim(w, nextLineNote(w), kMelismaNext);
        w.prob("0");
    };
    return g;
}

// Melisma velocities (Adlib): the notes after the first are sung lighter, the inner ones most.
// k0: 1 the run goes on after the note, 0 it lands here; k1 the change.
SetGroup melismaVeloGroup()
{
    SetGroup g;
    g.title = "melisma velocities by position in the run";
    g.emits = false;
    for (int inner : {1, 0}) {
        SetRow r = row(inner ? "MelismaInner" : "MelismaLanding", {inner, inner ? -6 : -4});
        g.rows.push_back(r);
    }
    g.skeleton = [](UnitWriter& w, const ScriptInfo&, const SetRow& r) {
        w.breakIfZero(bitOf(w, "_thisEvnt", 9, kMelismaNext));
        const QByteArray grp = safeGrp(w);
        const QByteArray goesOn = more(w, w.val(grp + " / 2 + 1"), slotOf(w, "_thisEvnt", 6));
        w.breakIfZero(r.k[0] ? goesOn : w.val("1 - " + goesOn));
        const QByteArray v = w.call1("PlanVelo", {});
        w.call("PutVelo", {w.val(minusConst(v, -r.k[1]))});
        w.prob("1");
    };
    return g;
}

// The melisma scoop "vibGlissMono" (Adlib): the first note of a run of three or more Line notes
// rises into its pitch from 80 cents below over ms(80). The set runs for the second note of the
// run, the first one before it being unmarked.
SetGroup melismaScoopGroup()
{
    SetGroup g;
    g.title = "melisma scoops";
    SetRow r = row("vibGlissMono", {});
    r.trigger.pre = 150;
    r.trigger.dur = 140;
    r.trigger.gap = 150;
    r.trigger.step = 2;
    g.rows.push_back(r);
    g.skeleton = [](UnitWriter& w, const ScriptInfo&, const SetRow&) {
        w.breakIfZero(bitOf(w, "_thisEvnt", 9, kMelismaNext));
        const QByteArray grp = safeGrp(w);
        requireNotAbove(w, slotOf(w, "_thisEvnt", 6), w.val(grp + " / 2"));
        requireLine(w);
        const QByteArray first = prevLine(w);
        requireClear(w, first, kMelismaNext);
        requireClear(w, first, 14);
        requireClear(w, first, 15);
        const QByteArray len = msSteps(w, 80, 10);
        w.breakIfZero(more(w, len, "10"));
        w.breakIfZero(more(w, first + ".Dur", w.val(len + " + 10")));
        claim(w, first, 14);
        w.prob("1");
        w.exp("CArticExpPitchCrv2( 1{" + first + "}, 5, 0, " + len + ", -80, 0, -4, 10)");
    };
    return g;
}

// Chordal glides "vibGliss2Poly": a Line note of 2G or longer touching the next one a step or two
// away lets the next chord glide in from half the interval, over ms(60). k0: 1 up, -1 down.
SetGroup glideGroup()
{
    SetGroup g;
    g.title = "chordal glides up and down";
    for (int dir : {1, -1}) {
        SetRow r = row("vibGliss2Poly", {dir});
        r.trigger.dur = 950;
        r.trigger.gap = 960;
        r.trigger.step = 2 * dir;
        g.rows.push_back(r);
    }
    g.skeleton = [](UnitWriter& w, const ScriptInfo&, const SetRow& r) {
        const QByteArray step = slotOf(w, "_thisEvnt", 5);
        const QByteArray signedStep = w.val(step + " * " + num(r.k[0]));
        w.breakIfZero(more(w, signedStep, "0"));
        w.breakIfZero(more(w, "3", signedStep));
        const QByteArray gap = slotOf(w, "_thisEvnt", 4);
        requireNotAbove(w, gap, w.call1("MsToTicks", {"30"}));
        w.breakIfZero(more(w, w.val(gap + " + 1"), "0"));
        requireDurAtLeastG(w, slotOf(w, "_thisEvnt", 6), 8);
        requireLine(w);
        const QByteArray next = nextLineNote(w);
        requireClear(w, next, 14);
        const QByteArray len = msSteps(w, 60, 10);
        w.breakIfZero(more(w, len, "10"));
        w.breakIfZero(more(w, next + ".Dur", w.val(len + " * 2")));
        claim(w, next, 14);
        const QByteArray from = w.val("0 - (" + signedStep + " * " + num(50 * r.k[0]) + ")");
        w.prob("1");
        w.exp("CArticExpPitchCrv2( 1{" + next + "}, 5, 0, " + len + ", " + from + ", 0, -4, 10)");
    };
    return g;
}

// Swell shapes per syllable: crescendo over the first half of a long Line note and a diminuendo
// over the second (4G and longer), or the crescendo alone (2G up to 4G), added to CC11 in force
// and restored at each curve end; the pop vocal's scat swells are the lightest. k0: 1 long; k1
// the crescendo's start level; k2 the diminuendo's end level.
SetGroup swellGroup(const ScriptInfo& info)
{
    struct Shape {
        int from, to;
    };
    Shape shape{-25, -15};
    if (isPopVocal(info)) shape = {-18, -10};
    else switch (syllableOf(info)) {
    case Syllable::Multi: break;
    case Syllable::Adlib: shape = {-20, -12}; break;
    case Syllable::Hmm: shape = {-30, -20}; break;
    case Syllable::Wow: shape = {-35, -20}; break;
    case Syllable::Hee: shape = {-20, -10}; break;
    case Syllable::Aaa: shape = {-28, -18}; break;
    }
    SetGroup g;
    g.title = "swells by length, shaped by the syllable";
    for (int longer : {1, 0}) {
        SetRow r = row(longer ? "SwellLong" : "Swell", {longer, shape.from, shape.to});
        r.trigger.dur = longer ? 2000 : 1000;
        r.trigger.gap = r.trigger.dur;
        g.rows.push_back(r);
    }
    g.skeleton = [](UnitWriter& w, const ScriptInfo&, const SetRow& r) {
        requireDurAtLeastG(w, "_thisEvnt.Dur", 8);
        if (r.k[0]) requireDurAtLeastG(w, "_thisEvnt.Dur", 16);
        else requireDurBelowG(w, "_thisEvnt.Dur", 16);
        const QByteArray overlap = w.call1("MsToTicks", {"30"});
        w.breakIfZero(more(w, slotOf(w, "_thisEvnt", 4), w.val("0 - " + operand(overlap))));
        requireLine(w);
        requireClear(w, "_thisEvnt", kCc11Shaped);
        claim(w, "_thisEvnt", kCc11Shaped);
        // Curve ends on whole steps, the diminuendo back to the level in force a step before
        // the note ends.
        const QByteArray half = roundDown(w, w.val("_thisEvnt.Dur / 2"), 20);
        w.prob("1");
        w.exp("CArticExpStresContCcNoteCrv( 1{_thisEvnt}, 2, 11, 0, " + half + ", " + num(r.k[1]) + ", 0, 4, 20)");
        if (r.k[0]) {
            const QByteArray end = w.val("_thisEvnt.Dur - 20");
            const QByteArray from = w.val(end + " - " + operand(roundDown(w, w.val(end + " - " + half + " - 20"), 20)));
            w.exp("CArticExpStresContCcNoteCrv( 1{_thisEvnt}, 2, 11, " + from + ", " + end + ", 0, " + num(r.k[2]) +
                  ", -4, 20)");
        }
    };
    return g;
}

// Delayed CC1 vibrato on long Line notes (at least max(2G, ms(700))): CC1 rises from 0 after
// ms(300) and is back to its earlier level at the note's end. k0: 1 notes of 4G and longer;
// k1 the depth.
SetGroup cc1VibratoGroup()
{
    SetGroup g;
    g.title = "delayed CC1 vibrato by length";
    for (int longer : {1, 0}) {
        SetRow r = row(longer ? "Cc1VibLong" : "Cc1Vib", {longer, longer ? 70 : 50});
        r.trigger.dur = longer ? 2000 : 1000;
        r.trigger.gap = r.trigger.dur;
        g.rows.push_back(r);
    }
    g.skeleton = [](UnitWriter& w, const ScriptInfo&, const SetRow& r) {
        requireDurAtLeastG(w, "_thisEvnt.Dur", 8);
        if (r.k[0]) requireDurAtLeastG(w, "_thisEvnt.Dur", 16);
        else requireDurBelowG(w, "_thisEvnt.Dur", 16);
        w.breakIfZero(more(w, w.val("_thisEvnt.Dur + 1"), w.call1("MsToTicks", {"700"})));
        requireLine(w);
        // From ms(300) on, on whole steps, back to the level in force a step before the end.
        const QByteArray end = w.val("_thisEvnt.Dur - 20");
        const QByteArray span = roundDown(w, w.val(end + " - " + operand(w.call1("MsToTicks", {"300"}))), 20);
        w.breakIfZero(more(w, span, "39"));
        const QByteArray from = w.val(end + " - " + span);
        w.prob("1");
        w.exp("CArticExpStresContCcNoteCrv( 1{_thisEvnt}, 3, 1, " + from + ", " + end + ", 0, " + num(r.k[1]) + ", 6, 20)");
    };
    return g;
}

// Pop-vocal melisma: a Line note a step or two from the Line note just before it, in the same
// beat (this one off the beat, the onset at most G) and touching it (a rest of at most G/8),
// is sung on the earlier note's syllable: one attack whose pitch moves. k0: 1 up, -1 down.
SetGroup slurPbGroup()
{
    SetGroup g;
    g.title = "melisma slurs up and down";
    for (int dir : {1, -1}) {
        SetRow r = row("vibGlissMono", {dir});
        r.trigger.key = 60 + 2 * dir;
        r.trigger.pre = 120;
        r.trigger.beat = 3;
        g.rows.push_back(r);
    }
    g.skeleton = [](UnitWriter& w, const ScriptInfo&, const SetRow& r) {
        w.breakIfZero(more(w, beatClassOf(w, "_thisEvnt"), "1"));
        requireLine(w);
        requireClear(w, "_thisEvnt", 12);
        requireClear(w, "_thisEvnt", 14);
        const QByteArray prev = prevLine(w);
        const QByteArray grp = safeGrp(w);
        requireNotAbove(w, w.val("_thisEvnt.Time - " + prev + ".Time"), grp);
        requireNotAbove(w, w.val("_thisEvnt.Time - " + prev + ".Time - " + prev + ".Dur"), w.val(grp + " / 8"));
        const QByteArray step = w.val("(_thisEvnt.Key - " + prev + ".Key) * " + num(r.k[0]));
        w.breakIfZero(more(w, step, "0"));
        w.breakIfZero(more(w, "3", step));
        requireClear(w, prev, 12);
        requireClear(w, prev, 13);
        requireClear(w, prev, 14);
        requireClear(w, prev, 15);
        claim(w, prev, 13);
        claim(w, prev, 15);
        claim(w, "_thisEvnt", 12);
        claim(w, "_thisEvnt", 14);
        w.prob("1");
        w.exp("CArticExpArraySlurPb( 2{" + prev + ", _thisEvnt}, 0)");
    };
    return g;
}

} // namespace

ScriptTemplate choirRows(const ScriptInfo& info)
{
    ScriptTemplate t;
    if (info.compact) return t;
    if (isPopVocal(info)) {
        t.add(slurPbGroup());
        t.add(breathGroup(info));
        t.add(scoopGroup(info));
        t.add(fallGroup(false));
        t.add(swellGroup(info));
        t.add(vibratoFileGroup(info));
        t.add(releaseAlignGroup(info));
        return t;
    }
    if (!isChoir(info)) return t;
    const Syllable s = syllableOf(info);
    // Pitch curves first: legato holds a note into the next only where no curve starts it.
    if (s == Syllable::Adlib) {
        t.add(melismaMarkGroup());
        t.add(melismaScoopGroup());
        t.add(melismaVeloGroup());
    }
    t.add(scoopGroup(info));
    t.add(glideGroup());
    t.add(legatoGroup());
    t.add(breathGroup(info));
    if (s == Syllable::Hmm || s == Syllable::Aaa) t.add(softAttackGroup());
    if (s == Syllable::Adlib || s == Syllable::Wow) t.add(fallGroup(true));
    t.add(swellGroup(info));
    t.add(cc1VibratoGroup());
    if (s == Syllable::Adlib) t.add(vibratoFileGroup(info));
    t.add(releaseAlignGroup(info));
    t.add(fermataGroup(info));
    return t;
}

// Breaths by the phrase clock: once the clock (restarted by the last breath) reaches the
// family's length and the next Line note starts a bar, the note (and its chord) ends a little
// early. Choir: ms(7000), ms(150); brass, trumpet and sax: ms(6000), ms(120); pop vocal:
// ms(6000), ms(150). At most one breath per ms(5000) follows from the clock lengths.
SetGroup breathGroup(const ScriptInfo& info)
{
    if (info.voiceType < 14 || info.voiceType > 18) return {};
    SetGroup g;
    g.title = "breaths by the phrase clock";
    g.emits = false;
    int clock = 0, cut = 0;
    switch (info.voiceType) {
    case 14: clock = 7000, cut = 150; break;
    case 15: case 16: case 17: clock = 6000, cut = 120; break;
    case 18: clock = 6000, cut = 150; break;
    default: return g;
    }
    if (info.compact) return g;
    g.rows.push_back(row("Breath", {clock, cut}));
    g.skeleton = [](UnitWriter& w, const ScriptInfo&, const SetRow& r) {
        const QByteArray length = w.call1("MsToTicks", {num(r.k[0])});
        const QByteArray clockNow = slotOf(w, "_thisEvnt", 8);
        w.breakIfZero(more(w, w.val(clockNow + " + 1"), length));
        // Ticks since the last breath + 1; 0 for another note of the breath's chord.
        const QByteArray last = w.outVal();
        w.func("CArticSrchGetGlobal( " + num(kBreathGlobal) + ", &" + last + ")");
        const QByteArray since = w.val("_thisEvnt.Time + 1 - " + last);
        const QByteArray sameChord = equals(w, since, 0);
        const QByteArray rested = more(w, w.val(since + " + 1"), length);
        const QByteArray ok = w.outVal();
        w.func("CArticSrchLim( " + w.val(sameChord + " + " + rested) + ", 0, 1, &" + ok + ")");
        w.breakIfZero(ok);
        // Inside a phrase, and the next Line note on a bar line.
        const QByteArray grp = safeGrp(w);
        w.breakIfZero(more(w, grp, slotOf(w, "_thisEvnt", 4)));
        require(w, beatClassOf(w, nextLineNote(w)), 0);
        const QByteArray gate = w.call1("PlanGate", {});
        const QByteArray shorter = w.call1("MsToTicks", {num(r.k[1])});
        w.breakIfZero(more(w, gate, w.val(shorter + " * 2")));
        w.call("PutGate", {w.val(gate + " - " + operand(shorter))});
        w.func("CArticSrchPutGlobal( " + num(kBreathGlobal) + ", " + w.val("_thisEvnt.Time + 1") + ")");
        w.prob("1");
    };
    return g;
}
