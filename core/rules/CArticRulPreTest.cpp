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

double CArticRulProbe::NoteMember(const CArticWrkEvnt& note, int code, double arg)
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
                *out = Operand{Operand::kValue, 0, static_cast<int>(i), factor, 0.0};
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
        *out = Operand{Operand::kValue, 0, index, factor, 0.0};
        return true;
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
                        term.operand = Operand{Operand::kMember, elm->GetDataType(), -1, factor, elm->GetData()};
                    } else {
                        return false;
                    }
                } else if (const CArticRulElmList* group = elm->GetRulElmList()) {
                    int from = -1;
                    if (!Expression(group, &from)) return false;
                    term.operand = Operand{Operand::kValue, 0, from, factor, 0.0};
                } else if (elm->GetDataType() == 0) {
                    term.operand = Operand{Operand::kConst, 0, -1, factor * elm->GetData(), 0.0};
                } else {
                    return false;
                }
                own.push_back(term);
            }
        }
        if (ops.size() >= static_cast<std::size_t>(kMaxValues)) return false;
        Op op;
        op.first = static_cast<int>(terms.size());
        op.count = static_cast<int>(own.size());
        terms.insert(terms.end(), own.begin(), own.end());
        ops.push_back(op);
        written.push_back(nullptr);
        *index = static_cast<int>(ops.size()) - 1;
        return true;
    }

private:
    const CArticRulSet& m_set;
    std::unordered_set<const CArticRulData*> m_stepWritten;
    std::vector<const CArticRulData*> m_reading;  // expressions being followed
};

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
        op.fn = probe.fn;
        op.inCount = probe.inCount;
        if (probe.fn) {
            op.out = CArticRulDataCast<CArticRulDataVal>(probe.out);
            if (!op.out) break;
        }
        bool inside = true;
        for (int k = 0; k < probe.inCount && inside; ++k) {
            const auto ki = static_cast<std::size_t>(k);
            Operand& in = op.in[ki];
            if (const CArticRulData* var = probe.inVar[ki]) {
                inside = b.Value(var, probe.in[ki], &in);
            } else if (probe.inMember[ki] != 0) {
                in = Operand{Operand::kMember, probe.inMember[ki], -1, probe.in[ki], probe.inMemberArg[ki]};
            } else {
                in = Operand{Operand::kConst, 0, -1, probe.in[ki], 0.0};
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
}

bool CArticRulPreTest::Evaluate(const CArticWrkEvnt& note, bool write) const
{
    // The value each op computed; a break computes none, and no op reads one from a break.
    double values[kMaxValues];
    const auto read = [&](const Operand& o) {
        switch (o.kind) {
        case Operand::kConst: return o.factor;
        case Operand::kValue: return o.factor * values[o.from];
        default: return o.factor * CArticRulProbe::NoteMember(note, o.member, o.arg);
        }
    };
    const Op* const ops = m_ops.data();
    const std::size_t count = m_ops.size();
    for (std::size_t i = 0; i < count; ++i) {
        const Op& op = ops[i];
        if (op.count >= 0) {
            // Left to right, each term joined to the result by the operator of the term before.
            double result = 0.0;
            std::uint8_t pending = CArticRulElm::kSignNone;
            const Term* t = m_terms.data() + op.first;
            for (int j = 0; j < op.count; ++j) {
                const double term = read(t[j].operand);
                result = j == 0 ? term : CArticRulElm::Link(result, pending, term);
                pending = t[j].sign;
            }
            values[i] = result;
            continue;
        }
        double in[CArticRulProbe::kMaxIn] = {};
        for (int k = 0; k < op.inCount; ++k) in[k] = read(op.in[static_cast<std::size_t>(k)]);
        if (op.fn) values[i] = op.fn(note, in);
        else if (in[0] == 0.0) return true;
    }
    if (write)
        for (std::size_t i = 0; i < count; ++i)
            if (ops[i].out) ops[i].out->Write(values[i]);
    return false;
}
