#include "host/CEventSortList.h"

#include <new>

qv::Position CEventSortList::Insert(std::unique_ptr<CSongEvent>& ev, qv::Position before)
{
    try {
        qv::Position pos = before ? m_list.InsertBefore(before, ev.get()) : m_list.AddTail(ev.get());
        ev.release();
        return pos;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

qv::Position CEventSortList::InsertAfterSameTime(std::unique_ptr<CSongEvent>& ev, qv::Position start)
{
    if (!ev) return nullptr;
    const std::int32_t time = ev->GetTime();
    qv::Position pos = start ? start : m_list.GetHeadPosition();
    while (pos && m_list.GetAt(pos)->GetTime() <= time) pos = pos->next;
    return Insert(ev, pos);
}

qv::Position CEventSortList::InsertBeforeSameTime(std::unique_ptr<CSongEvent>& ev, qv::Position start)
{
    if (!ev) return nullptr;
    const std::int32_t time = ev->GetTime();
    qv::Position pos = start ? start : m_list.GetHeadPosition();
    while (pos && m_list.GetAt(pos)->GetTime() < time) pos = pos->next;
    return Insert(ev, pos);
}

qv::Position CEventSortList::InsertAfter(std::unique_ptr<CSongEvent>& ev, qv::Position pos)
{
    if (!ev) return nullptr;
    return Insert(ev, pos->next);
}

std::unique_ptr<CSongEvent> CEventSortList::TakeAt(qv::Position pos)
{
    std::unique_ptr<CSongEvent> ev(m_list.GetAt(pos));
    m_list.RemoveAt(pos);
    return ev;
}

void CEventSortList::RemoveAll()
{
    for (CSongEvent* ev : m_list) delete ev;
    m_list.RemoveAll();
}
