// A block of the song host: one stretch of a track's time holding its events in time order.
//
// Tracks (CTrack) own their blocks; a block owns its events (CSongEvent), whose times count
// from the block's start. The document, the SMF reader and writer and the host services reach
// events through a block's list positions; every change of the list or the record holds the
// owner document's lock, when the block has an owner document. A reference block (type 4)
// stands for another block and holds no events of its own.
#pragma once

#include "base/ByteString.h"
#include "base/CacheAudit.h"
#include "base/Object.h"
#include "host/CSongEvent.h"
#include "host/EventKindMask.h"
#include "host/LivePtrList.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <new>

class CQuorvelDoc;

// The descriptive record of a block.
struct BlockInfo {
    std::int32_t type = 2;  // 2 holds its own events; 4 reference block; others kept as they are
    std::int32_t start = 0;  // absolute ticks
    std::int32_t end = 0;
    std::int32_t mute = 0;
    qv::Position refTrack = nullptr;  // reference block: the referenced block's track
    qv::Position refBlock = nullptr;  // reference block: the referenced block
    qv::ByteString name;
    std::uint32_t colour = 0xCDCDCD;  // RGB
    bool operator==(const BlockInfo&) const = default;
};

inline constexpr std::int32_t kBlockOrdinary = 2;
inline constexpr std::int32_t kBlockReference = 4;

class CBlock : public qv::Object {
    QV_DECLARE_CLASS(CBlock)
public:
    CBlock() = default;
    explicit CBlock(CQuorvelDoc* doc) : m_doc(doc) {}
    CBlock(const CBlock&) = delete;
    CBlock& operator=(const CBlock&) = delete;
    ~CBlock() override;

    // This block's number from NextHostSerial.
    std::uint64_t GetSerial() const { return m_serial; }
    CQuorvelDoc* GetDocument() const { return m_doc; }
    void SetDocument(CQuorvelDoc* doc) { m_doc = doc; }

    void GetInfo(BlockInfo& out) const { out = m_info; }
    const BlockInfo& GetInfo() const { return m_info; }
    // Copies every field but the colour, which only when withColour is non-zero; returns 1.
    int SetInfo(const BlockInfo& info, int withColour);
    const qv::ByteString& GetName() const { return m_info.name; }
    void SetName(const qv::ByteString& name);

    // A new empty event in out; 1, or 0 when memory runs out (out untouched).
    static int NewEvent(std::unique_ptr<CSongEvent>& out);
    // The same, holding rec as SetRecord(rec, withExtensions) gives it; 0 also when SetRecord
    // would fail. A short kind is taken over in line, without going through SetRecord's
    // general path.
    static int NewEvent(std::unique_ptr<CSongEvent>& out, const SongEventRecord& rec, int withExtensions = 0)
    {
        if (!CSongEvent::IsShortKind(rec.kind)) return NewDataEvent(out, rec, withExtensions);
        CSongEvent* ev = new (std::nothrow) CSongEvent(rec, withExtensions);
        if (!ev) return 0;
        out.reset(ev);
        return 1;
    }
    // Inserts the event after every event of the same or an earlier time and takes it over
    // (out of ev). Null, leaving ev and the list as they were, for a reference block or when
    // memory runs out. In line for a block of no document (the reader fills its blocks before
    // they join one), under the document's lock otherwise.
    qv::Position AddEvent(std::unique_ptr<CSongEvent>& ev)
    {
        if (m_info.type == kBlockReference) return nullptr;
        if (m_doc) return AddEventLocked(ev);
        EventJoins(ev.get());
        return qv::AddOwnedInTimeOrder(m_events, ev, TimeOf);
    }
    // The same for a block whose document's lock the caller holds (held, from LockOf).
    qv::Position AddEventHeld(std::unique_ptr<CSongEvent>& ev, const std::unique_lock<std::recursive_mutex>& held);
    // The same, but with exactly sameTimeBefore events of its time before it (all of them when
    // there are fewer): undo puts an event back where it stood.
    qv::Position AddEvent(std::unique_ptr<CSongEvent>& ev, std::intptr_t sameTimeBefore);
    // How many events of the same time stand before the event at a live position.
    std::intptr_t CountSameTimeBefore(qv::Position pos) const;
    // Unlinks the event at a live position and hands it back; null for any other position.
    std::unique_ptr<CSongEvent> RemoveEventAt(qv::Position pos);
    void DeleteAllEvents();

