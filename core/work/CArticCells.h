// Sparse per-rule-set cells of a work event.
//
// Index = rule-set number (sparse, up to 100,000). A cell stays empty until a non-zero value is
// stored and an empty cell reads as zero. The table's size grows five cells at a time and it owns
// what its cells hold. CArticWrkEvnt keeps its Exv, Search, Prob, Out, Err, expression-line and
// parameter-record tables in this form; the rule loop reads the Out table through
// CArticWrk::GetOutArray.
//
// Invariant: the size is only a number (no storage per index); the table stores just the cells
// that hold a value, their indexes and their values in two vectors side by side, sorted by
// index, so memory grows with the cells held, not with the highest set number (a Prob cell
// costs 12 bytes). Numbers and the like (arithmetic T) are held in the vector itself; larger
// values are boxed, so a pointer to them stays valid until their cell is emptied. A pointer to
// an arithmetic value stays valid only until the next cell is added.
#pragma once

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

template <class T>
class CArticCells {
    static constexpr bool kInline = std::is_arithmetic_v<T>;
    using Slot = std::conditional_t<kInline, T, std::unique_ptr<T>>;

public:
    CArticCells() = default;
    CArticCells(const CArticCells&) = delete;
    CArticCells& operator=(const CArticCells&) = delete;

    std::uint32_t GetSize() const { return m_size; }

    // The value held at n; null when n is at or beyond the size or the cell is empty.
    T* GetAt(std::uint32_t n) const
    {
        const std::size_t at = Find(n);
        if (at == kNone) return nullptr;
        return Value(const_cast<Slot&>(m_slots[at]));
    }

    // Number of cells that hold a value.
    int GetExist() const { return static_cast<int>(m_keys.size()); }

    // Calls fn(n, value) for every cell that holds a value, in rising n.
    template <class Fn>
    void ForEach(Fn fn) const
    {
        for (std::size_t i = 0; i < m_keys.size(); ++i) fn(m_keys[i], *Value(const_cast<Slot&>(m_slots[i])));
    }

    // Makes n a valid index: a size s below n + 1 becomes s + 5 * ceil((n + 1 - s) / 5), new
    // cells empty. False (nothing changed) when that size cannot be held.
    bool Grow(std::uint32_t n)
    {
        const std::uint64_t size = m_size;
        const std::uint64_t need = static_cast<std::uint64_t>(n) + 1;
        if (size >= need) return true;
        const std::uint64_t grown = size + (need - size + 4) / 5 * 5;
        if (grown > static_cast<std::uint64_t>(INT_MAX)) return false;
        m_size = static_cast<std::uint32_t>(grown);
        return true;
    }

    // The value at n (inside the size), made with T() when the cell was empty; null when it
    // cannot be allocated.
    T* Put(std::uint32_t n)
    {
        std::size_t at = LowerBound(n);
        if (at == m_keys.size() || m_keys[at] != n) {
            try {
                Slot slot{};
                if constexpr (!kInline) {
                    slot.reset(new (std::nothrow) T());
                    if (!slot) return nullptr;
                }
                Insert(at, n, std::move(slot));
            } catch (const std::bad_alloc&) {
                return nullptr;
            }
        }
        return Value(m_slots[at]);
    }

    // Stores a boxed value at n (inside the size); a null value empties the cell.
    void Set(std::uint32_t n, std::unique_ptr<T> value) requires(!kInline)
    {
        const std::size_t at = LowerBound(n);
        const bool held = at != m_keys.size() && m_keys[at] == n;
        if (!value) {
            if (held) {
                m_keys.erase(m_keys.begin() + static_cast<std::ptrdiff_t>(at));
                m_slots.erase(m_slots.begin() + static_cast<std::ptrdiff_t>(at));
            }
            return;
        }
        if (held)
            m_slots[at] = std::move(value);
        else
            Insert(at, n, std::move(value));
    }

    // Room for count cells in all, so that adding up to that many allocates nothing more.
    void Reserve(std::size_t count)
    {
        if (count <= m_keys.capacity()) return;
        try {
            m_keys.reserve(count);
            m_slots.reserve(count);
        } catch (const std::bad_alloc&) {
            // Cells are still added one by one.
        }
    }

