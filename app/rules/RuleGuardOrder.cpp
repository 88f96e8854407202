#include "rules/RuleGuardOrder.h"

#include "rules/RuleTemplateStepCalls.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>

namespace {

// What a line of a unit is to the order.
enum class Kind {
    Guardable,  // a note or value test, a break, a value line: a guard when its reads are
    Pure,       // a call of a pure helper, a value line over other operands: stays behind
    Barrier,    // anything else: ends the pure region
};

struct Parsed {
    Kind kind = Kind::Barrier;
    bool step = false;  // a "#funcN:" line
    std::vector<QByteArray> reads;   // value variables read
    std::vector<QByteArray> writes;  // value variables written
};

QByteArray codeOf(const QByteArray& line)
{
    const qsizetype c = line.indexOf("   ;");
    return (c < 0 ? line : line.left(c)).trimmed();
}

bool isNumber(const QByteArray& t)
{
    bool ok = false;
    t.toDouble(&ok);
    return ok;
}

bool isDigits(const QByteArray& t, qsizetype from)
{
    if (t.size() <= from) return false;
    for (qsizetype i = from; i < t.size(); ++i)
        if (t[i] < '0' || t[i] > '9') return false;
    return true;
}

bool isValVar(const QByteArray& t) { return t.startsWith("_val") && isDigits(t, 4); }

// A member the engine reads off every note without fail.
bool isNoteMember(const QByteArray& t)
{
    static const QByteArray kMembers[] = {"_thisEvnt.Time", "_thisEvnt.Dur", "_thisEvnt.Key", "_thisEvnt.Velo"};
    if (std::find(std::begin(kMembers), std::end(kMembers), t) != std::end(kMembers)) return true;
    return t.startsWith("_thisEvnt.Prob") && isDigits(t, 14);
}

// A number operand of a step: a constant, a value variable (added to reads) or a note member.
bool numberOperand(QByteArray t, std::vector<QByteArray>& reads)
{
    if (t.startsWith('-')) t = t.mid(1);
    if (isNumber(t) || isNoteMember(t)) return true;
    if (!isValVar(t)) return false;
    reads.push_back(t);
    return true;
}

bool intIn(const QByteArray& t, int lo, int hi)
{
    bool ok = false;
    const int n = t.toInt(&ok);
    return ok && n >= lo && n <= hi;
}

std::vector<QByteArray> splitArgs(const QByteArray& inside)
{
    std::vector<QByteArray> args;
    for (const QByteArray& a : inside.split(',')) args.push_back(a.trimmed());
    return args;
}

// The arguments of "name( args)" split into inputs and "&" outputs; false when the text is no call.
bool callArgs(const QByteArray& code, qsizetype open, std::vector<QByteArray>& ins, std::vector<QByteArray>& outs)
{
    if (open < 0 || !code.endsWith(')')) return false;
    for (const QByteArray& a : splitArgs(code.mid(open + 1, code.size() - open - 2))) {
        if (a.startsWith('&')) {
            if (!isValVar(a.mid(1))) return false;
            outs.push_back(a.mid(1));
        } else {
            ins.push_back(a);
        }
    }
    return true;
}

// The step of that name in the writer's table; null for none.
const StepSignature* stepSignature(const QByteArray& name)
{
    static const std::map<QByteArray, const StepSignature*> kByName = [] {
        std::map<QByteArray, const StepSignature*> byName;
        for (const StepSignature& s : ruleSearchSteps()) byName[s.name] = &s;
        return byName;
    }();
    const auto it = kByName.find(name);
    return it == kByName.end() ? nullptr : it->second;
}

Parsed parseStep(const QByteArray& code)
{
    Parsed p;
    p.step = true;
    const qsizetype colon = code.indexOf(':');
    const qsizetype open = code.indexOf('(');
    std::vector<QByteArray> ins;
    if (colon < 0 || open < colon || !callArgs(code, open, ins, p.writes)) return p;
    const StepSignature* sig = stepSignature(code.mid(colon + 1, open - colon - 1).trimmed());
    if (!sig || ins.size() != std::strlen(sig->in) || p.writes.size() != std::strlen(sig->outs)) return p;
    bool pure = false;
    switch (sig->guard) {
    case stepcall::Guard::NoteTest:
        pure = !ins.empty() && ins[0] == "_thisEvnt" && std::all_of(ins.begin() + 1, ins.end(), isNumber);
        break;
    case stepcall::Guard::NoteSlot:  // slot 0-9, and bit 0-31 of it
        pure = ins.size() >= 2 && ins[0] == "_thisEvnt" && intIn(ins[1], 0, 9) && (ins.size() == 2 || intIn(ins[2], 0, 31));
        break;
    case stepcall::Guard::Value:
        pure = !ins.empty() && std::all_of(ins.begin(), ins.end(), [&](const QByteArray& a) { return numberOperand(a, p.reads); });
        break;
    case stepcall::Guard::None: break;
    }
    if (pure) p.kind = Kind::Guardable;
    return p;
}

// "#valN:arithmetic": guardable when every operand is a constant, a value variable or a note
// member (a value line itself never fails, whatever it reads).
Parsed parseVal(const QByteArray& code)
{
    Parsed p;
    const qsizetype colon = code.indexOf(':');
    p.writes.push_back("_" + code.mid(1, colon - 1));
    const QByteArray text = code.mid(colon + 1);
    bool operandsKnown = true;
    for (qsizetype i = 0; i < text.size();) {
        if (text[i] != '_') {
            ++i;
            continue;
        }
        qsizetype j = i;
        while (j < text.size() && (std::isalnum(static_cast<unsigned char>(text[j])) || text[j] == '_' || text[j] == '.')) ++j;
        if (!numberOperand(text.mid(i, j - i), p.reads)) operandsKnown = false;
        i = j;
    }
    p.kind = operandsKnown ? Kind::Guardable : Kind::Pure;
    return p;
}

// "#subK( args)": a call of a pure unit with number arguments.
Parsed parseCall(const QByteArray& code, const std::vector<bool>& pure)
{
    Parsed p;
    const qsizetype open = code.indexOf('(');
    const QByteArray head = code.mid(4, open - 4).trimmed();
    std::vector<QByteArray> ins;
    bool ok = false;
    const int k = head.toInt(&ok);
    if (!ok || k < 1 || k > int(pure.size()) || !pure[std::size_t(k - 1)]) return p;
    if (!callArgs(code, open, ins, p.writes)) return p;
    for (const QByteArray& a : ins)
        if (!numberOperand(a, p.reads)) return p;
    p.kind = Kind::Pure;
    return p;
}

Parsed parseLine(const QByteArray& line, const std::vector<bool>& pure)
{
    const QByteArray code = codeOf(line);
    if (code.startsWith("#func")) return parseStep(code);
    if (code.startsWith("#val") && code.indexOf(':') > 4 && isDigits(code.left(code.indexOf(':')), 4)) return parseVal(code);
    if (code.startsWith("#sub") && !code.startsWith("#sub:")) return parseCall(code, pure);
    return {};
}

// Calls at(start, end) for every "_valN" token of a text, in order.
template <class At>
void forEachValToken(const QByteArray& text, At at)
{
    for (qsizetype from = text.indexOf("_val"); from >= 0; from = text.indexOf("_val", from + 1)) {
        if (from > 0 && (std::isalnum(static_cast<unsigned char>(text[from - 1])) || text[from - 1] == '_')) continue;
        qsizetype end = from + 4;
        while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]))) ++end;
        if (end > from + 4) at(from, end);
    }
}

