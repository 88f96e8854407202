#include "rules/RuleFamilies.h"
#include "rules/RuleTemplateStepCalls.h"
#include "rules/RuleTemplateSteps.h"

#include <algorithm>
#include <initializer_list>

// Drum kits. The rows of a kit script, in unit order: the voice's deleted notes (two of them
// remapped to their GM equivalents), hi-hat context and accents, snare flams, drags, rolls and
// ghosts, kick accents, toms, cymbals, velocity and timing humanising, one humanising row per
// remaining percussion key up to the budget; brush kits add swing alignment. Every row plans
// (slots 0, 1, 3; claims 21, 19, 20) for the commits, or creates notes beside the kept ones; a
// kick or snare on the bar line or a beat is never moved.

namespace {

// The sets the kit layer adds around the family rows: grouping time, chord registry, context and
// the three commits.
constexpr int kKitLayerSets = 6;
// Budget rows of the rock kits kept for the hi-hat openness rows of the voice layer.
constexpr std::size_t kOpennessRows = 2;

enum Act {
    VeloAdd,      // a: velocity change
    Humanise,     // a: range of the draw; b: extra on beats (backbeats)
    HatAccent,    // a: velocity change; marks the hat's excitement class (slot 9 bits 0-2)
    TimeHumanise, // a: range in ticks; only inside a run of the key
    KeyHumanise,  // a: velocity range; b: 1 also draws the time inside off-beat runs (shakers)
    Ghost,        // velocity down to at most 32, gate 30
    Ring,         // gate at least a beat (crashes ring)
    PairFlam,     // the earlier note of a written pair within ms(30): x0.55, gate 30
    Roll,         // crescendo -a -> 0 over a run of at least six hits, onsets up to G/4
    Swing,        // off-beat eighths at 0.55-0.73 of the beat to the one ratio P
};


struct KitRow : RowHead {
    int lo, hi;   // keys
    int mask;     // beat classes
    int vlo, vhi; // velocities
    Act act;
    int a = 0, b = 0;
};

bool contains(const std::vector<int>& keys, int key) { return std::find(keys.begin(), keys.end(), key) != keys.end(); }

QByteArray rowName(const char* base, int key) { return QByteArray(base) + num(key); }

// ---- Deleted notes ----------------------------------------------------------------------------

// The GM equivalent a deleted key is remapped to: XG's snare roll becomes a roll on the snare,
// the slap a clap; 0 for a plain delete.
int remapOf(int key) { return key == 25 ? 38 : key == 28 ? 39 : 0; }

// One set per key of the voice's deleted-note set. A remapped key's source is deleted and its
// equivalent added: the roll from the tremolo phrase file where the library holds it, fitted to
// the note's length in 32nds (its key shifted first, so the pattern plays the snare; without the
// file the shifted note stays as one hit), the slap as a new clap at its place.
struct DeleteRow : RowHead {
    int key;
    int remapTo;  // 0: a plain delete
};

SetGroup deleteGroup(const std::vector<int>& keys)
{
    std::vector<DeleteRow> rows;
    for (int key : keys) {
        DeleteRow r{{"DeleteKey" + num(key)}, key, remapOf(key)};
        r.trigger.key = key;
        rows.push_back(r);
    }
    return group<DeleteRow>("the voice's deleted notes (25 and 28 remapped)", rows, [](UnitWriter& w, const ScriptInfo&, const DeleteRow& r) {
        requireKeys(w, r.key, r.key);
        const int to = r.remapTo;
        if (to == 0) {
            w.prob("1");
            expc::Del(w, notes({"_thisEvnt"}));
            return;
        }
        if (r.key == 25) {
            const QByteArray file = w.str("trm16.mid");
            const QByteArray size = srch::GetSmfSize(w, file);
            const QByteArray have = more(w, size, "0");
            const QByteArray hits = w.outVal();
            const QByteArray value = w.val("_thisEvnt.Dur / 60");
            srch::Lim(w, value, 2, 32, outVar(hits));
            const QByteArray count = srch::Int(w, hits);
            w.prob("1");
            expc::KeySft(w, notes({"_thisEvnt"}), to - r.key);
            expc::FileSmfNoteTrml1(w, stepcall::ExpLine{have}, notes({"_thisEvnt"}), file, "_thisEvnt.Dur", count, 0, 0);
            return;
        }
        w.prob("1");
        expc::CreNote(w, notes({"_thisEvnt"}), 0, 0, "_thisEvnt.Dur", to, "_thisEvnt.Velo");
        expc::Del(w, notes({"_thisEvnt"}));
    });
}

// ---- Plan rows ----------------------------------------------------------------------------------

// A plan row with the note it reacts to.
KitRow planRow(KitRow k)
{
    k.trigger.key = k.lo;
    k.trigger.velo = std::clamp(90, k.vlo, k.vhi);
    static const int kBeatOf[16] = {-1, 0, 1, 0, 2, 0, 1, 0, 3, 0, 1, 0, 2, 0, 1, -1};
    k.trigger.beat = kBeatOf[k.mask];
    return k;
}

void planSkeleton(UnitWriter& w, const ScriptInfo&, const KitRow& r)
{
    const int lo = r.lo, hi = r.hi, mask = r.mask, vlo = r.vlo, vhi = r.vhi;
    const Act act = r.act;
    const int a = r.a, b = r.b;
    requireKeys(w, lo, hi);
    if (vlo > 0 || vhi < 127) requireVelo(w, vlo, vhi);
    QByteArray beat;
    if (act == HatAccent) beat = w.call1("HatContext", {});
    const bool needBeat = mask != kAny || (act == Humanise && b != 0) || (act == KeyHumanise && b != 0);
    if (needBeat) beat = requireBeat(w, mask, beat);
    switch (act) {
    case VeloAdd:
    case HatAccent: {
        const QByteArray planVelo = w.call1("PlanVelo", {});
        putVelo(w, minusConst(planVelo, -a));
        break;
    }
    case Humanise: {
        if (lo != hi) {
            // A row over many keys leaves the crashes alone.
            QByteArray crash;
            for (int key : {49, 52, 55, 57}) {
                const QByteArray is = srch::KeyCmp(w, "_thisEvnt", key);
                crash += (crash.isEmpty() ? "" : " + ") + is;
            }
            const QByteArray value = w.val(crash);
            const QByteArray isEqual = equals(w, value, 0);
            w.breakIfZero(isEqual);
        }
        const QByteArray range = drawRange(w, a);
        const QByteArray h = w.call1("Humanise", {range});
        const QByteArray planVelo2 = w.call1("PlanVelo", {});
        QByteArray sum = planVelo2 + " + " + h;
        // The backbeat lifts where it is played out, not under soft brush taps.
        if (b != 0) {
            const QByteArray isMore = more(w, "_thisEvnt.Velo", "63");
            const QByteArray isEqual2 = equals(w, beat, 1);
            sum += " + (" + isEqual2 + " * " + isMore + " * " + num(b) + ")";
        }
        putVelo(w, sum);
        break;
    }
    case KeyHumanise: {
        const QByteArray range2 = drawRange(w, a);
        const QByteArray h = w.call1("Humanise", {range2});
        const QByteArray planVelo3 = w.call1("PlanVelo", {});
        putVelo(w, planVelo3 + " + " + h);
        if (b == 0) break;
        // Shakers: off the beats and inside a run of the key, the time is drawn too.
        const QByteArray isNear = near(w, "-" + num(kBeatTicks), num(kBeatTicks), "_thisEvnt.Key");
        const QByteArray isMore2 = more(w, beat, "1");
        const QByteArray moves = w.val(isMore2 + " * " + isNear);
        const QByteArray t = w.call1("PlanTime", {});
        const QByteArray humanise = w.call1("Humanise", {"3"});
        const QByteArray value2 = w.val(t + " + (" + moves + " * " + humanise + ")");
        w.call("PutTime", {value2});
        break;
    }
    case TimeHumanise: {
        const QByteArray isNear2 = near(w, "-" + num(kBeatTicks), num(kBeatTicks), "_thisEvnt.Key");
        w.breakIfZero(isNear2);
        const QByteArray t = w.call1("PlanTime", {});
        const QByteArray humanise2 = w.call1("Humanise", {num(a)});
        const QByteArray value3 = w.val(t + " + " + humanise2);
        w.call("PutTime", {value3});
        break;
    }
    case Ghost: {
        const QByteArray v = w.call1("PlanVelo", {});
        const QByteArray soft = w.outVal(), whole = w.outVal();
        const QByteArray value4 = w.val(v + " * 0.7");
        srch::Lim(w, value4, 1, 32, outVar(soft));
        srch::Int(w, soft, outVar(whole));
        w.call("PutVelo", {whole});
        w.call("PutGate", {"30"});
        break;
    }
    case Ring: {
        const QByteArray gate = w.call1("PlanGate", {});
        const QByteArray longer = w.outVal();
        const QByteArray isMore3 = more(w, gate, num(kBeatTicks));
        srch::SelSw(w, isMore3, kBeatTicks, gate, outVar(longer));
        w.call("PutGate", {longer});
        break;
    }
    case PairFlam: {
        const QByteArray lead = w.call1("MsToTicks", {"30"});
        const QByteArray isNear3 = near(w, "1", lead, "_thisEvnt.Key");
        w.breakIfZero(isNear3);
        const QByteArray v = w.call1("PlanVelo", {});
        const QByteArray grace = w.outVal();
        const QByteArray value5 = w.val(v + " * 0.55");
        srch::Int(w, value5, outVar(grace));
        w.call("PutVelo", {grace});
        w.call("PutGate", {"30"});
        break;
    }
    case Roll: {
        const QByteArray g = safeGrp(w);
        const QByteArray q = w.outVal();
        const QByteArray value6 = w.val(g + " / 4");
        srch::Lim(w, value6, 1, 99999, outVar(q));
        // The cheap test first: a hit of the key within G/4 on either side.
        const QByteArray value7 = w.val("0 - " + q);
        const QByteArray isNear4 = near(w, value7, "-1", "_thisEvnt.Key");
        const QByteArray isNear5 = near(w, "1", q, "_thisEvnt.Key");
        const QByteArray close = w.val(isNear5 + " + " + isNear4);
        const QByteArray isMore4 = more(w, close, "0");
        w.breakIfZero(isMore4);
        const QByteArray span = w.val(q + " * 5");
        const QByteArray back = srch::Lim(w, span, 0, "_thisEvnt.Time");
        const QByteArray key = "_thisEvnt.Key";
        const QByteArray value8 = w.val("_thisEvnt.Time - 1");
        const QByteArray value9 = w.val("_thisEvnt.Time - " + back);
        const QByteArray before = countArea(w, value9, value8, {{8, key}, {9, key}});
        const QByteArray value10 = w.val("_thisEvnt.Time + " + span);
        const QByteArray value11 = w.val("_thisEvnt.Time + 1");
        const QByteArray after = countArea(w, value11, value10, {{8, key}, {9, key}});
        const QByteArray run = w.val(before + " + " + after);
        const QByteArray isMore5 = more(w, run, "4");
        w.breakIfZero(isMore5);
        const QByteArray step = w.outVal();
        const QByteArray value12 = w.val("0 - (" + after + " * " + num(a) + " / " + run + ")");
        srch::Int(w, value12, outVar(step));
        const QByteArray planVelo4 = w.call1("PlanVelo", {});
        putVelo(w, planVelo4 + " + " + step);
        break;
    }
    case Swing: {
        // The offset into the beat; off-beat eighths played at 0.55 to 0.73 of it move to P
        // (0.66 below 160 bpm, 0.60 above), at most 3 ticks: straight eighths and sixteenths
        // stay where they are.
        const QByteArray pos = w.outVal(), off = w.outVal(), bpm = w.outVal();
        srch::TimeFromMeas(w, "_thisEvnt", outVar(pos));
        srch::Rem(w, pos, kBeatTicks, outVar(off));
        const QByteArray isMore6 = more(w, off, num(kBeatTicks * 55 / 100 - 1));
        w.breakIfZero(isMore6);
        const QByteArray isMore7 = more(w, num(kBeatTicks * 73 / 100 + 1), off);
        w.breakIfZero(isMore7);
        srch::MstrTempo(w, "_thisEvnt.Time", outVar(bpm));
        const QByteArray target = w.outVal();
        const QByteArray isMore8 = more(w, bpm, "159");
        srch::SelSw(w, isMore8, kBeatTicks * 66 / 100 + 1, kBeatTicks * 60 / 100, outVar(target));
        const QByteArray move = w.outVal();
        const QByteArray value13 = w.val(target + " - " + off);
        srch::Lim(w, value13, -3, 3, outVar(move));
        const QByteArray value14 = w.val(move + " * " + move);
        const QByteArray isMore9 = more(w, value14, "0");
        w.breakIfZero(isMore9);
        const QByteArray t = w.call1("PlanTime", {});
        const QByteArray value15 = w.val(t + " + " + move);
        w.call("PutTime", {value15});
        break;
    }
    }
    w.prob("1");
}

SetGroup planGroup(const char* title, const std::vector<KitRow>& rows)
{
    std::vector<KitRow> planned;
    for (const KitRow& k : rows) planned.push_back(planRow(k));
    SetGroup g = group<KitRow>(title, planned, planSkeleton);
    g.emits = false;
    return g;
}

// ---- Rows that add notes ------------------------------------------------------------------------

struct AccentGraceRow : RowHead {
    int keyLo, keyHi;  // keys of the accented hit
    int veloLo;        // its lowest velocity
};

// A flam ahead of the first loud snare hit of a fill when it falls on the bar line or a beat: a
// grace of the same key ms(22) early, gate 30, at 0.55 of the velocity.

SetGroup flamGroup(const ScriptInfo& s)
{
    std::vector<AccentGraceRow> rows;
    for (int key : {38, 40}) {
        if (contains(s.deleted, key)) continue;
        AccentGraceRow r{{"SnareFlam" + num(key)}, key, key, kAccentVelo};
        r.trigger.key = key;
        r.trigger.velo = 120;
        r.trigger.beat = 0;
        r.trigger.gap = 120;  // a tom a sixteenth later, the pair four times: a fill
        r.trigger.step = 48 - key;
        r.trigger.repeats = 3;
        rows.push_back(r);
    }
    return group<AccentGraceRow>("snare flams on accents in fills", rows, [](UnitWriter& w, const ScriptInfo&, const AccentGraceRow& r) {
        requireKeys(w, r.keyLo, r.keyHi);
        requireVelo(w, r.veloLo, 127);
        requireBeat(w, kBeats);
        const QByteArray lead = w.call1("MsToTicks", {"22"});
        // Room for the grace before the hit.
        const QByteArray isMore = more(w, lead, "0");
        w.breakIfZero(isMore);
        const QByteArray isMore2 = more(w, "_thisEvnt.Time", lead);
        w.breakIfZero(isMore2);
        requireFill(w);
        const QByteArray at = w.val("0 - " + operand(lead));
        const QByteArray velo = w.outVal();
        const QByteArray value = w.val("_thisEvnt.Velo * 0.55");
        srch::Int(w, value, outVar(velo));
        w.prob("1");
        expc::CreNote(w, notes({"_thisEvnt"}), 0, at, 30, "_thisEvnt.Key", velo);
    });
}

// A drag ahead of the first loud snare hit of a fill when it falls off the beats: two graces of
// the same key at ms(45) and ms(22) early, gate 30, at 0.45 of the velocity, where the key left
// room for them. Never on the hand clap between the snares.
SetGroup dragGroup()
{
    AccentGraceRow r{{"SnareDrag"}, 38, 40, kAccentVelo};
    r.trigger.key = 38;
    r.trigger.velo = 120;
    r.trigger.beat = 3;
    r.trigger.gap = 120;
    r.trigger.step = 10;
    r.trigger.repeats = 3;
    return group<AccentGraceRow>("snare drags on off-beat accents in fills", {r}, [](UnitWriter& w, const ScriptInfo&, const AccentGraceRow& r) {
        requireKeys(w, r.keyLo, r.keyHi);
        const QByteArray isKey = srch::KeyCmp(w, "_thisEvnt", 39);
        const QByteArray value = w.val("1 - " + isKey);
        w.breakIfZero(value);
        requireVelo(w, r.veloLo, 127);
        requireBeat(w, kOffBeats);
        const QByteArray far = w.call1("MsToTicks", {"45"});
        const QByteArray close = w.call1("MsToTicks", {"22"});
        const QByteArray isMore = more(w, close, "0");
        w.breakIfZero(isMore);
        const QByteArray isMore2 = more(w, "_thisEvnt.Time", far);
        w.breakIfZero(isMore2);
        // The key is free for the graces.
        const QByteArray value2 = w.val("0 - " + operand(far) + " - 30");
        const QByteArray isNear = near(w, value2, "-1", "_thisEvnt.Key");
        const QByteArray isEqual = equals(w, isNear, 0);
        w.breakIfZero(isEqual);
        requireFill(w);
        const QByteArray velo = w.outVal();
        const QByteArray value3 = w.val("_thisEvnt.Velo * 0.45");
        srch::Int(w, value3, outVar(velo));
        w.prob("1");
        const QByteArray value4 = w.val("0 - " + operand(far));
        expc::CreNote(w, notes({"_thisEvnt"}), 0, value4, 30, "_thisEvnt.Key", velo);
        const QByteArray value5 = w.val("0 - " + operand(close));
        expc::CreNote(w, notes({"_thisEvnt"}), 0, value5, 30, "_thisEvnt.Key", velo);
    });
}

// The open hi-hat closes with the pedal a beat later when no hat and no crash follows within the
// beat.
SetGroup hatCloseGroup()
{
    struct HatCloseRow : RowHead {
        int openKey, pedalKey;
    };
    HatCloseRow r{{"HatClose46"}, 46, 44};
    r.trigger.key = 46;
    r.trigger.gap = 960;
    r.trigger.step = 14;
    return group<HatCloseRow>("hi-hat close after a lone open hat", {r}, [](UnitWriter& w, const ScriptInfo&, const HatCloseRow& r) {
        requireKeys(w, r.openKey, r.openKey);
        QByteArray follow;
        for (int key : {42, 44, 46, 49, 57}) {
            const QByteArray isNear = near(w, "1", num(kBeatTicks), num(key));
            follow += (follow.isEmpty() ? "" : " + ") + isNear;
        }
        const QByteArray value = w.val(follow);
        const QByteArray isEqual = equals(w, value, 0);
        w.breakIfZero(isEqual);
        w.prob("1");
        expc::CreNote(w, notes({"_thisEvnt"}), 0, kBeatTicks, 40, r.pedalKey, 50);
    });
}

// The kit's analysis row: the snare and tom hits of each bar, counted over the whole part before
// the grace rows ask whether a bar is a fill.
SetGroup fillDensityGroup()
{
    SetGroup g = ::planGroup<RowHead>("snare and tom hits per bar, for the fill test", {RowHead{"FillDensity"}},
                                    [](UnitWriter& w, const ScriptInfo&, const RowHead&) {
                                        countFillHit(w);
                                        w.prob("0");
                                    });
    return g;
}

// ---- Row tables -------------------------------------------------------------------------------

const std::vector<KitRow>& hatRows()
{
    static const std::vector<KitRow> rows = {
        {"Hat42Bar", 42, 42, kBar, 0, 127, HatAccent, 6},
        {"Hat42Beat", 42, 42, kOnBeat, 0, 127, HatAccent, 4},
        {"Hat42Off", 42, 42, kOff, 0, 127, HatAccent, -2},
        {"Hat42Sixteenth", 42, 42, kSixteenth, 0, 127, HatAccent, -4},
        {"Hat44Beat", 44, 44, kBeats, 0, 127, HatAccent, 4},
        {"Hat44Off", 44, 44, kOff, 0, 127, HatAccent, -2},
        {"Hat44Sixteenth", 44, 44, kSixteenth, 0, 127, HatAccent, -4},
        {"Hat46Beat", 46, 46, kBeats, 0, 127, HatAccent, 4},
        {"Hat46Off", 46, 46, kOff, 0, 127, HatAccent, 3},  // disco off-beats
    };
    return rows;
}

const std::vector<KitRow>& snarePlanRows()
{
    static const std::vector<KitRow> rows = {
        {"SnarePairFlam", 38, 40, kAny, 0, 127, PairFlam},
        {"SnareRoll", 38, 40, kAny, 0, 127, Roll, 12},
    };
    return rows;
}

// Ghosts come after the humanising rows: their velocity is a ceiling.
const KitRow kGhost = {"SnareGhost", 38, 40, kOffBeats, 1, 50, Ghost};

const std::vector<KitRow>& kickRows()
{
    static const std::vector<KitRow> rows = {
        {"KickOnTheOne", 35, 36, kBar, 0, 127, VeloAdd, 3},
        {"KickOffBeat", 35, 36, kOffBeats, 0, 127, VeloAdd, -2},
    };
    return rows;
}

const std::vector<KitRow>& tomRows()
{
    static const std::vector<KitRow> rows = {
        {"Tom41", 41, 41, kAny, 0, 127, Humanise, 3}, {"Tom43", 43, 43, kAny, 0, 127, Humanise, 3},
        {"Tom45", 45, 45, kAny, 0, 127, Humanise, 3}, {"Tom47", 47, 47, kAny, 0, 127, Humanise, 3},
        {"Tom48", 48, 48, kAny, 0, 127, Humanise, 3}, {"Tom50", 50, 50, kAny, 0, 127, Humanise, 3},
    };
    return rows;
}

const std::vector<KitRow>& cymbalRows()
{
    static const std::vector<KitRow> rows = {
        {"Crash49", 49, 49, kAny, 0, 127, Ring},       {"Crash57", 57, 57, kAny, 0, 127, Ring},
        {"China52", 52, 52, kAny, 0, 127, Ring},       {"Splash55", 55, 55, kAny, 0, 127, Ring},
        {"Ride51Beat", 51, 51, kBeats, 0, 127, VeloAdd, 2},
        {"Ride51Off", 51, 51, kOffBeats, 0, 127, VeloAdd, -2},
        {"Ride59", 59, 59, kAny, 0, 127, Humanise, 3},
    };
    return rows;
}

const std::vector<KitRow>& kitHumaniseRows()
{
    static const std::vector<KitRow> rows = {
        {"VeloHumanise35", 35, 35, kAny, 0, 127, Humanise, 3},
        {"VeloHumanise36", 36, 36, kAny, 0, 127, Humanise, 3},
        {"VeloHumanise38", 38, 38, kAny, 0, 127, Humanise, 3, 2},  // backbeats +2
        {"VeloHumanise40", 40, 40, kAny, 0, 127, Humanise, 3, 2},
        {"HatTime42", 42, 42, kOffBeats, 0, 127, TimeHumanise, 3},
        {"HatTime44", 44, 44, kOffBeats, 0, 127, TimeHumanise, 3},
        {"HatTime46", 46, 46, kOffBeats, 0, 127, TimeHumanise, 3},
    };
    return rows;
}

// The other percussion keys, most played first; shakers draw their time as well.
std::vector<KitRow> otherKeyRows(const ScriptInfo& s, int budget)
{
    static const int kOrder[] = {37, 39, 54, 56, 53, 69, 70, 82, 75, 76, 77, 60, 61, 62, 63, 64, 65, 66, 67, 68,
                                 71, 72, 73, 74, 78, 79, 80, 81, 58, 31, 32, 33, 34, 83, 84, 85, 86, 87, 23, 24, 29};
    std::vector<KitRow> rows;
    for (int key : kOrder) {
        if (int(rows.size()) >= budget) break;
        if (contains(s.deleted, key)) continue;
        const bool shaker = key == 54 || key == 69 || key == 70 || key == 82;
        rows.push_back({rowName(shaker ? "Shaker" : "Perc", key), key, key, kAny, 0, 127, KeyHumanise, 3, shaker ? 1 : 0});
    }
    return rows;
}

// Brush kits: one velocity draw for every key but the crashes, backbeats +2; ghosts; rolls.
const std::vector<KitRow>& brushCompRows(bool rolls)
{
    static const std::vector<KitRow> withRoll = {
        {"BrushHumanise", 27, 87, kAny, 0, 127, Humanise, 3, 2},
        {"BrushRoll", 38, 40, kAny, 0, 127, Roll, 12},
        {"BrushGhost", 38, 40, kOffBeats, 1, 50, Ghost},
    };
    static const std::vector<KitRow> plain = {withRoll[0], withRoll[2]};
    return rolls ? withRoll : plain;
}

int rows(const ScriptTemplate& t) { return t.rowCount(); }

} // namespace

