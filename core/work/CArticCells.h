// Sparse per-rule-set cells of a work event.
//
// Index = rule-set number (sparse, up to 100,000). A cell stays empty until a non-zero value is
// stored and an empty cell reads as zero. The table's size grows five cells at a time and it owns
// what its cells hold. CArticWrkEvnt keeps its Exv, Search, Prob, Out, Err, expression-line and
// parameter-record tables in this form; the rule loop reads the Out table through
// CArticWrk::GetOutArray.
//
// Invariant: the size is only a number (no storage per index); the table stores just the cells
// that hold a value, in one heap block: a count, a capacity and the size, the indexes (rising)
// and then the values in the same order; a small block comes from the pool of its size
// (SizedBlocks), since the rule loop grows the tables of every note as the sets score. Memory
// grows with the cells held, not with the highest set number (a Prob cell costs 12 bytes), and
// an empty table holds no block: the table itself is one word inside every work event, holding
// either the block's address or, tagged in bit 0, the size and whether the table is there
// (CArticCellsBox). Numbers and the like (arithmetic T) are held in the
// block itself; larger values are boxed and owned by their cell, so a pointer to them stays
// valid until their cell is emptied. A pointer to an arithmetic value stays valid only until
// the next cell is added.
#pragma once

#include "base/SizedPool.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

template <class Cells>
class CArticCellsBox;

template <class T>
class CArticCells {
    static constexpr bool kInline = std::is_arithmetic_v<T>;
    // A boxed value is owned by its slot (deleted when the cell is emptied or the table freed).
    using Slot = std::conditional_t<kInline, T, T*>;
    static_assert(std::is_trivially_copyable_v<Slot>);

public:
    CArticCells() = default;
    CArticCells(const CArticCells&) = delete;
    CArticCells& operator=(const CArticCells&) = delete;
    ~CArticCells() { Release(); }

    std::uint32_t GetSize() const { return HasBlock() ? Head()->size : TagSize(); }

    // The value held at n; null when n is at or beyond the size or the cell is empty.
    T* GetAt(std::uint32_t n) const
    {
        const std::size_t at = Find(n);
        if (at == kNone) return nullptr;
        return Value(Slots()[at]);
    }

    // Number of cells that hold a value.
    int GetExist() const { return static_cast<int>(Count()); }

    // Calls fn(n, value) for every cell that holds a value, in rising n.
    template <class Fn>
    void ForEach(Fn fn) const
    {
        const std::uint32_t count = Count();
        for (std::uint32_t i = 0; i < count; ++i) fn(Keys()[i], *Value(Slots()[i]));
    }

    // Makes n a valid index: a size s below n + 1 becomes s + 5 * ceil((n + 1 - s) / 5), new
    // cells empty. False (nothing changed) when that size cannot be held.
    bool Grow(std::uint32_t n)
    {
        const std::uint64_t size = GetSize();
        const std::uint64_t need = static_cast<std::uint64_t>(n) + 1;
        if (size >= need) return true;
        const std::uint64_t grown = size + (need - size + 4) / 5 * 5;
        if (grown > static_cast<std::uint64_t>(INT_MAX)) return false;
        SetSize(static_cast<std::uint32_t>(grown));
        return true;
    }

    // The value at n (inside the size), made with T() when the cell was empty; null when it
    // cannot be allocated.
    T* Put(std::uint32_t n)
    {
        const std::size_t at = LowerBound(n);
        if (at == Count() || Keys()[at] != n) {
            Slot slot{};
            if constexpr (!kInline) {
                slot = new (std::nothrow) T();
                if (!slot) return nullptr;
            }
            if (!Insert(at, n, slot)) {
                if constexpr (!kInline) delete slot;
                return nullptr;
            }
        }
        return Value(Slots()[at]);
    }

    // Stores a boxed value at n (inside the size); a null value empties the cell. A value whose
    // cell cannot be made is deleted.
    void Set(std::uint32_t n, std::unique_ptr<T> value) requires(!kInline)
    {
        const std::size_t at = LowerBound(n);
        const bool held = at != Count() && Keys()[at] == n;
        if (!value) {
            if (held) Erase(at);
            return;
        }
        if (held) {
            delete Slots()[at];
            Slots()[at] = value.release();
        } else if (Insert(at, n, value.get())) {
            value.release();
        }
    }

    // Room for count cells in all, so that adding up to that many allocates nothing more.
    void Reserve(std::size_t count)
    {
        if (count <= Cap() || count > static_cast<std::size_t>(INT_MAX)) return;
        Resize(static_cast<std::uint32_t>(count));  // on failure cells are still added one by one
    }

