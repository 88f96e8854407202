#include "rules/RuleScriptWriter.h"

#include "rules/RuleAnalysisLayer.h"
#include "rules/RuleFileList.h"
#include "rules/RuleGuardOrder.h"
#include "rules/RuleFamilies.h"
#include "rules/RuleSetGroup.h"
#include "rules/RuleSharedGroups.h"
#include "rules/RuleTemplateStepCalls.h"
#include "rules/RuleTemplateSteps.h"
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
    int accentPct;          // strength of the metric accents, in percent
};

constexpr Variant kVariants[] = {
    {"(Hot)", "hot", 130},    {"(Smooth)", "smooth", 70}, {"(Legato)", "legato", 80},
    {"(Active)", "active", 120}, {"(Pop)", "pop", 110},   {nullptr, "plain", 100},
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


// ";##InstNum:" of the trace script, named by no voice.
constexpr int kDebugFamilyCode = 99;

struct Script {
    RuleScriptPlan plan;
    ScriptInfo info;
    Variant variant = variantOf({});
};

// ---- Family templates -------------------------------------------------------------------------

// Sets of the analysis and commit layer as a group: one row per set, its lines as written there.
struct LayerRow : RowHead {
    QList<QByteArray> lines;  // the set's lines as the layer writes them
};

SetGroup layerGroup(const QByteArray& title, std::vector<ruleLayer::Set> sets)
{
    std::vector<LayerRow> rows;
    for (const ruleLayer::Set& set : sets) {
        LayerRow r{{set.name}, set.lines};
        r.needsPlan = set.needsPlan;
        // Ties join a note to an earlier one of its key ending where it starts.
        if (r.name == "TieSoft" || r.name == "TieOnBar") {
            r.trigger.key = 60;
            r.trigger.pre = 120;
            r.trigger.velo = r.name == "TieSoft" ? 60 : 90;
            if (r.name == "TieOnBar") r.trigger.beat = 0;
        }
        rows.push_back(r);
    }
    SetGroup g = group<LayerRow>(title, rows, [](UnitWriter& w, const ScriptInfo&, const LayerRow& r) {
        for (const QByteArray& line : r.lines)
            if (!line.startsWith("#name:") && !line.startsWith("#dir:")) w.line(line);
    });
    g.emits = !sets.empty() && sets.front().emits;
    return g;
}

std::vector<ruleLayer::Set> named(std::vector<ruleLayer::Set> sets, std::initializer_list<const char*> names)
{
    std::vector<ruleLayer::Set> out;
    for (const char* name : names)
        for (const ruleLayer::Set& set : sets)
            if (set.name == name) out.push_back(set);
    return out;
}

// Scripts whose budget cannot hold the whole layer keep the grouping time and the velocity
// commit; kits keep the analysis of chords and context and the three commits (a drum hit is
// never tied, bent or reset).
enum class Layer { Full, Kit, Compact };

Layer layerOf(const ScriptInfo& info)
{
    if (info.setCount < 20) return Layer::Compact;
    return info.family == RuleFamily::Kit ? Layer::Kit : Layer::Full;
}

ScriptTemplate analysisLayer(const ScriptInfo& info)
{
    ScriptTemplate t;
    switch (layerOf(info)) {
    case Layer::Full: t.groups.push_back(layerGroup("analysis", ruleLayer::analysisSets())); break;
    case Layer::Kit:
        t.groups.push_back(
            layerGroup("analysis", named(ruleLayer::analysisSets(), {"GetGrpTime", "init_NoteInfo", "NoteContext"})));
        break;
    case Layer::Compact: t.groups.push_back(layerGroup("analysis", named(ruleLayer::analysisSets(), {"GetGrpTime"}))); break;
    }
    return t;
}

ScriptTemplate commitLayer(const ScriptInfo& info)
{
    ScriptTemplate t;
    const std::vector<ruleLayer::Set> commits = ruleLayer::commitSets(info.pbRange);
    switch (layerOf(info)) {
    case Layer::Full:
        t.groups.push_back(layerGroup("ties", ruleLayer::tieSets()));
        t.groups.push_back(layerGroup("commits, pitch reset and pitch-bend range", commits));
        break;
    case Layer::Kit:
        t.groups.push_back(layerGroup(
            "commits", named(commits, {"set_NoteInfoToDur", "set_NoteInfoToTime", "set_NoteInfoToVelo"})));
        break;
    case Layer::Compact: t.groups.push_back(layerGroup("velocity commit", named(commits, {"set_NoteInfoToVelo"}))); break;
    }
    return t;
}

// The family template of the script: the analysis layer, the family's own rows, reserve rows up
// to the budget, the ties and commits. "Debug" is the layer with its traces.
ScriptTemplate familyTemplate(const Script& s)
{
    const ScriptInfo& info = s.info;
    ScriptTemplate t = analysisLayer(info);
    ScriptTemplate commits = commitLayer(info);
    if (s.plan.family == RuleFamily::Debug) {
        t.include(std::move(commits));
        t.groups.push_back(layerGroup("traces", ruleLayer::debugTraceSets()));
        return t;
    }
    t.include(ScriptTemplate{familyHelpers(layerOf(info) != Layer::Compact, layerOf(info) == Layer::Full), {}});
    t.include(familyRows(info));
    const int left = info.setCount - t.rowCount() - commits.rowCount();
    for (SetGroup& g : reserveGroups(info, left)) t.groups.push_back(std::move(g));
    // A commit reacts to a note the first planning row plans.
    const SetRow* planner = nullptr;
    for (const SetGroup& g : t.groups)
        for (const SetRow& r : g.rows)
            if (!planner && r.reserve) planner = &r;
    if (planner)
        for (SetGroup& g : commits.groups)
            for (SetRow& r : g.rows)
                if (r.needsPlan) r.trigger = planner->trigger;
    t.include(std::move(commits));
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
        // Choir and pop vocal bend by at most a semitone and a half: a range of 2.
        if (row->voiceType == 14 || row->voiceType == 18) info.pbRange = 2;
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
    info.accentPct = s.variant.accentPct;
    info.compact = layerOf(info) == Layer::Compact;
    return s;
}

// Writes the script; fills the plan's sets.
QByteArray writeScript(Script& s)
{
    if (s.plan.name.isEmpty()) return {};
    if (s.plan.family == RuleFamily::Empty) return QByteArray(kEmptyLine) + "\n";
    ScriptTemplate t = familyTemplate(s);
    // The script holds as units the helpers its sets call themselves, as many as its count.
    std::vector<QByteArray> used;
    {
        QList<QByteArray> scratch;
        t.subs.setHeld(0);
        for (const SetGroup& g : t.groups)
            for (const SetRow& r : g.rows) {
                UnitWriter w(scratch, t.subs);
                w.recordCalls(&used);
                g.skeleton(w, s.info, r);
            }
    }
    t.subs.holdUsedFirst(used, s.plan.subCount);

    QList<QByteArray> head, body;
    head.append("; Built-in rule script \"" + s.plan.name + "\": " + familyName(s.plan.family) + " template, " +
                s.variant.label + " variant");
    if (s.plan.voiceRows.empty()) head.append("; Voices: none (traces every note's members)");
    for (int row : s.plan.voiceRows)
        head.append("; Voice row " + num(row) + ": " + voiceTableEntry(row)->displayName);
    head.append("; Parameters: accent strength " + num(s.variant.accentPct) + " %");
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

    QList<QByteArray> subs;
    if (s.plan.family == RuleFamily::Debug) subs = ruleLayer::debugSubroutines();
    // Which units are pure helpers, for the in-line calls and the order of each set's guards
    // (none for "Debug", whose trace units come first).
    std::vector<bool> pure;
    std::vector<QList<QByteArray>> units;
    for (int i = 0; i < s.plan.subCount && i < t.subs.count(); ++i) {
        const qsizetype from = subs.size();
        writeSubroutineUnit(subs, t.subs, i);
        units.push_back(subs.mid(from + 1));  // past "#sub:"
        if (s.plan.family != RuleFamily::Debug) pure.push_back(isPureRuleUnit(units.back(), pure));
        subs.append("");
        subs.append("");
    }

    std::vector<bool> kept;  // units of which a set keeps a call
    int no = kGrpTimeSet;
    for (const SetGroup& g : t.groups) {
        for (const SetRow& r : g.rows) {
            RuleSetPlan plan;
            plan.no = no;
            plan.name = r.name;
            plan.emits = g.emits;
            plan.trigger = r.trigger;
            plan.reserve = r.reserve;
            plan.constants = r.constants;
            plan.needsPlan = r.needsPlan;
            s.plan.sets.push_back(plan);
            body.append("#set:" + num(no++));
            body.append("#name:" + r.name);
            body.append("#dir:" + num(g.dir));
            UnitWriter w(body, t.subs);
            const qsizetype first = body.size();
            g.skeleton(w, s.info, r);
            inlinePureRuleCalls(body, first, units, pure, kept);
            orderRuleSetGuards(body, first, pure);
            body.append("");
            body.append("");
        }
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
