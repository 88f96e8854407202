#include "rules/CArticRulValCode.h"

#include "rules/ArticRulCodes.h"
#include "rules/CArticRulData.h"
#include "rules/CArticRulDataEvnt.h"
#include "rules/CArticRulDataExv.h"
#include "rules/CArticRulDataVal.h"
#include "work/CArticWrkEvnt.h"

#include <atomic>

namespace {

// Loop numbers are unique in the process.
std::atomic<std::uint64_t> g_loops{0};
thread_local int t_loopDepth = 0;

} // namespace

std::uint64_t CArticRulValCode::NextNumber() { return g_loops.fetch_add(1, std::memory_order_relaxed) + 1; }

CArticRulValCode::Loop::Loop()
{
    if (t_loopDepth++ == 0) {
        t_loop = NextNumber();
        CArticRulElm::NewStamp();  // no code built before serves this loop
    }
}

CArticRulValCode::Loop::~Loop()
{
    if (--t_loopDepth == 0) {
        t_loop = 0;
        CArticRulElm::NewStamp();  // the codes built in it serve no later read
    }
}

void CArticRulValCode::Build(const qv::PtrList<CArticRulElm>* list, const CArticRulData* owner)
{
    // Taken first: a change made while the list is read leaves the code stale.
    const std::uint64_t stamp = CArticRulElm::GetEditStamp();
    m_treeLists = s_lists.load(std::memory_order_relaxed);
    m_ops.clear();
    std::size_t last = kNoOp;
    m_constant = Append(list, last);
    m_readsNoVal = !ReadsVal(0);
    bool readsAll = !m_ops.empty();
    bool groups = false;
    for (const Op& op : m_ops) {
        if (op.kind == OpKind::kEvnt) readsAll = false;
        if (op.kind == OpKind::kGroup) groups = true;
    }
    m_plain = readsAll && !groups;
    m_grouped = readsAll && groups;
    m_form = m_plain && !m_constant ? FormRunOf(m_ops.data(), m_ops.size()) : nullptr;
    if (m_grouped)
        for (std::size_t i = 0; i < m_ops.size(); ++i)
            if (m_ops[i].kind == OpKind::kGroup) m_ops[i].body = FormRunOf(m_ops.data() + i + 1, m_ops[i].length);
    m_tree = false;
    if (owner && !m_constant && !m_readsNoVal) {
        std::vector<const CArticRulData*> seen;
        m_tree = ReachesTree(list, owner, seen);
    }
    std::uint64_t cuts = 0;
    m_value = m_constant ? Run(m_ops.data(), m_ops.data() + m_ops.size(), cuts) : 0.0;
    m_stamp = t_loop != 0 ? stamp : kStale;
}

bool CArticRulValCode::Holds(const qv::PtrList<CArticRulElm>* list, const CArticRulData* owner) const
{
    const auto same = [](double a, double b) { return a == b || (a != a && b != b); };
    CArticRulValCode fresh;
    fresh.Build(list, owner);
    if (fresh.m_constant != m_constant) return false;
    if (m_constant) return same(fresh.m_value, m_value);  // a written constant keeps no ops
    if (fresh.m_ops.size() != m_ops.size() || fresh.m_readsNoVal != m_readsNoVal || fresh.m_plain != m_plain ||
        fresh.m_grouped != m_grouped || fresh.m_form != m_form)
        return false;
    for (std::size_t i = 0; i < m_ops.size(); ++i) {
        const Op& a = m_ops[i];
        const Op& b = fresh.m_ops[i];
        if (a.kind != b.kind || a.sign != b.sign || a.dataType != b.dataType || a.factor != b.factor ||
            !same(a.data, b.data) || a.var != b.var || a.length != b.length || a.body != b.body)
            return false;
    }
    return true;
}

