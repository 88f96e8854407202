#include "rules/RuleTemplateSteps.h"

#include "rules/RuleAnalysisLayer.h"

#include <algorithm>
#include <array>

using K = SubroutineDef::Kind;

QByteArray num(int v) { return QByteArray::number(v); }

SubroutineDef helper(const char* name, std::vector<SubroutineDef::Kind> in, int outs,
                     std::function<std::vector<QByteArray>(UnitWriter&, const std::vector<QByteArray>&)> body)
{
    SubroutineDef d;
    d.name = name;
    d.in = std::move(in);
    d.outs = outs;
    d.body = std::move(body);
    return d;
}

// The grouping time, at least 1 tick.
QByteArray safeGrp(UnitWriter& w)
{
    const QByteArray g = w.outVal();
    w.func("CArticSrchLim( " + grpTime() + ", 1, 99999, &" + g + ")");
    return g;
}

// 1.0 when a > b.
QByteArray more(UnitWriter& w, const QByteArray& a, const QByteArray& b)
{
    const QByteArray v = w.outVal();
    w.func("CArticSrchValMore( " + a + ", " + b + ", &" + v + ")");
    return v;
}

// 1.0 when v equals k.
QByteArray equals(UnitWriter& w, const QByteArray& v, int k)
{
    const QByteArray out = w.outVal();
    w.func("CArticSrchValCmp( " + v + ", " + num(k) + ", 0, &" + out + ")");
    return out;
}

// Stops the set unless v equals k.
void require(UnitWriter& w, const QByteArray& v, int k) { w.breakIfZero(equals(w, v, k)); }

// Stops the set unless the note's key lies in [lo, hi].
void requireKeys(UnitWriter& w, int lo, int hi)
{
    if (lo <= 0 && hi >= 127) return;
    const QByteArray a = w.outVal();
    if (lo == hi) {
        w.func("CArticSrchKeyCmp( _thisEvnt, " + num(lo) + ", &" + a + ")");
        w.breakIfZero(a);
        return;
    }
    if (lo > 0) {
        w.func("CArticSrchKeyMore( _thisEvnt, " + num(lo - 1) + ", &" + a + ")");
        w.breakIfZero(a);
    }
    if (hi < 127) {
        const QByteArray b = w.outVal();
        w.func("CArticSrchKeyLess( _thisEvnt, " + num(hi + 1) + ", &" + b + ")");
        w.breakIfZero(b);
    }
}

// Stops the set unless the note's velocity lies in [lo, hi].
void requireVelo(UnitWriter& w, int lo, int hi)
{
    const QByteArray a = w.outVal();
    if ((hi - lo) % 2 == 0) {
        w.func("CArticSrchVeloCmp( _thisEvnt, " + num((lo + hi) / 2) + ", " + num((hi - lo) / 2) + ", &" + a + ")");
        w.breakIfZero(a);
        return;
    }
    // The steps read velocities as 8-bit numbers: no test reaches beyond 0..127.
    if (lo > 0) {
        w.func("CArticSrchVeloMore( _thisEvnt, " + num(lo - 1) + ", &" + a + ")");
        w.breakIfZero(a);
    }
    if (hi < 127) {
        const QByteArray b = w.outVal();
        w.func("CArticSrchVeloLess( _thisEvnt, " + num(hi + 1) + ", &" + b + ")");
        w.breakIfZero(b);
    }
}

QByteArray slotOf(UnitWriter& w, const QByteArray& e, int k)
{
    const QByteArray v = w.outVal();
    w.func("CArticSrchGetNoteInfo( " + e + ", " + num(k) + ", &" + v + ")");
    return v;
}

QByteArray bitOf(UnitWriter& w, const QByteArray& e, int k, int b)
{
    const QByteArray v = w.outVal();
    w.func("CArticSrchGetNoteInfoBit( " + e + ", " + num(k) + ", " + num(b) + ", &" + v + ")");
    return v;
}

