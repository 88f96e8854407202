/*
 * Keeps events in time order through one forward search that both insertions share; the comparison
 * they pass decides whether events of equal time are walked past or stopped at.
 */
#include "host/CEventSortList.h"

#include <new>

template <class GoesAfter>
qv::Position CEventSortList::Insert(std::unique_ptr<CSongEvent>& ev, qv::Position from, GoesAfter goesAfter)
{
    if (!ev) return nullptr;
    const std::int32_t time = ev->GetTime();
    // The hint is usable when the event before it does not go after ev.
    if (!m_events.IsLive(from) || (from->prev && goesAfter(m_events.GetAt(from->prev)->GetTime(), time)))
        from = m_events.GetHeadPosition();
    qv::Position pos = from;
    while (pos && !goesAfter(m_events.GetAt(pos)->GetTime(), time)) pos = pos->next;
    try {
        const qv::Position at = pos ? m_events.InsertBefore(pos, ev.get()) : m_events.AddTail(ev.get());
        // ev gives up the event only once the list has linked it: if linking throws, ev is still
        // the owner, so the event is neither leaked nor deleted twice.
        ev.release();
        return at;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

qv::Position CEventSortList::InsertAfterSameTime(std::unique_ptr<CSongEvent>& ev, qv::Position from)
{
    return Insert(ev, from, [](std::int32_t t, std::int32_t time) { return t > time; });
}

qv::Position CEventSortList::InsertBeforeSameTime(std::unique_ptr<CSongEvent>& ev, qv::Position from)
{
    return Insert(ev, from, [](std::int32_t t, std::int32_t time) { return t >= time; });
}
