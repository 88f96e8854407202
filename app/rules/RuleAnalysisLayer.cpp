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
        const QByteArray exists = srch::IsEvnt(w, head);
        const QByteArray negated = negate(w, exists);
        w.breakIfZero(negated);
        w.comment("a member of a registered chord");
        const QByteArray width = msAtNote(w, 20);
        srch::ClrAllArrayEvnt(w);
        srch::PutArrayEvntChord(w, "_thisEvnt", width);
        const auto getArrayEvntAry = srch::GetArrayEvntAry(w);
        const QByteArray chord = getArrayEvntAry[0];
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
        const QByteArray msTicks2 = msAtNote(w, 20);
        const QByteArray next = nextLineOf(w, "_thisEvnt", msTicks2);
        w.comment("the last Line note");
        const QByteArray value = w.val(next + ".Time - _thisEvnt.Time - _thisEvnt.Dur");
        srch::PutNoteInfo(w, "_thisEvnt", 4, value);
        const QByteArray value2 = w.val(next + ".Key - _thisEvnt.Key");
        srch::PutNoteInfo(w, "_thisEvnt", 5, value2);
        const QByteArray value3 = w.val(next + ".Time - _thisEvnt.Time");
        srch::PutNoteInfo(w, "_thisEvnt", 6, value3);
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
        const QByteArray value = w.val(size + " - " + notAbove);
        const QByteArray rank4 = srch::Lim(w, value, 0, 15);
        // A tie may join the note onward: one of the next eight notes has its key and starts
        // after it, within kTieGap ticks of its end. The phrase-clock set reads it for the chord.
        const QByteArray end = w.val("_thisEvnt.Time + _thisEvnt.Dur");
        srch::ClrAllArrayEvnt(w);
        srch::PutArrayEvntNumWrkNext(w, "_thisEvnt", 8);
        srch::RmvArrayEvntType(w, 8, "_thisEvnt.Key");
        srch::RmvArrayEvntType(w, 9, "_thisEvnt.Key");
        const QByteArray value2 = w.val("_thisEvnt.Time + 1");
        srch::RmvArrayEvntType(w, 0, value2);
        const QByteArray value3 = w.val(end + " - " + num(kTieGap));
        srch::RmvArrayEvntType(w, 0, value3);
        const QByteArray value4 = w.val(end + " + " + num(kTieGap));
        const QByteArray tied = srch::RmvArrayEvntType(w, 1, value4);
        const QByteArray isMore = more(w, tied, "0");
        srch::PutNoteInfoBitType(w, isMore, "_thisEvnt", 9, kTiesOn, 1);
        // Beat class: 0 on the bar line, 1 on a beat, 2 on an off-beat eighth, 3 otherwise. The
        // beat is the meter's denominator; a quarter when no meter is known. The master track is
        // asked once per measure: globals 2 and 3 keep the last measure's start + 1 and its beat,
        // and a negative time makes the meter step a silent no-op for the other notes.
        const QByteArray t = srch::TimeFromMeas(w, "_thisEvnt");
        const QByteArray bar = w.val("_thisEvnt.Time - " + t + " + 1");
        const QByteArray global = srch::GetGlobal(w, kBarGlobal);
        const QByteArray known = srch::ValCmp(w, bar, global, 0);
        const QByteArray meterNum = w.outVal();
        const QByteArray meterDen = w.outVal();
        const QByteArray chosen = srch::SelSw(w, known, "_thisEvnt.Time", -1);
        srch::MstrMeter(w, chosen, outVar(meterNum), outVar(meterDen));
        const QByteArray den = srch::Pow(w, 2, meterDen);
        const QByteArray given = more(w, meterNum, "0");
        const QByteArray value5 = w.val("1920 / " + den);
        const QByteArray asked = srch::SelSw(w, given, 480, value5);
        const QByteArray global2 = srch::GetGlobal(w, kBeatGlobal);
        const QByteArray beat = srch::SelSw(w, known, asked, global2);
        srch::PutGlobal(w, kBarGlobal, bar);
        srch::PutGlobal(w, kBeatGlobal, beat);
        const QByteArray late = w.val(t + " + " + num(kGridTolerance));
        const QByteArray offBeat = srch::Rem(w, late, beat);
        const QByteArray value6 = w.val(beat + " / 2");
        const QByteArray offEighth = srch::Rem(w, late, value6);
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
        const QByteArray value7 = w.val("_thisEvnt.Time - " + earliest + ".Time");
        const QByteArray alone = srch::ValLess(w, value7, 1);
        const QByteArray start = srch::SelType(w, 0, rest, alone);
        // Phrase end: a rest of at least G after (slot 4).
        const QByteArray gap = slotOf(w, "_thisEvnt", 4);
        const QByteArray value8 = w.val(gap + " + 1");
        const QByteArray last = more(w, value8, grpTime());
        const QByteArray upper = srch::KeyMore(w, "_thisEvnt", 59);
        const QByteArray role = srch::TrkAttri(w, "_thisEvnt");
        const QByteArray flags =
            w.val(start + " + (" + last + " * 2) + (" + upper + " * 8) + (" + role + " * 16)");
        const QByteArray value9 = w.val(size4 + " + (" + rank4 + " * 16) + (" + beatCls + " * 256) + (" + flags + " * 4096)");
        srch::PutNoteInfo(w, "_thisEvnt", 7, value9);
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
    const QByteArray value = w.val(end + " - " + width);
    srch::RmvArrayEvntType(w, 4, value);
    const QByteArray value2 = w.val(end + " + " + width);
    srch::RmvArrayEvntType(w, 5, value2);
    const QByteArray untied = srch::RmvArrayEvntNoteInfoType(w, 9, 1, (1 << kTiesOn) - 1);
    const QByteArray single = equals(w, size, 1);
    const QByteArray isEqual = equalsVal(w, untied, size);
    const QByteArray together = srch::SelSw(w, single, isEqual, 1);
    const QByteArray chordHead = srch::GetChordFirst(w, "_thisEvnt");
    const QByteArray into = srch::HarmoWrkPre(w, chordHead, kTieGap);
    const QByteArray value3 = w.val("(1 - " + into + ") * " + together);
    srch::PutNoteInfoBitType(w, value3, "_thisEvnt", 7, kAlone, 1);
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
        const QByteArray bit = bitOf(w, "_thisEvnt", 7, kPhraseStart);
        const QByteArray negated = negate(w, bit);
        w.breakIfZero(negated);
        w.comment("a phrase start");
        srch::ClrAllArrayEvnt(w);
        srch::PutArrayEvntNumWrkPre(w, "_thisEvnt", 8);
        const QByteArray value = w.val("_thisEvnt.Time - 1");
        srch::RmvArrayEvntType(w, 1, value);
        srch::SortArrayEvntRvsTime(w);
        const QByteArray prev = srch::GetArrayEvnt(w, 0);
        const QByteArray exists = srch::IsEvnt(w, prev);
        w.breakIfZero(exists);
        const QByteArray clock = slotOf(w, prev, 8);
        const QByteArray value2 = w.val(clock + " + _thisEvnt.Time - " + prev + ".Time");
        srch::PutNoteInfo(w, "_thisEvnt", 8, value2);
        w.prob("0");
    });
}

