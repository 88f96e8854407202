#include "rules/CArticRulDataVAry.h"

#include "rules/CArticRul.h"
#include "rules/CArticRulSet.h"

#include <utility>

CArticRulDataVAry::CArticRulDataVAry(CArticRulSet* owner, std::uint32_t dataNo)
    : CArticRulData(owner, dataNo), m_array(std::make_unique<EntryArray>())
{
}

CArticRulDataVAry& CArticRulDataVAry::operator=(const CArticRulDataVAry& src)
{
    if (this == &src) return *this;
    CArticRulData::operator=(src);
    if (src.m_array) {
        NewRulDataVEvntArray();
        CopyRulDataVEvntArray(src.m_array.get());
    }
    return *this;
}

CArticRulDataVAry::~CArticRulDataVAry() = default;

void CArticRulDataVAry::NewRulDataVEvntArray() { m_array = std::make_unique<EntryArray>(); }
void CArticRulDataVAry::DeleteRulDataVEvntArray() { m_array.reset(); }

void CArticRulDataVAry::CopyRulDataVEvntArray(const EntryArray* src)
{
    if (!m_array || !src || src == m_array.get()) return;
    m_array->Clear();
    m_array->SetSize(src->GetSize());
    for (int i = 0; i < src->GetSize(); ++i) {
        const CArticRulDataVEvnt* from = src->Get(i);
        if (!from) continue;
        auto entry = std::make_unique<CArticRulDataVEvnt>(nullptr, static_cast<std::uint32_t>(i));
        *entry = *from;
        m_array->Store(i, std::move(entry));
    }
}

void CArticRulDataVAry::ClearRulDataVEvntArray()
{
    if (m_array) m_array->Clear();
}

int CArticRulDataVAry::GetDataEvnt(std::uint32_t index, CArticRulDataVEvnt** out) const
{
    CArticRulDataVEvnt* entry = GetDataEvnt(index);
    if (out) *out = entry;
    return entry ? 1 : 0;
}

CArticRulDataVEvnt* CArticRulDataVAry::GetDataEvnt(std::uint32_t index) const
{
    return m_array ? m_array->Get(index) : nullptr;
}

qv::ByteString CArticRulDataVAry::GetData() const
{
    int count = 0;
    qv::ByteString items;
    if (m_array) {
        for (int i = 0; i < m_array->GetSize(); ++i) {
            const CArticRulDataVEvnt* entry = m_array->Get(i);
            if (!entry || entry->GetEvntNo() == CArticRulDataVEvnt::kNoEvntNo) continue;
            if (count++ > 0) items += ", ";
            items += qv::Format(":w%u", entry->GetEvntNo());
        }
    }
    return qv::Format("%d{", count) + items + "}";
}

int CArticRulDataVAry::SetDataEvnt(std::uint32_t index, std::uint32_t evntNo)
{
    if (!m_array || !m_array->Grow(index)) return 0;
    if (evntNo == CArticRulDataVEvnt::kNoEvntNo) {
        m_array->Erase(index);
        return 1;
    }
    CArticRulDataVEvnt* entry = m_array->Get(index);
    if (!entry) {
        if (!m_array->Store(index, std::make_unique<CArticRulDataVEvnt>(nullptr, index))) return 0;
        entry = m_array->Get(index);
    }
    entry->SetEvntNo(evntNo);
    return 1;
}

int CArticRulDataVAry::SetDataEvnt(std::unique_ptr<CArticRulDataVEvnt> entry)
{
    if (!entry || !m_array) return 0;
    const std::uint32_t index = entry->GetDataNo();
    return m_array->Store(index, std::move(entry));
}

void CArticRulDataVAry::SetData(int count)
{
    if (!m_array) return;
    for (int i = 0; i < count; ++i) {
        std::uint32_t no = GetFreeEvntNo();
        if (no != CArticRulDataVEvnt::kNoEvntNo) SetDataEvnt(static_cast<std::uint32_t>(i), no);
    }
}

std::uint32_t CArticRulDataVAry::GetFreeEvntNo()
{
    // Numbers are reserved by the master container, the one the owner's container links to.
    CArticRulSet* owner = GetRulSet();
    CArticRul* rul = owner ? owner->GetRul() : nullptr;
    CArticRul* master = rul ? rul->GetRul() : nullptr;
    return master ? master->GetFreeEvntNo() : CArticRulDataVEvnt::kNoEvntNo;
}