// Every "_valN" token of a text, in order.
std::vector<QByteArray> valTokens(const QByteArray& text)
{
    std::vector<QByteArray> out;
    forEachValToken(text, [&](qsizetype from, qsizetype end) { out.push_back(text.mid(from, end - from)); });
    return out;
}

// The text with every "_valN" token that to maps replaced.
QByteArray renameVals(const QByteArray& text, const std::map<QByteArray, QByteArray>& to)
{
    QByteArray out;
    qsizetype done = 0;
    forEachValToken(text, [&](qsizetype from, qsizetype end) {
        const auto it = to.find(text.mid(from, end - from));
        if (it == to.end()) return;
        out += text.mid(done, from - done) + it->second;
        done = end;
    });
    return out + text.mid(done);
}

// A line as the in-line writer sees it: which value variables it reads and writes.
struct Flow {
    enum Kind { kStep, kVal, kCall, kOther };
    Kind kind = kOther;
    std::vector<QByteArray> reads;
    std::vector<QByteArray> writes;
};

Flow flowOf(const QByteArray& line)
{
    const QByteArray code = codeOf(line);
    Flow f;
    const qsizetype colon = code.indexOf(':');
    if (code.startsWith("#val") && colon > 4 && isDigits(code.left(colon), 4)) {
        f.kind = Flow::kVal;
        f.writes.push_back("_" + code.mid(1, colon - 1));
        f.reads = valTokens(code.mid(colon + 1));
        return f;
    }
    if (code.startsWith("#func")) f.kind = Flow::kStep;
    else if (code.startsWith("#sub") && !code.startsWith("#sub:")) f.kind = Flow::kCall;
    const QByteArray text = f.kind == Flow::kOther && colon >= 0 ? code.mid(colon + 1) : code;
    for (const QByteArray& v : valTokens(text)) {
        const qsizetype at = text.indexOf("&" + v);
        const bool written = at >= 0 && (at + 1 + v.size() == text.size() || !std::isdigit(static_cast<unsigned char>(text[at + 1 + v.size()])));
        (written ? f.writes : f.reads).push_back(v);
    }
    return f;
}

