// Pointer list of the song host that can tell its own positions from any other.
//
// The document's track list, each track's block list and each block's event list are kept in
// this list. The host services receive positions back from their callers as handles, and
// IsLive answers whether a handle still names an element of this list without ever reading
// memory the list does not own: the list keeps its nodes in chunks of its own (the address
// ranges of the chunks, sorted, are searched first), and a node of a chunk is live exactly
// while it holds an element. Inserting takes a free node of the chunks or a new chunk, so
// lists made in bulk cost one allocation per chunk instead of one per element. Chunk sizes are
// powers of two, and each size comes from a pool that the lists share (SlotPool), so a song read
// after another reuses the pages of the one before.
//
// Every change of the list's links (an insertion, a removal, emptying) moves its version on, and
// each list has an identity no other list of the process shares: while a list's identity and
// version are what they were, the positions that were live then are live still.
//
// Invariant: the live positions are exactly the nodes of the list's chunks that hold an
// element; a node's list mark is this list while it is linked and null while it is free.
// A removed element's position is dead; putting the element back gives it a new one. Freed
// nodes wait in a queue and are reused, oldest first, only once more than kQuarantine wait,
// so a stale handle names a later element of the same list only after that many removals
// (still memory-safe). Chunks are released when the list is emptied.
//
// The list does not own what its elements point to. Inserting may throw std::bad_alloc; the
// list is then unchanged.
#pragma once

#include "base/List.h"
#include "base/SlotPool.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <new>
#include <type_traits>
#include <vector>

namespace qv {

// A number no LivePtrList of the process had before.
inline std::uint64_t NextLivePtrListId()
{
    static std::atomic<std::uint64_t> next{0};
    return next.fetch_add(1, std::memory_order_relaxed) + 1;
}

template <class T>
class LivePtrList {
    struct Node : ListNodeBase {
        T* value = nullptr;
    };
    static constexpr std::size_t kFirstChunk = 4;
    static constexpr std::size_t kLargestChunk = 4096;
    static constexpr std::size_t kQuarantine = 256;
    static constexpr std::size_t kChunkSizes = 11;  // 4, 8, ... 4096 nodes
    // One pool per chunk size, each living as long as the process.
    static SlotPool& ChunkPool(std::size_t size)
    {
        static const std::array<SlotPool*, kChunkSizes> pools = [] {
            std::array<SlotPool*, kChunkSizes> made{};
            for (std::size_t i = 0; i < kChunkSizes; ++i) {
                const std::size_t bytes = (kFirstChunk << i) * sizeof(Node);
                made[i] = new SlotPool(bytes, std::max<std::size_t>(8, (std::size_t{256} << 10) / bytes));
            }
            return made;
        }();
        return *pools[static_cast<std::size_t>(std::countr_zero(size / kFirstChunk))];
    }
    // Releases a chunk of size nodes (Node is trivially destructible).
    struct ChunkFree {
        std::size_t size = 0;
        void operator()(Node* nodes) const noexcept
        {
            if (PoolObjects())
                ChunkPool(size).Free(nodes);
            else
                ::operator delete(nodes);
        }
    };
    // One allocation of nodes; begin and end bound the addresses of its nodes' positions.
    struct Chunk {
        std::uintptr_t begin = 0;
        std::uintptr_t end = 0;
        std::unique_ptr<Node, ChunkFree> nodes;
    };
    static Node* N(Position p) { return static_cast<Node*>(p); }
    static std::uintptr_t Address(Position p) { return reinterpret_cast<std::uintptr_t>(p); }

public:
    LivePtrList() = default;
    LivePtrList(const LivePtrList&) = delete;
    LivePtrList& operator=(const LivePtrList&) = delete;

    int GetCount() const { return count_; }
    bool IsEmpty() const { return count_ == 0; }
    // This list's identity, and the version of its links (see above).
    std::uint64_t GetId() const { return id_; }
    std::uint64_t GetVersion() const { return version_; }

    // True when pos names an element of this list (null is never live).
    bool IsLive(Position pos) const
    {
        if (!pos) return false;
        const std::uintptr_t a = Address(pos);
        auto it = std::upper_bound(chunks_.begin(), chunks_.end(), a,
                                   [](std::uintptr_t x, const Chunk& c) { return x < c.begin; });
        if (it == chunks_.begin()) return false;
        --it;
        if (a >= it->end || (a - it->begin) % sizeof(Node) != 0) return false;
        return pos->list == this;
    }

    Position GetHeadPosition() const { return head_; }
    Position GetTailPosition() const { return tail_; }
    T* GetHead() const { return N(head_)->value; }
    T* GetTail() const { return N(tail_)->value; }
    // Return the element at pos and move pos on; pos must be live.
    T* GetNext(Position& pos) const
    {
        Node* n = N(pos);
        pos = n->next;
        return n->value;
    }
    T* GetPrev(Position& pos) const
    {
        Node* n = N(pos);
        pos = n->prev;
        return n->value;
    }
    T* GetAt(Position pos) const { return N(pos)->value; }

