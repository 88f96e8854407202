/*
 * Stores the records of an undo group in raw memory blocks and rewrites the list positions in them
 * when objects get new nodes. Add builds a record in place and leaves it out of the position
 * index. RemapTrack and RemapBlock scan all records, while RemapEvent first indexes the records
 * added since its last use and then touches only the chain of the old position. That chain is
 * valid only while v3 of each indexed event record agrees with the entry it hangs from, so v3 must
 * not be changed elsewhere.
 */
#include "host/CUndo.h"

#include "host/CSongEvent.h"

#include <algorithm>
#include <cstdint>

namespace {
// Decides whether v5 is an owned pointer. In a block record the same field holds a track type, so
// it must not be deleted or read as an event without this check.
bool HoldsEventCopy(std::int32_t type) { return type == kUndoEventRetime || type == kUndoEventChange; }

void Rewrite(std::intptr_t& value, qv::Position oldPos, qv::Position newPos)
{
    if (value == UndoRecord::Pos(oldPos)) value = UndoRecord::Pos(newPos);
}

// Makes room for one more element, so that the push_back that follows cannot throw.
template <class T>
void RoomForOne(std::vector<T>& v)
{
    // An empty vector asks for room for 4 elements, then 12, then 28, so reallocations stay rare.
    if (v.size() == v.capacity()) v.reserve(v.size() * 2 + 4);
}
} // namespace

CUndoObj::~CUndoObj()
{
    delete SavedEvent();
}

CSongEvent* CUndoObj::SavedEvent() const
{
    return HoldsEventCopy(m_rec.type) ? reinterpret_cast<CSongEvent*>(m_rec.v5) : nullptr;
}

// Meant for the two types that hold a copy. The old copy is deleted first, so copy must not be the
// pointer already stored.
void CUndoObj::ReplaceSavedEvent(CSongEvent* copy)
{
    delete SavedEvent();
    m_rec.v5 = reinterpret_cast<std::intptr_t>(copy);
}

// Records are built by placement new in byte arrays, which free their memory without running
// destructors, hence the explicit calls.
CUndo::~CUndo()
{
    // Only a record holding an event copy has anything to free.
    for (const std::size_t index : m_withCopies) At(index)->~CUndoObj();
}

void CUndo::Add(const UndoRecord& rec)
{
    const bool copy = HoldsEventCopy(rec.type);
    if (copy) RoomForOne(m_withCopies);
    // Whatever can throw happens before the record is built, so a failure leaves the event copy
    // with the caller.
    if (m_next == m_blockEnd) NewBlock();
    new (m_next) CUndoObj(rec);
    m_next += sizeof(CUndoObj);
    if (copy) m_withCopies.push_back(m_count);
    ++m_count;
}

void CUndo::NewBlock()
{
    // The sizes are 4, 8, 16 records and so on, which At relies on: index 13 gives 13 / 4 + 1 = 4,
    // so block 2, whose first record is 12, at offset 1.
    const std::size_t bytes = (kFirstBlock << m_blocks.size()) * sizeof(CUndoObj);
    RoomForOne(m_blocks);
    m_blocks.push_back(std::make_unique_for_overwrite<std::byte[]>(bytes));
    m_next = m_blocks.back().get();
    m_blockEnd = m_next + bytes;
}

void CUndo::IndexNewRecords()
{
    for (; m_indexed < m_count; ++m_indexed) {
        CUndoObj* obj = At(m_indexed);
        if (!UndoRecord::IsEventType(obj->Record().type)) continue;
        // If this throws, m_indexed still points at the current record and the next call resumes
        // with it.
        CUndoObj*& head = IndexEntry(UndoRecord::Pos(obj->Record().v3));
        obj->m_nextSamePos = head;
        head = obj;
    }
}

void CUndo::RemapTrack(qv::Position oldPos, qv::Position newPos)
{
    for (std::size_t i = 0; i < m_count; ++i) {
        UndoRecord& r = At(i)->Record();
        Rewrite(r.v1, oldPos, newPos);
        // In a block record v3 names a second track, such as the destination of a move; in an
        // event record it is the event, which RemapEvent handles.
        if (UndoRecord::IsBlockType(r.type)) Rewrite(r.v3, oldPos, newPos);
    }
}

