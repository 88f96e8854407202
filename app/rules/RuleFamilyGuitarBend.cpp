#include "rules/RuleFamilyGuitarBend.h"
#include "rules/RuleAnalysisLayer.h"
#include "rules/RuleTemplateSteps.h"

#include <algorithm>

namespace {

using namespace ruleLayer;

bool isHot(const ScriptInfo& s) { return s.variant == "hot"; }
bool isSmooth(const ScriptInfo& s) { return s.variant == "smooth"; }

// Stops unless lo <= v <= hi.
void requireIn(UnitWriter& w, const QByteArray& v, int lo, int hi)
{
    w.breakIfZero(more(w, v, num(lo - 1)));
    w.breakIfZero(more(w, num(hi + 1), v));
}

// The note a grace leads to: the next note, a single chord head starting where the next Line
// note does. Runs on the grace (slot 9 bit 3), a single note; stops the set otherwise.
QByteArray graceNote(UnitWriter& w)
{
    w.breakIfZero(bitOf(w, "_thisEvnt", 9, kGrace));
    requireChordSize(w, "_thisEvnt", 1);
    return nextNoteAtOnset(w);
}

// Stops unless a and b are free of every join and curve claim, and neither is deleted.
void requireUnjoined(UnitWriter& w, const QByteArray& a, const QByteArray& b)
{
    for (const QByteArray& e : {a, b})
        for (int bit : {kJoinedPrev, kJoinedNext, kCurveStart, kCurveEnd, kVibrato, kDeleted}) requireFree(w, e, bit);
}

// The pair a, b becomes one attack: a ends joined to b, b's pitch is curved from its start.
void claimPair(UnitWriter& w, const QByteArray& a, const QByteArray& b)
{
    claim(w, a, kJoinedNext);
    claim(w, a, kCurveEnd);
    claim(w, b, kJoinedPrev);
    claim(w, b, kCurveStart);
}

// The curve of a keep-last join: min(ms(x), onset - 1) ticks before the later note, so that the
// earlier note's pitch sounds from its own start; stops for an onset below 2 ticks.
QByteArray joinSpan(UnitWriter& w, const QByteArray& onset, int x)
{
    w.breakIfZero(more(w, onset, "1"));
    const QByteArray span = w.outVal();
    w.func("CArticSrchLim( " + w.val(onset + " - 1") + ", 1, " + w.call1("MsToTicks", {num(x)}) + ", &" + span + ")");
    return span;
}

// The script's bend range ms(120) ahead of the note, for a curve in cents: the range commit
// comes after the decisions, and a curve reads its cents at the range in force when it is
// drawn. The set's steps (before "#prob") yield ahead; the line follows "#prob".
QByteArray rangeAhead(UnitWriter& w) { return w.val("0 - " + operand(w.call1("MsToTicks", {"120"}))); }
QByteArray rangeLine(const QByteArray& ahead, const ScriptInfo& s)
{
    return "CArticExpInitPbRange3( 1{_thisEvnt}, " + ahead + ", " + num(std::min(s.pbRange, 12)) + ")";
}

// ---- Bends from graces ---------------------------------------------------------------------------

// A grace k semitones below its note, the note at least G long and both single: one attack, the
// note moved to the grace's start and bent up from the grace's pitch, ending at its own start; 1
// in 3 by the draw. Runs on the grace, which no single trigger note makes.
SetGroup graceBendGroup(const std::vector<int>& steps)
{
    SetGroup g;
    g.title = "bends from graces by step";
    for (int step : steps) {
        SetRow r{"choUpUp", {step}, {}};
        r.needsPlan = true;
        g.rows.push_back(r);
    }
    g.skeleton = [](UnitWriter& w, const ScriptInfo&, const SetRow& r) {
        const QByteArray note = graceNote(w);
        require(w, slotOf(w, "_thisEvnt", 5), r.k[0]);
        requireAtMost(w, grpPart(w, 1, 1), note + ".Dur");
        require(w, w.call1("Hash", {"3"}), 1);
        requireUnjoined(w, "_thisEvnt", note);
        const QByteArray span = joinSpan(w, slotOf(w, "_thisEvnt", 6), 80);
        claimPair(w, "_thisEvnt", note);
        w.prob("1");
        w.exp("CArticExpPitchGtrBend( 2{_thisEvnt, " + note + "}, 3, " + w.val("0 - " + span) + ", 0, 3, 3, 10)");
    };
    return g;
}

// ---- Pre-bends ------------------------------------------------------------------------------------

// A short single note (at most G/2) k semitones above the next, touching it, the next single and
// at least G long: the string is bent before the pick and released to the second note, which
// moves to the first's start; 1 in 3 by the draw. Runs on the first note.
SetGroup preBendGroup(const std::vector<int>& steps)
{
    SetGroup g;
    g.title = "pre-bends released by step";
    for (int step : steps) {
        SetRow r{"choStart", {step}, {}};
        r.trigger.key = 62 + step;
        r.trigger.dur = 230;
        r.trigger.gap = 240;
        r.trigger.step = -step;
        r.trigger.nextDur = 960;
        r.trigger.hashMod = 3;
        r.trigger.hash = 1;
        g.rows.push_back(r);
    }
    g.skeleton = [](UnitWriter& w, const ScriptInfo&, const SetRow& r) {
        require(w, slotOf(w, "_thisEvnt", 5), -r.k[0]);
        requireChordSize(w, "_thisEvnt", 1);
        requireAtMost(w, "_thisEvnt.Dur", grpPart(w, 1, 2));
        requireAtMost(w, slotOf(w, "_thisEvnt", 4), grpPart(w, 1, 8));
        require(w, w.call1("Hash", {"3"}), 1);
        const QByteArray next = nextLineNote(w);
        requireChordSize(w, next, 1);
        requireAtMost(w, grpPart(w, 1, 1), next + ".Dur");
        requireUnjoined(w, "_thisEvnt", next);
        const QByteArray span = joinSpan(w, slotOf(w, "_thisEvnt", 6), 80);
        claimPair(w, "_thisEvnt", next);
        w.prob("1");
        w.exp("CArticExpPitchGtrBend( 2{_thisEvnt, " + next + "}, 3, " + w.val("0 - " + span) + ", 0, 3, 3, 10)");
    };
    return g;
}

// ---- Curls and long bends --------------------------------------------------------------------------

// 1.0 when the note is a minor third or a minor seventh over the chord root in force, or over
// the key's tonic where no chord is set. The chord byte holds the note name 1-7 (C to B) in its
// low four bits and the accidental (3 natural) above them; the key is its sharps (flats from
// 0xF9) and the minor flag.
QByteArray blueNote(UnitWriter& w)
{
    const QByteArray root = w.outVal(), type = w.outVal(), bass = w.outVal(), bassType = w.outVal();
    w.func("CArticSrchMstrChord( _thisEvnt.Time, &" + root + ", &" + type + ", &" + bass + ", &" + bassType + ")");
    const QByteArray name = w.outVal(), high = w.outVal(), accidental = w.outVal();
    w.func("CArticSrchRem( " + root + ", 16, &" + name + ")");
    w.func("CArticSrchInt( " + w.val(root + " / 16") + ", &" + high + ")");
    w.func("CArticSrchRem( " + high + ", 8, &" + accidental + ")");
    const QByteArray named = w.val(more(w, name, "0") + " * " + more(w, "8", name));
    // C D E F G A B: 2 (n - 1), one less from F on.
    const QByteArray chordPc = w.outVal();
    w.func("CArticSrchRem( " + w.val("(2 * " + name + ") - " + more(w, name, "3") + " + " + accidental + " + 19") + ", 12, &" +
           chordPc + ")");
    const QByteArray sf = w.outVal(), minor = w.outVal(), tonic = w.outVal();
    w.func("CArticSrchMstrKey( _thisEvnt.Time, &" + sf + ", &" + minor + ")");
    // Seven semitones a sharp; a flat byte f stands for f - 256, 8 more modulo 12.
    w.func("CArticSrchRem( " + w.val("(7 * " + sf + ") + (8 * " + more(w, sf, "127") + ") + (9 * " + minor + ")") + ", 12, &" +
           tonic + ")");
    const QByteArray pc = w.outVal(), interval = w.outVal();
    w.func("CArticSrchSelSw( " + named + ", " + tonic + ", " + chordPc + ", &" + pc + ")");
    w.func("CArticSrchRem( " + w.val("_thisEvnt.Key + 12 - " + pc) + ", 12, &" + interval + ")");
    return w.val(equals(w, interval, 3) + " + " + equals(w, interval, 10));
}

// A single note of at least 2G, a minor third or seventh over the chord or key, 1 in 3 by the
// draw: a quarter-tone curl up between ms(40) and ms(160) after its start (Hot half a tone).
SetGroup curlGroup(const ScriptInfo& s)
{
    SetGroup g;
    g.title = "quarter-tone curls on blue notes";
    SetRow r{"choQtr", {isHot(s) ? 50 : 30}, {}};
    r.trigger.key = 63;  // a minor third over C major
    r.trigger.dur = 2 * 480 + 10;
    r.trigger.hashMod = 3;
    r.trigger.hash = 0;
    g.rows.push_back(r);
    g.skeleton = [](UnitWriter& w, const ScriptInfo& s, const SetRow& r) {
        requireChordSize(w, "_thisEvnt", 1);
        requireDurBand(w, 16, 0);
        require(w, w.call1("Hash", {"3"}), 0);
        for (int bit : {kJoinedPrev, kCurveStart, kCurveEnd, kVibrato, kDeleted}) requireFree(w, "_thisEvnt", bit);
        w.breakIfZero(blueNote(w));
        const QByteArray from = w.call1("MsToTicks", {"40"}), to = w.call1("MsToTicks", {"160"});
        w.breakIfZero(more(w, to, from));
        w.breakIfZero(more(w, "_thisEvnt.Dur", to));
        const QByteArray ahead = rangeAhead(w);
        claim(w, "_thisEvnt", kCurveStart);
        claim(w, "_thisEvnt", kCurveEnd);
        w.prob("1");
        w.exp(rangeLine(ahead, s));
        w.exp("CArticExpPitchCrv2( 1{_thisEvnt}, 5, " + from + ", " + to + ", 0, " + num(r.k[0]) + ", 4, 10)");
    };
    return g;
}

// The loud single climax of its phrase, at least 4G long, 1 in 2 by the draw: bent up into its
// pitch from a whole tone below (Hot a minor third) over its first ms(250).
SetGroup longBendGroup(const ScriptInfo& s)
{
    SetGroup g;
    g.title = "long bends into held climaxes";
    SetRow r{"choLong", {isHot(s) ? -300 : -200}, {}};
    r.trigger.key = 76;
    r.trigger.velo = 110;
    r.trigger.dur = 4 * 480 + 10;
    r.trigger.gap = r.trigger.dur + 480;
    r.trigger.step = -5;
    r.trigger.hashMod = 2;
    r.trigger.hash = 0;
    g.rows.push_back(r);
    g.skeleton = [](UnitWriter& w, const ScriptInfo& s, const SetRow& r) {
        require(w, bitOf(w, "_thisEvnt", 7, kClimax), 1);
        requireChordSize(w, "_thisEvnt", 1);
        requireVelo(w, 100, 127);
        requireDurBand(w, 32, 0);
        require(w, w.call1("Hash", {"2"}), 0);
        for (int bit : {kJoinedPrev, kCurveStart, kCurveEnd, kVibrato, kDeleted}) requireFree(w, "_thisEvnt", bit);
        const QByteArray span = w.call1("MsToTicks", {"250"});
        w.breakIfZero(more(w, span, "10"));
        w.breakIfZero(more(w, "_thisEvnt.Dur", span));
        const QByteArray ahead = rangeAhead(w);
        claim(w, "_thisEvnt", kCurveStart);
        claim(w, "_thisEvnt", kCurveEnd);
        w.prob("1");
        w.exp(rangeLine(ahead, s));
        w.exp("CArticExpPitchCrv2( 1{_thisEvnt}, 5, 0, " + span + ", " + num(r.k[0]) + ", 0, 4, 10)");
    };
    return g;
}

// ---- Graces played legato --------------------------------------------------------------------------

// A grace 1-2 semitones from its note, 1 in 3 by the draw: hammered on (or pulled off) from the
// grace, which rings ms(8) into the note (Smooth: the note starts with the grace and bends to its
// own pitch, "HamGeneral").
SetGroup graceHammerGroup(const ScriptInfo& s)
{
    SetGroup g;
    g.title = "graces hammered on";
    SetRow r{isSmooth(s) ? "HamGeneral" : "GraceHam", {1, 2}, {}};
    r.needsPlan = true;
    g.rows.push_back(r);
    g.skeleton = [](UnitWriter& w, const ScriptInfo& s, const SetRow& r) {
        const QByteArray note = graceNote(w);
        const QByteArray step = slotOf(w, "_thisEvnt", 5);
        requireIn(w, w.val(step + " * " + step), r.k[0] * r.k[0], r.k[1] * r.k[1]);
        require(w, w.call1("Hash", {"3"}), 0);
        requireUnjoined(w, "_thisEvnt", note);
        claim(w, "_thisEvnt", kJoinedNext);
        claim(w, note, kJoinedPrev);
        if (isSmooth(s)) {
            claim(w, "_thisEvnt", kCurveEnd);
            claim(w, note, kCurveStart);
            w.prob("1");
            w.exp("CArticExpArraySlurPb( 2{_thisEvnt, " + note + "}, 3)");
            return;
        }
        const QByteArray onset = slotOf(w, "_thisEvnt", 6);
        const QByteArray overlap = w.call1("MsToTicks", {"8"});
        w.call("PutGate", {w.val(onset + " + " + operand(overlap))});
        w.prob("1");
        w.exp("CArticExpArraySlurDur( 2{_thisEvnt, " + note + "}, 0, " + w.val("0 - " + operand(overlap)) + ")");
    };
    return g;
}

// A grace 3-5 semitones below its note, 1 in 3 by the draw: the note moves to the grace's start
// and slides up from its pitch in semitone steps.
SetGroup graceSlideGroup()
{
    SetGroup g;
    g.title = "graces slid from";
    SetRow r{"slideUpUp", {3, 5}, {}};
    r.needsPlan = true;
    g.rows.push_back(r);
    g.skeleton = [](UnitWriter& w, const ScriptInfo&, const SetRow& r) {
        const QByteArray note = graceNote(w);
        requireIn(w, slotOf(w, "_thisEvnt", 5), r.k[0], r.k[1]);
        require(w, w.call1("Hash", {"3"}), 0);
        requireUnjoined(w, "_thisEvnt", note);
        const QByteArray span = joinSpan(w, slotOf(w, "_thisEvnt", 6), 90);
        claimPair(w, "_thisEvnt", note);
        w.prob("1");
        w.exp("CArticExpPitchGtrSlide( 2{_thisEvnt, " + note + "}, 3, " + w.val("0 - " + span) + ", 0, 3, -3, 1)");
    };
    return g;
}

// ---- Double stops -----------------------------------------------------------------------------------

// The two notes of event e's chord, low first; stops unless it has two.
std::pair<QByteArray, QByteArray> doubleStop(UnitWriter& w, const QByteArray& e)
{
    const QByteArray chord = w.outAry(), count = w.outVal(), n1 = w.outVal(), n2 = w.outVal();
    w.func("CArticSrchGetChord( " + e + ", &" + chord + ", &" + count + ")");
    require(w, count, 2);
    w.func("CArticSrchClrAllArrayEvnt()");
    w.func("CArticSrchPutArrayEvntAry( " + chord + ", &" + n1 + ")");
    w.func("CArticSrchSortArrayEvntFwdKey( &" + n2 + ")");
    const QByteArray low = w.outEvnt(), high = w.outEvnt();
    w.func("CArticSrchGetArrayEvnt( 0, &" + low + ")");
    w.func("CArticSrchGetArrayEvnt( 1, &" + high + ")");
    return {low, high};
}

// A loud double stop starting a phrase slides in from 3 semitones below over ms(70); the curve
// on its top note bends both. Rows by length band (in eighths of G); the chord no single trigger
// note makes.
SetGroup doubleSlideInGroup(const std::vector<std::pair<int, int>>& bands)
{
    SetGroup g;
    g.title = "double-stop slide-ins by length";
    for (const auto& [lo, hi] : bands) {
        SetRow r{"doubleSlide", {lo, hi}, {}};
        r.needsPlan = true;
        g.rows.push_back(r);
    }
    g.skeleton = [](UnitWriter& w, const ScriptInfo& s, const SetRow& r) {
        requireChordSize(w, "_thisEvnt", 2);
        requireTop(w, "_thisEvnt");
        require(w, bitOf(w, "_thisEvnt", 7, kPhraseStart), 1);
        requireVelo(w, 80, 127);
        requireDurBand(w, r.k[0], r.k[1]);
        const auto [low, high] = doubleStop(w, "_thisEvnt");
        for (const QByteArray& e : {low, high})
            for (int bit : {kJoinedPrev, kCurveStart, kVibrato, kDeleted}) requireFree(w, e, bit);
        const QByteArray span = w.call1("MsToTicks", {"70"});
        w.breakIfZero(more(w, span, "0"));
        w.breakIfZero(more(w, "_thisEvnt.Dur", span));
        const QByteArray ahead = rangeAhead(w);
        claim(w, low, kCurveStart);
        claim(w, high, kCurveStart);
        w.prob("1");
        w.exp(rangeLine(ahead, s));
        w.exp("CArticExpPitchSlide2( 1{_thisEvnt}, 5, 0, " + span + ", -300, 0, -3, 1)");
    };
    return g;
}

// Two touching double stops moving in parallel by k semitones (2-5), the first at least ms(150)
// long, 1 in 2 by the draw: the top notes slide as the legato slides do, the low ones are tied
// onto the moved second (its pitch follows the bend). Runs on the first chord's top note.
SetGroup doubleSlideGroup(const std::vector<int>& steps)
{
    SetGroup g;
    g.title = "double-stop slides by step";
    for (int step : steps) {
        SetRow r{"doubleSlide", {step}, {}};
        r.needsPlan = true;
        g.rows.push_back(r);
    }
    g.skeleton = [](UnitWriter& w, const ScriptInfo&, const SetRow& r) {
        requireChordSize(w, "_thisEvnt", 2);
        requireTop(w, "_thisEvnt");
        requireAtMost(w, slotOf(w, "_thisEvnt", 4), grpPart(w, 1, 8));
        requireAtMost(w, w.call1("MsToTicks", {"150"}), "_thisEvnt.Dur");
        require(w, w.call1("Hash", {"2"}), 0);
        const auto [lowA, highA] = doubleStop(w, "_thisEvnt");
        const QByteArray next = nextLineNote(w);
        const auto [lowB, highB] = doubleStop(w, next);
        require(w, w.val(highB + ".Key - " + highA + ".Key"), r.k[0]);
        require(w, w.val(lowB + ".Key - " + lowA + ".Key"), r.k[0]);
        requireUnjoined(w, lowA, lowB);
        requireUnjoined(w, highA, highB);
        const QByteArray span = w.outVal();
        w.func("CArticSrchLim( " + w.val(highA + ".Dur / 3") + ", 1, " + w.call1("MsToTicks", {"90"}) + ", &" + span + ")");
        claimPair(w, lowA, lowB);
        claimPair(w, highA, highB);
        w.prob("1");
        w.exp("CArticExpPitchGtrSlide( 2{" + highA + ", " + highB + "}, 3, " + w.val("0 - " + span) + ", 0, 3, -3, 1)");
        w.exp("CArticExpArrayTie( 2{" + lowA + ", " + lowB + "}, 5)");
    };
    return g;
}

} // namespace

