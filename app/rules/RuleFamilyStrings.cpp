#include "rules/RuleAnalysisLayer.h"
#include "rules/RuleFamilies.h"
#include "rules/RuleTemplateSteps.h"

namespace {

using ruleLayer::kDurPlanned;

QByteArray slotOf(UnitWriter& w, const QByteArray& ev, int slot)
{
    const QByteArray v = w.outVal();
    w.func("CArticSrchGetNoteInfo( " + ev + ", " + num(slot) + ", &" + v + ")");
    return v;
}

QByteArray bitOf(UnitWriter& w, const QByteArray& ev, int slot, int bit)
{
    const QByteArray v = w.outVal();
    w.func("CArticSrchGetNoteInfoBit( " + ev + ", " + num(slot) + ", " + num(bit) + ", &" + v + ")");
    return v;
}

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

ScriptTemplate stringRows(const ScriptInfo& info)
{
    ScriptTemplate t;
    t.add(releaseAlignGroup(info));
    t.add(fermataGroup(info));
    return t;
}

// Chord members that end within G/8 of the chord's latest end (its members' own ends, or the
// head's planned end where a decision lengthened or shortened the head) are held to that end.
SetGroup releaseAlignGroup(const ScriptInfo& info)
{
    SetGroup g;
    const bool serves = info.voiceType >= 0 && info.voiceType <= 18 && !info.compact;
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
