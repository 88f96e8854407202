#include "rules/RuleAnalysisLayer.h"

#include <algorithm>
#include <array>

namespace ruleLayer {
namespace {

QByteArray num(int v) { return QByteArray::number(v); }

// Writes the lines of one set (or subroutine) and numbers its steps and variables.
class Body {
public:
    Body() = default;
    explicit Body(const QByteArray& name)
    {
        add("#name:" + name);
        add("#dir:0");
    }

    void add(const QByteArray& line) { m_lines.append(line); }
    // "#valN:arithmetic"; returns _valN.
    QByteArray val(const QByteArray& arithmetic)
    {
        const QByteArray v = "_val" + num(++m_vals);
        add("#val" + num(m_vals) + ":" + arithmetic);
        return v;
    }
    // A step without output.
    void step(const QByteArray& fn, const QByteArray& args = {})
    {
        add("#func" + num(++m_funcs) + ":" + fn + "(" + (args.isEmpty() ? QByteArray() : " " + args) + ")");
    }
    // A step whose one output is a new value variable.
    QByteArray out(const QByteArray& fn, const QByteArray& args = {})
    {
        const QByteArray v = "_val" + num(++m_vals);
        step(fn, args.isEmpty() ? "&" + v : args + ", &" + v);
        return v;
    }
    // A step whose one output is a new event variable.
    QByteArray evnt(const QByteArray& fn, const QByteArray& args)
    {
        const QByteArray e = "_evnt" + num(++m_evnts);
        step(fn, args + ", &" + e);
        return e;
    }
    QByteArray newAry() { return "_ary" + num(++m_arys); }
    QByteArray newVal() { return "_val" + num(++m_vals); }
    // Stops the set for this note unless cond is above 0.
    void unless(const QByteArray& cond, const char* why = nullptr)
    {
        step("CArticSrchBreak", cond);
        if (why) m_lines.back() += QByteArray("   ; ") + why;
    }
    // 1 - v, for flags of 0 and 1.
    QByteArray negate(const QByteArray& v) { return val("1 - " + v); }
    // x milliseconds in ticks at the tempo in force at the note.
    QByteArray ms(int x)
    {
        if (m_tempo.isEmpty()) m_tempo = out("CArticSrchMstrTempo", "_thisEvnt.Time");
        return val(m_tempo + " * " + QByteArray::number(x * 8 / 1000.0));
    }