void requireFree(UnitWriter& w, const QByteArray& e, int b) { w.breakIfZero(w.val("1 - " + bitOf(w, e, 9, b))); }

void requireChordSize(UnitWriter& w, const QByteArray& e, int size)
{
    const QByteArray context = slotOf(w, e, 7);
    const QByteArray members = w.outVal();
    w.func("CArticSrchRem( " + context + ", 16, &" + members + ")");
    require(w, members, size);
}

void requireTop(UnitWriter& w, const QByteArray& e)
{
    const QByteArray context = slotOf(w, e, 7);
    const QByteArray high = w.outVal(), rank = w.outVal();
    w.func("CArticSrchInt( " + w.val(context + " / 16") + ", &" + high + ")");
    w.func("CArticSrchRem( " + high + ", 16, &" + rank + ")");
    require(w, rank, 0);
}

void requireAtMost(UnitWriter& w, const QByteArray& a, const QByteArray& b) { w.breakIfZero(more(w, w.val(operand(b) + " + 1"), a)); }

void claim(UnitWriter& w, const QByteArray& e, int b) { w.func("CArticSrchPutNoteInfoBit( " + e + ", 9, " + num(b) + ", 1)"); }

QByteArray nextLineOf(UnitWriter& w, const QByteArray& e)
{
    const QByteArray after = w.val(e + ".Time + " + operand(w.call1("MsToTicks", {"20"})) + " + 1");
    const QByteArray n = w.outVal(), k = w.outVal(), s = w.outVal();
    w.func("CArticSrchClrAllArrayEvnt()");
    w.func("CArticSrchPutArrayEvntNumWrkNext( " + e + ", 8, &" + n + ")");
    w.func("CArticSrchRmvArrayEvntType( 0, " + after + ", &" + k + ")");
    w.func("CArticSrchSortArrayEvntFwdTime( &" + s + ")");
    const QByteArray first = w.outEvnt(), head = w.outEvnt(), is = w.outVal();
    w.func("CArticSrchGetArrayEvnt( 0, &" + first + ")");
    w.func("CArticSrchGetChordFirst( " + first + ", &" + head + ")");
    w.func("CArticSrchIsEvnt( " + head + ", &" + is + ")");
    w.breakIfZero(is);
    return head;
}

QByteArray nextLineNote(UnitWriter& w) { return nextLineOf(w, "_thisEvnt"); }

QByteArray nextNoteAtOnset(UnitWriter& w)
{
    const QByteArray next = w.evnt("_thisEvnt.Next");
    const QByteArray is = w.outVal();
    w.func("CArticSrchIsEvnt( " + next + ", &" + is + ")");
    w.breakIfZero(is);
    require(w, w.val(next + ".Time - _thisEvnt.Time - " + slotOf(w, "_thisEvnt", 6)), 0);
    requireChordSize(w, next, 1);
    return next;
}

QByteArray grpPart(UnitWriter& w, int num_, int den)
{
    const QByteArray v = w.outVal();
    w.func("CArticSrchInt( " + w.val(operand(safeGrp(w)) + " * " + num(num_) + " / " + num(den)) + ", &" + v + ")");
    return v;
}

void requireDurBand(UnitWriter& w, int lo8, int hi8)
{
    w.breakIfZero(more(w, "_thisEvnt.Dur", w.val(grpPart(w, lo8, 8) + " - 1")));
    if (hi8 > 0) w.breakIfZero(more(w, grpPart(w, hi8, 8), "_thisEvnt.Dur"));
}

