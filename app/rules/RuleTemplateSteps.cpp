#include "rules/RuleTemplateStepCalls.h"
#include "rules/RuleTemplateSteps.h"

#include "rules/RuleAnalysisLayer.h"

#include <algorithm>
#include <array>

using K = SubroutineDef::Kind;
using namespace ruleLayer;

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
WriterResult safeGrp(UnitWriter& w)
{
    return srch::Lim(w, grpTime(), 1, 99999);
}

// 1.0 when a > b.
WriterResult more(UnitWriter& w, const WriterInput& a, const WriterInput& b)
{
    return srch::ValMore(w, a, b);
}

// 1.0 when v equals k.
WriterResult equals(UnitWriter& w, const WriterInput& v, int k)
{
    return srch::ValCmp(w, v, k, 0);
}

// Stops the set unless v equals k.
void require(UnitWriter& w, const WriterInput& v, int k)
{
    const QByteArray isEqual = equals(w, v, k);
    w.breakIfZero(isEqual);
}

// Stops the set unless the note's key lies in [lo, hi].
void requireKeys(UnitWriter& w, int lo, int hi)
{
    if (lo <= 0 && hi >= 127) return;
    const QByteArray a = w.outVal();
    if (lo == hi) {
        srch::KeyCmp(w, "_thisEvnt", lo, outVar(a));
        w.breakIfZero(a);
        return;
    }
    if (lo > 0) {
        srch::KeyMore(w, "_thisEvnt", lo - 1, outVar(a));
        w.breakIfZero(a);
    }
    if (hi < 127) {
        const QByteArray b = srch::KeyLess(w, "_thisEvnt", hi + 1);
        w.breakIfZero(b);
    }
}

// Stops the set unless the note's velocity lies in [lo, hi].
void requireVelo(UnitWriter& w, int lo, int hi)
{
    const QByteArray a = w.outVal();
    if ((hi - lo) % 2 == 0) {
        srch::VeloCmp(w, "_thisEvnt", (lo + hi) / 2, (hi - lo) / 2, outVar(a));
        w.breakIfZero(a);
        return;
    }
    // The steps read velocities as 8-bit numbers: no test reaches beyond 0..127.
    if (lo > 0) {
        srch::VeloMore(w, "_thisEvnt", lo - 1, outVar(a));
        w.breakIfZero(a);
    }
    if (hi < 127) {
        const QByteArray b = srch::VeloLess(w, "_thisEvnt", hi + 1);
        w.breakIfZero(b);
    }
}

WriterResult slotOf(UnitWriter& w, const WriterInput& e, int k)
{
    return srch::GetNoteInfo(w, e, k);
}

WriterResult bitOf(UnitWriter& w, const WriterInput& e, int k, int b)
{
    return srch::GetNoteInfoBit(w, e, k, b);
}

void requireFree(UnitWriter& w, const WriterInput& e, int b)
{
    const QByteArray bit = bitOf(w, e, 9, b);
    const QByteArray value = w.val("1 - " + bit);
    w.breakIfZero(value);
}

void requireAlone(UnitWriter& w, const WriterInput& e)
{
    const QByteArray bit = bitOf(w, e, 7, ruleLayer::kAlone);
    require(w, bit, 1);
}

void requireCurveBackBefore(UnitWriter& w)
{
    // The notes up to 20 ms before this one, latest first, then this note itself, read when
    // there is no earlier one (it holds neither claim when a start curve decides).
    const QByteArray msToTicks = w.call1("MsToTicks", {"20"});
    const QByteArray before = w.val("_thisEvnt.Time - " + operand(msToTicks) + " - 1");
    srch::ClrAllArrayEvnt(w);
    srch::PutArrayEvntNumWrkPre(w, "_thisEvnt", 8);
    srch::RmvArrayEvntType(w, 1, before);
    srch::SortArrayEvntRvsTime(w);
    srch::PutArrayEvntNumWrkPre(w, "_thisEvnt", 1);
    const QByteArray last = srch::GetArrayEvnt(w, 0);
    const QByteArray head = srch::GetChordFirst(w, last);
    const QByteArray exists = srch::IsEvnt(w, head);
    w.breakIfZero(exists);
    requireFree(w, last, ruleLayer::kVibrato);
    requireFree(w, head, ruleLayer::kVibrato);
}

void requireNextStartsPlain(UnitWriter& w)
{
    const QByteArray nextLine = nextLineNote(w);
    requireFree(w, nextLine, ruleLayer::kCurveStart);
}

void requireChordSize(UnitWriter& w, const WriterInput& e, int size)
{
    const QByteArray context = slotOf(w, e, 7);
    const QByteArray members = srch::Rem(w, context, 16);
    require(w, members, size);
}

void requireTop(UnitWriter& w, const WriterInput& e)
{
    const QByteArray context = slotOf(w, e, 7);
    const QByteArray high = w.outVal(), rank = w.outVal();
    const QByteArray value = w.val(context + " / 16");
    srch::Int(w, value, outVar(high));
    srch::Rem(w, high, 16, outVar(rank));
    require(w, rank, 0);
}

void requireAtMost(UnitWriter& w, const WriterInput& a, const WriterInput& b)
{
    const QByteArray value = w.val(operand(b) + " + 1");
    const QByteArray isMore = more(w, value, a);
    w.breakIfZero(isMore);
}

void claim(UnitWriter& w, const WriterInput& e, int b) { srch::PutNoteInfoBit(w, e, 9, b, 1); }

WriterResult nextLineOf(UnitWriter& w, const WriterInput& e)
{
    const QByteArray msToTicks = w.call1("MsToTicks", {"20"});
    return nextLineOf(w, e, msToTicks);
}

WriterResult nextLineOf(UnitWriter& w, const WriterInput& e, const WriterInput& chordWidth)
{
    const QByteArray after = w.val(e + ".Time + " + operand(chordWidth) + " + 1");
    const QByteArray n = w.outVal(), k = w.outVal(), s = w.outVal();
    srch::ClrAllArrayEvnt(w);
    srch::PutArrayEvntNumWrkNext(w, e, 8, outVar(n));
    srch::RmvArrayEvntType(w, 0, after, outVar(k));
    srch::SortArrayEvntFwdTime(w, outVar(s));
    const QByteArray first = w.outEvnt(), head = w.outEvnt(), is = w.outVal();
    srch::GetArrayEvnt(w, 0, outVar(first));
    srch::GetChordFirst(w, first, outVar(head));
    srch::IsEvnt(w, head, outVar(is));
    w.breakIfZero(is);
    return head;
}

WriterResult nextLineNote(UnitWriter& w) { return nextLineOf(w, "_thisEvnt"); }

WriterResult nextNoteAtOnset(UnitWriter& w)
{
    const QByteArray next = w.evnt("_thisEvnt.Next");
    const QByteArray is = srch::IsEvnt(w, next);
    w.breakIfZero(is);
    const QByteArray slot = slotOf(w, "_thisEvnt", 6);
    const QByteArray value = w.val(next + ".Time - _thisEvnt.Time - " + slot);
    require(w, value, 0);
    requireChordSize(w, next, 1);
    return next;
}

WriterResult grpPart(UnitWriter& w, int num_, int den)
{
    const QByteArray v = w.outVal();
    const QByteArray grp = safeGrp(w);
    const QByteArray value = w.val(operand(grp) + " * " + num(num_) + " / " + num(den));
    srch::Int(w, value, outVar(v));
    return v;
}

void requireDurBand(UnitWriter& w, int lo8, int hi8)
{
    const QByteArray part = grpPart(w, lo8, 8);
    const QByteArray value = w.val(part + " - 1");
    const QByteArray isMore = more(w, "_thisEvnt.Dur", value);
    w.breakIfZero(isMore);
    if (hi8 > 0) {
        const QByteArray part2 = grpPart(w, hi8, 8);
        const QByteArray isMore2 = more(w, part2, "_thisEvnt.Dur");
        w.breakIfZero(isMore2);
    }
}

