#include "rules/RuleAnalysisLayer.h"

#include "rules/RuleSetGroup.h"
#include "rules/RuleTemplateStepCalls.h"
#include "rules/RuleTemplateSteps.h"

#include <algorithm>
#include <functional>

namespace ruleLayer {
namespace {

// Rule globals: the phrase "init_cc" served last, and the meter cache of the context set.
constexpr int kPhraseGlobal = 1;
constexpr int kBarGlobal = 2;
constexpr int kBeatGlobal = 3;

const stepcall::Notes kThisNote = notes({"_thisEvnt"});

// One set of the layer: "#name" and "#dir", then what body writes, its helpers called from subs.
Set layerSet(const QByteArray& name, const std::function<void(UnitWriter&)>& body, bool emits = false,
             bool needsPlan = false, const SubroutineTable& subs = SubroutineTable())
{
    Set set{name, {"#name:" + name, "#dir:0"}, emits, needsPlan};
    UnitWriter w(set.lines, subs);
    body(w);
    return set;
}

// The grouping time, written into the result by the loader.
Set grpTimeSet()
{
    return layerSet("GetGrpTime", [](UnitWriter& w) {
        w.prob("480");
        w.comment("replaced by the grouping time when loaded");
    });
}

// Slots 0-3 from the note; a note that heads its chord registers the chord (the notes
// starting within 20 ms) on every member, with itself as the members' head.
Set chordRegistry()
{
    return layerSet("init_NoteInfo", [](UnitWriter& w) {
        srch::PutNoteInfo(w, "_thisEvnt", 0, "_thisEvnt.Time");
        srch::PutNoteInfo(w, "_thisEvnt", 1, "_thisEvnt.Dur");
        srch::PutNoteInfo(w, "_thisEvnt", 2, "_thisEvnt.Key");
        srch::PutNoteInfo(w, "_thisEvnt", 3, "_thisEvnt.Velo");
        const QByteArray head = srch::GetChordFirst(w, "_thisEvnt");
        w.breakIfZero(negate(w, srch::IsEvnt(w, head)));
        w.comment("a member of a registered chord");
        const QByteArray width = msAtNote(w, 20);
        srch::ClrAllArrayEvnt(w);
        srch::PutArrayEvntChord(w, "_thisEvnt", width);
        const QByteArray chord = srch::GetArrayEvntAry(w)[0];
        srch::PutChordAry(w, chord, chord);
        srch::PutChordFirstAry(w, chord, "_thisEvnt");
        w.prob("0");
    });
}

// Slots 4-6 towards the next Line note, the head of the earliest note starting more than
// 20 ms after this one among the next seven.
Set lineMetrics()
{
    return layerSet("LineMetrics", [](UnitWriter& w) {
        srch::PutNoteInfo(w, "_thisEvnt", 4, kNone);
        srch::PutNoteInfo(w, "_thisEvnt", 5, 0);
        srch::PutNoteInfo(w, "_thisEvnt", 6, kNone);
        const QByteArray next = nextLineOf(w, "_thisEvnt", msAtNote(w, 20));
        w.comment("the last Line note");
        srch::PutNoteInfo(w, "_thisEvnt", 4, w.val(next + ".Time - _thisEvnt.Time - _thisEvnt.Dur"));
        srch::PutNoteInfo(w, "_thisEvnt", 5, w.val(next + ".Key - _thisEvnt.Key"));
        srch::PutNoteInfo(w, "_thisEvnt", 6, w.val(next + ".Time - _thisEvnt.Time"));
        w.prob("0");
    });
}

// Slot 7, the note's context.
Set context()
{
    return layerSet("NoteContext", [](UnitWriter& w) {
        // Chord size and rank: members above this key.
        const auto [chord, size] = srch::GetChord(w, "_thisEvnt");
        srch::ClrAllArrayEvnt(w);
        srch::PutArrayEvntAry(w, chord);
        const QByteArray notAbove = srch::RmvArrayEvntType(w, 9, "_thisEvnt.Key");
        const QByteArray size4 = srch::Lim(w, size, 1, 15);
        const QByteArray rank4 = srch::Lim(w, w.val(size + " - " + notAbove), 0, 15);
        // A tie may join the note onward: one of the next eight notes has its key and starts
        // after it, within kTieGap ticks of its end. The phrase-clock set reads it for the chord.
        const QByteArray end = w.val("_thisEvnt.Time + _thisEvnt.Dur");
        srch::ClrAllArrayEvnt(w);
        srch::PutArrayEvntNumWrkNext(w, "_thisEvnt", 8);
        srch::RmvArrayEvntType(w, 8, "_thisEvnt.Key");
        srch::RmvArrayEvntType(w, 9, "_thisEvnt.Key");
        srch::RmvArrayEvntType(w, 0, w.val("_thisEvnt.Time + 1"));
        srch::RmvArrayEvntType(w, 0, w.val(end + " - " + num(kTieGap)));
        const QByteArray tied = srch::RmvArrayEvntType(w, 1, w.val(end + " + " + num(kTieGap)));
        srch::PutNoteInfoBitType(w, more(w, tied, "0"), "_thisEvnt", 9, kTiesOn, 1);
        // Beat class: 0 on the bar line, 1 on a beat, 2 on an off-beat eighth, 3 otherwise. The
        // beat is the meter's denominator; a quarter when no meter is known. The master track is
        // asked once per measure: globals 2 and 3 keep the last measure's start + 1 and its beat,
        // and a negative time makes the meter step a silent no-op for the other notes.
        const QByteArray t = srch::TimeFromMeas(w, "_thisEvnt");
        const QByteArray bar = w.val("_thisEvnt.Time - " + t + " + 1");
        const QByteArray known = srch::ValCmp(w, bar, srch::GetGlobal(w, kBarGlobal), 0);
        const QByteArray meterNum = w.outVal();
        const QByteArray meterDen = w.outVal();
        srch::MstrMeter(w, srch::SelSw(w, known, "_thisEvnt.Time", -1), outVar(meterNum), outVar(meterDen));
        const QByteArray den = srch::Pow(w, 2, meterDen);
        const QByteArray given = more(w, meterNum, "0");
        const QByteArray asked = srch::SelSw(w, given, 480, w.val("1920 / " + den));
        const QByteArray beat = srch::SelSw(w, known, asked, srch::GetGlobal(w, kBeatGlobal));
        srch::PutGlobal(w, kBarGlobal, bar);
        srch::PutGlobal(w, kBeatGlobal, beat);
        const QByteArray late = w.val(t + " + " + num(kGridTolerance));
        const QByteArray offBeat = srch::Rem(w, late, beat);
        const QByteArray offEighth = srch::Rem(w, late, w.val(beat + " / 2"));
        const QByteArray onBar = srch::ValLess(w, t, kGridTolerance + 1);
        const QByteArray onBeat = srch::ValLess(w, offBeat, 2 * kGridTolerance + 1);
        const QByteArray onEighth = srch::ValLess(w, offEighth, 2 * kGridTolerance + 1);
        const QByteArray beatCls = w.val("3 - " + onBar + " - " + onBeat + " - " + onEighth);
        // Phrase start: a rest of at least G before, or no earlier note at all.
        const QByteArray rest = srch::WrkPreRest(w, "_thisEvnt", grpTime());
        srch::ClrAllArrayEvnt(w);
        srch::PutArrayEvntNumWrkPre(w, "_thisEvnt", 8);
        srch::SortArrayEvntFwdTime(w);
        const QByteArray earliest = srch::GetArrayEvnt(w, 0);
        const QByteArray alone = srch::ValLess(w, w.val("_thisEvnt.Time - " + earliest + ".Time"), 1);
        const QByteArray start = srch::SelType(w, 0, rest, alone);
        // Phrase end: a rest of at least G after (slot 4).
        const QByteArray gap = slotOf(w, "_thisEvnt", 4);
        const QByteArray last = more(w, w.val(gap + " + 1"), grpTime());
        const QByteArray upper = srch::KeyMore(w, "_thisEvnt", 59);
        const QByteArray role = srch::TrkAttri(w, "_thisEvnt");
        const QByteArray flags =
            w.val(start + " + (" + last + " * 2) + (" + upper + " * 8) + (" + role + " * 16)");
        srch::PutNoteInfo(w, "_thisEvnt", 7,
                          w.val(size4 + " + (" + rank4 + " * 16) + (" + beatCls + " * 256) + (" + flags + " * 4096)"));
        w.prob("0");
    });
}

// The sounds-alone bit of slot 7 (kAlone), once the context set has left every note's tie bit:
// no earlier note sounds into the chord by more than kTieGap ticks, every member ends within
// ms(20) of this note, and in a chord of two or more no member ties onward (slot 9 holds nothing
// but that bit yet), so nothing but the chord, moving as one, sounds under a curve from its start
// to the next Line note.
void soundsAlone(UnitWriter& w)
{
    const auto [chord, size] = srch::GetChord(w, "_thisEvnt");
    const QByteArray end = w.val("_thisEvnt.Time + _thisEvnt.Dur");
    const QByteArray width = msAtNote(w, 20);
    srch::ClrAllArrayEvnt(w);
    srch::PutArrayEvntAry(w, chord);
    srch::RmvArrayEvntType(w, 4, w.val(end + " - " + width));
    srch::RmvArrayEvntType(w, 5, w.val(end + " + " + width));
    const QByteArray untied = srch::RmvArrayEvntNoteInfoType(w, 9, 1, (1 << kTiesOn) - 1);
    const QByteArray single = equals(w, size, 1);
    const QByteArray together = srch::SelSw(w, single, equalsVal(w, untied, size), 1);
    const QByteArray into = srch::HarmoWrkPre(w, srch::GetChordFirst(w, "_thisEvnt"), kTieGap);
    srch::PutNoteInfoBitType(w, w.val("(1 - " + into + ") * " + together), "_thisEvnt", 7, kAlone, 1);
}

// The sounds-alone and climax flags of slot 7 and the phrase clock (slot 8): 0 at a phrase
// start, else the clock of the latest earlier note plus the onset distance to it.
Set phraseClock()
{
    return layerSet("PhraseClock", [](UnitWriter& w) {
        soundsAlone(w);
        const QByteArray summit = srch::KeySummit(w, "_thisEvnt");
        srch::PutNoteInfoBitType(w, summit, "_thisEvnt", 7, kClimax, 1);
        srch::PutNoteInfo(w, "_thisEvnt", 8, 0);
        w.breakIfZero(negate(w, bitOf(w, "_thisEvnt", 7, kPhraseStart)));
        w.comment("a phrase start");
        srch::ClrAllArrayEvnt(w);
        srch::PutArrayEvntNumWrkPre(w, "_thisEvnt", 8);
        srch::RmvArrayEvntType(w, 1, w.val("_thisEvnt.Time - 1"));
        srch::SortArrayEvntRvsTime(w);
        const QByteArray prev = srch::GetArrayEvnt(w, 0);
        w.breakIfZero(srch::IsEvnt(w, prev));
        const QByteArray clock = slotOf(w, prev, 8);
        srch::PutNoteInfo(w, "_thisEvnt", 8, w.val(clock + " + _thisEvnt.Time - " + prev + ".Time"));
        w.prob("0");
    });
}

// The grace of a graced group, the member whose gate is below half the group's longest.
Set graceGroup()
{
    return layerSet("GraceGroup", [](UnitWriter& w) {
        w.breakIfZero(srch::GetGracedFlg(w, "_thisEvnt"));
        const QByteArray margin = w.val(grpTime() + " * 0.2");
        const QByteArray from = srch::Lim(w, w.val("_thisEvnt.Time - " + margin), 0, "_thisEvnt.Time");
        srch::ClrAllArrayEvnt(w);
        srch::PutArrayEvntAreaWrk(w, from, w.val("_thisEvnt.Time + " + margin));
        const QByteArray longer = srch::RmvArrayEvntType(w, 2, w.val("_thisEvnt.Dur * 2 + 1"));
        const QByteArray grace = more(w, longer, "0");
        srch::PutNoteInfoBitType(w, grace, "_thisEvnt", 9, kGrace, 1);
        w.prob("0");
    });
}

// Joins this note to the latest earlier note of its key in its block when the rest between
// them is at most kTieGap ticks; barLine: the row for joins on a bar line, else the row for a
// second note at most 0.7 of the first's velocity.
Set tie(bool barLine)
{
    return layerSet(barLine ? "TieOnBar" : "TieSoft", [barLine](UnitWriter& w) {
        w.breakIfZero("_thisEvnt.Time");
        w.comment("nothing before tick 0");
        requireFree(w, "_thisEvnt", kJoinedPrev);
        w.comment("joined");
        if (barLine) {
            // Before the search for the earlier note: most notes are not on a bar line.
            const QByteArray t = srch::TimeFromMeas(w, "_thisEvnt");
            w.breakIfZero(srch::ValLess(w, t, kGridTolerance + 1));
            w.comment("not on a bar line");
        }
        srch::ClrAllArrayEvnt(w);
        srch::PutArrayEvntNumPre(w, "_thisEvnt", 8);
        srch::RmvArrayEvntType(w, 1, w.val("_thisEvnt.Time - 1"));
        srch::RmvArrayEvntType(w, 8, "_thisEvnt.Key");
        srch::RmvArrayEvntType(w, 9, "_thisEvnt.Key");
        srch::SortArrayEvntRvsTime(w);
        const QByteArray prev = srch::GetArrayEvnt(w, 0);
        w.breakIfZero(srch::IsEvnt(w, prev));
        w.comment("no earlier note of this key");
        const QByteArray rest = w.val("_thisEvnt.Time - " + prev + ".Time - " + prev + ".Dur");
        const QByteArray close = srch::ValCmp(w, rest, 0, kTieGap);
        const QByteArray soft = srch::ValLess(w, "_thisEvnt.Velo", w.val(prev + ".Velo * 0.7 + 0.001"));
        // On a bar line a soft second note is the other row's.
        const QByteArray fire = barLine ? w.val(close + " * (1 - " + soft + ")") : w.val(close + " * " + soft);
        srch::PutNoteInfoBitType(w, fire, "_thisEvnt", 9, kJoinedPrev, 1);
        srch::PutNoteInfoBitType(w, fire, prev, 9, kJoinedNext, 1);
        w.prob(fire);
        expc::ArrayTie(w, notes({prev, "_thisEvnt"}), 0);
    }, true);
}

// One commit per planned property.
Set commit(const QByteArray& name, int bit, int slot)
{
    return layerSet(name, [bit, slot](UnitWriter& w) {
        w.breakIfZero(bitOf(w, "_thisEvnt", 9, bit));
        w.comment("nothing planned");
        const QByteArray planned = slotOf(w, "_thisEvnt", slot);
        w.prob("1");
        if (slot == 1) expc::DurAbs(w, kThisNote, srch::Lim(w, planned, 1, 1000000));
        else if (slot == 0) expc::TimeSft(w, kThisNote, w.val(planned + " - _thisEvnt.Time"));
        else expc::StresVeloNoteAbs(w, kThisNote, srch::Lim(w, planned, 1, 127));
    }, true, true);
}

// Back to the centre on a Line note after a note whose pitch was curved, unless this note
// is joined to it or starts a curve of its own.
Set pitchReset()
{
    return layerSet("slideSameSame", [](UnitWriter& w) {
        requireChordHead(w);
        w.comment("Line notes only");
        const QByteArray flags = slotOf(w, "_thisEvnt", 9);
        const QByteArray curveStart = srch::GetBit(w, flags, kCurveStart);
        const QByteArray joined = srch::GetBit(w, flags, kJoinedPrev);
        w.breakIfZero(srch::ValLess(w, w.val(joined + " + " + curveStart), 1));
        const QByteArray before = w.val("_thisEvnt.Time - " + msAtNote(w, 20) + " - 1");
        w.breakIfZero(more(w, before, "0"));
        w.comment("no room before the note");
        srch::ClrAllArrayEvnt(w);
        srch::PutArrayEvntNumWrkPre(w, "_thisEvnt", 8);
        srch::RmvArrayEvntType(w, 1, before);
        srch::SortArrayEvntRvsTime(w);
        const QByteArray last = srch::GetArrayEvnt(w, 0);
        const QByteArray prev = srch::GetChordFirst(w, last);
        w.breakIfZero(srch::IsEvnt(w, prev));
        w.prob(more(w, curveClaims(w, slotOf(w, prev, 9)), "0"));
        expc::PitchCrv2(w, kThisNote, 30, 0, 1, 0, 0, 0, 1);
    }, true, true);
}

// "init_cc": the range ms(120) ahead of the first note of each phrase that a pitch set curves
// (bits 14-16). Rule global 1 holds the start of the last phrase so served, plus 1.
Set initCc(int pbRange)
{
    return layerSet("init_cc", [pbRange](UnitWriter& w) {
        w.breakIfZero(more(w, curveClaims(w, slotOf(w, "_thisEvnt", 9)), "0"));
        w.comment("no curve on this note");
        const QByteArray clock = slotOf(w, "_thisEvnt", 8);
        const QByteArray phrase = w.val("_thisEvnt.Time - " + clock + " + 1");
        const QByteArray again = srch::ValCmp(w, phrase, srch::GetGlobal(w, kPhraseGlobal), 0);
        srch::PutGlobal(w, kPhraseGlobal, phrase);
        const QByteArray ahead = w.val("0 - " + msAtNote(w, 120));
        w.prob(negate(w, again));
        expc::InitPbRange3(w, kThisNote, ahead, std::min(pbRange, 12));
    }, true, true);
}

} // namespace

std::vector<Set> analysisSets()
{
    return {grpTimeSet(), chordRegistry(), lineMetrics(), context(), phraseClock(), graceGroup()};
}

std::vector<Set> tieSets() { return {tie(false), tie(true)}; }

std::vector<Set> commitSets(int pbRange)
{
    return {commit("set_NoteInfoToDur", kDurPlanned, 1), commit("set_NoteInfoToTime", kTimePlanned, 0),
            commit("set_NoteInfoToVelo", kVeloPlanned, 3), pitchReset(), initCc(pbRange)};
}

// ---- "Debug" ----

namespace {

// What a trace row prints: a helper's output for the note and the helper's constant inputs, or a
// member of the note.
struct Trace {
    const char* label;
    const char* helper;     // nullptr for the member below
    int a, b, c;            // the helper's constant inputs, as many as it takes after the note
    int output;             // which output of the helper (1-based)
    const char* member;
};

constexpr Trace kTraces[] = {
    {"gap", "NextLine", 0, 0, 0, 1, nullptr},
    {"step", "NextLine", 0, 0, 0, 2, nullptr},
    {"onset", "NextLine", 0, 0, 0, 3, nullptr},
    {"chord", "ChordInfo", 0, 0, 0, 1, nullptr},
    {"rank", "ChordInfo", 0, 0, 0, 2, nullptr},
    {"beat", "SlotField", 7, 256, 16, 1, nullptr},
    {"start", "PhraseEdge", 0, 0, 0, 1, nullptr},
    {"end", "PhraseEdge", 0, 0, 0, 2, nullptr},
    {"climax", "SlotBit", 7, kClimax, 0, 1, nullptr},
    {"upper", "SlotBit", 7, kUpper, 0, 1, nullptr},
    {"role", "SlotField", 7, 65536, 8, 1, nullptr},
    {"context", "SlotValue", 7, 0, 0, 1, nullptr},
    {"clock", "SlotValue", 8, 0, 0, 1, nullptr},
    {"flags", "SlotValue", 9, 0, 0, 1, nullptr},
    {"grace", "SlotBit", 9, kGrace, 0, 1, nullptr},
    {"joinedPrev", "SlotBit", 9, kJoinedPrev, 0, 1, nullptr},
    {"joinedNext", "SlotBit", 9, kJoinedNext, 0, 1, nullptr},
    {"curveStart", "SlotBit", 9, kCurveStart, 0, 1, nullptr},
    {"curveEnd", "SlotBit", 9, kCurveEnd, 0, 1, nullptr},
    {"vibrato", "SlotBit", 9, kVibrato, 0, 1, nullptr},
    {"replaced", "SlotBit", 9, kReplaced, 0, 1, nullptr},
    {"deleted", "SlotBit", 9, kDeleted, 0, 1, nullptr},
    {"durPlanned", "SlotBit", 9, kDurPlanned, 0, 1, nullptr},
    {"veloPlanned", "SlotBit", 9, kVeloPlanned, 0, 1, nullptr},
    {"timePlanned", "SlotBit", 9, kTimePlanned, 0, 1, nullptr},
    {"ghost", "SlotBit", 9, kDeadOrGhost, 0, 1, nullptr},
    {"ornament", "SlotBit", 9, kOrnament, 0, 1, nullptr},
    {"planStart", "SlotValue", 0, 0, 0, 1, nullptr},
    {"planGate", "SlotValue", 1, 0, 0, 1, nullptr},
    {"planKey", "SlotValue", 2, 0, 0, 1, nullptr},
    {"planVelo", "SlotValue", 3, 0, 0, 1, nullptr},
    {"ms20", "MsToTicks", 20, 0, 0, 1, nullptr},
    {"grp", nullptr, 0, 0, 0, 1, "Prob1"},
};

} // namespace

int debugSubroutineCount() { return debugHelpers().count(); }

QList<QByteArray> debugSubroutines()
{
    const SubroutineTable subs = debugHelpers();
    QList<QByteArray> out;
    for (int i = 0; i < subs.count(); ++i) {
        writeSubroutineUnit(out, subs, i);
        out += QByteArray();
        out += QByteArray();
    }
    return out;
}

std::vector<Set> debugTraceSets()
{
    SubroutineTable subs = debugHelpers();
    subs.setHeld(subs.count());
    std::vector<Set> sets;
    for (const Trace& t : kTraces) {
        const auto trace = [&t](UnitWriter& w) {
            QByteArray value;
            if (!t.helper) {
                value = w.val(QByteArray("_thisEvnt.") + t.member);
            } else {
                std::vector<QByteArray> args = {"_thisEvnt"};
                const int consts[] = {t.a, t.b, t.c};
                const std::size_t takes = w.subs().at(w.subs().find(t.helper)).in.size();
                for (std::size_t i = 1; i < takes; ++i) args.push_back(num(consts[i - 1]));
                value = w.call(t.helper, args)[std::size_t(t.output - 1)];
            }
            w.prob("1");
            expc::Debug_i2(w, stepcall::ExpLine{{}, true}, kThisNote, "\"" + QByteArray(t.label) + "\"", value);
        };
        sets.push_back(layerSet(QByteArray("Trace_") + t.label, trace, true, false, subs));
    }
    return sets;
}

} // namespace ruleLayer
