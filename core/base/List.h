// Ordered list with stable positions.
//
// A Position names one element and stays valid while other elements are inserted or removed;
// only removing that element invalidates it. Each node knows its list, so a position can be
// checked against a list (Holds); the list's own operations insist on their own nodes in debug
// builds. Walking with GetNext/GetPrev returns the element
// and moves the position on (to null past the end). PtrList holds pointers it does not own;
// StringList holds byte strings by value. Used throughout the engine for event lists,
// rule lines and expression lists. Nodes, and lists made with new, come from the pool of their
// size (SizedPool).
#pragma once

#include "base/SizedPool.h"

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <utility>

namespace qv {

struct ListNodeBase {
    ListNodeBase* prev = nullptr;
    ListNodeBase* next = nullptr;
    const void* list = nullptr;  // the List that holds the node
};

// Opaque place in a List; null means "none" or "past the end".
using Position = ListNodeBase*;

template <class T>
class List {
    struct Node : ListNodeBase {
        explicit Node(const T& v) : value(v) {}
        explicit Node(T&& v) : value(std::move(v)) {}
        static void* operator new(std::size_t size) { return SizedPool<sizeof(Node)>::New(size); }
        static void operator delete(void* p, std::size_t size) noexcept { SizedPool<sizeof(Node)>::Delete(p, size); }
        T value;
    };
    static Node* N(Position p) { return static_cast<Node*>(p); }

public:
    // A list made on its own (new List) comes from the pool of its size too.
    static void* operator new(std::size_t size) { return SizedPool<sizeof(List)>::New(size); }
    static void* operator new(std::size_t size, const std::nothrow_t&) noexcept
    {
        return SizedPool<sizeof(List)>::NewNoThrow(size);
    }
    static void* operator new(std::size_t, void* at) noexcept { return at; }
    static void operator delete(void* p, std::size_t size) noexcept { SizedPool<sizeof(List)>::Delete(p, size); }
    static void operator delete(void* p, const std::nothrow_t&) noexcept { SizedPool<sizeof(List)>::Delete(p, sizeof(List)); }
    static void operator delete(void*, void*) noexcept {}

    List() = default;
    List(const List& other) { AddTail(other); }
    List(List&& other) noexcept { Swap(other); }
    List& operator=(const List& other)
    {
        if (this != &other) {
            RemoveAll();
            AddTail(other);
        }
        return *this;
    }
    List& operator=(List&& other) noexcept
    {
        if (this != &other) {
            RemoveAll();
            Swap(other);
        }
        return *this;
    }
    ~List() { RemoveAll(); }

    int GetCount() const { return count_; }
    // Moved by every insertion, removal, move, swap and SetAt: while it stands, the list holds
    // the same nodes in the same order with the same elements (node addresses alone may be
    // those of freed nodes taken again).
    std::uint32_t GetChangeCount() const { return changes_; }
    // True when pos is a node of this list (pos must be a live node of some list, or null).
    bool Holds(Position pos) const { return pos && pos->list == this; }
    int GetSize() const { return count_; }
    bool IsEmpty() const { return count_ == 0; }

    Position GetHeadPosition() const { return head_; }
    Position GetTailPosition() const { return tail_; }

    T& GetHead() { assert(head_); return N(head_)->value; }
    const T& GetHead() const { assert(head_); return N(head_)->value; }
    T& GetTail() { assert(tail_); return N(tail_)->value; }
    const T& GetTail() const { assert(tail_); return N(tail_)->value; }

    // Returns the element at pos and moves pos to the next (previous) one.
    T& GetNext(Position& pos)
    {
        Node* n = N(pos);
        pos = n->next;
        return n->value;
    }
    const T& GetNext(Position& pos) const
    {
        const Node* n = N(pos);
        pos = n->next;
        return n->value;
    }
    T& GetPrev(Position& pos)
    {
        Node* n = N(pos);
        pos = n->prev;
        return n->value;
    }
    const T& GetPrev(Position& pos) const
    {
        const Node* n = N(pos);
        pos = n->prev;
        return n->value;
    }

    T& GetAt(Position pos) { return N(pos)->value; }
    const T& GetAt(Position pos) const { return N(pos)->value; }
    void SetAt(Position pos, const T& value)
    {
        N(pos)->value = value;
        ++changes_;
    }

    Position AddHead(const T& value) { return InsertBefore(head_, value); }
    Position AddTail(const T& value) { return InsertAfter(tail_, value); }
    Position AddTail(T&& value) { return LinkAfter(tail_, new Node(std::move(value))); }  // moves value in
    // Appends (prepends) copies of every element of other, in order.
    void AddTail(const List& other)
    {
        if (&other == this) {
            List copy(other);
            AddTail(copy);
            return;
        }
        for (Position p = other.head_; p; p = p->next) AddTail(N(p)->value);
    }
    void AddHead(const List& other)
    {
        if (&other == this) {
            List copy(other);
            AddHead(copy);
            return;
        }
        for (Position p = other.tail_; p; p = p->prev) AddHead(N(p)->value);
    }

