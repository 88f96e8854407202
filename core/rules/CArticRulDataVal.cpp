#include "rules/CArticRulDataVal.h"

#include "rules/CArticRulDataEvnt.h"
#include "rules/CArticRulDataExv.h"
#include "rules/CArticRulSet.h"
#include "work/CArticWrkEvnt.h"

#include <utility>

namespace {

// Marks a value variable as being evaluated for the lifetime of the guard.
template <class ReadState>
class EvalGuard {
public:
    EvalGuard(bool& flag, ReadState& state) : m_flag(flag), m_state(state)
    {
        m_flag = true;
        if (m_state.depth++ == 0) ++m_state.read;
    }
    ~EvalGuard()
    {
        m_flag = false;
        --m_state.depth;
    }
    EvalGuard(const EvalGuard&) = delete;
    EvalGuard& operator=(const EvalGuard&) = delete;

private:
    bool& m_flag;
    ReadState& m_state;
};

// The event carries a non-zero exclusion cell for one of the listed numbers.
bool CarriesMark(const CArticWrkEvnt* evnt, const CArticDataList& list)
{
    for (const CArticData& cell : list) {
        std::int32_t n = cell.GetIntData();
        if (n >= 0 && evnt->GetExv(static_cast<std::uint32_t>(n)) != 0) return true;
    }
    return false;
}

} // namespace

CArticRulDataVal::CArticRulDataVal(CArticRulSet* owner, std::uint32_t dataNo)
    : CArticRulData(owner, dataNo),
      m_rulElmList(std::make_unique<CArticRulElmList>()),
      m_exvNoList(std::make_unique<CArticDataList>()),
      m_invNoList(std::make_unique<CArticDataList>())
{
}

CArticRulDataVal& CArticRulDataVal::operator=(const CArticRulDataVal& src)
{
    if (this == &src) return *this;
    CArticRulData::operator=(src);
    DropCode();
    // The lists this variable has are refilled in place (the copies empty them first).
    if (src.m_rulElmList) {
        if (!m_rulElmList) NewRulElmList();
        CopyRulElmList(src.m_rulElmList.get());
    }
    if (src.m_exvNoList) {
        if (!m_exvNoList) NewExvNoList();
        CopyExvNoList(src.m_exvNoList.get());
    }
    if (src.m_invNoList) {
        if (!m_invNoList) NewInvNoList();
        CopyInvNoList(src.m_invNoList.get());
    }
    return *this;
}

CArticRulDataVal::~CArticRulDataVal() = default;

void CArticRulDataVal::NewRulElmList()
{
    DropCode();
    m_rulElmList = std::make_unique<CArticRulElmList>();
}

void CArticRulDataVal::NewExvNoList() { m_exvNoList = std::make_unique<CArticDataList>(); }
void CArticRulDataVal::NewInvNoList() { m_invNoList = std::make_unique<CArticDataList>(); }
void CArticRulDataVal::DeleteRulElmList()
{
    DropCode();
    m_rulElmList.reset();
}

void CArticRulDataVal::DeleteExvNoList() { m_exvNoList.reset(); }
void CArticRulDataVal::DeleteInvNoList() { m_invNoList.reset(); }

void CArticRulDataVal::ClearRulElmList()
{
    DropCode();
    if (m_rulElmList) m_rulElmList->DeleteAll();
}

void CArticRulDataVal::ClearExvNoList()
{
    if (m_exvNoList) m_exvNoList->RemoveAll();
}

void CArticRulDataVal::ClearInvNoList()
{
    if (m_invNoList) m_invNoList->RemoveAll();
}

void CArticRulDataVal::CopyRulElmList(const CArticRulElmList* src)
{
    if (!src || !m_rulElmList || src == m_rulElmList.get()) return;
    DropCode();
    m_rulElmList->DeleteAll();
    m_rulElmList->AppendCopies(*src);
}

void CArticRulDataVal::CopyExvNoList(const CArticDataList* src)
{
    if (!src || !m_exvNoList || src == m_exvNoList.get()) return;
    m_exvNoList->RemoveAll();
    for (const CArticData& cell : *src) m_exvNoList->AddTail(CArticData(cell.GetIntData()));
}

