#include "rules/RuleScriptWriter.h"

#include "rules/RuleFileList.h"
#include "song/VoiceTables.h"

#include <algorithm>
#include <array>
#include <cstring>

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

// The helper subroutines, numbered from 1 in this order; a script with n subroutines holds the
// first n and writes the others' arithmetic in place.
enum Helper {
    IsZero,     // (v) 1 - v*v: above 0 only for v == 0
    InBand,     // (v, lo, hi) above 0 only for lo <= v <= hi
    KeyStep,    // (e1, e2) e2.Key - e1.Key
    Percent,    // (v, p) v * p / 100
    RestAfter,  // (e1, e2) rest between the end of e1 and the start of e2
    NoteGap,    // (e1, e2) onset distance
    Below,      // (v, limit) limit - v
    NoteEnd,    // (e) e.Time + e.Dur
    VeloStep,   // (e1, e2) e2.Velo - e1.Velo
    Mean,       // (a, b) (a + b) / 2
    Negate,     // (a) 0 - a
    Half,       // (a) a / 2
    Twice,      // (a) a * 2
    OctaveOff,  // (a) a - 12
    HelperCount
};

struct HelperDef {
    const char* name;
    std::vector<const char*> in;   // parameter variables
    const char* body;              // the result's arithmetic over the parameters
};

const std::array<HelperDef, HelperCount>& helperDefs()
{
    static const std::array<HelperDef, HelperCount> defs = {{
        {"IsZero", {"_val1"}, "0 - _val1 * _val1 + 1"},
        {"InBand", {"_val1", "_val2", "_val3"}, "(_val1 - _val2 + 1) * (_val3 + 1 - _val1)"},
        {"KeyStep", {"_evnt1", "_evnt2"}, "_evnt2.Key - _evnt1.Key"},
        {"Percent", {"_val1", "_val2"}, "_val1 * _val2 / 100"},
        {"RestAfter", {"_evnt1", "_evnt2"}, "_evnt2.Time - _evnt1.Time - _evnt1.Dur"},
        {"NoteGap", {"_evnt1", "_evnt2"}, "_evnt2.Time - _evnt1.Time"},
        {"Below", {"_val1", "_val2"}, "_val2 - _val1"},
        {"NoteEnd", {"_evnt1"}, "_evnt1.Time + _evnt1.Dur"},
        {"VeloStep", {"_evnt1", "_evnt2"}, "_evnt2.Velo - _evnt1.Velo"},
        {"Mean", {"_val1", "_val2"}, "(_val1 + _val2) / 2"},
        {"Negate", {"_val1"}, "0 - _val1"},
        {"Half", {"_val1"}, "_val1 / 2"},
        {"Twice", {"_val1"}, "_val1 * 2"},
        {"OctaveOff", {"_val1"}, "_val1 - 12"},
    }};
    return defs;
}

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

// The set kinds of the templates.
enum class Kind { GrpTime, PbRange, Slur, Ghost, DeadNote, AccentJump, Swell, PhraseEntry, Delete, Flam, Trace };

struct SetSpec {
    Kind kind;
    int a = 0, b = 0, c = 0;  // the kind's parameters
};

constexpr int kGrpSet = 1;  // number of the grouping-time set
constexpr int kCenterKey = 60;

// Writes one rule set, calling a helper subroutine where the script has it.
class SetWriter {
public:
    SetWriter(int subCount, QList<QByteArray>& out) : m_subs(subCount), m_out(out) {}

    void line(const QByteArray& text) { m_out.append(text); }
    // A new value variable holding arithmetic.
    QByteArray val(const QByteArray& arithmetic)
    {
        const QByteArray v = "_val" + num(++m_vals);
        line("#val" + num(m_vals) + ":" + arithmetic);
        return v;
    }
    // A new value variable holding the helper's result for args.
    QByteArray call(Helper h, const std::vector<QByteArray>& args)
    {
        if (h < m_subs) {
            const QByteArray v = "_val" + num(++m_vals);
            QByteArray text = "#sub" + num(h + 1) + "( ";
            for (const QByteArray& a : args) text += a + ", ";
            line(text + "&" + v + ")");
            return v;
        }
        QByteArray body = helperDefs()[h].body;
        const auto& in = helperDefs()[h].in;
        for (std::size_t i = 0; i < in.size(); ++i) body.replace(in[i], "@" + num(int(i)) + "@");
        for (std::size_t i = 0; i < in.size(); ++i)
            body.replace("@" + num(int(i)) + "@", args[i].contains(' ') ? "(" + args[i] + ")" : args[i]);
        return val(body);
    }
    void reset() { m_vals = 0; }

private:
    int m_subs;
    QList<QByteArray>& m_out;
    int m_vals = 0;
};

