/*
 * Keeps the ordered list of time ranges and runs the divide and merge steps over them. The list
 * holds raw pointers that the manager deletes, while the master model, expression tree and rules
 * are borrowed. Construction and Clear both leave a single general range from 0 to kEndOfTime, so
 * rules apply everywhere until ranges are edited. Edit rebuilds the list from records, reusing the
 * ranges they name and deleting the rest. The list-wide steps follow list order and stop at the
 * first failure.
 */
#include "loader/CArticTimeMgr.h"

#include "base/Texts.h"
#include "expr/CArticExp.h"
#include "loader/CArticTimeData.h"
#include "loader/CArticTimeInfo.h"
#include "work/CArticWrk.h"

namespace {

template <class T>
int MgrOutOf(T* object, T** out)
{
    if (!out) return 0;
    *out = object;
    return 1;
}

} // namespace

CArticTimeMgr::CArticTimeMgr(CArticWrk* wrk, CArticExp* exp, CArticRul* rul)
    : m_wrk(wrk), m_exp(exp), m_rul(rul), m_list(std::make_unique<InfoList>())
{
    // The new range asks this manager for its master rules while being constructed, so m_rul has
    // to be set before this call.
    Initialize();
}

CArticTimeMgr::~CArticTimeMgr() { ClearTimeInfoList(); }

void CArticTimeMgr::ClearTimeInfoList()
{
    if (!m_list) return;
    for (CArticTimeInfo* info : *m_list) delete info;
    m_list->RemoveAll();
}

void CArticTimeMgr::Initialize()
{
    ClearTimeInfoList();
    AddTail(0, kEndOfTime, CArticTimeInfo::kRulGeneral, "");
}

void CArticTimeMgr::Clear()
{
    if (m_list) Initialize();
}

int CArticTimeMgr::GetCount() const { return m_list ? m_list->GetCount() : 0; }

int CArticTimeMgr::AddTail(std::int64_t start, std::int64_t end, int rulType, const qv::ByteString& fileName)
{
    if (!m_list) return 1;
    auto* info = new CArticTimeInfo(this);
    info->SetTimeS(start);
    info->SetTimeE(end);
    info->SetRulType(rulType);
    info->SetRulFileName(fileName);
    m_list->AddTail(info);
    return 0;
}

// Clear runs first because it resets the rule type and file name. It also empties the range's
// model, so the range needs dividing again before it is used.
int CArticTimeMgr::Set(int index, std::int64_t start, std::int64_t end, int rulType, const qv::ByteString& fileName)
{
    CArticTimeInfo* info = GetTimeInfo(index);
    if (!info) return 1;
    info->Clear();
    info->SetTimeS(start);
    info->SetTimeE(end);
    info->SetRulType(rulType);
    info->SetRulFileName(fileName);
    return 0;
}

int CArticTimeMgr::Remove(int index)
{
    const qv::Position p = m_list ? m_list->FindIndex(index) : nullptr;
    if (!p) return 1;
    delete m_list->GetAt(p);
    m_list->RemoveAt(p);
    return 0;
}

// With valid pointers and an index past the end, the outputs are zeroed and 1 is returned; a null
// pointer or negative index leaves them untouched.
int CArticTimeMgr::Get(int index, std::int64_t* start, std::int64_t* end, int* rulType,
                       qv::ByteString* fileName) const
{
    if (!start || !end || !rulType || !fileName || index < 0) return 1;
    *start = 0;
    *end = 0;
    *rulType = 0;
    fileName->clear();
    const CArticTimeInfo* info = GetTimeInfo(index);
    if (!info) return 1;
    *start = info->GetTimeS();
    *end = info->GetTimeE();
    *rulType = info->GetRulType();
    *fileName = info->GetRulFileName();
    return 0;
}

int CArticTimeMgr::GetTimeInfo(int index, CArticTimeInfo** out) const
{
    if (!out) return 0;
    *out = GetTimeInfo(index);
    // Unlike the other status getters, this one returns 0 for a missing object too.
    return *out ? 1 : 0;
}

