#include "host/CUndo.h"

#include "host/CSongEvent.h"

namespace {
bool HoldsEventCopy(std::int32_t type) { return type == kUndoEventRetime || type == kUndoEventChange; }

void Rewrite(std::intptr_t& value, qv::Position oldPos, qv::Position newPos)
{
    if (value == UndoRecord::Pos(oldPos)) value = UndoRecord::Pos(newPos);
}

// Makes room for one more element, so that the push_back that follows cannot throw.
template <class T>
void RoomForOne(std::vector<T>& v)
{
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

void CUndoObj::ReplaceSavedEvent(CSongEvent* copy)
{
    delete SavedEvent();
    m_rec.v5 = reinterpret_cast<std::intptr_t>(copy);
}

void CUndo::Add(const UndoRecord& rec)
{
    RoomForOne(m_records);
    // An index entry left empty by a failed allocation below is harmless.
    CUndoObj** head = UndoRecord::IsEventType(rec.type) ? &m_eventIndex[UndoRecord::Pos(rec.v3)] : nullptr;
    m_records.push_back(std::make_unique<CUndoObj>(rec));
    if (head) {
        CUndoObj* obj = m_records.back().get();
        obj->m_nextSamePos = *head;
        *head = obj;
    }
}

void CUndo::RemapTrack(qv::Position oldPos, qv::Position newPos)
{
    for (auto& obj : m_records) {
        UndoRecord& r = obj->Record();
        Rewrite(r.v1, oldPos, newPos);
        if (UndoRecord::IsBlockType(r.type)) Rewrite(r.v3, oldPos, newPos);
    }
}

void CUndo::RemapBlock(qv::Position oldPos, qv::Position newPos)
{
    for (auto& obj : m_records) {
        UndoRecord& r = obj->Record();
        if (UndoRecord::IsBlockType(r.type)) {
            Rewrite(r.v2, oldPos, newPos);
            Rewrite(r.v4, oldPos, newPos);
        } else if (UndoRecord::IsEventType(r.type)) {
            Rewrite(r.v2, oldPos, newPos);
        }
    }
}

void CUndo::RemapEvent(qv::Position oldPos, qv::Position newPos)
{
    if (oldPos == newPos) return;
    auto it = m_eventIndex.find(oldPos);
    if (it == m_eventIndex.end() || !it->second) return;
    CUndoObj*& target = m_eventIndex[newPos];  // first, so that a failed allocation changes nothing
    it = m_eventIndex.find(oldPos);             // the insertion may have rehashed
    CUndoObj* moved = it->second;
    m_eventIndex.erase(it);
    CUndoObj* last = moved;
    for (CUndoObj* obj = moved; obj; obj = obj->m_nextSamePos) {
        Rewrite(obj->Record().v3, oldPos, newPos);
        last = obj;
    }
    last->m_nextSamePos = target;
    target = moved;
}
