#include "rules/CArticRulPreTest.h"

#include "base/CacheAudit.h"
#include "base/Numbers.h"
#include "rules/ArticRulCodes.h"
#include "rules/CArticRulDataEvnt.h"
#include "rules/CArticRulDataVal.h"
#include "rules/CArticRulElm.h"
#include "rules/CArticRulSet.h"
#include "rules/CArticRulStopTableMemo.h"
#include "rules/CArticSrchEvnt.h"
#include "work/CArticWrkEvnt.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <string>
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

// ReadNoteMember of the note the facts give, reading what they carry.
[[gnu::always_inline]] inline double ReadNoteMember(const CArticRulPreTest::Facts& note, int code, double arg)
{
    switch (code) {
    case rul::kMemKey: return note.key;
    case rul::kMemVelo: return note.velocity;
    case rul::kMemTime:
        if (note.times) return static_cast<double>(note.times->time);
        break;
    case rul::kMemDur:
        if (note.times) return static_cast<double>(note.times->gate);
        break;
    default: {
        const std::int32_t setNo = qv::Numbers::TruncToInt32(arg);
        if (setNo < 0) return 0.0;
        if (setNo == note.probSet) return note.prob;
        return note.note->GetProb(static_cast<std::uint32_t>(setNo));
    }
    }
    return ReadNoteMember(*note.note, code, arg);
}

} // namespace

double CArticRulProbe::NoteMember(const CArticWrkEvnt& note, int code, double arg)
{
    return ReadNoteMember(note, code, arg);
}

// Turns the leading steps into ops, the expressions their inputs read included.
class CArticRulPreTest::Builder {
public:
    explicit Builder(const CArticRulSet& set) : m_set(set) {}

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
        if (!val || val == m_set.GetDataVal() || StepWritten().count(var) != 0) return false;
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
    // Every value variable a step of the set writes: its expression gives way to the value.
    // Gathered when first asked: many runs never follow an expression.
    const std::unordered_set<const CArticRulData*>& StepWritten()
    {
        if (m_stepWrittenKnown) return m_stepWritten;
        m_stepWrittenKnown = true;
        if (const CArticRulSet::SrchEvntList* list = m_set.GetSrchEvntList())
            for (CArticSrchEvnt* step : *list) {
                if (!step) continue;
                CArticSrchEvnt::RulElmPtrList outs;
                step->GetOutRulElmList(&outs);
                for (const CArticRulElm* elm : outs)
                    if (elm && elm->GetRulData()) m_stepWritten.insert(elm->GetRulData());
            }
        return m_stepWritten;
    }

    const CArticRulSet& m_set;
    bool m_stepWrittenKnown = false;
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

// An expression's terms read left to right, each joined to the result by the operator of the
// term before, as a read of the expression joins them.
template <class Term, class Read>
double Fold(const Term* t, int count, Read read)
{
    double result = count > 0 ? read(t[0]) : 0.0;
    for (int j = 1; j < count; ++j) result = CArticRulElm::Link(result, t[j - 1].sign, read(t[j]));
    return result;
}

} // namespace

// Turns the ops of the leading steps into the run form: the breaks answered from one note
// field, then the others each after the values it needs.
class CArticRulPreTest::Compiler {
public:
    Compiler(const std::vector<Op>& ops, const std::vector<Term>& terms) : m_ops(ops), m_terms(terms) {}

