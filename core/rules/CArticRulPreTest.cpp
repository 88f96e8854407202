#include "rules/CArticRulPreTest.h"

#include "base/Numbers.h"
#include "rules/ArticRulCodes.h"
#include "rules/CArticRulDataEvnt.h"
#include "rules/CArticRulDataVal.h"
#include "rules/CArticRulElm.h"
#include "rules/CArticRulSet.h"
#include "rules/CArticSrchEvnt.h"
#include "work/CArticWrkEvnt.h"

#include <algorithm>
#include <cstddef>
#include <unordered_set>

bool CArticRulProbe::IsNoteMember(int code)
{
    switch (code) {
    case rul::kMemTime:
    case rul::kMemDur:
    case rul::kMemKey:
    case rul::kMemVelo:
    case rul::kMemProb: return true;
    default: return false;
    }
}

namespace {

// NoteMember in line, for the pre-test's own reads.
[[gnu::always_inline]] inline double ReadNoteMember(const CArticWrkEvnt& note, int code, double arg)
{
    switch (code) {
    case rul::kMemTime: return static_cast<double>(note.GetTime());
    case rul::kMemDur: return static_cast<double>(note.GetGateTime());
    case rul::kMemKey: return note.GetPost1();
    case rul::kMemVelo: return note.GetPost2();
    default: {
        const std::int32_t setNo = qv::Numbers::TruncToInt32(arg);
        return setNo >= 0 ? note.GetProb(static_cast<std::uint32_t>(setNo)) : 0.0;
    }
    }
}

} // namespace

double CArticRulProbe::NoteMember(const CArticWrkEvnt& note, int code, double arg)
{
    return ReadNoteMember(note, code, arg);
}

// Turns the leading steps into ops, the expressions their inputs read included.
class CArticRulPreTest::Builder {
public:
    explicit Builder(const CArticRulSet& set) : m_set(set)
    {
        // Every value variable a step of the set writes: its expression gives way to the value.
        if (const CArticRulSet::SrchEvntList* list = set.GetSrchEvntList())
            for (CArticSrchEvnt* step : *list) {
                if (!step) continue;
                CArticSrchEvnt::RulElmPtrList outs;
                step->GetOutRulElmList(&outs);
                for (const CArticRulElm* elm : outs)
                    if (elm && elm->GetRulData()) m_stepWritten.insert(elm->GetRulData());
            }
    }

    std::vector<Op> ops;
    std::vector<Term> terms;
    std::vector<const CArticRulData*> written;  // per op: the variable a step wrote, or null

    // The value of var read at this point of the run, times factor; false when it cannot be
    // followed.
    bool Value(const CArticRulData* var, double factor, Operand* out)
    {
        // The latest writer in the run; a value from before the run is not known here.
        for (std::size_t i = written.size(); i-- > 0;) {
            if (written[i] == var) {
                *out = Operand{static_cast<int>(i) + 1, factor};
                return true;
            }
        }
        // A variable no step writes answers its expression.
        const auto* val = CArticRulDataCast<const CArticRulDataVal>(var);
        if (!val || val == m_set.GetDataVal() || m_stepWritten.count(var) != 0) return false;
        if (std::find(m_reading.begin(), m_reading.end(), var) != m_reading.end()) return false;
        m_reading.push_back(var);
        int index = -1;
        const bool ok = Expression(val->GetRulElmList(), &index);
        m_reading.pop_back();
        if (!ok) return false;
        *out = Operand{index + 1, factor};
        return true;
    }

    // Member code (argument arg) of the note times factor, read once by an op of its own.
    bool Member(std::uint8_t code, double arg, double factor, Operand* out)
    {
        for (std::size_t i = 0; i < ops.size(); ++i) {
            if (ops[i].kind == Op::kMember && ops[i].member == code && ops[i].arg == arg) {
                *out = Operand{static_cast<int>(i) + 1, factor};
                return true;
            }
        }
        if (ops.size() >= static_cast<std::size_t>(kMaxValues)) return false;
        Op op;
        op.kind = Op::kMember;
        op.member = code;
        op.arg = arg;
        *out = Push(op);
        out->factor = factor;
        return true;
    }

    // Appends op, computing no variable's value; an operand reading its value at factor 1.
    Operand Push(const Op& op)
    {
        ops.push_back(op);
        written.push_back(nullptr);
        return Operand{static_cast<int>(ops.size()), 1.0};
    }

