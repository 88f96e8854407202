#include "rules/RuleFamilyGuitarLead.h"
#include "rules/RuleFamilies.h"
#include "rules/RuleAnalysisLayer.h"
#include "rules/RuleTemplateSteps.h"

#include <algorithm>
#include <array>

namespace {

using namespace ruleLayer;

// ---- Step writers of the lead rows -------------------------------------------------------------

// Slot k of event e.
QByteArray slotOf(UnitWriter& w, const QByteArray& e, int k)
{
    const QByteArray v = w.outVal();
    w.func("CArticSrchGetNoteInfo( " + e + ", " + num(k) + ", &" + v + ")");
    return v;
}

// Bit b of slot k of event e.
QByteArray bitOf(UnitWriter& w, const QByteArray& e, int k, int b)
{
    const QByteArray v = w.outVal();
    w.func("CArticSrchGetNoteInfoBit( " + e + ", " + num(k) + ", " + num(b) + ", &" + v + ")");
    return v;
}

// Stops the set when event e holds claim bit b.
void requireFree(UnitWriter& w, const QByteArray& e, int b) { w.breakIfZero(w.val("1 - " + bitOf(w, e, 9, b))); }

// Stops the set unless the chord of event e (slot 7) has `size` members.
void requireChordSize(UnitWriter& w, const QByteArray& e, int size)
{
    const QByteArray context = slotOf(w, e, 7);
    const QByteArray members = w.outVal();
    w.func("CArticSrchRem( " + context + ", 16, &" + members + ")");
    require(w, members, size);
}

// Stops the set unless event e is the top note of its chord (rank 0).
void requireTop(UnitWriter& w, const QByteArray& e)
{
    const QByteArray context = slotOf(w, e, 7);
    const QByteArray high = w.outVal(), rank = w.outVal();
    w.func("CArticSrchInt( " + w.val(context + " / 16") + ", &" + high + ")");
    w.func("CArticSrchRem( " + high + ", 16, &" + rank + ")");
    require(w, rank, 0);
}

// Stops the set unless a <= b.
void requireAtMost(UnitWriter& w, const QByteArray& a, const QByteArray& b) { w.breakIfZero(more(w, w.val(operand(b) + " + 1"), a)); }

// 1.0 when a equals b.
QByteArray equalsVal(UnitWriter& w, const QByteArray& a, const QByteArray& b)
{
    const QByteArray out = w.outVal();
    w.func("CArticSrchValCmp( " + a + ", " + b + ", 0, &" + out + ")");
    return out;
}

// Sets claim bit b of event e (reached only by a firing set).
void claim(UnitWriter& w, const QByteArray& e, int b) { w.func("CArticSrchPutNoteInfoBit( " + e + ", 9, " + num(b) + ", 1)"); }

// The previous Line note, whose next Line note this note is: its chord head among the notes
// starting more than 20 ms earlier. Stops the set when there is none.
QByteArray prevLine(UnitWriter& w)
{
    const QByteArray before = w.val("_thisEvnt.Time - " + operand(w.call1("MsToTicks", {"20"})) + " - 1");
    w.breakIfZero(more(w, before, "0"));
    const QByteArray n1 = w.outVal(), n2 = w.outVal(), n3 = w.outVal();
    w.func("CArticSrchClrAllArrayEvnt()");
    w.func("CArticSrchPutArrayEvntNumWrkPre( _thisEvnt, 8, &" + n1 + ")");
    w.func("CArticSrchRmvArrayEvntType( 1, " + before + ", &" + n2 + ")");
    w.func("CArticSrchSortArrayEvntRvsTime( &" + n3 + ")");
    const QByteArray last = w.outEvnt();
    w.func("CArticSrchGetArrayEvnt( 0, &" + last + ")");
    const QByteArray prev = w.outEvnt();
    w.func("CArticSrchGetChordFirst( " + last + ", &" + prev + ")");
    const QByteArray is = w.outVal();
    w.func("CArticSrchIsEvnt( " + prev + ", &" + is + ")");
    w.breakIfZero(is);
    const QByteArray onset = slotOf(w, prev, 6);
    w.breakIfZero(equalsVal(w, onset, w.val("_thisEvnt.Time - " + prev + ".Time")));
    return prev;
}

// The next Line note (the chord head of the earliest note starting more than 20 ms later).
// Stops the set when there is none.
QByteArray nextLine(UnitWriter& w)
{
    const QByteArray after = w.val("_thisEvnt.Time + " + operand(w.call1("MsToTicks", {"20"})) + " + 1");
    const QByteArray n1 = w.outVal(), n2 = w.outVal(), n3 = w.outVal();
    w.func("CArticSrchClrAllArrayEvnt()");
    w.func("CArticSrchPutArrayEvntNumWrkNext( _thisEvnt, 8, &" + n1 + ")");
    w.func("CArticSrchRmvArrayEvntType( 0, " + after + ", &" + n2 + ")");
    w.func("CArticSrchSortArrayEvntFwdTime( &" + n3 + ")");
    const QByteArray first = w.outEvnt();
    w.func("CArticSrchGetArrayEvnt( 0, &" + first + ")");
    const QByteArray next = w.outEvnt();
    w.func("CArticSrchGetChordFirst( " + first + ", &" + next + ")");
    const QByteArray is = w.outVal();
    w.func("CArticSrchIsEvnt( " + next + ", &" + is + ")");
    w.breakIfZero(is);
    return next;
}

// The grouping time divided by d, at least 1.
QByteArray grpPart(UnitWriter& w, int num_, int den)
{
    const QByteArray v = w.outVal();
    w.func("CArticSrchInt( " + w.val(operand(safeGrp(w)) + " * " + num(num_) + " / " + num(den)) + ", &" + v + ")");
    return v;
}

bool isHot(const ScriptInfo& s) { return s.variant == "hot"; }
bool isSmooth(const ScriptInfo& s) { return s.variant == "smooth"; }
bool isJazz(const ScriptInfo& s) { return s.voiceType == 6; }
bool isOverdrive(const ScriptInfo& s) { return s.voiceType == 4 || s.voiceType == 5; }

// Stops the set unless lo <= the note's length < hi (hi 0: no upper bound), both in eighths of G.
void requireDurBand(UnitWriter& w, int lo8, int hi8)
{
    w.breakIfZero(more(w, "_thisEvnt.Dur", w.val(grpPart(w, lo8, 8) + " - 1")));
    if (hi8 > 0) w.breakIfZero(more(w, grpPart(w, hi8, 8), "_thisEvnt.Dur"));
}

// ---- Hammer-ons and pull-offs --------------------------------------------------------------------

// A fast stepwise pair of single notes played legato: a Line pair, the rest at most G/8 (or an
// overlap), the onset at most min(G, ms(180)) (G/2 for the pentatonic thirds), the second note at
// most 8 louder; the pair starts on the eighth grid and 1 in 2 by the draw. Runs on the first
// note.
SetGroup hammerGroup(const ScriptInfo& s, const std::vector<int>& steps)
{
    SetGroup g;
    g.title = "hammer-ons and pull-offs by step";
    const int drop = isHot(s) ? 12 : isJazz(s) ? 6 : 8;
    const bool smooth = isSmooth(s);
    for (int step : steps) {
        SetRow r;
        const int size = std::abs(step);
        r.name = smooth ? QByteArray(size <= 1 ? "HamCroma" : "HamGeneral")
                        : QByteArray(step > 0 ? "HamOn" : "PullOff") + num(size);
        r.k = {step, size == 3 ? 2 : 1, drop};
        r.trigger.key = 64;
        r.trigger.dur = 120;
        r.trigger.gap = 120;
        r.trigger.step = step;
        r.trigger.velo = 100;
        r.trigger.beat = 1;
        r.trigger.hashMod = 2;
        r.trigger.hash = 0;
        g.rows.push_back(r);
    }
    g.skeleton = [smooth](UnitWriter& w, const ScriptInfo&, const SetRow& r) {
        require(w, slotOf(w, "_thisEvnt", 5), r.k[0]);
        requireChordSize(w, "_thisEvnt", 1);
        requireFree(w, "_thisEvnt", kJoinedPrev);
        requireFree(w, "_thisEvnt", kJoinedNext);
        requireAtMost(w, slotOf(w, "_thisEvnt", 4), grpPart(w, 1, 8));
        const QByteArray onset = slotOf(w, "_thisEvnt", 6);
        const QByteArray fast = w.outVal();
        w.func("CArticSrchLim( " + grpPart(w, 1, r.k[1]) + ", 1, " + w.call1("MsToTicks", {"180"}) + ", &" + fast + ")");
        requireAtMost(w, onset, fast);
        requireAtMost(w, w.call1("BeatClass", {}), "2");
        require(w, w.call1("Hash", {"2"}), 0);
        const QByteArray next = nextLine(w);
        requireChordSize(w, next, 1);
        requireFree(w, next, kJoinedPrev);
        requireAtMost(w, next + ".Velo", w.val("_thisEvnt.Velo + 8"));
        claim(w, "_thisEvnt", kJoinedNext);
        claim(w, next, kJoinedPrev);
        if (smooth) {
            // One attack: the second note starts with the first and bends to its own pitch.
            claim(w, "_thisEvnt", kCurveEnd);
            claim(w, next, kCurveStart);
            w.prob("1");
            w.exp("CArticExpArraySlurPb( 2{_thisEvnt, " + next + "}, 3)");
            return;
        }
        // The first note overlaps the second by ms(8); its gate is planned to the same value, so
        // the duration commit keeps it. The second note is played softer.
        const QByteArray overlap = w.call1("MsToTicks", {"8"});
        w.call("PutGate", {w.val(onset + " + " + operand(overlap))});
        const QByteArray velo = w.outVal(), planned = w.outVal(), base = w.outVal(), soft = w.outVal();
        w.func("CArticSrchGetNoteInfoBit( " + next + ", 9, " + num(kVeloPlanned) + ", &" + planned + ")");
        w.func("CArticSrchGetNoteInfo( " + next + ", 3, &" + velo + ")");
        w.func("CArticSrchSelSw( " + planned + ", " + next + ".Velo, " + velo + ", &" + base + ")");
        w.func("CArticSrchLim( " + w.val(minusConst(base, r.k[2])) + ", 1, 127, &" + soft + ")");
        w.func("CArticSrchPutNoteInfo( " + next + ", 3, " + soft + ")");
        claim(w, next, kVeloPlanned);
        const QByteArray gap = w.val("0 - " + operand(overlap));
        w.prob("1");
        w.exp("CArticExpArraySlurDur( 2{_thisEvnt, " + next + "}, 0, " + gap + ")");
    };
    return g;
}

// ---- Bend and release ----------------------------------------------------------------------------

// A Line triple X, X+d, X of single notes without rests, the first two at most G long (the
// figure of eighths at a sixteenth grouping time): one attack bent up d semitones and back.
// Runs on the middle note.
SetGroup releaseBendGroup(const std::vector<int>& sizes)
{
    SetGroup g;
    g.title = "bend and release";
    for (int d : sizes) {
        SetRow r{"choUpUpDn", {d}, {}};
        r.trigger.key = 60 + d;
        r.trigger.pre = 120;
        r.trigger.dur = 240;
        r.trigger.gap = 240;
        r.trigger.step = -d;
        g.rows.push_back(r);
    }
    g.skeleton = [](UnitWriter& w, const ScriptInfo&, const SetRow& r) {
        requireChordSize(w, "_thisEvnt", 1);
        require(w, slotOf(w, "_thisEvnt", 5), -r.k[0]);
        const QByteArray g1 = grpPart(w, 1, 1), g8 = grpPart(w, 1, 8);
        requireAtMost(w, "_thisEvnt.Dur", g1);
        requireAtMost(w, slotOf(w, "_thisEvnt", 4), g8);
        requireFree(w, "_thisEvnt", kJoinedPrev);
        const QByteArray prev = prevLine(w);
        require(w, slotOf(w, prev, 5), r.k[0]);
        requireChordSize(w, prev, 1);
        requireAtMost(w, prev + ".Dur", g1);
        requireAtMost(w, slotOf(w, prev, 4), g8);
        requireFree(w, prev, kJoinedPrev);
        requireFree(w, prev, kJoinedNext);
        const QByteArray next = nextLine(w);
        requireChordSize(w, next, 1);
        requireFree(w, next, kJoinedPrev);
        // The bend takes ms(60), at most half the onset.
        const QByteArray span = w.outVal();
        w.func("CArticSrchLim( " + w.val("(_thisEvnt.Time - " + prev + ".Time) / 2") + ", 1, " +
               w.call1("MsToTicks", {"60"}) + ", &" + span + ")");
        w.breakIfZero(more(w, span, "0"));
        claim(w, prev, kJoinedNext);
        claim(w, prev, kCurveEnd);
        claim(w, "_thisEvnt", kJoinedPrev);
        claim(w, "_thisEvnt", kJoinedNext);
        claim(w, next, kJoinedPrev);
        const QByteArray from = w.val("0 - " + operand(span));
        w.prob("1");
        w.exp("CArticExpPitchGtrBend( 3{" + prev + ", _thisEvnt, " + next + "}, 0, " + from + ", 0, 3, 3, 10)");
    };
    return g;
}

// ---- Legato slides -------------------------------------------------------------------------------

// A Line pair of single notes: the rest at most G/8, the first at least ms(150) long, a step of
// 2-7 semitones, the target on a beat and longer than the first; 1 in 2 by the draw. The target
// moves to the first note's start and slides there in semitone steps. Runs on the first note.
SetGroup slideGroup(const std::vector<int>& steps)
{
    SetGroup g;
    g.title = "legato slides by step";
    for (int step : steps) {
        SetRow r{step > 0 ? "slideUpUp" : "slideDnDn", {step}, {}};
        r.trigger.key = 64;
        r.trigger.dur = 230;
        r.trigger.gap = 240;
        r.trigger.step = step;
        r.trigger.beat = 2;
        r.trigger.hashMod = 2;
        r.trigger.hash = 0;
        g.rows.push_back(r);
    }
    g.skeleton = [](UnitWriter& w, const ScriptInfo&, const SetRow& r) {
        require(w, slotOf(w, "_thisEvnt", 5), r.k[0]);
        requireChordSize(w, "_thisEvnt", 1);
        requireFree(w, "_thisEvnt", kJoinedPrev);
        requireFree(w, "_thisEvnt", kJoinedNext);
        requireAtMost(w, slotOf(w, "_thisEvnt", 4), grpPart(w, 1, 8));
        const QByteArray held = w.call1("MsToTicks", {"150"});
        requireAtMost(w, held, "_thisEvnt.Dur");
        require(w, w.call1("Hash", {"2"}), 0);
        const QByteArray next = nextLine(w);
        requireChordSize(w, next, 1);
        requireFree(w, next, kJoinedPrev);
        w.breakIfZero(more(w, next + ".Dur", "_thisEvnt.Dur"));
        // The target on the beat grid: its context's beat class at most 1.
        const QByteArray context = slotOf(w, next, 7);
        const QByteArray high = w.outVal(), beat = w.outVal();
        w.func("CArticSrchInt( " + w.val(context + " / 256") + ", &" + high + ")");
        w.func("CArticSrchRem( " + high + ", 16, &" + beat + ")");
        requireAtMost(w, beat, "1");
        const QByteArray span = w.outVal();
        w.func("CArticSrchLim( " + w.val("_thisEvnt.Dur / 3") + ", 1, " + w.call1("MsToTicks", {"90"}) + ", &" + span + ")");
        claim(w, "_thisEvnt", kJoinedNext);
        claim(w, "_thisEvnt", kCurveEnd);
        claim(w, next, kJoinedPrev);
        claim(w, next, kCurveStart);
        const QByteArray from = w.val("0 - " + operand(span));
        w.prob("1");
        w.exp("CArticExpPitchGtrSlide( 2{_thisEvnt, " + next + "}, 3, " + from + ", 0, 3, -3, 1)");
    };
    return g;
}

// ---- Slide-in --------------------------------------------------------------------------------

// A long loud note starting a phrase, alone or the top of its chord, slides in from 3 semitones
// below over ms(70). Rows by length band (in eighths of G).
SetGroup slideInGroup(const std::vector<std::pair<int, int>>& bands)
{
    SetGroup g;
    g.title = "slide-ins by length";
    for (const auto& [lo, hi] : bands) {
        SetRow r{"StartSlide", {lo, hi}, {}};
        r.trigger.key = 72;
        r.trigger.dur = lo * 480 / 8 + 10;
        r.trigger.pre = 1920;
        g.rows.push_back(r);
    }
    g.skeleton = [](UnitWriter& w, const ScriptInfo& s, const SetRow& r) {
        require(w, bitOf(w, "_thisEvnt", 7, kPhraseStart), 1);
        requireVelo(w, 80, 127);
        requireTop(w, "_thisEvnt");
        requireDurBand(w, r.k[0], r.k[1]);
        requireFree(w, "_thisEvnt", kCurveStart);
        requireFree(w, "_thisEvnt", kJoinedPrev);
        const QByteArray span = w.call1("MsToTicks", {"70"});
        w.breakIfZero(more(w, span, "0"));
        w.breakIfZero(more(w, "_thisEvnt.Dur", span));
        claim(w, "_thisEvnt", kCurveStart);
        const QByteArray ahead = w.val("0 - " + operand(w.call1("MsToTicks", {"120"})));
        w.prob("1");
        w.exp("CArticExpInitPbRange3( 1{_thisEvnt}, " + ahead + ", " + num(std::min(s.pbRange, 12)) + ")");
        w.exp("CArticExpPitchSlide2( 1{_thisEvnt}, 5, 0, " + span + ", -300, 0, -3, 1)");
    };
    return g;
}

// ---- Falls ---------------------------------------------------------------------------------------

// The last note of a phrase (a rest of at least G after it), at least G long and without
// vibrato, 1 in 2 by the draw, falls over its last ms(200) and rings ms(60) longer. "05" pastes
// the five-semitone fall and the expression glide from the phrase files instead.
SetGroup fallGroup(const ScriptInfo& s, const std::vector<std::array<int, 3>>& bands)
{
    SetGroup g;
    g.title = "falls by length";
    const bool files = s.name == "05";
    for (const auto& [lo, hi, last] : bands) {
        SetRow r{"slideDown", {lo, hi, last}, {}};
        r.trigger.key = 52;  // below the vibrato rows of the scripts
        r.trigger.dur = lo * 480 / 8 + 10;
        r.trigger.gap = r.trigger.dur + 960;
        if (last) r.trigger.gap = r.trigger.dur + 16 * 480;
        r.trigger.hashMod = 2;
        r.trigger.hash = 0;
        g.rows.push_back(r);
    }
    g.skeleton = [files](UnitWriter& w, const ScriptInfo& s, const SetRow& r) {
        require(w, bitOf(w, "_thisEvnt", 7, kPhraseEnd), 1);
        // k2: before a rest of 16G or more, or the part's end, where no near note puts the bend
        // back: a slide that restores at its own end. Before shorter rests "05" pastes the files.
        require(w, more(w, slotOf(w, "_thisEvnt", 4), w.val(grpPart(w, 16, 1) + " - 1")), r.k[2]);
        requireDurBand(w, r.k[0], r.k[1]);
        require(w, w.call1("Hash", {"2"}), 0);
        requireFree(w, "_thisEvnt", kCurveEnd);
        requireFree(w, "_thisEvnt", kVibrato);
        requireFree(w, "_thisEvnt", kJoinedNext);
        // Not a restrike that the ties will join to the note before it.
        const QByteArray prev = prevLine(w);
        const QByteArray sameKey = equalsVal(w, prev + ".Key", "_thisEvnt.Key");
        const QByteArray rest = w.val("_thisEvnt.Time - " + prev + ".Time - " + prev + ".Dur");
        const QByteArray close = more(w, num(kTieGap + 1), rest);
        w.breakIfZero(w.val("1 - (" + sameKey + " * " + close + ")"));
        const QByteArray ring = w.call1("MsToTicks", {"60"});
        const QByteArray span = w.call1("MsToTicks", {files ? "250" : "200"});
        w.breakIfZero(more(w, "_thisEvnt.Dur", w.val(span + " + 1")));
        QByteArray pb, cc;
        if (files && r.k[2] == 0) {
            const QByteArray fall = w.str("Sdn5nt.mid"), glide = w.str("GlisDn.mid");
            const QByteArray a = w.outVal(), b = w.outVal();
            w.func("CArticSrchGetSmfSize( " + fall + ", &" + a + ")");
            w.breakIfZero(more(w, a, "0"));
            w.func("CArticSrchGetSmfSize( " + glide + ", &" + b + ")");
            w.breakIfZero(more(w, b, "0"));
            const QByteArray from = w.val("_thisEvnt.Dur - " + operand(span));
            const QByteArray to = w.val("_thisEvnt.Dur + " + operand(ring));
            // Stretched over the window; both curves give the level back at the next note.
            pb = "CArticExpFileSmfContPb4( 1{_thisEvnt}, " + fall + ", 8, " + from + ", " + to + ", 100, 100, 10)";
            cc = "CArticExpFileSmfContCc3( 1{_thisEvnt}, " + glide + ", 40, " + from + ", " + to + ", 11, 70, 4)";
        } else {
            pb = "CArticExpPitchSlide2( 1{_thisEvnt}, 5, " + w.val("_thisEvnt.Dur - " + operand(span)) +
                 ", _thisEvnt.Dur, 0, -700, 3, 1)";
        }
        const QByteArray gate = w.call1("PlanGate", {});
        w.call("PutGate", {w.val(gate + " + " + operand(ring))});
        claim(w, "_thisEvnt", kCurveEnd);
        const QByteArray ahead = w.val("0 - " + operand(w.call1("MsToTicks", {"120"})));
        w.prob("1");
        if (!(files && r.k[2] == 0)) w.exp("CArticExpInitPbRange3( 1{_thisEvnt}, " + ahead + ", " + num(std::min(s.pbRange, 12)) + ")");
        w.exp(pb);
        if (!cc.isEmpty()) w.exp(cc);
    };
    return g;
}

// ---- Phrase-file vibrato ---------------------------------------------------------------------------

// What a family's vibrato pastes: the file (at 20 cents and bend range 2, or the guitar's own
// depth), the value scale, the onset delay and the attack, the shortest note (in G and in ms).
struct Vibrato {
    const char* name;
    const char* file;
    int mag;          // percent of the file's depth
    int minG8;        // shortest note, eighths of G
    int minMs;        // and in ms
    int delayMs;
    int attackMs;
    int attackPct;    // > 0: the attack is this percent of the note instead (100: half the note below 80 bpm)
    bool topOnly;     // the top note of a chord or a single note
    int randMag;
    int slowPct = 100;  // the file's time scale beyond the tempo's, percent (above 100: slower)
};

// Rows by length band (eighths of G, hi 0: no bound) and register (-1 any, 0 below 60, 1 from 60).
SetGroup vibratoGroup(const Vibrato& v, const std::vector<std::array<int, 3>>& rows)
{
    SetGroup g;
    g.title = QByteArray("phrase-file vibrato \"") + v.file + "\" by length and register";
    for (const auto& [lo, hi, reg] : rows) {
        SetRow r{v.name, {std::max(lo, v.minG8), hi, reg}, {}};
        r.trigger.key = reg == 0 ? 52 : 69;
        r.trigger.dur = std::max(lo, v.minG8) * 480 / 8 + 10;
        r.trigger.dur = std::max(r.trigger.dur, v.minMs + 10);
        g.rows.push_back(r);
    }
    g.skeleton = [v](UnitWriter& w, const ScriptInfo&, const SetRow& r) {
        if (r.k[2] >= 0) require(w, bitOf(w, "_thisEvnt", 7, kUpper), r.k[2]);
        requireDurBand(w, r.k[0], r.k[1]);
        if (v.topOnly) requireTop(w, "_thisEvnt");
        requireFree(w, "_thisEvnt", kCurveEnd);
        requireFree(w, "_thisEvnt", kVibrato);
        const QByteArray shortest = w.call1("MsToTicks", {num(v.minMs)});
        requireAtMost(w, shortest, "_thisEvnt.Dur");
        const QByteArray delay = w.call1("MsToTicks", {num(v.delayMs)});
        w.breakIfZero(more(w, "_thisEvnt.Dur", delay));
        const QByteArray file = w.str(v.file);
        const QByteArray size = w.outVal();
        w.func("CArticSrchGetSmfSize( " + file + ", &" + size + ")");
        w.breakIfZero(more(w, size, "0"));
        const QByteArray bpm = w.outVal(), timeMag = w.outVal();
        w.func("CArticSrchMstrTempo( _thisEvnt.Time, &" + bpm + ")");
        w.func("CArticSrchLim( " + w.val(bpm + " * " + num(v.slowPct) + " / 120") + ", 1, 1000, &" + timeMag + ")");
        QByteArray attack = w.call1("MsToTicks", {num(v.attackMs)});
        if (v.attackPct == 100) {
            const QByteArray ballad = more(w, "81", bpm);
            const QByteArray half = w.outVal(), chosen = w.outVal();
            w.func("CArticSrchInt( " + w.val("_thisEvnt.Dur / 2") + ", &" + half + ")");
            w.func("CArticSrchSelSw( " + ballad + ", " + attack + ", " + half + ", &" + chosen + ")");
            attack = chosen;
        } else if (v.attackPct > 0) {
            const QByteArray part = w.outVal();
            w.func("CArticSrchInt( " + w.val("_thisEvnt.Dur * " + num(v.attackPct) + " / 100") + ", &" + part + ")");
            attack = part;
        }
        // The window ends 10 ticks before the note does, clear of the restore at the next note.
        const QByteArray end = w.val("_thisEvnt.Dur - 10");
        w.breakIfZero(more(w, end, delay));
        claim(w, "_thisEvnt", kVibrato);
        w.prob("1");
        w.exp("CArticExpFileSmfContPbEg2( 1{_thisEvnt}, " + file + ", 18, " + delay + ", " + end + ", " + num(v.mag) +
              ", " + attack + ", 0, " + timeMag + ", " + num(v.randMag) + ", 10)");
    };
    return g;
}

// Mag for a vibrato of `cents` from a file of 20 cents at bend range 2, at bend range R.
int centsMag(int cents, int range) { return std::max(1, 10 * cents / std::max(1, range)); }

// The family's vibrato, or none.
bool familyVibrato(const ScriptInfo& s, Vibrato* out, int randMag)
{
    const int t = s.voiceType;
    const int range = s.pbRange;
    if (t >= 0 && t <= 8) {
        // Nylon, jazz, mandolin and ukulele the gentle file, steel and clean the wide one,
        // overdrive and distortion the nervous one; the files' own depth at R_ref 2.
        const char* file = (t == 4 || t == 5) ? "vib4-g02.mid" : (t == 1 || t == 2 || t == 3) ? "vib3-g03.mid" : "vib3-g02.mid";
        // The nervous file's 8 Hz runs at 7 Hz, the fastest a player's vibrato goes.
        *out = {"Vib1", file, 100 * 2 / std::max(1, range), 16, 400, 180, 300, 0, true, randMag, (t == 4 || t == 5) ? 114 : 100};
        return true;
    }
    if (t == 9 || t == 12 || s.displayName.contains("Fretless")) {
        *out = {"Vib1", "vib3-g02.mid", centsMag(15, range), 24, 600, 250, 300, 0, true, randMag};
        return true;
    }
    if (t == 14 && s.displayName.contains("Adlib")) {
        *out = {"Vib2", "vib3-g02.mid", centsMag(20, range), 16, 600, 350, 300, 0, true, randMag};
        return true;
    }
    if (t == 15) {
        *out = {"BrassVib", "vib3-g02.mid", centsMag(12, range), 24, 800, 400, 300, 0, true, randMag};
        return true;
    }
    if (t == 16) {
        *out = {"Vib2", "vib3-g02.mid", centsMag(25, range), 16, 600, 300, 300, 100, true, randMag};
        return true;
    }
    if (t == 17) {
        *out = {"Vib2", "vib3-g02.mid", centsMag(30, range), 16, 600, 250, 300, 60, true, randMag};
        return true;
    }
    if (t == 18) {
        *out = {"Vib2", "vib3-g02.mid", centsMag(20, range), 16, 600, 300, 300, 0, true, randMag};
        return true;
    }
    return false;
}

constexpr int kRandMag = 12;

} // namespace