    void Compile(CArticRulPreTest* pt)
    {
        const std::size_t n = m_ops.size();
        std::vector<char> emitted(n, 0);
        std::vector<std::size_t> generic;
        std::vector<std::pair<std::size_t, MemoKey>> memos;  // the breaks and their keys
        for (std::size_t i = 0; i < n; ++i) {
            if (m_ops[i].kind != Op::kBreak) continue;
            FieldTest test;
            MemoTest memo;
            if (AsFieldTest(i, &test)) {
                if (!Never(test)) Keep(test, pt);
            } else if (AsMemoTest(i, &memo)) {
                memos.emplace_back(i, memo.key);
            } else {
                generic.push_back(i);
            }
        }
        // The breaks that follow from the same fields make one test: it stops when one of them
        // does, their code together, apart from the other tests'.
        std::vector<char> grouped(memos.size(), 0);
        for (std::size_t g = 0; g < memos.size(); ++g) {
            if (grouped[g]) continue;
            MemoTest memo;
            memo.key = memos[g].second;
            memo.first = pt->m_memoCode.size();
            std::vector<char> own(n, 0);
            for (std::size_t j = g; j < memos.size(); ++j) {
                if (grouped[j] || !SameFields(memos[j].second, memo.key)) continue;
                grouped[j] = 1;
                Emit(memos[j].first, own, pt->m_memoCode, pt);
            }
            memo.end = pt->m_memoCode.size();
            pt->m_memoTests.push_back(memo);
        }
        for (std::size_t b : generic) Emit(b, emitted, pt->m_code, pt);
        pt->m_restAt = pt->m_code.size();
        for (std::size_t i = 0; i < n; ++i)
            if (m_ops[i].out) Emit(i, emitted, pt->m_code, pt);
        for (std::size_t i = 0; i < n; ++i)
            if (m_ops[i].out) pt->m_writes.emplace_back(static_cast<int>(i) + 1, m_ops[i].out);
        RememberValues(generic, pt);
        pt->m_probSet = ProbSetRead(*pt);
    }

private:
    // The set number of the first Prob cell that a memo's key reads, else that the code reads;
    // -1 for none.
    static std::int32_t ProbSetRead(const CArticRulPreTest& pt)
    {
        for (const MemoTest& t : pt.m_memoTests)
            for (int k = 0; k < t.key.leafCount; ++k)
                if (t.key.leaves[static_cast<std::size_t>(k)].probSet >= 0) return t.key.leaves[static_cast<std::size_t>(k)].probSet;
        for (const std::vector<Code>* code : {&pt.m_memoCode, &pt.m_code})
            for (const Code& c : *code)
                if (c.kind == Code::kMember && c.member == rul::kMemProb && qv::Numbers::TruncToInt32(c.arg) >= 0)
                    return qv::Numbers::TruncToInt32(c.arg);
        return -1;
    }

    // A key or velocity test joins the bytes it stops on; the others are kept in turn.
    static void Keep(const FieldTest& test, CArticRulPreTest* pt)
    {
        if (test.field != Field::kKey && test.field != Field::kVelocity) {
            pt->m_tests.push_back(test);
            return;
        }
        std::array<std::uint64_t, 4>& stops = test.field == Field::kKey ? pt->m_keyStops : pt->m_veloStops;
        for (std::size_t w = 0; w < stops.size(); ++w) stops[w] |= test.bytes[w];
        pt->m_hasFixedStops = true;
    }

    // The operands op i reads.
    template <class Fn>
    void EachOperand(std::size_t i, Fn fn) const
    {
        const Op& op = m_ops[i];
        if (op.kind == Op::kExpression) {
            for (int j = 0; j < op.count; ++j) fn(m_terms[static_cast<std::size_t>(op.first + j)].operand);
        } else if (op.kind == Op::kProbe || op.kind == Op::kBreak) {
            for (int k = 0; k < op.inCount; ++k) fn(op.in[static_cast<std::size_t>(k)]);
        }
    }

