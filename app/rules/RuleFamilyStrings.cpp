#include "rules/RuleAnalysisLayer.h"
#include "rules/RuleFamilies.h"
#include "rules/RuleTemplateStepCalls.h"
#include "rules/RuleTemplateSteps.h"

namespace {

using ruleLayer::kDurPlanned;

} // namespace

// Bowed-string scripts: the section voices carry their own attack and vibrato, so the rows
// shape them with gates (legato, spiccato, stops), velocities (accents, tremolo) and the CC1 and
// CC11 envelopes of held notes. The variant names the bowing: "legato" slurs every touching
// pair and glides into some leaps between long notes, "active" and "pop" slur only long notes
// and play short ones off the string. Kino scripts swell over longer spans and glide slower.
namespace {

bool detached(const ScriptInfo& s) { return s.variant == "active" || s.variant == "pop"; }
bool kino(const ScriptInfo& s) { return s.name.startsWith("8_"); }

struct StringsStepRangeRow : RowHead {
    int dir; int lo; int hi;
};

// Legato: a Line note touching the next one (a rest of at most G/4, G/2 for the legato
// bowing) is held ms(25) into it, by the signed step to it (dir direction, lo-hi semitones).
SetGroup stringsLegatoGroup(const ScriptInfo& info)
{
    std::vector<StringsStepRangeRow> rows;
    const struct {
        const char* name;
        int dir, lo, hi;
    } lines[] = {{"LegatoStepUp", 1, 1, 2}, {"LegatoLeapUp", 1, 3, 24}, {"LegatoStepDown", -1, 1, 2}, {"LegatoLeapDown", -1, 3, 48}};
    for (const auto& x : lines) {
        StringsStepRangeRow r{{x.name}, x.dir, x.lo, x.hi};
        r.trigger.dur = detached(info) ? 960 : 480;
        r.trigger.gap = r.trigger.dur;
        r.trigger.step = x.dir * x.lo;
        r.trigger.key = 64;
        rows.push_back(r);
    }
    return planGroup<StringsStepRangeRow>("legato slurs by step", rows, [](UnitWriter& w, const ScriptInfo& s, const StringsStepRangeRow& r) {
        const QByteArray grp = safeGrp(w);
        // Active and pop bowings slur only notes of 2G and longer.
        if (detached(s)) {
            const QByteArray value = w.val(grp + " * 2");
            requireDur(w, value);
        }
        const QByteArray gap = slotOf(w, "_thisEvnt", 4);
        const QByteArray value2 = w.val(grp + (detached(s) ? " / 4" : " / 2"));
        requireRange(w, gap, "0", value2);
        const QByteArray slot = slotOf(w, "_thisEvnt", 5);
        const QByteArray step = w.val(num(r.dir) + " * " + slot);
        requireRange(w, step, num(r.lo), num(r.hi));
        const QByteArray bit = bitOf(w, "_thisEvnt", 9, ruleLayer::kDurPlanned);
        const QByteArray value3 = w.val("1 - " + bit);
        w.breakIfZero(value3);
        requireFree(w, "_thisEvnt", ruleLayer::kJoinedNext);
        requireHeadWithKey(w);
        const QByteArray onset = slotOf(w, "_thisEvnt", 6);
        const QByteArray msToTicks = w.call1("MsToTicks", {"25"});
        const QByteArray value4 = w.val(onset + " + " + msToTicks);
        w.call("PutGate", {value4});
        w.prob("1");
    });
}

// Portamento (legato bowing): a single Line note touching the next single one a leap away
// (dir direction, lo-hi semitones, at most the range of 12), both held at least max(2G,
// ms(600)), one pair in three by the hash, is played as one bow stroke gliding into the second
// pitch over ms(140) before it (Kino: ms(200)), in whole steps of 10 ticks.
SetGroup portamentoGroup(const ScriptInfo& info)
{
    std::vector<StringsStepRangeRow> rows;
    if (info.variant != "legato") return {};
    const struct {
        const char* name;
        int dir, lo, hi;
    } lines[] = {{"slideUpUp", 1, 5, 7}, {"slideUpUp", 1, 8, 12}, {"slideDnDn", -1, 5, 12}};
    for (const auto& x : lines) {
        StringsStepRangeRow r{{x.name}, x.dir, x.lo, x.hi};
        r.trigger.dur = 1000;
        r.trigger.gap = 1010;
        r.trigger.nextDur = 1000;
        r.trigger.step = x.dir * x.hi;
        r.trigger.hashMod = 3;
        r.trigger.hash = 0;
        rows.push_back(r);
    }
    SetGroup g = group<StringsStepRangeRow>("portamento into leaps", rows, [](UnitWriter& w, const ScriptInfo& s, const StringsStepRangeRow& r) {
        const QByteArray grp = safeGrp(w);
        const QByteArray slot = slotOf(w, "_thisEvnt", 5);
        const QByteArray step = w.val(num(r.dir) + " * " + slot);
        requireRange(w, step, num(r.lo), num(r.hi));
        const QByteArray value = w.val(grp + " / 2");
        const QByteArray slot2 = slotOf(w, "_thisEvnt", 4);
        requireRange(w, slot2, "0", value);
        const QByteArray least = w.outVal();
        const QByteArray msToTicks = w.call1("MsToTicks", {"600"});
        const QByteArray value2 = w.val(grp + " * 2");
        srch::SelType(w, 0, value2, msToTicks, outVar(least));
        requireDur(w, least);
        const QByteArray hash = w.call1("Hash", {"3"});
        require(w, hash, 0);
        requireChordSize(w, "_thisEvnt", 1);
        for (int bit : {ruleLayer::kJoinedPrev, ruleLayer::kJoinedNext, ruleLayer::kCurveStart, kDurPlanned})
            requireFree(w, "_thisEvnt", bit);
        requireHeadWithKey(w);
        const QByteArray next = nextLineNote(w);
        requireChordSize(w, next, 1);
        const QByteArray value3 = w.val(least + " - 1");
        const QByteArray isMore = more(w, next + ".Dur", value3);
        w.breakIfZero(isMore);
        for (int bit : {ruleLayer::kJoinedPrev, ruleLayer::kCurveStart}) requireFree(w, next, bit);
        requireAlone(w, "_thisEvnt");
        requireAlone(w, next);
        const QByteArray tens = w.outVal();
        const QByteArray msToTicks2 = w.call1("MsToTicks", {kino(s) ? "200" : "140"});
        const QByteArray value4 = w.val(operand(msToTicks2) + " / 10");
        srch::Int(w, value4, outVar(tens));
        const QByteArray isMore2 = more(w, tens, "1");
        w.breakIfZero(isMore2);
        for (int bit : {ruleLayer::kJoinedNext, ruleLayer::kDeleted, ruleLayer::kCurveStart}) claim(w, "_thisEvnt", bit);
        for (int bit : {ruleLayer::kJoinedPrev, ruleLayer::kCurveStart}) claim(w, next, bit);
        w.prob("1");
        const QByteArray value5 = w.val("0 - (" + tens + " * 10)");
        expc::PitchGtrBend(w, notes({"_thisEvnt", next}), 3, value5, 0, 4, 4, 10);
    });
    return g;
}

struct StaccatoRow : RowHead {
    enum Kind { OnBeat, OffBeat, Detache };
    Kind kind;
    int accent;  // velocity change
};

// Active and pop bowings: spiccato (a note at most half its onset interval, that interval at
// most G) keeps 60 % of its gate, with +5 on the bar line and the beats (kind 0: beat classes
// 0-1, 1: 2-3); a detached note of at most G touching the next one leaves ms(10) before it.
SetGroup staccatoGroup(const ScriptInfo& info)
{
    if (!detached(info)) return {};
    StaccatoRow on{{"SpiccatoOnBeat"}, StaccatoRow::OnBeat, 5}, off{{"SpiccatoOffBeat"}, StaccatoRow::OffBeat, 0},
        det{{"Detache"}, StaccatoRow::Detache, 0};
    on.trigger.dur = off.trigger.dur = 200;
    on.trigger.gap = off.trigger.gap = 480;
    on.trigger.beat = 1;
    off.trigger.beat = 2;
    det.trigger.dur = 240;
    det.trigger.gap = 240;
    const std::vector<StaccatoRow> rows = {on, off, det};
    return planGroup<StaccatoRow>("spiccato and detache", rows, [](UnitWriter& w, const ScriptInfo&, const StaccatoRow& r) {
        const QByteArray grp = safeGrp(w);
        const QByteArray value = w.val(grp + " + 1");
        requireDur(w, "1", value);
        const QByteArray onset = slotOf(w, "_thisEvnt", 6);
        const QByteArray gate = w.call1("PlanGate", {});
        if (r.kind == StaccatoRow::Detache) {
            // Detache: touching, or nearly.
            const QByteArray gap = w.call1("MsToTicks", {"10"});
            const QByteArray slot = slotOf(w, "_thisEvnt", 4);
            const QByteArray isMore = more(w, gap, slot);
            w.breakIfZero(isMore);
            requireHeadWithKey(w);
            const QByteArray kept = w.val(onset + " - " + gap);
            const QByteArray isMore2 = more(w, gate, kept);
            w.breakIfZero(isMore2);
            w.call("PutGate", {kept});
            w.prob("1");
            return;
        }
        const QByteArray value2 = w.val(grp + " + 1");
        const QByteArray isMore3 = more(w, value2, onset);
        w.breakIfZero(isMore3);
        const QByteArray value3 = w.val("_thisEvnt.Dur * 2");
        const QByteArray value4 = w.val(onset + " + 1");
        const QByteArray isMore4 = more(w, value4, value3);
        w.breakIfZero(isMore4);
        const QByteArray beat = w.call1("BeatClass", {});
        if (r.kind == StaccatoRow::OnBeat) {
            const QByteArray isMore5 = more(w, "2", beat);
            w.breakIfZero(isMore5);
        }
        else {
            const QByteArray isMore6 = more(w, beat, "1");
            w.breakIfZero(isMore6);
        }
        requireHeadWithKey(w);
        const QByteArray kept = w.outVal();
        const QByteArray value5 = w.val(gate + " * 6 / 10");
        srch::Int(w, value5, outVar(kept));
        w.call("PutGate", {kept});
        if (r.accent != 0) {
            const QByteArray planVelo = w.call1("PlanVelo", {});
            const QByteArray value6 = w.val(planVelo + " + " + num(r.accent));
            w.call("PutVelo", {value6});
        }
        w.prob("1");
    });
}

struct StopRow : RowHead {
    int size; int veloLo;
};

// Active and pop bowings: a loud short chord of three or four notes (size) is played as a stop,
// the low notes first: the lowest (two lowest of four) sound ms(35) + ms(60) from the chord's
// start, the middle note of three keeps its time, the high notes enter ms(35) late and keep
// their ends, at least ms(60) long.
SetGroup stopGroup(const ScriptInfo& info)
{
    std::vector<StopRow> rows;
    if (!detached(info)) return {};
    for (int size : {3, 4}) {
        StopRow r{{size == 3 ? "TripleStop" : "QuadrupleStop"}, size, 95};
        r.trigger.velo = 105;
        r.trigger.dur = 400;
        rows.push_back(r);
    }
    return planGroup<StopRow>("triple and quadruple stops", rows, [](UnitWriter& w, const ScriptInfo&, const StopRow& r) {
        requireVelo(w, r.veloLo, 127);
        const QByteArray size = w.outVal();
        const QByteArray slot = slotOf(w, "_thisEvnt", 7);
        srch::Rem(w, slot, 16, outVar(size));
        require(w, size, r.size);
        const QByteArray grp = safeGrp(w);
        const QByteArray head = srch::GetChordFirst(w, "_thisEvnt");
        const QByteArray is = srch::IsEvnt(w, head);
        w.breakIfZero(is);
        const QByteArray value = w.val(head + ".Dur");
        const QByteArray value2 = w.val(grp + " * 2 + 1");
        const QByteArray isMore = more(w, value2, value);
        w.breakIfZero(isMore);
        // The note's place in its chord from the bottom: members above it (rank) counted down.
        const QByteArray high = w.outVal(), rank = w.outVal();
        const QByteArray slot2 = slotOf(w, "_thisEvnt", 7);
        const QByteArray value3 = w.val(slot2 + " / 16");
        srch::Int(w, value3, outVar(high));
        srch::Rem(w, high, 16, outVar(rank));
        const QByteArray fromBottom = w.val(num(r.size - 1) + " - " + rank);
        const QByteArray lead = w.call1("MsToTicks", {"35"});
        const QByteArray hold = w.call1("MsToTicks", {"60"});
        const QByteArray start = w.val(head + ".Time");
        const QByteArray end = w.val("_thisEvnt.Time + _thisEvnt.Dur");
        // Early notes: the lowest of three, the two lowest of four.
        const QByteArray early = more(w, num(r.size == 3 ? 1 : 2), fromBottom);
        const QByteArray late = more(w, fromBottom, "1");
        const QByteArray lateStart = w.val(start + " + " + lead);
        const QByteArray shortGate = w.val(lead + " + " + hold);
        const QByteArray lateGate = w.outVal();
        const QByteArray value4 = w.val(end + " - " + lateStart);
        srch::SelType(w, 0, value4, hold, outVar(lateGate));
        const QByteArray keptGate = w.val(end + " - " + start);
        // Gate: early short, late from its new start, the middle note from the chord's start.
        const QByteArray gate1 = w.outVal(), gate = w.outVal();
        srch::SelSw(w, early, keptGate, shortGate, outVar(gate1));
        srch::SelSw(w, late, gate1, lateGate, outVar(gate));
        const QByteArray at = srch::SelSw(w, late, start, lateStart);
        w.call("PutGate", {gate});
        srch::PutNoteInfo(w, "_thisEvnt", 0, at);
        srch::PutNoteInfoBit(w, "_thisEvnt", 9, ruleLayer::kTimePlanned, 1);
        w.prob("1");
    });
}

struct BeatAccentRow : RowHead {
    int beat; int delta;
};

// Metric accents of Line notes by beat class (beat), scaled by the variant's accent strength.
SetGroup stringsAccentGroup(const ScriptInfo& info)
{
    std::vector<BeatAccentRow> rows;
    static const int kDelta[4] = {4, 2, -1, -2};
    static const char* kName[4] = {"BowAccentBar", "BowAccentBeat", "BowOffBeat", "BowSixteenth"};
    for (int beat = 0; beat < 4; ++beat) {
        int delta = kDelta[beat] * info.accentPct / 100;
        if (delta == 0) delta = kDelta[beat] > 0 ? 1 : -1;
        BeatAccentRow r{{kName[beat]}, beat, delta};
        r.trigger.beat = beat;
        rows.push_back(r);
    }
    return planGroup<BeatAccentRow>("bow accents by beat class", rows, [](UnitWriter& w, const ScriptInfo&, const BeatAccentRow& r) {
        const QByteArray beatClass2 = w.call1("BeatClass", {});
        require(w, beatClass2, r.beat);
        requireHeadWithKey(w);
        const QByteArray planVelo = w.call1("PlanVelo", {});
        const QByteArray value = w.val(minusConst(planVelo, -r.delta));
        w.call("PutVelo", {value});
        w.prob("1");
    });
}

struct TremoloRow : RowHead {
    int odd; int delta;
};

// Measured tremolo: a Line note repeated at most G/2 later, within a run of at least six
// repeats, alternates -4 and +2 by its cell of the repeat grid (odd the cell's parity).
SetGroup tremoloGroup(const ScriptInfo&)
{
    std::vector<TremoloRow> rows;
    for (int odd : {0, 1}) {
        TremoloRow r{{odd ? "TremoloUp" : "TremoloDown"}, odd, odd ? 2 : -4};
        r.trigger.dur = 110;
        r.trigger.gap = 120;
        r.trigger.pre = 120;
        rows.push_back(r);
    }
    return planGroup<TremoloRow>("measured tremolo", rows, [](UnitWriter& w, const ScriptInfo&, const TremoloRow& r) {
        const QByteArray grp = safeGrp(w);
        const QByteArray slot = slotOf(w, "_thisEvnt", 5);
        require(w, slot, 0);
        const QByteArray onset = slotOf(w, "_thisEvnt", 6);
        const QByteArray value = w.val(grp + " / 2 + 1");
        const QByteArray isMore = more(w, value, onset);
        w.breakIfZero(isMore);
        requireHeadWithKey(w);
        // Six repeats: the notes of the key within five onsets either side.
        const QByteArray from = w.outVal();
        const QByteArray value2 = w.val("_thisEvnt.Time - (" + onset + " * 5)");
        srch::SelType(w, 0, value2, 0, outVar(from));
        const QByteArray count = w.outVal(), atLeast = w.outVal(), same = w.outVal();
        srch::ClrAllArrayEvnt(w);
        const QByteArray value3 = w.val("_thisEvnt.Time + (" + onset + " * 5)");
        srch::PutArrayEvntArea(w, from, value3, outVar(count));
        srch::RmvArrayEvntType(w, 8, "_thisEvnt.Key", outVar(atLeast));
        srch::RmvArrayEvntType(w, 9, "_thisEvnt.Key", outVar(same));
        const QByteArray isMore2 = more(w, same, "5");
        w.breakIfZero(isMore2);
        const QByteArray cell = w.outVal(), parity = w.outVal();
        const QByteArray value4 = w.val("_thisEvnt.Time / " + onset);
        srch::Int(w, value4, outVar(cell));
        srch::Rem(w, cell, 2, outVar(parity));
        require(w, parity, r.odd);
        const QByteArray planVelo = w.call1("PlanVelo", {});
        const QByteArray value5 = w.val(minusConst(planVelo, -r.delta));
        w.call("PutVelo", {value5});
        w.prob("1");
    });
}

struct RegisterCurveRow : RowHead {
    int longer; int upper; int level;
};

// Delayed vibrato on held Line notes: CC1 replaced by a rise from 0 to the row's depth from
// ms(300) to the note's end, where the old value comes back (at the end rather than at the next
// note: a next note close behind, or none, would leave the rise standing); by length (longer 1: from 4G, 0:
// from max(2G, ms(700)) up to 4G) and side of middle C (upper).
SetGroup stringsVibratoGroup(const ScriptInfo&)
{
    std::vector<RegisterCurveRow> rows;
    for (int longer : {0, 1})
        for (int upper : {0, 1}) {
            RegisterCurveRow r{{QByteArray("VibCc1") + (longer ? "Long" : "Mid") + (upper ? "Hi" : "Lo")}, longer, upper, longer ? 70 : 55};
            r.trigger.dur = longer ? 2400 : 1200;
            r.trigger.gap = r.trigger.dur + 480;
            r.trigger.key = upper ? 72 : 48;
            rows.push_back(r);
        }
    SetGroup g = group<RegisterCurveRow>("CC1 vibrato by length and register", rows, [](UnitWriter& w, const ScriptInfo&, const RegisterCurveRow& r) {
        const QByteArray grp = safeGrp(w);
        const QByteArray four = w.val(grp + " * 4");
        if (r.longer) {
            requireDur(w, four);
        } else {
            const QByteArray least = w.outVal();
            const QByteArray msToTicks = w.call1("MsToTicks", {"700"});
            const QByteArray value = w.val(grp + " * 2");
            srch::SelType(w, 0, value, msToTicks, outVar(least));
            requireDur(w, least, four);
        }
        requireSide(w, r.upper);
        requireEndsBeforeNextLine(w);
        requireHeadWithKey(w);
        const QByteArray delay = w.call1("MsToTicks", {"300"});
        w.prob("1");
        expc::StresContCcNoteCrv(w, notes({"_thisEvnt"}), 3, 1, delay, "_thisEvnt.Dur", 0, r.level, 6, 20);
    });
    return g;
}

// Swells into held Line notes, added to the CC11 in force and restored at each curve's end, so
// they work from the controller's default (127) as from any level: notes from 4G crescendo over
// their first half (Kino: three quarters) and fall back over the rest; notes from 2G up to 4G
// only crescendo. By length (longer) and side of middle C (upper: depth level).
SetGroup stringsSwellGroup(const ScriptInfo&)
{
    std::vector<RegisterCurveRow> rows;
    for (int longer : {1, 0})
        for (int upper : {0, 1}) {
            RegisterCurveRow r{{QByteArray("Swell") + (longer ? "Long" : "Mid") + (upper ? "Hi" : "Lo")}, longer, upper, upper ? -25 : -20};
            r.trigger.dur = longer ? 2400 : 1200;
            r.trigger.gap = r.trigger.dur + 480;
            r.trigger.key = upper ? 72 : 48;
            rows.push_back(r);
        }
    SetGroup g = group<RegisterCurveRow>("CC11 swells by length and register", rows, [](UnitWriter& w, const ScriptInfo& s, const RegisterCurveRow& r) {
        const QByteArray grp = safeGrp(w);
        const QByteArray four = w.val(grp + " * 4");
        if (r.longer) requireDur(w, four);
        else {
            const QByteArray value = w.val(grp + " * 2");
            requireDur(w, value, four);
        }
        requireSide(w, r.upper);
        requireEndsBeforeNextLine(w);
        requireHeadWithKey(w);
        const QByteArray rise = w.outVal();
        const int pct = kino(s) ? 75 : 50;
        const QByteArray value2 = w.val("_thisEvnt.Dur * " + num(pct) + " / 100");
        srch::Int(w, value2, outVar(rise));
        w.prob("1");
        expc::StresContCcNoteCrv(w, notes({"_thisEvnt"}), 2, 11, 0, rise, r.level, 0, 4, 20);
        if (r.longer) {
            const QByteArray from = w.val(rise + " + 20");
            expc::StresContCcNoteCrv(w, notes({"_thisEvnt"}), 2, 11, from, "_thisEvnt.Dur", 0, -15, -4, 20);
        }
    });
    return g;
}

struct LevelRow : RowHead {
    int level;
};

// Phrase-end release: a Line note ending a phrase, held more than G/2 but shorter than 4G (a
// longer one already falls back with its swell), lets CC11 fall by 20 over its last ms(250)
// (never before its middle); the level in force comes back at its end.
SetGroup releaseGroup(const ScriptInfo&)
{
    std::vector<LevelRow> rows;
    LevelRow r{{"PhraseRelease"}, -20};
    r.trigger.dur = 720;
    r.trigger.gap = 720 + 960;
    rows.push_back(r);
    SetGroup g = group<LevelRow>("phrase-end release", rows, [](UnitWriter& w, const ScriptInfo&, const LevelRow& row) {
        const QByteArray grp = safeGrp(w);
        const QByteArray value = w.val(grp + " * 4");
        const QByteArray value2 = w.val(grp + " / 2 + 1");
        requireDur(w, value2, value);
        const QByteArray bit = bitOf(w, "_thisEvnt", 7, ruleLayer::kPhraseEnd);
        w.breakIfZero(bit);
        requireEndsBeforeNextLine(w);
        requireHeadWithKey(w);
        const QByteArray tail = w.call1("MsToTicks", {"250"});
        const QByteArray from = w.outVal();
        const QByteArray value3 = w.val("_thisEvnt.Dur / 2 + 20");
        const QByteArray value4 = w.val("_thisEvnt.Dur - " + tail);
        srch::SelType(w, 0, value4, value3, outVar(from));
        const QByteArray at = srch::Int(w, from);
        const QByteArray value5 = w.val("_thisEvnt.Dur - 40");
        const QByteArray isMore = more(w, value5, at);
        w.breakIfZero(isMore);
        w.prob("1");
        expc::StresContCcNoteCrv(w, notes({"_thisEvnt"}), 2, 11, at, "_thisEvnt.Dur", 0, row.level, 4, 20);
    });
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
    t.add(stringsLegatoGroup(info));
    t.add(staccatoGroup(info));
    t.add(releaseAlignGroup(info));
    t.add(stringsAccentGroup(info));
    t.add(tremoloGroup(info));
    t.add(stringsVibratoGroup(info));
    t.add(stringsSwellGroup(info));
    t.add(releaseGroup(info));
    t.add(fermataGroup(info));
    return t;
}