void requireNoTie(UnitWriter& w)
{
    // Notes of this key (the note itself and its neighbours, nearest first) whose end, or start,
    // lies within the tie's reach; none may be left.
    const auto none = [&w](const auto& collect, int lo, const QByteArray& from, int hi, const QByteArray& to) {
        const QByteArray n = w.outVal(), a = w.outVal(), b = w.outVal(), c = w.outVal(), left = w.outVal();
        srch::ClrAllArrayEvnt(w);
        collect(w, "_thisEvnt", 16, outVar(n));
        srch::RmvArrayEvntType(w, 8, "_thisEvnt.Key", outVar(a));
        srch::RmvArrayEvntType(w, 9, "_thisEvnt.Key", outVar(b));
        srch::RmvArrayEvntType(w, lo, from, outVar(c));
        srch::RmvArrayEvntType(w, hi, to, outVar(left));
        const QByteArray isEqual = equals(w, left, 0);
        w.breakIfZero(isEqual);
    };
    const QByteArray gap = num(ruleLayer::kTieGap);
    const QByteArray value = w.val("_thisEvnt.Time + " + gap);
    const QByteArray value2 = w.val("_thisEvnt.Time - " + gap);
    none(srch::PutArrayEvntNumPre, 4, value2, 5, value);
    const QByteArray end = w.val("_thisEvnt.Time + _thisEvnt.Dur");
    none(srch::PutArrayEvntNumNext, 0, end, 1, w.val(end + " + " + gap));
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
std::array<QByteArray, 4> durTops(UnitWriter& w, const WriterInput& g)
{
    return {w.val(g + " / 4"), w.val(g + " / 2"), g, w.val(g + " * 2")};
}

// 1.0 when the note is longer than G.
WriterResult longNote(UnitWriter& w)
{
    const QByteArray grp = safeGrp(w);
    return more(w, "_thisEvnt.Dur", grp);
}

// Stops the set unless step(_thisEvnt, k) answers 1.0.
template <class Step>
void requireNote(UnitWriter& w, const Step& step, int k)
{
    const QByteArray stepVal = step(w, "_thisEvnt", k);
    w.breakIfZero(stepVal);
}

} // namespace

void requireVeloBand(UnitWriter& w, int band, bool viaUnit)
{
    if (callsUnit(w, "VeloBand", viaUnit)) {
        const QByteArray veloBand = w.call1("VeloBand", {});
        return require(w, veloBand, band);
    }
    // Velocities reach 127 at most: the top band needs no upper test.
    if (band <= 0) return requireNote(w, srch::VeloLess, kVeloBandTop[0] + 1);
    if (band == 1) return requireVelo(w, kVeloBandTop[0] + 1, kVeloBandTop[1]);
    requireNote(w, srch::VeloMore, kVeloBandTop[1]);
}

void requireRegister(UnitWriter& w, int reg, bool viaUnit)
{
    if (callsUnit(w, "Register", viaUnit)) {
        const QByteArray registerVal = w.call1("Register", {});
        return require(w, registerVal, reg);
    }
    if (reg <= 0) return requireNote(w, srch::KeyLess, kRegisterTop[0] + 1);
    if (reg == 1) return requireKeys(w, kRegisterTop[0] + 1, kRegisterTop[1]);
    requireNote(w, srch::KeyMore, kRegisterTop[1]);
}

void requireDurClass(UnitWriter& w, int band, bool viaUnit)
{
    if (callsUnit(w, "DurBand", viaUnit)) {
        const QByteArray durBand = w.call1("DurBand", {});
        return require(w, durBand, band);
    }
    const QByteArray grp = safeGrp(w);
    const std::array<QByteArray, 4> top = durTops(w, grp);
    if (band > 0) {
        const QByteArray isMore = more(w, "_thisEvnt.Dur", top[std::size_t(std::min(band, 4) - 1)]);
        w.breakIfZero(isMore);
    }
    if (band < 4) {
        const QByteArray isMore2 = more(w, "_thisEvnt.Dur", top[std::size_t(std::max(band, 0))]);
        const QByteArray value = w.val("1 - " + isMore2);
        w.breakIfZero(value);
    }
}

void requireLongNote(UnitWriter& w, int longer, bool viaUnit)
{
    if (callsUnit(w, "LongNote", viaUnit)) {
        const QByteArray longNote2 = w.call1("LongNote", {});
        return require(w, longNote2, longer);
    }
    const QByteArray m = longNote(w);
    const QByteArray chosen = longer ? m : QByteArray(w.val("1 - " + m));
    w.breakIfZero(chosen);
}

WriterResult tiesToNext(UnitWriter& w)
{
    const QByteArray touching = w.outVal(), same = w.outVal();
    const QByteArray slot = slotOf(w, "_thisEvnt", 4);
    srch::ValCmp(w, slot, 0, ruleLayer::kTieGap, outVar(touching));
    const QByteArray slot2 = slotOf(w, "_thisEvnt", 5);
    srch::ValCmp(w, slot2, 0, 0, outVar(same));
    return touching + " * " + same;
}

// Where the analysis layer ran, the beat class is the context slot's (slot 7, 256 x class).
SubroutineDef beatClassFromContextDef()
{
    return helper("BeatClass", {}, 1, [](UnitWriter& w, const std::vector<QByteArray>&) {
        const QByteArray context = w.outVal(), high = w.outVal(), beat = w.outVal();
        srch::GetNoteInfo(w, "_thisEvnt", 7, outVar(context));
        const QByteArray value = w.val(context + " / 256");
        srch::Int(w, value, outVar(high));
        srch::Rem(w, high, 16, outVar(beat));
        return std::vector<QByteArray>{beat};
    });
}

SubroutineDef beatClassDef()
{
    // 0 bar line, 1 beat, 2 off-beat eighth, 3 anything finer; within 10 ticks of the grid. The
    // beat is the meter's denominator, a quarter where no meter is known.
    return helper("BeatClass", {}, 1, [](UnitWriter& w, const std::vector<QByteArray>&) {
        const QByteArray pos = w.outVal(), meter = w.outVal(), pow = w.outVal(), den = w.outVal();
        srch::TimeFromMeas(w, "_thisEvnt", outVar(pos));
        srch::MstrMeter(w, "_thisEvnt.Time", outVar(meter), outVar(pow));
        srch::Pow(w, 2, pow, outVar(den));
        const QByteArray known = more(w, meter, "0");
        const QByteArray beat = w.outVal();
        const QByteArray value = w.val("1920 / " + den);
        srch::SelSw(w, known, 480, value, outVar(beat));
        const QByteArray half = w.outVal();
        const QByteArray value2 = w.val(beat + " / 2");
        srch::Int(w, value2, outVar(half));
        const QByteArray late = w.val(pos + " + 10");
        const QByteArray rb = w.outVal(), rh = w.outVal();
        srch::Rem(w, late, beat, outVar(rb));
        srch::Rem(w, late, half, outVar(rh));
        const QByteArray onBar = w.outVal(), onBeat = w.outVal(), onHalf = w.outVal();
        srch::ValLess(w, pos, 11, outVar(onBar));
        srch::ValLess(w, rb, 21, outVar(onBeat));
        srch::ValLess(w, rh, 21, outVar(onHalf));
        return std::vector<QByteArray>{w.val("3 - " + onBar + " - " + onBeat + " - " + onHalf)};
    });
}

SubroutineDef registerDef()
{
    // 0 below 48, 1 from 48 to 71, 2 from 72.
    return helper("Register", {}, 1, [](UnitWriter& w, const std::vector<QByteArray>&) {
        const QByteArray a = w.outVal(), b = w.outVal();
        srch::KeyMore(w, "_thisEvnt", kRegisterTop[0], outVar(a));
        srch::KeyMore(w, "_thisEvnt", kRegisterTop[1], outVar(b));
        return std::vector<QByteArray>{w.val(a + " + " + b)};
    });
}