// Offsets of the slur steps: 1, -1, 2, -2, ... 12, -12.
// x - k written without a doubled sign.
QByteArray minus(const QByteArray& x, int k) { return k >= 0 ? x + " - " + num(k) : x + " + " + num(-k); }

int slurStep(int i) { return (i / 2 + 1) * (i % 2 ? -1 : 1); }

// Plucked and bass slurs join close steps only; sustained voices slur up to an octave.
constexpr int kCloseSteps = 10;
constexpr int kLegatoSteps = 24;
// Quick slurs bridge rests up to 12 bands; dead notes sit in longer rests.
constexpr int kQuickBands = 12;
constexpr int kDeadNoteRest = 121;

// Rest band b of a slur: b 0 holds touching and overlapping notes.
std::pair<int, int> restBand(int b, int width)
{
    if (b == 0) return {-960, 0};
    return {width * (b - 1) + 1, width * b};
}

struct Script {
    RuleScriptPlan plan;
    Variant variant = variantOf({});
    std::vector<int> deleted;  // kits: the voice's deleted notes
};

// The kinds a family sweeps, each with its capacity for this script.
std::vector<std::pair<Kind, int>> sweeps(const Script& s)
{
    const Variant& v = s.variant;
    switch (s.plan.family) {
    case RuleFamily::Plucked:
        return {{Kind::Slur, kCloseSteps * kQuickBands}, {Kind::Ghost, 128 - v.accent}};
    case RuleFamily::Bass:
        return {{Kind::Slur, kCloseSteps * kQuickBands},
                {Kind::Ghost, 128 - v.accent},
                {Kind::DeadNote, 40},
                {Kind::AccentJump, 30}};
    case RuleFamily::Sustained:
        return {{Kind::Slur, kLegatoSteps * 6}, {Kind::Swell, 100}, {Kind::PhraseEntry, 60}};
    case RuleFamily::Kit:
        return {{Kind::Flam, 128 - int(s.deleted.size())}};
    case RuleFamily::Debug:
        return {{Kind::Slur, kLegatoSteps}, {Kind::Trace, 4 * 32}};
    case RuleFamily::Empty: break;
    }
    return {};
}

std::vector<SetSpec> setSpecs(const Script& s)
{
    std::vector<SetSpec> specs = {{Kind::GrpTime}};
    const RuleFamily f = s.plan.family;
    if (f == RuleFamily::Plucked || f == RuleFamily::Bass) specs.push_back({Kind::PbRange});
    if (f == RuleFamily::Kit)
        for (int key : s.deleted) specs.push_back({Kind::Delete, key});
    const auto kinds = sweeps(s);
    std::vector<int> counts(kinds.size(), 0);
    int left = s.plan.setCount - int(specs.size());
    for (bool grew = true; left > 0 && grew;) {
        grew = false;
        for (std::size_t k = 0; k < kinds.size() && left > 0; ++k)
            if (counts[k] < kinds[k].second) {
                ++counts[k];
                --left;
                grew = true;
            }
    }
    const Variant& v = s.variant;
    for (std::size_t k = 0; k < kinds.size(); ++k) {
        const int n = counts[k];
        for (int i = 0; i < n; ++i) {
            switch (kinds[k].first) {
            case Kind::Slur: {
                const int steps = s.plan.family == RuleFamily::Plucked || s.plan.family == RuleFamily::Bass
                                      ? kCloseSteps
                                      : kLegatoSteps;
                specs.push_back({Kind::Slur, slurStep(i % steps), i / steps});
                break;
            }
            case Kind::Ghost: {
                const int width = std::max(1, (128 - v.accent) / n);
                const int lo = v.accent + i * width;
                specs.push_back({Kind::Ghost, lo, i == n - 1 ? 127 : lo + width - 1});
                break;
            }
            case Kind::DeadNote:
                specs.push_back({Kind::DeadNote, kDeadNoteRest + 10 * i, kDeadNoteRest + 10 * i + 9});
                break;
            case Kind::AccentJump: specs.push_back({Kind::AccentJump, 2 * i + 8, 2 * i + 9}); break;
            case Kind::Swell: specs.push_back({Kind::Swell, 480 + 40 * i, 480 + 40 * i + 39}); break;
            case Kind::PhraseEntry: specs.push_back({Kind::PhraseEntry, 960 + 60 * i, 960 + 60 * i + 59}); break;
            case Kind::Flam: {
                // Snare keys first, then the others upwards.
                std::vector<int> keys = {38, 40};
                for (int key = 0; key < 128; ++key)
                    if (key != 38 && key != 40) keys.push_back(key);
                keys.erase(std::remove_if(keys.begin(), keys.end(),
                                          [&](int key) {
                                              return std::find(s.deleted.begin(), s.deleted.end(), key) !=
                                                     s.deleted.end();
                                          }),
                           keys.end());
                specs.push_back({Kind::Flam, keys[std::size_t(i)]});
                break;
            }
            case Kind::Trace: specs.push_back({Kind::Trace, i % 4, (i / 4) * 4, (i / 4) * 4 + 3}); break;
            default: break;
            }
        }
    }
    return specs;
}

