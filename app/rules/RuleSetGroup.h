// Set groups: the building blocks of the built-in rule scripts' family templates.
//
// A family template (RuleScriptWriter.cpp) is a list of subroutines and a list of set groups. A
// set group is one rule-set skeleton plus a parameter table: each row yields one rule set with its
// own number, "#name" and constants, and rows of one group differ along a musical dimension
// (interval, duration band, velocity band, beat class, register, chord size, key ...). Libraries
// of groups shared by several families (the analysis and commit layer) live in their own source
// files and hand their groups and subroutines to the templates that include them.
//
// UnitWriter writes the lines of one unit (a rule set or a subroutine), numbering its variables
// and steps, and calls the script's subroutines by name, or writes a subroutine's body in place
// where the script holds no unit for it (scripts have fixed subroutine counts).
#pragma once

#include "rules/RuleScriptWriter.h"
#include "rules/RuleWriterInput.h"
#include "rules/RuleWriterResult.h"

#include <QByteArray>
#include <QList>

#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

// What a template knows about the script it fills.
struct ScriptInfo {
    QByteArray name;
    RuleFamily family = RuleFamily::Empty;
    QByteArray variant;          // "hot", "smooth", "legato", "active", "pop", "plain"
    QByteArray displayName;      // of the first voice row naming the script, empty for none
    int voiceType = -1;          // of that row
    std::vector<int> voiceRows;
    std::vector<int> deleted;    // kits: the voice's deleted notes
    int subCount = 0;            // subroutine units the registry gives the script
    int setCount = 0;            // rule-set units the registry gives the script
    int pbRange = 12;            // semitones the script's pitch-bend lines assume
    int familyCode = 0;          // ";##InstNum:" value
    int accentPct = 100;         // strength of the variant's metric accents, in percent
    bool compact = false;        // the budget holds only the grouping time and the velocity commit
};

// The variants that play harder and softer than the others.
inline bool isHot(const ScriptInfo& s) { return s.variant == "hot"; }
inline bool isSmooth(const ScriptInfo& s) { return s.variant == "smooth"; }

// Number of the grouping-time set: every set reads G as "_thisEvnt.Prob1".
constexpr int kGrpTimeSet = 1;
inline QByteArray grpTime() { return "_thisEvnt.Prob1"; }

class UnitWriter;

// A helper computation: as a subroutine unit where the script has one for it, written in place
// otherwise. body writes the computation over its inputs (value operands or event references) and
// returns its outputs (operands); as a unit, outputs that are not plain variables get one.
struct SubroutineDef {
    enum Kind { Val, Evnt };
    QByteArray name;
    std::vector<Kind> in;
    int outs = 1;
    std::function<std::vector<QByteArray>(UnitWriter&, const std::vector<QByteArray>& in)> body;
};

// The subroutines of a script, in unit order (numbered from 1).
class SubroutineTable {
public:
    void add(SubroutineDef def);
    int count() const { return int(m_defs.size()); }
    const SubroutineDef& at(int i) const { return m_defs[std::size_t(i)]; }
    // Index of the subroutine named name, -1 for none.
    int find(const QByteArray& name) const;
    // Units the script holds: the first `held` definitions become units, the others are written in
    // place where called.
    void setHeld(int held) { m_held = held; }
    // Moves the subroutines named in used ahead of the others (keeping their order) and holds
    // the first `held` as units.
    void holdUsedFirst(const std::vector<QByteArray>& used, int held);
    int held() const { return m_held; }

private:
    std::vector<SubroutineDef> m_defs;
    int m_held = 0;
};

class UnitWriter {
public:
    // self: index of the subroutine being written (its calls reach only earlier units), -1 for a set.
    UnitWriter(QList<QByteArray>& out, const SubroutineTable& subs, int self = -1)
        : m_out(out), m_subs(subs), m_self(self)
    {
    }
    // Records the names of the helpers a set calls itself (not those called inside helpers).
    void recordCalls(std::vector<QByteArray>* used) { m_used = used; }

    void line(const WriterInput& text) { m_out.append(text); }
    // "#valN:arithmetic"; returns "_valN".
    WriterResult val(const WriterInput& arithmetic);
    // "#strN:text"; returns "_strN".
    WriterResult str(const WriterInput& text);
    // "#evntN:ref"; returns "_evntN".
    WriterResult evnt(const WriterInput& ref);
    // Fresh variables for step outputs, written as "&" + the name.
    WriterResult outVal() { return "_val" + QByteArray::number(++m_vals); }
    WriterResult outEvnt() { return "_evnt" + QByteArray::number(++m_evnts); }
    WriterResult outAry() { return "_ary" + QByteArray::number(++m_arys); }
    // "#funcN:call": a search step.
    void func(const WriterInput& call);
    // Appends "   ; why" to the line written last.
    void comment(const WriterInput& why) { m_out.back() += "   ; " + why; }
    // A step that stops the set for this note when v is 0 (v must be 0 or 1).
    void breakIfZero(const WriterInput& v);
    // "#prob:arithmetic".
    void prob(const WriterInput& arithmetic) { line("#prob:" + arithmetic); }
    // "#expN:[cond:][nSrch:][Mstr:]call".
    void exp(const WriterInput& call, const WriterInput& cond = {}, bool nSrch = false, bool mstr = false);
    // The helper's outputs for args, by a call of its unit or written in place.
    std::vector<QByteArray> call(const QByteArray& name, const std::vector<WriterInput>& args);
    WriterResult call1(const QByteArray& name, const std::vector<WriterInput>& args) { return call(name, args).front(); }
    // Event parameter K of a subroutine body ("_evntK") and value parameter ("_valK"), as "#inK".
    WriterResult inEvnt(int k);
    WriterResult inVal(int k);

