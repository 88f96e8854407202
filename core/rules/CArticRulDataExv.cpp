/*
 * Tests or writes the exclusion cells of the listed numbers on whichever note the owning set is
 * currently running. The note is fetched from the owner on each call; without an owner, a list or
 * a note, a read gives 0.0 and a write does nothing.
 */
#include "rules/CArticRulDataExv.h"

#include "rules/CArticRulSet.h"
#include "work/CArticWrkEvnt.h"

#include <utility>

CArticRulDataExv::CArticRulDataExv(CArticRulSet* owner, std::uint32_t dataNo) : CArticRulDataArray(owner, dataNo) {}

CArticRulDataExv::~CArticRulDataExv() = default;

int CArticRulDataExv::GetElmList(CArticDataList** out) const
{
    if (out) *out = m_items.get();
    return 1;
}

CArticDataList* CArticRulDataExv::GetElmList() const { return m_items.get(); }

double CArticRulDataExv::GetData() const
{
    CArticRulSet* owner = GetRulSet();
    if (!owner || !m_items) return 0.0;
    const CArticWrkEvnt* evnt = owner->GetWrkEvnt();
    if (!evnt) return 0.0;
    for (const CArticData& cell : *m_items) {
        const std::int32_t n = cell.GetIntData();
        // Negative numbers are skipped before the cast, which would turn -1 into 4294967295. One
        // nonzero cell is enough.
        if (n >= 0 && evnt->GetExv(static_cast<std::uint32_t>(n)) != 0) return 1.0;
    }
    return 0.0;
}

int CArticRulDataExv::IsExist() const { return m_items && !m_items->IsEmpty() ? 1 : 0; }

void CArticRulDataExv::SetData(int value)
{
    CArticRulSet* owner = GetRulSet();
    if (!owner || !m_items) return;
    CArticWrkEvnt* evnt = owner->GetWrkEvnt();
    if (!evnt) return;
    for (const CArticData& cell : *m_items) {
        const std::int32_t n = cell.GetIntData();
        if (n >= 0) evnt->SetExv(static_cast<std::uint32_t>(n), value);
    }
}

void CArticRulDataExv::SetElmList(std::unique_ptr<CArticDataList> list) { m_items = std::move(list); }

void CArticRulDataExv::AddTailElm(std::int32_t setNo)
{
    // After SetElmList(nullptr) there is no list, and added numbers are dropped silently.
    if (m_items) m_items->AddTail(CArticData(setNo));
}