void requireNoTie(UnitWriter& w)
{
    // Notes of this key (the note itself and its neighbours, nearest first) whose end, or start,
    // lies within the tie's reach; none may be left.
    const auto none = [&w](const char* collect, int lo, const QByteArray& from, int hi, const QByteArray& to) {
        const QByteArray n = w.outVal(), a = w.outVal(), b = w.outVal(), c = w.outVal(), left = w.outVal();
        w.func("CArticSrchClrAllArrayEvnt()");
        w.func(QByteArray("CArticSrchPutArrayEvnt") + collect + "( _thisEvnt, 16, &" + n + ")");
        w.func("CArticSrchRmvArrayEvntType( 8, _thisEvnt.Key, &" + a + ")");
        w.func("CArticSrchRmvArrayEvntType( 9, _thisEvnt.Key, &" + b + ")");
        w.func("CArticSrchRmvArrayEvntType( " + num(lo) + ", " + from + ", &" + c + ")");
        w.func("CArticSrchRmvArrayEvntType( " + num(hi) + ", " + to + ", &" + left + ")");
        w.breakIfZero(equals(w, left, 0));
    };
    const QByteArray gap = num(ruleLayer::kTieGap);
    none("NumPre", 4, w.val("_thisEvnt.Time - " + gap), 5, w.val("_thisEvnt.Time + " + gap));
    const QByteArray end = w.val("_thisEvnt.Time + _thisEvnt.Dur");
    none("NumNext", 0, end, 1, w.val(end + " + " + gap));
}

namespace {

// Whether the set calls the helper's unit: viaUnit and the script holds it, or the writer is
// recording which helpers the sets call (no unit held yet), which a call records.
bool callsUnit(const UnitWriter& w, const char* name, bool viaUnit)
{
    const SubroutineTable& t = w.subs();
    if (t.held() == 0) return true;
    const int i = t.find(name);
    return viaUnit && i >= 0 && i < t.held();
}

// The tops of DurBand's bands 0 to 3 over the grouping time g: G/4, G/2, G, 2G.
std::array<QByteArray, 4> durTops(UnitWriter& w, const QByteArray& g)
{
    return {w.val(g + " / 4"), w.val(g + " / 2"), g, w.val(g + " * 2")};
}

// 1.0 when the note is longer than G.
QByteArray longNote(UnitWriter& w) { return more(w, "_thisEvnt.Dur", safeGrp(w)); }

// Stops the set unless step(_thisEvnt, k) answers 1.0.
void requireNote(UnitWriter& w, const char* step, int k)
{
    const QByteArray a = w.outVal();
    w.func(QByteArray(step) + "( _thisEvnt, " + num(k) + ", &" + a + ")");
    w.breakIfZero(a);
}

} // namespace

void requireVeloBand(UnitWriter& w, int band, bool viaUnit)
{
    if (callsUnit(w, "VeloBand", viaUnit)) return require(w, w.call1("VeloBand", {}), band);
    // Velocities reach 127 at most: the top band needs no upper test.
    if (band <= 0) return requireNote(w, "CArticSrchVeloLess", kVeloBandTop[0] + 1);
    if (band == 1) return requireVelo(w, kVeloBandTop[0] + 1, kVeloBandTop[1]);
    requireNote(w, "CArticSrchVeloMore", kVeloBandTop[1]);
}

void requireRegister(UnitWriter& w, int reg, bool viaUnit)
{
    if (callsUnit(w, "Register", viaUnit)) return require(w, w.call1("Register", {}), reg);
    if (reg <= 0) return requireNote(w, "CArticSrchKeyLess", kRegisterTop[0] + 1);
    if (reg == 1) return requireKeys(w, kRegisterTop[0] + 1, kRegisterTop[1]);
    requireNote(w, "CArticSrchKeyMore", kRegisterTop[1]);
}

void requireDurClass(UnitWriter& w, int band, bool viaUnit)
{
    if (callsUnit(w, "DurBand", viaUnit)) return require(w, w.call1("DurBand", {}), band);
    const std::array<QByteArray, 4> top = durTops(w, safeGrp(w));
    if (band > 0) w.breakIfZero(more(w, "_thisEvnt.Dur", top[std::size_t(std::min(band, 4) - 1)]));
    if (band < 4) w.breakIfZero(w.val("1 - " + more(w, "_thisEvnt.Dur", top[std::size_t(std::max(band, 0))])));
}