    // A number that stays while the block's events stay as they are and that no other block or
    // other state of this block ever had: every change of the event list (the list edits
    // below, Serialize) and every change of an event of the list in place (whoever makes it
    // calls MarkEventsChanged) takes it away; the next call numbers the new state anew.
    std::uint64_t GetEventStamp() const
    {
        if (m_eventStamp == 0) m_eventStamp = NextHostSerial();
        return m_eventStamp;
    }
    // An event of the list was changed in place (record, time, channel, note end, content).
    void MarkEventsChanged()
    {
        m_eventStamp = 0;
        m_kinds.Forget();
    }

    // Whether the list is known to hold no event of any of kinds (EventKindMask).
    bool LacksEventKinds(std::uint32_t kinds) const
    {
        const bool lacks = m_kinds.Lacks(kinds);
        if constexpr (qv::audit::kOn) {
            if (lacks) AuditLacks(kinds);
        }
        return lacks;
    }
    // A walk has just read every event of the list and met these kinds.
    void LearnEventKinds(std::uint32_t kinds) const { m_kinds.Learn(kinds); }

    // Block-relative end of the latest-ending event; 0 for an empty block.
    std::int32_t GetLatestEventEnd() const;
    // Position of the event at a 0-based place; null beyond the end.
    qv::Position FindEventByIndex(int index) const { return m_events.FindIndex(index); }

    const qv::LivePtrList<CSongEvent>& GetEventList() const { return m_events; }
    // A list held elsewhere that a reference block reads its timed items from (not owned;
    // null: the reference block has none).
    void SetExternalEventList(const qv::LivePtrList<CSongEvent>* list) { m_external = list; }
    const qv::LivePtrList<CSongEvent>* GetExternalEventList() const { return m_external; }

    // ---- Span cursor: following a timed item (a text item holding a start and an end in
    // 100-ns units) through song ticks. Both need an owner document.
    // Clears the cursor, then walks the block's list (the external one for a reference
    // block): the first timed item at event time 0 becomes the cursor's item, the cursor its
    // start plus the real time from the block start to t; the first other event at song time
    // t or later becomes the next event and ends the walk.
    void FindTimedItem(std::int32_t t);
    // With a cursor item and the cursor outside [start, end): for t before the block start the
    // cursor goes back (block start - t) ticks at tempo (microseconds per quarter).
    void SetSpanCursor(std::int32_t t, std::uint32_t tempo);
    qv::Position GetSpanItem() const { return m_spanItem; }
    const qv::ByteString& GetSpanText() const { return m_spanText; }
    std::int64_t GetSpanStart() const { return m_spanStart; }
    std::int64_t GetSpanEnd() const { return m_spanEnd; }
    std::int64_t GetSpanCursor() const { return m_spanCursor; }
    qv::Position GetSpanNextEvent() const { return m_spanNext; }

    // Reference places read by Serialize, turned back into positions by the document.
    std::int32_t GetLoadedRefTrackPlace() const { return m_loadedRefTrack; }
    std::int32_t GetLoadedRefBlockPlace() const { return m_loadedRefBlock; }

    // Record, reference places (0, 0 unless a reference block), name, colour, events.
    void Serialize(qv::Archive& ar) override;

private:
    static std::int32_t TimeOf(const CSongEvent& ev) { return ev.GetTime(); }
    // NewEvent for a kind with a data block or none of the table.
    static int NewDataEvent(std::unique_ptr<CSongEvent>& out, const SongEventRecord& rec, int withExtensions);
    // AddEvent of an ordinary block of a document, under its lock.
    qv::Position AddEventLocked(std::unique_ptr<CSongEvent>& ev);
    // The cache audit's check that no event of the list has one of kinds.
    void AuditLacks(std::uint32_t kinds) const;
    // ev (when not null) is about to be inserted: the list changes and may hold its kind.
    void EventJoins(const CSongEvent* ev)
    {
        m_eventStamp = 0;
        if (ev) m_kinds.Added(ev->GetKind());
    }

    CQuorvelDoc* m_doc = nullptr;
    const std::uint64_t m_serial = NextHostSerial();
    BlockInfo m_info;
    qv::LivePtrList<CSongEvent> m_events;  // owned
    mutable std::uint64_t m_eventStamp = 0;  // 0: not numbered since the last change
    mutable EventKindMask m_kinds;  // of m_events
    std::int32_t m_loadedRefTrack = 0;
    std::int32_t m_loadedRefBlock = 0;
    const qv::LivePtrList<CSongEvent>* m_external = nullptr;
    qv::Position m_spanItem = nullptr;
    qv::ByteString m_spanText;
    std::int64_t m_spanStart = 0;
    std::int64_t m_spanEnd = 0;
    std::int64_t m_spanCursor = 0;
    qv::Position m_spanNext = nullptr;
};