    // Op i after the ops it reads that are not emitted yet, in step order, onto code.
    void Emit(std::size_t i, std::vector<char>& emitted, std::vector<Code>& code, CArticRulPreTest* pt) const
    {
        if (emitted[i]) return;
        emitted[i] = 1;
        EachOperand(i, [&](const Operand& o) {
            if (o.from != kOne) Emit(static_cast<std::size_t>(o.from - 1), emitted, code, pt);
        });
        const Op& op = m_ops[i];
        Code c;
        c.to = static_cast<int>(i) + 1;
        c.first = static_cast<int>(pt->m_terms.size());
        switch (op.kind) {
        case Op::kNoteInfo: c.kind = Code::kSlot; break;
        case Op::kNoteInfoBit: c.kind = Code::kBit; break;
        case Op::kMember: c.kind = Code::kMember; break;
        case Op::kProbe: c.kind = Code::kProbe; break;
        case Op::kExpression: c.kind = Code::kExpression; break;
        case Op::kBreak: c.kind = Code::kBreak; break;
        }
        c.member = op.member;
        c.slot = op.slot;
        c.mask = op.mask;
        c.arg = op.arg;
        c.fn = op.fn;
        if (op.kind == Op::kExpression) {
            for (int j = 0; j < op.count; ++j) pt->m_terms.push_back(m_terms[static_cast<std::size_t>(op.first + j)]);
            if (op.count == 2) {
                switch (m_terms[static_cast<std::size_t>(op.first)].sign) {
                case CArticRulElm::kSignAdd: c.kind = Code::kAdd; break;
                case CArticRulElm::kSignSub: c.kind = Code::kSub; break;
                case CArticRulElm::kSignMul: c.kind = Code::kMul; break;
                case CArticRulElm::kSignDiv: c.kind = Code::kDiv; break;
                default: break;
                }
            }
        } else {
            EachOperand(i, [&](const Operand& o) { pt->m_terms.push_back(Term{o, 0}); });
        }
        c.count = static_cast<std::uint16_t>(pt->m_terms.size() - static_cast<std::size_t>(c.first));
        code.push_back(c);
    }

    // The note fields the value of op i follows from, at most kMaxLeaves of them, joined to
    // leaves; false when it reads more, or reads the note otherwise.
    static constexpr std::size_t kMaxLeaves = 2;
    bool LeavesOf(std::size_t i, std::vector<Leaf>& leaves, std::vector<char>& seen) const
    {
        if (seen[i]) return true;
        seen[i] = 1;
        const Op& op = m_ops[i];
        Leaf own;
        switch (op.kind) {
        case Op::kNoteInfoBit: own = Leaf{Field::kBit, op.slot, op.mask}; break;
        case Op::kNoteInfo: own = Leaf{Field::kSlot, op.slot}; break;
        case Op::kMember:
            if (op.member == rul::kMemKey) own = Leaf{Field::kKey, 0};
            else if (op.member == rul::kMemVelo) own = Leaf{Field::kVelocity, 0};
            else own = Leaf{Field::kMember, 0, 0, op.member, op.arg};
            break;
        case Op::kProbe:
            if (op.reads == CArticRulProbe::Reads::kNone) break;
            if (op.reads == CArticRulProbe::Reads::kKey) own = Leaf{Field::kKey, 0};
            else if (op.reads == CArticRulProbe::Reads::kVelocity) own = Leaf{Field::kVelocity, 0};
            else return false;
            break;
        case Op::kExpression:
        case Op::kBreak: break;
        }
        if (own.slot >= 0 && std::none_of(leaves.begin(), leaves.end(), [&](const Leaf& l) { return l.Same(own); })) {
            if (leaves.size() >= kMaxLeaves) return false;
            leaves.push_back(own);
        }
        bool ok = true;
        EachOperand(i, [&](const Operand& o) {
            if (ok && o.from != kOne) ok = LeavesOf(static_cast<std::size_t>(o.from - 1), leaves, seen);
        });
        return ok;
    }