    // Gives back the room Reserve left unused.
    void Fit()
    {
        if (Cap() == Count()) return;
        Resize(Count());  // on failure the room stays
    }

    // Frees every cell and the storage that held them; the size becomes 0.
    void Clear()
    {
        Release();
        SetSize(0);
    }

    // Takes the size of src and a copy of each cell src holds (copy(value) gives a boxed copy).
    template <class CopyFn>
    void CopyFrom(const CArticCells& src, CopyFn copy)
    {
        if (&src == this) return;
        Release();
        SetSize(src.GetSize());
        const std::uint32_t count = src.Count();
        if (count == 0 || !Resize(count)) return;
        std::memcpy(Keys(), src.Keys(), sizeof(std::uint32_t) * count);
        for (std::uint32_t i = 0; i < count; ++i) {
            if constexpr (kInline) {
                Slots()[i] = src.Slots()[i];
            } else {
                std::unique_ptr<T> value = copy(*src.Slots()[i]);
                if (!value) break;  // the cells copied so far stay
                Slots()[i] = value.release();
            }
            Head()->count = i + 1;
        }
    }
    void CopyFrom(const CArticCells& src) requires kInline
    {
        CopyFrom(src, nullptr);
    }

private:
    template <class Cells>
    friend class CArticCellsBox;

    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

    struct Head_ {
        std::uint32_t count;
        std::uint32_t cap;
        std::uint32_t size;
    };

    static std::size_t SlotsOffset(std::uint32_t cap)
    {
        const std::size_t raw = sizeof(Head_) + sizeof(std::uint32_t) * cap;
        return (raw + alignof(Slot) - 1) / alignof(Slot) * alignof(Slot);
    }

    // The word without a block: bit 0 set, bit 1 "table present", the size from bit 2 on.
    static constexpr std::uintptr_t kTag = 1;
    static constexpr std::uintptr_t kPresent = 2;
    static constexpr unsigned kSizeShift = 2;
    static_assert(sizeof(std::uintptr_t) >= 8, "the size is kept beside two flag bits");
    bool HasBlock() const { return (m_word & kTag) == 0; }
    std::uint32_t TagSize() const { return static_cast<std::uint32_t>(m_word >> kSizeShift); }
    bool Present() const { return HasBlock() || (m_word & kPresent) != 0; }
    void SetPresent(bool present)
    {
        if (HasBlock()) return;  // a table with cells is there
        m_word = present ? (m_word | kPresent) : (m_word & ~kPresent);
    }
    void SetSize(std::uint32_t size)
    {
        if (HasBlock())
            Head()->size = size;
        else
            m_word = (static_cast<std::uintptr_t>(size) << kSizeShift) | (m_word & kPresent) | kTag;
    }
    unsigned char* Block() const { return HasBlock() ? reinterpret_cast<unsigned char*>(m_word) : nullptr; }
    Head_* Head() const { return reinterpret_cast<Head_*>(m_word); }
    std::uint32_t Count() const { return HasBlock() ? Head()->count : 0; }
    std::uint32_t Cap() const { return HasBlock() ? Head()->cap : 0; }
    std::uint32_t* Keys() const { return reinterpret_cast<std::uint32_t*>(Block() + sizeof(Head_)); }
    Slot* Slots() const { return reinterpret_cast<Slot*>(Block() + SlotsOffset(Cap())); }

    static T* Value(Slot& slot)
    {
        if constexpr (kInline)
            return &slot;
        else
            return slot;
    }

    // A block of room for cap cells holding the present cells (cap at least their count; 0
    // frees the block). False (nothing changed) when it cannot be allocated.
    bool Resize(std::uint32_t cap)
    {
        const std::uint32_t count = Count();
        if (cap == 0) {
            FreeBlock();
            return true;
        }
        auto* block = static_cast<unsigned char*>(qv::SizedBlocks::NewNoThrow(BlockBytes(cap)));
        if (!block) return false;
        auto* head = reinterpret_cast<Head_*>(block);
        head->count = count;
        head->cap = cap;
        head->size = GetSize();
        if (count) {
            std::memcpy(block + sizeof(Head_), Keys(), sizeof(std::uint32_t) * count);
            std::memcpy(block + SlotsOffset(cap), Slots(), sizeof(Slot) * count);
        }
        FreeBlock();
        m_word = reinterpret_cast<std::uintptr_t>(block);
        return true;
    }

    static std::size_t BlockBytes(std::uint32_t cap) { return SlotsOffset(cap) + sizeof(Slot) * cap; }
    // Gives the block back to the pool of its size; null with no block.
    void FreeBlock()
    {
        if (!HasBlock()) return;
        const std::uint32_t size = Head()->size;
        qv::SizedBlocks::Delete(Block(), BlockBytes(Cap()));
        m_word = (static_cast<std::uintptr_t>(size) << kSizeShift) | kPresent | kTag;
    }