    // Gives back the room Reserve left unused.
    void Fit()
    {
        if (m_keys.capacity() == m_keys.size()) return;
        try {
            m_keys.shrink_to_fit();
            m_slots.shrink_to_fit();
        } catch (const std::bad_alloc&) {
            // The room stays.
        }
    }

    // Frees every cell and the storage that held them; the size becomes 0.
    void Clear()
    {
        std::vector<std::uint32_t>().swap(m_keys);
        std::vector<Slot>().swap(m_slots);
        m_size = 0;
    }

    // Takes the size of src and a copy of each cell src holds (copy(value) gives a boxed copy).
    template <class CopyFn>
    void CopyFrom(const CArticCells& src, CopyFn copy)
    {
        if (&src == this) return;
        m_keys = src.m_keys;
        m_slots.clear();
        m_slots.reserve(src.m_slots.size());
        for (const Slot& slot : src.m_slots) {
            if constexpr (kInline)
                m_slots.push_back(slot);
            else
                m_slots.push_back(copy(*slot));
        }
        m_size = src.m_size;
    }
    void CopyFrom(const CArticCells& src) requires kInline
    {
        CopyFrom(src, nullptr);
    }

private:
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

    static T* Value(Slot& slot)
    {
        if constexpr (kInline)
            return &slot;
        else
            return slot.get();
    }

    // Where a cell for n is or goes.
    std::size_t LowerBound(std::uint32_t n) const
    {
        // The rule loop visits sets in rising order: the new cell usually goes last.
        if (m_keys.empty() || m_keys.back() < n) return m_keys.size();
        return static_cast<std::size_t>(std::lower_bound(m_keys.begin(), m_keys.end(), n) - m_keys.begin());
    }

    // Adds the cell n with slot at its place at; both vectors change or neither.
    void Insert(std::size_t at, std::uint32_t n, Slot&& slot)
    {
        if (at == m_keys.size()) {
            m_keys.push_back(n);
            try {
                m_slots.push_back(std::move(slot));
            } catch (...) {
                m_keys.pop_back();
                throw;
            }
            return;
        }
        const auto pos = static_cast<std::ptrdiff_t>(at);
        m_keys.insert(m_keys.begin() + pos, n);
        try {
            m_slots.insert(m_slots.begin() + pos, std::move(slot));
        } catch (...) {
            m_keys.erase(m_keys.begin() + pos);
            throw;
        }
    }

    std::size_t Find(std::uint32_t n) const
    {
        if (n >= m_size || m_keys.empty() || m_keys.back() < n || n < m_keys.front()) return kNone;
        // Consecutive set numbers (the usual script) sit at their offset from the first.
        const std::size_t guess = n - m_keys.front();
        if (guess < m_keys.size() && m_keys[guess] == n) return guess;
        const std::size_t at = LowerBound(n);
        return at != m_keys.size() && m_keys[at] == n ? at : kNone;
    }

    std::uint32_t m_size = 0;
    std::vector<std::uint32_t> m_keys;  // the indexes of the cells held, rising
    std::vector<Slot> m_slots;          // their values, in the same order
};

// A table slot of a work event: a table is there or not, and is held inside the event, so a
// new event costs no allocation for its empty tables. Reads like a pointer to the table (null
// when absent).
template <class Cells>
class CArticCellsBox {
public:
    CArticCellsBox() = default;
    CArticCellsBox(const CArticCellsBox&) = delete;
    CArticCellsBox& operator=(const CArticCellsBox&) = delete;

    // A new empty table in place of any held one.
    void Make()
    {
        m_cells.Clear();
        m_present = true;
    }
    // No table (its cells freed).
    void reset()
    {
        m_cells.Clear();
        m_present = false;
    }
    Cells* get() const { return m_present ? const_cast<Cells*>(&m_cells) : nullptr; }
    explicit operator bool() const { return m_present; }
    Cells* operator->() const { return get(); }
    Cells& operator*() const { return *get(); }

private:
    Cells m_cells;
    bool m_present = false;
};