    // The value op i computes when the source field reads field (the ops it reads computed into
    // values before it, as the evaluation computes them).
    double Value(std::size_t i, const CArticWrkEvnt& note, double field, std::vector<double>& values) const
    {
        const Op& op = m_ops[i];
        const auto read = [&values](const Operand& o) { return o.factor * values[static_cast<std::size_t>(o.from)]; };
        switch (op.kind) {
        case Op::kNoteInfo:
        case Op::kNoteInfoBit: return field;
        case Op::kMember: return ReadNoteMember(note, op.member, op.arg);
        case Op::kExpression:
            return Fold(m_terms.data() + op.first, op.count, [&read](const Term& t) { return read(t.operand); });
        case Op::kProbe: {
            double in[CArticRulProbe::kMaxIn] = {};
            for (int k = 0; k < op.inCount; ++k) in[k] = read(op.in[static_cast<std::size_t>(k)]);
            return op.fn(note, in);
        }
        case Op::kBreak: break;
        }
        return read(op.in[0]);
    }

    // Whether break b stops when its field reads field (a byte for the key or velocity, 0.0 or
    // 1.0 for a bit). m_values is set up by the caller; each need is computed before any op
    // reads it (an op reads only earlier ops), so nothing of an earlier call is read.
    bool Stops(std::size_t b, const CArticWrkEvnt& note, double field)
    {
        for (std::size_t i : m_needs) m_values[i + 1] = Value(i, note, field, m_values);
        return Value(b, note, field, m_values) == 0.0;
    }

    // The key of a memo of values that follow from leaves: false when one is the time (which
    // no two notes share).
    static bool AsMemoKey(const std::vector<Leaf>& leaves, MemoKey* key)
    {
        for (const Leaf& l : leaves)
            if (l.field == Field::kMember && l.member == rul::kMemTime) return false;
        std::copy(leaves.begin(), leaves.end(), key->leaves.begin());
        key->leafCount = static_cast<int>(leaves.size());
        for (Leaf& l : key->leaves) {
            if (l.field == Field::kSlot) l.mask = ~std::uint32_t{0};  // the whole slot
            if (l.field == Field::kMember && l.member == rul::kMemProb)
                l.probSet = std::max(qv::Numbers::TruncToInt32(l.arg), std::int32_t{-1});  // as ReadNoteMember reads it
        }
        return true;
    }

    // Whether two keys read the same fields (in either order).
    static bool SameFields(const MemoKey& a, const MemoKey& b)
    {
        const auto holds = [](const MemoKey& key, const Leaf& l) {
            for (int k = 0; k < key.leafCount; ++k) {
                const Leaf& o = key.leaves[static_cast<std::size_t>(k)];
                if (o.Same(l) && o.probSet == l.probSet) return true;
            }
            return false;
        };
        if (a.leafCount != b.leafCount) return false;
        for (int k = 0; k < a.leafCount; ++k)
            if (!holds(b, a.leaves[static_cast<std::size_t>(k)])) return false;
        return true;
    }

    // Break b as a memo test: its value follows from one or two fields.
    bool AsMemoTest(std::size_t b, MemoTest* test) const
    {
        std::vector<Leaf> leaves;
        std::vector<char> seen(m_ops.size(), 0);
        return LeavesOf(b, leaves, seen) && !leaves.empty() && AsMemoKey(leaves, &test->key);
    }

    // The run past the lead (the generic breaks, then the values written) remembered by its
    // fields, when together they follow from one or two (and not from none).
    void RememberValues(const std::vector<std::size_t>& generic, CArticRulPreTest* pt) const
    {
        if (pt->m_code.empty() || pt->m_writes.size() > static_cast<std::size_t>(CArticRulValueMemo::kMaxValues)) return;
        std::vector<Leaf> leaves;
        std::vector<char> seen(m_ops.size(), 0);
        for (std::size_t b : generic)
            if (!LeavesOf(b, leaves, seen)) return;
        for (std::size_t i = 0; i < m_ops.size(); ++i)
            if (m_ops[i].out && !LeavesOf(i, leaves, seen)) return;
        if (leaves.empty() || !AsMemoKey(leaves, &pt->m_valueKey)) return;
        pt->m_remembersValues = true;
        pt->m_valueMemo.Reset(static_cast<int>(pt->m_writes.size()));
    }