// The grace of a graced group, the member whose gate is below half the group's longest.
Set graceGroup()
{
    return layerSet("GraceGroup", [](UnitWriter& w) {
        const QByteArray graced = srch::GetGracedFlg(w, "_thisEvnt");
        w.breakIfZero(graced);
        const QByteArray margin = w.val(grpTime() + " * 0.2");
        const QByteArray value = w.val("_thisEvnt.Time - " + margin);
        const QByteArray from = srch::Lim(w, value, 0, "_thisEvnt.Time");
        srch::ClrAllArrayEvnt(w);
        const QByteArray value2 = w.val("_thisEvnt.Time + " + margin);
        srch::PutArrayEvntAreaWrk(w, from, value2);
        const QByteArray value3 = w.val("_thisEvnt.Dur * 2 + 1");
        const QByteArray longer = srch::RmvArrayEvntType(w, 2, value3);
        const QByteArray grace = more(w, longer, "0");
        srch::PutNoteInfoBitType(w, grace, "_thisEvnt", 9, kGrace, 1);
        w.prob("0");
    });
}

// Joins this note to the latest earlier note of its key in its block when the rest between
// them is at most kTieGap ticks; barLine: the row for joins on a bar line, else the row for a
// second note at most 0.7 of the first's velocity. The ties come after the family rows: a note
// a family join already deletes (the first note of a slide) is neither tied on nor tied to.
Set tie(bool barLine)
{
    return layerSet(barLine ? "TieOnBar" : "TieSoft", [barLine](UnitWriter& w) {
        w.breakIfZero("_thisEvnt.Time");
        w.comment("nothing before tick 0");
        requireFree(w, "_thisEvnt", kJoinedPrev);
        w.comment("joined");
        requireFree(w, "_thisEvnt", kDeleted);
        w.comment("deleted by a join");
        if (barLine) {
            // Before the search for the earlier note: most notes are not on a bar line.
            const QByteArray t = srch::TimeFromMeas(w, "_thisEvnt");
            const QByteArray isLess = srch::ValLess(w, t, kGridTolerance + 1);
            w.breakIfZero(isLess);
            w.comment("not on a bar line");
        }
        srch::ClrAllArrayEvnt(w);
        srch::PutArrayEvntNumPre(w, "_thisEvnt", 8);
        const QByteArray value = w.val("_thisEvnt.Time - 1");
        srch::RmvArrayEvntType(w, 1, value);
        srch::RmvArrayEvntType(w, 8, "_thisEvnt.Key");
        srch::RmvArrayEvntType(w, 9, "_thisEvnt.Key");
        srch::SortArrayEvntRvsTime(w);
        const QByteArray prev = srch::GetArrayEvnt(w, 0);
        const QByteArray exists = srch::IsEvnt(w, prev);
        w.breakIfZero(exists);
        w.comment("no earlier note of this key");
        requireFree(w, prev, kDeleted);
        w.comment("the earlier note deleted by a join");
        const QByteArray rest = w.val("_thisEvnt.Time - " + prev + ".Time - " + prev + ".Dur");
        const QByteArray close = srch::ValCmp(w, rest, 0, kTieGap);
        const QByteArray value2 = w.val(prev + ".Velo * 0.7 + 0.001");
        const QByteArray soft = srch::ValLess(w, "_thisEvnt.Velo", value2);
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
        const QByteArray bit2 = bitOf(w, "_thisEvnt", 9, bit);
        w.breakIfZero(bit2);
        w.comment("nothing planned");
        const QByteArray planned = slotOf(w, "_thisEvnt", slot);
        w.prob("1");
        if (slot == 1) {
            const QByteArray limited = srch::Lim(w, planned, 1, 1000000);
            expc::DurAbs(w, kThisNote, limited);
        }
        else if (slot == 0) {
            const QByteArray value = w.val(planned + " - _thisEvnt.Time");
            expc::TimeSft(w, kThisNote, value);
        }
        else {
            const QByteArray limited2 = srch::Lim(w, planned, 1, 127);
            expc::StresVeloNoteAbs(w, kThisNote, limited2);
        }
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
        const QByteArray value = w.val(joined + " + " + curveStart);
        const QByteArray isLess = srch::ValLess(w, value, 1);
        w.breakIfZero(isLess);
        const QByteArray msTicks2 = msAtNote(w, 20);
        const QByteArray before = w.val("_thisEvnt.Time - " + msTicks2 + " - 1");
        const QByteArray isMore = more(w, before, "0");
        w.breakIfZero(isMore);
        w.comment("no room before the note");
        srch::ClrAllArrayEvnt(w);
        srch::PutArrayEvntNumWrkPre(w, "_thisEvnt", 8);
        srch::RmvArrayEvntType(w, 1, before);
        srch::SortArrayEvntRvsTime(w);
        const QByteArray last = srch::GetArrayEvnt(w, 0);
        const QByteArray prev = srch::GetChordFirst(w, last);
        const QByteArray exists = srch::IsEvnt(w, prev);
        w.breakIfZero(exists);
        const QByteArray slot = slotOf(w, prev, 9);
        const QByteArray claims = curveClaims(w, slot);
        const QByteArray isMore2 = more(w, claims, "0");
        w.prob(isMore2);
        expc::PitchCrv2(w, kThisNote, 30, 0, 1, 0, 0, 0, 1);
    }, true, true);
}