const char* kMembers[] = {"Time", "Dur", "Key", "Velo"};

// Writes one set; returns its plan entry.
RuleSetPlan writeSet(const Script& s, const SetSpec& spec, int no, SetWriter& w)
{
    const Variant& v = s.variant;
    const QByteArray grp = "_thisEvnt.Prob" + num(kGrpSet);
    RuleSetPlan plan;
    plan.no = no;
    plan.emits = true;
    RuleSetTrigger& t = plan.trigger;
    w.reset();
    auto head = [&](const QByteArray& name, int dir) {
        plan.name = name;
        w.line("#set:" + num(no));
        w.line("#name:" + name);
        w.line("#dir:" + num(dir));
    };
    auto next = [&]() {
        w.line("#evnt1:_thisEvnt.Next");
        w.line("#func1:CArticSrchBreak( _evnt1.Key)   ; last note of the block: stop");
    };
    auto pre = [&]() {
        w.line("#evnt1:_thisEvnt.Pre");
        w.line("#func1:CArticSrchBreak( _evnt1.Key)   ; first note of the block: stop");
    };
    switch (spec.kind) {
    case Kind::GrpTime:
        head("GetGrpTime", 0);
        w.line("#prob:480   ; replaced by the grouping time when loaded");
        plan.emits = false;
        break;
    case Kind::PbRange:
        head("PbRangeAhead", 2);
        w.line("#evnt1:_thisEvnt.Pre");
        w.line("#val1:0 - _evnt1.Key + 1   ; above 0 for the first note of a block only");
        w.line("#prob:_val1");
        w.line("#exp1:CArticExpInitPbRange3( 1{_thisEvnt}, 0, " + num(s.plan.family == RuleFamily::Bass ? 12 : 2) + ")");
        break;
    case Kind::Slur: {
        const int step = spec.a;
        const bool legato = s.plan.family == RuleFamily::Sustained;
        const auto band = restBand(spec.b, legato ? std::max(v.legatoRest, 10) : v.restWidth);
        const QByteArray dirName = step > 0 ? "Up" : "Dn";
        if (s.plan.family == RuleFamily::Debug) {
            head("TraceStep" + dirName + num(std::abs(step)), 0);
            next();
            const QByteArray st = w.call(KeyStep, {"_thisEvnt", "_evnt1"});
            const QByteArray z = w.call(IsZero, {w.val(minus(st, step))});
            w.line("#prob:" + z);
            const QByteArray rest = w.call(RestAfter, {"_thisEvnt", "_evnt1"});
            const QByteArray gap = w.call(NoteGap, {"_thisEvnt", "_evnt1"});
            const QByteArray room = w.call(Below, {gap, grp});
            const QByteArray half = w.call(Percent, {gap, "50"});
            w.line("#exp1:nSrch:CArticExpDebug_i2( 1{_thisEvnt}, \"Step\", " + st + ")");
            w.line("#exp2:nSrch:CArticExpDebug_i2( 1{_thisEvnt}, \"Rest\", " + rest + ")");
            w.line("#exp3:nSrch:CArticExpDebug_i2( 1{_thisEvnt}, \"Room\", " + room + ")");
            w.line("#exp4:nSrch:CArticExpDebug_i2( 1{_thisEvnt}, \"HalfGap\", " + half + ")");
            t.step = step;
            break;
        }
        head((legato ? "Legato" : "Slur") + dirName + num(std::abs(step)) + "_r" + num(spec.b), 2);
        next();
        const QByteArray st = w.call(KeyStep, {"_thisEvnt", "_evnt1"});
        const QByteArray z = w.call(IsZero, {w.val(minus(st, step))});
        const QByteArray rest = w.call(RestAfter, {"_thisEvnt", "_evnt1"});
        w.line("#prob:" + w.call(InBand, {rest, num(band.first), num(band.second)}));
        w.line("#exp1:" + z + ":nSrch:CArticExpArraySlurDur( 2{_thisEvnt, _evnt1}, 0, " +
               num(std::max(band.second, 0) / 2 + 10) + ")");
        t.step = step;
        t.dur = 240;
        t.gap = 240 + std::max(band.second, 0);
        break;
    }
    case Kind::Ghost: {
        head("GhostAhead_v" + num(spec.a), 0);
        pre();
        w.line("#prob:" + w.call(InBand, {"_thisEvnt.Velo", num(spec.a), num(spec.b)}));
        // Room for the ghost: the previous note lies a grouping time or more before.
        const QByteArray gap = w.call(NoteGap, {"_evnt1", "_thisEvnt"});
        const QByteArray room = w.call(Below, {grp, w.val(gap + " + 1")});
        const QByteArray velo = w.call(Percent, {"_thisEvnt.Velo", num(v.ghostPct + spec.a % 7)});
        w.line("#exp1:" + room + ":CArticExpCreNote( 1{_thisEvnt}, 0, -" + num(v.ghostLead) + ", " +
               num(v.ghostLead / 2 + 5) + ", _thisEvnt.Key, " + velo + ")");
        t.velo = spec.a;
        t.pre = 480;
        break;
    }
    case Kind::DeadNote: {
        head("DeadNote_r" + num(spec.b), 0);
        next();
        const QByteArray rest = w.call(RestAfter, {"_thisEvnt", "_evnt1"});
        w.line("#prob:" + w.call(InBand, {rest, num(spec.a), num(spec.b)}));
        const QByteArray end = w.call(NoteEnd, {"_thisEvnt"});
        const QByteArray half = w.call(Half, {rest});
        const QByteArray at = w.val(end + " + " + half + " - _thisEvnt.Time");
        const QByteArray dur = w.call(Twice, {w.val(half + " + 1")});
        const QByteArray mean = w.call(Mean, {"_thisEvnt.Velo", "_evnt1.Velo"});
        const QByteArray velo = w.call(Percent, {mean, num(20 + spec.b / 10)});
        const QByteArray key = w.call(OctaveOff, {"_thisEvnt.Key"});
        w.line("#exp1:CArticExpCreNote( 1{_thisEvnt}, 0, " + at + ", " + dur + ", " + key + ", " + velo + ")");
        t.dur = 240;
        t.gap = 240 + spec.b;
        break;
    }
    case Kind::AccentJump: {
        head("AccentJump_" + num(spec.a), 0);
        pre();
        const QByteArray jump = w.call(VeloStep, {"_evnt1", "_thisEvnt"});
        w.line("#prob:" + w.call(InBand, {jump, num(spec.a), num(spec.b)}));
        const QByteArray at = w.call(Negate, {num(v.ghostLead + spec.a)});
        const QByteArray velo = w.call(Percent, {"_thisEvnt.Velo", num(v.ghostPct)});
        // Accents get their ghost from their own sets.
        const QByteArray soft = w.call(Below, {"_thisEvnt.Velo", num(v.accent)});
        w.line("#exp1:" + soft + ":CArticExpCreNote2( 1{_thisEvnt}, 0, " + at + ", " + num(v.ghostLead) +
               ", _thisEvnt.Key, " + velo + ", 0)");
        t.velo = 10 + spec.a;
        t.preVelo = 10;
        break;
    }
    case Kind::Swell: {
        head("Swell_len" + num(spec.a), 0);
        w.line("#prob:" + w.call(InBand, {"_thisEvnt.Dur", num(spec.a), num(spec.b)}));
        const QByteArray mid = w.call(Percent, {"_thisEvnt.Dur", num(40 + spec.a % 20)});
        const int depth = v.swellDepth + spec.a / 480;
        w.line("#exp1:CArticExpStresContCcNoteCreRel( 1{_thisEvnt}, 0, 11, 0, -" + num(depth) + ")");
        w.line("#exp2:CArticExpStresContCcNoteCreRel( 1{_thisEvnt}, 0, 11, " + mid + ", " + num(depth) + ")");
        t.dur = spec.a;
        t.gap = spec.a + 240;
        break;
    }
    case Kind::PhraseEntry: {
        head("PhraseEntry_g" + num(spec.a), 0);
        pre();
        const QByteArray gap = w.call(NoteGap, {"_evnt1", "_thisEvnt"});
        w.line("#prob:" + w.call(InBand, {gap, num(spec.a), num(spec.b)}));
        // Softer entries swell from deeper down.
        const QByteArray depth = w.val(w.call(Below, {"_thisEvnt.Velo", "128"}) + " / 8 + " + num(spec.a / 240));
        w.line("#exp1:CArticExpStresContCcNoteCreAbs( 1{_thisEvnt}, 0, 11, 0, " + depth + ")");
        w.line("#exp2:CArticExpStresContCcNoteCreRel( 1{_thisEvnt}, 0, 11, " + num(spec.a / 8) + ", " + num(20 + spec.a / 120) + ")");
        t.pre = spec.a;
        break;
    }
    case Kind::Delete: {
        head("DeleteKey" + num(spec.a), 0);
        w.line("#prob:" + w.call(IsZero, {w.val(minus("_thisEvnt.Key", spec.a))}));
        w.line("#exp1:CArticExpDel( 1{_thisEvnt})");
        t.key = spec.a;
        break;
    }
    case Kind::Flam: {
        const bool snare = spec.a == 38 || spec.a == 40;
        head((snare ? "SnareFlam" : "Flam") + num(spec.a), 0);
        const QByteArray z = w.call(IsZero, {w.val(minus("_thisEvnt.Key", spec.a))});
        w.line("#prob:" + w.call(InBand, {"_thisEvnt.Velo", num(snare ? v.accent : v.accent + 16), "127"}));
        w.line("#exp1:" + z + ":CArticExpCreNote( 1{_thisEvnt}, 0, -" + num(snare ? 24 : 12 + spec.a % 8) + ", 20, " +
               num(spec.a) + ", " + num(snare ? 40 : 24 + spec.a % 16) + ")");
        t.key = spec.a;
        t.velo = 127;
        break;
    }
    case Kind::Trace: {
        const char* member = kMembers[spec.a];
        head(QByteArray("Trace") + member + "_k" + num(spec.b), 0);
        w.line("#prob:" + w.call(InBand, {"_thisEvnt.Key", num(spec.b), num(spec.c)}));
        w.line(QByteArray("#exp1:nSrch:CArticExpDebug_i2( 1{_thisEvnt}, \"") + member + "\", _thisEvnt." + member + ")");
        t.key = spec.b;
        break;
    }
    default: break;
    }
    return plan;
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
    if (std::strcmp(name, "Debug") == 0) {
        s.plan.family = RuleFamily::Debug;
    } else if (const VoiceTableEntry* row = firstRow(s.plan.voiceRows); row && units.sets > 0) {
        s.plan.family = familyOfType(row->voiceType);
        s.variant = variantOf(row->displayName);
        if (s.plan.family == RuleFamily::Kit)
            for (int key = 0; key < 128; ++key)
                if (row->noteTable.contains(VoiceNoteTable::DeletedNotes, key)) s.deleted.push_back(key);
    }
    return s;
}

