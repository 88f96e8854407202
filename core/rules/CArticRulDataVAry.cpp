/*
 * Keeps a sparse table of reserved event numbers and prints it as text. SetData draws numbers
 * through GetFreeEvntNo and stores them with SetDataEvnt, where kNoEvntNo means deletion.
 */
#include "rules/CArticRulDataVAry.h"

#include "rules/CArticRul.h"
#include "rules/CArticRulSet.h"

CArticRulDataVAry::CArticRulDataVAry(CArticRulSet* owner, std::uint32_t dataNo) : CArticRulDataTableVar(owner, dataNo) {}

CArticRulDataVAry::~CArticRulDataVAry() = default;

qv::ByteString CArticRulDataVAry::GetData() const
{
    int count = 0;
    qv::ByteString items;
    if (m_items) {
        for (int i = 0; i < m_items->GetSize(); ++i) {
            const CArticRulDataVEvnt* entry = m_items->Get(i);
            // Empty places are neither counted nor printed: none, 700, none, 701 gives "2{:w700,
            // :w701}".
            if (!entry || entry->GetEvntNo() == CArticRulDataVEvnt::kNoEvntNo) continue;
            if (count++ > 0) items += ", ";
            items += qv::Format(":w%u", entry->GetEvntNo());
        }
    }
    return qv::Format("%d{", count) + items + "}";
}

int CArticRulDataVAry::SetDataEvnt(std::uint32_t index, std::uint32_t evntNo)
{
    return PutEntry(index, evntNo == CArticRulDataVEvnt::kNoEvntNo,
                    [evntNo](CArticRulDataVEvnt& entry) { entry.SetEvntNo(evntNo); });
}

void CArticRulDataVAry::SetData(int count)
{
    // Leaves before any number is drawn, so none is reserved without a place to store it.
    if (!m_items) return;
    for (int i = 0; i < count; ++i) {
        std::uint32_t no = GetFreeEvntNo();
        // Passing kNoEvntNo on would delete the entry at i; skipping it leaves that entry as it
        // was.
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
