#include "rules/RuleFamilyGuitarBend.h"
#include "rules/RuleAnalysisLayer.h"
#include "rules/RuleTemplateStepCalls.h"
#include "rules/RuleTemplateSteps.h"

#include <algorithm>

namespace {

using namespace ruleLayer;

// ---- Bends from graces ---------------------------------------------------------------------------

struct BendStepRow : RowHead {
    int step;
};

// A grace k semitones below its note, the note at least G long and both single: one attack, the
// note moved to the grace's start and bent up from the grace's pitch, ending at its own start; 1
// in 3 by the draw. Runs on the grace, which no single trigger note makes.
SetGroup graceBendGroup(const std::vector<int>& steps)
{
    std::vector<BendStepRow> rows;
    for (int step : steps) {
        BendStepRow r{{"choUpUp"}, step};
        r.needsPlan = true;
        rows.push_back(r);
    }
    SetGroup g = group<BendStepRow>("bends from graces by step", rows, [](UnitWriter& w, const ScriptInfo&, const BendStepRow& r) {
        const QByteArray note = graceNote(w);
        const QByteArray slot = slotOf(w, "_thisEvnt", 5);
        require(w, slot, r.step);
        const QByteArray part = grpPart(w, 1, 1);
        requireAtMost(w, part, note + ".Dur");
        const QByteArray hash = w.call1("Hash", {"3"});
        require(w, hash, 1);
        requireUnjoined(w, "_thisEvnt", note);
        requireAlone(w, "_thisEvnt");
        requireAlone(w, note);
        const QByteArray slot2 = slotOf(w, "_thisEvnt", 6);
        const QByteArray span = joinSpan(w, slot2, 80);
        claimPair(w, "_thisEvnt", note);
        w.prob("1");
        const QByteArray value = w.val("0 - " + span);
        expc::PitchGtrBend(w, notes({"_thisEvnt", note}), 3, value, 0, 3, 3, 10);
    });
    return g;
}

// ---- Pre-bends ------------------------------------------------------------------------------------

// A short single note (at most G/2) k semitones above the next, touching it, the next single and
// at least G long: the string is bent before the pick and released to the second note, which
// moves to the first's start; 1 in 3 by the draw. Runs on the first note.
SetGroup preBendGroup(const std::vector<int>& steps)
{
    std::vector<BendStepRow> rows;
    for (int step : steps) {
        BendStepRow r{{"choStart"}, step};
        r.trigger.key = 62 + step;
        r.trigger.dur = 230;
        r.trigger.gap = 240;
        r.trigger.step = -step;
        r.trigger.nextDur = 960;
        r.trigger.hashMod = 3;
        r.trigger.hash = 1;
        rows.push_back(r);
    }
    SetGroup g = group<BendStepRow>("pre-bends released by step", rows, [](UnitWriter& w, const ScriptInfo&, const BendStepRow& r) {
        const QByteArray slot = slotOf(w, "_thisEvnt", 5);
        require(w, slot, -r.step);
        requireChordSize(w, "_thisEvnt", 1);
        const QByteArray part = grpPart(w, 1, 2);
        requireAtMost(w, "_thisEvnt.Dur", part);
        const QByteArray part2 = grpPart(w, 1, 8);
        const QByteArray slot2 = slotOf(w, "_thisEvnt", 4);
        requireAtMost(w, slot2, part2);
        const QByteArray hash = w.call1("Hash", {"3"});
        require(w, hash, 1);
        const QByteArray next = nextLineNote(w);
        requireChordSize(w, next, 1);
        const QByteArray part3 = grpPart(w, 1, 1);
        requireAtMost(w, part3, next + ".Dur");
        requireUnjoined(w, "_thisEvnt", next);
        requireAlone(w, "_thisEvnt");
        requireAlone(w, next);
        const QByteArray slot3 = slotOf(w, "_thisEvnt", 6);
        const QByteArray span = joinSpan(w, slot3, 80);
        claimPair(w, "_thisEvnt", next);
        w.prob("1");
        const QByteArray value = w.val("0 - " + span);
        expc::PitchGtrBend(w, notes({"_thisEvnt", next}), 3, value, 0, 3, 3, 10);
    });
    return g;
}

// ---- Curls and long bends --------------------------------------------------------------------------

struct CurveRow : RowHead {
    int cents;
};

// A single note of at least 2G, a minor third or seventh over the chord or key, 1 in 3 by the
// draw: a quarter-tone curl up between ms(40) and ms(160) after its start (Hot half a tone).
SetGroup curlGroup(const ScriptInfo& s)
{
    std::vector<CurveRow> rows;
    CurveRow r{{"choQtr"}, isHot(s) ? 50 : 30};
    r.trigger.key = 63;  // a minor third over C major
    r.trigger.dur = 2 * 480 + 10;
    r.trigger.hashMod = 3;
    r.trigger.hash = 0;
    rows.push_back(r);
    SetGroup g = group<CurveRow>("quarter-tone curls on blue notes", rows, [](UnitWriter& w, const ScriptInfo& s, const CurveRow& r) {
        requireChordSize(w, "_thisEvnt", 1);
        requireDurBand(w, 16, 0);
        const QByteArray hash = w.call1("Hash", {"3"});
        require(w, hash, 0);
        for (int bit : {kJoinedPrev, kCurveStart, kCurveEnd, kVibrato, kDeleted}) requireFree(w, "_thisEvnt", bit);
        const QByteArray isBlue = blueNote(w);
        w.breakIfZero(isBlue);
        requireAlone(w, "_thisEvnt");
        const QByteArray from = w.call1("MsToTicks", {"40"}), to = w.call1("MsToTicks", {"160"});
        const QByteArray isMore = more(w, to, from);
        w.breakIfZero(isMore);
        const QByteArray isMore2 = more(w, "_thisEvnt.Dur", to);
        w.breakIfZero(isMore2);
        const QByteArray ahead = rangeAhead(w);
        claim(w, "_thisEvnt", kCurveStart);
        claim(w, "_thisEvnt", kCurveEnd);
        w.prob("1");
        pbRangeLine(w, ahead, s);
        expc::PitchCrv2(w, notes({"_thisEvnt"}), 5, from, to, 0, r.cents, 4, 10);
    });
    return g;
}

// The loud single climax of its phrase, at least 4G long, 1 in 2 by the draw: bent up into its
// pitch from a whole tone below (Hot a minor third) over its first ms(250).
SetGroup longBendGroup(const ScriptInfo& s)
{
    std::vector<CurveRow> rows;
    CurveRow r{{"choLong"}, isHot(s) ? -300 : -200};
    r.trigger.key = 76;
    r.trigger.velo = 110;
    r.trigger.dur = 4 * 480 + 10;
    r.trigger.gap = r.trigger.dur + 480;
    r.trigger.step = -5;
    r.trigger.hashMod = 2;
    r.trigger.hash = 0;
    rows.push_back(r);
    SetGroup g = group<CurveRow>("long bends into held climaxes", rows, [](UnitWriter& w, const ScriptInfo& s, const CurveRow& r) {
        const QByteArray bit2 = bitOf(w, "_thisEvnt", 7, kClimax);
        require(w, bit2, 1);
        requireChordSize(w, "_thisEvnt", 1);
        requireVelo(w, 100, 127);
        requireDurBand(w, 32, 0);
        const QByteArray hash = w.call1("Hash", {"2"});
        require(w, hash, 0);
        for (int bit : {kJoinedPrev, kCurveStart, kCurveEnd, kVibrato, kDeleted}) requireFree(w, "_thisEvnt", bit);
        requireAlone(w, "_thisEvnt");
        const QByteArray span = w.call1("MsToTicks", {"250"});
        const QByteArray isMore = more(w, span, "10");
        w.breakIfZero(isMore);
        const QByteArray isMore2 = more(w, "_thisEvnt.Dur", span);
        w.breakIfZero(isMore2);
        const QByteArray ahead = rangeAhead(w);
        claim(w, "_thisEvnt", kCurveStart);
        claim(w, "_thisEvnt", kCurveEnd);
        w.prob("1");
        pbRangeLine(w, ahead, s);
        expc::PitchCrv2(w, notes({"_thisEvnt"}), 5, 0, span, r.cents, 0, 4, 10);
    });
    return g;
}

// ---- Graces played legato --------------------------------------------------------------------------

struct BendStepRangeRow : RowHead {
    int lo; int hi;
};

// A grace 1-2 semitones from its note, 1 in 3 by the draw: hammered on (or pulled off) from the
// grace, which rings ms(8) into the note (Smooth: the note starts with the grace and bends to its
// own pitch, "HamGeneral").
SetGroup graceHammerGroup(const ScriptInfo& s)
{
    std::vector<BendStepRangeRow> rows;
    BendStepRangeRow r{{isSmooth(s) ? "HamGeneral" : "GraceHam"}, 1, 2};
    r.needsPlan = true;
    rows.push_back(r);
    SetGroup g = group<BendStepRangeRow>("graces hammered on", rows, [](UnitWriter& w, const ScriptInfo& s, const BendStepRangeRow& r) {
        const QByteArray note = graceNote(w);
        const QByteArray step = slotOf(w, "_thisEvnt", 5);
        const QByteArray value = w.val(step + " * " + step);
        requireRangeConst(w, value, r.lo * r.lo, r.hi * r.hi);
        const QByteArray hash = w.call1("Hash", {"3"});
        require(w, hash, 0);
        requireUnjoined(w, "_thisEvnt", note);
        if (isSmooth(s)) {
            requireAlone(w, "_thisEvnt");
            requireAlone(w, note);
        }
        claim(w, "_thisEvnt", kJoinedNext);
        claim(w, note, kJoinedPrev);
        if (isSmooth(s)) {
            claim(w, "_thisEvnt", kCurveEnd);
            claim(w, note, kCurveStart);
            w.prob("1");
            expc::ArraySlurPb(w, notes({"_thisEvnt", note}), 3);
            return;
        }
        const QByteArray onset = slotOf(w, "_thisEvnt", 6);
        const QByteArray overlap = w.call1("MsToTicks", {"8"});
        const QByteArray value2 = w.val(onset + " + " + operand(overlap));
        w.call("PutGate", {value2});
        w.prob("1");
        const QByteArray value3 = w.val("0 - " + operand(overlap));
        expc::ArraySlurDur(w, notes({"_thisEvnt", note}), 0, value3);
    });
    return g;
}

// A grace 3-5 semitones below its note, 1 in 3 by the draw: the note moves to the grace's start
// and slides up from its pitch in semitone steps.
SetGroup graceSlideGroup()
{
    std::vector<BendStepRangeRow> rows;
    BendStepRangeRow r{{"slideUpUp"}, 3, 5};
    r.needsPlan = true;
    rows.push_back(r);
    SetGroup g = group<BendStepRangeRow>("graces slid from", rows, [](UnitWriter& w, const ScriptInfo&, const BendStepRangeRow& r) {
        const QByteArray note = graceNote(w);
        const QByteArray slot = slotOf(w, "_thisEvnt", 5);
        requireRangeConst(w, slot, r.lo, r.hi);
        const QByteArray hash = w.call1("Hash", {"3"});
        require(w, hash, 0);
        requireUnjoined(w, "_thisEvnt", note);
        requireAlone(w, "_thisEvnt");
        requireAlone(w, note);
        const QByteArray slot2 = slotOf(w, "_thisEvnt", 6);
        const QByteArray span = joinSpan(w, slot2, 90);
        claimPair(w, "_thisEvnt", note);
        w.prob("1");
        const QByteArray value = w.val("0 - " + span);
        expc::PitchGtrSlide(w, notes({"_thisEvnt", note}), 3, value, 0, 3, -3, 1);
    });
    return g;
}

// ---- Double stops -----------------------------------------------------------------------------------

struct BendLengthBandRow : RowHead {
    int lo8; int hi8;
};

// A loud double stop starting a phrase slides in from 3 semitones below over ms(70); the curve
// on its top note bends both. Rows by length band (in eighths of G); the chord no single trigger
// note makes.
SetGroup doubleSlideInGroup(const std::vector<std::pair<int, int>>& bands)
{
    std::vector<BendLengthBandRow> rows;
    for (const auto& [lo, hi] : bands) {
        BendLengthBandRow r{{"doubleSlide"}, lo, hi};
        r.needsPlan = true;
        rows.push_back(r);
    }
    SetGroup g = group<BendLengthBandRow>("double-stop slide-ins by length", rows, [](UnitWriter& w, const ScriptInfo& s, const BendLengthBandRow& r) {
        requireChordSize(w, "_thisEvnt", 2);
        requireTop(w, "_thisEvnt");
        const QByteArray bit2 = bitOf(w, "_thisEvnt", 7, kPhraseStart);
        require(w, bit2, 1);
        requireVelo(w, 80, 127);
        requireDurBand(w, r.lo8, r.hi8);
        const auto [low, high] = doubleStop(w, "_thisEvnt");
        for (const QByteArray& e : {low, high})
            for (int bit : {kJoinedPrev, kCurveStart, kVibrato, kDeleted}) requireFree(w, e, bit);
        requireAlone(w, "_thisEvnt");
        const QByteArray span = w.call1("MsToTicks", {"70"});
        const QByteArray isMore = more(w, span, "0");
        w.breakIfZero(isMore);
        const QByteArray isMore2 = more(w, "_thisEvnt.Dur", span);
        w.breakIfZero(isMore2);
        const QByteArray ahead = rangeAhead(w);
        claim(w, low, kCurveStart);
        claim(w, high, kCurveStart);
        w.prob("1");
        pbRangeLine(w, ahead, s);
        expc::PitchSlide2(w, notes({"_thisEvnt"}), 5, 0, span, -300, 0, -3, 1);
    });
    return g;
}

// Two touching double stops moving in parallel by k semitones (2-5), the first at least ms(150)
// long, 1 in 2 by the draw: the top notes slide as the legato slides do, the low ones are tied
// onto the moved second (its pitch follows the bend). Runs on the first chord's top note.
SetGroup doubleSlideGroup(const std::vector<int>& steps)
{
    std::vector<BendStepRow> rows;
    for (int step : steps) {
        BendStepRow r{{"doubleSlide"}, step};
        r.needsPlan = true;
        rows.push_back(r);
    }
    SetGroup g = group<BendStepRow>("double-stop slides by step", rows, [](UnitWriter& w, const ScriptInfo&, const BendStepRow& r) {
        requireChordSize(w, "_thisEvnt", 2);
        requireTop(w, "_thisEvnt");
        const QByteArray part = grpPart(w, 1, 8);
        const QByteArray slot = slotOf(w, "_thisEvnt", 4);
        requireAtMost(w, slot, part);
        const QByteArray msToTicks = w.call1("MsToTicks", {"150"});
        requireAtMost(w, msToTicks, "_thisEvnt.Dur");
        const QByteArray hash = w.call1("Hash", {"2"});
        require(w, hash, 0);
        const auto [lowA, highA] = doubleStop(w, "_thisEvnt");
        const QByteArray next = nextLineNote(w);
        const auto [lowB, highB] = doubleStop(w, next);
        const QByteArray value = w.val(highB + ".Key - " + highA + ".Key");
        require(w, value, r.step);
        const QByteArray value2 = w.val(lowB + ".Key - " + lowA + ".Key");
        require(w, value2, r.step);
        requireUnjoined(w, lowA, lowB);
        requireUnjoined(w, highA, highB);
        requireAlone(w, highA);
        requireAlone(w, highB);
        const QByteArray span = w.outVal();
        const QByteArray msToTicks2 = w.call1("MsToTicks", {"90"});
        const QByteArray value3 = w.val(highA + ".Dur / 3");
        srch::Lim(w, value3, 1, msToTicks2, outVar(span));
        claimPair(w, lowA, lowB);
        claimPair(w, highA, highB);
        w.prob("1");
        const QByteArray value4 = w.val("0 - " + span);
        expc::PitchGtrSlide(w, notes({highA, highB}), 3, value4, 0, 3, -3, 1);
        expc::ArrayTie(w, notes({lowA, lowB}), 5);
    });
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