SubroutineDef durBandDef()
{
    // 0 up to G/4, 1 to G/2, 2 to G, 3 to 2G, 4 longer.
    return helper("DurBand", {}, 1, [](UnitWriter& w, const std::vector<QByteArray>&) {
        const QByteArray grp = safeGrp(w);
        const std::array<QByteArray, 4> top = durTops(w, grp);
        QByteArray sum;
        for (const QByteArray& t : top) {
            const QByteArray isMore = more(w, "_thisEvnt.Dur", t);
            sum += (sum.isEmpty() ? "" : " + ") + isMore;
        }
        return std::vector<QByteArray>{w.val(sum)};
    });
}

SubroutineDef msToTicksDef()
{
    // ms milliseconds in ticks at the tempo in force (480 ticks a quarter).
    return helper("MsToTicks", {K::Val}, 1, [](UnitWriter& w, const std::vector<QByteArray>& in) {
        const QByteArray bpm = srch::MstrTempo(w, "_thisEvnt.Time");
        const QByteArray t = w.outVal();
        const QByteArray value = w.val(operand(in[0]) + " * " + bpm + " * 8 / 1000");
        srch::Int(w, value, outVar(t));
        return std::vector<QByteArray>{t};
    });
}

SubroutineDef nextGapDef(bool lines)
{
    // Ticks from the note's end to the next note's start (negative: overlap), 99999 without one.
    // With the analysis layer the next Line note's (slot 4): a chord's members, whose next event
    // is another member, share their rest.
    if (lines)
        return helper("NextGap", {}, 1, [](UnitWriter& w, const std::vector<QByteArray>&) {
            return std::vector<QByteArray>{slotOf(w, "_thisEvnt", 4)};
        });
    return helper("NextGap", {}, 1, [](UnitWriter& w, const std::vector<QByteArray>&) {
        const QByteArray next = w.evnt("_thisEvnt.Next");
        const QByteArray is = srch::IsEvnt(w, next);
        const QByteArray gap = w.val(next + ".Time - _thisEvnt.Time - _thisEvnt.Dur");
        const QByteArray out = srch::SelSw(w, is, 99999, gap);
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
        srch::WrkPreRest(w, "_thisEvnt", g, outVar(rest));
        srch::IsPre(w, "_thisEvnt", outVar(pre));
        const QByteArray start = w.outVal();
        const QByteArray value = w.val("1 - " + pre);
        srch::SelType(w, 0, rest, value, outVar(start));
        const QByteArray value2 = w.val(g + " - 1");
        const QByteArray end = more(w, in[0], value2);
        return std::vector<QByteArray>{w.val(start + " + (" + end + " * 2)")};
    });
}

SubroutineDef hashDef()
{
    // The deterministic draw: (trunc(Time / G) * 7 + Key * 13) mod m.
    return helper("Hash", {K::Val}, 1, [](UnitWriter& w, const std::vector<QByteArray>& in) {
        const QByteArray g = safeGrp(w);
        const QByteArray cell = w.outVal();
        const QByteArray value = w.val("_thisEvnt.Time / " + g);
        srch::Int(w, value, outVar(cell));
        const QByteArray h = w.outVal();
        const QByteArray value2 = w.val("(" + cell + " * 7) + (_thisEvnt.Key * 13)");
        srch::Rem(w, value2, in[0], outVar(h));
        return std::vector<QByteArray>{h};
    });
}

SubroutineDef veloBandDef()
{
    // 0 up to 63, 1 up to 98, 2 louder.
    return helper("VeloBand", {}, 1, [](UnitWriter& w, const std::vector<QByteArray>&) {
        const QByteArray a = w.outVal(), b = w.outVal();
        srch::VeloMore(w, "_thisEvnt", kVeloBandTop[0], outVar(a));
        srch::VeloMore(w, "_thisEvnt", kVeloBandTop[1], outVar(b));
        return std::vector<QByteArray>{w.val(a + " + " + b)};
    });
}

SubroutineDef gapClassDef()
{
    // (gap, touch) 0 touching or overlapping (gap up to touch), 1 a rest up to G/2, 2 longer.
    return helper("GapClass", {K::Val, K::Val}, 1, [](UnitWriter& w, const std::vector<QByteArray>& in) {
        const QByteArray g = safeGrp(w);
        const QByteArray a = more(w, in[0], in[1]);
        const QByteArray value = w.val(g + " / 2");
        const QByteArray b = more(w, in[0], value);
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
        srch::GetNoteInfoBit(w, "_thisEvnt", 9, bit, outVar(planned));
        srch::GetNoteInfo(w, "_thisEvnt", slot, outVar(value));
        srch::SelSw(w, planned, QByteArray("_thisEvnt.") + member, value, outVar(out));
        return std::vector<QByteArray>{out};
    });
}

// Writes a plan clamped into [lo, hi] and claims it; its output is the value written.
SubroutineDef putPlanDef(const char* name, int slot, int bit, int lo, int hi)
{
    return helper(name, {K::Val}, 1, [=](UnitWriter& w, const std::vector<QByteArray>& in) {
        const QByteArray v = srch::Lim(w, in[0], lo, hi);
        srch::PutNoteInfo(w, "_thisEvnt", slot, v);
        srch::PutNoteInfoBit(w, "_thisEvnt", 9, bit, 1);
        return std::vector<QByteArray>{v};
    });
}

// The family helpers, in the order scripts hold them as units. context: the analysis layer
// fills the context slot.
SubroutineTable debugHelpers()
{
    using In = const std::vector<QByteArray>&;
    using Outs = std::vector<QByteArray>;
    SubroutineTable t;
    t.add(helper("SlotValue", {K::Evnt, K::Val}, 1, [](UnitWriter& w, In in) {
        return Outs{srch::GetNoteInfo(w, in[0], in[1])};
    }));
    t.add(helper("SlotBit", {K::Evnt, K::Val, K::Val}, 1, [](UnitWriter& w, In in) {
        return Outs{srch::GetNoteInfoBit(w, in[0], in[1], in[2])};
    }));
    t.add(helper("SlotField", {K::Evnt, K::Val, K::Val, K::Val}, 1, [](UnitWriter& w, In in) {
        const QByteArray value = srch::GetNoteInfo(w, in[0], in[1]);
        const QByteArray value2 = w.val(value + " / " + in[2]);
        const QByteArray high = srch::Int(w, value2);
        return Outs{srch::Rem(w, high, in[3])};
    }));
    t.add(helper("MsToTicks", {K::Evnt, K::Val}, 1, [](UnitWriter& w, In in) {
        const QByteArray bpm = srch::MstrTempo(w, in[0] + ".Time");
        return Outs{w.val(bpm + " * 8 * " + in[1] + " / 1000")};
    }));
    t.add(helper("NextLine", {K::Evnt}, 3, [](UnitWriter& w, In in) {
        const QByteArray gap = slotOf(w, in[0], 4);
        const QByteArray step = slotOf(w, in[0], 5);
        return Outs{gap, step, slotOf(w, in[0], 6)};
    }));
    t.add(helper("ChordInfo", {K::Evnt}, 2, [](UnitWriter& w, In in) {
        const QByteArray context = slotOf(w, in[0], 7);
        const QByteArray size = srch::Rem(w, context, 16);
        const QByteArray value = w.val(context + " / 16");
        const QByteArray high = srch::Int(w, value);
        return Outs{size, srch::Rem(w, high, 16)};
    }));
    t.add(helper("PhraseEdge", {K::Evnt}, 2, [](UnitWriter& w, In in) {
        const QByteArray start = bitOf(w, in[0], 7, kPhraseStart);
        return Outs{start, bitOf(w, in[0], 7, kPhraseEnd)};
    }));
    return t;
}