void requireLongNote(UnitWriter& w, int longer, bool viaUnit)
{
    if (callsUnit(w, "LongNote", viaUnit)) return require(w, w.call1("LongNote", {}), longer);
    const QByteArray m = longNote(w);
    w.breakIfZero(longer ? m : w.val("1 - " + m));
}

QByteArray tiesToNext(UnitWriter& w)
{
    const QByteArray touching = w.outVal(), same = w.outVal();
    w.func("CArticSrchValCmp( " + slotOf(w, "_thisEvnt", 4) + ", 0, " + num(ruleLayer::kTieGap) + ", &" + touching + ")");
    w.func("CArticSrchValCmp( " + slotOf(w, "_thisEvnt", 5) + ", 0, 0, &" + same + ")");
    return touching + " * " + same;
}

// Where the analysis layer ran, the beat class is the context slot's (slot 7, 256 x class).
SubroutineDef beatClassFromContextDef()
{
    return helper("BeatClass", {}, 1, [](UnitWriter& w, const std::vector<QByteArray>&) {
        const QByteArray context = w.outVal(), high = w.outVal(), beat = w.outVal();
        w.func("CArticSrchGetNoteInfo( _thisEvnt, 7, &" + context + ")");
        w.func("CArticSrchInt( " + w.val(context + " / 256") + ", &" + high + ")");
        w.func("CArticSrchRem( " + high + ", 16, &" + beat + ")");
        return std::vector<QByteArray>{beat};
    });
}

SubroutineDef beatClassDef()
{
    // 0 bar line, 1 beat, 2 off-beat eighth, 3 anything finer; within 10 ticks of the grid. The
    // beat is the meter's denominator, a quarter where no meter is known.
    return helper("BeatClass", {}, 1, [](UnitWriter& w, const std::vector<QByteArray>&) {
        const QByteArray pos = w.outVal(), meter = w.outVal(), pow = w.outVal(), den = w.outVal();
        w.func("CArticSrchTimeFromMeas( _thisEvnt, &" + pos + ")");
        w.func("CArticSrchMstrMeter( _thisEvnt.Time, &" + meter + ", &" + pow + ")");
        w.func("CArticSrchPow( 2, " + pow + ", &" + den + ")");
        const QByteArray known = more(w, meter, "0");
        const QByteArray beat = w.outVal();
        w.func("CArticSrchSelSw( " + known + ", 480, " + w.val("1920 / " + den) + ", &" + beat + ")");
        const QByteArray half = w.outVal();
        w.func("CArticSrchInt( " + w.val(beat + " / 2") + ", &" + half + ")");
        const QByteArray late = w.val(pos + " + 10");
        const QByteArray rb = w.outVal(), rh = w.outVal();
        w.func("CArticSrchRem( " + late + ", " + beat + ", &" + rb + ")");
        w.func("CArticSrchRem( " + late + ", " + half + ", &" + rh + ")");
        const QByteArray onBar = w.outVal(), onBeat = w.outVal(), onHalf = w.outVal();
        w.func("CArticSrchValLess( " + pos + ", 11, &" + onBar + ")");
        w.func("CArticSrchValLess( " + rb + ", 21, &" + onBeat + ")");
        w.func("CArticSrchValLess( " + rh + ", 21, &" + onHalf + ")");
        return std::vector<QByteArray>{w.val("3 - " + onBar + " - " + onBeat + " - " + onHalf)};
    });
}

SubroutineDef registerDef()
{
    // 0 below 48, 1 from 48 to 71, 2 from 72.
    return helper("Register", {}, 1, [](UnitWriter& w, const std::vector<QByteArray>&) {
        const QByteArray a = w.outVal(), b = w.outVal();
        w.func("CArticSrchKeyMore( _thisEvnt, " + num(kRegisterTop[0]) + ", &" + a + ")");
        w.func("CArticSrchKeyMore( _thisEvnt, " + num(kRegisterTop[1]) + ", &" + b + ")");
        return std::vector<QByteArray>{w.val(a + " + " + b)};
    });
}

