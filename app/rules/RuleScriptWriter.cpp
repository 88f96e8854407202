#include "rules/RuleScriptWriter.h"

#include "rules/RuleAnalysisLayer.h"
#include "rules/RuleFileList.h"
#include "rules/RuleSetGroup.h"
#include "song/VoiceTables.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>

namespace {

struct Units {
    int subs;
    int sets;
};

// Subroutine and rule-set units of every script, in registry order.
constexpr std::array<Units, RuleFileCount> kUnits = {{
    {6, 98}, {6, 98}, {6, 107}, {6, 99}, {6, 99}, {6, 98}, {6, 99}, {6, 101}, {6, 101}, {6, 101},
    {5, 50}, {6, 87}, {6, 87}, {6, 85}, {6, 82}, {6, 95}, {6, 86}, {5, 79}, {6, 97},
    {2, 102}, {2, 102}, {2, 102}, {2, 102}, {2, 102}, {1, 8}, {0, 5},
    {2, 114}, {2, 114}, {2, 114}, {2, 114}, {2, 114},
    {13, 70}, {13, 69}, {14, 71}, {13, 69}, {13, 69}, {13, 71}, {13, 71}, {13, 70},
    {4, 54}, {4, 53}, {4, 53}, {4, 54}, {5, 56}, {5, 56}, {4, 54}, {4, 53}, {5, 56},
    {7, 52}, {7, 58}, {3, 38}, {6, 55}, {6, 55}, {3, 38},
    {2, 53}, {2, 53}, {2, 57}, {2, 57}, {2, 56}, {2, 56}, {3, 52}, {7, 46}, {7, 47},
    {6, 99}, {14, 78}, {6, 99}, {6, 87}, {6, 99}, {6, 101}, {13, 75}, {13, 73},
    {5, 55}, {5, 56}, {6, 58}, {13, 74}, {13, 72}, {13, 72}, {6, 96}, {13, 69},
    {13, 70}, {5, 58}, {5, 59}, {6, 61}, {14, 71}, {13, 70}, {7, 46}, {0, 0},
    {1, 38}, {2, 39}, {1, 38}, {1, 38}, {1, 38}, {2, 39}, {1, 38}, {2, 39}, {1, 38}, {1, 38}, {1, 38}, {2, 39},
}};

// "; PC変更のみのための空のアルゴリズム\t2017/9/12" in CP932.
constexpr char kEmptyLine[] = "; PC"
    "\x95\xCF\x8D\x58\x82\xCC\x82\xDD\x82\xCC\x82\xBD\x82\xDF\x82\xCC\x8B\xF3\x82\xCC\x83\x41\x83\x8B\x83\x53\x83\x8A\x83\x59\x83\x80"  // 変更のみのための空のアルゴリズム
    "\t2017/9/12";

// Variant parameters, from the voices' display names.
struct Variant {
    const char* suffix;     // in the display name; null for the plain variant
    const char* label;
    int accent;             // lowest velocity of an accent
    int ghostPct;           // ghost-note velocity in percent of the accent
    int ghostLead;          // ticks a ghost note comes ahead
    int restWidth;          // width of a rest band of the quick slurs
    int legatoRest;         // longest rest a legato slur bridges
    int swellDepth;         // controller-11 swell depth
};

constexpr Variant kVariants[] = {
    {"(Hot)", "hot", 88, 45, 20, 10, 0, 18},
    {"(Smooth)", "smooth", 104, 25, 40, 10, 0, 10},
    {"(Legato)", "legato", 96, 35, 30, 10, 60, 12},
    {"(Active)", "active", 80, 35, 30, 10, 0, 20},
    {"(Pop)", "pop", 96, 35, 30, 10, 0, 16},
    {nullptr, "plain", 96, 35, 30, 10, 0, 12},
};

Variant variantOf(const QByteArray& displayName)
{
    for (const Variant& v : kVariants)
        if (!v.suffix || displayName.contains(v.suffix)) return v;
    return kVariants[std::size(kVariants) - 1];
}

RuleFamily familyOfType(int type)
{
    if (type >= 0 && type <= 8) return RuleFamily::Plucked;
    if (type >= 9 && type <= 12) return RuleFamily::Bass;
    if (type >= 13 && type <= 18) return RuleFamily::Sustained;
    if (type >= 19 && type <= 22) return RuleFamily::Kit;
    return RuleFamily::Empty;
}

const char* familyName(RuleFamily f)
{
    switch (f) {
    case RuleFamily::Plucked: return "plucked";
    case RuleFamily::Bass: return "bass";
    case RuleFamily::Sustained: return "sustained";
    case RuleFamily::Kit: return "drum kit";
    case RuleFamily::Debug: return "trace";
    case RuleFamily::Empty: break;
    }
    return "empty";
}

QByteArray num(int v) { return QByteArray::number(v); }

// ";##InstNum:" of the trace script, named by no voice.
constexpr int kDebugFamilyCode = 99;

// Plucked and bass slurs join close steps only; sustained voices slur up to an octave.
constexpr int kCloseSteps = 10;
constexpr int kLegatoSteps = 24;
// Quick slurs bridge rests up to 12 bands; dead notes sit in longer rests.
constexpr int kQuickBands = 12;
constexpr int kDeadNoteRest = 121;

// Offsets of the slur steps: 1, -1, 2, -2, ... 12, -12.
int slurStep(int i) { return (i / 2 + 1) * (i % 2 ? -1 : 1); }

// Rest band b of a slur: b 0 holds touching and overlapping notes.
std::pair<int, int> restBand(int b, int width)
{
    if (b == 0) return {-960, 0};
    return {width * (b - 1) + 1, width * b};
}

struct Script {
    RuleScriptPlan plan;
    ScriptInfo info;
    Variant variant = variantOf({});
};

// The arithmetic helpers every family shares.
SubroutineDef arith(const char* name, std::vector<SubroutineDef::Kind> in,
                    std::function<QByteArray(const std::vector<QByteArray>&)> body)
{
    SubroutineDef d;
    d.name = name;
    d.in = std::move(in);
    d.body = [body](UnitWriter& w, const std::vector<QByteArray>& a) {
        std::vector<QByteArray> p;
        for (const QByteArray& x : a) p.push_back(operand(x));
        return std::vector<QByteArray>{w.val(body(p))};
    };
    return d;
}

SubroutineTable arithmeticHelpers()
{
    using K = SubroutineDef::Kind;
    SubroutineTable t;
    // 1 - v*v: above 0 only for v == 0
    t.add(arith("IsZero", {K::Val}, [](auto& a) { return "0 - " + a[0] + " * " + a[0] + " + 1"; }));
    // above 0 only for lo <= v <= hi
    t.add(arith("InBand", {K::Val, K::Val, K::Val},
                [](auto& a) { return "(" + a[0] + " - " + a[1] + " + 1) * (" + a[2] + " + 1 - " + a[0] + ")"; }));
    t.add(arith("KeyStep", {K::Evnt, K::Evnt}, [](auto& a) { return a[1] + ".Key - " + a[0] + ".Key"; }));
    t.add(arith("Percent", {K::Val, K::Val}, [](auto& a) { return a[0] + " * " + a[1] + " / 100"; }));
    t.add(arith("RestAfter", {K::Evnt, K::Evnt},
                [](auto& a) { return a[1] + ".Time - " + a[0] + ".Time - " + a[0] + ".Dur"; }));
    t.add(arith("NoteGap", {K::Evnt, K::Evnt}, [](auto& a) { return a[1] + ".Time - " + a[0] + ".Time"; }));
    t.add(arith("Below", {K::Val, K::Val}, [](auto& a) { return a[1] + " - " + a[0]; }));
    t.add(arith("NoteEnd", {K::Evnt}, [](auto& a) { return a[0] + ".Time + " + a[0] + ".Dur"; }));
    t.add(arith("VeloStep", {K::Evnt, K::Evnt}, [](auto& a) { return a[1] + ".Velo - " + a[0] + ".Velo"; }));
    t.add(arith("Mean", {K::Val, K::Val}, [](auto& a) { return "(" + a[0] + " + " + a[1] + ") / 2"; }));
    t.add(arith("Negate", {K::Val}, [](auto& a) { return "0 - " + a[0]; }));
    t.add(arith("Half", {K::Val}, [](auto& a) { return a[0] + " / 2"; }));
    t.add(arith("Twice", {K::Val}, [](auto& a) { return a[0] + " * 2"; }));
    t.add(arith("OctaveOff", {K::Val}, [](auto& a) { return a[0] + " - 12"; }));
    return t;
}

void nextNote(UnitWriter& w)
{
    w.line("#evnt1:_thisEvnt.Next");
    w.line("#func1:CArticSrchBreak( _evnt1.Key)   ; last note of the block: stop");
}

void preNote(UnitWriter& w)
{
    w.line("#evnt1:_thisEvnt.Pre");
    w.line("#func1:CArticSrchBreak( _evnt1.Key)   ; first note of the block: stop");
}

SetGroup pbRangeGroup()
{
    SetGroup g;
    g.title = "pitch-bend range ahead of each block";
    g.dir = 2;
    g.skeleton = [](UnitWriter& w, const ScriptInfo& s, const SetRow&) {
        w.line("#evnt1:_thisEvnt.Pre");
        w.line("#val1:0 - _evnt1.Key + 1   ; above 0 for the first note of a block only");
        w.line("#prob:_val1");
        w.line("#exp1:CArticExpInitPbRange3( 1{_thisEvnt}, 0, " + num(s.family == RuleFamily::Bass ? 12 : 2) + ")");
    };
    g.rows.push_back({"PbRangeAhead", {}, {}});
    return g;
}

// Slurs by step (k0) and rest band (k1, its bounds k2..k3).
SetGroup slurGroup(const Script& s, int n)
{
    SetGroup g;
    const bool legato = s.plan.family == RuleFamily::Sustained;
    const bool trace = s.plan.family == RuleFamily::Debug;
    g.title = trace ? "step traces" : legato ? "legato slurs by step and rest" : "slurs by step and rest";
    g.dir = trace ? 0 : 2;
    const int steps = legato || trace ? kLegatoSteps : kCloseSteps;
    for (int i = 0; i < n; ++i) {
        const int step = slurStep(i % steps);
        const int b = i / steps;
        const auto band = restBand(b, legato ? std::max(s.variant.legatoRest, 10) : s.variant.restWidth);
        const QByteArray dirName = step > 0 ? "Up" : "Dn";
        SetRow r;
        r.k = {step, b, band.first, band.second};
        r.trigger.step = step;
        if (trace) {
            r.name = "TraceStep" + dirName + num(std::abs(step));
        } else {
            r.name = (legato ? "Legato" : "Slur") + dirName + num(std::abs(step)) + "_r" + num(b);
            r.trigger.dur = 240;
            r.trigger.gap = 240 + std::max(band.second, 0);
        }
        g.rows.push_back(r);
    }
    g.skeleton = [trace](UnitWriter& w, const ScriptInfo&, const SetRow& r) {
        nextNote(w);
        const QByteArray st = w.call1("KeyStep", {"_thisEvnt", "_evnt1"});
        const QByteArray z = w.call1("IsZero", {w.val(minusConst(st, r.k[0]))});
        if (trace) {
            w.prob(z);
            const QByteArray rest = w.call1("RestAfter", {"_thisEvnt", "_evnt1"});
            const QByteArray gap = w.call1("NoteGap", {"_thisEvnt", "_evnt1"});
            const QByteArray room = w.call1("Below", {gap, grpTime()});
            const QByteArray half = w.call1("Percent", {gap, "50"});
            w.exp("CArticExpDebug_i2( 1{_thisEvnt}, \"Step\", " + st + ")", {}, true);
            w.exp("CArticExpDebug_i2( 1{_thisEvnt}, \"Rest\", " + rest + ")", {}, true);
            w.exp("CArticExpDebug_i2( 1{_thisEvnt}, \"Room\", " + room + ")", {}, true);
            w.exp("CArticExpDebug_i2( 1{_thisEvnt}, \"HalfGap\", " + half + ")", {}, true);
            return;
        }
        const QByteArray rest = w.call1("RestAfter", {"_thisEvnt", "_evnt1"});
        w.prob(w.call1("InBand", {rest, num(r.k[2]), num(r.k[3])}));
        w.exp("CArticExpArraySlurDur( 2{_thisEvnt, _evnt1}, 0, " + num(std::max(r.k[3], 0) / 2 + 10) + ")", z, true);
    };
    return g;
}

// Ghost notes ahead of accents by velocity band k0..k1.
SetGroup ghostGroup(const Script& s, int n)
{
    SetGroup g;
    g.title = "ghost notes ahead of accents by velocity";
    const Variant v = s.variant;
    const int width = std::max(1, (128 - v.accent) / std::max(n, 1));
    for (int i = 0; i < n; ++i) {
        const int lo = v.accent + i * width;
        SetRow r{"GhostAhead_v" + num(lo), {lo, i == n - 1 ? 127 : lo + width - 1}, {}};
        r.trigger.velo = lo;
        r.trigger.pre = 480;
        g.rows.push_back(r);
    }
    g.skeleton = [v](UnitWriter& w, const ScriptInfo&, const SetRow& r) {
        preNote(w);
        w.prob(w.call1("InBand", {"_thisEvnt.Velo", num(r.k[0]), num(r.k[1])}));
        // Room for the ghost: the previous note lies a grouping time or more before.
        const QByteArray gap = w.call1("NoteGap", {"_evnt1", "_thisEvnt"});
        const QByteArray room = w.call1("Below", {grpTime(), w.val(gap + " + 1")});
        const QByteArray velo = w.call1("Percent", {"_thisEvnt.Velo", num(v.ghostPct + r.k[0] % 7)});
        w.exp("CArticExpCreNote( 1{_thisEvnt}, 0, -" + num(v.ghostLead) + ", " + num(v.ghostLead / 2 + 5) +
                  ", _thisEvnt.Key, " + velo + ")",
              room);
    };
    return g;
}

SetGroup deadNoteGroup(int n)
{
    SetGroup g;
    g.title = "dead notes in rests by rest length";
    for (int i = 0; i < n; ++i) {
        const int lo = kDeadNoteRest + 10 * i, hi = lo + 9;
        SetRow r{"DeadNote_r" + num(hi), {lo, hi}, {}};
        r.trigger.dur = 240;
        r.trigger.gap = 240 + hi;
        g.rows.push_back(r);
    }
    g.skeleton = [](UnitWriter& w, const ScriptInfo&, const SetRow& r) {
        nextNote(w);
        const QByteArray rest = w.call1("RestAfter", {"_thisEvnt", "_evnt1"});
        w.prob(w.call1("InBand", {rest, num(r.k[0]), num(r.k[1])}));
        const QByteArray end = w.call1("NoteEnd", {"_thisEvnt"});
        const QByteArray half = w.call1("Half", {rest});
        const QByteArray at = w.val(end + " + " + half + " - _thisEvnt.Time");
        const QByteArray dur = w.call1("Twice", {w.val(half + " + 1")});
        const QByteArray mean = w.call1("Mean", {"_thisEvnt.Velo", "_evnt1.Velo"});
        const QByteArray velo = w.call1("Percent", {mean, num(20 + r.k[1] / 10)});
        const QByteArray key = w.call1("OctaveOff", {"_thisEvnt.Key"});
        w.exp("CArticExpCreNote( 1{_thisEvnt}, 0, " + at + ", " + dur + ", " + key + ", " + velo + ")");
    };
    return g;
}

SetGroup accentJumpGroup(const Script& s, int n)
{
    SetGroup g;
    g.title = "grace notes on velocity jumps";
    for (int i = 0; i < n; ++i) {
        SetRow r{"AccentJump_" + num(2 * i + 8), {2 * i + 8, 2 * i + 9}, {}};
        r.trigger.velo = 10 + 2 * i + 8;
        r.trigger.preVelo = 10;
        g.rows.push_back(r);
    }
    const Variant v = s.variant;
    g.skeleton = [v](UnitWriter& w, const ScriptInfo&, const SetRow& r) {
        preNote(w);
        const QByteArray jump = w.call1("VeloStep", {"_evnt1", "_thisEvnt"});
        w.prob(w.call1("InBand", {jump, num(r.k[0]), num(r.k[1])}));
        const QByteArray at = w.call1("Negate", {num(v.ghostLead + r.k[0])});
        const QByteArray velo = w.call1("Percent", {"_thisEvnt.Velo", num(v.ghostPct)});
        // Accents get their ghost from their own sets.
        const QByteArray soft = w.call1("Below", {"_thisEvnt.Velo", num(v.accent)});
        w.exp("CArticExpCreNote2( 1{_thisEvnt}, 0, " + at + ", " + num(v.ghostLead) + ", _thisEvnt.Key, " + velo +
                  ", 0)",
              soft);
    };
    return g;
}

SetGroup swellGroup(const Script& s, int n)
{
    SetGroup g;
    g.title = "controller-11 swells by length";
    for (int i = 0; i < n; ++i) {
        const int lo = 480 + 40 * i;
        SetRow r{"Swell_len" + num(lo), {lo, lo + 39}, {}};
        r.trigger.dur = lo;
        r.trigger.gap = lo + 240;
        g.rows.push_back(r);
    }
    const Variant v = s.variant;
    g.skeleton = [v](UnitWriter& w, const ScriptInfo&, const SetRow& r) {
        w.prob(w.call1("InBand", {"_thisEvnt.Dur", num(r.k[0]), num(r.k[1])}));
        const QByteArray mid = w.call1("Percent", {"_thisEvnt.Dur", num(40 + r.k[0] % 20)});
        const int depth = v.swellDepth + r.k[0] / 480;
        w.exp("CArticExpStresContCcNoteCreRel( 1{_thisEvnt}, 0, 11, 0, -" + num(depth) + ")");
        w.exp("CArticExpStresContCcNoteCreRel( 1{_thisEvnt}, 0, 11, " + mid + ", " + num(depth) + ")");
    };
    return g;
}

SetGroup phraseEntryGroup(int n)
{
    SetGroup g;
    g.title = "controller-11 entries after rests";
    for (int i = 0; i < n; ++i) {
        const int lo = 960 + 60 * i;
        SetRow r{"PhraseEntry_g" + num(lo), {lo, lo + 59}, {}};
        r.trigger.pre = lo;
        g.rows.push_back(r);
    }
    g.skeleton = [](UnitWriter& w, const ScriptInfo&, const SetRow& r) {
        preNote(w);
        const QByteArray gap = w.call1("NoteGap", {"_evnt1", "_thisEvnt"});
        w.prob(w.call1("InBand", {gap, num(r.k[0]), num(r.k[1])}));
        // Softer entries swell from deeper down.
        const QByteArray depth = w.val(w.call1("Below", {"_thisEvnt.Velo", "128"}) + " / 8 + " + num(r.k[0] / 240));
        w.exp("CArticExpStresContCcNoteCreAbs( 1{_thisEvnt}, 0, 11, 0, " + depth + ")");
        w.exp("CArticExpStresContCcNoteCreRel( 1{_thisEvnt}, 0, 11, " + num(r.k[0] / 8) + ", " +
              num(20 + r.k[0] / 120) + ")");
    };
    return g;
}

SetGroup deleteGroup(const std::vector<int>& keys)
{
    SetGroup g;
    g.title = "the voice's deleted notes";
    for (int key : keys) {
        SetRow r{"DeleteKey" + num(key), {key}, {}};
        r.trigger.key = key;
        g.rows.push_back(r);
    }
    g.skeleton = [](UnitWriter& w, const ScriptInfo&, const SetRow& r) {
        w.prob(w.call1("IsZero", {w.val(minusConst("_thisEvnt.Key", r.k[0]))}));
        w.exp("CArticExpDel( 1{_thisEvnt})");
    };
    return g;
}

SetGroup flamGroup(const Script& s, int n)
{
    SetGroup g;
    g.title = "flams on accented hits by key";
    // Snare keys first, then the others upwards.
    std::vector<int> keys = {38, 40};
    for (int key = 0; key < 128; ++key)
        if (key != 38 && key != 40) keys.push_back(key);
    const auto& del = s.info.deleted;
    keys.erase(std::remove_if(keys.begin(), keys.end(),
                              [&](int key) { return std::find(del.begin(), del.end(), key) != del.end(); }),
               keys.end());
    for (int i = 0; i < n; ++i) {
        const int key = keys[std::size_t(i)];
        const bool snare = key == 38 || key == 40;
        SetRow r{(snare ? "SnareFlam" : "Flam") + num(key), {key}, {}};
        r.trigger.key = key;
        r.trigger.velo = 127;
        g.rows.push_back(r);
    }
    const Variant v = s.variant;
    g.skeleton = [v](UnitWriter& w, const ScriptInfo&, const SetRow& r) {
        const int key = r.k[0];
        const bool snare = key == 38 || key == 40;
        const QByteArray z = w.call1("IsZero", {w.val(minusConst("_thisEvnt.Key", key))});
        w.prob(w.call1("InBand", {"_thisEvnt.Velo", num(snare ? v.accent : v.accent + 16), "127"}));
        w.exp("CArticExpCreNote( 1{_thisEvnt}, 0, -" + num(snare ? 24 : 12 + key % 8) + ", 20, " + num(key) + ", " +
                  num(snare ? 40 : 24 + key % 16) + ")",
              z);
    };
    return g;
}

// A family sweep: a group maker with its capacity for the script.
struct Sweep {
    std::function<SetGroup(int)> make;
    int capacity;
};

std::vector<Sweep> sweeps(const Script& s)
{
    const Variant& v = s.variant;
    auto slur = [&s](int n) { return slurGroup(s, n); };
    auto ghost = [&s](int n) { return ghostGroup(s, n); };
    switch (s.plan.family) {
    case RuleFamily::Plucked: return {{slur, kCloseSteps * kQuickBands}, {ghost, 128 - v.accent}};
    case RuleFamily::Bass:
        return {{slur, kCloseSteps * kQuickBands},
                {ghost, 128 - v.accent},
                {deadNoteGroup, 40},
                {[&s](int n) { return accentJumpGroup(s, n); }, 30}};
    case RuleFamily::Sustained:
        return {{slur, kLegatoSteps * 6}, {[&s](int n) { return swellGroup(s, n); }, 100}, {phraseEntryGroup, 60}};
    case RuleFamily::Kit: return {{[&s](int n) { return flamGroup(s, n); }, 128 - int(s.info.deleted.size())}};
    case RuleFamily::Debug:  // the trace script is the layer's own
    case RuleFamily::Empty: break;
    }
    return {};
}

// The family template of the script: its helpers and its groups, the sweeps sharing out the
// rows left after the fixed groups.
ScriptTemplate familyTemplate(const Script& s)
{
    const RuleFamily f = s.plan.family;
    if (f == RuleFamily::Debug) return ruleLayer::debugTemplate(s.info);
    ScriptTemplate fixed;
    if (f == RuleFamily::Plucked || f == RuleFamily::Bass) fixed.groups.push_back(pbRangeGroup());
    if (f == RuleFamily::Kit) fixed.groups.push_back(deleteGroup(s.info.deleted));
    // The analysis and commit layer around the family's rows.
    const ruleLayer::Tier tier = ruleLayer::tierFor(f, s.plan.setCount - fixed.rowCount());
    ScriptTemplate t = ruleLayer::head(tier);
    t.subs = arithmeticHelpers();
    t.include(std::move(fixed));
    ScriptTemplate tail = ruleLayer::tail(tier, s.info);
    const auto kinds = sweeps(s);
    std::vector<int> counts(kinds.size(), 0);
    int left = s.plan.setCount - t.rowCount() - tail.rowCount();
    for (bool grew = true; left > 0 && grew;) {
        grew = false;
        for (std::size_t k = 0; k < kinds.size() && left > 0; ++k)
            if (counts[k] < kinds[k].capacity) {
                ++counts[k];
                --left;
                grew = true;
            }
    }
    for (std::size_t k = 0; k < kinds.size(); ++k)
        if (counts[k] > 0) t.groups.push_back(kinds[k].make(counts[k]));
    t.include(std::move(tail));
    return t;
}

const VoiceTableEntry* firstRow(const std::vector<int>& rows)
{
    return rows.empty() ? nullptr : voiceTableEntry(rows.front());
}

Script makeScript(const char* name)
{
    Script s;
    const auto it = std::find_if(RuleFileNames.begin(), RuleFileNames.end(),
                                 [&](const char* n) { return std::strcmp(n, name) == 0; });
    if (it == RuleFileNames.end()) return s;
    const Units units = kUnits[std::size_t(it - RuleFileNames.begin())];
    s.plan.name = name;
    s.plan.subCount = units.subs;
    s.plan.setCount = units.sets;
    for (int row = 0; row < VoiceRowCount; ++row)
        if (voiceTableEntry(row)->ruleScript == name) s.plan.voiceRows.push_back(row);
    ScriptInfo& info = s.info;
    if (std::strcmp(name, "Debug") == 0) {
        s.plan.family = RuleFamily::Debug;
        info.familyCode = kDebugFamilyCode;
    } else if (const VoiceTableEntry* row = firstRow(s.plan.voiceRows); row && units.sets > 0) {
        s.plan.family = familyOfType(row->voiceType);
        s.variant = variantOf(row->displayName);
        info.displayName = row->displayName;
        info.voiceType = row->voiceType;
        info.familyCode = row->voiceType;
        if (s.plan.family == RuleFamily::Kit)
            for (int key = 0; key < 128; ++key)
                if (row->noteTable.contains(VoiceNoteTable::DeletedNotes, key)) info.deleted.push_back(key);
    }
    info.name = s.plan.name;
    info.family = s.plan.family;
    info.variant = s.variant.label;
    info.voiceRows = s.plan.voiceRows;
    info.subCount = units.subs;
    info.setCount = units.sets;
    return s;
}

// Writes the script; fills the plan's sets.
QByteArray writeScript(Script& s)
{
    if (s.plan.name.isEmpty()) return {};
    if (s.plan.family == RuleFamily::Empty) return QByteArray(kEmptyLine) + "\n";
    ScriptTemplate t = familyTemplate(s);
    t.subs.setHeld(s.plan.subCount);

    QList<QByteArray> head, body;
    head.append("; Built-in rule script \"" + s.plan.name + "\": " + familyName(s.plan.family) + " template, " +
                s.variant.label + " variant");
    if (s.plan.voiceRows.empty()) head.append("; Voices: none (traces every note's members)");
    for (int row : s.plan.voiceRows)
        head.append("; Voice row " + num(row) + ": " + voiceTableEntry(row)->displayName);
    const Variant& v = s.variant;
    head.append("; Parameters: accent velocity " + num(v.accent) + ", ghost velocity " + num(v.ghostPct) +
                " %, ghost lead " + num(v.ghostLead) + " ticks, slur rest band " + num(v.restWidth) +
                ", legato rest " + num(v.legatoRest) + ", swell depth " + num(v.swellDepth));
    if (!s.info.deleted.empty()) {
        QByteArray keys;
        for (int key : s.info.deleted) {
            keys += " " + num(key);
            if (keys.size() > 80) {
                head.append("; Deleted notes:" + keys);
                keys.clear();
            }
        }
        if (!keys.isEmpty()) head.append("; Deleted notes:" + keys);
    }
    head.append("; Units: 1 init, " + num(s.plan.subCount) + " subroutines, " + num(s.plan.setCount) + " rule sets");
    for (const SetGroup& g : t.groups)
        head.append("; " + num(int(g.rows.size())) + " x " + g.title);
    head.append("");
    head.append("");

    // Each set runs over the whole part before the next; parts that already bend lose the
    // pitch-bend sets, clean parts keep them all.
    QList<QByteArray> init = {"#init:", "#procNest:1", ";##PbProc:0", ";##TgMode:2",
                                    ";##InstNum:" + num(s.info.familyCode)};

    int no = kGrpTimeSet;
    for (const SetGroup& g : t.groups) {
        for (const SetRow& r : g.rows) {
            RuleSetPlan plan;
            plan.no = no;
            plan.name = r.name;
            plan.emits = g.emits;
            plan.trigger = r.trigger;
            plan.reserve = r.reserve;
            s.plan.sets.push_back(plan);
            body.append("#set:" + num(no++));
            body.append("#name:" + r.name);
            body.append("#dir:" + num(g.dir));
            UnitWriter w(body, t.subs);
            g.skeleton(w, s.info, r);
            body.append("");
            body.append("");
        }
    }

    QList<QByteArray> subs;
    for (int i = 0; i < s.plan.subCount && i < t.subs.count(); ++i) {
        writeSubroutineUnit(subs, t.subs, i);
        subs.append("");
        subs.append("");
    }

    QByteArray text;
    for (const QList<QByteArray>* part : {&head, &init})
        for (const QByteArray& line : *part) text += line + "\n";
    text += "\n\n";
    for (const QList<QByteArray>* part : {&subs, &body})
        for (const QByteArray& line : *part) text += line + "\n";
    return text;
}

} // namespace

RuleScriptPlan ruleScriptPlan(const char* name)
{
    Script s = makeScript(name);
    writeScript(s);
    return s.plan;
}

QByteArray ruleScriptText(const char* name)
{
    Script s = makeScript(name);
    return writeScript(s);
}