// The variables of a run of lines and where each is written.
class FlowTable {
public:
    explicit FlowTable(const std::vector<Flow>& flows) : m_flows(flows)
    {
        for (std::size_t i = 0; i < flows.size(); ++i)
            for (const QByteArray& v : flows[i].writes) m_writer[v].push_back(i);
    }
    std::size_t writers(const QByteArray& v) const
    {
        const auto it = m_writer.find(v);
        return it == m_writer.end() ? 0 : it->second.size();
    }
    // Whether a read of v at line pos gets the value v keeps from then on: v is one of fixed,
    // or its one writer is a step or call ahead of pos, or a value line whose operands are so.
    bool settled(const QByteArray& v, std::size_t pos, const std::vector<QByteArray>& fixed, int depth = 0) const
    {
        if (std::find(fixed.begin(), fixed.end(), v) != fixed.end()) return true;
        if (writers(v) != 1 || depth > 32) return false;
        const std::size_t w = m_writer.at(v)[0];
        if (m_flows[w].kind != Flow::kVal) return w < pos;
        return std::all_of(m_flows[w].reads.begin(), m_flows[w].reads.end(),
                           [&](const QByteArray& r) { return settled(r, pos, fixed, depth + 1); });
    }
    // Whether a read of read reaches v, itself or through value lines.
    bool reaches(const QByteArray& read, const QByteArray& v, int depth = 0) const
    {
        if (read == v) return true;
        const auto it = m_writer.find(read);
        if (it == m_writer.end() || depth > 32) return false;
        for (std::size_t w : it->second)
            if (m_flows[w].kind == Flow::kVal)
                for (const QByteArray& r : m_flows[w].reads)
                    if (reaches(r, v, depth + 1)) return true;
        return false;
    }

private:
    const std::vector<Flow>& m_flows;
    std::map<QByteArray, std::vector<std::size_t>> m_writer;
};

// The numbered parameters of a unit ("#inK:_valN" or "#outK:_valN"), when they run from 1 on.
bool unitParams(const QList<QByteArray>& unit, const char* kind, std::vector<QByteArray>& out)
{
    std::map<int, QByteArray> byNo;
    const QByteArray head = kind;
    for (const QByteArray& line : unit) {
        const QByteArray code = codeOf(line);
        const qsizetype colon = code.indexOf(':');
        if (!code.startsWith(head) || colon < 0 || !isDigits(code.left(colon), head.size())) continue;
        byNo[code.mid(head.size(), colon - head.size()).toInt()] = code.mid(colon + 1);
    }
    for (const auto& [no, var] : byNo) {
        if (no != int(out.size()) + 1) return false;
        out.push_back(var);
    }
    return true;
}

