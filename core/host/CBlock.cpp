/*
 * Keeps the events of one block in time order, along with the block's info and the cursor of a
 * timed text item. Changes to info and events run under the document's lock, taken here or, for
 * AddEventHeld, by the caller. Event times count from the block's start, so m_info.start is added
 * before they are compared with a song time. Insertion takes an event out of the caller's
 * unique_ptr, and RemoveEventAt hands one back. A block of type kBlockReference refuses events in
 * AddEvent and AddEventHeld, and its timed item is looked up in m_external.
 */
#include "host/CBlock.h"

#include "base/Cp932.h"
#include "host/CQuorvelDoc.h"
#include "host/CTrack.h"
#include "host/HostArchive.h"
#include "work/MpRecords.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

CBlock::~CBlock()
{
    DeleteAllEvents();
}

int CBlock::SetInfo(const BlockInfo& info, int withColour)
{
    auto lock = CQuorvelDoc::LockOf(m_doc);
    // Saved first, because the assignment replaces the whole struct, colour included.
    const std::uint32_t colour = m_info.colour;
    m_info = info;
    if (!withColour) m_info.colour = colour;
    return 1;
}

void CBlock::SetName(const qv::ByteString& name)
{
    auto lock = CQuorvelDoc::LockOf(m_doc);
    m_info.name = name;
}

int CBlock::NewEvent(std::unique_ptr<CSongEvent>& out)
{
    CSongEvent* ev = new (std::nothrow) CSongEvent;
    if (!ev) return 0;
    out.reset(ev);
    return 1;
}

int CBlock::NewDataEvent(std::unique_ptr<CSongEvent>& out, const SongEventRecord& rec, int withExtensions)
{
    // Built in a local, so out keeps its old content when the allocation or the record fails.
    std::unique_ptr<CSongEvent> made;
    if (!NewEvent(made) || !made->SetRecord(rec, withExtensions)) return 0;
    out = std::move(made);
    return 1;
}

qv::Position CBlock::AddEventLocked(std::unique_ptr<CSongEvent>& ev)
{
    const auto lock = CQuorvelDoc::LockOf(m_doc);
    EventJoins(ev.get());
    return qv::AddOwnedInTimeOrder(m_events, ev, TimeOf);
}

qv::Position CBlock::AddEventHeld(std::unique_ptr<CSongEvent>& ev, const std::unique_lock<std::recursive_mutex>& held)
{
    // Without a document there is no lock to hold, so the caller's lock is tested only when m_doc
    // is set.
    if (m_info.type == kBlockReference || (m_doc && !held.owns_lock())) return nullptr;
    EventJoins(ev.get());
    return qv::AddOwnedInTimeOrder(m_events, ev, TimeOf);
}