    bool AsFieldTest(std::size_t b, FieldTest* test)
    {
        std::vector<Leaf> leaves;
        std::vector<char> seen(m_ops.size(), 0);
        if (!LeavesOf(b, leaves, seen) || leaves.size() != 1 || leaves[0].field == Field::kMember) return false;
        const Leaf& src = leaves[0];
        test->field = src.field;
        test->slot = src.slot;
        test->mask = src.mask;
        if (src.field == Field::kSlot) {
            // Only the slot read as it is, broken on directly.
            const Operand& in = m_ops[b].in[0];
            if (in.from == kOne || m_ops[static_cast<std::size_t>(in.from - 1)].kind != Op::kNoteInfo) return false;
            test->factor = in.factor;
            return true;
        }
        m_needs.clear();
        for (std::size_t i = 0; i < b; ++i)
            if (seen[i]) m_needs.push_back(i);
        m_values.assign(m_ops.size() + 1, 0.0);
        m_values[kOne] = 1.0;
        CArticWrkEvnt note;  // the probes read nothing of it but the key or velocity
        if (src.field == Field::kBit) {
            test->stopClear = Stops(b, note, 0.0);
            test->stopSet = Stops(b, note, 1.0);
            return true;
        }
        // The same test met before (in any set) has its table kept.
        CArticRulStopTableMemo& memo = CArticRulStopTableMemo::ForThread();
        const bool keyed = StopKey(b, src.field, &m_key);
        if (const CArticRulStopTableMemo::Table* kept = keyed ? memo.Find(m_key) : nullptr) {
            test->bytes = *kept;
            if constexpr (qv::audit::kOn) {
                static thread_local std::uint32_t uses = 0;
                if (qv::audit::Due(uses, qv::audit::kEvery))
                    qv::audit::Expect("CArticRulStopTableMemo", *kept, StopBytes(b, src.field, note),
                                      "bytes a key or velocity break stops on");
            }
            return true;
        }
        test->bytes = StopBytes(b, src.field, note);
        if (keyed) memo.Keep(m_key, test->bytes);
        return true;
    }

    // The bytes of field on which break b stops, each computed on note with field set to it (the
    // probes read nothing else of it); m_needs and m_values set up as Stops needs them.
    CArticRulStopTableMemo::Table StopBytes(std::size_t b, Field field, CArticWrkEvnt& note)
    {
        CArticRulStopTableMemo::Table bytes{};
        for (int byte = 0; byte < 256; ++byte) {
            const auto v = static_cast<std::uint8_t>(byte);
            if (field == Field::kKey) note.SetPost1(v);
            else note.SetPost2(v);
            if (Stops(b, note, 0.0)) bytes[v >> 6] |= std::uint64_t{1} << (v & 63);
        }
        return bytes;
    }

    // The memo key of break b's test of field (CArticRulStopTableMemo): the field, then the ops
    // m_needs lists and b, in that order, each with all that Value reads of it, an operand given
    // as the place of its op in that order (0 for kOne). False when an operand comes from an op
    // outside them.
    bool StopKey(std::size_t b, Field field, std::string* key) const
    {
        key->clear();
        const auto put = [key](const auto& part) { key->append(reinterpret_cast<const char*>(&part), sizeof part); };
        bool inside = true;
        const auto putOperand = [&](const Operand& o) {
            int place = 0;
            if (o.from != kOne) {
                const auto at = std::lower_bound(m_needs.begin(), m_needs.end(), static_cast<std::size_t>(o.from - 1));
                if (at == m_needs.end() || *at != static_cast<std::size_t>(o.from - 1)) inside = false;
                place = static_cast<int>(at - m_needs.begin()) + 1;
            }
            put(place);
            put(o.factor);
        };
        put(field);
        for (std::size_t n = 0; n <= m_needs.size(); ++n) {
            const Op& op = m_ops[n < m_needs.size() ? m_needs[n] : b];
            put(op.kind);
            put(op.member);
            put(op.arg);
            put(op.slot);
            put(op.mask);
            put(op.fn);
            put(op.inCount);
            for (const Operand& o : op.in) putOperand(o);
            put(op.count);
            if (op.kind == Op::kExpression)
                for (int j = 0; j < op.count; ++j) {
                    const Term& t = m_terms[static_cast<std::size_t>(op.first + j)];
                    putOperand(t.operand);
                    put(t.sign);
                }
        }
        return inside;
    }

