// Undo groups and records of the song document.
//
// CQuorvelDoc records every change of its tracks, blocks and events as an UndoRecord inside the
// open CUndo group; Undo and Redo replay whole groups. Records hold list positions, which the
// document rewrites through the Remap operations whenever an object gets a new list node, so a
// record always names the object's current node. Values are as wide as a pointer: positions,
// indexes, times and, for the event-change records, the owned copy of the event before.
#pragma once

#include "base/ByteString.h"
#include "base/List.h"
#include "base/Object.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <vector>

class CSongEvent;

// Record types.
enum UndoType : std::int32_t {
    kUndoTrackInsert = 100,    // new track, its index
    kUndoTrackDelete = 101,    // track (kept), its index before
    kUndoTrackMove = 102,      // track, index before the move
    kUndoBlockInsert = 201,    // track, block, ref track, ref block, track type, track type before
    kUndoBlockRemove = 202,    // track, block (kept), ref track, ref block, track type, 0
    kUndoBlockMove = 203,      // from track, former block, to track, block, track type, start before
    kUndoBlockUnlink = 206,    // track, block, former ref track, former ref block
    kUndoBlockEnd = 207,       // track, block, ref track, ref block, track type or 0, end before
    kUndoEventInsert = 300,    // track, block, event, same-time events before it (set on undo)
    kUndoEventRemove = 301,    // track, block, event (kept), same-time events before it
    kUndoEventRetime = 302,    // track, block, event, time before, copy of the event before,
                               // same-time events before it
    kUndoEventChange = 303,    // as 302, the time unchanged
};

struct UndoRecord {
    std::int32_t type = 0;
    std::intptr_t v1 = 0, v2 = 0, v3 = 0, v4 = 0, v5 = 0, v6 = 0;

    static std::intptr_t Pos(qv::Position p) { return reinterpret_cast<std::intptr_t>(p); }
    static qv::Position Pos(std::intptr_t v) { return reinterpret_cast<qv::Position>(v); }
    static bool IsEventType(std::int32_t t) { return t >= kUndoEventInsert && t <= kUndoEventChange; }
    static bool IsBlockType(std::int32_t t) { return t >= kUndoBlockInsert && t <= kUndoBlockEnd; }
};

// One record. For the event-change types it owns the event copy held in v5. A group (CUndo)
// holds its records in blocks of its own: a conversion writes one per changed event.
class CUndoObj final : public qv::Object {
    QV_DECLARE_CLASS(CUndoObj)
    friend class CUndo;  // chains the event records of one position
public:
    explicit CUndoObj(const UndoRecord& rec) : m_rec(rec) {}
    CUndoObj(const CUndoObj&) = delete;
    CUndoObj& operator=(const CUndoObj&) = delete;
    ~CUndoObj() override;

    UndoRecord& Record() { return m_rec; }
    const UndoRecord& Record() const { return m_rec; }
    // The saved copy of an event-change record (null for other types).
    CSongEvent* SavedEvent() const;
    // Replaces the saved copy by copy (taking it over) and deletes the old one.
    void ReplaceSavedEvent(CSongEvent* copy);

private:
    UndoRecord m_rec;
    CUndoObj* m_nextSamePos = nullptr;  // the group's next event record holding the same v3
};

// One named group of records, replayed as one step.
class CUndo : public qv::Object {
    QV_DECLARE_CLASS(CUndo)
public:
    CUndo() = default;
    CUndo(const CUndo&) = delete;
    CUndo& operator=(const CUndo&) = delete;
    ~CUndo() override;

    const qv::ByteString& GetName() const { return m_name; }
    void SetName(const qv::ByteString& name) { m_name = name; }

    int GetCount() const { return static_cast<int>(m_count); }
    CUndoObj* GetAt(int index) const { return At(static_cast<std::size_t>(index)); }

    // Appends a copy of rec (taking over an event copy in v5); may throw std::bad_alloc, and
    // then nothing is added and the caller keeps the copy.
    void Add(const UndoRecord& rec);

    // Rewrites the stored positions equal to oldPos (see the document's remapping rules).
    void RemapTrack(qv::Position oldPos, qv::Position newPos);
    void RemapBlock(qv::Position oldPos, qv::Position newPos);
    void RemapEvent(qv::Position oldPos, qv::Position newPos);

private:
    // Records live in blocks that never move: block k holds kFirstBlock << k of them, the
    // records from kFirstBlock * (2^k - 1) on, so a group of a few records takes little memory
    // and one of a conversion's records a few dozen allocations.
    static constexpr std::size_t kFirstBlock = 4;
    static std::size_t BlockOf(std::size_t index) { return std::bit_width(index / kFirstBlock + 1) - 1; }
    CUndoObj* At(std::size_t index) const
    {
        const std::size_t k = BlockOf(index);
        const std::size_t first = kFirstBlock * ((std::size_t{1} << k) - 1);
        return std::launder(reinterpret_cast<CUndoObj*>(m_blocks[k].get())) + (index - first);
    }

    // Starts the next block (may throw std::bad_alloc, and then changes nothing).
    void NewBlock();

    // Enters the records added since the last remapping into the index (which may throw
    // std::bad_alloc, and then the records entered so far stay entered).
    void IndexNewRecords();
    // The index entry of pos: the one it has, or a new empty one (the table may grow, which
    // may throw std::bad_alloc and then changes nothing). Entries stay for the group's life.
    CUndoObj*& IndexEntry(qv::Position pos);
    // The index entry of pos; null when it has none.
    CUndoObj** FindIndexEntry(qv::Position pos);

    qv::ByteString m_name;
    std::vector<std::unique_ptr<std::byte[]>> m_blocks;  // storage of the records
    std::size_t m_count = 0;                              // records made, in the blocks' order
    // The indexes of the records of a type that holds an event copy (a record's type is never
    // rewritten): the others free nothing, so the group's end reads only these.
    std::vector<std::size_t> m_withCopies;
    std::byte* m_next = nullptr;                          // where the next record goes
    std::byte* m_blockEnd = nullptr;                      // the end of the last block
    // Event position -> the first of the event records that hold it in v3, chained through
    // m_nextSamePos (most positions have one record: no list of their own); a null first
    // record holds none. An open-addressing table (linear probing, at most half full). Only
    // remapping reads it, so a record enters it at the first remapping after its addition:
    // the records from m_indexed on were added since the last one, and no remapping has
    // rewritten their positions.
    std::vector<qv::Position> m_indexKeys;  // null: a free slot
    std::vector<CUndoObj*> m_indexHeads;
    std::size_t m_indexUsed = 0;
    CUndoObj* m_nullHead = nullptr;  // the entry of the null position, outside the table
    std::size_t m_indexed = 0;       // the records before this one are in the index
};

// The document's change flags: tables to rebuild when a group closes, and refusal reasons.
inline constexpr std::uint32_t kChangedMeter = 0x1;
inline constexpr std::uint32_t kChangedTempo = 0x2;
inline constexpr std::uint32_t kChangedKey = 0x4;
inline constexpr std::uint32_t kChangedReferencedRemoved = 0x100;
inline constexpr std::uint32_t kRefusedMerge = 0x10000000;
inline constexpr std::uint32_t kRefusedTempoLock = 0x20000000;
inline constexpr std::uint32_t kRefusedReference = 0x40000000;
inline constexpr std::uint32_t kRefusedTimeZero = 0x80000000;
inline constexpr std::uint32_t kRefusals = 0xF0000000;
