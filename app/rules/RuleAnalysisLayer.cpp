#include "rules/RuleAnalysisLayer.h"

#include <algorithm>
#include <functional>

namespace ruleLayer {
namespace {

QByteArray num(int v) { return QByteArray::number(v); }

// Steps of one unit over the generator's UnitWriter: outputs get fresh variables, and the tempo
// is read once per unit.
class Body {
public:
    explicit Body(UnitWriter& w) : m_w(w) {}

    void add(const QByteArray& line) { m_w.line(line); }
    QByteArray val(const QByteArray& arithmetic) { return m_w.val(arithmetic); }
    // A step without output.
    void step(const QByteArray& fn, const QByteArray& args = {})
    {
        m_w.func(fn + "(" + (args.isEmpty() ? QByteArray() : " " + args) + ")");
    }
    // A step whose one output is a new value variable.
    QByteArray out(const QByteArray& fn, const QByteArray& args = {})
    {
        const QByteArray v = m_w.outVal();
        step(fn, args.isEmpty() ? "&" + v : args + ", &" + v);
        return v;
    }
    // A step whose one output is a new event variable.
    QByteArray evnt(const QByteArray& fn, const QByteArray& args)
    {
        const QByteArray e = m_w.outEvnt();
        step(fn, args + ", &" + e);
        return e;
    }
    QByteArray newAry() { return m_w.outAry(); }
    QByteArray newVal() { return m_w.outVal(); }
    // Stops the set for this note unless cond is above 0.
    void unless(const QByteArray& cond, const char* why = nullptr)
    {
        m_w.func("CArticSrchBreak( " + cond + ")", why ? QByteArray(why) : QByteArray());
    }
    // 1 - v, for flags of 0 and 1.
    QByteArray negate(const QByteArray& v) { return val("1 - " + v); }
    // x milliseconds in ticks at the tempo in force at the note.
    QByteArray ms(int x)
    {
        if (m_tempo.isEmpty()) m_tempo = out("CArticSrchMstrTempo", "_thisEvnt.Time");
        return val(m_tempo + " * " + QByteArray::number(x * 8 / 1000.0));
    }

private:
    UnitWriter& m_w;
    QByteArray m_tempo;
};

const QByteArray kG = grpTime();

// Rule globals: the phrase "init_cc" served last, and the meter cache of the context set.
constexpr int kPhraseGlobal = 1;
constexpr int kBarGlobal = 2;
constexpr int kBeatGlobal = 3;

// The grouping time, written into the result by the loader.
void grpTimeSet(Body& b)
{
    b.add("#prob:480   ; replaced by the grouping time when loaded");
}

// Slots 0-3 from the note; a note that heads its chord registers the chord (the notes
// starting within 20 ms) on every member, with itself as the members' head.
void chordRegistry(Body& b)
{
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
}

// Slots 4-6 towards the next Line note, the head of the earliest note starting more than
// 20 ms after this one among the next seven.
void lineMetrics(Body& b)
{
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
}

// Slot 7, the note's context.
void context(Body& b)
{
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
}

// The climax flag of slot 7 and the phrase clock (slot 8): 0 at a phrase start, else the
// clock of the latest earlier note plus the onset distance to it.
void phraseClock(Body& b)
{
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
}

// The grace of a graced group, the member whose gate is below half the group's longest.
void graceGroup(Body& b)
{
    b.unless(b.out("CArticSrchGetGracedFlg", "_thisEvnt"));
    const QByteArray margin = b.val(kG + " * 0.2");
    const QByteArray from = b.out("CArticSrchLim", b.val("_thisEvnt.Time - " + margin) + ", 0, _thisEvnt.Time");
    b.step("CArticSrchClrAllArrayEvnt");
    b.out("CArticSrchPutArrayEvntAreaWrk", from + ", " + b.val("_thisEvnt.Time + " + margin));
    const QByteArray longer = b.out("CArticSrchRmvArrayEvntType", "2, " + b.val("_thisEvnt.Dur * 2 + 1"));
    const QByteArray grace = b.out("CArticSrchValMore", longer + ", 0");
    b.step("CArticSrchPutNoteInfoBitType", grace + ", _thisEvnt, 9, " + num(kGrace) + ", 1");
    b.add("#prob:0");
}

// Joins this note to the latest earlier note of its key in its block when the rest between
// them is at most kTieGap ticks; barLine: the row for joins on a bar line, else the row for a
// second note at most 0.7 of the first's velocity.
void tie(Body& b, bool barLine)
{
    b.unless("_thisEvnt.Time", "nothing before tick 0");
    b.unless(b.negate(b.out("CArticSrchGetNoteInfoBit", "_thisEvnt, 9, " + num(kJoinedPrev))), "joined");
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
    QByteArray fire;
    if (barLine) {
        const QByteArray t = b.out("CArticSrchTimeFromMeas", "_thisEvnt");
        const QByteArray onBar = b.out("CArticSrchValLess", t + ", " + num(kGridTolerance + 1));
        // A soft second note is the other row's.
        fire = b.val(close + " * " + onBar + " * (1 - " + soft + ")");
    } else {
        fire = b.val(close + " * " + soft);
    }
    b.step("CArticSrchPutNoteInfoBitType", fire + ", _thisEvnt, 9, " + num(kJoinedPrev) + ", 1");
    b.step("CArticSrchPutNoteInfoBitType", fire + ", " + prev + ", 9, " + num(kJoinedNext) + ", 1");
    b.add("#prob:" + fire);
    b.add("#exp1:CArticExpArrayTie( 2{" + prev + ", _thisEvnt}, 0)");
}

// One commit per planned property.
void commit(Body& b, int bit, int slot)
{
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
}

// Back to the centre on a Line note after a note whose pitch was curved, unless this note
// is joined to it or starts a curve of its own.
void pitchReset(Body& b)
{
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
}

// "init_cc": the range ms(120) ahead of the first note of each phrase that a pitch set curves
// (bits 14-16). Rule global 1 holds the start of the last phrase so served, plus 1.
void initCc(Body& b, int pbRange)
{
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
}

// A group of one row with a fixed skeleton.
SetGroup single(const QByteArray& title, const QByteArray& name, bool emits, std::function<void(Body&)> body,
                RuleSetTrigger trigger = {})
{
    SetGroup g;
    g.title = title;
    g.emits = emits;
    g.skeleton = [body](UnitWriter& w, const ScriptInfo&, const SetRow&) {
        Body b(w);
        body(b);
    };
    g.rows.push_back({name, {}, trigger});
    return g;
}

RuleSetTrigger plannedOnly()
{
    RuleSetTrigger t;
    t.planned = true;
    return t;
}

SetGroup tieGroup()
{
    SetGroup g;
    g.title = "ties of one key by what marks the join";
    g.skeleton = [](UnitWriter& w, const ScriptInfo&, const SetRow& r) {
        Body b(w);
        tie(b, r.k[0] != 0);
    };
    // A soft repeat right after its note, and a repeat on a bar line.
    SetRow soft{"TieSoft", {0}, {}};
    soft.trigger.key = 60;
    soft.trigger.pre = 120 + kTieGap / 2;  // the previous note of the phrases lasts 120
    soft.trigger.velo = 60;
    SetRow bar{"TieOnBar", {1}, {}};
    bar.trigger.key = 60;
    bar.trigger.pre = 120 + kTieGap;
    bar.trigger.onBar = true;
    g.rows = {soft, bar};
    return g;
}

SetGroup commitGroup()
{
    SetGroup g;
    g.title = "commits of planned durations, times and velocities";
    g.skeleton = [](UnitWriter& w, const ScriptInfo&, const SetRow& r) {
        Body b(w);
        commit(b, r.k[0], r.k[1]);
    };
    g.rows = {{"set_NoteInfoToDur", {kDurPlanned, 1}, plannedOnly()},
              {"set_NoteInfoToTime", {kTimePlanned, 0}, plannedOnly()},
              {"set_NoteInfoToVelo", {kVeloPlanned, 3}, plannedOnly()}};
    return g;
}

} // namespace

Tier tierFor(RuleFamily family, int room)
{
    // Leave at least one row to the family's own sets.
    if (family != RuleFamily::Kit && room > rowCount(Tier::Full)) return Tier::Full;
    if (room > rowCount(Tier::Drums)) return Tier::Drums;
    return Tier::GrpTimeOnly;
}

ScriptTemplate head(Tier tier)
{
    ScriptTemplate t;
    t.groups.push_back(single("grouping time", "GetGrpTime", false, grpTimeSet));
    if (tier == Tier::GrpTimeOnly) return t;
    t.groups.push_back(single("chord registry and planned values", "init_NoteInfo", false, chordRegistry));
    t.groups.push_back(single("rest, step and onset to the next Line note", "LineMetrics", false, lineMetrics));
    t.groups.push_back(single("chord, beat and phrase context", "NoteContext", false, context));
    if (tier == Tier::Drums) return t;
    t.groups.push_back(single("climax and phrase clock", "PhraseClock", false, phraseClock));
    t.groups.push_back(single("grace of each graced group", "GraceGroup", false, graceGroup));
    return t;
}

ScriptTemplate tail(Tier tier, const ScriptInfo& info)
{
    ScriptTemplate t;
    if (tier == Tier::GrpTimeOnly) return t;
    if (tier == Tier::Full) t.groups.push_back(tieGroup());
    t.groups.push_back(commitGroup());
    if (tier == Tier::Drums) return t;
    t.groups.push_back(single("pitch bend back to the centre after curves", "slideSameSame", true, pitchReset,
                              plannedOnly()));
    const int range = std::clamp(info.pbRange, 1, 12);
    t.groups.push_back(single("pitch-bend range ahead of phrases that bend", "init_cc", true,
                              [range](Body& b) { initCc(b, range); }, plannedOnly()));
    return t;
}

int rowCount(Tier tier)
{
    ScriptInfo none;
    return head(tier).rowCount() + tail(tier, none).rowCount();
}

// ---- "Debug" ----

namespace {

// What a trace row prints: output `output` of helper `sub` called with the note and constants.
struct Trace {
    const char* label;
    const char* sub;  // null: the member below
    std::vector<int> consts;
    int output;
    const char* member;
};

const std::vector<Trace>& traces()
{
    static const std::vector<Trace> rows = {
        {"gap", "NextLine", {}, 0, nullptr},
        {"step", "NextLine", {}, 1, nullptr},
        {"onset", "NextLine", {}, 2, nullptr},
        {"chord", "ChordInfo", {}, 0, nullptr},
        {"rank", "ChordInfo", {}, 1, nullptr},
        {"beat", "SlotField", {7, 256, 16}, 0, nullptr},
        {"start", "PhraseEdge", {}, 0, nullptr},
        {"end", "PhraseEdge", {}, 1, nullptr},
        {"climax", "SlotBit", {7, kClimax}, 0, nullptr},
        {"upper", "SlotBit", {7, kUpper}, 0, nullptr},
        {"role", "SlotField", {7, 65536, 8}, 0, nullptr},
        {"context", "SlotValue", {7}, 0, nullptr},
        {"clock", "SlotValue", {8}, 0, nullptr},
        {"flags", "SlotValue", {9}, 0, nullptr},
        {"grace", "SlotBit", {9, kGrace}, 0, nullptr},
        {"joinedPrev", "SlotBit", {9, kJoinedPrev}, 0, nullptr},
        {"joinedNext", "SlotBit", {9, kJoinedNext}, 0, nullptr},
        {"curveStart", "SlotBit", {9, kCurveStart}, 0, nullptr},
        {"curveEnd", "SlotBit", {9, kCurveEnd}, 0, nullptr},
        {"vibrato", "SlotBit", {9, kVibrato}, 0, nullptr},
        {"replaced", "SlotBit", {9, kReplaced}, 0, nullptr},
        {"deleted", "SlotBit", {9, kDeleted}, 0, nullptr},
        {"durPlanned", "SlotBit", {9, kDurPlanned}, 0, nullptr},
        {"veloPlanned", "SlotBit", {9, kVeloPlanned}, 0, nullptr},
        {"timePlanned", "SlotBit", {9, kTimePlanned}, 0, nullptr},
        {"ghost", "SlotBit", {9, kDeadOrGhost}, 0, nullptr},
        {"ornament", "SlotBit", {9, kOrnament}, 0, nullptr},
        {"planStart", "SlotValue", {0}, 0, nullptr},
        {"planGate", "SlotValue", {1}, 0, nullptr},
        {"planKey", "SlotValue", {2}, 0, nullptr},
        {"planVelo", "SlotValue", {3}, 0, nullptr},
        {"ms20", "MsToTicks", {20}, 0, nullptr},
        {"grp", nullptr, {}, 0, "Prob1"},
    };
    return rows;
}

using K = SubroutineDef::Kind;

SubroutineDef helper(const char* name, std::vector<K> in, int outs,
                     std::function<std::vector<QByteArray>(Body&, const std::vector<QByteArray>&)> body)
{
    SubroutineDef d;
    d.name = name;
    d.in = std::move(in);
    d.outs = outs;
    d.body = [body](UnitWriter& w, const std::vector<QByteArray>& a) {
        Body b(w);
        return body(b, a);
    };
    return d;
}

// The trace helpers: slot values, bits and fields, milliseconds in ticks, and the metrics of the
// next Line note, the chord and the phrase edges.
SubroutineTable traceHelpers()
{
    SubroutineTable t;
    t.add(helper("SlotValue", {K::Evnt, K::Val}, 1, [](Body& b, auto& a) {
        return std::vector<QByteArray>{b.out("CArticSrchGetNoteInfo", a[0] + ", " + a[1])};
    }));
    t.add(helper("SlotBit", {K::Evnt, K::Val, K::Val}, 1, [](Body& b, auto& a) {
        return std::vector<QByteArray>{b.out("CArticSrchGetNoteInfoBit", a[0] + ", " + a[1] + ", " + a[2])};
    }));
    // (slot / unit) mod width.
    t.add(helper("SlotField", {K::Evnt, K::Val, K::Val, K::Val}, 1, [](Body& b, auto& a) {
        const QByteArray v = b.out("CArticSrchGetNoteInfo", a[0] + ", " + a[1]);
        const QByteArray whole = b.out("CArticSrchInt", b.val(v + " / " + a[2]));
        return std::vector<QByteArray>{b.out("CArticSrchRem", whole + ", " + a[3])};
    }));
    t.add(helper("MsToTicks", {K::Evnt, K::Val}, 1, [](Body& b, auto& a) {
        const QByteArray bpm = b.out("CArticSrchMstrTempo", a[0] + ".Time");
        return std::vector<QByteArray>{b.val(bpm + " * 8 * " + a[1] + " / 1000")};
    }));
    t.add(helper("NextLine", {K::Evnt}, 3, [](Body& b, auto& a) {
        return std::vector<QByteArray>{b.out("CArticSrchGetNoteInfo", a[0] + ", 4"),
                                       b.out("CArticSrchGetNoteInfo", a[0] + ", 5"),
                                       b.out("CArticSrchGetNoteInfo", a[0] + ", 6")};
    }));
    t.add(helper("ChordInfo", {K::Evnt}, 2, [](Body& b, auto& a) {
        const QByteArray v = b.out("CArticSrchGetNoteInfo", a[0] + ", 7");
        const QByteArray size = b.out("CArticSrchRem", v + ", 16");
        const QByteArray high = b.out("CArticSrchInt", b.val(v + " / 16"));
        return std::vector<QByteArray>{size, b.out("CArticSrchRem", high + ", 16")};
    }));
    t.add(helper("PhraseEdge", {K::Evnt}, 2, [](Body& b, auto& a) {
        return std::vector<QByteArray>{b.out("CArticSrchGetNoteInfoBit", a[0] + ", 7, " + num(kPhraseStart)),
                                       b.out("CArticSrchGetNoteInfoBit", a[0] + ", 7, " + num(kPhraseEnd))};
    }));
    return t;
}

SetGroup traceGroup(int rows)
{
    SetGroup g;
    g.title = "traces of the analysis, one metric each";
    const auto& all = traces();
    for (int i = 0; i < rows && i < int(all.size()); ++i)
        g.rows.push_back({QByteArray("Trace_") + all[std::size_t(i)].label, {i}, {}});
    g.skeleton = [](UnitWriter& w, const ScriptInfo&, const SetRow& r) {
        const Trace& t = traces()[std::size_t(r.k[0])];
        QByteArray value;
        if (!t.sub) {
            value = w.val(QByteArray("_thisEvnt.") + t.member);
        } else {
            std::vector<QByteArray> args = {"_thisEvnt"};
            for (int c : t.consts) args.push_back(num(c));
            value = w.call(t.sub, args)[std::size_t(t.output)];
        }
        w.prob("1");
        w.exp("CArticExpDebug_i2( 1{_thisEvnt}, \"" + QByteArray(t.label) + "\", " + value + ")", {}, true);
    };
    return g;
}

} // namespace

ScriptTemplate debugTemplate(const ScriptInfo& info)
{
    ScriptTemplate t;
    t.subs = traceHelpers();
    t.include(head(Tier::Full));
    ScriptTemplate after = tail(Tier::Full, info);
    t.groups.push_back(traceGroup(info.setCount - t.rowCount() - after.rowCount()));
    // The traces read the plans too, so they come after the commits.
    SetGroup traces = std::move(t.groups.back());
    t.groups.pop_back();
    t.include(std::move(after));
    t.groups.push_back(std::move(traces));
    return t;
}

} // namespace ruleLayer