    // Null pos inserts at the head (InsertBefore) or the tail (InsertAfter); any other pos must
    // be a node of this list.
    Position InsertBefore(Position pos, const T& value)
    {
        assert(!pos || Holds(pos));
        Node* n = new Node(value);
        n->list = this;
        if (!pos) pos = head_;
        if (!pos) {
            head_ = tail_ = n;
        } else {
            n->next = pos;
            n->prev = pos->prev;
            if (pos->prev) pos->prev->next = n; else head_ = n;
            pos->prev = n;
        }
        ++count_;
        ++changes_;
        return n;
    }
    Position InsertAfter(Position pos, const T& value) { return LinkAfter(pos, new Node(value)); }

    void RemoveAt(Position pos)
    {
        assert(Holds(pos));
        if (pos->prev) pos->prev->next = pos->next; else head_ = pos->next;
        if (pos->next) pos->next->prev = pos->prev; else tail_ = pos->prev;
        delete N(pos);
        --count_;
        ++changes_;
    }
    // Moves the node at pos from this list to the tail of dest (a different list); pos stays
    // the element's position, now in dest.
    void MoveToTail(Position pos, List& dest) { MoveAfter(pos, dest, nullptr); }
    // The same, into dest after at (null: at dest's tail; else a node of dest).
    void MoveAfter(Position pos, List& dest, Position at)
    {
        assert(Holds(pos) && &dest != this);
        if (pos->prev) pos->prev->next = pos->next; else head_ = pos->next;
        if (pos->next) pos->next->prev = pos->prev; else tail_ = pos->prev;
        --count_;
        ++changes_;
        pos->prev = pos->next = nullptr;
        dest.LinkAfter(at, N(pos));
    }
    T RemoveHead()
    {
        T v = std::move(N(head_)->value);
        RemoveAt(head_);
        return v;
    }
    T RemoveTail()
    {
        T v = std::move(N(tail_)->value);
        RemoveAt(tail_);
        return v;
    }
    void RemoveAll()
    {
        Position p = head_;
        while (p) {
            Position next = p->next;
            delete N(p);
            p = next;
        }
        head_ = tail_ = nullptr;
        count_ = 0;
        ++changes_;
    }

    // First element equal to value, searching after startAfter (from the head when null).
    Position Find(const T& value, Position startAfter = nullptr) const
    {
        for (Position p = startAfter ? startAfter->next : head_; p; p = p->next)
            if (N(p)->value == value) return p;
        return nullptr;
    }
    // Position of the element at a zero-based index; null when out of range.
    Position FindIndex(int index) const
    {
        if (index < 0 || index >= count_) return nullptr;
        Position p;
        if (index <= count_ / 2) {
            p = head_;
            while (index-- > 0) p = p->next;
        } else {
            p = tail_;
            for (int i = count_ - 1; i > index; --i) p = p->prev;
        }
        return p;
    }

    void Swap(List& other) noexcept
    {
        std::swap(head_, other.head_);
        std::swap(tail_, other.tail_);
        std::swap(count_, other.count_);
        const std::uint32_t changes = (changes_ > other.changes_ ? changes_ : other.changes_) + 1;
        changes_ = other.changes_ = changes;
        for (Position p = head_; p; p = p->next) p->list = this;
        for (Position p = other.head_; p; p = p->next) p->list = &other;
    }

    template <class V, class NodeT>
    class Iter {
    public:
        using iterator_category = std::bidirectional_iterator_tag;
        using value_type = T;
        using difference_type = std::ptrdiff_t;
        using pointer = V*;
        using reference = V&;
        Iter() = default;
        explicit Iter(Position p) : p_(p) {}
        V& operator*() const { return static_cast<NodeT*>(p_)->value; }
        V* operator->() const { return &static_cast<NodeT*>(p_)->value; }
        Iter& operator++() { p_ = p_->next; return *this; }
        Iter operator++(int) { Iter t = *this; p_ = p_->next; return t; }
        bool operator==(const Iter& o) const { return p_ == o.p_; }
        Position position() const { return p_; }
    private:
        Position p_ = nullptr;
    };
    using iterator = Iter<T, Node>;
    using const_iterator = Iter<const T, const Node>;
    iterator begin() { return iterator(head_); }
    iterator end() { return iterator(nullptr); }
    const_iterator begin() const { return const_iterator(head_); }
    const_iterator end() const { return const_iterator(nullptr); }

private:
    // Links n after pos (null: at the tail); pos must be a node of this list.
    Position LinkAfter(Position pos, Node* n)
    {
        assert(!pos || Holds(pos));
        n->list = this;
        if (!pos) pos = tail_;
        if (!pos) {
            head_ = tail_ = n;
        } else {
            n->prev = pos;
            n->next = pos->next;
            if (pos->next) pos->next->prev = n; else tail_ = n;
            pos->next = n;
        }
        ++count_;
        ++changes_;
        return n;
    }
    Position head_ = nullptr;
    Position tail_ = nullptr;
    int count_ = 0;
    std::uint32_t changes_ = 0;
};

template <class T>
using PtrList = List<T*>;

using StringList = List<std::string>;

} // namespace qv