    Position AddHead(T* p) { return InsertBefore(head_, p); }
    Position AddTail(T* p) { return InsertAfter(tail_, p); }
    // A null pos inserts at the head (InsertBefore) or the tail (InsertAfter); otherwise pos
    // must be live.
    Position InsertBefore(Position pos, T* p)
    {
        Node* n = Take(p);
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
        ++version_;
        return n;
    }
    Position InsertAfter(Position pos, T* p)
    {
        Node* n = Take(p);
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
        ++version_;
        return n;
    }

    // Unlinks the element at a live pos; its position is dead from now on.
    void RemoveAt(Position pos)
    {
        if (pos->prev) pos->prev->next = pos->next; else head_ = pos->next;
        if (pos->next) pos->next->prev = pos->prev; else tail_ = pos->prev;
        --count_;
        ++version_;
        Node* n = N(pos);
        n->list = nullptr;
        n->value = nullptr;
        n->prev = n->next = nullptr;
        if (freeTail_) freeTail_->next = n; else freeHead_ = n;
        freeTail_ = n;
        ++freeCount_;
    }
    void RemoveAll()
    {
        chunks_.clear();
        head_ = tail_ = nullptr;
        freeHead_ = freeTail_ = nullptr;
        freeCount_ = 0;
        count_ = 0;
        ++version_;
        fresh_ = 0;
        newest_ = nullptr;
        newestSize_ = 0;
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
    // 0-based place of a live pos; -1 for any other position.
    int IndexOf(Position pos) const
    {
        if (!IsLive(pos)) return -1;
        int index = 0;
        for (Position p = head_; p != pos; p = p->next) ++index;
        return index;
    }
    // First position holding p, null when there is none.
    Position Find(T* p) const
    {
        for (Position q = head_; q; q = q->next)
            if (N(q)->value == p) return q;
        return nullptr;
    }

    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = T*;
        using difference_type = std::ptrdiff_t;
        using pointer = T* const*;
        using reference = T* const&;
        const_iterator() = default;
        explicit const_iterator(Position p) : p_(p) {}
        T* const& operator*() const { return N(p_)->value; }
        const_iterator& operator++()
        {
            p_ = p_->next;
            return *this;
        }
        const_iterator operator++(int)
        {
            const_iterator t = *this;
            p_ = p_->next;
            return t;
        }
        bool operator==(const const_iterator& o) const { return p_ == o.p_; }
        Position position() const { return p_; }

    private:
        Position p_ = nullptr;
    };
    const_iterator begin() const { return const_iterator(head_); }
    const_iterator end() const { return const_iterator(nullptr); }

private:
    // A node marked as this list's, holding p: the oldest freed one when enough wait, else a
    // fresh one (from a new chunk when the newest is used up).
    Node* Take(T* p)
    {
        Node* n = nullptr;
        if (freeCount_ > kQuarantine) {
            n = freeHead_;
            freeHead_ = N(n->next);
            if (!freeHead_) freeTail_ = nullptr;
            --freeCount_;
        } else {
            if (fresh_ == newestSize_) Grow();
            n = &newest_[fresh_++];
        }
        n->list = this;
        n->value = p;
        n->prev = n->next = nullptr;
        return n;
    }
    void Grow()
    {
        const std::size_t size = std::bit_ceil(std::clamp(static_cast<std::size_t>(count_), kFirstChunk, kLargestChunk));
        static_assert(std::is_trivially_destructible_v<Node>);
        Chunk chunk;
        void* memory = PoolObjects() ? ChunkPool(size).Allocate() : ::operator new(size * sizeof(Node));
        chunk.nodes = std::unique_ptr<Node, ChunkFree>(static_cast<Node*>(memory), ChunkFree{size});
        for (std::size_t i = 0; i < size; ++i) new (chunk.nodes.get() + i) Node;
        chunk.begin = Address(chunk.nodes.get());
        chunk.end = chunk.begin + size * sizeof(Node);
        Node* nodes = chunk.nodes.get();
        auto at = std::upper_bound(chunks_.begin(), chunks_.end(), chunk.begin,
                                   [](std::uintptr_t x, const Chunk& c) { return x < c.begin; });
        chunks_.insert(at, std::move(chunk));
        newest_ = nodes;
        newestSize_ = size;
        fresh_ = 0;
    }

    std::vector<Chunk> chunks_;  // sorted by address
    Position head_ = nullptr;
    Position tail_ = nullptr;
    Node* freeHead_ = nullptr;   // removed nodes, oldest first, linked through next
    Node* freeTail_ = nullptr;
    std::size_t freeCount_ = 0;
    Node* newest_ = nullptr;     // the latest chunk, whose nodes from fresh_ on were never used
    std::size_t newestSize_ = 0;
    std::size_t fresh_ = 0;
    int count_ = 0;
    const std::uint64_t id_ = NextLivePtrListId();
    std::uint64_t version_ = 0;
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
