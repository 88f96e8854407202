// Event-array variable of a rule set (_aryN).
//
// Search steps collect events into it by index; its entries are event variables without
// owner (so any kind of event may be held), numbered by their index. Expression lines print
// it as "3{:w12, :w15, :w27}". Clearing keeps the entry objects aside, and a later store takes
// one of them made new (no owner, number = index), so refilling the array allocates nothing.
#pragma once

#include "base/ByteString.h"
#include "base/List.h"
#include "rules/CArticRulDataArray.h"
#include "rules/CArticRulDataEvnt.h"

#include <cstdint>
#include <memory>
#include <vector>

class CArticWrkEvnt;

class CArticRulDataAry : public CArticRulDataTableVar<CArticRulDataEvnt> {
    QV_DECLARE_CLASS(CArticRulDataAry)
    QV_DECLARE_RULDATA_KIND(kAry)

public:
    explicit CArticRulDataAry(CArticRulSet* owner = nullptr, std::uint32_t dataNo = 0);
    // A new array with copies of the source's entries at the same indexes.
    CArticRulDataAry& operator=(const CArticRulDataAry& src);
    ~CArticRulDataAry() override;

    // Deletes every entry; the size becomes 0.
    virtual void ClearRulDataEvntArray();
    // Empties list, then appends the designated event of every entry that has one, in order.
    virtual void GetEvntList(qv::PtrList<CArticWrkEvnt>* list);
    // Calls visit(event) for the events GetEvntList lists, in the same order, without a list.
    template <class Visit>
    void ForEachEvnt(Visit visit)
    {
        if (!m_items) return;
        for (int i = 0; i < m_items->GetSize(); ++i)
            if (CArticRulDataEvnt* entry = m_items->Get(i))
                if (CArticWrkEvnt* evnt = entry->GetEvnt(1)) visit(evnt);
    }
    // "count{:wN, ...}" over the entries that designate an event.
    virtual qv::ByteString GetData();
    virtual int GetCount() const;  // non-null entries
    // With an event: binds it to the entry at index (created when missing), any kind of event.
    // Without: deletes the entry. 1, or 0 when the array is missing or cannot grow.
    virtual int SetDataEvnt(std::uint32_t index, CArticWrkEvnt* evnt);
    using CArticRulDataTableVar::SetDataEvnt;

private:
    std::vector<std::unique_ptr<CArticRulDataEvnt>> m_spare;  // entries of earlier clears, for later stores
};