    const SubroutineTable& subs() const { return m_subs; }

private:
    QList<QByteArray>& m_out;
    const SubroutineTable& m_subs;
    int m_self;
    std::vector<QByteArray>* m_used = nullptr;
    int m_depth = 0;
    int m_vals = 0, m_strs = 0, m_evnts = 0, m_arys = 0, m_funcs = 0, m_exps = 0;
};

// What every row of a group's parameter table holds beside its own constants. A group's row
// struct derives from it and names its constants.
struct RowHead {
    RowHead(QByteArray n = {}) : name(std::move(n)) {}
    RowHead(const char* n) : name(n) {}

    QByteArray name;             // "#name"; a filter name where the set writes pitch bend
    RuleSetTrigger trigger;      // a note the set reacts to, for fixtures
    bool reserve = false;        // an engine-layer refinement standing in for a family row
    bool needsPlan = false;      // emits only on notes a decision set planned or claimed
};

// One row of a group as the script writer sees it: the row's head, its constants (for the plan)
// and its index in the group's own table.
struct SetRow {
    QByteArray name;
    std::vector<int> constants;
    RuleSetTrigger trigger;
    bool reserve = false;
    bool needsPlan = false;
    std::size_t index = 0;
};

// A rule-set skeleton with its parameter table.
struct SetGroup {
    QByteArray title;            // what the group does, for the script's header
    int dir = 0;                 // "#dir"
    bool emits = true;           // has "#exp" lines
    // Writes the lines after "#set", "#name" and "#dir" for one row.
    std::function<void(UnitWriter&, const ScriptInfo&, const SetRow&)> skeleton;
    std::vector<SetRow> rows;
};

// A set group over a table of row structs (each deriving from RowHead): one rule set per row,
// the skeleton reading the row's constants by name. A row struct with constants() gives the
// plan its constants.
template <class Row>
SetGroup group(const QByteArray& title, std::vector<Row> rows,
               std::type_identity_t<std::function<void(UnitWriter&, const ScriptInfo&, const Row&)>> skeleton)
{
    static_assert(std::is_base_of_v<RowHead, Row>, "a group's rows derive from RowHead");
    auto table = std::make_shared<const std::vector<Row>>(std::move(rows));
    SetGroup g;
    g.title = title;
    for (std::size_t i = 0; i < table->size(); ++i) {
        const Row& row = (*table)[i];
        SetRow r{row.name, {}, row.trigger, row.reserve, row.needsPlan, i};
        if constexpr (requires { row.constants(); }) r.constants = row.constants();
        g.rows.push_back(std::move(r));
    }
    g.skeleton = [table, skeleton = std::move(skeleton)](UnitWriter& w, const ScriptInfo& s, const SetRow& r) {
        skeleton(w, s, (*table)[r.index]);
    };
    return g;
}

// A group whose sets only plan and claim (no "#exp" lines).
template <class Row>
SetGroup planGroup(const QByteArray& title, std::vector<Row> rows,
                   std::type_identity_t<std::function<void(UnitWriter&, const ScriptInfo&, const Row&)>> skeleton)
{
    SetGroup g = group<Row>(title, std::move(rows), std::move(skeleton));
    g.emits = false;
    return g;
}

// What a family template yields for one script: its subroutines and its set groups, in unit
// order. The rows of all groups add up to the script's rule-set count.
struct ScriptTemplate {
    SubroutineTable subs;
    std::vector<SetGroup> groups;

    int rowCount() const;
    // Appends g unless it has no rows.
    void add(SetGroup g);
    // Appends another template's subroutines (skipping names already present) and groups.
    void include(ScriptTemplate other);
};

// v as a locale-free decimal text.
QByteArray num(int v);

// "x - k" written without a doubled sign.
QByteArray minusConst(const WriterInput& x, int k);
// x in parentheses when it is arithmetic, so that it can stand as one operand.
QByteArray operand(const WriterInput& x);

// Appends subroutine unit i of the table (header, parameters, body, outputs).
void writeSubroutineUnit(QList<QByteArray>& out, const SubroutineTable& subs, int i);