ScriptTemplate kitRows(const ScriptInfo& info)
{
    ScriptTemplate t;
    t.subs.add(hatContextDef());
    t.subs.add(humaniseDef());
    t.subs.add(planDef("PlanTime", 0, 21, "Time"));
    t.subs.add(putPlanDef("PutTime", 0, 21, 0, 2147483647));
    if (!info.deleted.empty()) t.add(deleteGroup(info.deleted));
    if (info.compact) {
        // The brush comps: the grouping time and the velocity commit around velocity rows only
        // ("fromRealBrush" adds roll shaping).
        const int left = info.setCount - 2 - rows(t);
        std::vector<KitRow> own = brushCompRows(left >= 3);
        own.resize(std::size_t(std::clamp(left, 0, int(own.size()))));
        t.add(planGroup("brush velocity humanising and ghosts", own));
        return t;
    }
    if (info.voiceType == 21) {
        // Brush "Expd": the pattern rows; swing alignment first, so that later rows see the
        // aligned time plan.
        t.add(planGroup("brush swing alignment", {{"BrushSwing", 27, 87, kOff | kSixteenth, 0, 127, Swing}}));
        t.add(fillDensityGroup());
        t.add(flamGroup(info));
        t.add(planGroup("brush rolls", {snarePlanRows()[1]}));
        t.add(planGroup("brush hi-hat", {hatRows()[4]}));
        t.add(hatCloseGroup());
        // The crash's ring gave its unit to the fill test's count.
        t.add(planGroup("brush kick, snares and ride",
                        {kitHumaniseRows()[1], kitHumaniseRows()[2], kitHumaniseRows()[3], cymbalRows()[4], cymbalRows()[5]}));
        t.add(planGroup("brush ghosts", {kGhost}));
        return t;
    }
    t.add(planGroup("hi-hat context and accents", hatRows()));
    t.add(hatCloseGroup());
    t.add(fillDensityGroup());
    t.add(flamGroup(info));
    t.add(dragGroup());
    t.add(planGroup("snare written flams and rolls", snarePlanRows()));
    t.add(planGroup("kick accents", kickRows()));
    t.add(planGroup("toms", tomRows()));
    t.add(planGroup("cymbals", cymbalRows()));
    t.add(planGroup("velocity and timing humanising", kitHumaniseRows()));
    t.add(planGroup("snare ghosts", {kGhost}));
    const int left = info.setCount - kKitLayerSets - rows(t);
    SetGroup other = planGroup("one row per other percussion key", otherKeyRows(info, left));
    // The last rows stand in for the hi-hat openness rows of the voice layer (the variant picks
    // the articulated hat key, which needs the voice's map): reserves until maps exist.
    for (std::size_t i = other.rows.size() > kOpennessRows ? other.rows.size() - kOpennessRows : 0; i < other.rows.size(); ++i)
        other.rows[i].reserve = true;
    t.add(std::move(other));
    return t;
}