void CArticRulDataVal::CopyInvNoList(const CArticDataList* src)
{
    if (!src || !m_invNoList || src == m_invNoList.get()) return;
    m_invNoList->RemoveAll();
    for (const CArticData& cell : *src) m_invNoList->AddTail(CArticData(cell.GetIntData()));
}

double CArticRulDataVal::GetData() { return Read(); }

void CArticRulDataVal::AuditCode() const
{
    if (!m_code.IsValid()) return;
    static thread_local std::uint32_t uses = 0;
    if (qv::audit::Due(uses, qv::audit::kEvery) && !m_code.Holds(m_rulElmList.get(), this))
        qv::audit::Mismatch("CArticRulValCode", "flat form of a value variable's expression");
}

double CArticRulDataVal::ReadExpression()
{
    // Outside any evaluation (where no variable is under evaluation), a code that passes no
    // operand over: what ReadEvaluated does for it, in one (no frame of its own: the run is
    // its last call).
    return t_read.depth == 0 ? ReadExpressionAtTop() : ReadEvaluated();
}

double CArticRulDataVal::ReadExpressionAtTop()
{
    if (m_code.RunsPlain()) {
        ++m_evalCount;
        return m_code.RunPlain();
    }
    return ReadEvaluated();
}

double CArticRulDataVal::ReadEvaluated()
{
    ReadState& state = t_read;
    if (m_evaluating) {
        ++state.cuts;
        return 0.0;
    }
    if (state.depth > 0 && m_cacheRead == state.read) return m_cacheValue;
    // Nothing below changes the loop or an element before the run: checked once.
    const bool valid = m_code.IsValid();
    // What the evaluation below does for a constant, without the guard and the run.
    if (valid && m_code.IsConstantCode()) return ReadConstant();
    if (valid && m_code.ReadsNoValCode()) {
        // Its run reaches no value variable, so the guard below would change nothing it reads
        // and count no cut: what it leaves, without it. A top-level read keeps nothing (no later
        // read takes its number).
        std::uint64_t none = 0;
        ++m_evalCount;
        const double value = m_code.Run(none);
        if (state.depth > 0) {
            m_cacheRead = state.read;
            m_cacheValue = value;
        }
        return value;
    }
    if (valid && state.depth == 0 && m_code.ReadsTree()) {
        // A top-level read that reaches no variable twice and not itself: the guard and the
        // kept values below would cut nothing and answer no read from a kept value.
        std::uint64_t none = 0;
        ++m_evalCount;
        return m_code.Run(none);
    }
    EvalGuard<ReadState> guard(m_evaluating, state);
    const std::uint64_t cuts = state.cuts;
    ++m_evalCount;
    const double value = valid ? m_code.Run(state.cuts) : Evaluate(state.cuts);
    m_cacheRead = cuts == state.cuts ? state.read : 0;
    m_cacheValue = value;
    return value;
}

double CArticRulDataVal::Evaluate(std::uint64_t& cuts)
{
    if (!CArticRulValCode::InLoop()) return GetData(m_rulElmList.get());
    if (!m_code.IsValid()) {
        m_plainElm = nullptr;
        m_code.Build(m_rulElmList.get(), this);
    }
    return m_code.Run(cuts);
}

double CArticRulDataVal::GetData(const qv::PtrList<CArticRulElm>* list)
{
    if (!list || list->IsEmpty()) return 0.0;

    double result = 0.0;
    bool first = true;
    std::uint8_t pending = CArticRulElm::kSignNone;
    for (const CArticRulElm* elm : *list) {
        if (!elm) continue;
        const double factor = elm->GetPlus() != 0 ? 1.0 : -1.0;

        double value = 0.0;
        bool readable = false;
        CArticRulData* data = elm->GetRulData();
        if (data) {
            switch (data->GetKind()) {
            case CArticRulDataVal::kKind: {
                auto* val = static_cast<CArticRulDataVal*>(data);
                // A variable whose evaluation is under way reaches itself: no value.
                if (elm->GetDataType() == 0 && !val->IsEvaluating()) {
                    value = val->Read();
                    readable = true;
                } else if (elm->GetDataType() == 0) {
                    ++t_read.cuts;
                }
                break;
            }
            case CArticRulDataExv::kKind:
                if (elm->GetDataType() == 0) {
                    value = static_cast<CArticRulDataExv*>(data)->GetData();
                    readable = true;
                }
                break;
            case CArticRulDataEvnt::kKind:
                readable = static_cast<CArticRulDataEvnt*>(data)->GetMember(elm->GetDataType(), elm->GetData(), &value) == 0;
                break;
            default: break;
            }
        } else if (const CArticRulElmList* group = elm->GetRulElmList()) {
            value = GetData(group);
            readable = true;
        } else if (elm->GetDataType() == 0) {
            value = elm->GetData();
            readable = true;
        }
        if (!readable) continue;  // skipped together with its operator

        const double term = factor * value;
        if (first) {
            result = term;
            first = false;
        } else {
            result = CArticRulElm::Link(result, pending, term);
        }
        pending = elm->GetSign();
    }
    return result;
}

