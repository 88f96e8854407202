// Ordered list that owns its elements and keeps each element's position in it.
//
// The work model's tracks, the work track's blocks, the work block's events, the expression
// tree's tracks, the expression track's blocks, the expression block's events and the rule
// init unit's sections derive from it, so the list operations and their paired accessors
// (int Get(.., T** out) beside T* Get(..)) are written once. Traits name what the list needs
// of an element, as static functions the owner defines where T is complete:
//     static void SetPos(T& elem, qv::Position pos);   // the element's stored position
//     static qv::Position GetPos(const T& elem);
//     static std::uint32_t No(const T& elem);           // its number (Get by number)
// Invariants: every element in the list stores its own position in it (an owner that also
// lists elements it does not own unlinks them before they would be deleted, and their
// positions are left alone); an element unlinked (Remove, RemoveAll) keeps nothing of the list
// and is not deleted; DeleteAll and the destructor delete every element. No position is
// followed before the list checked that it holds it: a foreign or stale position reads as
// nothing and changes nothing in the list (a walk from one ends there).
#pragma once

#include "base/List.h"

#include <cstdint>
#include <memory>
#include <utility>

namespace qv {

template <class T, class Traits>
class OwningList {
public:
    using ElemList = PtrList<T>;

    OwningList(const OwningList&) = delete;
    OwningList& operator=(const OwningList&) = delete;

    int GetCount() const { return m_elems.GetCount(); }
    Position GetHeadPos() const { return m_elems.GetHeadPosition(); }
    Position GetTailPos() const { return m_elems.GetTailPosition(); }
    Position GetPos(int index) const { return m_elems.FindIndex(index); }

    // The element at pos, pos moved on; 1 when there was one. A position this list does not
    // hold ends the walk: pos becomes null and the answer is nothing (0).
    int GetNext(Position& pos, T** out) const { return Out(GetNext(pos), out); }
    T* GetNext(Position& pos) const { return m_elems.Holds(pos) ? m_elems.GetNext(pos) : EndWalk(pos); }
    int GetPrev(Position& pos, T** out) const { return Out(GetPrev(pos), out); }
    T* GetPrev(Position& pos) const { return m_elems.Holds(pos) ? m_elems.GetPrev(pos) : EndWalk(pos); }

    // By list index and by number (the first with it); the Get forms forward here. Any argument
    // but an int or a std::uint32_t (a long, a size_t, a char, a bool) is refused, so no
    // conversion picks one.
    T* ByIndex(int index) const { return Get(GetPos(index)); }
    T* ByNo(std::uint32_t no) const
    {
        for (T* elem : m_elems)
            if (elem && Traits::No(*elem) == no) return elem;
        return nullptr;
    }
    T* Get(std::uint32_t no) const { return ByNo(no); }
    T* Get(int index) const { return ByIndex(index); }
    T* Get(Position pos) const { return m_elems.Holds(pos) ? m_elems.GetAt(pos) : nullptr; }
    int Get(std::uint32_t no, T** out) const { return Out(ByNo(no), out); }
    int Get(int index, T** out) const { return Out(ByIndex(index), out); }
    int Get(Position pos, T** out) const { return Out(Get(pos), out); }
    template <class N>
    T* Get(N) const = delete;
    template <class N>
    int Get(N, T**) const = delete;

    // Zero-based index of elem, -1 when it is not in this list.
    int GetIndex(const T* elem) const
    {
        int index = 0;
        for (const T* e : m_elems) {
            if (e == elem) return index;
            ++index;
        }
        return -1;
    }
    // Position of elem, looked for from start on (the head when null); null when not found or
    // when start is not this list's.
    Position Find(const T* elem, Position start = nullptr) const
    {
        if (!start) return m_elems.Find(const_cast<T*>(elem));
        if (!m_elems.Holds(start)) return nullptr;
        return m_elems.GetAt(start) == elem ? start : m_elems.Find(const_cast<T*>(elem), start);
    }

    // Insertions take the element over and store its position in it; null for a position
    // this list does not hold (null pos: the head or the tail).
    Position AddHead(T* elem) { return Placed(m_elems.AddHead(elem), elem); }
    Position AddTail(T* elem) { return Placed(m_elems.AddTail(elem), elem); }
    Position InsertAfter(Position at, T* elem)
    {
        if (at && !m_elems.Holds(at)) return nullptr;
        return Placed(m_elems.InsertAfter(at, elem), elem);
    }
    Position InsertBefore(Position at, T* elem)
    {
        if (at && !m_elems.Holds(at)) return nullptr;
        return Placed(m_elems.InsertBefore(at, elem), elem);
    }

    // The same for an element handed over as unique_ptr: a refused or null element is deleted.
    Position AddHead(std::unique_ptr<T> elem) { return Adopt(nullptr, std::move(elem), false); }
    Position AddTail(std::unique_ptr<T> elem) { return Adopt(GetTailPos(), std::move(elem), true); }
    Position InsertAfter(Position at, std::unique_ptr<T> elem) { return Adopt(at, std::move(elem), true); }
    Position InsertBefore(Position at, std::unique_ptr<T> elem) { return Adopt(at, std::move(elem), false); }

    // Unlinks elem, looked for from start (the head when null); 1 when it was there. Unlinking
    // never deletes.
    int Remove(const T* elem, Position start)
    {
        Position pos = Find(elem, start);
        if (!pos) return 0;
        Remove(pos);
        return 1;
    }
    void Remove(Position pos)
    {
        if (!m_elems.Holds(pos)) return;
        T* elem = m_elems.GetAt(pos);
        m_elems.RemoveAt(pos);
        if (elem && Traits::GetPos(*elem) == pos) Traits::SetPos(*elem, nullptr);
    }
    void RemoveAll()
    {
        for (Position pos = m_elems.GetHeadPosition(); pos; pos = pos->next) {
            T* elem = m_elems.GetAt(pos);
            if (elem && Traits::GetPos(*elem) == pos) Traits::SetPos(*elem, nullptr);
        }
        m_elems.RemoveAll();
    }

    // The list itself, for walks (range-for) and re-ordering in place.
    ElemList* GetElemList() { return &m_elems; }
    const ElemList* GetElemList() const { return &m_elems; }

protected:
    OwningList() = default;
    ~OwningList() { DeleteAll(); }

    // Deletes every element, the last first.
    void DeleteAll()
    {
        while (!m_elems.IsEmpty()) {
            T* elem = m_elems.RemoveTail();
            if (!elem) continue;
            Traits::SetPos(*elem, nullptr);
            delete elem;
        }
    }

private:
    static T* EndWalk(Position& pos)
    {
        pos = nullptr;
        return nullptr;
    }
    static int Out(T* elem, T** out)
    {
        if (out) *out = elem;
        return elem ? 1 : 0;
    }
    Position Adopt(Position at, std::unique_ptr<T> elem, bool after)
    {
        if (!elem) return nullptr;
        Position pos = after ? InsertAfter(at, elem.get()) : InsertBefore(at, elem.get());
        if (pos) elem.release();
        return pos;
    }
    Position Placed(Position pos, T* elem)
    {
        if (elem) Traits::SetPos(*elem, pos);
        return pos;
    }

    ElemList m_elems;
};

} // namespace qv