void CUndo::RemapBlock(qv::Position oldPos, qv::Position newPos)
{
    for (std::size_t i = 0; i < m_count; ++i) {
        UndoRecord& r = At(i)->Record();
        if (UndoRecord::IsBlockType(r.type)) {
            Rewrite(r.v2, oldPos, newPos);
            Rewrite(r.v4, oldPos, newPos);
        } else if (UndoRecord::IsEventType(r.type)) {
            // Here v4 is a time or a count, so it is not compared: a number could happen to equal
            // a position.
            Rewrite(r.v2, oldPos, newPos);
        }
    }
}

void CUndo::RemapEvent(qv::Position oldPos, qv::Position newPos)
{
    if (oldPos == newPos) return;
    IndexNewRecords();
    CUndoObj** found = FindIndexEntry(oldPos);
    if (!found || !*found) return;
    CUndoObj*& target = IndexEntry(newPos);  // first, so that a failed allocation changes nothing
    found = FindIndexEntry(oldPos);          // the insertion may have grown the table
    // The old key stays in its slot with an empty chain, because freeing the slot would cut probe
    // runs that pass over it.
    CUndoObj* moved = *found;
    *found = nullptr;
    CUndoObj* last = moved;
    for (CUndoObj* obj = moved; obj; obj = obj->m_nextSamePos) {
        Rewrite(obj->Record().v3, oldPos, newPos);
        last = obj;
    }
    // Joins the chains: moving A, B to a position that already holds C gives A, B, C.
    last->m_nextSamePos = target;
    target = moved;
}

namespace {
// The home slot of a position in a table of mask + 1 slots.
std::size_t HomeSlot(qv::Position pos, std::size_t mask)
{
    const auto bits = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(pos));
    return static_cast<std::size_t>((bits * 0x9E3779B97F4A7C15ull) >> 32) & mask;
}
} // namespace

CUndoObj** CUndo::FindIndexEntry(qv::Position pos)
{
    if (!pos) return &m_nullHead;
    if (m_indexKeys.empty()) return nullptr;
    const std::size_t mask = m_indexKeys.size() - 1;
    // The search ends because the table is at most half full, so a free slot turns up; the mask
    // wraps the index at the end.
    for (std::size_t i = HomeSlot(pos, mask);; i = (i + 1) & mask) {
        if (m_indexKeys[i] == pos) return &m_indexHeads[i];
        if (!m_indexKeys[i]) return nullptr;
    }
}

CUndoObj*& CUndo::IndexEntry(qv::Position pos)
{
    if (!pos) return m_nullHead;
    // The first entry creates 256 slots. They take 128 keys; asking for an entry after that gives
    // 2 * 129 = 258 and doubles the table to 512.
    if (2 * (m_indexUsed + 1) > m_indexKeys.size()) {
        const std::size_t size = std::max<std::size_t>(256, 2 * m_indexKeys.size());
        std::vector<qv::Position> keys(size, nullptr);
        std::vector<CUndoObj*> heads(size, nullptr);
        for (std::size_t j = 0; j < m_indexKeys.size(); ++j) {
            if (!m_indexKeys[j]) continue;
            // The keys are distinct, so moving one needs only the first free slot and no
            // comparison.
            std::size_t i = HomeSlot(m_indexKeys[j], size - 1);
            while (keys[i]) i = (i + 1) & (size - 1);
            keys[i] = m_indexKeys[j];
            heads[i] = m_indexHeads[j];
        }
        m_indexKeys.swap(keys);
        m_indexHeads.swap(heads);
    }
    // One probe finds the entry or the free slot where it goes.
    const std::size_t mask = m_indexKeys.size() - 1;
    std::size_t i = HomeSlot(pos, mask);
    while (m_indexKeys[i] && m_indexKeys[i] != pos) i = (i + 1) & mask;
    if (!m_indexKeys[i]) {
        m_indexKeys[i] = pos;
        m_indexHeads[i] = nullptr;
        ++m_indexUsed;
    }
    return m_indexHeads[i];
}