    // A new op computing list as a read walks it (CArticRulDataVal), its index in *index; false
    // for an operand the walk could skip or that cannot be followed.
    bool Expression(const CArticRulElmList* list, int* index)
    {
        std::vector<Term> own;
        if (list) {
            for (const CArticRulElm* elm : *list) {
                if (!elm) continue;
                const double factor = elm->GetPlus() != 0 ? 1.0 : -1.0;
                Term term;
                term.sign = elm->GetSign();
                const CArticRulData* data = elm->GetRulData();
                if (data) {
                    if (data->GetKind() == CArticRulDataVal::kKind) {
                        if (elm->GetDataType() != 0 || !Value(data, factor, &term.operand)) return false;
                    } else if (data == m_set.GetDataEvnt() && CArticRulProbe::IsNoteMember(elm->GetDataType())) {
                        if (!Member(elm->GetDataType(), elm->GetData(), factor, &term.operand)) return false;
                    } else {
                        return false;
                    }
                } else if (const CArticRulElmList* group = elm->GetRulElmList()) {
                    int from = -1;
                    if (!Expression(group, &from)) return false;
                    term.operand = Operand{from + 1, factor};
                } else if (elm->GetDataType() == 0) {
                    term.operand = Operand{kOne, factor * elm->GetData()};
                } else {
                    return false;
                }
                own.push_back(term);
            }
        }
        if (ops.size() >= static_cast<std::size_t>(kMaxValues)) return false;
        Op op;
        op.kind = Op::kExpression;
        op.first = static_cast<int>(terms.size());
        op.count = static_cast<int>(own.size());
        terms.insert(terms.end(), own.begin(), own.end());
        *index = Push(op).from - 1;
        return true;
    }

private:
    const CArticRulSet& m_set;
    std::unordered_set<const CArticRulData*> m_stepWritten;
    std::vector<const CArticRulData*> m_reading;  // expressions being followed
};

namespace {

// Op kinds for a probe the pre-test computes in line: a note-info slot or bit at valid constants.
template <class Op>
bool SetInLineRead(const CArticRulProbe& probe, Op* op)
{
    if (probe.reads != CArticRulProbe::Reads::kNoteInfo && probe.reads != CArticRulProbe::Reads::kNoteInfoBit) return true;
    const std::int32_t slot = qv::Numbers::TruncToInt32(probe.in[0]);
    if (probe.inVar[0] || probe.inMember[0] != 0 || slot < 0 || slot >= CArticWrkEvnt::kNoteInfoCount) return false;
    op->slot = slot;
    op->kind = Op::kNoteInfo;
    if (probe.reads == CArticRulProbe::Reads::kNoteInfo) return true;
    const std::int32_t bit = qv::Numbers::TruncToInt32(probe.in[1]);
    if (probe.inVar[1] || probe.inMember[1] != 0 || bit < 0 || bit > 31) return false;
    op->mask = std::uint32_t{1} << bit;
    op->kind = Op::kNoteInfoBit;
    return true;
}

} // namespace

void CArticRulPreTest::Derive(const CArticRulSet& set)
{
    Drop();
    const CArticRulSet::SrchEvntList* list = set.GetSrchEvntList();
    if (!list) return;
    Builder b(set);
    std::size_t keptOps = 0;  // the run up to its last break
    int steps = 0;
    int keptSteps = 0;
    for (CArticSrchEvnt* step : *list) {
        CArticRulProbe probe;
        if (steps >= kMaxSteps) break;
        if (!step || !step->GetProbe(&probe)) break;
        if (probe.inCount < 0 || probe.inCount > CArticRulProbe::kMaxIn) break;
        if (!probe.fn && probe.inCount != 1) break;
        Op op;
        op.kind = probe.fn ? Op::kProbe : Op::kBreak;
        op.fn = probe.fn;
        op.reads = probe.reads;
        op.inCount = probe.inCount;
        if (probe.fn) {
            op.out = CArticRulDataCast<CArticRulDataVal>(probe.out);
            if (!op.out) break;
            if (!SetInLineRead(probe, &op)) break;
        }
        bool inside = true;
        for (int k = 0; k < probe.inCount && inside; ++k) {
            const auto ki = static_cast<std::size_t>(k);
            Operand& in = op.in[ki];
            if (const CArticRulData* var = probe.inVar[ki]) {
                inside = b.Value(var, probe.in[ki], &in);
            } else if (probe.inMember[ki] != 0) {
                inside = b.Member(probe.inMember[ki], probe.inMemberArg[ki], probe.in[ki], &in);
            } else {
                in = Operand{kOne, probe.in[ki]};
            }
        }
        if (!inside || b.ops.size() >= static_cast<std::size_t>(kMaxValues)) break;
        b.ops.push_back(op);
        b.written.push_back(probe.out);
        ++steps;
        if (!probe.fn) {
            keptOps = b.ops.size();
            keptSteps = steps;
        }
    }
    if (keptOps == 0) return;
    b.ops.resize(keptOps);
    m_ops = std::move(b.ops);
    m_terms = std::move(b.terms);
    m_steps = keptSteps;
    DeriveLead();
}

