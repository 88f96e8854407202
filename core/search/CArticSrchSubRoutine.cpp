/*
 * Carries out a script's call of a numbered subroutine. Search tests the condition, finds the
 * callee, refuses a call that would recurse or nest too deep, then binds the note, copies the
 * inputs, runs the callee and copies its outputs back, in that order. Arguments meet parameters by
 * position in the two element lists, which the step owns and which may be missing after a delete.
 * The running flag on the callee and a per-thread depth count are shared by nested calls and held
 * by RunningGuard.
 */
#include "search/CArticSrchSubRoutine.h"

#include "rules/CArticRul.h"
#include "rules/CArticRulDataInOut.h"
#include "rules/CArticRulDataVal.h"
#include "rules/CArticRulSet.h"
#include "rules/CArticRulSub.h"

// Both lists must exist before arguments can be appended or copied in. Inside a constructor these
// virtual calls run this class's versions, not an override.
CArticSrchSubRoutine::CArticSrchSubRoutine(CArticRulSet* rulSet, std::uint32_t evntNo)
    : CArticRulCallStep(rulSet, evntNo)
{
    NewRulElmInList();
    NewRulElmOutList();
}

// m_callee is not copied, so the copy looks up its callee itself, in its own set's container.
CArticSrchSubRoutine& CArticSrchSubRoutine::operator=(const CArticSrchSubRoutine& src)
{
    if (this == &src) return *this;
    CArticSrchEvnt::operator=(src);
    m_subNo = src.m_subNo;
    if (src.m_inList) {
        if (!m_inList) NewRulElmInList();
        CopyRulElmInList(src.m_inList.get());
    }
    if (src.m_outList) {
        if (!m_outList) NewRulElmOutList();
        CopyRulElmOutList(src.m_outList.get());
    }
    m_condition = src.m_condition;
    return *this;
}

CArticSrchSubRoutine::~CArticSrchSubRoutine()
{
    DeleteRulElmInList();
    DeleteRulElmOutList();
}

void CArticSrchSubRoutine::NewRulElmInList() { m_inList = std::make_unique<CArticRulElmList>(); }
void CArticSrchSubRoutine::NewRulElmOutList() { m_outList = std::make_unique<CArticRulElmList>(); }
void CArticSrchSubRoutine::DeleteRulElmInList() { m_inList.reset(); }
void CArticSrchSubRoutine::DeleteRulElmOutList() { m_outList.reset(); }

void CArticSrchSubRoutine::ClearRulElmInList()
{
    if (m_inList) m_inList->DeleteAll();
}

void CArticSrchSubRoutine::ClearRulElmOutList()
{
    if (m_outList) m_outList->DeleteAll();
}

void CArticSrchSubRoutine::CopyRulElmInList(const qv::PtrList<CArticRulElm>* list)
{
    // Copying a list onto itself stops here, since DeleteAll would destroy the elements about to
    // be copied.
    if (!m_inList || !list || list == m_inList.get()) return;
    m_inList->DeleteAll();
    m_inList->AppendCopies(*list);
}

void CArticSrchSubRoutine::CopyRulElmOutList(const qv::PtrList<CArticRulElm>* list)
{
    if (!m_outList || !list || list == m_outList.get()) return;
    m_outList->DeleteAll();
    m_outList->AppendCopies(*list);
}

std::int32_t CArticSrchSubRoutine::GetSubNo() const { return m_subNo; }

int CArticSrchSubRoutine::GetRulElmInList(CArticRulElmList** out) const
{
    if (out) *out = m_inList.get();
    return 1;
}

CArticRulElmList* CArticSrchSubRoutine::GetRulElmInList() const { return m_inList.get(); }

int CArticSrchSubRoutine::GetRulElmOutList(CArticRulElmList** out) const
{
    if (out) *out = m_outList.get();
    return 1;
}