    // Deletes the boxed values and frees the block.
    void Release()
    {
        if (HasBlock()) ReleaseBlock();  // most tables of an event never held a cell
    }
    [[gnu::noinline]] void ReleaseBlock()
    {
        if constexpr (!kInline) {
            const std::uint32_t count = Count();
            for (std::uint32_t i = 0; i < count; ++i) delete Slots()[i];
        }
        FreeBlock();
    }

    // Where a cell for n is or goes.
    std::size_t LowerBound(std::uint32_t n) const
    {
        const std::uint32_t count = Count();
        // The rule loop visits sets in rising order: the new cell usually goes last.
        if (count == 0 || Keys()[count - 1] < n) return count;
        const std::uint32_t* keys = Keys();
        return static_cast<std::size_t>(std::lower_bound(keys, keys + count, n) - keys);
    }

    // Adds the cell n with slot at its place at; false (nothing changed) when the block cannot
    // grow.
    bool Insert(std::size_t at, std::uint32_t n, Slot slot)
    {
        const std::uint32_t count = Count();
        if (count == Cap()) {
            if (count >= static_cast<std::uint32_t>(INT_MAX)) return false;
            const std::uint64_t doubled = std::uint64_t{count} * 2;
            const auto cap = static_cast<std::uint32_t>(doubled < 4 ? 4 : (doubled > INT_MAX ? INT_MAX : doubled));
            if (!Resize(cap)) return false;
        }
        std::uint32_t* keys = Keys();
        Slot* values = Slots();
        if (at < count) {  // most cells go last
            std::memmove(keys + at + 1, keys + at, sizeof(std::uint32_t) * (count - at));
            std::memmove(values + at + 1, values + at, sizeof(Slot) * (count - at));
        }
        keys[at] = n;
        values[at] = slot;
        Head()->count = count + 1;
        return true;
    }

    // Empties the cell at place at.
    void Erase(std::size_t at)
    {
        const std::uint32_t count = Count();
        std::uint32_t* keys = Keys();
        Slot* values = Slots();
        if constexpr (!kInline) delete values[at];
        std::memmove(keys + at, keys + at + 1, sizeof(std::uint32_t) * (count - at - 1));
        std::memmove(values + at, values + at + 1, sizeof(Slot) * (count - at - 1));
        Head()->count = count - 1;
    }

    std::size_t Find(std::uint32_t n) const
    {
        if (!HasBlock()) return kNone;
        const std::uint32_t count = Head()->count;
        if (n >= Head()->size || count == 0) return kNone;
        const std::uint32_t* keys = Keys();
        if (keys[count - 1] < n || n < keys[0]) return kNone;
        // Consecutive set numbers (the usual script) sit at their offset from the first.
        const std::size_t guess = n - keys[0];
        if (guess < count && keys[guess] == n) return guess;
        // The indexes rise by one at least: n can sit no further from either end than its
        // distance in value.
        const std::size_t end = std::min<std::size_t>(count, guess);
        const std::size_t back = keys[count - 1] - n;
        const std::size_t begin = back < count ? count - 1 - back : 0;
        if (begin >= end) return kNone;
        const std::uint32_t* at = std::lower_bound(keys + begin, keys + end, n);
        return at != keys + end && *at == n ? static_cast<std::size_t>(at - keys) : kNone;
    }

    // The block (count, capacity, size, indexes, values) while a cell is held, else the tagged
    // size and presence.
    std::uintptr_t m_word = kTag;
};

// A table slot of a work event: a table is there or not, and is held inside the event, so a
// new event costs no allocation for its empty tables. Reads like a pointer to the table (null
// when absent).
template <class Cells>
class CArticCellsBox {
public:
    CArticCellsBox() = default;
    // An empty table from the start (what Make leaves), set with no call: every event is made
    // with its tables.
    explicit CArticCellsBox(std::in_place_t) { m_cells.SetPresent(true); }
    CArticCellsBox(const CArticCellsBox&) = delete;
    CArticCellsBox& operator=(const CArticCellsBox&) = delete;

    // A new empty table in place of any held one.
    void Make()
    {
        m_cells.Clear();
        m_cells.SetPresent(true);
    }
    // No table (its cells freed).
    void reset()
    {
        m_cells.Clear();
        m_cells.SetPresent(false);
    }
    Cells* get() const { return m_cells.Present() ? const_cast<Cells*>(&m_cells) : nullptr; }
    explicit operator bool() const { return m_cells.Present(); }
    Cells* operator->() const { return get(); }
    Cells& operator*() const { return *get(); }

private:
    Cells m_cells;
};
