#include "rules/RuleAnalysisLayer.h"
#include "rules/RuleFamilies.h"
#include "rules/RuleTemplateStepCalls.h"
#include "rules/RuleTemplateSteps.h"

#include <algorithm>
#include <array>
#include <vector>

// Basses (voice types 9-12): joins first (legato slides, hammer-ons and pull-offs), then the
// ghost notes and slap thumbs and pops, the gates (octave pops, muted rows, sustain), the root
// accents, the pitch curves at phrase edges (slide in, slide off) and the fretless vibrato.
// Decision sets plan and claim (slot 9); only the joins and the pitch curves emit lines of their
// own. No row adds a note.

namespace {

using K = SubroutineDef::Kind;
using ruleLayer::Flag;

bool isSlap(const ScriptInfo& s) { return s.name == "18_1" || s.name == "8_0_21" || s.name == "8_5_18"; }
bool isHmrOn(const ScriptInfo& s)
{
    return s.name == "8_3_18" || s.name == "8_3_18_1" || s.name == "8_2_19" || s.name == "8_2_19_1";
}
bool isMuted(const ScriptInfo& s) { return s.displayName.contains("Mute"); }
bool isFretless(const ScriptInfo& s) { return s.voiceType == 12; }
bool isPick(const ScriptInfo& s) { return s.voiceType == 11; }
// Acoustic and fretless parts play walking lines: no octave pops, no sixteenth funk figures.
bool walkingOnly(const ScriptInfo& s) { return s.voiceType == 9 || s.voiceType == 12; }

// Legato slides by step. The tritone waits in reserve: the style lines play none legato.
constexpr int kSlideSteps[] = {2, -2, 3, -3, 4, -4, 5, -5, 7, -7};

// The join budget: a bassist slides or hammers now and then. A join may start only on a pair
// that a join row takes, on at most one such pair in four and one note in 34 (under 3 % of the
// part's notes), never onto a note on the bar line or a beat, which keeps its attack.
constexpr int kJoinEvery = 34;
constexpr int kJoinShare = 4;
// Rule globals of the budget: notes and eligible pairs since the last permit, the last visit.
constexpr int kJoinNotesGlobal = 40;
constexpr int kJoinPairsGlobal = 41;
constexpr int kJoinVisitGlobal = 42;

// ---- Row groups ----

struct StepRow : RowHead {
    int step;
};

struct BudgetRow : RowHead {};

// One pass in time order over the part: counts the notes and the pairs a join row would take
// (a slide: 2-7 semitones but the tritone, touching within G/8, this note at least ms(200); a
// hammer: 1-2 semitones, the next onset within min(G, ms(160))), and claims the permit bit on
// the first such pair after kJoinEvery notes and kJoinShare pairs, its second note off the beat.
SetGroup joinBudgetGroup(const ScriptInfo& s)
{
    BudgetRow row;
    row.name = "JoinBudget";
    const bool hammers = !walkingOnly(s);
    return planGroup<BudgetRow>("the join budget", {row}, [hammers](UnitWriter& w, const ScriptInfo&, const BudgetRow&) {
        // The counters start over when the pass does (a new part: time runs back).
        const QByteArray visit = w.val("_thisEvnt.Time + 1");
        const QByteArray global = srch::GetGlobal(w, kJoinVisitGlobal);
        const QByteArray fresh = srch::ValLess(w, visit, global);
        srch::PutGlobal(w, kJoinVisitGlobal, visit);
        const QByteArray global2 = srch::GetGlobal(w, kJoinNotesGlobal);
        const QByteArray value = w.val(global2 + " + 1");
        const QByteArray notes = srch::SelSw(w, fresh, value, 1);
        srch::PutGlobal(w, kJoinNotesGlobal, notes);
        const QByteArray global3 = srch::GetGlobal(w, kJoinPairsGlobal);
        const QByteArray pairsBefore = srch::SelSw(w, fresh, global3, 0);
        // A pair a join row takes.
        const QByteArray grp = safeGrp(w);
        const QByteArray step = slotOf(w, "_thisEvnt", 5);
        const QByteArray value2 = w.val("((" + step + ") * (" + step + "))");
        const QByteArray size = srch::Int(w, value2);
        const QByteArray isEqual = equals(w, size, 36);
        const QByteArray inRange = srch::ValCmp(w, size, 26, 23);
        const QByteArray msTicks2 = ms(w, 200);
        const QByteArray value3 = w.val(msTicks2 + " - 1");
        const QByteArray isMore = more(w, "_thisEvnt.Dur", value3);
        const QByteArray value4 = w.val("(" + grp + " / 8) + 1");
        const QByteArray slot = slotOf(w, "_thisEvnt", 4);
        const QByteArray isLess = srch::ValLess(w, slot, value4);
        const QByteArray slide = w.val(isLess + " * " + isMore + " * " + inRange + " * (1 - " + isEqual + ")");
        QByteArray takes = slide;
        if (hammers) {
            const QByteArray msTicks3 = ms(w, 160);
            const QByteArray limit = srch::Lim(w, msTicks3, 1, grp);
            const QByteArray inRange2 = srch::ValCmp(w, size, 3, 2);
            const QByteArray value5 = w.val(limit + " + 1");
            const QByteArray slot2 = slotOf(w, "_thisEvnt", 6);
            const QByteArray isLess2 = srch::ValLess(w, slot2, value5);
            const QByteArray hammer = w.val(isLess2 + " * " + inRange2);
            const QByteArray value6 = w.val(slide + " + " + hammer);
            takes = srch::Lim(w, value6, 0, 1);
        }
        const QByteArray pairs = w.val(pairsBefore + " + " + takes);
        srch::PutGlobal(w, kJoinPairsGlobal, pairs);
        w.breakIfZero(takes);
        const QByteArray isMore2 = more(w, notes, num(kJoinEvery - 1));
        w.breakIfZero(isMore2);
        const QByteArray isMore3 = more(w, pairs, num(kJoinShare - 1));
        w.breakIfZero(isMore3);
        requireFree(w, "_thisEvnt", {Flag::kJoinedPrev, Flag::kDeleted, Flag::kDeadOrGhost});
        const QByteArray next = nextNoteAtLineOnset(w);
        requireFree(w, next, {Flag::kDeadOrGhost});
        const QByteArray beatOf = beatClassOf(w, next);
        const QByteArray isMore4 = more(w, beatOf, "1");
        w.breakIfZero(isMore4);
        claim(w, "_thisEvnt", Flag::kJoinAllowed);
        srch::PutGlobal(w, kJoinNotesGlobal, 0);
        srch::PutGlobal(w, kJoinPairsGlobal, 0);
        w.prob("1");
    });
}

// Legato slides between Line notes 2-7 semitones apart, the first note long enough (ms(200))
// and touching the next (gap up to G/8); the fretless glides. Set on the first note of the pair.
SetGroup legatoSlideGroup(const ScriptInfo& s)
{
    std::vector<StepRow> rows;
    for (int step : kSlideSteps) {
        StepRow r;
        r.name = step > 0 ? "slideUpUp" : "slideDnDn";
        r.step = step;
        r.trigger.dur = 460;
        r.trigger.gap = 480;  // onto an off-beat eighth
        r.trigger.step = step;
        r.trigger.beat = 2;
        r.trigger.leadIn = true;
        rows.push_back(r);
    }
    const bool fretless = isFretless(s);
    // The gap up to G/8 (overlaps included), this note at least ms(200).
    SetGroup g = group<StepRow>(isFretless(s) ? "legato glides by step" : "legato slides by step", rows, [fretless](UnitWriter& w, const ScriptInfo&, const StepRow& r) {
        const QByteArray bit = bitOf(w, "_thisEvnt", 9, Flag::kJoinAllowed);
        w.breakIfZero(bit);
        const QByteArray slot = slotOf(w, "_thisEvnt", 5);
        require(w, slot, r.step);
        const QByteArray grp = safeGrp(w);
        const QByteArray gap = slotOf(w, "_thisEvnt", 4);
        const QByteArray close = w.outVal();
        const QByteArray value = w.val("(" + grp + " / 8) + 1");
        srch::ValLess(w, gap, value, outVar(close));
        w.breakIfZero(close);
        const QByteArray msToTicks = w.call1("MsToTicks", {"200"});
        const QByteArray value2 = w.val(msToTicks + " - 1");
        const QByteArray isMore = more(w, "_thisEvnt.Dur", value2);
        w.breakIfZero(isMore);
        requireFree(w, "_thisEvnt", {Flag::kJoinedPrev, Flag::kJoinedNext, Flag::kDeleted, Flag::kDeadOrGhost});
        const QByteArray next = nextNoteAtLineOnset(w);
        requireFree(w, next, {Flag::kJoinedPrev, Flag::kJoinedNext, Flag::kDeleted, Flag::kDeadOrGhost});
        requireAlone(w, "_thisEvnt");
        requireAlone(w, next);
        const QByteArray len = glideLen(w);
        QByteArray start = w.val("0 - " + operand(len));
        if (fretless) {
            // Whole steps of 10 ticks, so that the last point of the glide lands on the note.
            const QByteArray isMore2 = more(w, len, "19");
            w.breakIfZero(isMore2);
            const QByteArray tens = w.outVal();
            const QByteArray value3 = w.val(len + " / 10");
            srch::Int(w, value3, outVar(tens));
            start = w.val("0 - (" + tens + " * 10)");
        }
        claim(w, "_thisEvnt", Flag::kJoinedNext);
        claim(w, "_thisEvnt", Flag::kDeleted);
        claim(w, "_thisEvnt", Flag::kCurveStart);
        claim(w, next, Flag::kJoinedPrev);
        claim(w, next, Flag::kCurveStart);
        w.prob("1");
        // The fretless glides smoothly, a point every 10 ticks; the fretted slide steps by semitones.
        if (fretless) expc::PitchGtrBend(w, notes({"_thisEvnt", next}), 3, start, 0, 3, -3, 10);
        else expc::PitchGtrSlide(w, notes({"_thisEvnt", next}), 3, start, 0, 3, -3, 1);
    });
    return g;
}

// Hammer-ons and pull-offs: a step of one or two semitones, the next onset within min(G,
// ms(160)). HmrOn voices overlap the notes and leave the hammer to the voice; the others join
// them by pitch bend.
SetGroup hammerGroup(const ScriptInfo& s)
{
    std::vector<StepRow> rows;
    const bool overlap = isHmrOn(s);
    for (int step : {2, -2, 1, -1}) {
        StepRow r;
        r.name = overlap ? "HamCroma" : "HamGeneral";
        r.step = step;
        r.trigger.dur = 110;
        r.trigger.gap = 120;  // onto a sixteenth
        r.trigger.step = step;
        r.trigger.beat = 2;
        r.trigger.leadIn = true;
        rows.push_back(r);
    }
    SetGroup g = group<StepRow>(overlap ? "hammer-ons and pull-offs by overlap" : "hammer-ons and pull-offs by pitch bend", rows, [overlap](UnitWriter& w, const ScriptInfo&, const StepRow& r) {
        const QByteArray bit = bitOf(w, "_thisEvnt", 9, Flag::kJoinAllowed);
        w.breakIfZero(bit);
        const QByteArray slot = slotOf(w, "_thisEvnt", 5);
        require(w, slot, r.step);
        const QByteArray grp = safeGrp(w);
        const QByteArray limit = w.outVal();
        const QByteArray msToTicks = w.call1("MsToTicks", {"160"});
        srch::Lim(w, msToTicks, 1, grp, outVar(limit));
        const QByteArray fast = w.outVal();
        const QByteArray value = w.val(limit + " + 1");
        const QByteArray slot2 = slotOf(w, "_thisEvnt", 6);
        srch::ValLess(w, slot2, value, outVar(fast));
        w.breakIfZero(fast);
        requireFree(w, "_thisEvnt", {Flag::kJoinedPrev, Flag::kJoinedNext, Flag::kDeleted, Flag::kDeadOrGhost});
        const QByteArray next = nextNoteAtLineOnset(w);
        requireFree(w, next, {Flag::kJoinedPrev, Flag::kJoinedNext, Flag::kDeleted, Flag::kDeadOrGhost});
        if (!overlap) {
            requireAlone(w, "_thisEvnt");
            requireAlone(w, next);
        }
        claim(w, "_thisEvnt", Flag::kJoinedNext);
        claim(w, next, Flag::kJoinedPrev);
        if (overlap) {
            const QByteArray msToTicks2 = w.call1("MsToTicks", {"10"});
            const QByteArray over = w.val("0 - " + operand(msToTicks2));
            w.prob("1");
            expc::ArraySlurDur(w, notes({"_thisEvnt", next}), 0, over);
            return;
        }
        claim(w, "_thisEvnt", Flag::kDeleted);
        claim(w, "_thisEvnt", Flag::kCurveStart);
        claim(w, next, Flag::kCurveStart);
        w.prob("1");
        expc::ArraySlurPb(w, notes({"_thisEvnt", next}), 3);
    });
    return g;
}

struct GhostRow : RowHead {
    int cls; int drop; int beat;
};

// Ghost notes: a quiet short note between louder neighbours sounds 25 ticks at velocity 30 or
// less, by velocity band and beat class (the walking line's off-beat skip, the funk line's
// sixteenths).
SetGroup ghostGroup(const ScriptInfo& s)
{
    std::vector<GhostRow> rows;
    const std::vector<std::array<int, 2>> bands =
        walkingOnly(s) ? std::vector<std::array<int, 2>>{{1, 2}} : std::vector<std::array<int, 2>>{{1, 2}, {1, 3}, {2, 3}};
    for (const auto& [band, beat] : bands) {
        GhostRow r;
        r.name = (band == 1 ? "GhostSoft" : "GhostMid") + QByteArray(beat == 2 ? "Eighth" : "Sixteenth");
        r.cls = band; r.drop = band == 1 ? 6 : 12; r.beat = beat;
        r.trigger.velo = band == 1 ? 30 : 40;
        r.trigger.dur = 40;
        r.trigger.gap = 120;
        r.trigger.pre = 120;
        r.trigger.preVelo = 110;
        r.trigger.beat = beat;
        rows.push_back(r);
    }
    return planGroup<GhostRow>("ghost notes by velocity band and beat class", rows, [](UnitWriter& w, const ScriptInfo&, const GhostRow& r) {
        requireVelo(w, r.cls == 1 ? 1 : 36, r.cls == 1 ? 35 : 45);  // the cheap test first
        const QByteArray bit = bitOf(w, "_thisEvnt", 9, Flag::kDeadOrGhost);
        const QByteArray value = w.val("1 - " + bit);
        w.breakIfZero(value);
        const QByteArray beatClass2 = w.call1("BeatClass", {});
        require(w, beatClass2, r.beat);
        const QByteArray ghostClass = w.call1("GhostClass", {});
        require(w, ghostClass, r.cls);
        w.call("PutGate", {"25"});
        const QByteArray v = w.outVal();
        const QByteArray value2 = w.val("_thisEvnt.Velo - " + num(r.drop));
        srch::Lim(w, value2, 1, 30, outVar(v));
        w.call("PutVelo", {v});
        claim(w, "_thisEvnt", Flag::kDeadOrGhost);
        w.prob("1");
    });
}

struct SlapRow : RowHead {
    int cls; int which; int delta;
};

// Slap voices: thumbs by beat class (+6 on the bar line, +4 on a beat, +2 off it), pops after a
// thumb or high on a sixteenth (+12 velocity, gate at most G/2).
SetGroup slapGroup()
{
    std::vector<SlapRow> rows;
    for (int beat : {0, 1, 2}) {
        SlapRow r;
        r.name = "SlapThumb" + num(beat);
        r.cls = 1; r.which = beat; r.delta = 6 - 2 * beat;
        r.trigger.key = 40;
        r.trigger.beat = beat;
        rows.push_back(r);
    }
    for (int kind : {0, 1}) {
        SlapRow r;
        r.name = kind == 0 ? "SlapPopAfterThumb" : "SlapPopHigh";
        r.cls = 2; r.which = kind; r.delta = 12;
        r.trigger.key = kind == 0 ? 52 : 50;
        r.trigger.dur = 100;
        if (kind == 1) r.trigger.beat = 3;
        rows.push_back(r);
    }
    return planGroup<SlapRow>("slap thumbs by beat class and pops", rows, [](UnitWriter& w, const ScriptInfo&, const SlapRow& r) {
        requireFree(w, "_thisEvnt", {Flag::kDeadOrGhost, Flag::kDeleted, Flag::kVeloPlanned});
        const QByteArray slap = slapClass(w);
        require(w, slap, r.cls);
        if (r.cls == 1) {
            const QByteArray beatClass2 = w.call1("BeatClass", {});
            require(w, beatClass2, r.which);
        } else {
            const QByteArray popAfterThumb = w.call1("PopAfterThumb", {});
            require(w, popAfterThumb, r.which == 0 ? 1 : 0);
            const QByteArray grp = safeGrp(w);
            const QByteArray g2 = w.val(grp + " / 2");
            const QByteArray gate = w.outVal();
            const QByteArray planGate = w.call1("PlanGate", {});
            srch::Lim(w, planGate, 1, g2, outVar(gate));
            w.call("PutGate", {gate});
        }
        const QByteArray v = w.call1("PlanVelo", {});
        const QByteArray value = w.val(minusConst(v, -r.delta));
        w.call("PutVelo", {value});
        w.prob("1");
    });
}

struct BeatRow : RowHead {
    int beat;
};

// Octave pops: the low note of an X, X+12 figure is held to the pop less 10 ticks, by the
// thumb's beat class (the bar line, a beat, an off-beat eighth).
SetGroup octaveGroup()
{
    std::vector<BeatRow> rows;
    for (int beat : {0, 1, 2}) {
        BeatRow r;
        r.name = beat == 0 ? "OctaveThumbOnBar" : beat == 1 ? "OctaveThumbOnBeat" : "OctaveThumbOffBeat";
        r.beat = beat;
        r.trigger.key = 40;
        r.trigger.dur = 100;
        r.trigger.gap = 240;
        r.trigger.step = 12;
        r.trigger.beat = beat;
        rows.push_back(r);
    }
    return planGroup<BeatRow>("octave pops: the thumb held to the pop", rows, [](UnitWriter& w, const ScriptInfo&, const BeatRow& r) {
        const QByteArray octaveJump = w.call1("OctaveJump", {});
        w.breakIfZero(octaveJump);
        const QByteArray beatClass2 = w.call1("BeatClass", {});
        require(w, beatClass2, r.beat);
        requireFree(w, "_thisEvnt", {Flag::kJoinedNext, Flag::kDeadOrGhost, Flag::kDurPlanned});
        const QByteArray slot = slotOf(w, "_thisEvnt", 6);
        const QByteArray held = w.val(slot + " - 10");
        const QByteArray isMore = more(w, held, "_thisEvnt.Dur");
        w.breakIfZero(isMore);
        w.call("PutGate", {held});
        w.prob("1");
    });
}

// Length bands of the gate rows, in eighths of G: up to G, to 2G, longer.
constexpr std::array<std::array<int, 2>, 3> kLengthBands = {{{0, 8}, {8, 16}, {16, 0}}};
const char* bandName(int band) { return band == 0 ? "Short" : band == 1 ? "Beat" : "Long"; }

struct MuteRow : RowHead {
    int inRun; int lo8; int hi8; int keptPct;
};

// Muted voices: repeated runs x0.55, every other gate x0.65 by length band.
SetGroup muteGroup()
{
    std::vector<MuteRow> rows;
    MuteRow run;
    run.name = "MuteRun";
    run.inRun = 1;
    run.lo8 = run.hi8 = 0;
    run.keptPct = 55;
    run.trigger.dur = 100;
    run.trigger.gap = 120;
    rows.push_back(run);
    for (int band = 0; band < 3; ++band) {
        MuteRow r;
        r.name = QByteArray("Mute") + bandName(band);
        r.inRun = 0; r.lo8 = kLengthBands[std::size_t(band)][0]; r.hi8 = kLengthBands[std::size_t(band)][1]; r.keptPct = 65;
        r.trigger.dur = band == 0 ? 200 : band == 1 ? 600 : 1200;  // for a grouping time of 480
        rows.push_back(r);
    }
    return planGroup<MuteRow>("muted gates by run and length", rows, [](UnitWriter& w, const ScriptInfo&, const MuteRow& r) {
        requireFree(w, "_thisEvnt", {Flag::kJoinedNext, Flag::kDeadOrGhost, Flag::kDurPlanned});
        const QByteArray repeatRun = w.call1("RepeatRun", {});
        require(w, repeatRun, r.inRun);
        if (r.inRun == 0) requireDurBand(w, r.lo8, r.hi8);
        const QByteArray gate = w.outVal();
        const QByteArray value = w.val("_thisEvnt.Dur * " + num(r.keptPct) + " / 100");
        srch::Int(w, value, outVar(gate));
        w.call("PutGate", {gate});
        w.prob("1");
    });
}

struct SustainRow : RowHead {
    int lo8; int hi8; int earlyMs;
};

// Sustain: a note touching the next (gap up to G/4) is held to the next onset less ms(15)
// (walking crotchets of the acoustic bass ms(30)), by length band.
SetGroup sustainGroup(const ScriptInfo& s)
{
    std::vector<SustainRow> rows;
    const int lead = s.voiceType == 9 ? 30 : 15;
    for (int band = walkingOnly(s) ? 1 : 0; band < 3; ++band) {
        SustainRow r;
        r.name = QByteArray("Sustain") + bandName(band);
        r.lo8 = kLengthBands[std::size_t(band)][0]; r.hi8 = kLengthBands[std::size_t(band)][1]; r.earlyMs = lead;
        r.trigger.dur = band == 0 ? 200 : band == 1 ? 600 : 1200;  // for a grouping time of 480
        r.trigger.gap = r.trigger.dur + 40;
        rows.push_back(r);
    }
    return planGroup<SustainRow>("sustain to the next onset by length", rows, [](UnitWriter& w, const ScriptInfo&, const SustainRow& r) {
        requireFree(w, "_thisEvnt", {Flag::kJoinedNext, Flag::kDeleted, Flag::kDeadOrGhost, Flag::kDurPlanned});
        requireDurBand(w, r.lo8, r.hi8);
        const QByteArray grp = safeGrp(w);
        const QByteArray gap = slotOf(w, "_thisEvnt", 4);
        const QByteArray close = w.outVal();
        const QByteArray value = w.val("(" + grp + " / 4) + 1");
        srch::ValLess(w, gap, value, outVar(close));
        w.breakIfZero(close);
        const QByteArray msToTicks = w.call1("MsToTicks", {num(r.earlyMs)});
        const QByteArray slot = slotOf(w, "_thisEvnt", 6);
        const QByteArray held = w.val(slot + " - " + operand(msToTicks));
        const QByteArray gate = srch::Int(w, held);
        const QByteArray isMore = more(w, gate, "_thisEvnt.Dur");
        w.breakIfZero(isMore);
        w.call("PutGate", {gate});
        w.prob("1");
    });
}

struct RootRow : RowHead {
    int keyLo; int keyHi; int delta;
};

// Root accents: the chord root on the bar line, +6 from the open E string down, +4 above it.
SetGroup rootGroup()
{
    std::vector<RootRow> rows;
    for (int low : {1, 0}) {
        RootRow r;
        r.name = low ? "RootAccentLow" : "RootAccentHigh";
        r.keyLo = low ? 0 : 41; r.keyHi = low ? 40 : 127; r.delta = low ? 6 : 4;
        r.trigger.key = low ? 40 : 43;
        r.trigger.beat = 0;
        rows.push_back(r);
    }
    return planGroup<RootRow>("root accents on the bar line by register", rows, [](UnitWriter& w, const ScriptInfo&, const RootRow& row) {
        requireKeys(w, row.keyLo, row.keyHi);
        const QByteArray beatClass2 = w.call1("BeatClass", {});
        require(w, beatClass2, 0);
        requireFree(w, "_thisEvnt", {Flag::kDeadOrGhost, Flag::kDeleted});
        const QByteArray chordRoot = w.call1("ChordRoot", {});
        w.breakIfZero(chordRoot);
        const QByteArray v = w.call1("PlanVelo", {});
        const QByteArray value = w.val(minusConst(v, -row.delta));
        w.call("PutVelo", {value});
        w.prob("1");
    });
}

// The current note at least G long, and shorter than 2G (longer 0) or longer (longer 1).
void requireLengthBand(UnitWriter& w, const QByteArray& grp, int longer)
{
    const QByteArray least = w.val(grp + " - 1");
    const QByteArray isLong = more(w, "_thisEvnt.Dur", least);
    w.breakIfZero(isLong);
    const QByteArray twice = w.val(grp + " * 2");
    const QByteArray isLonger = more(w, "_thisEvnt.Dur", twice);
    require(w, isLonger, longer);
}

struct SlideInRow : RowHead {
    int longer;
};

// Slide into a phrase start on the bar line (at least G long), by length band.
SetGroup slideInGroup(const ScriptInfo& s)
{
    std::vector<SlideInRow> rows;
    const bool fretless = isFretless(s);
    for (int longer : {0, 1}) {
        SlideInRow r;
        r.name = "StartSlide";
        r.longer = longer;
        r.trigger.dur = longer ? 1200 : 600;  // for a grouping time of 480
        r.trigger.pre = 1440;
        r.trigger.beat = 0;
        rows.push_back(r);
    }
    SetGroup g = group<SlideInRow>(fretless ? "smooth slide into phrase starts by length" : "slide into phrase starts by length", rows, [fretless](UnitWriter& w, const ScriptInfo&, const SlideInRow& r) {
        const QByteArray start = srch::GetNoteInfoBit(w, "_thisEvnt", 7, ruleLayer::kPhraseStart);
        w.breakIfZero(start);
        const QByteArray beatClass2 = w.call1("BeatClass", {});
        require(w, beatClass2, 0);
        const QByteArray grp = safeGrp(w);
        requireLengthBand(w, grp, r.longer);
        requireFree(w, "_thisEvnt", {Flag::kJoinedPrev, Flag::kCurveStart, Flag::kDeleted, Flag::kDeadOrGhost});
        requireAlone(w, "_thisEvnt");
        claim(w, "_thisEvnt", Flag::kCurveStart);
        if (fretless) {
            const QByteArray tens = w.outVal();
            const QByteArray msToTicks = w.call1("MsToTicks", {r.longer ? "160" : "120"});
            const QByteArray value3 = w.val(msToTicks + " / 10");
            srch::Int(w, value3, outVar(tens));
            const QByteArray isMore3 = more(w, tens, "1");
            w.breakIfZero(isMore3);
            const QByteArray len = w.val(tens + " * 10");
            w.prob("1");
            expc::PitchCrv2(w, notes({"_thisEvnt"}), 5, 0, len, -300, 0, 4, 10);
            return;
        }
        const QByteArray len = w.call1("MsToTicks", {r.longer ? "120" : "90"});
        w.prob("1");
        expc::PitchSlide2(w, notes({"_thisEvnt"}), 5, 0, len, -500, 0, -3, 1);
    });
    return g;
}

struct SlideOffRow : RowHead {
    int longer; int cents;
};

// Slide off the last note before a rest of at least 2G (the note at least G long), over the last
// ms(250) of its planned gate (never its first half), by length band; rock and pick voices an
// octave, others 500 cents.
SetGroup slideOffGroup(const ScriptInfo& s)
{
    std::vector<SlideOffRow> rows;
    const int depth = isPick(s) ? -1200 : -500;
    for (int longer : {0, 1}) {
        SlideOffRow r;
        r.name = "slideDown";
        r.longer = longer; r.cents = depth;
        r.trigger.dur = longer ? 1200 : 600;
        r.trigger.gap = r.trigger.dur + 1440;
        rows.push_back(r);
    }
    SetGroup g = group<SlideOffRow>("slide off before rests by length", rows, [](UnitWriter& w, const ScriptInfo&, const SlideOffRow& r) {
        const QByteArray grp = safeGrp(w);
        const QByteArray value = w.val("(" + grp + " * 2) - 1");
        const QByteArray slot = slotOf(w, "_thisEvnt", 4);
        const QByteArray isMore = more(w, slot, value);
        w.breakIfZero(isMore);
        requireLengthBand(w, grp, r.longer);
        // A note slid or glided into keeps its one curve: no slide that turns back.
        requireFree(w, "_thisEvnt", {Flag::kJoinedNext, Flag::kCurveStart, Flag::kCurveEnd, Flag::kDeleted, Flag::kDeadOrGhost});
        requireAlone(w, "_thisEvnt");
        // The curve lies inside the note as it will sound: a gate planned shorter (a muted row)
        // ends it earlier.
        const QByteArray gate = plannedGate(w, "_thisEvnt");
        const QByteArray tail = w.call1("MsToTicks", {"250"});
        const QByteArray early = w.val(gate + " - " + operand(tail));
        const QByteArray half = w.val(gate + " / 2");
        const QByteArray latest = w.val(gate + " - 2");
        const QByteArray from = w.outVal();
        srch::Lim(w, early, half, latest, outVar(from));
        const QByteArray at = srch::Int(w, from);
        claim(w, "_thisEvnt", Flag::kCurveEnd);
        w.prob("1");
        expc::PitchSlide2(w, notes({"_thisEvnt"}), 5, at, gate, 0, r.cents, 3, 1);
    });
    return g;
}

// Rows of g up to n, the rest dropped; returns the rows taken.
int takeRows(ScriptTemplate& t, SetGroup g, int n)
{
    if (n <= 0) return 0;
    if (int(g.rows.size()) > n) g.rows.resize(std::size_t(n));
    const int taken = int(g.rows.size());
    t.add(std::move(g));
    return taken;
}

} // namespace

