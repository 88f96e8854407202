#include "rules/RuleFamilyGuitarLead.h"
#include "rules/RuleFamilies.h"
#include "rules/RuleAnalysisLayer.h"
#include "rules/RuleTemplateStepCalls.h"
#include "rules/RuleTemplateSteps.h"

#include <algorithm>
#include <array>
#include <functional>

namespace {

using namespace ruleLayer;

bool isJazz(const ScriptInfo& s) { return s.voiceType == 6; }
bool isOverdrive(const ScriptInfo& s) { return s.voiceType == 4 || s.voiceType == 5; }

// ---- Hammer-ons and pull-offs --------------------------------------------------------------------

struct HammerRow : RowHead {
    int step; int onsetDen; int drop;
};

// A fast stepwise pair of single notes played legato: a Line pair, the rest at most G/8 (or an
// overlap), the onset at most min(G, ms(180)) (G/2 for the pentatonic thirds, taken only in the
// figure X, X +- 3, X), the second note at most 8 louder; the pair starts on the eighth grid and
// 1 in 2 by the draw. Runs on the first note, after the trills.
SetGroup leadHammerGroup(const ScriptInfo& s, const std::vector<int>& steps)
{
    std::vector<HammerRow> rows;
    const int drop = isHot(s) ? 12 : isJazz(s) ? 6 : 8;
    const bool smooth = isSmooth(s);
    for (int step : steps) {
        HammerRow r;
        const int size = std::abs(step);
        r.name = smooth ? QByteArray(size <= 1 ? "HamCroma" : "HamGeneral")
                        : QByteArray(step > 0 ? "HamOn" : "PullOff") + num(size);
        r.step = step; r.onsetDen = size == 3 ? 2 : 1; r.drop = drop;
        r.trigger.key = 64;
        r.trigger.dur = 120;
        r.trigger.gap = 120;
        r.trigger.step = step;
        r.trigger.velo = 100;
        r.trigger.beat = 1;
        r.trigger.hashMod = 2;
        r.trigger.hash = 0;
        if (size == 3) r.trigger.repeats = 1;
        rows.push_back(r);
    }
    SetGroup g = group<HammerRow>("hammer-ons and pull-offs by step", rows, [smooth](UnitWriter& w, const ScriptInfo&, const HammerRow& r) {
        const QByteArray slot = slotOf(w, "_thisEvnt", 5);
        require(w, slot, r.step);
        requireChordSize(w, "_thisEvnt", 1);
        requireFree(w, "_thisEvnt", kJoinedPrev);
        requireFree(w, "_thisEvnt", kJoinedNext);
        const QByteArray part = grpPart(w, 1, 8);
        const QByteArray slot2 = slotOf(w, "_thisEvnt", 4);
        requireAtMost(w, slot2, part);
        const QByteArray onset = slotOf(w, "_thisEvnt", 6);
        const QByteArray fast = w.outVal();
        const QByteArray msToTicks = w.call1("MsToTicks", {"180"});
        const QByteArray part2 = grpPart(w, 1, r.onsetDen);
        srch::Lim(w, part2, 1, msToTicks, outVar(fast));
        requireAtMost(w, onset, fast);
        const QByteArray beatClass2 = w.call1("BeatClass", {});
        requireAtMost(w, beatClass2, "2");
        const QByteArray hash = w.call1("Hash", {"2"});
        require(w, hash, 0);
        const QByteArray next = nextLineNote(w);
        requireChordSize(w, next, 1);
        requireFree(w, next, kJoinedPrev);
        const QByteArray value = w.val("_thisEvnt.Velo + 8");
        requireAtMost(w, next + ".Velo", value);
        // A third only in the pentatonic figure that comes back: X, X +- 3, X.
        if (std::abs(r.step) == 3) {
            const QByteArray nextLine = nextLineOf(w, next);
            const QByteArray isEqual = equalsVal(w, nextLine + ".Key", "_thisEvnt.Key");
            w.breakIfZero(isEqual);
        }
        claim(w, "_thisEvnt", kJoinedNext);
        claim(w, next, kJoinedPrev);
        if (smooth) {
            // One attack: the second note starts with the first and bends to its own pitch.
            requireAlone(w, "_thisEvnt");
            requireAlone(w, next);
            claim(w, "_thisEvnt", kCurveEnd);
            claim(w, next, kCurveStart);
            w.prob("1");
            expc::ArraySlurPb(w, notes({"_thisEvnt", next}), 3);
            return;
        }
        slurPair(w, "_thisEvnt", onset, next, r.drop);
    });
    return g;
}

// ---- Trills by hammers -------------------------------------------------------------------------

struct TrillRow : RowHead {
    int chain; int drop;
};

// At least four single Line notes alternating between two keys 1-2 semitones apart, each onset
// at most G/2 and each rest at most G/8: every pair is hammered or pulled as the hammer-ons
// are. The start row takes the first pair of a trill (the next three steps alternate) and runs
// on its first note; the chain row runs on the second note of each later pair, whose first note
// the trill joined to the one before and which steps back the other way, so the pairs chain to
// the trill's end (a set passes by the notes its own lines joined, never the note it runs on).
// Both run before the hammer-ons.
SetGroup trillGroup(const ScriptInfo& s)
{
    std::vector<TrillRow> rows;
    const int drop = isHot(s) ? 12 : isJazz(s) ? 6 : 8;
    for (int chain : {0, 1}) {
        TrillRow r{{"hamTril"}, chain, drop};
        r.trigger.key = 62;
        r.trigger.dur = 110;
        r.trigger.gap = 120;
        r.trigger.step = 2;
        r.trigger.repeats = 2;
        rows.push_back(r);
    }
    SetGroup g = group<TrillRow>("trills by hammers: the first pair and the chained pairs", rows, [](UnitWriter& w, const ScriptInfo&, const TrillRow& r) {
        requireChordSize(w, "_thisEvnt", 1);
        requireFree(w, "_thisEvnt", kJoinedPrev);
        if (r.chain == 1) {
            // The second note of a pair whose first note the trill joined to the one before.
            const QByteArray prev = prevLineLeadingTo(w, "_thisEvnt");
            requireChordSize(w, prev, 1);
            const QByteArray bit = bitOf(w, prev, 9, kJoinedPrev);
            require(w, bit, 1);
            requireFree(w, prev, kJoinedNext);
            const QByteArray step = requireTrillStep(w, prev);
            const QByteArray prevLine = prevLineLeadingTo(w, prev);
            const QByteArray slot = slotOf(w, prevLine, 5);
            const QByteArray value = w.val(slot + " + " + step);
            const QByteArray isEqual = equalsVal(w, value, "0");
            w.breakIfZero(isEqual);
            claim(w, prev, kJoinedNext);
            claim(w, "_thisEvnt", kJoinedPrev);
            const QByteArray slot2 = slotOf(w, prev, 6);
            slurPair(w, prev, slot2, "_thisEvnt", r.drop);
            return;
        }
        requireFree(w, "_thisEvnt", kJoinedNext);
        const QByteArray step = requireTrillStep(w, "_thisEvnt");
        const QByteArray next = nextLineNote(w);
        requireChordSize(w, next, 1);
        requireFree(w, next, kJoinedPrev);
        // The next two steps alternate: X, Y, X, Y.
        const QByteArray trillStep = requireTrillStep(w, next);
        const QByteArray value2 = w.val(trillStep + " + " + step);
        const QByteArray isEqual2 = equalsVal(w, value2, "0");
        w.breakIfZero(isEqual2);
        const QByteArray third = nextLineOf(w, next);
        requireChordSize(w, third, 1);
        const QByteArray trillStep2 = requireTrillStep(w, third);
        const QByteArray isEqual3 = equalsVal(w, trillStep2, step);
        w.breakIfZero(isEqual3);
        claim(w, "_thisEvnt", kJoinedNext);
        claim(w, next, kJoinedPrev);
        const QByteArray slot3 = slotOf(w, "_thisEvnt", 6);
        slurPair(w, "_thisEvnt", slot3, next, r.drop);
    });
    return g;
}

// ---- Bend and release ----------------------------------------------------------------------------

struct LeadStepRow : RowHead {
    int step;
};

// A Line triple X, X+d, X of single notes without rests, the first two at most G long (the
// figure of eighths at a sixteenth grouping time): one attack bent up d semitones and back.
// Runs on the middle note.
SetGroup releaseBendGroup(const std::vector<int>& sizes)
{
    std::vector<LeadStepRow> rows;
    for (int d : sizes) {
        LeadStepRow r{{"choUpUpDn"}, d};
        r.trigger.key = 60 + d;
        r.trigger.pre = 120;
        r.trigger.dur = 240;
        r.trigger.gap = 240;
        r.trigger.step = -d;
        rows.push_back(r);
    }
    SetGroup g = group<LeadStepRow>("bend and release", rows, [](UnitWriter& w, const ScriptInfo&, const LeadStepRow& r) {
        requireChordSize(w, "_thisEvnt", 1);
        const QByteArray slot = slotOf(w, "_thisEvnt", 5);
        require(w, slot, -r.step);
        const QByteArray g1 = grpPart(w, 1, 1), g8 = grpPart(w, 1, 8);
        requireAtMost(w, "_thisEvnt.Dur", g1);
        const QByteArray slot2 = slotOf(w, "_thisEvnt", 4);
        requireAtMost(w, slot2, g8);
        requireFree(w, "_thisEvnt", kJoinedPrev);
        const QByteArray prev = prevLineLeadingTo(w, "_thisEvnt");
        const QByteArray slot3 = slotOf(w, prev, 5);
        require(w, slot3, r.step);
        requireChordSize(w, prev, 1);
        requireAtMost(w, prev + ".Dur", g1);
        const QByteArray slot4 = slotOf(w, prev, 4);
        requireAtMost(w, slot4, g8);
        requireFree(w, prev, kJoinedPrev);
        requireFree(w, prev, kJoinedNext);
        const QByteArray next = nextLineNote(w);
        requireChordSize(w, next, 1);
        requireFree(w, next, kJoinedPrev);
        // The bend takes ms(60), at most half the onset.
        for (const QByteArray& e : {prev, QByteArray("_thisEvnt"), next}) requireAlone(w, e);
        const QByteArray span = w.outVal();
        const QByteArray msToTicks = w.call1("MsToTicks", {"60"});
        const QByteArray value = w.val("(_thisEvnt.Time - " + prev + ".Time) / 2");
        srch::Lim(w, value, 1, msToTicks, outVar(span));
        const QByteArray isMore = more(w, span, "0");
        w.breakIfZero(isMore);
        claim(w, prev, kJoinedNext);
        claim(w, prev, kCurveEnd);
        claim(w, "_thisEvnt", kJoinedPrev);
        claim(w, "_thisEvnt", kJoinedNext);
        claim(w, next, kJoinedPrev);
        const QByteArray from = w.val("0 - " + operand(span));
        w.prob("1");
        expc::PitchGtrBend(w, notes({prev, "_thisEvnt", next}), 0, from, 0, 3, 3, 10);
    });
    return g;
}

// ---- Legato slides -------------------------------------------------------------------------------

// A Line pair of single notes: the rest at most G/8, the first at least ms(150) long, a step of
// 2-7 semitones, the target on a beat and longer than the first; 1 in 2 by the draw. The target
// moves to the first note's start and slides there in semitone steps. Runs on the first note.
SetGroup slideGroup(const std::vector<int>& steps)
{
    std::vector<LeadStepRow> rows;
    for (int step : steps) {
        LeadStepRow r{{step > 0 ? "slideUpUp" : "slideDnDn"}, step};
        r.trigger.key = 64;
        r.trigger.dur = 230;
        r.trigger.gap = 240;
        r.trigger.step = step;
        r.trigger.beat = 2;
        r.trigger.hashMod = 2;
        r.trigger.hash = 0;
        rows.push_back(r);
    }
    SetGroup g = group<LeadStepRow>("legato slides by step", rows, [](UnitWriter& w, const ScriptInfo&, const LeadStepRow& r) {
        const QByteArray slot = slotOf(w, "_thisEvnt", 5);
        require(w, slot, r.step);
        requireChordSize(w, "_thisEvnt", 1);
        requireFree(w, "_thisEvnt", kJoinedPrev);
        requireFree(w, "_thisEvnt", kJoinedNext);
        const QByteArray part = grpPart(w, 1, 8);
        const QByteArray slot2 = slotOf(w, "_thisEvnt", 4);
        requireAtMost(w, slot2, part);
        const QByteArray held = w.call1("MsToTicks", {"150"});
        requireAtMost(w, held, "_thisEvnt.Dur");
        const QByteArray hash = w.call1("Hash", {"2"});
        require(w, hash, 0);
        const QByteArray next = nextLineNote(w);
        requireChordSize(w, next, 1);
        requireFree(w, next, kJoinedPrev);
        const QByteArray isMore = more(w, next + ".Dur", "_thisEvnt.Dur");
        w.breakIfZero(isMore);
        // The target on the beat grid: its context's beat class at most 1.
        const QByteArray context = slotOf(w, next, 7);
        const QByteArray high = w.outVal(), beat = w.outVal();
        const QByteArray value = w.val(context + " / 256");
        srch::Int(w, value, outVar(high));
        srch::Rem(w, high, 16, outVar(beat));
        requireAtMost(w, beat, "1");
        requireAlone(w, "_thisEvnt");
        requireAlone(w, next);
        const QByteArray span = w.outVal();
        const QByteArray msToTicks = w.call1("MsToTicks", {"90"});
        const QByteArray value2 = w.val("_thisEvnt.Dur / 3");
        srch::Lim(w, value2, 1, msToTicks, outVar(span));
        claim(w, "_thisEvnt", kJoinedNext);
        claim(w, "_thisEvnt", kCurveEnd);
        claim(w, next, kJoinedPrev);
        claim(w, next, kCurveStart);
        const QByteArray from = w.val("0 - " + operand(span));
        w.prob("1");
        expc::PitchGtrSlide(w, notes({"_thisEvnt", next}), 3, from, 0, 3, -3, 1);
    });
    return g;
}

// ---- Slide-in --------------------------------------------------------------------------------

struct LeadLengthBandRow : RowHead {
    int lo8; int hi8;
};

// A long loud note starting a phrase, alone or the top of its chord, slides in from 3 semitones
// below over ms(70), 1 in 2 by the draw (the other half keeps its note for the vibrato). Rows by
// length band (in eighths of G).
SetGroup leadSlideInGroup(const std::vector<std::pair<int, int>>& bands)
{
    std::vector<LeadLengthBandRow> rows;
    for (const auto& [lo, hi] : bands) {
        LeadLengthBandRow r{{"StartSlide"}, lo, hi};
        r.trigger.key = 72;
        r.trigger.dur = lo * 480 / 8 + 10;
        r.trigger.pre = 1920;
        r.trigger.hashMod = 2;
        r.trigger.hash = 1;
        rows.push_back(r);
    }
    SetGroup g = group<LeadLengthBandRow>("slide-ins by length", rows, [](UnitWriter& w, const ScriptInfo& s, const LeadLengthBandRow& r) {
        const QByteArray bit = bitOf(w, "_thisEvnt", 7, kPhraseStart);
        require(w, bit, 1);
        requireVelo(w, 80, 127);
        requireTop(w, "_thisEvnt");
        requireDurBand(w, r.lo8, r.hi8);
        requireFree(w, "_thisEvnt", kCurveStart);
        requireFree(w, "_thisEvnt", kJoinedPrev);
        const QByteArray hash = w.call1("Hash", {"2"});
        require(w, hash, 1);
        requireAlone(w, "_thisEvnt");
        const QByteArray span = w.call1("MsToTicks", {"70"});
        const QByteArray isMore = more(w, span, "0");
        w.breakIfZero(isMore);
        const QByteArray isMore2 = more(w, "_thisEvnt.Dur", span);
        w.breakIfZero(isMore2);
        claim(w, "_thisEvnt", kCurveStart);
        const QByteArray msToTicks = w.call1("MsToTicks", {"120"});
        const QByteArray ahead = w.val("0 - " + operand(msToTicks));
        w.prob("1");
        expc::InitPbRange3(w, notes({"_thisEvnt"}), ahead, std::min(s.pbRange, 12));
        expc::PitchSlide2(w, notes({"_thisEvnt"}), 5, 0, span, -300, 0, -3, 1);
    });
    return g;
}

// ---- Falls ---------------------------------------------------------------------------------------

struct LeadFallRow : RowHead {
    int lo8; int hi8; int last;
};

// The last note of a phrase (a rest of at least G after it), alone or the top of its chord, at
// least G long, 1 in 2 by the draw, falls over its last ms(200) and rings ms(60) longer; it runs
// before the vibrato, which takes the other long notes. "05" pastes
// the five-semitone fall and the expression glide from the phrase files instead.
SetGroup leadFallGroup(const ScriptInfo& s, const std::vector<std::array<int, 3>>& bands)
{
    std::vector<LeadFallRow> rows;
    const bool files = s.name == "05";
    for (const auto& [lo, hi, last] : bands) {
        LeadFallRow r{{"slideDown"}, lo, hi, last};
        r.trigger.key = 52;  // below the vibrato rows of the scripts
        r.trigger.dur = lo * 480 / 8 + 10;
        r.trigger.gap = r.trigger.dur + 960;
        if (last) r.trigger.gap = r.trigger.dur + 16 * 480;
        r.trigger.hashMod = 2;
        r.trigger.hash = 0;
        rows.push_back(r);
    }
    SetGroup g = group<LeadFallRow>("falls by length", rows, [files](UnitWriter& w, const ScriptInfo& s, const LeadFallRow& r) {
        const QByteArray bit = bitOf(w, "_thisEvnt", 7, kPhraseEnd);
        require(w, bit, 1);
        // One fall a chord, on the note the vibrato would take.
        requireTop(w, "_thisEvnt");
        // last: before a rest of 16G or more, or the part's end, where no near note puts the bend
        // back: a slide that restores at its own end. Before shorter rests "05" pastes the files.
        const QByteArray part = grpPart(w, 16, 1);
        const QByteArray value = w.val(part + " - 1");
        const QByteArray slot = slotOf(w, "_thisEvnt", 4);
        const QByteArray isMore = more(w, slot, value);
        require(w, isMore, r.last);
        requireDurBand(w, r.lo8, r.hi8);
        const QByteArray hash = w.call1("Hash", {"2"});
        require(w, hash, 0);
        requireFree(w, "_thisEvnt", kCurveEnd);
        requireFree(w, "_thisEvnt", kVibrato);
        requireFree(w, "_thisEvnt", kJoinedNext);
        requireAlone(w, "_thisEvnt");
        // Not a restrike that the ties will join to the note before it.
        const QByteArray prev = prevLineLeadingTo(w, "_thisEvnt");
        const QByteArray sameKey = equalsVal(w, prev + ".Key", "_thisEvnt.Key");
        const QByteArray rest = w.val("_thisEvnt.Time - " + prev + ".Time - " + prev + ".Dur");
        const QByteArray close = more(w, num(kTieGap + 1), rest);
        const QByteArray value2 = w.val("1 - (" + sameKey + " * " + close + ")");
        w.breakIfZero(value2);
        const QByteArray ring = w.call1("MsToTicks", {"60"});
        const QByteArray span = w.call1("MsToTicks", {files ? "250" : "200"});
        const QByteArray value3 = w.val(span + " + 1");
        const QByteArray isMore2 = more(w, "_thisEvnt.Dur", value3);
        w.breakIfZero(isMore2);
        std::function<void()> pb, cc;
        if (files && r.last == 0) {
            // The file's bend is back only at the next note: not ahead of a slide-in.
            requireNextStartsPlain(w);
            const QByteArray fall = w.str("Sdn5nt.mid"), glide = w.str("GlisDn.mid");
            const QByteArray a = w.outVal(), b = w.outVal();
            srch::GetSmfSize(w, fall, outVar(a));
            const QByteArray isMore3 = more(w, a, "0");
            w.breakIfZero(isMore3);
            srch::GetSmfSize(w, glide, outVar(b));
            const QByteArray isMore4 = more(w, b, "0");
            w.breakIfZero(isMore4);
            const QByteArray from = w.val("_thisEvnt.Dur - " + operand(span));
            const QByteArray to = w.val("_thisEvnt.Dur + " + operand(ring));
            // Stretched over the window; the bend is back at the next note, the glide puts the
            // earlier level back at the window's end, so the rest is at that level again.
            pb = [&w, fall, from, to] { expc::FileSmfContPb4(w, notes({"_thisEvnt"}), fall, 8, from, to, 100, 100, 10); };
            cc = [&w, glide, from, to] { expc::FileSmfContCc3(w, notes({"_thisEvnt"}), glide, 44, from, to, 11, 70, 4); };
        } else {
            const QByteArray from = w.val("_thisEvnt.Dur - " + operand(span));
            pb = [&w, from] { expc::PitchSlide2(w, notes({"_thisEvnt"}), 5, from, "_thisEvnt.Dur", 0, -700, 3, 1); };
        }
        const QByteArray gate = w.call1("PlanGate", {});
        const QByteArray value4 = w.val(gate + " + " + operand(ring));
        w.call("PutGate", {value4});
        claim(w, "_thisEvnt", kCurveEnd);
        const QByteArray msToTicks = w.call1("MsToTicks", {"120"});
        const QByteArray ahead = w.val("0 - " + operand(msToTicks));
        w.prob("1");
        if (!(files && r.last == 0)) expc::InitPbRange3(w, notes({"_thisEvnt"}), ahead, std::min(s.pbRange, 12));
        pb();
        if (cc) cc();
    });
    return g;
}

} // namespace


