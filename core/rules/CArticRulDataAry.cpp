/*
 * Keeps events by index in entry variables and hands them back in index order as a list or as
 * text. Entry objects circulate: clearing moves them from the table to m_spare, and a later store
 * into an empty slot takes one back before a new one is made.
 */
#include "rules/CArticRulDataAry.h"

#include "work/CArticWrkEvnt.h"

CArticRulDataAry::CArticRulDataAry(CArticRulSet* owner, std::uint32_t dataNo) : CArticRulDataTableVar(owner, dataNo) {}

CArticRulDataAry::~CArticRulDataAry() = default;

CArticRulDataAry& CArticRulDataAry::operator=(const CArticRulDataAry& src)
{
    // Only the table is copied; the entries in m_spare stay with the array that cleared them.
    CArticRulDataTableVar::operator=(src);
    return *this;
}

[[gnu::hot]] void CArticRulDataAry::ClearRulDataEvntArray()
{
    if (m_items && m_items->GetSize() > 0)
        m_items->ReleaseAll([this](std::unique_ptr<CArticRulDataEvnt> entry) { m_spare.push_back(std::move(entry)); });
}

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
    // Entries without an event are left out of the count too: events 12 and 15 print as "2{:w12,
    // :w15}", an empty array as "0{}".
    for (const CArticWrkEvnt* evnt : events) {
        if (!items.empty()) items += ", ";
        items += qv::Format(":w%u", evnt->GetEvntNo());
    }
    return qv::Format("%d{", events.GetCount()) + items + "}";
}

int CArticRulDataAry::GetCount() const { return m_items ? m_items->GetCount() : 0; }

[[gnu::hot]] int CArticRulDataAry::SetDataEvnt(std::uint32_t index, CArticWrkEvnt* evnt)
{
    // An empty slot takes a kept entry, made as PutEntry makes a new one (the store grows the
    // table; when it cannot, the entry goes and 0 is the answer, as PutEntry's).
    if (evnt && !m_spare.empty() && m_items && !m_items->Get(index)) {
        std::unique_ptr<CArticRulDataEvnt> entry = std::move(m_spare.back());
        m_spare.pop_back();
        entry->SetRulSet(nullptr);
        entry->SetDataNo(index);
        entry->SetEvnt(evnt, 0);
        return m_items->Store(index, std::move(entry));
    }
    // An occupied slot keeps its entry object and only has its event replaced.
    return PutEntry(index, evnt == nullptr, [evnt](CArticRulDataEvnt& entry) { entry.SetEvnt(evnt, 0); });
}