CArticTimeInfo* CArticTimeMgr::GetTimeInfo(int index) const
{
    const qv::Position p = m_list ? m_list->FindIndex(index) : nullptr;
    return p ? m_list->GetAt(p) : nullptr;
}

int CArticTimeMgr::GetInfoStrList(qv::StringList& list)
{
    list.RemoveAll();
    if (!m_wrk || m_wrk->GetCount() == 0 || !m_list) return 1;
    // Numbers count the lines written, not list positions: if the second of three ranges has no
    // text, the third is labelled 2.
    int number = 0;
    for (CArticTimeInfo* info : *m_list) {
        const qv::ByteString text = info->GetString();
        if (text.empty()) continue;
        list.AddTail(qv::txt::kTimeRangeLabel + qv::Format("%-3d", ++number) + text);
    }
    return 0;
}

int CArticTimeMgr::GetWrk(CArticWrk** out) const { return MgrOutOf(m_wrk, out); }
int CArticTimeMgr::GetExp(CArticExp** out) const { return MgrOutOf(m_exp, out); }
int CArticTimeMgr::GetRul(CArticRul** out) const { return MgrOutOf(m_rul, out); }

// An empty list counts as failure and gives 1. After a nonzero result the later ranges are not
// visited, and the earlier ones keep what was done to them.
template <class Fn>
int CArticTimeMgr::ForEachRange(Fn fn)
{
    if (!m_list || m_list->IsEmpty()) return 1;
    for (CArticTimeInfo* info : *m_list)
        if (const int r = fn(*info)) return r;
    return 0;
}

int CArticTimeMgr::Devide()
{
    return ForEachRange([](CArticTimeInfo& info) { return info.Devide(); });
}

int CArticTimeMgr::Merge(int fingering)
{
    // The text is dropped before any range is visited, so it is gone even when the merge then
    // fails.
    if (m_exp) m_exp->ClearEvntStrList();
    return ForEachRange([fingering](CArticTimeInfo& info) { return info.Merge(fingering); });
}

int CArticTimeMgr::MergeWrk(int fingering)
{
    return ForEachRange([fingering](CArticTimeInfo& info) { return info.MergeWrk(fingering); });
}

int CArticTimeMgr::MergeExp()
{
    if (m_exp) m_exp->ClearEvntStrList();
    return ForEachRange([](CArticTimeInfo& info) { return info.MergeExp(); });
}

// Suppose the list holds A and B, and the records are an unedited B and one naming no range. B is
// kept without being divided again, a new range C is made, A is deleted, the list becomes B, C,
// and changed is 1.
int CArticTimeMgr::Edit(DataList* records, int* changed)
{
    if (!m_list || !records || !changed) return 0;
    *changed = 0;
    InfoList collected;
    auto give = [](CArticTimeInfo& info, const CArticTimeData& record) {
        info.SetTimeS(record.GetTimeS());
        info.SetTimeE(record.GetTimeE());
        info.SetRulType(record.GetRulType());
        info.SetRulFileName(record.GetRulFileName());
        info.Devide();
    };
    for (const CArticTimeData* record : *records) {
        if (!record) continue;
        // A record names a range of this manager at most once; any other record makes a new one.
        CArticTimeInfo* info = record->GetTimeInfo();
        // The pointer is looked up in the list before anything is read through it, so a record
        // naming a range that is no longer listed leads to a new one.
        if (info && m_list->Find(info) && !collected.Find(info)) {
            if (record->IsEdit()) {
                give(*info, *record);
                *changed = 1;
            }
        } else {
            info = new CArticTimeInfo(this);
            give(*info, *record);
            *changed = 1;
        }
        collected.AddTail(info);
    }
    EditTimeInfoList(collected, changed);
    return 0;
}

// Kept ranges must leave m_list before it is cleared, or they would be deleted while still in
// collected. Whatever remains after that was named by no record, which counts as a change.
void CArticTimeMgr::EditTimeInfoList(InfoList& collected, int* changed)
{
    for (CArticTimeInfo* info : collected)
        if (const qv::Position p = m_list->Find(info)) m_list->RemoveAt(p);
    if (!m_list->IsEmpty()) *changed = 1;
    ClearTimeInfoList();
    m_list->AddTail(collected);
}