namespace guitarLead {

Tables scriptTables(const ScriptInfo& s)
{
    Tables t;
    if (s.voiceType < 0 || s.voiceType > 8 || s.compact || s.name == "03") return t;
    t.hammerSteps = {2};
    t.slideSteps = {-3};
    if (s.voiceType != 6 && s.voiceType != 7 && s.voiceType != 8) t.releaseBends = {2};
    // Only the part's last chord falls on the style songs (the slide-off row).
    if (isOverdrive(s)) t.fallBands = {{32, 0, 1}};
    t.vibratoBands = {{16, 32, 1}, {32, 64, 1}};
    t.randMag = kRandMag;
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
    t.vibratoBands = {{16, 32, 0}, {32, 64, 0}, {64, 128, 0}, {128, 0, 0},
                      {16, 32, 1}, {32, 64, 1}, {64, 128, 1}, {128, 0, 1}};
    t.randMag = 0;
    return t;
}

ScriptTemplate rows(const ScriptInfo& s, const Tables& t)
{
    ScriptTemplate out;
    if (!t.hammerSteps.empty()) out.add(hammerGroup(s, t.hammerSteps));
    if (!t.releaseBends.empty()) out.add(releaseBendGroup(t.releaseBends));
    if (!t.slideSteps.empty()) out.add(slideGroup(t.slideSteps));
    if (!t.slideInBands.empty()) out.add(slideInGroup(t.slideInBands));
    Vibrato v;
    if (!t.vibratoBands.empty() && familyVibrato(s, &v, t.randMag)) out.add(vibratoGroup(v, t.vibratoBands));
    if (!t.fallBands.empty()) out.add(fallGroup(s, t.fallBands));
    return out;
}

} // namespace guitarLead

ScriptTemplate guitarLeadRows(const ScriptInfo& info)
{
    ScriptTemplate t = guitarLead::rows(info, guitarLead::scriptTables(info));
    return t;
}

SetGroup guitarLead::familyVibratoRows(const ScriptInfo& info)
{
    Vibrato v;
    if (info.compact || !familyVibrato(info, &v, kRandMag)) return {};
    if (info.voiceType >= 0 && info.voiceType <= 8)
        return vibratoGroup(v, guitarLead::scriptTables(info).vibratoBands);
    // Two length bands from the family's shortest note.
    return vibratoGroup(v, {{v.minG8, v.minG8 * 2, -1}, {v.minG8 * 2, 0, -1}});
}

SetGroup vibratoFileGroup(const ScriptInfo& info)
{
    // Other families' pitch rows do not yet leave the vibrato's notes alone: guitars only for now.
    if (info.voiceType < 0 || info.voiceType > 8) return {};
    return guitarLead::familyVibratoRows(info);
}