// "init_cc": the range ms(120) ahead of the first note of each phrase that a pitch set curves
// (bits 14-16). Rule global 1 holds the start of the last phrase so served, plus 1.
Set initCc(int pbRange)
{
    return layerSet("init_cc", [pbRange](UnitWriter& w) {
        const QByteArray slot = slotOf(w, "_thisEvnt", 9);
        const QByteArray claims = curveClaims(w, slot);
        const QByteArray isMore = more(w, claims, "0");
        w.breakIfZero(isMore);
        w.comment("no curve on this note");
        const QByteArray clock = slotOf(w, "_thisEvnt", 8);
        const QByteArray phrase = w.val("_thisEvnt.Time - " + clock + " + 1");
        const QByteArray global = srch::GetGlobal(w, kPhraseGlobal);
        const QByteArray again = srch::ValCmp(w, phrase, global, 0);
        srch::PutGlobal(w, kPhraseGlobal, phrase);
        const QByteArray msTicks2 = msAtNote(w, 120);
        const QByteArray ahead = w.val("0 - " + msTicks2);
        const QByteArray negated = negate(w, again);
        w.prob(negated);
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
                std::vector<WriterInput> args = {"_thisEvnt"};
                const int consts[] = {t.a, t.b, t.c};
                const std::size_t takes = w.subs().at(w.subs().find(t.helper)).in.size();
                for (std::size_t i = 1; i < takes; ++i) args.push_back(num(consts[i - 1]));
                const auto helperOuts = w.call(t.helper, args);
                value = helperOuts[std::size_t(t.output - 1)];
            }
            w.prob("1");
            expc::Debug_i2(w, stepcall::ExpLine{{}, true}, kThisNote, "\"" + QByteArray(t.label) + "\"", value);
        };
        sets.push_back(layerSet(QByteArray("Trace_") + t.label, trace, true, false, subs));
    }
    return sets;
}

} // namespace ruleLayer