namespace guitarBend {

bool bends(const ScriptInfo& s)
{
    return s.voiceType >= 0 && s.voiceType <= 5 && s.name != "03";
}

Tables scriptTables(const ScriptInfo& s)
{
    Tables t;
    if (s.voiceType < 0 || s.voiceType > 8 || s.compact || s.name == "03") return t;
    if (bends(s)) {
        t.graceBends = {1, 2};
        t.preBends = {2};
        t.curl = true;
        t.longBend = true;
    }
    t.graceHammer = true;
    t.graceSlide = true;
    t.doubleSlideInBands = {{16, 32}, {32, 0}};
    t.doubleSlideSteps = {2, -2};
    return t;
}

ScriptTemplate rows(const ScriptInfo& s, const Tables& t)
{
    ScriptTemplate out;
    if (!t.graceBends.empty()) out.add(graceBendGroup(t.graceBends));
    if (!t.preBends.empty()) out.add(preBendGroup(t.preBends));
    if (t.curl) out.add(curlGroup(s));
    if (t.longBend) out.add(longBendGroup(s));
    if (t.graceHammer) out.add(graceHammerGroup(s));
    if (t.graceSlide) out.add(graceSlideGroup());
    if (!t.doubleSlideInBands.empty()) out.add(doubleSlideInGroup(t.doubleSlideInBands));
    if (!t.doubleSlideSteps.empty()) out.add(doubleSlideGroup(t.doubleSlideSteps));
    return out;
}

void addAheadOfFallsAndVibrato(ScriptTemplate& t, const ScriptInfo& s)
{
    ScriptTemplate own = rows(s, scriptTables(s));
    // Ahead of the falls too: they draw the phrase ends on the residue the curls and long bends
    // draw. A curled or bent-into climax keeps its end; a note bent into from a grace may fall.
    const auto first = std::find_if(t.groups.begin(), t.groups.end(), [](const SetGroup& g) {
        return std::any_of(g.rows.begin(), g.rows.end(), [](const SetRow& r) { return r.name == "slideDown" || r.name == "Vib1"; });
    });
    t.groups.insert(first, own.groups.begin(), own.groups.end());
}

} // namespace guitarBend