// The lines that compute a call of unit in line (empty when they would not compute what the
// call does); fresh numbers the unit's own variables.
QList<QByteArray> inlineCall(const QList<QByteArray>& unit, const std::vector<QByteArray>& args,
                             const std::vector<QByteArray>& outs, int& fresh)
{
    std::vector<QByteArray> ins, results;
    if (!unitParams(unit, "#in", ins) || !unitParams(unit, "#out", results)) return {};
    if (ins.size() != args.size() || results.size() != outs.size()) return {};
    QList<QByteArray> body;
    std::vector<Flow> flows;
    for (const QByteArray& line : unit) {
        const QByteArray code = codeOf(line);
        if (code.isEmpty() || code.startsWith("#name:") || code.startsWith("#in") || code.startsWith("#out")) continue;
        flows.push_back(flowOf(line));
        if (flows.back().kind != Flow::kStep && flows.back().kind != Flow::kVal) return {};
        body.append(line);
    }
    const FlowTable table(flows);
    for (const Flow& f : flows)
        for (const QByteArray& v : f.writes)
            if (table.writers(v) != 1 || std::find(ins.begin(), ins.end(), v) != ins.end()) return {};
    for (std::size_t i = 0; i < flows.size(); ++i)
        if (flows[i].kind == Flow::kStep)
            for (const QByteArray& v : flows[i].reads)
                if (!table.settled(v, i, ins)) return {};
    std::map<QByteArray, QByteArray> to;
    for (std::size_t k = 0; k < results.size(); ++k) {
        const QByteArray& r = results[k];
        if (table.writers(r) != 1 || !table.settled(r, flows.size(), ins) || to.count(r)) return {};
        to[r] = outs[k];
    }
    for (std::size_t k = 0; k < ins.size(); ++k) to[ins[k]] = args[k];
    for (const Flow& f : flows)
        for (const QByteArray& v : f.writes)
            if (!to.count(v)) to[v] = "_val" + QByteArray::number(fresh++);
    QList<QByteArray> out;
    for (const QByteArray& line : body) {
        const QByteArray code = codeOf(line);
        const qsizetype colon = code.indexOf(':');
        const QByteArray rest = renameVals(code.mid(colon + 1), to);
        if (code.startsWith("#val")) out.append("#val" + to.at("_" + code.mid(1, colon - 1)).mid(4) + ":" + rest);
        else out.append("#func0:" + rest);
    }
    return out;
}

// Steps are numbered in line order.
void numberSteps(QList<QByteArray>& lines, qsizetype first)
{
    int step = 0;
    for (qsizetype i = first; i < lines.size(); ++i) {
        QByteArray& line = lines[i];
        if (!line.startsWith("#func")) continue;
        const qsizetype colon = line.indexOf(':');
        line = "#func" + QByteArray::number(++step) + line.mid(colon);
    }
}

} // namespace

void inlinePureRuleCalls(QList<QByteArray>& lines, qsizetype first, const std::vector<QList<QByteArray>>& units,
                         const std::vector<bool>& pure, std::vector<bool>& kept)
{
    int fresh = 1;
    for (qsizetype i = first; i < lines.size(); ++i) {
        const Flow f = flowOf(lines[i]);
        for (const auto* vars : {&f.reads, &f.writes})
            for (const QByteArray& v : *vars) fresh = std::max(fresh, v.mid(4).toInt() + 1);
    }
    bool changed = false;
    for (qsizetype i = first; i < lines.size(); ++i) {
        const QByteArray code = codeOf(lines[i]);
        if (!code.startsWith("#sub") || code.startsWith("#sub:")) continue;
        const qsizetype open = code.indexOf('(');
        bool ok = false;
        const int k = code.mid(4, open - 4).trimmed().toInt(&ok);
        if (!ok || k < 1 || k > int(pure.size()) || k > int(units.size()) || !pure[std::size_t(k - 1)]) continue;
        if (kept.size() < pure.size()) kept.resize(pure.size(), false);
        if (!kept[std::size_t(k - 1)]) {
            kept[std::size_t(k - 1)] = true;
            continue;
        }
        std::vector<QByteArray> args, outs;
        if (!callArgs(code, open, args, outs)) continue;
        std::vector<Flow> flows;
        for (qsizetype j = first; j < lines.size(); ++j) flows.push_back(flowOf(lines[j]));
        const FlowTable table(flows);
        const std::size_t at = std::size_t(i - first);
        const auto argSettled = [&](const QByteArray& a) {
            return (isNumber(a) && !a.startsWith('-')) || isNoteMember(a) || (isValVar(a) && table.settled(a, at, {}));
        };
        // The caller's outputs: written by this call alone and read by nothing ahead of it.
        const auto outAlone = [&](const QByteArray& v) {
            if (table.writers(v) != 1) return false;
            for (std::size_t j = 0; j < at; ++j)
                for (const QByteArray& r : flows[j].reads)
                    if (table.reaches(r, v)) return false;
            return true;
        };
        if (!std::all_of(args.begin(), args.end(), argSettled) || !std::all_of(outs.begin(), outs.end(), outAlone)) continue;
        int next = fresh;
        const QList<QByteArray> body = inlineCall(units[std::size_t(k - 1)], args, outs, next);
        if (body.isEmpty()) continue;
        fresh = next;
        lines.remove(i);
        for (qsizetype j = 0; j < body.size(); ++j) lines.insert(i + j, body[j]);
        i += body.size() - 1;
        changed = true;
    }
    if (changed) numberSteps(lines, first);
}