int CArticRulDataVal::GetRulElmList(CArticRulElmList** out) const
{
    if (out) *out = m_rulElmList.get();
    return 1;
}

CArticRulElmList* CArticRulDataVal::GetRulElmList() const { return m_rulElmList.get(); }

int CArticRulDataVal::GetExvNoList(CArticDataList** out) const
{
    if (out) *out = m_exvNoList.get();
    return 1;
}

CArticDataList* CArticRulDataVal::GetExvNoList() const { return m_exvNoList.get(); }

int CArticRulDataVal::GetInvNoList(CArticDataList** out) const
{
    if (out) *out = m_invNoList.get();
    return 1;
}

CArticDataList* CArticRulDataVal::GetInvNoList() const { return m_invNoList.get(); }

int CArticRulDataVal::GetExv() const
{
    CArticRulSet* owner = GetRulSet();
    if (!owner || !m_exvNoList) return 1;
    const CArticWrkEvnt* evnt = owner->GetWrkEvnt();
    if (!evnt) return 1;
    return CarriesMark(evnt, *m_exvNoList) ? 0 : 1;
}

int CArticRulDataVal::GetInv() const
{
    CArticRulSet* owner = GetRulSet();
    if (!owner || !m_invNoList) return 1;
    const CArticWrkEvnt* evnt = owner->GetWrkEvnt();
    if (!evnt || m_invNoList->IsEmpty()) return 1;
    return CarriesMark(evnt, *m_invNoList) ? 1 : 0;
}

void CArticRulDataVal::SetRulElmList(std::unique_ptr<CArticRulElmList> list)
{
    DropCode();
    m_rulElmList = std::move(list);
}

void CArticRulDataVal::SetData(double value)
{
    Write(value);
}

void CArticRulDataVal::WriteAnew(double value)
{
    // A subroutine's slots write their variables on every call: a constant over a constant
    // keeps its element.
    CArticRulElm* only = m_rulElmList && m_rulElmList->GetCount() == 1 ? m_rulElmList->GetHead() : nullptr;
    if (!only || !only->RenewConstant(value)) {
        ReplaceByConstant(value);
        return;
    }
    m_code.SetConstant(value);
    m_plainElm = only;
}

void CArticRulDataVal::ReplaceByConstant(double value)
{
    if (!m_rulElmList) NewRulElmList();
    m_rulElmList->DeleteAll();
    auto elm = std::make_unique<CArticRulElm>(value);
    CArticRulElm* only = elm.get();
    m_rulElmList->AddTail(elm.release());
    m_code.SetConstant(value);
    m_plainElm = only;
}

int CArticRulDataVal::AddExvNo(std::int32_t setNo)
{
    if (!m_exvNoList) return 1;
    m_exvNoList->AddTail(CArticData(setNo));
    return 0;
}

int CArticRulDataVal::AddInvNo(std::int32_t setNo)
{
    if (!m_invNoList) return 1;
    m_invNoList->AddTail(CArticData(setNo));
    return 0;
}

int CArticRulDataVal::ReplaceProb(double value)
{
    if (!m_rulElmList || m_rulElmList->IsEmpty()) return 1;
    CArticRulElm* first = m_rulElmList->GetHead();
    if (!first) return 1;
    DropCode();
    first->SetData(value);
    return 0;
}
