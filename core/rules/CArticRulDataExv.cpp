#include "rules/CArticRulDataExv.h"

#include "rules/CArticRulSet.h"
#include "work/CArticWrkEvnt.h"

#include <utility>

CArticRulDataExv::CArticRulDataExv(CArticRulSet* owner, std::uint32_t dataNo)
    : CArticRulData(owner, dataNo), m_elmList(std::make_unique<CArticDataList>())
{
}

CArticRulDataExv& CArticRulDataExv::operator=(const CArticRulDataExv& src)
{
    if (this == &src) return *this;
    CArticRulData::operator=(src);
    if (src.m_elmList) {
        NewElmList();
        CopyElmList(src.m_elmList.get());
    }
    return *this;
}

CArticRulDataExv::~CArticRulDataExv() = default;

void CArticRulDataExv::NewElmList() { m_elmList = std::make_unique<CArticDataList>(); }
void CArticRulDataExv::DeleteElmList() { m_elmList.reset(); }

void CArticRulDataExv::ClearElmList()
{
    if (m_elmList) m_elmList->RemoveAll();
}

void CArticRulDataExv::CopyElmList(const CArticDataList* src)
{
    if (!src || !m_elmList || src == m_elmList.get()) return;
    m_elmList->RemoveAll();
    for (const CArticData& cell : *src) m_elmList->AddTail(CArticData(cell.GetIntData()));
}

int CArticRulDataExv::GetElmList(CArticDataList** out) const
{
    if (out) *out = m_elmList.get();
    return 1;
}

CArticDataList* CArticRulDataExv::GetElmList() const { return m_elmList.get(); }

double CArticRulDataExv::GetData() const
{
    CArticRulSet* owner = GetRulSet();
    if (!owner || !m_elmList) return 0.0;
    const CArticWrkEvnt* evnt = owner->GetWrkEvnt();
    if (!evnt) return 0.0;
    for (const CArticData& cell : *m_elmList) {
        const std::int32_t n = cell.GetIntData();
        if (n >= 0 && evnt->GetExv(static_cast<std::uint32_t>(n)) != 0) return 1.0;
    }
    return 0.0;
}

int CArticRulDataExv::IsExist() const { return m_elmList && !m_elmList->IsEmpty() ? 1 : 0; }

void CArticRulDataExv::SetData(int value)
{
    CArticRulSet* owner = GetRulSet();
    if (!owner || !m_elmList) return;
    CArticWrkEvnt* evnt = owner->GetWrkEvnt();
    if (!evnt) return;
    for (const CArticData& cell : *m_elmList) {
        const std::int32_t n = cell.GetIntData();
        if (n >= 0) evnt->SetExv(static_cast<std::uint32_t>(n), value);
    }
}

void CArticRulDataExv::SetElmList(std::unique_ptr<CArticDataList> list) { m_elmList = std::move(list); }

void CArticRulDataExv::AddTailElm(std::int32_t setNo)
{
    if (m_elmList) m_elmList->AddTail(CArticData(setNo));
}
