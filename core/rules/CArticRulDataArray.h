// Rule variables that own one container of entries.
//
// The event array (CArticRulDataAry), the value-event array (CArticRulDataVAry) and the exclusion
// marks (CArticRulDataExv) differ only in what they hold. CArticRulDataArray owns the container,
// creates it with the variable and copies it on assignment: a new container with copies of the
// source's entries (CopyEntries, one per container kind); a self-assignment changes nothing.
// CArticRulDataTableVar adds the entry access of the two arrays, whose entries are variables
// numbered by their index.
#pragma once

#include "rules/CArticData.h"
#include "rules/CArticRulData.h"
#include "rules/CArticRulTable.h"

#include <cstdint>
#include <memory>
#include <utility>

// Copies of src's entries at the same indexes, each numbered by its index.
template <class Entry>
void CopyEntries(const CArticRulTable<Entry>& src, CArticRulTable<Entry>& dst)
{
    dst.Clear();
    dst.SetSize(src.GetSize());
    for (int i = 0; i < src.GetSize(); ++i) {
        const Entry* from = src.Get(i);
        if (!from) continue;
        auto entry = std::make_unique<Entry>(nullptr, static_cast<std::uint32_t>(i));
        *entry = *from;
        dst.Store(i, std::move(entry));
    }
}

// Fresh cells with the source's numbers.
inline void CopyEntries(const CArticDataList& src, CArticDataList& dst)
{
    dst.RemoveAll();
    for (const CArticData& cell : src) dst.AddTail(CArticData(cell.GetIntData()));
}

template <class Container>
class CArticRulDataArray : public CArticRulData {
public:
    CArticRulDataArray& operator=(const CArticRulDataArray& src)
    {
        if (this == &src) return *this;
        CArticRulData::operator=(src);
        if (src.m_items) {
            m_items = std::make_unique<Container>();
            CopyEntries(*src.m_items, *m_items);
        }
        return *this;
    }

protected:
    CArticRulDataArray(CArticRulSet* owner, std::uint32_t dataNo)
        : CArticRulData(owner, dataNo), m_items(std::make_unique<Container>())
    {
    }
    CArticRulDataArray(const CArticRulDataArray&) = delete;

    std::unique_ptr<Container> m_items;
};

template <class Entry>
class CArticRulDataTableVar : public CArticRulDataArray<CArticRulTable<Entry>> {
public:
    using EntryArray = CArticRulTable<Entry>;

    virtual int GetDataEvnt(std::uint32_t index, Entry** out) const  // 1 when an entry exists
    {
        Entry* entry = GetDataEvnt(index);
        if (out) *out = entry;
        return entry ? 1 : 0;
    }
    virtual Entry* GetDataEvnt(std::uint32_t index) const { return this->m_items ? this->m_items->Get(index) : nullptr; }
    // Places entry at the index equal to its number. 0 when the entry or the array is
    // missing, the slot is occupied or the array cannot grow (the entry is deleted then).
    virtual int SetDataEvnt(std::unique_ptr<Entry> entry)
    {
        if (!entry || !this->m_items) return 0;
        const std::uint32_t index = entry->GetDataNo();
        return this->m_items->Store(index, std::move(entry));
    }
    int GetSize() const { return this->m_items ? this->m_items->GetSize() : 0; }

protected:
    using CArticRulDataArray<EntryArray>::CArticRulDataArray;

    // Deletes every entry; the size becomes 0.
    void ClearEntries()
    {
        if (this->m_items) this->m_items->Clear();
    }
    // With erase: deletes the entry at index. Else set(entry) on the entry at index, created
    // when missing. 1, or 0 when the array is missing or cannot grow.
    template <class Set>
    int PutEntry(std::uint32_t index, bool erase, Set set)
    {
        EntryArray* items = this->m_items.get();
        if (!items || !items->Grow(index)) return 0;
        if (erase) {
            items->Erase(index);
            return 1;
        }
        Entry* entry = items->Get(index);
        if (!entry) {
            if (!items->Store(index, std::make_unique<Entry>(nullptr, index))) return 0;
            entry = items->Get(index);
        }
        set(*entry);
        return 1;
    }
};
