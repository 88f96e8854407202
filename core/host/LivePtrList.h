// Pointer list of the song host that can tell its own positions from any other.
//
// The document's track list, each track's block list and each block's event list are kept in
// this list. The host services receive positions back from their callers as handles, and
// IsLive answers in constant time whether a handle still names an element of this list.
//
// Invariant: the set of live positions is exactly the set of positions of the list's
// elements. Every insert adds its new position and every removal drops it, so no caller keeps
// the set right by hand. A removed element's position is dead; putting the element back gives
// it a new one. A freed node's address may be reused by a later insert into the same list, so
// a stale handle may then name that new element (still memory-safe).
//
// The list does not own what its elements point to. Inserting may throw std::bad_alloc; the
// list is then unchanged.
#pragma once

#include "base/List.h"

#include <cstddef>
#include <memory>
#include <new>
#include <unordered_set>

namespace qv {

template <class T>
class LivePtrList {
public:
    LivePtrList() = default;
    LivePtrList(const LivePtrList&) = delete;
    LivePtrList& operator=(const LivePtrList&) = delete;

    int GetCount() const { return list_.GetCount(); }
    bool IsEmpty() const { return list_.IsEmpty(); }

    // True when pos names an element of this list (null is never live).
    bool IsLive(Position pos) const { return pos && live_.count(pos) != 0; }

    Position GetHeadPosition() const { return list_.GetHeadPosition(); }
    Position GetTailPosition() const { return list_.GetTailPosition(); }
    T* GetHead() const { return list_.GetHead(); }
    T* GetTail() const { return list_.GetTail(); }
    // Return the element at pos and move pos on; pos must be live.
    T* GetNext(Position& pos) const { return list_.GetNext(pos); }
    T* GetPrev(Position& pos) const { return list_.GetPrev(pos); }
    T* GetAt(Position pos) const { return list_.GetAt(pos); }

    Position AddHead(T* p) { return Track(list_.AddHead(p)); }
    Position AddTail(T* p) { return Track(list_.AddTail(p)); }
    // A null pos inserts at the head (InsertBefore) or the tail (InsertAfter); otherwise pos
    // must be live.
    Position InsertBefore(Position pos, T* p) { return Track(list_.InsertBefore(pos, p)); }
    Position InsertAfter(Position pos, T* p) { return Track(list_.InsertAfter(pos, p)); }

    // Unlinks the element at a live pos; its position is dead from now on.
    void RemoveAt(Position pos)
    {
        live_.erase(pos);
        list_.RemoveAt(pos);
    }
    void RemoveAll()
    {
        live_.clear();
        list_.RemoveAll();
    }

    // Position of the element at a zero-based index; null when out of range.
    Position FindIndex(int index) const { return list_.FindIndex(index); }
    // 0-based place of a live pos; -1 for any other position.
    int IndexOf(Position pos) const
    {
        if (!IsLive(pos)) return -1;
        int index = 0;
        for (Position p = list_.GetHeadPosition(); p != pos; p = p->next) ++index;
        return index;
    }
    // First position holding p, null when there is none.
    Position Find(T* p) const { return list_.Find(p); }

    auto begin() const { return list_.begin(); }
    auto end() const { return list_.end(); }

private:
    Position Track(Position pos)
    {
        try {
            live_.insert(pos);
        } catch (...) {
            list_.RemoveAt(pos);
            throw;
        }
        return pos;
    }

    PtrList<T> list_;
    std::unordered_set<Position> live_;
};

// Time-ordered insertion of the song host: p goes after the last element whose time (timeOf)
// is at or before its own, or at the head when there is none, so equal times keep their order
// of arrival. Appending in time order costs one comparison.
template <class T, class TimeOf>
Position InsertInTimeOrder(LivePtrList<T>& list, T* p, TimeOf timeOf)
{
    const auto time = timeOf(*p);
    for (Position pos = list.GetTailPosition(); pos;) {
        Position here = pos;
        if (timeOf(*list.GetPrev(pos)) <= time) return list.InsertAfter(here, p);
    }
    return list.AddHead(p);
}

// The owning containers' forms: the list owns what its elements point to.
//
// Inserts owned in time order and takes it over (owned becomes null); null, leaving owned and
// the list as they were, when memory runs out.
template <class T, class TimeOf>
Position AddOwnedInTimeOrder(LivePtrList<T>& list, std::unique_ptr<T>& owned, TimeOf timeOf)
{
    if (!owned) return nullptr;
    try {
        Position pos = InsertInTimeOrder(list, owned.get(), timeOf);
        owned.release();
        return pos;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

// Unlinks the element at a live pos and hands it over; null for any other position.
template <class T>
std::unique_ptr<T> TakeOwnedAt(LivePtrList<T>& list, Position pos)
{
    if (!list.IsLive(pos)) return nullptr;
    std::unique_ptr<T> owned(list.GetAt(pos));
    list.RemoveAt(pos);
    return owned;
}

// Deletes every element and empties the list.
template <class T>
void DeleteAllOwned(LivePtrList<T>& list)
{
    for (T* p : list) delete p;
    list.RemoveAll();
}

} // namespace qv
