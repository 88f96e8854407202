// A time-ordered list of host events that the list owns.
//
// The document's block operations collect events in it where they need them in time order
// (a split gathers the events it moves here). Two insertions: after the events of the same
// time, or before them; each searches forward from a hint position, so that events added in
// time order cost one step each. A hint that is not a live position of this list, or that lies
// past the insertion point, makes the search start at the head: the list stays in time order
// whatever the hint. Deleting the list deletes its events.
//
// The song writer builds its output through its own record stages instead (same order, no
// event objects), for speed.
#pragma once

#include "host/CSongEvent.h"
#include "host/LivePtrList.h"

#include <cstdint>
#include <memory>

class CEventSortList {
public:
    CEventSortList() = default;
    CEventSortList(const CEventSortList&) = delete;
    CEventSortList& operator=(const CEventSortList&) = delete;
    ~CEventSortList() { RemoveAll(); }

    // Takes ev over (out of ev) behind every event of its time or earlier; the search starts
    // at from. Null, leaving ev and the list as they were, when memory runs out.
    qv::Position InsertAfterSameTime(std::unique_ptr<CSongEvent>& ev, qv::Position from = nullptr);
    // The same, in front of every event of its time or later.
    qv::Position InsertBeforeSameTime(std::unique_ptr<CSongEvent>& ev, qv::Position from = nullptr);

    // Unlinks the event at a live position and hands it over; null for any other position.
    std::unique_ptr<CSongEvent> TakeAt(qv::Position pos) { return qv::TakeOwnedAt(m_events, pos); }
    void RemoveAll() { qv::DeleteAllOwned(m_events); }

    int GetCount() const { return m_events.GetCount(); }
    bool IsEmpty() const { return m_events.IsEmpty(); }
    const qv::LivePtrList<CSongEvent>& GetList() const { return m_events; }

private:
    // Inserts before the first event from a usable hint on that goes after ev.
    template <class GoesAfter>
    qv::Position Insert(std::unique_ptr<CSongEvent>& ev, qv::Position from, GoesAfter goesAfter);

    qv::LivePtrList<CSongEvent> m_events;  // owned
};
