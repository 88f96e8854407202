// An owned, time-ordered list of entries, possibly absent.
//
// The song scans' bank/program list (CPgBsel) and velocity-sensitivity list (CVeloSens) keep
// their entries this way: a new entry goes before the first entry whose time is later, else at
// the end, so entries of equal time keep their insertion order. The list owns its entries; an
// installed list replaces (and deletes) the one held; without a list, inserting makes one.
#pragma once

#include "base/List.h"

#include <memory>

namespace qv {

template <class T>
class OwnedTimeList {
public:
    using Entries = PtrList<T>;

    OwnedTimeList() : m_list(std::make_unique<Entries>()) {}
    OwnedTimeList(const OwnedTimeList&) = delete;
    OwnedTimeList& operator=(const OwnedTimeList&) = delete;
    ~OwnedTimeList() { Clear(); }

    // Null when there is no list.
    Entries* Get() const { return m_list.get(); }
    void Install(Entries* list)
    {
        if (list == m_list.get()) return;
        Clear();
        m_list.reset(list);
    }
    // Deletes every entry; the list stays.
    void Clear()
    {
        if (!m_list) return;
        for (T* e : *m_list) delete e;
        m_list->RemoveAll();
    }
    // Takes ownership of entry (null is ignored).
    void Insert(T* entry)
    {
        if (!entry) return;
        if (!m_list) m_list = std::make_unique<Entries>();
        for (Position p = m_list->GetHeadPosition(); p; p = p->next) {
            if (m_list->GetAt(p)->GetTime() > entry->GetTime()) {
                m_list->InsertBefore(p, entry);
                return;
            }
        }
        m_list->AddTail(entry);
    }
    // Replaces the entries by copies of list's (none for null).
    void CopyFrom(const Entries* list)
    {
        if (!m_list) m_list = std::make_unique<Entries>();
        if (list == m_list.get()) return;
        Clear();
        if (!list) return;
        for (const T* e : *list)
            if (e) m_list->AddTail(new T(*e));
    }

private:
    std::unique_ptr<Entries> m_list;
};

} // namespace qv