CArticRulElmList* CArticSrchSubRoutine::GetRulElmOutList() const { return m_outList.get(); }
CArticRulDataVal* CArticSrchSubRoutine::GetCondition() const { return m_condition; }
void CArticSrchSubRoutine::SetSubNo(std::int32_t subNo) { m_subNo = subNo; }
void CArticSrchSubRoutine::SetCondition(CArticRulDataVal* condition) { m_condition = condition; }

void CArticSrchSubRoutine::GetInRulElmList(RulElmPtrList* list)
{
    CArticSrchEvnt::GetInRulElmList(list);
    if (list && m_inList)
        for (CArticRulElm* elm : *m_inList) list->AddTail(elm);
}

void CArticSrchSubRoutine::GetOutRulElmList(RulElmPtrList* list)
{
    CArticSrchEvnt::GetOutRulElmList(list);
    if (list && m_outList)
        for (CArticRulElm* elm : *m_outList) list->AddTail(elm);
}

namespace {

// A value variable's value; an exact one read without the virtual call.
double ConditionValue(CArticRulDataVal& condition)
{
    if (CArticRulDataVal* val = CArticRulDataCast<CArticRulDataVal>(&condition)) return val->Read();
    return condition.GetData();
}

// Deepest chain of subroutine calls in progress; every level costs stack.
constexpr int kMaxCallDepth = 256;
// Per thread, since each thread has its own stack.
thread_local int t_callDepth = 0;

// Marks the subroutine as running, and one more level of calls, for the life of the call.
class RunningGuard {
public:
    explicit RunningGuard(CArticRulSub* sub) : m_sub(sub)
    {
        m_sub->SetRunning(1);
        ++t_callDepth;
    }
    ~RunningGuard()
    {
        // Clears the flag outright instead of restoring it, so the same subroutine must not be
        // guarded twice at once; Search's IsRunning test sees to that.
        m_sub->SetRunning(0);
        --t_callDepth;
    }
    RunningGuard(const RunningGuard&) = delete;
    RunningGuard& operator=(const RunningGuard&) = delete;

private:
    CArticRulSub* m_sub;
};

} // namespace

int CArticSrchSubRoutine::Search()
{
    // Only an exact 0 skips the call; 0.5 or a negative value makes it.
    if (m_condition && ConditionValue(*m_condition) == 0.0) return 0;
    CArticRulSet* set = GetRulSet();
    if (!set || m_subNo < 0) return 0;
    CArticRul* rul = set->GetRul();
    if (!rul || !set->GetWrk()) return 0;
    CArticRulSub* sub = m_callee.Find(*rul, m_subNo);
    if (!sub) return 0;
    // A subroutine that comes back to itself would call without end and overwrite the
    // variables of the run in progress.
    if (sub->IsRunning()) return 1;
    // The first call runs at depth 0, so a chain of 256 subroutines completes and a 257th is
    // refused.
    if (t_callDepth >= kMaxCallDepth) {
        const qv::ByteString name = qv::Format("sub%d", m_subNo);
        SetErrInfo(&name);  // the runner reports this step
        return 1;
    }
    RunningGuard running(sub);

    sub->SetSetNo(set->GetSetNo());
    if (int r = sub->SetWrkEvnt(set->GetWrkEvnt())) return r;

    if (m_inList) {
        std::uint32_t k = 1;
        for (CArticRulElm* elm : *m_inList) {
            // A null element takes no position, while one without a matching parameter still does:
            // k moves on and the next argument keeps its place.
            if (!elm) continue;
            if (CArticRulDataIn* in = sub->GetDataIn(k))
                if (int r = in->Copy(elm)) return r;
            ++k;
        }
    }

    // The status is not used: outputs are copied back even when a step inside failed.
    sub->Search();

    if (m_outList) {
        std::uint32_t k = 1;
        for (CArticRulElm* elm : *m_outList) {
            if (!elm) continue;
            if (CArticRulDataOut* out = sub->GetDataOut(k))
                if (int r = out->Copy(elm)) return r;
            ++k;
        }
    }
    return 0;
}