bool CArticRulValCode::Append(const qv::PtrList<CArticRulElm>* list, std::size_t& last)
{
    bool constant = true;
    last = kNoOp;
    if (!list) return constant;
    const std::size_t start = m_ops.size();
    for (const CArticRulElm* elm : *list) {
        if (!elm) continue;
        Op op{OpKind::kConst, elm->GetSign(), elm->GetDataType(), elm->GetPlus() != 0 ? 1.0 : -1.0, 0.0, nullptr, 0};
        // The operands the list walk can never read are left out with their operator.
        if (CArticRulData* data = elm->GetRulData()) {
            op.var = data;
            switch (data->GetKind()) {
            case CArticRulDataKind::kVal:
                if (op.dataType != 0) continue;
                op.kind = OpKind::kVal;
                break;
            case CArticRulDataKind::kExv:
                if (op.dataType != 0) continue;
                op.kind = OpKind::kExv;
                break;
            case CArticRulDataKind::kEvnt:
                if (!CArticRulDataEvnt::IsMemberCode(op.dataType)) continue;
                switch (op.dataType) {
                case rul::kMemTime: op.kind = OpKind::kTime; break;
                case rul::kMemDur: op.kind = OpKind::kDur; break;
                case rul::kMemKey: op.kind = OpKind::kKey; break;
                case rul::kMemVelo: op.kind = OpKind::kVelo; break;
                default: op.kind = OpKind::kEvnt; break;
                }
                op.data = elm->GetData();
                break;
            default: continue;
            }
            last = m_ops.size();
            m_ops.push_back(op);
            constant = false;
        } else if (const CArticRulElmList* group = elm->GetRulElmList()) {
            const std::size_t head = m_ops.size();
            op.kind = OpKind::kGroup;
            m_ops.push_back(op);
            std::size_t bodyLast = kNoOp;
            if (Append(group, bodyLast)) {
                // A group of constants: its value, once.
                std::uint64_t cuts = 0;
                op.kind = OpKind::kConst;
                op.data = Run(m_ops.data() + head + 1, m_ops.data() + m_ops.size(), cuts);
                m_ops.resize(head);
                last = head;
                m_ops.push_back(op);
            } else if (head == start && op.factor == 1.0 && !ReadsVal(head + 1)) {
                // A leading group whose operands are all read: its value is where its own walk
                // leaves the result, so its operands run in this walk, and its operator
                // follows its last operand.
                m_ops.erase(m_ops.begin() + static_cast<std::ptrdiff_t>(head));
                last = bodyLast - 1;
                m_ops[last].sign = op.sign;
                constant = false;
            } else {
                m_ops[head].length = static_cast<std::uint32_t>(m_ops.size() - head - 1);
                last = head;
                constant = false;
            }
        } else if (op.dataType == 0) {
            last = m_ops.size();
            op.data = elm->GetData();
            m_ops.push_back(op);
        }
    }
    return constant;
}

bool CArticRulValCode::ReachesTree(const qv::PtrList<CArticRulElm>* list, const CArticRulData* owner,
                                   std::vector<const CArticRulData*>& seen)
{
    // Past this many variables the walk gives up (a shared variable is then assumed).
    constexpr std::size_t kMaxSeen = 64;
    if (!list) return true;
    for (const CArticRulElm* elm : *list) {
        if (!elm) continue;
        const CArticRulData* data = elm->GetRulData();
        if (!data) {
            if (!ReachesTree(elm->GetRulElmList(), owner, seen)) return false;
            continue;
        }
        // Only a value variable read as itself is read through (as Append keeps it).
        if (data->GetKind() != CArticRulDataKind::kVal || elm->GetDataType() != 0) continue;
        if (data == owner || seen.size() >= kMaxSeen) return false;
        for (const CArticRulData* s : seen)
            if (s == data) return false;
        seen.push_back(data);
        if (!ReachesTree(static_cast<const CArticRulDataVal*>(data)->GetRulElmList(), owner, seen)) return false;
    }
    return true;
}

bool CArticRulValCode::ReadsVal(std::size_t from) const
{
    for (std::size_t i = from; i < m_ops.size(); ++i)
        if (m_ops[i].kind == OpKind::kVal) return true;
    return false;
}

inline double CArticRulValCode::ReadMemberOp(const Op& op)
{
    auto* var = static_cast<CArticRulDataEvnt*>(op.var);
    // As CArticRulDataEvnt::GetMember reads them: the designated event, or 0.
    const CArticWrkEvnt* evnt = var->GetBoundEvnt();
    if (!evnt) evnt = var->GetEvnt(1);
    if (!evnt) return 0.0;
    switch (op.kind) {
    case OpKind::kTime: return static_cast<double>(evnt->GetTime());
    case OpKind::kDur: return static_cast<double>(evnt->GetGateTime());
    case OpKind::kKey: return evnt->GetPost1();
    default: return evnt->GetPost2();
    }
}

inline bool CArticRulValCode::Read(const Op* op, const Op*& next, double& value, std::uint64_t& cuts)
{
    switch (op->kind) {
    case OpKind::kConst: value = op->data; return true;
    case OpKind::kVal: {
        auto* val = static_cast<CArticRulDataVal*>(op->var);
        // A variable whose evaluation is under way reaches itself: no value.
        if (val->IsEvaluating()) {
            ++cuts;
            return false;
        }
        value = val->Read();
        return true;
    }
    case OpKind::kExv: value = static_cast<CArticRulDataExv*>(op->var)->GetData(); return true;
    case OpKind::kTime:
    case OpKind::kDur:
    case OpKind::kKey:
    case OpKind::kVelo: value = ReadMemberOp(*op); return true;
    case OpKind::kEvnt:
        value = 0.0;
        return static_cast<CArticRulDataEvnt*>(op->var)->GetMember(op->dataType, op->data, &value) == 0;
    case OpKind::kGroup:
        next = op + 1 + op->length;
        value = Run(op + 1, next, cuts);
        return true;
    }
    return false;
}

template <CArticRulValCode::Fetch R>
inline double CArticRulValCode::ReadAs(const Op& op)
{
    if constexpr (R == Fetch::kConst) return op.data;
    // Outside any evaluation no variable is under evaluation.
    else if constexpr (R == Fetch::kVal) return static_cast<CArticRulDataVal*>(op.var)->ReadAtTop();
    else return ReadMemberOp(op);
}