SubroutineTable familyHelpers(bool context, bool lines)
{
    SubroutineTable t;
    t.add(context ? beatClassFromContextDef() : beatClassDef());
    t.add(msToTicksDef());
    t.add(phraseEdgeDef());
    t.add(nextGapDef(lines));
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
int pbUnits(int cents, int range)
{
    const long long scaled = 8192LL * cents * 2;
    const long long div = 100LL * range * 2;
    return int(scaled >= 0 ? (scaled + div / 2) / div : -((-scaled + div / 2) / div));
}

// ---- Tests that stop the set ----------------------------------------------------------------------
// Stops unless a <= b.
void requireNotAbove(UnitWriter& w, const WriterInput& a, const WriterInput& b)
{
    const QByteArray isMore = more(w, a, b);
    const QByteArray value = w.val("1 - " + isMore);
    w.breakIfZero(value);
}

// Stops the set unless lo <= v <= hi.
void requireRange(UnitWriter& w, const WriterInput& v, const WriterInput& lo, const WriterInput& hi)
{
    const QByteArray value = w.val(operand(lo) + " - 1");
    const QByteArray isMore = more(w, v, value);
    w.breakIfZero(isMore);
    const QByteArray value2 = w.val(operand(hi) + " + 1");
    const QByteArray isMore2 = more(w, value2, v);
    w.breakIfZero(isMore2);
}

// Stops the set unless lo <= v <= hi.
void requireRangeConst(UnitWriter& w, const WriterInput& v, int lo, int hi)
{
    if (lo == hi) {
        require(w, v, lo);
        return;
    }
    const QByteArray isMore = more(w, v, num(lo - 1));
    w.breakIfZero(isMore);
    const QByteArray isMore2 = more(w, num(hi + 1), v);
    w.breakIfZero(isMore2);
}

// Stops unless lo < v <= hi (hi < 0: no upper bound).
void requireBetween(UnitWriter& w, const WriterInput& v, const WriterInput& lo, const WriterInput& hi)
{
    const QByteArray isMore = more(w, v, lo);
    w.breakIfZero(isMore);
    if (!hi.isEmpty()) {
        const QByteArray value = w.val(operand(hi) + " + 1");
        const QByteArray isMore2 = more(w, value, v);
        w.breakIfZero(isMore2);
    }
}

// Stops the set unless the note lasts at least lo and less than hi ticks (hi empty: no bound).
void requireDur(UnitWriter& w, const WriterInput& lo, const WriterInput& hi)
{
    const QByteArray value = w.val(operand(lo) + " - 1");
    const QByteArray isMore = more(w, "_thisEvnt.Dur", value);
    w.breakIfZero(isMore);
    if (!hi.isEmpty()) {
        const QByteArray isMore2 = more(w, hi, "_thisEvnt.Dur");
        w.breakIfZero(isMore2);
    }
}

// Stops unless the grouping time G times num / den is below (lower) or at least (!lower) v.
void requireDurAtLeastG(UnitWriter& w, const WriterInput& v, int num4)
{
    // v >= G * num4 / 4
    const QByteArray g = safeGrp(w);
    const QByteArray value = w.val(g + " * " + num(num4) + " / 4");
    const QByteArray value2 = w.val(v + " + 1");
    const QByteArray isMore = more(w, value2, value);
    w.breakIfZero(isMore);
}

void requireDurBelowG(UnitWriter& w, const WriterInput& v, int num4)
{
    const QByteArray g = safeGrp(w);
    const QByteArray value = w.val(g + " * " + num(num4) + " / 4");
    const QByteArray isMore = more(w, value, v);
    w.breakIfZero(isMore);
}

// Stops the set unless the note's key lies on the row's side of middle C (0 below, 1 from 60).
void requireSide(UnitWriter& w, int upper)
{
    if (upper) requireKeys(w, 60, 127);
    else requireKeys(w, 0, 59);
}

// Downstrokes on the bar line and the beats, upstrokes off them.
void requireStroke(UnitWriter& w, int up)
{
    const QByteArray beat = w.call1("BeatClass", {});
    const QByteArray chosen = up ? more(w, beat, "1") : more(w, "2", beat);
    w.breakIfZero(chosen);
}

// Stops the set unless the note's beat class is in mask.
WriterResult requireBeat(UnitWriter& w, int mask, WriterInput beat)
{
    if (beat.isEmpty()) {
        const QByteArray cls = w.call1("BeatClass", {});
        beat = cls;
    }
    if (mask == kAny) return beat;
    const QByteArray in = srch::GetBit(w, mask, beat);
    w.breakIfZero(in);
    return beat;
}

// Stops the set unless event e's rest to its next Line note is at most G/8 and the onset at
// most G/den.
void requireTight(UnitWriter& w, const WriterInput& e, int den)
{
    const QByteArray part = grpPart(w, 1, 8);
    const QByteArray slot = slotOf(w, e, 4);
    requireAtMost(w, slot, part);
    const QByteArray part2 = grpPart(w, 1, den);
    const QByteArray slot2 = slotOf(w, e, 6);
    requireAtMost(w, slot2, part2);
}

WriterResult requireTrillStep(UnitWriter& w, const WriterInput& e)
{
    const QByteArray step = slotOf(w, e, 5);
    const QByteArray square = w.val(step + " * " + step);
    const QByteArray isMore = more(w, square, "0");
    w.breakIfZero(isMore);
    const QByteArray isMore2 = more(w, "5", square);
    w.breakIfZero(isMore2);
    requireTight(w, e, 2);
    return step;
}

// Stops the set when the note's claim bit of slot 9 is set.
void requireUnclaimed(UnitWriter& w, int bit) { requireFree(w, "_thisEvnt", bit); }

// Stops the set when e carries any of the bits.
void requireFree(UnitWriter& w, const WriterInput& e, std::initializer_list<int> bits)
{
    QByteArray sum;
    for (int bit : bits) {
        const QByteArray bit2 = bitOf(w, e, 9, bit);
        sum += (sum.isEmpty() ? "" : " + ") + bit2;
    }
    const QByteArray none = w.outVal();
    const QByteArray value = w.val(sum);
    srch::ValLess(w, value, 1, outVar(none));
    w.breakIfZero(none);
}

// Stops unless a and b are free of every join and curve claim, and neither is deleted.
void requireUnjoined(UnitWriter& w, const WriterInput& a, const WriterInput& b)
{
    for (const QByteArray& e : {a, b})
        for (int bit : {kJoinedPrev, kJoinedNext, kCurveStart, kCurveEnd, kVibrato, kDeleted}) requireFree(w, e, bit);
}

// Stops the set unless the note ends before the next Line note starts: a controller curve of a
// note that a later one overlaps (a pad under a melody) would interleave with that note's own.
void requireEndsBeforeNextLine(UnitWriter& w)
{
    const QByteArray slot = slotOf(w, "_thisEvnt", 4);
    const QByteArray isMore = more(w, slot, "-1");
    w.breakIfZero(isMore);
}

// Stops the set unless the phrase file is in the library; the file's name as a #str variable.
WriterResult requireFile(UnitWriter& w, const char* name)
{
    const QByteArray file = w.str(name);
    const QByteArray size = srch::GetSmfSize(w, file);
    const QByteArray isMore = more(w, size, "0");
    w.breakIfZero(isMore);
    return file;
}

WriterResult barTicks(UnitWriter& w)
{
    const QByteArray count = w.outVal(), unit = w.outVal();
    srch::MstrMeter(w, "_thisEvnt.Time", outVar(count), outVar(unit));
    const QByteArray den = srch::Pow(w, "2", unit);
    const QByteArray given = srch::ValMore(w, count, "0");
    const QByteArray value = w.val(count + " * 1920 / " + den);
    return srch::SelSw(w, given, "1920", value);
}

void countFillHit(UnitWriter& w)
{
    // The part's first and last bar (their starts + 1), from every note in time order.
    const QByteArray fromBar = srch::TimeFromMeas(w, "_thisEvnt");
    const QByteArray start = w.val("_thisEvnt.Time - " + fromBar);
    const QByteArray first = srch::GetGlobal(w, kFillFirstBarGlobal);
    const QByteArray value = w.val(start + " + 1");
    const QByteArray isEqual = equals(w, first, 0);
    const QByteArray chosen = srch::SelSw(w, isEqual, first, value);
    srch::PutGlobal(w, kFillFirstBarGlobal, chosen);
    const QByteArray value2 = w.val(start + " + 1");
    srch::PutGlobal(w, kFillLastBarGlobal, value2);
    requireKeys(w, 38, 50);
    requireVelo(w, kFillVelo, 127);
    for (int key : {39, 42, 44, 46, 49}) {
        const QByteArray isKey = srch::KeyCmp(w, "_thisEvnt", key);
        const QByteArray value3 = w.val("1 - " + isKey);
        w.breakIfZero(value3);
    }
    const QByteArray value4 = w.val(start + " / 240");
    const QByteArray whole = srch::Int(w, value4);
    const QByteArray index = w.val(whole + " + " + num(kFillBarGlobal));
    const QByteArray global = srch::GetGlobal(w, index);
    const QByteArray value5 = w.val(global + " + 1");
    srch::PutGlobal(w, index, value5);
    const QByteArray global2 = srch::GetGlobal(w, kFillHitsGlobal);
    const QByteArray value6 = w.val(global2 + " + 1");
    srch::PutGlobal(w, kFillHitsGlobal, value6);
}

void requireFill(UnitWriter& w)
{
    const QByteArray fromBar = srch::TimeFromMeas(w, "_thisEvnt");
    const QByteArray start = w.val("_thisEvnt.Time - " + fromBar);
    const QByteArray len = barTicks(w);
    const QByteArray value = w.val(start + " / 240");
    const QByteArray cell = srch::Int(w, value);
    const QByteArray value2 = w.val(cell + " + " + num(kFillBarGlobal));
    const QByteArray here = srch::GetGlobal(w, value2);
    const QByteArray hits = srch::GetGlobal(w, kFillHitsGlobal);
    const QByteArray global = srch::GetGlobal(w, kFillFirstBarGlobal);
    const QByteArray global2 = srch::GetGlobal(w, kFillLastBarGlobal);
    const QByteArray span = w.val(global2 + " - " + global);
    const QByteArray value3 = w.val("(" + span + " / " + len + ") + 1.5");
    const QByteArray bars = srch::Int(w, value3);
    // A part of one bar has no usual bars to exceed.
    const QByteArray isMore = more(w, bars, "1");
    w.breakIfZero(isMore);
    // In whole numbers: here against the other bars' mean, (hits - here) / (bars - 1). The
    // arithmetic runs left to right: products are bracketed.
    const QByteArray scaled = w.val(here + " * (" + bars + " - 1)");
    const QByteArray others = w.val(hits + " - " + here);
    const QByteArray value4 = w.val(others + " + ((" + bars + " - 1) * 2)");
    const QByteArray value5 = w.val(scaled + " + 1");
    const QByteArray isMore2 = more(w, value5, value4);
    const QByteArray value6 = w.val(others + " * 2");
    const QByteArray value7 = w.val(scaled + " + 1");
    const QByteArray isMore3 = more(w, value7, value6);
    const QByteArray dense = w.val(isMore3 + " * " + isMore2);
    // The bar before a section change: a crash on the next bar line.
    const QByteArray next = w.val(start + " + " + len + " - _thisEvnt.Time");
    const QByteArray from = w.val(next + " - " + num(kGridTolerance)), to = w.val(next + " + " + num(kGridTolerance));
    const QByteArray isNear = near(w, from, to, "57");
    const QByteArray isNear2 = near(w, from, to, "49");
    const QByteArray crash = w.val(isNear2 + " + " + isNear);
    const QByteArray isMore4 = more(w, scaled, others);
    const QByteArray isMore5 = more(w, crash, "0");
    const QByteArray change = w.val(isMore5 + " * " + isMore4);
    const QByteArray value8 = w.val(dense + " + " + change);
    const QByteArray isMore6 = more(w, value8, "0");
    w.breakIfZero(isMore6);
    // The fill's first accent: the bar's loud snares up to this one are this one alone.
    const QByteArray upTo = countArea(w, start, "_thisEvnt.Time", {{6, num(kAccentVelo)}, {8, "38"}, {9, "40"}});
    const QByteArray accents = w.outVal();
    srch::RmvArrayEvntNoteInfoType(w, 2, 2, 39, outVar(accents));
    const QByteArray isEqual = equals(w, accents, 1);
    w.breakIfZero(isEqual);
}

// ---- Chords and neighbours ------------------------------------------------------------------------
// The head of the note's chord; stops the set unless the note is that head (a Line note).
WriterResult requireChordHead(UnitWriter& w)
{
    const QByteArray head = srch::GetChordFirst(w, "_thisEvnt");
    const QByteArray same = srch::IsSameEvnt(w, head, "_thisEvnt");
    w.breakIfZero(same);
    return head;
}

// The head of the note's chord; stops the set unless the note is that head (a Line note).
WriterResult requireHeadWithKey(UnitWriter& w)
{
    const QByteArray head = srch::GetChordFirst(w, "_thisEvnt");
    const QByteArray is = srch::IsEvnt(w, head);
    w.breakIfZero(is);
    const QByteArray value = w.val(head + ".Key - _thisEvnt.Key");
    require(w, value, 0);
    return head;
}

// Chord size of event e (slot 7).
WriterResult chordSizeOf(UnitWriter& w, const WriterInput& e)
{
    const QByteArray size = w.outVal();
    const QByteArray slot = slotOf(w, e, 7);
    srch::Rem(w, slot, 16, outVar(size));
    return size;
}

// The two notes of event e's chord, low first; stops unless it has two.
std::pair<QByteArray, QByteArray> doubleStop(UnitWriter& w, const WriterInput& e)
{
    const QByteArray chord = w.outAry(), count = w.outVal(), n1 = w.outVal(), n2 = w.outVal();
    srch::GetChord(w, e, outVar(chord), outVar(count));
    require(w, count, 2);
    srch::ClrAllArrayEvnt(w);
    srch::PutArrayEvntAry(w, chord, outVar(n1));
    srch::SortArrayEvntFwdKey(w, outVar(n2));
    const QByteArray low = w.outEvnt(), high = w.outEvnt();
    srch::GetArrayEvnt(w, 0, outVar(low));
    srch::GetArrayEvnt(w, 1, outVar(high));
    return {low, high};
}

// The previous Line note (the head of the latest note starting more than 20 ms earlier); stops
// the set without one.
WriterResult prevLineNote(UnitWriter& w)
{
    const QByteArray msToTicks = w.call1("MsToTicks", {"20"});
    const QByteArray before = w.val("_thisEvnt.Time - " + operand(msToTicks) + " - 1");
    const QByteArray isMore = more(w, before, "0");
    w.breakIfZero(isMore);
    const QByteArray n = w.outVal(), k = w.outVal(), s = w.outVal();
    srch::ClrAllArrayEvnt(w);
    srch::PutArrayEvntNumWrkPre(w, "_thisEvnt", 8, outVar(n));
    srch::RmvArrayEvntType(w, 1, before, outVar(k));
    srch::SortArrayEvntRvsTime(w, outVar(s));
    const QByteArray last = w.outEvnt(), head = w.outEvnt(), is = w.outVal();
    srch::GetArrayEvnt(w, 0, outVar(last));
    srch::GetChordFirst(w, last, outVar(head));
    srch::IsEvnt(w, head, outVar(is));
    w.breakIfZero(is);
    return head;
}

// The previous Line note, whose next Line note event e is: its chord head among the notes
// starting more than 20 ms earlier. Stops the set when there is none.
WriterResult prevLineLeadingTo(UnitWriter& w, const WriterInput& e)
{
    const QByteArray msToTicks = w.call1("MsToTicks", {"20"});
    const QByteArray before = w.val(e + ".Time - " + operand(msToTicks) + " - 1");
    const QByteArray isMore = more(w, before, "0");
    w.breakIfZero(isMore);
    const QByteArray n1 = w.outVal(), n2 = w.outVal(), n3 = w.outVal();
    srch::ClrAllArrayEvnt(w);
    srch::PutArrayEvntNumWrkPre(w, e, 8, outVar(n1));
    srch::RmvArrayEvntType(w, 1, before, outVar(n2));
    srch::SortArrayEvntRvsTime(w, outVar(n3));
    const QByteArray last = srch::GetArrayEvnt(w, 0);
    const QByteArray prev = srch::GetChordFirst(w, last);
    const QByteArray is = srch::IsEvnt(w, prev);
    w.breakIfZero(is);
    const QByteArray onset = slotOf(w, prev, 6);
    const QByteArray value = w.val(e + ".Time - " + prev + ".Time");
    const QByteArray isEqual = equalsVal(w, onset, value);
    w.breakIfZero(isEqual);
    return prev;
}

// The next Line note as an event: the same-string next note when it starts where slot 6 says.
WriterResult nextNoteAtLineOnset(UnitWriter& w)
{
    const QByteArray next = w.evnt("_thisEvnt.Next");
    const QByteArray is = srch::IsEvnt(w, next);
    w.breakIfZero(is);
    const QByteArray onset = slotOf(w, "_thisEvnt", 6);
    const QByteArray value = w.val(next + ".Time - _thisEvnt.Time - " + operand(onset));
    const QByteArray isEqual = equals(w, value, 0);
    w.breakIfZero(isEqual);
    return next;
}

// The note a grace leads to: the next note, a single chord head starting where the next Line
// note does. Runs on the grace (slot 9 bit 3), a single note; stops the set otherwise.
WriterResult graceNote(UnitWriter& w)
{
    const QByteArray bit = bitOf(w, "_thisEvnt", 9, kGrace);
    w.breakIfZero(bit);
    requireChordSize(w, "_thisEvnt", 1);
    return nextNoteAtOnset(w);
}

// 1.0 when another note of key lies within [from, to] ticks of this one (relative).
WriterResult near(UnitWriter& w, const WriterInput& from, const WriterInput& to, const WriterInput& key)
{
    const QByteArray e = w.outEvnt(), found = w.outVal();
    srch::AreaTypeWrk(w, 0, "_thisEvnt", from, to, key, outVar(e), outVar(found));
    return found;
}

// Notes starting in [lo, hi] (absolute ticks) that pass the filters, as a count.
WriterResult countArea(UnitWriter& w, const WriterInput& lo, const WriterInput& hi,
                     std::initializer_list<std::pair<int, QByteArray>> keep)
{
    srch::ClrAllArrayEvnt(w);
    QByteArray n = w.outVal();
    srch::PutArrayEvntAreaWrk(w, lo, hi, outVar(n));
    for (const auto& [type, value] : keep) {
        n = w.outVal();
        srch::RmvArrayEvntType(w, type, value, outVar(n));
    }
    return n;
}

WriterResult leapsOn(UnitWriter& w, const WriterInput& e, const WriterInput& grp, const WriterInput& dir)
{
    const QByteArray chordSize = chordSizeOf(w, e);
    const QByteArray single = equals(w, chordSize, 1);
    const QByteArray slot = slotOf(w, e, 6);
    const QByteArray value = w.val(grp + " + 1");
    const QByteArray fast = more(w, value, slot);
    const QByteArray slot2 = slotOf(w, e, 5);
    const QByteArray along = w.val(slot2 + " * " + operand(dir));
    const QByteArray within = more(w, "10", along);
    const QByteArray beyond = more(w, along, "3");
    return w.val(single + " * " + fast + " * " + beyond + " * " + within);
}

// ---- Values ---------------------------------------------------------------------------------------
// The beat class from the context slot (0 bar line ... 3 finer).
WriterResult beatClass(UnitWriter& w) { return w.call1("BeatClass", {}); }

// The beat class (0 bar line .. 3) of a note from its context slot.
WriterResult beatClassOf(UnitWriter& w, const WriterInput& evnt)
{
    const QByteArray context = slotOf(w, evnt, 7), high = w.outVal(), beat = w.outVal();
    const QByteArray value = w.val(context + " / 256");
    srch::Int(w, value, outVar(high));
    srch::Rem(w, high, 16, outVar(beat));
    return beat;
}

// ms milliseconds in ticks.
WriterResult ms(UnitWriter& w, int x) { return w.call1("MsToTicks", {num(x)}); }

WriterResult msAtNote(UnitWriter& w, int x)
{
    const QByteArray bpm = srch::MstrTempo(w, "_thisEvnt.Time");
    return w.val(bpm + " * " + QByteArray::number(x * 8 / 1000.0));
}

WriterResult negate(UnitWriter& w, const WriterInput& v) { return w.val("1 - " + v); }

WriterResult curveClaims(UnitWriter& w, const WriterInput& flags)
{
    const QByteArray vibrato = srch::GetBit(w, flags, kVibrato);
    const QByteArray end = srch::GetBit(w, flags, kCurveEnd);
    const QByteArray start = srch::GetBit(w, flags, kCurveStart);
    return w.val(start + " + " + end + " + " + vibrato);
}

// x milliseconds in ticks, rounded down to a whole number of curve steps, so that a curve's last
// point keeps the step's distance from the one before.
WriterResult msInSteps(UnitWriter& w, int x, int step)
{
    const QByteArray whole = w.outVal();
    const QByteArray msToTicks = w.call1("MsToTicks", {num(x)});
    const QByteArray value = w.val(operand(msToTicks) + " / " + num(step));
    srch::Int(w, value, outVar(whole));
    return w.val(whole + " * " + num(step));
}

// step * trunc(v / step).
WriterResult roundDown(UnitWriter& w, const WriterInput& v, int step)
{
    const QByteArray whole = w.outVal();
    const QByteArray value = w.val(operand(v) + " / " + num(step));
    srch::Int(w, value, outVar(whole));
    return w.val(whole + " * " + num(step));
}

// 1.0 when a equals b.
WriterResult equalsVal(UnitWriter& w, const WriterInput& a, const WriterInput& b)
{
    return srch::ValCmp(w, a, b, 0);
}

// The planned gate of event ev (its own before any set planned it).
WriterResult plannedGate(UnitWriter& w, const WriterInput& ev)
{
    const QByteArray planned = bitOf(w, ev, 9, kDurPlanned);
    const QByteArray gate = slotOf(w, ev, 1);
    return srch::SelSw(w, planned, ev + ".Dur", gate);
}

// Written in place: ticks of a glide into the next note, ms(80), at most a third of this note,
// at least 1.
WriterResult glideLen(UnitWriter& w)
{
    const QByteArray ms = w.call1("MsToTicks", {"80"});
    const QByteArray third = w.outVal();
    const QByteArray value = w.val("_thisEvnt.Dur / 3");
    srch::Int(w, value, outVar(third));
    const QByteArray len = srch::Lim(w, ms, 1, third);
    return srch::Lim(w, len, 1, 99999);
}

// The curve of a keep-last join: min(ms(x), onset - 1) ticks before the later note, so that the
// earlier note's pitch sounds from its own start; stops for an onset below 2 ticks.
WriterResult joinSpan(UnitWriter& w, const WriterInput& onset, int x)
{
    const QByteArray isMore = more(w, onset, "1");
    w.breakIfZero(isMore);
    const QByteArray span = w.outVal();
    const QByteArray msToTicks = w.call1("MsToTicks", {num(x)});
    const QByteArray value = w.val(onset + " - 1");
    srch::Lim(w, value, 1, msToTicks, outVar(span));
    return span;
}

// The humanising range of the note: 1 below velocity 64, 2 below 96, up to most above, so that
// soft strokes keep their order.
WriterResult drawRange(UnitWriter& w, int most)
{
    const QByteArray band = w.outVal(), range = w.outVal();
    const QByteArray value = w.val("_thisEvnt.Velo / 32");
    srch::Int(w, value, outVar(band));
    srch::Lim(w, band, 1, most, outVar(range));
    return range;
}

// Written in place (the slap scripts hold no unit for it): 0 neither, 1 thumb (key up to 40 on
// beat classes 0-2), 2 pop (after a thumb, or key 48 up on a sixteenth).
WriterResult slapClass(UnitWriter& w)
{
    const QByteArray beat = w.call1("BeatClass", {});
    const QByteArray low = w.outVal(), high = w.outVal();
    srch::KeyLess(w, "_thisEvnt", 41, outVar(low));
    srch::KeyMore(w, "_thisEvnt", 47, outVar(high));
    const QByteArray onBeat = srch::ValLess(w, beat, 3);
    const QByteArray thumb = w.val(low + " * " + onBeat);
    const QByteArray after = w.call1("PopAfterThumb", {});
    const QByteArray pop = w.outVal();
    const QByteArray value = w.val(after + " + (" + high + " * (1 - " + onBeat + "))");
    srch::Lim(w, value, 0, 1, outVar(pop));
    return w.val(thumb + " + (" + pop + " * 2 * (1 - " + thumb + "))");
}

// 1.0 when the note is a minor third or a minor seventh over the chord root in force, or over
// the key's tonic where no chord is set. The chord byte holds the note name 1-7 (C to B) in its
// low four bits and the accidental (3 natural) above them; the key is its sharps (flats from
// 0xF9) and the minor flag.
WriterResult blueNote(UnitWriter& w)
{
    const QByteArray root = w.outVal(), type = w.outVal(), bass = w.outVal(), bassType = w.outVal();
    srch::MstrChord(w, "_thisEvnt.Time", outVar(root), outVar(type), outVar(bass), outVar(bassType));
    const QByteArray name = w.outVal(), high = w.outVal(), accidental = w.outVal();
    srch::Rem(w, root, 16, outVar(name));
    const QByteArray value = w.val(root + " / 16");
    srch::Int(w, value, outVar(high));
    srch::Rem(w, high, 8, outVar(accidental));
    const QByteArray isMore = more(w, "8", name);
    const QByteArray isMore2 = more(w, name, "0");
    const QByteArray named = w.val(isMore2 + " * " + isMore);
    // C D E F G A B: 2 (n - 1), one less from F on.
    const QByteArray chordPc = w.outVal();
    const QByteArray isMore3 = more(w, name, "3");
    const QByteArray value2 = w.val("(2 * " + name + ") - " + isMore3 + " + " + accidental + " + 19");
    srch::Rem(w, value2, 12, outVar(chordPc));
    const QByteArray sf = w.outVal(), minor = w.outVal(), tonic = w.outVal();
    srch::MstrKey(w, "_thisEvnt.Time", outVar(sf), outVar(minor));
    // Seven semitones a sharp; a flat byte f stands for f - 256, 8 more modulo 12.
    const QByteArray isMore4 = more(w, sf, "127");
    const QByteArray value3 = w.val("(7 * " + sf + ") + (8 * " + isMore4 + ") + (9 * " + minor + ")");
    srch::Rem(w, value3, 12, outVar(tonic));
    const QByteArray pc = w.outVal(), interval = w.outVal();
    srch::SelSw(w, named, tonic, chordPc, outVar(pc));
    const QByteArray value4 = w.val("_thisEvnt.Key + 12 - " + pc);
    srch::Rem(w, value4, 12, outVar(interval));
    const QByteArray isEqual = equals(w, interval, 10);
    const QByteArray isEqual2 = equals(w, interval, 3);
    return w.val(isEqual2 + " + " + isEqual);
}

// ---- Claims, plans and lines ----------------------------------------------------------------------
void claim(UnitWriter& w, int bit) { claim(w, "_thisEvnt", bit); }

// The pair a, b becomes one attack: a ends joined to b, b's pitch is curved from its start.
void claimPair(UnitWriter& w, const WriterInput& a, const WriterInput& b)
{
    claim(w, a, kJoinedNext);
    claim(w, a, kCurveEnd);
    claim(w, b, kJoinedPrev);
    claim(w, b, kCurveStart);
}

void putVelo(UnitWriter& w, const WriterInput& arithmetic)
{
    const QByteArray value = w.val(arithmetic);
    w.call("PutVelo", {value});
}

// The hammered pair's realisation: the first note overlaps the second by ms(8) (its gate
// planned to the same value, so the duration commit keeps it) and the second is played `drop`
// softer than planned. onset: the first note's onset interval to the second.
void slurPair(UnitWriter& w, const WriterInput& first, const WriterInput& onset, const WriterInput& next, int drop)
{
    const QByteArray overlap = w.call1("MsToTicks", {"8"});
    const QByteArray gate = w.val(onset + " + " + operand(overlap));
    if (first == "_thisEvnt") {
        w.call("PutGate", {gate});
    } else {
        srch::PutNoteInfo(w, first, 1, gate);
        claim(w, first, kDurPlanned);
    }
    const QByteArray velo = w.outVal(), planned = w.outVal(), base = w.outVal(), soft = w.outVal();
    srch::GetNoteInfoBit(w, next, 9, kVeloPlanned, outVar(planned));
    srch::GetNoteInfo(w, next, 3, outVar(velo));
    srch::SelSw(w, planned, next + ".Velo", velo, outVar(base));
    const QByteArray value = w.val(minusConst(base, drop));
    srch::Lim(w, value, 1, 127, outVar(soft));
    srch::PutNoteInfo(w, next, 3, soft);
    claim(w, next, kVeloPlanned);
    const QByteArray gap = w.val("0 - " + operand(overlap));
    w.prob("1");
    expc::ArraySlurDur(w, notes({first, next}), 0, gap);
}

// The script's bend range ms(120) ahead of the note, for a curve in cents: the range commit
// comes after the decisions, and a curve reads its cents at the range in force when it is
// drawn. The set's steps (before "#prob") yield ahead; the line follows "#prob".
WriterResult rangeAhead(UnitWriter& w)
{
    const QByteArray msToTicks = w.call1("MsToTicks", {"120"});
    return w.val("0 - " + operand(msToTicks));
}

void pbRangeLine(UnitWriter& w, const WriterInput& ahead, const ScriptInfo& s)
{
    expc::InitPbRange3(w, notes({"_thisEvnt"}), ahead, std::min(s.pbRange, 12));
}

// ---- Helper subroutines of single families --------------------------------------------------------
SubroutineDef ghostClassDef()
{
    // 0 no ghost; 1 a soft one (velocity up to 35), 2 up to 45: short (up to G/2), both
    // neighbours at least 20 louder.
    return helper("GhostClass", {}, 1, [](UnitWriter& w, const std::vector<QByteArray>&) {
        const QByteArray g = safeGrp(w);
        const QByteArray quiet = srch::VeloLess(w, "_thisEvnt", 46);
        const QByteArray shortNote = w.outVal();
        const QByteArray value = w.val("(" + g + " / 2) + 1");
        srch::ValLess(w, "_thisEvnt.Dur", value, outVar(shortNote));
        const QByteArray pre = w.evnt("_thisEvnt.Pre"), next = w.evnt("_thisEvnt.Next");
        const QByteArray hasPre = w.outVal(), hasNext = w.outVal();
        srch::IsEvnt(w, pre, outVar(hasPre));
        srch::IsEvnt(w, next, outVar(hasNext));
        const QByteArray both = w.val(hasPre + " * " + hasNext);
        // Neighbour velocities read only when both exist; 0 otherwise.
        const QByteArray preVelo = w.outVal(), nextVelo = w.outVal();
        srch::SelSw(w, both, 0, pre + ".Velo", outVar(preVelo));
        srch::SelSw(w, both, 0, next + ".Velo", outVar(nextVelo));
        const QByteArray value2 = w.val("_thisEvnt.Velo + 19");
        const QByteArray louderPre = more(w, preVelo, value2);
        const QByteArray value3 = w.val("_thisEvnt.Velo + 19");
        const QByteArray louderNext = more(w, nextVelo, value3);
        const QByteArray mid = srch::VeloMore(w, "_thisEvnt", 35);
        return std::vector<QByteArray>{
            w.val(quiet + " * " + shortNote + " * " + louderPre + " * " + louderNext + " * (1 + " + mid + ")")};
    });
}

SubroutineDef popAfterThumbDef()
{
    // 1.0 when the previous note is a thumb (key up to 40) at least 10 semitones below.
    return helper("PopAfterThumb", {}, 1, [](UnitWriter& w, const std::vector<QByteArray>&) {
        const QByteArray pre = w.evnt("_thisEvnt.Pre");
        const QByteArray is = srch::IsEvnt(w, pre);
        const QByteArray preKey = srch::SelSw(w, is, 127, pre + ".Key");
        const QByteArray thumb = srch::ValLess(w, preKey, 41);
        const QByteArray value = w.val("_thisEvnt.Key - " + preKey);
        const QByteArray leap = more(w, value, "9");
        return std::vector<QByteArray>{w.val(thumb + " * " + leap)};
    });
}

SubroutineDef octaveJumpDef()
{
    // 1.0 when the next Line note is the octave above, at most G later.
    return helper("OctaveJump", {}, 1, [](UnitWriter& w, const std::vector<QByteArray>&) {
        const QByteArray g = safeGrp(w);
        const QByteArray step = slotOf(w, "_thisEvnt", 5), onset = slotOf(w, "_thisEvnt", 6);
        const QByteArray octave = equals(w, step, 12);
        const QByteArray close = w.outVal();
        const QByteArray value = w.val(g + " + 1");
        srch::ValLess(w, onset, value, outVar(close));
        return std::vector<QByteArray>{w.val(octave + " * " + close)};
    });
}

SubroutineDef repeatRunDef()
{
    // 1.0 when this note opens or continues a run of three notes of one length (within G/4)
    // and the next Line note repeats its key.
    return helper("RepeatRun", {}, 1, [](UnitWriter& w, const std::vector<QByteArray>&) {
        const QByteArray g = safeGrp(w);
        const QByteArray tol = w.outVal();
        const QByteArray value = w.val(g + " / 4");
        srch::Int(w, value, outVar(tol));
        const QByteArray run = srch::DurCont(w, "_thisEvnt", "_thisEvnt.Dur", 3, tol);
        const QByteArray slot = slotOf(w, "_thisEvnt", 5);
        const QByteArray same = equals(w, slot, 0);
        return std::vector<QByteArray>{w.val(run + " * " + same)};
    });
}

SubroutineDef chordRootDef()
{
    // 1.0 when the note is the root of the chord in force; without a chord event the note on the
    // bar line counts as the root unless it approaches the next note by a semitone.
    return helper("ChordRoot", {}, 1, [](UnitWriter& w, const std::vector<QByteArray>&) {
        const QByteArray root = w.outVal(), type = w.outVal(), bass = w.outVal(), bassType = w.outVal();
        srch::MstrChord(w, "_thisEvnt.Time", outVar(root), outVar(type), outVar(bass), outVar(bassType));
        const QByteArray known = more(w, root, "0");
        // Root byte: low nibble 1-7 the letter C-B, high nibble 3 natural, less flat, more sharp.
        const QByteArray letter = w.outVal(), accidental = w.outVal();
        srch::Rem(w, root, 16, outVar(letter));
        const QByteArray value = w.val(root + " / 16");
        srch::Int(w, value, outVar(accidental));
        const QByteArray isMore = more(w, letter, "3");
        const QByteArray natural = w.val("(" + letter + " * 2) - 2 - " + isMore);
        const QByteArray pc = w.outVal(), own = w.outVal();
        const QByteArray value2 = w.val(natural + " + " + accidental + " - 3 + 12");
        srch::Rem(w, value2, 12, outVar(pc));
        srch::Rem(w, "_thisEvnt.Key", 12, outVar(own));
        const QByteArray match = srch::ValCmp(w, pc, own, 0);
        const QByteArray step = slotOf(w, "_thisEvnt", 5);
        const QByteArray isEqual = equals(w, step, -1);
        const QByteArray isEqual2 = equals(w, step, 1);
        const QByteArray approach = w.val(isEqual2 + " + " + isEqual);
        const QByteArray out = w.outVal();
        const QByteArray value3 = w.val("1 - " + approach);
        srch::SelSw(w, known, value3, match, outVar(out));
        return std::vector<QByteArray>{out};
    });
}

// Chord size and rank (members above this key) from the context slot.
SubroutineDef chordRankDef()
{
    return helper("ChordRank", {}, 2, [](UnitWriter& w, const std::vector<QByteArray>&) {
        const QByteArray context = w.outVal(), size = w.outVal(), high = w.outVal(), rank = w.outVal();
        srch::GetNoteInfo(w, "_thisEvnt", 7, outVar(context));
        srch::Rem(w, context, 16, outVar(size));
        const QByteArray value = w.val(context + " / 16");
        srch::Int(w, value, outVar(high));
        srch::Rem(w, high, 16, outVar(rank));
        return std::vector<QByteArray>{size, rank};
    });
}

// "SwingClass": 0 outside an eighth line (the next Line note not G after this one), 1 on the bar
// line or a beat, 2 on an off-beat eighth, 3 finer.
SubroutineDef swingClassDef()
{
    return helper("SwingClass", {}, 1, [](UnitWriter& w, const std::vector<QByteArray>&) {
        const QByteArray onset = slotOf(w, "_thisEvnt", 6);
        const QByteArray off = srch::ValCmp(w, onset, grpTime(), kGridTolerance);
        const QByteArray beat = w.call1("BeatClass", {});
        const QByteArray cls = w.outVal();
        const QByteArray isMore = more(w, beat, "1");
        srch::SelSw(w, isMore, 1, beat, outVar(cls));
        return std::vector<QByteArray>{w.val(cls + " * " + off)};
    });
}

// "HatContext": the note's beat class (its output); marks a hat's excitement in slot 9: bits 0-1
// the class (1 on the bar line or a beat, 2 an off-beat eighth, 3 a sixteenth), bit 2 open.
SubroutineDef hatContextDef()
{
    return helper("HatContext", {}, 1, [](UnitWriter& w, const std::vector<QByteArray>&) {
        const QByteArray beat = w.call1("BeatClass", {});
        const QByteArray cls = w.outVal(), low = w.outVal(), high = w.outVal(), open = w.outVal();
        srch::Lim(w, beat, 1, 3, outVar(cls));
        srch::GetBit(w, cls, 0, outVar(low));
        srch::GetBit(w, cls, 1, outVar(high));
        srch::KeyCmp(w, "_thisEvnt", 46, outVar(open));
        srch::PutNoteInfoBit(w, "_thisEvnt", 9, 0, low);
        srch::PutNoteInfoBit(w, "_thisEvnt", 9, 1, high);
        srch::PutNoteInfoBit(w, "_thisEvnt", 9, 2, open);
        return std::vector<QByteArray>{beat};
    });
}

// "Humanise": the deterministic draw in [-r, r] (r the input), from the hash modulo 11: the
// grid cell counts 7 times and the key 13 times in it, so a modulus of 7 or 13 would see only
// one of them.
SubroutineDef humaniseDef()
{
    return helper("Humanise", {SubroutineDef::Val}, 1, [](UnitWriter& w, const std::vector<QByteArray>& in) {
        const QByteArray h = w.call1("Hash", {"11"});
        const QByteArray step = w.outVal();
        const QByteArray value = w.val(h + " * (" + operand(in[0]) + " * 2 + 1) / 11");
        srch::Int(w, value, outVar(step));
        return std::vector<QByteArray>{w.val(step + " - " + operand(in[0]))};
    });
}