// Writes the script; fills the plan's sets.
QByteArray writeScript(Script& s)
{
    if (s.plan.name.isEmpty()) return {};
    if (s.plan.family == RuleFamily::Empty) return QByteArray(kEmptyLine) + "\n";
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
    if (!s.deleted.empty()) {
        QByteArray keys;
        for (int key : s.deleted) {
            keys += " " + num(key);
            if (keys.size() > 80) {
                head.append("; Deleted notes:" + keys);
                keys.clear();
            }
        }
        if (!keys.isEmpty()) head.append("; Deleted notes:" + keys);
    }
    head.append("; Units: 1 init, " + num(s.plan.subCount) + " subroutines, " + num(s.plan.setCount) + " rule sets");
    head.append("");
    head.append("");

    QList<QByteArray> init = {"#init:", ";##PbProc:1", ";##TgMode:2", ";##InstNum:0", "#procNest:1"};

    SetWriter w(s.plan.subCount, body);
    int no = kGrpSet;
    for (const SetSpec& spec : setSpecs(s)) {
        s.plan.sets.push_back(writeSet(s, spec, no++, w));
        body.append("");
        body.append("");
    }

    QList<QByteArray> subs;
    for (int h = 0; h < s.plan.subCount; ++h) {
        const HelperDef& d = helperDefs()[std::size_t(h)];
        subs.append("#sub:" + num(h + 1));
        subs.append(QByteArray("#name:") + d.name);
        for (std::size_t i = 0; i < d.in.size(); ++i) subs.append("#in" + num(int(i) + 1) + ":" + d.in[i]);
        subs.append(QByteArray("#val9:") + d.body);
        subs.append("#out1:_val9");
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
