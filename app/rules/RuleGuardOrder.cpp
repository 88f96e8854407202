#include "rules/RuleGuardOrder.h"

#include <algorithm>
#include <cctype>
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

Parsed parseStep(const QByteArray& code)
{
    Parsed p;
    p.step = true;
    const qsizetype colon = code.indexOf(':');
    const qsizetype open = code.indexOf('(');
    std::vector<QByteArray> ins;
    if (colon < 0 || open < colon || !callArgs(code, open, ins, p.writes)) return p;
    const QByteArray name = code.mid(colon + 1, open - colon - 1).trimmed();
    static const QByteArray kNoteTests[] = {"CArticSrchKeyCmp",  "CArticSrchKeyLess",  "CArticSrchKeyMore",
                                            "CArticSrchVeloCmp", "CArticSrchVeloLess", "CArticSrchVeloMore"};
    static const QByteArray kValueSteps[] = {"CArticSrchValCmp", "CArticSrchValLess", "CArticSrchValMore",
                                             "CArticSrchInt",    "CArticSrchRem",     "CArticSrchLim"};
    bool pure = false;
    if (std::find(std::begin(kNoteTests), std::end(kNoteTests), name) != std::end(kNoteTests)) {
        pure = !ins.empty() && ins[0] == "_thisEvnt" && std::all_of(ins.begin() + 1, ins.end(), isNumber);
    } else if (name == "CArticSrchGetNoteInfo") {
        pure = ins.size() == 2 && ins[0] == "_thisEvnt" && intIn(ins[1], 0, 9);
    } else if (name == "CArticSrchGetNoteInfoBit") {
        pure = ins.size() == 3 && ins[0] == "_thisEvnt" && intIn(ins[1], 0, 9) && intIn(ins[2], 0, 31);
    } else if (std::find(std::begin(kValueSteps), std::end(kValueSteps), name) != std::end(kValueSteps) ||
               name == "CArticSrchBreak") {
        pure = !ins.empty() && std::all_of(ins.begin(), ins.end(), [&](const QByteArray& a) { return numberOperand(a, p.reads); });
    }
    if (pure && p.writes.size() == (name == "CArticSrchBreak" ? 0u : 1u)) p.kind = Kind::Guardable;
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

} // namespace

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
    std::vector<bool> guard(region, false);
    for (std::size_t i = 0; i < region; ++i) {
        const Parsed& p = parsed[i];
        if (p.kind != Kind::Guardable) continue;
        const auto known = [&](const QByteArray& v) {
            return writers[v] == 1 && std::find(guardWritten.begin(), guardWritten.end(), v) != guardWritten.end();
        };
        const auto once = [&](const QByteArray& v) { return writers[v] == 1; };
        if (!std::all_of(p.reads.begin(), p.reads.end(), known) || !std::all_of(p.writes.begin(), p.writes.end(), once)) continue;
        guard[i] = true;
        guardWritten.insert(guardWritten.end(), p.writes.begin(), p.writes.end());
    }
    QList<QByteArray> ordered;
    for (int pass = 0; pass < 2; ++pass)
        for (std::size_t i = 0; i < region; ++i)
            if (guard[i] == (pass == 0)) ordered.append(lines[first + qsizetype(i)]);
    for (std::size_t i = 0; i < region; ++i) lines[first + qsizetype(i)] = ordered[qsizetype(i)];

    // Steps are numbered in line order.
    int step = 0;
    for (qsizetype i = first; i < lines.size(); ++i) {
        QByteArray& line = lines[i];
        if (!line.startsWith("#func")) continue;
        const qsizetype colon = line.indexOf(':');
        line = "#func" + QByteArray::number(++step) + line.mid(colon);
    }
}