bool isPureRuleUnit(const QList<QByteArray>& unit, const std::vector<bool>& pure)
{
    for (const QByteArray& line : unit) {
        const QByteArray code = codeOf(line);
        if (code.isEmpty() || code.startsWith("#name:")) continue;
        if (code.startsWith("#in") || code.startsWith("#out")) {
            if (!isValVar(code.mid(code.indexOf(':') + 1))) return false;
            continue;
        }
        const Parsed p = parseLine(line, pure);
        // A break inside a helper is left where it is.
        if (p.kind == Kind::Barrier || code.contains("CArticSrchBreak(")) return false;
    }
    return true;
}

void orderRuleSetGuards(QList<QByteArray>& lines, qsizetype first, const std::vector<bool>& pure)
{
    std::vector<Parsed> parsed;
    std::map<QByteArray, int> writers;  // how many lines of the set write each value variable
    for (qsizetype i = first; i < lines.size(); ++i) {
        parsed.push_back(parseLine(lines[i], pure));
        if (parsed.back().kind != Kind::Barrier)
            for (const QByteArray& v : parsed.back().writes) ++writers[v];
    }
    // Any other line writes value variables too: count its outputs.
    for (qsizetype i = first; i < lines.size(); ++i) {
        const Parsed& p = parsed[std::size_t(i - first)];
        if (p.kind != Kind::Barrier) continue;
        const QByteArray code = codeOf(lines[i]);
        for (qsizetype at = code.indexOf("&_val"); at >= 0; at = code.indexOf("&_val", at + 1)) {
            qsizetype end = at + 1;
            while (end < code.size() && (std::isalnum(static_cast<unsigned char>(code[end])) || code[end] == '_')) ++end;
            ++writers[code.mid(at + 1, end - at - 1)];
        }
    }
    std::size_t region = 0;
    while (region < parsed.size() && parsed[region].kind != Kind::Barrier) ++region;

    std::vector<QByteArray> guardWritten;
    std::vector<QByteArray> readBehind;  // read by earlier lines that stay behind the guards
    std::vector<bool> guard(region, false);
    for (std::size_t i = 0; i < region; ++i) {
        const Parsed& p = parsed[i];
        const auto known = [&](const QByteArray& v) {
            return writers[v] == 1 && std::find(guardWritten.begin(), guardWritten.end(), v) != guardWritten.end();
        };
        // Written once, and read by no earlier line that stays behind: moved ahead of that line,
        // the guard would hand it the new value instead of the one it read before.
        const auto once = [&](const QByteArray& v) {
            return writers[v] == 1 && std::find(readBehind.begin(), readBehind.end(), v) == readBehind.end();
        };
        if (p.kind != Kind::Guardable || !std::all_of(p.reads.begin(), p.reads.end(), known) ||
            !std::all_of(p.writes.begin(), p.writes.end(), once)) {
            readBehind.insert(readBehind.end(), p.reads.begin(), p.reads.end());
            continue;
        }
        guard[i] = true;
        guardWritten.insert(guardWritten.end(), p.writes.begin(), p.writes.end());
    }
    QList<QByteArray> ordered;
    for (int pass = 0; pass < 2; ++pass)
        for (std::size_t i = 0; i < region; ++i)
            if (guard[i] == (pass == 0)) ordered.append(lines[first + qsizetype(i)]);
    for (std::size_t i = 0; i < region; ++i) lines[first + qsizetype(i)] = ordered[qsizetype(i)];

    numberSteps(lines, first);
}