SubroutineDef durBandDef()
{
    // 0 up to G/4, 1 to G/2, 2 to G, 3 to 2G, 4 longer.
    return helper("DurBand", {}, 1, [](UnitWriter& w, const std::vector<QByteArray>&) {
        const std::array<QByteArray, 4> top = durTops(w, safeGrp(w));
        QByteArray sum;
        for (const QByteArray& t : top) sum += (sum.isEmpty() ? "" : " + ") + more(w, "_thisEvnt.Dur", t);
        return std::vector<QByteArray>{w.val(sum)};
    });
}

SubroutineDef msToTicksDef()
{
    // ms milliseconds in ticks at the tempo in force (480 ticks a quarter).
    return helper("MsToTicks", {K::Val}, 1, [](UnitWriter& w, const std::vector<QByteArray>& in) {
        const QByteArray bpm = w.outVal();
        w.func("CArticSrchMstrTempo( _thisEvnt.Time, &" + bpm + ")");
        const QByteArray t = w.outVal();
        w.func("CArticSrchInt( " + w.val(operand(in[0]) + " * " + bpm + " * 8 / 1000") + ", &" + t + ")");
        return std::vector<QByteArray>{t};
    });
}

SubroutineDef nextGapDef()
{
    // Ticks from the note's end to the next note's start (negative: overlap), 99999 without one.
    return helper("NextGap", {}, 1, [](UnitWriter& w, const std::vector<QByteArray>&) {
        const QByteArray next = w.evnt("_thisEvnt.Next");
        const QByteArray is = w.outVal();
        w.func("CArticSrchIsEvnt( " + next + ", &" + is + ")");
        const QByteArray gap = w.val(next + ".Time - _thisEvnt.Time - _thisEvnt.Dur");
        const QByteArray out = w.outVal();
        w.func("CArticSrchSelSw( " + is + ", 99999, " + gap + ", &" + out + ")");
        return std::vector<QByteArray>{out};
    });
}

SubroutineDef phraseEdgeDef()
{
    // (gap to the next note) bit 0: a phrase starts here (no earlier note, or a rest of at least
    // G before it); bit 1: it ends here (a rest of at least G after it, or no later note).
    return helper("PhraseEdge", {K::Val}, 1, [](UnitWriter& w, const std::vector<QByteArray>& in) {
        const QByteArray g = safeGrp(w);
        const QByteArray rest = w.outVal(), pre = w.outVal();
        w.func("CArticSrchWrkPreRest( _thisEvnt, " + g + ", &" + rest + ")");
        w.func("CArticSrchIsPre( _thisEvnt, &" + pre + ")");
        const QByteArray start = w.outVal();
        w.func("CArticSrchSelType( 0, " + rest + ", " + w.val("1 - " + pre) + ", &" + start + ")");
        const QByteArray end = more(w, in[0], w.val(g + " - 1"));
        return std::vector<QByteArray>{w.val(start + " + (" + end + " * 2)")};
    });
}

SubroutineDef hashDef()
{
    // The deterministic draw: (trunc(Time / G) * 7 + Key * 13) mod m.
    return helper("Hash", {K::Val}, 1, [](UnitWriter& w, const std::vector<QByteArray>& in) {
        const QByteArray g = safeGrp(w);
        const QByteArray cell = w.outVal();
        w.func("CArticSrchInt( " + w.val("_thisEvnt.Time / " + g) + ", &" + cell + ")");
        const QByteArray h = w.outVal();
        w.func("CArticSrchRem( " + w.val("(" + cell + " * 7) + (_thisEvnt.Key * 13)") + ", " + in[0] + ", &" + h +
               ")");
        return std::vector<QByteArray>{h};
    });
}