namespace guitarLead {

Tables scriptTables(const ScriptInfo& s)
{
    Tables t;
    if (s.voiceType < 0 || s.voiceType > 8 || s.compact) return t;
    t.depthSpread = kVibratoDepthSpread;
    const Tables full = fullTables(s);
    t.vibratoBands = guitarVibratoBands(s, false);
    // The strum-and-ring script: only the solo line's long notes.
    if (s.name == "03") return t;
    t.trills = true;
    t.hammerSteps = full.hammerSteps;
    t.slideSteps = full.slideSteps;
    t.slideInBands = full.slideInBands;
    // Smaller budgets: the wider slides and the thirds go first, then the longest slide-in band
    // merges into the one below it.
    if (s.setCount < 95) t.slideSteps = {2, 3, 4, 5, -2, -3, -4, -5};
    if (s.setCount < 85) {
        t.slideSteps = {2, 3, 4, -2, -3, -4};
        t.hammerSteps = {1, 2, -1, -2};
        t.slideInBands = {{16, 32}, {32, 0}};
    }
    if (!isJazz(s) && s.voiceType != 7 && s.voiceType != 8) t.releaseBends = {2};
    // Falls by length before rests, and the part's last note.
    if (!isJazz(s) && (isHot(s) || isOverdrive(s))) t.fallBands = {{8, 16, 0}, {16, 32, 0}, {32, 0, 0}, {32, 0, 1}};
    return t;
}

Tables fullTables(const ScriptInfo& s)
{
    Tables t;
    t.hammerSteps = {1, 2, 3, -1, -2, -3};
    t.slideSteps = {2, 3, 4, 5, 6, 7, -2, -3, -4, -5, -6, -7};
    t.slideInBands = {{16, 32}, {32, 64}, {64, 0}};
    if (!isJazz(s)) t.releaseBends = {1, 2};
    if (!isJazz(s) && (isHot(s) || isOverdrive(s))) t.fallBands = {{8, 16, 0}, {16, 32, 0}, {32, 0, 0}, {8, 0, 1}};
    t.vibratoBands = guitarVibratoBands(s, true);
    t.depthSpread = 0;
    t.trills = true;
    return t;
}

ScriptTemplate rows(const ScriptInfo& s, const Tables& t)
{
    ScriptTemplate out;
    if (t.trills) out.add(trillGroup(s));
    if (!t.hammerSteps.empty()) out.add(leadHammerGroup(s, t.hammerSteps));
    if (!t.releaseBends.empty()) out.add(releaseBendGroup(t.releaseBends));
    if (!t.slideSteps.empty()) out.add(slideGroup(t.slideSteps));
    if (!t.slideInBands.empty()) out.add(leadSlideInGroup(t.slideInBands));
    // Falls before the vibrato: a long phrase end falls 1 in 2 by the draw, the vibrato takes the
    // others.
    if (!t.fallBands.empty()) out.add(leadFallGroup(s, t.fallBands));
    if (!t.vibratoBands.empty()) out.add(vibratoBandRows(s, t.vibratoBands, t.depthSpread));
    return out;
}

} // namespace guitarLead

ScriptTemplate guitarLeadRows(const ScriptInfo& info) { return guitarLead::rows(info, guitarLead::scriptTables(info)); }