// Inserts at a chosen place among events of equal time. With the count from CountSameTimeBefore,
// an event that was taken out can go back to where it stood.
qv::Position CBlock::AddEvent(std::unique_ptr<CSongEvent>& ev, std::intptr_t sameTimeBefore)
{
    if (m_info.type == kBlockReference || !ev) return nullptr;
    auto lock = CQuorvelDoc::LockOf(m_doc);
    EventJoins(ev.get());
    const std::int32_t time = ev->GetTime();
    // After the last event at or before its time, then back over the same-time events that
    // stood after it.
    qv::Position after = m_events.GetTailPosition();
    while (after && m_events.GetAt(after)->GetTime() > time) after = after->prev;
    // With events at 10, 20, 20, 20, 30 and a new one at 20, after is the third 20 and run is 3.
    // For sameTimeBefore 1 the loop steps back twice, and the event lands behind the first 20.
    std::intptr_t run = 0;
    for (qv::Position p = after; p && m_events.GetAt(p)->GetTime() == time; p = p->prev) ++run;
    // The clamp puts a negative count in front of the group and one that is too large behind it.
    for (std::intptr_t skip = run - std::clamp<std::intptr_t>(sameTimeBefore, 0, run); skip > 0; --skip)
        after = after->prev;
    try {
        // A null after means that nothing may stand before the event, so it becomes the head.
        const qv::Position pos = after ? m_events.InsertAfter(after, ev.get()) : m_events.AddHead(ev.get());
        // Released only once the list holds the event; if the insertion throws, ev still owns it.
        ev.release();
        return pos;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

std::intptr_t CBlock::CountSameTimeBefore(qv::Position pos) const
{
    if (!m_events.IsLive(pos)) return 0;
    const std::int32_t time = m_events.GetAt(pos)->GetTime();
    std::intptr_t count = 0;
    for (qv::Position p = pos->prev; p && m_events.GetAt(p)->GetTime() == time; p = p->prev) ++count;
    return count;
}

std::unique_ptr<CSongEvent> CBlock::RemoveEventAt(qv::Position pos)
{
    auto lock = CQuorvelDoc::LockOf(m_doc);
    m_eventStamp = 0;  // the kinds left are among those kept
    return qv::TakeOwnedAt(m_events, pos);
}

void CBlock::DeleteAllEvents()
{
    auto lock = CQuorvelDoc::LockOf(m_doc);
    m_eventStamp = 0;
    m_kinds.Emptied();
    qv::DeleteAllOwned(m_events);
}

std::int32_t CBlock::GetLatestEventEnd() const
{
    // Sums are made in 64 bits, since time plus duration can pass INT32_MAX; the result is capped
    // at the end. An empty block gives 0, and a negative duration cannot pull the end before the
    // event's own time.
    std::int64_t latest = 0;
    for (const CSongEvent* ev : m_events) {
        const std::int64_t time = ev->GetTime();
        latest = std::max({latest, time, time + ev->GetDuration()});
    }
    return static_cast<std::int32_t>(std::min<std::int64_t>(latest, INT32_MAX));
}

void CBlock::FindTimedItem(std::int32_t t)
{
    // Cleared before any return, so a failed search leaves no result of an earlier one.
    m_spanItem = nullptr;
    m_spanText.clear();
    m_spanStart = m_spanEnd = m_spanCursor = 0;
    m_spanNext = nullptr;
    if (!m_doc) return;
    const qv::LivePtrList<CSongEvent>* list = m_info.type == kBlockReference ? m_external : &m_events;
    if (!list) return;
    for (qv::Position pos = list->GetHeadPosition(); pos; pos = pos->next) {
        const CSongEvent* ev = list->GetAt(pos);
        if (!m_spanItem && ev->GetTime() == 0 && ev->GetKind() == kSongText &&
            ev->GetDataLength() >= sizeof(MPEVENT_TEXT)) {
            MPEVENT_TEXT item;
            std::memcpy(&item, ev->GetData(), sizeof item);
            m_spanItem = pos;
            m_spanText = item.text ? qv::Cp932::FromWide(item.text) : qv::ByteString();
            m_spanStart = item.start;
            m_spanEnd = item.end;
            // The cursor is the item's start plus the real time that passes from the block's start
            // to t.
            m_spanCursor = item.start + m_doc->TickToRealTime(t) - m_doc->TickToRealTime(m_info.start);
            continue;
        }
        // Widened before adding, so a late start cannot overflow. A start of 960 and an event time
        // of 480 compare as 1440.
        if (static_cast<std::int64_t>(m_info.start) + ev->GetTime() >= t) {
            m_spanNext = pos;
            return;
        }
    }
}

// Relies on the span FindTimedItem has set. It moves the cursor only when that lies outside the
// span and t is before the block.
void CBlock::SetSpanCursor(std::int32_t t, std::uint32_t tempo)
{
    if (!m_doc || !m_spanItem) return;
    if (m_spanCursor >= m_spanStart && m_spanCursor < m_spanEnd) return;
    if (t >= m_info.start) return;
    // For a start of 1920, t 960 and tempo 500000 this gives 5000000, and the cursor is set that
    // far before the span's start.
    const double back = static_cast<double>(static_cast<std::int64_t>(m_info.start) - t) * tempo * 10.0 / 960.0;
    m_spanCursor = static_cast<std::int64_t>(std::trunc(static_cast<double>(m_spanStart) - back));
}

void CBlock::Serialize(qv::Archive& ar)
{
    if (ar.IsStoring()) {
        // References are stored as list indexes because pointers mean nothing in an archive. Both
        // stay 0 unless track and block are found.
        std::int32_t trackPlace = 0;
        std::int32_t blockPlace = 0;
        if (m_info.type == kBlockReference && m_doc) {
            const auto& tracks = m_doc->GetTrackList();
            const int t = tracks.IndexOf(m_info.refTrack);
            const int b = t >= 0 ? tracks.GetAt(m_info.refTrack)->GetBlockList().IndexOf(m_info.refBlock) : -1;
            if (t >= 0 && b >= 0) {
                trackPlace = t;
                blockPlace = b;
            }
        }
        ar << m_info.type << m_info.start << m_info.end << m_info.mute << trackPlace << blockPlace;
        ar << m_info.name << m_info.colour;
        StoreObjectList(ar, m_events);
        return;
    }

    auto lock = CQuorvelDoc::LockOf(m_doc);
    // Must read the fields in the order the storing branch writes them. The indexes are only noted
    // here, and the pointers stay null.
    ar >> m_info.type >> m_info.start >> m_info.end >> m_info.mute >> m_loadedRefTrack >> m_loadedRefBlock;
    m_info.refTrack = nullptr;
    m_info.refBlock = nullptr;
    ar >> m_info.name >> m_info.colour;
    // Takes the document's lock a second time, which works because the mutex is recursive.
    DeleteAllEvents();
    for (std::uint32_t n = LoadObjectCount(ar); n > 0; --n) {
        auto ev = std::make_unique<CSongEvent>();
        ev->Serialize(ar);
        // Appended without sorting, so the stored order becomes the list order.
        m_events.AddTail(ev.get());
        ev.release();
    }
    // The loop adds events without EventJoins, so the change has to be marked here.
    MarkEventsChanged();
}

void CBlock::AuditLacks(std::uint32_t kinds) const
{
    static thread_local std::uint32_t uses = 0;
    // Walks the list only on the uses that are due, counted per thread, as checking on every call
    // would cost a full pass.
    if (!qv::audit::Due(uses, qv::audit::kEvery)) return;
    for (const CSongEvent* ev : m_events) {
        if (ev && (ev->GetKind() & kinds) != 0) {
            qv::audit::Mismatch("EventKindMask", "kinds a block holds none of");
            return;
        }
    }
}
