// A time-ordered list of owned host events, from which the SMF writer builds its chunks.
//
// Deleting the list deletes its events. Two insertions: after the events of the same time and
// before them, each searching forward from a given position (the head when it is null), so a
// caller that inserts in time order pays one step per event.
#pragma once

#include "base/List.h"
#include "host/CSongEvent.h"

#include <memory>

class CEventSortList {
public:
    CEventSortList() = default;
    CEventSortList(const CEventSortList&) = delete;
    CEventSortList& operator=(const CEventSortList&) = delete;
    ~CEventSortList() { RemoveAll(); }

    // Takes ev over (out of ev) and inserts it behind every event of its time or earlier found
    // from start on. Its position, or null (ev kept) when memory runs out.
    qv::Position InsertAfterSameTime(std::unique_ptr<CSongEvent>& ev, qv::Position start);
    // Same, in front of the first event at or after its time from start on.
    qv::Position InsertBeforeSameTime(std::unique_ptr<CSongEvent>& ev, qv::Position start);
    // Right behind the event at pos.
    qv::Position InsertAfter(std::unique_ptr<CSongEvent>& ev, qv::Position pos);
    // Unlinks the event at pos and hands it over.
    std::unique_ptr<CSongEvent> TakeAt(qv::Position pos);
    void RemoveAll();

    int GetCount() const { return m_list.GetCount(); }
    bool IsEmpty() const { return m_list.IsEmpty(); }
    qv::Position GetHeadPosition() const { return m_list.GetHeadPosition(); }
    CSongEvent* GetAt(qv::Position pos) const { return m_list.GetAt(pos); }
    CSongEvent* GetNext(qv::Position& pos) const { return m_list.GetNext(pos); }

private:
    qv::Position Insert(std::unique_ptr<CSongEvent>& ev, qv::Position before);

    qv::PtrList<CSongEvent> m_list;  // owned
};