    QList<QByteArray> take() { return std::move(m_lines); }

private:
    QList<QByteArray> m_lines;
    QByteArray m_tempo;
    int m_vals = 0, m_funcs = 0, m_evnts = 0, m_arys = 0;
};

const QByteArray kG = "_thisEvnt.Prob" + num(kGrpTimeSet);

// Rule globals: the phrase "init_cc" served last, and the meter cache of the context set.
constexpr int kPhraseGlobal = 1;
constexpr int kBarGlobal = 2;
constexpr int kBeatGlobal = 3;

Set finish(Body& b, const QByteArray& name, bool emits = false, bool needsPlan = false)
{
    return Set{name, b.take(), emits, needsPlan};
}

// The grouping time, written into the result by the loader.
Set grpTime()
{
    Body b("GetGrpTime");
    b.add("#prob:480   ; replaced by the grouping time when loaded");
    return finish(b, "GetGrpTime");
}

// Slots 0-3 from the note; a note that heads its chord registers the chord (the notes
// starting within 20 ms) on every member, with itself as the members' head.
Set chordRegistry()
{
    Body b("init_NoteInfo");
    b.step("CArticSrchPutNoteInfo", "_thisEvnt, 0, _thisEvnt.Time");
    b.step("CArticSrchPutNoteInfo", "_thisEvnt, 1, _thisEvnt.Dur");
    b.step("CArticSrchPutNoteInfo", "_thisEvnt, 2, _thisEvnt.Key");
    b.step("CArticSrchPutNoteInfo", "_thisEvnt, 3, _thisEvnt.Velo");
    const QByteArray head = b.evnt("CArticSrchGetChordFirst", "_thisEvnt");
    b.unless(b.negate(b.out("CArticSrchIsEvnt", head)), "a member of a registered chord");
    const QByteArray width = b.ms(20);
    b.step("CArticSrchClrAllArrayEvnt");
    b.out("CArticSrchPutArrayEvntChord", "_thisEvnt, " + width);
    const QByteArray chord = b.newAry();
    const QByteArray count = b.newVal();
    b.step("CArticSrchGetArrayEvntAry", "&" + chord + ", &" + count);
    b.step("CArticSrchPutChordAry", chord + ", " + chord);
    b.step("CArticSrchPutChordFirstAry", chord + ", _thisEvnt");
    b.add("#prob:0");
    return finish(b, "init_NoteInfo");
}

// Slots 4-6 towards the next Line note, the head of the earliest note starting more than
// 20 ms after this one among the next seven.
Set lineMetrics()
{
    Body b("LineMetrics");
    b.step("CArticSrchPutNoteInfo", "_thisEvnt, 4, " + num(kNone));
    b.step("CArticSrchPutNoteInfo", "_thisEvnt, 5, 0");
    b.step("CArticSrchPutNoteInfo", "_thisEvnt, 6, " + num(kNone));
    const QByteArray after = b.val("_thisEvnt.Time + " + b.ms(20) + " + 1");
    b.step("CArticSrchClrAllArrayEvnt");
    b.out("CArticSrchPutArrayEvntNumWrkNext", "_thisEvnt, 8");
    b.out("CArticSrchRmvArrayEvntType", "0, " + after);
    b.out("CArticSrchSortArrayEvntFwdTime");
    const QByteArray first = b.evnt("CArticSrchGetArrayEvnt", "0");
    const QByteArray next = b.evnt("CArticSrchGetChordFirst", first);
    b.unless(b.out("CArticSrchIsEvnt", next), "the last Line note");
    b.step("CArticSrchPutNoteInfo", "_thisEvnt, 4, " + b.val(next + ".Time - _thisEvnt.Time - _thisEvnt.Dur"));
    b.step("CArticSrchPutNoteInfo", "_thisEvnt, 5, " + b.val(next + ".Key - _thisEvnt.Key"));
    b.step("CArticSrchPutNoteInfo", "_thisEvnt, 6, " + b.val(next + ".Time - _thisEvnt.Time"));
    b.add("#prob:0");
    return finish(b, "LineMetrics");
}

// Slot 7, the note's context.
Set context()
{
    Body b("NoteContext");
    // Chord size and rank: members above this key.
    const QByteArray chord = b.newAry();
    const QByteArray size = b.newVal();
    b.step("CArticSrchGetChord", "_thisEvnt, &" + chord + ", &" + size);
    b.step("CArticSrchClrAllArrayEvnt");
    b.out("CArticSrchPutArrayEvntAry", chord);
    const QByteArray notAbove = b.out("CArticSrchRmvArrayEvntType", "9, _thisEvnt.Key");
    const QByteArray size4 = b.out("CArticSrchLim", size + ", 1, 15");
    const QByteArray rank4 = b.out("CArticSrchLim", b.val(size + " - " + notAbove) + ", 0, 15");
    // Beat class: 0 on the bar line, 1 on a beat, 2 on an off-beat eighth, 3 otherwise. The
    // beat is the meter's denominator; a quarter when no meter is known. The master track is
    // asked once per measure: globals 2 and 3 keep the last measure's start + 1 and its beat,
    // and a negative time makes the meter step a silent no-op for the other notes.
    const QByteArray t = b.out("CArticSrchTimeFromMeas", "_thisEvnt");
    const QByteArray bar = b.val("_thisEvnt.Time - " + t + " + 1");
    const QByteArray known = b.out("CArticSrchValCmp", bar + ", " + b.out("CArticSrchGetGlobal", num(kBarGlobal)) + ", 0");
    const QByteArray meterNum = b.newVal();
    const QByteArray meterDen = b.newVal();
    b.step("CArticSrchMstrMeter",
           b.out("CArticSrchSelSw", known + ", _thisEvnt.Time, -1") + ", &" + meterNum + ", &" + meterDen);
    const QByteArray den = b.out("CArticSrchPow", "2, " + meterDen);
    const QByteArray given = b.out("CArticSrchValMore", meterNum + ", 0");
    const QByteArray asked = b.out("CArticSrchSelSw", given + ", 480, " + b.val("1920 / " + den));
    const QByteArray beat =
        b.out("CArticSrchSelSw", known + ", " + asked + ", " + b.out("CArticSrchGetGlobal", num(kBeatGlobal)));
    b.step("CArticSrchPutGlobal", num(kBarGlobal) + ", " + bar);
    b.step("CArticSrchPutGlobal", num(kBeatGlobal) + ", " + beat);
    const QByteArray late = b.val(t + " + " + num(kGridTolerance));
    const QByteArray offBeat = b.out("CArticSrchRem", late + ", " + beat);
    const QByteArray offEighth = b.out("CArticSrchRem", late + ", " + b.val(beat + " / 2"));
    const QByteArray onBar = b.out("CArticSrchValLess", t + ", " + num(kGridTolerance + 1));
    const QByteArray onBeat = b.out("CArticSrchValLess", offBeat + ", " + num(2 * kGridTolerance + 1));
    const QByteArray onEighth = b.out("CArticSrchValLess", offEighth + ", " + num(2 * kGridTolerance + 1));
    const QByteArray beatClass = b.val("3 - " + onBar + " - " + onBeat + " - " + onEighth);
    // Phrase start: a rest of at least G before, or no earlier note at all.
    const QByteArray rest = b.out("CArticSrchWrkPreRest", "_thisEvnt, " + kG);
    b.step("CArticSrchClrAllArrayEvnt");
    b.out("CArticSrchPutArrayEvntNumWrkPre", "_thisEvnt, 8");
    b.out("CArticSrchSortArrayEvntFwdTime");
    const QByteArray earliest = b.evnt("CArticSrchGetArrayEvnt", "0");
    const QByteArray alone = b.out("CArticSrchValLess", b.val("_thisEvnt.Time - " + earliest + ".Time") + ", 1");
    const QByteArray start = b.out("CArticSrchSelType", "0, " + rest + ", " + alone);
    // Phrase end: a rest of at least G after (slot 4).
    const QByteArray gap = b.out("CArticSrchGetNoteInfo", "_thisEvnt, 4");
    const QByteArray end = b.out("CArticSrchValMore", b.val(gap + " + 1") + ", " + kG);
    const QByteArray upper = b.out("CArticSrchKeyMore", "_thisEvnt, 59");
    const QByteArray role = b.out("CArticSrchTrkAttri", "_thisEvnt");
    const QByteArray flags =
        b.val(start + " + (" + end + " * 2) + (" + upper + " * 8) + (" + role + " * 16)");
    b.step("CArticSrchPutNoteInfo", "_thisEvnt, 7, " +
                                        b.val(size4 + " + (" + rank4 + " * 16) + (" + beatClass + " * 256) + (" +
                                              flags + " * 4096)"));
    b.add("#prob:0");
    return finish(b, "NoteContext");
}

// The climax flag of slot 7 and the phrase clock (slot 8): 0 at a phrase start, else the
// clock of the latest earlier note plus the onset distance to it.
Set phraseClock()
{
    Body b("PhraseClock");
    const QByteArray summit = b.out("CArticSrchKeySummit", "_thisEvnt");
    b.step("CArticSrchPutNoteInfoBitType", summit + ", _thisEvnt, 7, " + num(kClimax) + ", 1");
    b.step("CArticSrchPutNoteInfo", "_thisEvnt, 8, 0");
    const QByteArray start = b.out("CArticSrchGetNoteInfoBit", "_thisEvnt, 7, " + num(kPhraseStart));
    b.unless(b.negate(start), "a phrase start");
    b.step("CArticSrchClrAllArrayEvnt");
    b.out("CArticSrchPutArrayEvntNumWrkPre", "_thisEvnt, 8");
    b.out("CArticSrchRmvArrayEvntType", "1, " + b.val("_thisEvnt.Time - 1"));
    b.out("CArticSrchSortArrayEvntRvsTime");
    const QByteArray prev = b.evnt("CArticSrchGetArrayEvnt", "0");
    b.unless(b.out("CArticSrchIsEvnt", prev));
    const QByteArray clock = b.out("CArticSrchGetNoteInfo", prev + ", 8");
    b.step("CArticSrchPutNoteInfo", "_thisEvnt, 8, " + b.val(clock + " + _thisEvnt.Time - " + prev + ".Time"));
    b.add("#prob:0");
    return finish(b, "PhraseClock");
}

// The grace of a graced group, the member whose gate is below half the group's longest.
Set graceGroup()
{
    Body b("GraceGroup");
    b.unless(b.out("CArticSrchGetGracedFlg", "_thisEvnt"));
    const QByteArray margin = b.val(kG + " * 0.2");
    const QByteArray from = b.out("CArticSrchLim", b.val("_thisEvnt.Time - " + margin) + ", 0, _thisEvnt.Time");
    b.step("CArticSrchClrAllArrayEvnt");
    b.out("CArticSrchPutArrayEvntAreaWrk", from + ", " + b.val("_thisEvnt.Time + " + margin));
    const QByteArray longer = b.out("CArticSrchRmvArrayEvntType", "2, " + b.val("_thisEvnt.Dur * 2 + 1"));
    const QByteArray grace = b.out("CArticSrchValMore", longer + ", 0");
    b.step("CArticSrchPutNoteInfoBitType", grace + ", _thisEvnt, 9, " + num(kGrace) + ", 1");
    b.add("#prob:0");
    return finish(b, "GraceGroup");
}

// Joins this note to the latest earlier note of its key in its block when the rest between
// them is at most kTieGap ticks; barLine: the row for joins on a bar line, else the row for a
// second note at most 0.7 of the first's velocity.
Set tie(bool barLine)
{
    const QByteArray name = barLine ? "TieOnBar" : "TieSoft";
    Body b(name);
    b.unless("_thisEvnt.Time", "nothing before tick 0");
    b.unless(b.negate(b.out("CArticSrchGetNoteInfoBit", "_thisEvnt, 9, " + num(kJoinedPrev))), "joined");
    if (barLine) {
        // Before the search for the earlier note: most notes are not on a bar line.
        const QByteArray t = b.out("CArticSrchTimeFromMeas", "_thisEvnt");
        b.unless(b.out("CArticSrchValLess", t + ", " + num(kGridTolerance + 1)), "not on a bar line");
    }
    b.step("CArticSrchClrAllArrayEvnt");
    b.out("CArticSrchPutArrayEvntNumPre", "_thisEvnt, 8");
    b.out("CArticSrchRmvArrayEvntType", "1, " + b.val("_thisEvnt.Time - 1"));
    b.out("CArticSrchRmvArrayEvntType", "8, _thisEvnt.Key");
    b.out("CArticSrchRmvArrayEvntType", "9, _thisEvnt.Key");
    b.out("CArticSrchSortArrayEvntRvsTime");
    const QByteArray prev = b.evnt("CArticSrchGetArrayEvnt", "0");
    b.unless(b.out("CArticSrchIsEvnt", prev), "no earlier note of this key");
    const QByteArray rest = b.val("_thisEvnt.Time - " + prev + ".Time - " + prev + ".Dur");
    const QByteArray close = b.out("CArticSrchValCmp", rest + ", 0, " + num(kTieGap));
    const QByteArray soft = b.out("CArticSrchValLess", "_thisEvnt.Velo, " + b.val(prev + ".Velo * 0.7 + 0.001"));
    // On a bar line a soft second note is the other row's.
    const QByteArray fire = barLine ? b.val(close + " * (1 - " + soft + ")") : b.val(close + " * " + soft);
    b.step("CArticSrchPutNoteInfoBitType", fire + ", _thisEvnt, 9, " + num(kJoinedPrev) + ", 1");
    b.step("CArticSrchPutNoteInfoBitType", fire + ", " + prev + ", 9, " + num(kJoinedNext) + ", 1");
    b.add("#prob:" + fire);
    b.add("#exp1:CArticExpArrayTie( 2{" + prev + ", _thisEvnt}, 0)");
    return finish(b, name, true);
}

// One commit per planned property.
Set commit(const QByteArray& name, int bit, int slot)
{
    Body b(name);
    b.unless(b.out("CArticSrchGetNoteInfoBit", "_thisEvnt, 9, " + num(bit)), "nothing planned");
    const QByteArray planned = b.out("CArticSrchGetNoteInfo", "_thisEvnt, " + num(slot));
    b.add("#prob:1");
    if (slot == 1) {
        b.add("#exp1:CArticExpDurAbs( 1{_thisEvnt}, " + b.out("CArticSrchLim", planned + ", 1, 1000000") + ")");
    } else if (slot == 0) {
        b.add("#exp1:CArticExpTimeSft( 1{_thisEvnt}, " + b.val(planned + " - _thisEvnt.Time") + ")");
    } else {
        b.add("#exp1:CArticExpStresVeloNoteAbs( 1{_thisEvnt}, " + b.out("CArticSrchLim", planned + ", 1, 127") +
              ")");
    }
    return finish(b, name, true, true);
}

// Back to the centre on a Line note after a note whose pitch was curved, unless this note
// is joined to it or starts a curve of its own.
Set pitchReset()
{
    Body b("slideSameSame");
    const QByteArray head = b.evnt("CArticSrchGetChordFirst", "_thisEvnt");
    b.unless(b.out("CArticSrchIsSameEvnt", head + ", _thisEvnt"), "Line notes only");
    const QByteArray flags = b.out("CArticSrchGetNoteInfo", "_thisEvnt, 9");
    const QByteArray own = b.val(b.out("CArticSrchGetBit", flags + ", " + num(kJoinedPrev)) + " + " +
                                 b.out("CArticSrchGetBit", flags + ", " + num(kCurveStart)));
    b.unless(b.out("CArticSrchValLess", own + ", 1"));
    const QByteArray before = b.val("_thisEvnt.Time - " + b.ms(20) + " - 1");
    b.unless(b.out("CArticSrchValMore", before + ", 0"), "no room before the note");
    b.step("CArticSrchClrAllArrayEvnt");
    b.out("CArticSrchPutArrayEvntNumWrkPre", "_thisEvnt, 8");
    b.out("CArticSrchRmvArrayEvntType", "1, " + before);
    b.out("CArticSrchSortArrayEvntRvsTime");
    const QByteArray last = b.evnt("CArticSrchGetArrayEvnt", "0");
    const QByteArray prev = b.evnt("CArticSrchGetChordFirst", last);
    b.unless(b.out("CArticSrchIsEvnt", prev));
    const QByteArray prevFlags = b.out("CArticSrchGetNoteInfo", prev + ", 9");
    const QByteArray curved = b.val(b.out("CArticSrchGetBit", prevFlags + ", " + num(kCurveStart)) + " + " +
                                    b.out("CArticSrchGetBit", prevFlags + ", " + num(kCurveEnd)) + " + " +
                                    b.out("CArticSrchGetBit", prevFlags + ", " + num(kVibrato)));
    b.add("#prob:" + b.out("CArticSrchValMore", curved + ", 0"));
    b.add("#exp1:CArticExpPitchCrv2( 1{_thisEvnt}, 30, 0, 1, 0, 0, 0, 1)");
    return finish(b, "slideSameSame", true, true);
}

// "init_cc": the range ms(120) ahead of the first note of each phrase that a pitch set curves
// (bits 14-16). Rule global 1 holds the start of the last phrase so served, plus 1.
Set initCc(int pbRange)
{
    Body b("init_cc");
    const QByteArray flags = b.out("CArticSrchGetNoteInfo", "_thisEvnt, 9");
    const QByteArray curved = b.val(b.out("CArticSrchGetBit", flags + ", " + num(kCurveStart)) + " + " +
                                    b.out("CArticSrchGetBit", flags + ", " + num(kCurveEnd)) + " + " +
                                    b.out("CArticSrchGetBit", flags + ", " + num(kVibrato)));
    b.unless(b.out("CArticSrchValMore", curved + ", 0"), "no curve on this note");
    const QByteArray clock = b.out("CArticSrchGetNoteInfo", "_thisEvnt, 8");
    const QByteArray phrase = b.val("_thisEvnt.Time - " + clock + " + 1");
    const QByteArray served = b.out("CArticSrchGetGlobal", num(kPhraseGlobal));
    const QByteArray again = b.out("CArticSrchValCmp", phrase + ", " + served + ", 0");
    b.step("CArticSrchPutGlobal", num(kPhraseGlobal) + ", " + phrase);
    const QByteArray ahead = b.val("0 - " + b.ms(120));
    b.add("#prob:" + b.negate(again));
    b.add("#exp1:CArticExpInitPbRange3( 1{_thisEvnt}, " + ahead + ", " + num(std::min(pbRange, 12)) + ")");
    return finish(b, "init_cc", true, true);
}

} // namespace

std::vector<Set> analysisSets()
{
    return {grpTime(), chordRegistry(), lineMetrics(), context(), phraseClock(), graceGroup()};
}

std::vector<Set> tieSets() { return {tie(false), tie(true)}; }

std::vector<Set> commitSets(int pbRange)
{
    return {commit("set_NoteInfoToDur", kDurPlanned, 1), commit("set_NoteInfoToTime", kTimePlanned, 0),
            commit("set_NoteInfoToVelo", kVeloPlanned, 3), pitchReset(), initCc(pbRange)};
}

// ---- "Debug" ----

namespace {

enum DebugSub { SlotValue = 1, SlotBit, SlotField, MsToTicks, NextLine, ChordInfo, PhraseEdge, DebugSubCount = PhraseEdge };

QList<QByteArray> subroutine(int no, const QByteArray& name, const QList<QByteArray>& body)
{
    QList<QByteArray> lines = {"#sub:" + num(no), "#name:" + name};
    lines += body;
    return lines;
}

// What a trace row prints.
struct Trace {
    const char* label;
    int sub;          // DebugSub, or 0 for the member below
    int a, b, c;      // the sub's constant inputs
    int output;       // which output of the sub (1-based)
    const char* member;
};

constexpr Trace kTraces[] = {
    {"gap", NextLine, 0, 0, 0, 1, nullptr},
    {"step", NextLine, 0, 0, 0, 2, nullptr},
    {"onset", NextLine, 0, 0, 0, 3, nullptr},
    {"chord", ChordInfo, 0, 0, 0, 1, nullptr},
    {"rank", ChordInfo, 0, 0, 0, 2, nullptr},
    {"beat", SlotField, 7, 256, 16, 1, nullptr},
    {"start", PhraseEdge, 0, 0, 0, 1, nullptr},
    {"end", PhraseEdge, 0, 0, 0, 2, nullptr},
    {"climax", SlotBit, 7, kClimax, 0, 1, nullptr},
    {"upper", SlotBit, 7, kUpper, 0, 1, nullptr},
    {"role", SlotField, 7, 65536, 8, 1, nullptr},
    {"context", SlotValue, 7, 0, 0, 1, nullptr},
    {"clock", SlotValue, 8, 0, 0, 1, nullptr},
    {"flags", SlotValue, 9, 0, 0, 1, nullptr},
    {"grace", SlotBit, 9, kGrace, 0, 1, nullptr},
    {"joinedPrev", SlotBit, 9, kJoinedPrev, 0, 1, nullptr},
    {"joinedNext", SlotBit, 9, kJoinedNext, 0, 1, nullptr},
    {"curveStart", SlotBit, 9, kCurveStart, 0, 1, nullptr},
    {"curveEnd", SlotBit, 9, kCurveEnd, 0, 1, nullptr},
    {"vibrato", SlotBit, 9, kVibrato, 0, 1, nullptr},
    {"replaced", SlotBit, 9, kReplaced, 0, 1, nullptr},
    {"deleted", SlotBit, 9, kDeleted, 0, 1, nullptr},
    {"durPlanned", SlotBit, 9, kDurPlanned, 0, 1, nullptr},
    {"veloPlanned", SlotBit, 9, kVeloPlanned, 0, 1, nullptr},
    {"timePlanned", SlotBit, 9, kTimePlanned, 0, 1, nullptr},
    {"ghost", SlotBit, 9, kDeadOrGhost, 0, 1, nullptr},
    {"ornament", SlotBit, 9, kOrnament, 0, 1, nullptr},
    {"planStart", SlotValue, 0, 0, 0, 1, nullptr},
    {"planGate", SlotValue, 1, 0, 0, 1, nullptr},
    {"planKey", SlotValue, 2, 0, 0, 1, nullptr},
    {"planVelo", SlotValue, 3, 0, 0, 1, nullptr},
    {"ms20", MsToTicks, 20, 0, 0, 1, nullptr},
    {"grp", 0, 0, 0, 0, 1, "Prob1"},
};

constexpr int kSubOutputs[] = {0, 1, 1, 1, 1, 3, 2, 2};
constexpr int kSubInputs[] = {0, 1, 2, 3, 1, 0, 0, 0};  // constants after the event

} // namespace

int debugSubroutineCount() { return DebugSubCount; }

QList<QByteArray> debugSubroutines()
{
    QList<QByteArray> out;
    auto add = [&](int no, const QByteArray& name, const QList<QByteArray>& body) {
        out += subroutine(no, name, body);
        out += QByteArray();
        out += QByteArray();
    };
    add(SlotValue, "SlotValue",
        {"#in1:_evnt1", "#in2:_val1", "#func1:CArticSrchGetNoteInfo( _evnt1, _val1, &_val2)", "#out1:_val2"});
    add(SlotBit, "SlotBit",
        {"#in1:_evnt1", "#in2:_val1", "#in3:_val2", "#func1:CArticSrchGetNoteInfoBit( _evnt1, _val1, _val2, &_val3)",
         "#out1:_val3"});
    add(SlotField, "SlotField",
        {"#in1:_evnt1", "#in2:_val1", "#in3:_val2", "#in4:_val3", "#func1:CArticSrchGetNoteInfo( _evnt1, _val1, &_val4)",
         "#val5:_val4 / _val2", "#func2:CArticSrchInt( _val5, &_val6)", "#func3:CArticSrchRem( _val6, _val3, &_val7)",
         "#out1:_val7"});
    add(MsToTicks, "MsToTicks",
        {"#in1:_evnt1", "#in2:_val1", "#func1:CArticSrchMstrTempo( _evnt1.Time, &_val2)",
         "#val3:_val2 * 8 * _val1 / 1000", "#out1:_val3"});
    add(NextLine, "NextLine",
        {"#in1:_evnt1", "#func1:CArticSrchGetNoteInfo( _evnt1, 4, &_val1)", "#func2:CArticSrchGetNoteInfo( _evnt1, 5, &_val2)",
         "#func3:CArticSrchGetNoteInfo( _evnt1, 6, &_val3)", "#out1:_val1", "#out2:_val2", "#out3:_val3"});
    add(ChordInfo, "ChordInfo",
        {"#in1:_evnt1", "#func1:CArticSrchGetNoteInfo( _evnt1, 7, &_val1)", "#func2:CArticSrchRem( _val1, 16, &_val2)",
         "#val3:_val1 / 16", "#func3:CArticSrchInt( _val3, &_val4)", "#func4:CArticSrchRem( _val4, 16, &_val5)",
         "#out1:_val2", "#out2:_val5"});
    add(PhraseEdge, "PhraseEdge",
        {"#in1:_evnt1", "#func1:CArticSrchGetNoteInfoBit( _evnt1, 7, " + num(kPhraseStart) + ", &_val1)",
         "#func2:CArticSrchGetNoteInfoBit( _evnt1, 7, " + num(kPhraseEnd) + ", &_val2)", "#out1:_val1", "#out2:_val2"});
    return out;
}

std::vector<Set> debugTraceSets()
{
    std::vector<Set> sets;
    for (const Trace& t : kTraces) {
        const QByteArray name = QByteArray("Trace_") + t.label;
        Body b(name);
        QByteArray value;
        if (t.sub == 0) {
            value = b.val(QByteArray("_thisEvnt.") + t.member);
        } else {
            QByteArray call = "#sub" + num(t.sub) + "( _thisEvnt";
            const int consts[] = {t.a, t.b, t.c};
            for (int i = 0; i < kSubInputs[t.sub]; ++i) call += ", " + num(consts[i]);
            for (int o = 1; o <= kSubOutputs[t.sub]; ++o) {
                const QByteArray v = b.newVal();
                if (o == t.output) value = v;
                call += ", &" + v;
            }
            b.add(call + ")");
        }
        b.add("#prob:1");
        b.add("#exp1:nSrch:CArticExpDebug_i2( 1{_thisEvnt}, \"" + QByteArray(t.label) + "\", " + value + ")");
        sets.push_back(finish(b, name, true));
    }
    return sets;
}

} // namespace ruleLayer