    // A test that stops no note.
    static bool Never(const FieldTest& t)
    {
        switch (t.field) {
        case Field::kSlot:
        case Field::kMember: return false;
        case Field::kBit: return !t.stopClear && !t.stopSet;
        case Field::kKey:
        case Field::kVelocity: break;
        }
        return t.bytes == std::array<std::uint64_t, 4>{};
    }

    const std::vector<Op>& m_ops;
    const std::vector<Term>& m_terms;
    std::vector<std::size_t> m_needs;  // the ops the break being worked out reads, in order
    std::vector<double> m_values;      // their values
    std::string m_key;                 // StopKey's, its room reused
};

void CArticRulPreTest::Derive(const CArticRulSet& set)
{
    Drop();
    m_derived = true;
    m_stamp = CArticRulElm::GetChangeStamp();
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
    Compiler(b.ops, b.terms).Compile(this);
    m_steps = keptSteps;
}

std::uint64_t CArticRulPreTest::Leaf::ReadOther(const Facts& note) const
{
    switch (field) {
    case Field::kSlot:
    case Field::kBit: break;
    case Field::kKey: return note.key;
    case Field::kVelocity: return note.velocity;
    case Field::kMember: return std::bit_cast<std::uint64_t>(ReadNoteMember(note, member, arg));
    }
    return static_cast<std::uint32_t>(SlotOf(note.infoSlots, slot)) & mask;
}

bool CArticRulPreTest::MemoStops(const Facts& note) const
{
    for (const MemoTest& t : m_memoTests) {
        const CArticRulBreakMemo::Key key = t.key.Read(note);
        CArticRulBreakMemo::Answer answer = t.memo.Find(key);
        if (answer == CArticRulBreakMemo::Answer::kUnknown) {
            const bool stops = Stops(t, note);
            t.memo.Put(key, stops);
            answer = stops ? CArticRulBreakMemo::Answer::kStops : CArticRulBreakMemo::Answer::kGoesOn;
        } else if constexpr (qv::audit::kOn) {
            static thread_local std::uint32_t uses = 0;
            if (qv::audit::Due(uses, qv::audit::kEvery) && Stops(t, note) != (answer == CArticRulBreakMemo::Answer::kStops))
                qv::audit::Mismatch("CArticRulBreakMemo", "whether a break stops a note");
        }
        if (answer == CArticRulBreakMemo::Answer::kStops) return true;
    }
    return false;
}

bool CArticRulPreTest::Stops(const MemoTest& t, const Facts& note) const
{
    double values[kMaxValues + 1];
    values[kOne] = 1.0;
    const Code* const code = m_memoCode.data();
    return Run(code + t.first, code + t.end, note, values);
}

bool CArticRulPreTest::CannotFire(const CArticWrkEvnt& note) const
{
    return LeadStops(note) || Evaluate(FactsOf(note), false);
}

bool CArticRulPreTest::Enter(const CArticWrkEvnt& note) const { return LeadStops(note) || Evaluate(FactsOf(note), true); }