void CArticRulPreTest::DeriveLead()
{
    m_lead = Lead::kNone;
    if (m_ops.size() < 2 || m_ops[1].kind != Op::kBreak || m_ops[1].in[0].from != 1) return;
    const Op& first = m_ops[0];
    const double factor = m_ops[1].in[0].factor;
    if (first.kind == Op::kNoteInfo || first.kind == Op::kNoteInfoBit) {
        m_lead = Lead::kSlot;
        m_leadSlot = first.slot;
        m_leadMask = first.mask;
        m_leadFactor = factor;
        return;
    }
    const bool key = first.reads == CArticRulProbe::Reads::kKey;
    if (first.kind != Op::kProbe || (!key && first.reads != CArticRulProbe::Reads::kVelocity)) return;
    double in[CArticRulProbe::kMaxIn] = {};
    for (int k = 0; k < first.inCount; ++k) {
        const Operand& o = first.in[static_cast<std::size_t>(k)];
        if (o.from != kOne) return;
        in[k] = o.factor;
    }
    // The probe reads nothing of the note but that byte: its answer for each byte, once.
    CArticWrkEvnt probe;
    m_leadBytes = {};
    for (int byte = 0; byte < 256; ++byte) {
        const auto b = static_cast<std::uint8_t>(byte);
        if (key) probe.SetPost1(b);
        else probe.SetPost2(b);
        if (factor * first.fn(probe, in) == 0.0) m_leadBytes[b >> 6] |= std::uint64_t{1} << (b & 63);
    }
    m_lead = key ? Lead::kKey : Lead::kVelocity;
}

bool CArticRulPreTest::Evaluate(const CArticWrkEvnt& note, bool write) const
{
    // values[kOne] is 1.0, values[i + 1] the value op i computed; a break computes none, and no
    // op reads one from a break.
    double values[kMaxValues + 1];
    values[kOne] = 1.0;
    double* const value = values + 1;
    const auto read = [&values](const Operand& o) { return o.factor * values[o.from]; };
    const Op* const ops = m_ops.data();
    const std::size_t count = m_ops.size();
    for (std::size_t i = 0; i < count; ++i) {
        const Op& op = ops[i];
        switch (op.kind) {
        case Op::kBreak:
            if (read(op.in[0]) == 0.0) return true;
            break;
        case Op::kNoteInfo:
        case Op::kNoteInfoBit: value[i] = SlotValue(note.GetNoteInfo(op.slot), op.mask); break;
        case Op::kMember: value[i] = ReadNoteMember(note, op.member, op.arg); break;
        case Op::kExpression: {
            // Left to right, each term joined to the result by the operator of the term before.
            const Term* t = m_terms.data() + op.first;
            double result = op.count > 0 ? read(t[0].operand) : 0.0;
            for (int j = 1; j < op.count; ++j) result = CArticRulElm::Link(result, t[j - 1].sign, read(t[j].operand));
            value[i] = result;
            break;
        }
        case Op::kProbe: {
            double in[CArticRulProbe::kMaxIn] = {};
            for (int k = 0; k < op.inCount; ++k) in[k] = read(op.in[static_cast<std::size_t>(k)]);
            value[i] = op.fn(note, in);
            break;
        }
        }
    }
    if (write)
        for (std::size_t i = 0; i < count; ++i)
            if (ops[i].out) ops[i].out->Write(value[i]);
    return false;
}