inline double CArticRulValCode::ReadAtTop(const Op& op)
{
    switch (op.kind) {
    case OpKind::kConst: return ReadAs<Fetch::kConst>(op);
    case OpKind::kVal: return ReadAs<Fetch::kVal>(op);
    case OpKind::kExv: return static_cast<CArticRulDataExv*>(op.var)->GetData();
    default: return ReadAs<Fetch::kMember>(op);
    }
}

template <CArticRulValCode::Fetch First, CArticRulValCode::Fetch... Rest>
double CArticRulValCode::RunForm(const Op* ops)
{
    // Each operand read in turn, joined to the result with the operator of the one before.
    double result = ops->factor * ReadAs<First>(*ops);
    (
        [&] {
            const Op& prev = *ops++;
            const double term = ops->factor * ReadAs<Rest>(*ops);
            result = CArticRulElm::Link(result, prev.sign, term);
        }(),
        ...);
    return result;
}

struct CArticRulValCode::Form {
    static constexpr std::size_t kMaxOps = 4;
    std::size_t count;
    Fetch reads[kMaxOps];
    FormRun run;

    template <Fetch... F>
    static constexpr Form Of()
    {
        static_assert(sizeof...(F) <= kMaxOps);
        return Form{sizeof...(F), {F...}, RunForm<F...>};
    }
};

CArticRulValCode::FormRun CArticRulValCode::FormRunOf(const Op* op, std::size_t count)
{
    // The forms the scripts use most, a variable (V), a note member (M) or a constant (C) each
    // operand. Every run made for a form is code of its own, to be fetched apart from the shared
    // walk: the rarer forms take the walk.
    constexpr Fetch C = Fetch::kConst;
    constexpr Fetch V = Fetch::kVal;
    constexpr Fetch M = Fetch::kMember;
    static constexpr Form kForms[] = {
        Form::Of<V>(),          Form::Of<V, C>(),       Form::Of<V, V>(),       Form::Of<M, C>(),
        Form::Of<M, V>(),       Form::Of<M, M>(),       Form::Of<C, V>(),       Form::Of<M, V, C>(),
        Form::Of<M, M, M>(),    Form::Of<V, V, V>(),    Form::Of<V, M, M>(),    Form::Of<V, C, C>(),
        Form::Of<V, V, C, C>(), Form::Of<C, V, V, V>(), Form::Of<V, V, V, V>(),
    };
    if (count == 0 || count > Form::kMaxOps) return nullptr;
    Fetch reads[Form::kMaxOps];
    for (std::size_t i = 0; i < count; ++i) {
        switch (op[i].kind) {
        case OpKind::kConst: reads[i] = C; break;
        case OpKind::kVal: reads[i] = V; break;
        case OpKind::kTime:
        case OpKind::kDur:
        case OpKind::kKey:
        case OpKind::kVelo: reads[i] = M; break;
        default: return nullptr;
        }
    }
    for (const Form& form : kForms) {
        if (form.count != count) continue;
        bool same = true;
        for (std::size_t i = 0; i < count; ++i) same = same && form.reads[i] == reads[i];
        if (same) return form.run;
    }
    return nullptr;
}

double CArticRulValCode::RunPlainOther() const
{
    if (m_constant) return m_value;
    const Op* op = m_ops.data();
    const Op* const end = op + m_ops.size();
    if (!m_plain) {
        if (m_grouped) return RunGrouped(op, end);
        std::uint64_t none = 0;
        return Run(op, end, none);
    }
    // Every operand is read: the first starts the result, each later one joins it with the
    // operator of the one before.
    double result = op->factor * ReadAtTop(*op);
    for (const Op* prev = op++; op != end; prev = op++) result = CArticRulElm::Link(result, prev->sign, op->factor * ReadAtTop(*op));
    return result;
}

double CArticRulValCode::RunGrouped(const Op* op, const Op* end)
{
    // As RunPlain's one pass, a group's value being its body's.
    const auto read = [](const Op* o, const Op*& next) -> double {
        if (o->kind != OpKind::kGroup) {
            next = o + 1;
            return ReadAtTop(*o);
        }
        next = o + 1 + o->length;
        return o->body ? o->body(o + 1) : RunGrouped(o + 1, next);
    };
    const Op* next;
    double result = op->factor * read(op, next);
    for (const Op* prev = op; next != end; prev = op) {
        op = next;
        result = CArticRulElm::Link(result, prev->sign, op->factor * read(op, next));
    }
    return result;
}

double CArticRulValCode::Run(const Op* op, const Op* end, std::uint64_t& cuts)
{
    // The first operand read starts the result; each later one joins it with the operator of
    // the operand read before it.
    double result = 0.0;
    const Op* next = op;
    for (;; op = next) {
        if (op == end) return 0.0;
        next = op + 1;
        double value;
        if (Read(op, next, value, cuts)) {
            result = op->factor * value;
            break;
        }
    }
    std::uint8_t pending = op->sign;
    for (op = next; op != end; op = next) {
        next = op + 1;
        double value;
        if (!Read(op, next, value, cuts)) continue;
        result = CArticRulElm::Link(result, pending, op->factor * value);
        pending = op->sign;
    }
    return result;
}
