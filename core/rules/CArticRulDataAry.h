// Event-array variable of a rule set (_aryN).
//
// Search steps collect events into it by index; its entries are event variables without
// owner (so any kind of event may be held), numbered by their index. Expression lines print
// it as "3{:w12, :w15, :w27}".
#pragma once

#include "base/ByteString.h"
#include "base/List.h"
#include "rules/CArticRulData.h"
#include "rules/CArticRulDataEvnt.h"
#include "rules/CArticRulTable.h"

#include <cstdint>
#include <memory>

class CArticWrkEvnt;

class CArticRulDataAry : public CArticRulData {
    QV_DECLARE_CLASS(CArticRulDataAry)
    QV_DECLARE_RULDATA_KIND(kAry)

public:
    using EntryArray = CArticRulTable<CArticRulDataEvnt>;

    explicit CArticRulDataAry(CArticRulSet* owner = nullptr, std::uint32_t dataNo = 0);
    // A new array with copies of the source's entries at the same indexes.
    CArticRulDataAry& operator=(const CArticRulDataAry& src);
    ~CArticRulDataAry() override;

    // Deletes every entry; the size becomes 0.
    virtual void ClearRulDataEvntArray();
    virtual int GetDataEvnt(std::uint32_t index, CArticRulDataEvnt** out) const;  // 1 when an entry exists
    virtual CArticRulDataEvnt* GetDataEvnt(std::uint32_t index) const;
    // Empties list, then appends the designated event of every entry that has one, in order.
    virtual void GetEvntList(qv::PtrList<CArticWrkEvnt>* list);
    // "count{:wN, ...}" over the entries that designate an event.
    virtual qv::ByteString GetData();
    virtual int GetCount() const;  // non-null entries
    // With an event: binds it to the entry at index (created when missing), any kind of event.
    // Without: deletes the entry. 1, or 0 when the array is missing or cannot grow.
    virtual int SetDataEvnt(std::uint32_t index, CArticWrkEvnt* evnt);
    // Places entry at the index equal to its number. 0 when the entry or the array is
    // missing, the slot is occupied or the array cannot grow (the entry is deleted then).
    virtual int SetDataEvnt(std::unique_ptr<CArticRulDataEvnt> entry);

    int GetSize() const { return m_array ? m_array->GetSize() : 0; }

protected:
    virtual void NewRulDataEvntArray();
    virtual void DeleteRulDataEvntArray();
    virtual void CopyRulDataEvntArray(const EntryArray* src);

private:
    std::unique_ptr<EntryArray> m_array;
};