std::vector<TriggerNote> triggerLeadIn()
{
    std::vector<TriggerNote> notes;
    for (int i = 0; i < kJoinShare; ++i) notes.push_back({240 * i, 45 + (i * 5) / 2, 230, 90});
    while (int(notes.size()) < kJoinEvery) {
        const int i = int(notes.size()) - kJoinShare;
        notes.push_back({240 * kJoinShare + 120 * i, 45, 60, 80});
    }
    return notes;
}

ScriptTemplate bassRows(const ScriptInfo& info)
{
    ScriptTemplate t;
    for (SubroutineDef d : {ghostClassDef(), popAfterThumbDef(), octaveJumpDef(), repeatRunDef(), chordRootDef()})
        t.subs.add(std::move(d));
    if (info.compact) return t;
    t.add(ghostGroup(info));
    t.add(joinBudgetGroup(info));
    t.add(legatoSlideGroup(info));
    // The walking line's one fast step, its skip into the next root, meets a legato slide there:
    // hammers wait in reserve on the acoustic and fretless scripts.
    if (!walkingOnly(info)) t.add(hammerGroup(info));
    if (isSlap(info)) t.add(slapGroup());
    if (!walkingOnly(info)) t.add(octaveGroup());
    if (isMuted(info)) t.add(muteGroup());
    else t.add(sustainGroup(info));
    t.add(rootGroup());
    t.add(slideInGroup(info));
    t.add(slideOffGroup(info));
    // The vibrato leaves the notes a slide in or a glide already bends.
    SetGroup vibrato = vibratoFileGroup(info);
    if (!vibrato.rows.empty()) {
        vibrato.skeleton = [inner = vibrato.skeleton](UnitWriter& w, const ScriptInfo& s, const SetRow& r) {
            requireFree(w, "_thisEvnt", {Flag::kCurveStart, Flag::kJoinedPrev});
            inner(w, s, r);
        };
        t.add(std::move(vibrato));
    }
    // Bass reserves up to the budget, so that the shared reserves (which know no claims) stay out.
    const int layer = int(ruleLayer::analysisSets().size() + ruleLayer::tieSets().size() +
                          ruleLayer::commitSets(info.pbRange).size());
    int left = info.setCount - layer - t.rowCount();
    left -= takeRows(t, bassGateReserves(), (left + 1) / 2);
    takeRows(t, bassVeloReserves(), left);
    return t;
}
