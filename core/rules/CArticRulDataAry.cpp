#include "rules/CArticRulDataAry.h"

#include "work/CArticWrkEvnt.h"

CArticRulDataAry::CArticRulDataAry(CArticRulSet* owner, std::uint32_t dataNo) : CArticRulDataTableVar(owner, dataNo) {}

CArticRulDataAry::~CArticRulDataAry() = default;

void CArticRulDataAry::GetEvntList(qv::PtrList<CArticWrkEvnt>* list)
{
    if (!list) return;
    list->RemoveAll();
    ForEachEvnt([list](CArticWrkEvnt* evnt) { list->AddTail(evnt); });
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