bool CArticRulPreTest::Run(const Code* c, const Code* end, const Facts& note, double* values) const
{
    const Term* const terms = m_terms.data();
    const auto read = [values](const Term& t) { return t.operand.factor * values[t.operand.from]; };
    for (; c != end; ++c) {
        switch (c->kind) {
        case Code::kBreak:
            if (read(terms[c->first]) == 0.0) return true;
            break;
        case Code::kAdd: values[c->to] = read(terms[c->first]) + read(terms[c->first + 1]); break;
        case Code::kSub: values[c->to] = read(terms[c->first]) - read(terms[c->first + 1]); break;
        case Code::kMul: values[c->to] = read(terms[c->first]) * read(terms[c->first + 1]); break;
        case Code::kDiv: values[c->to] = read(terms[c->first]) / read(terms[c->first + 1]); break;
        case Code::kSlot: values[c->to] = static_cast<double>(SlotOf(note.infoSlots, c->slot)); break;
        case Code::kBit:
            values[c->to] = (static_cast<std::uint32_t>(SlotOf(note.infoSlots, c->slot)) & c->mask) != 0 ? 1.0 : 0.0;
            break;
        case Code::kMember: values[c->to] = ReadNoteMember(note, c->member, c->arg); break;
        case Code::kExpression: values[c->to] = Fold(terms + c->first, c->count, read); break;
        case Code::kProbe: {
            const Term* t = terms + c->first;
            double in[CArticRulProbe::kMaxIn] = {};
            for (int k = 0; k < c->count; ++k) in[k] = read(t[k]);
            values[c->to] = c->fn(*note.note, in);
            break;
        }
        }
    }
    return false;
}

bool CArticRulPreTest::Evaluate(const Facts& note, bool write) const
{
    // values[kOne] is 1.0, values[i + 1] the value op i computed; a break computes none, and no
    // op reads one from a break.
    double values[kMaxValues + 1];
    values[kOne] = 1.0;
    const Code* const code = m_code.data();
    if (!m_remembersValues) {
        // No break follows m_restAt: a write runs the code in one go.
        if (Run(code, code + (write ? m_code.size() : m_restAt), note, values)) return true;
        if (!write) return false;
        for (const auto& [at, out] : m_writes) out->Write(values[at]);
        return false;
    }
    const CArticRulBreakMemo::Key key = m_valueKey.Read(note);
    bool stops = false;
    const double* held = nullptr;
    if (!m_valueMemo.Find(key, &stops, &held)) {
        double written[CArticRulValueMemo::kMaxValues] = {};
        stops = Outcome(note, written);
        held = m_valueMemo.Put(key, stops, written);
    } else if constexpr (qv::audit::kOn) {
        AuditValues(note, stops, held);
    }
    if (stops) return true;
    if (write)
        for (std::size_t i = 0; i < m_writes.size(); ++i) m_writes[i].second->Write(held[i]);
    return false;
}

bool CArticRulPreTest::Outcome(const Facts& note, double* written) const
{
    double values[kMaxValues + 1];
    values[kOne] = 1.0;
    const Code* const code = m_code.data();
    if (Run(code, code + m_restAt, note, values)) return true;
    Run(code + m_restAt, code + m_code.size(), note, values);
    for (std::size_t i = 0; i < m_writes.size(); ++i) written[i] = values[m_writes[i].first];
    return false;
}

void CArticRulPreTest::AuditValues(const Facts& note, bool stops, const double* held) const
{
    static thread_local std::uint32_t uses = 0;
    if (!qv::audit::Due(uses, qv::audit::kEvery)) return;
    double written[CArticRulValueMemo::kMaxValues] = {};
    bool same = Outcome(note, written) == stops;
    // Compared by their bits: a NaN written is held as it was.
    for (std::size_t i = 0; same && !stops && i < m_writes.size(); ++i)
        same = std::bit_cast<std::uint64_t>(written[i]) == std::bit_cast<std::uint64_t>(held[i]);
    if (!same) qv::audit::Mismatch("CArticRulValueMemo", "outcome of the steps on a note and the values they write");
}
