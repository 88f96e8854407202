#include "rules/CArticRulDataAry.h"

#include "work/CArticWrkEvnt.h"

#include <utility>

CArticRulDataAry::CArticRulDataAry(CArticRulSet* owner, std::uint32_t dataNo)
    : CArticRulData(owner, dataNo), m_array(std::make_unique<EntryArray>())
{
}

CArticRulDataAry& CArticRulDataAry::operator=(const CArticRulDataAry& src)
{
    if (this == &src) return *this;
    CArticRulData::operator=(src);
    if (src.m_array) {
        NewRulDataEvntArray();
        CopyRulDataEvntArray(src.m_array.get());
    }
    return *this;
}

CArticRulDataAry::~CArticRulDataAry() = default;

void CArticRulDataAry::NewRulDataEvntArray() { m_array = std::make_unique<EntryArray>(); }
void CArticRulDataAry::DeleteRulDataEvntArray() { m_array.reset(); }

void CArticRulDataAry::CopyRulDataEvntArray(const EntryArray* src)
{
    if (!m_array || !src || src == m_array.get()) return;
    m_array->Clear();
    m_array->SetSize(src->GetSize());
    for (int i = 0; i < src->GetSize(); ++i) {
        const CArticRulDataEvnt* from = src->Get(i);
        if (!from) continue;
        auto entry = std::make_unique<CArticRulDataEvnt>(nullptr, static_cast<std::uint32_t>(i));
        *entry = *from;
        m_array->Store(i, std::move(entry));
    }
}

void CArticRulDataAry::ClearRulDataEvntArray()
{
    if (m_array) m_array->Clear();
}

int CArticRulDataAry::GetDataEvnt(std::uint32_t index, CArticRulDataEvnt** out) const
{
    CArticRulDataEvnt* entry = GetDataEvnt(index);
    if (out) *out = entry;
    return entry ? 1 : 0;
}

CArticRulDataEvnt* CArticRulDataAry::GetDataEvnt(std::uint32_t index) const
{
    return m_array ? m_array->Get(index) : nullptr;
}

void CArticRulDataAry::GetEvntList(qv::PtrList<CArticWrkEvnt>* list)
{
    if (!list) return;
    list->RemoveAll();
    if (!m_array) return;
    for (int i = 0; i < m_array->GetSize(); ++i)
        if (CArticRulDataEvnt* entry = m_array->Get(i))
            if (CArticWrkEvnt* evnt = entry->GetEvnt(1)) list->AddTail(evnt);
}

qv::ByteString CArticRulDataAry::GetData()
{
    qv::PtrList<CArticWrkEvnt> events;
    GetEvntList(&events);
    qv::ByteString items;
    for (const CArticWrkEvnt* evnt : events) {
        if (!items.empty()) items += ", ";
        items += qv::Format(":w%u", evnt->GetEvntNo());
    }
    return qv::Format("%d{", events.GetCount()) + items + "}";
}

int CArticRulDataAry::GetCount() const { return m_array ? m_array->GetCount() : 0; }

int CArticRulDataAry::SetDataEvnt(std::uint32_t index, CArticWrkEvnt* evnt)
{
    if (!m_array || !m_array->Grow(index)) return 0;
    if (!evnt) {
        m_array->Erase(index);
        return 1;
    }
    CArticRulDataEvnt* entry = m_array->Get(index);
    if (!entry) {
        if (!m_array->Store(index, std::make_unique<CArticRulDataEvnt>(nullptr, index))) return 0;
        entry = m_array->Get(index);
    }
    entry->SetEvnt(evnt, 0);
    return 1;
}

int CArticRulDataAry::SetDataEvnt(std::unique_ptr<CArticRulDataEvnt> entry)
{
    if (!entry || !m_array) return 0;
    const std::uint32_t index = entry->GetDataNo();
    return m_array->Store(index, std::move(entry));
}
