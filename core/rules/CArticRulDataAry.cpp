#include "rules/CArticRulDataAry.h"

#include "work/CArticWrkEvnt.h"

CArticRulDataAry::CArticRulDataAry(CArticRulSet* owner, std::uint32_t dataNo) : CArticRulDataTableVar(owner, dataNo) {}

CArticRulDataAry::~CArticRulDataAry() = default;

void CArticRulDataAry::GetEvntList(qv::PtrList<CArticWrkEvnt>* list)
{
    if (!list) return;
    list->RemoveAll();
    if (!m_items) return;
    for (int i = 0; i < m_items->GetSize(); ++i)
        if (CArticRulDataEvnt* entry = m_items->Get(i))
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

int CArticRulDataAry::GetCount() const { return m_items ? m_items->GetCount() : 0; }

int CArticRulDataAry::SetDataEvnt(std::uint32_t index, CArticWrkEvnt* evnt)
{
    return PutEntry(index, evnt == nullptr, [evnt](CArticRulDataEvnt& entry) { entry.SetEvnt(evnt, 0); });
}