SubroutineDef veloBandDef()
{
    // 0 up to 63, 1 up to 98, 2 louder.
    return helper("VeloBand", {}, 1, [](UnitWriter& w, const std::vector<QByteArray>&) {
        const QByteArray a = w.outVal(), b = w.outVal();
        w.func("CArticSrchVeloMore( _thisEvnt, " + num(kVeloBandTop[0]) + ", &" + a + ")");
        w.func("CArticSrchVeloMore( _thisEvnt, " + num(kVeloBandTop[1]) + ", &" + b + ")");
        return std::vector<QByteArray>{w.val(a + " + " + b)};
    });
}

SubroutineDef gapClassDef()
{
    // (gap, touch) 0 touching or overlapping (gap up to touch), 1 a rest up to G/2, 2 longer.
    return helper("GapClass", {K::Val, K::Val}, 1, [](UnitWriter& w, const std::vector<QByteArray>& in) {
        const QByteArray g = safeGrp(w);
        const QByteArray a = more(w, in[0], in[1]);
        const QByteArray b = more(w, in[0], w.val(g + " / 2"));
        return std::vector<QByteArray>{w.val(a + " + " + b)};
    });
}

SubroutineDef longNoteDef()
{
    // 1.0 when the note is longer than G.
    return helper("LongNote", {}, 1, [](UnitWriter& w, const std::vector<QByteArray>&) {
        return std::vector<QByteArray>{longNote(w)};
    });
}

// Plans (slots 0-3, claim bits 19-21 of slot 9): the planned value, or the note's own before any
// set planned it.
SubroutineDef planDef(const char* name, int slot, int bit, const char* member)
{
    return helper(name, {}, 1, [=](UnitWriter& w, const std::vector<QByteArray>&) {
        const QByteArray planned = w.outVal(), value = w.outVal(), out = w.outVal();
        w.func("CArticSrchGetNoteInfoBit( _thisEvnt, 9, " + num(bit) + ", &" + planned + ")");
        w.func("CArticSrchGetNoteInfo( _thisEvnt, " + num(slot) + ", &" + value + ")");
        w.func("CArticSrchSelSw( " + planned + ", _thisEvnt." + member + ", " + value + ", &" + out + ")");
        return std::vector<QByteArray>{out};
    });
}

// Writes a plan clamped into [lo, hi] and claims it; its output is the value written.
SubroutineDef putPlanDef(const char* name, int slot, int bit, int lo, int hi)
{
    return helper(name, {K::Val}, 1, [=](UnitWriter& w, const std::vector<QByteArray>& in) {
        const QByteArray v = w.outVal();
        w.func("CArticSrchLim( " + in[0] + ", " + num(lo) + ", " + num(hi) + ", &" + v + ")");
        w.func("CArticSrchPutNoteInfo( _thisEvnt, " + num(slot) + ", " + v + ")");
        w.func("CArticSrchPutNoteInfoBit( _thisEvnt, 9, " + num(bit) + ", 1)");
        return std::vector<QByteArray>{v};
    });
}

// The family helpers, in the order scripts hold them as units. context: the analysis layer
// fills the context slot.
SubroutineTable familyHelpers(bool context)
{
    SubroutineTable t;
    t.add(context ? beatClassFromContextDef() : beatClassDef());
    t.add(msToTicksDef());
    t.add(phraseEdgeDef());
    t.add(nextGapDef());
    t.add(hashDef());
    t.add(registerDef());
    t.add(durBandDef());
    t.add(veloBandDef());
    t.add(gapClassDef());
    t.add(longNoteDef());
    t.add(planDef("PlanVelo", 3, 20, "Velo"));
    t.add(putPlanDef("PutVelo", 3, 20, 1, 127));
    t.add(planDef("PlanGate", 1, 19, "Dur"));
    t.add(putPlanDef("PutGate", 1, 19, 1, 2147483647));
    return t;
}
