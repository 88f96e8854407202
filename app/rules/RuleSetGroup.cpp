/*
 * Turns helper definitions and rule steps into numbered script lines. UnitWriter appends to a
 * shared line list and hands back the variable names it created, which later steps use as
 * operands. A helper call looks its name up in the SubroutineTable and becomes either a "#sub"
 * line or the helper's body written in place, so the table's order and held count must be settled
 * before lines are written.
 */
#include "rules/RuleSetGroup.h"

#include "rules/RuleTemplateStepCalls.h"

#include <algorithm>

namespace {

bool isPlainVar(const QByteArray& v)
{
    // Accepts "_val12", but not a bare "_val" or arithmetic such as "_val1 + 2".
    if (!v.startsWith("_val")) return false;
    for (int i = 4; i < v.size(); ++i)
        if (v[i] < '0' || v[i] > '9') return false;
    return v.size() > 4;
}

} // namespace

void SubroutineTable::add(SubroutineDef def) { m_defs.push_back(std::move(def)); }

void SubroutineTable::holdUsedFirst(const std::vector<QByteArray>& used, int held)
{
    // Table position gives the unit number, so this renumbers the units. The stable partition
    // keeps definition order inside both halves, which matters because a unit can call only units
    // before it.
    std::stable_partition(m_defs.begin(), m_defs.end(), [&](const SubroutineDef& d) {
        return std::find(used.begin(), used.end(), d.name) != used.end();
    });
    m_held = held;
}

int SubroutineTable::find(const QByteArray& name) const
{
    for (std::size_t i = 0; i < m_defs.size(); ++i)
        if (m_defs[i].name == name) return int(i);
    return -1;
}

WriterResult UnitWriter::val(const WriterInput& arithmetic)
{
    const QByteArray v = "_val" + num(++m_vals);
    line("#val" + num(m_vals) + ":" + arithmetic);
    return v;
}

WriterResult UnitWriter::str(const WriterInput& text)
{
    const QByteArray v = "_str" + num(++m_strs);
    line("#str" + num(m_strs) + ":" + text);
    return v;
}

WriterResult UnitWriter::evnt(const WriterInput& ref)
{
    const QByteArray v = "_evnt" + num(++m_evnts);
    line("#evnt" + num(m_evnts) + ":" + ref);
    return v;
}

void UnitWriter::func(const WriterInput& call) { line("#func" + num(++m_funcs) + ":" + call); }

void UnitWriter::breakIfZero(const WriterInput& v) { srch::Break(*this, v); }

void UnitWriter::exp(const WriterInput& call, const WriterInput& cond, bool nSrch, bool mstr)
{
    QByteArray text = "#exp" + num(++m_exps) + ":";
    if (!cond.isEmpty()) text += cond + ":";
    if (nSrch) text += "nSrch:";
    if (mstr) text += "Mstr:";
    line(text + call);
}

WriterResult UnitWriter::inEvnt(int k)
{
    // The name counts events, not parameters: with inputs {Val, Evnt} the second one is written
    // "#in2:_evnt1".
    const QByteArray v = "_evnt" + num(++m_evnts);
    line("#in" + num(k) + ":" + v);
    return v;
}

WriterResult UnitWriter::inVal(int k)
{
    const QByteArray v = "_val" + num(++m_vals);
    line("#in" + num(k) + ":" + v);
    return v;
}

std::vector<QByteArray> UnitWriter::call(const QByteArray& name, const std::vector<WriterInput>& args)
{
    const int i = m_subs.find(name);
    if (i < 0) return {};
    const SubroutineDef& def = m_subs.at(i);
    // Depth is above 0 while a body is being written in place, so only helpers the set calls
    // directly are recorded, once per name.
    if (m_used && m_depth == 0 && std::find(m_used->begin(), m_used->end(), name) == m_used->end())
        m_used->push_back(name);
    // When unit index 2 is being written, only indexes 0 and 1 can be called as units; a later one
    // is written in place.
    const bool asUnit = i < m_subs.held() && (m_self < 0 || i < m_self);
    if (!asUnit) {
        ++m_depth;
        // The body uses this same writer, so its variables continue the current counters and
        // cannot clash with the caller's.
        std::vector<QByteArray> outs = def.body(*this, std::vector<QByteArray>(args.begin(), args.end()));
        --m_depth;
        return outs;
    }
    // Inputs of a call are operands without arithmetic.
    QByteArray text = "#sub" + num(i + 1) + "( ";
    for (std::size_t a = 0; a < args.size(); ++a) {
        QByteArray arg = args[a];
        // The extra "#val" line has to come out before the call line, which is why the call text
        // is collected first and written last.
        if (def.in[a] == SubroutineDef::Val && (arg.contains(' ') || arg.contains('(')))
            arg = val(arg);
        text += arg + ", ";
    }
    std::vector<QByteArray> outs;
    for (int o = 0; o < def.outs; ++o) outs.push_back(outVal());
    for (std::size_t o = 0; o < outs.size(); ++o) text += "&" + outs[o] + (o + 1 < outs.size() ? ", " : ")");
    if (outs.empty()) text.chop(2), text += ")";
    line(text);
    return outs;
}

void ScriptTemplate::add(SetGroup g)
{
    if (!g.rows.empty()) groups.push_back(std::move(g));
}

int ScriptTemplate::rowCount() const
{
    int n = 0;
    for (const SetGroup& g : groups) n += int(g.rows.size());
    return n;
}

void ScriptTemplate::include(ScriptTemplate other)
{
    for (int i = 0; i < other.subs.count(); ++i)
        if (subs.find(other.subs.at(i).name) < 0) subs.add(other.subs.at(i));
    for (SetGroup& g : other.groups) groups.push_back(std::move(g));
}

// With k = -3 this gives "x + 3" instead of "x - -3".
QByteArray minusConst(const WriterInput& x, int k) { return k >= 0 ? x + " - " + num(k) : x + " + " + num(-k); }

QByteArray operand(const WriterInput& x) { return x.contains(' ') ? "(" + x + ")" : x; }

// Writes a subroutine unit of the table: header, parameters, body, outputs.
void writeSubroutineUnit(QList<QByteArray>& out, const SubroutineTable& subs, int i)
{
    const SubroutineDef& def = subs.at(i);
    out.append("#sub:" + num(i + 1));
    out.append("#name:" + def.name);
    UnitWriter w(out, subs, i);
    std::vector<QByteArray> in;
    // Parameters are created before the body runs, so they take the lowest variable numbers.
    for (std::size_t k = 0; k < def.in.size(); ++k)
        in.push_back(def.in[k] == SubroutineDef::Evnt ? w.inEvnt(int(k) + 1) : w.inVal(int(k) + 1));
    std::vector<QByteArray> outs = def.body(w, in);
    for (std::size_t k = 0; k < outs.size(); ++k) {
        QByteArray v = outs[k];
        // An output that is arithmetic, or is just one of the inputs passed through, is first
        // copied into a fresh variable.
        if (!isPlainVar(v) || std::count(in.begin(), in.end(), v)) v = w.val(outs[k]);
        out.append("#out" + num(int(k) + 1) + ":" + v);
    }
}
