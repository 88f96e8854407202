// Sparse per-rule-set cells of a work event.
//
// Index = rule-set number (sparse, up to 100,000). A cell stays empty until a non-zero value is
// stored and an empty cell reads as zero. The table's size grows five cells at a time and it owns
// what its cells hold. CArticWrkEvnt keeps its Exv, Search, Prob, Out, Err, expression-line and
// parameter-record tables in this form; the rule loop reads the Out table through
// CArticWrk::GetOutArray.
//
// Invariant: the size is only a number (no storage per index); the table stores just the cells
// that hold a value, in a vector sorted by index, so memory grows with the cells held, not with
// the highest set number. Numbers and the like (arithmetic T) are held in the vector itself;
// larger values are boxed, so a pointer to them stays valid until their cell is emptied. A
// pointer to an arithmetic value stays valid only until the next cell is added.
#pragma once

#include <algorithm>
#include <climits>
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
        return Value(const_cast<Slot&>(m_cells[at].second));
    }

    // Number of cells that hold a value.
    int GetExist() const { return static_cast<int>(m_cells.size()); }

    // Calls fn(n, value) for every cell that holds a value, in rising n.
    template <class Fn>
    void ForEach(Fn fn) const
    {
        for (const auto& [n, slot] : m_cells) fn(n, *Value(const_cast<Slot&>(slot)));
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
        auto it = LowerBound(n);
        if (it == m_cells.end() || it->first != n) {
            try {
                Slot slot{};
                if constexpr (!kInline) {
                    slot.reset(new (std::nothrow) T());
                    if (!slot) return nullptr;
                }
                if (it == m_cells.end()) {
                    m_cells.emplace_back(n, std::move(slot));
                    it = m_cells.end() - 1;
                } else {
                    it = m_cells.emplace(it, n, std::move(slot));
                }
            } catch (const std::bad_alloc&) {
                return nullptr;
            }
        }
        return Value(it->second);
    }

    // Stores a boxed value at n (inside the size); a null value empties the cell.
    void Set(std::uint32_t n, std::unique_ptr<T> value) requires(!kInline)
    {
        auto it = LowerBound(n);
        const bool held = it != m_cells.end() && it->first == n;
        if (!value) {
            if (held) m_cells.erase(it);
            return;
        }
        if (held)
            it->second = std::move(value);
        else
            m_cells.emplace(it, n, std::move(value));
    }

    // Frees every cell; the size becomes 0.
    void Clear()
    {
        m_cells.clear();
        m_size = 0;
    }

    // Takes the size of src and a copy of each cell src holds (copy(value) gives a boxed copy).
    template <class CopyFn>
    void CopyFrom(const CArticCells& src, CopyFn copy)
    {
        if (&src == this) return;
        m_cells.clear();
        m_cells.reserve(src.m_cells.size());
        for (const auto& [n, slot] : src.m_cells) {
            if constexpr (kInline)
                m_cells.emplace_back(n, slot);
            else
                m_cells.emplace_back(n, copy(*slot));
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

    typename std::vector<std::pair<std::uint32_t, Slot>>::iterator LowerBound(std::uint32_t n)
    {
        // The rule loop visits sets in rising order: the new cell usually goes last.
        if (m_cells.empty() || m_cells.back().first < n) return m_cells.end();
        return std::lower_bound(m_cells.begin(), m_cells.end(), n,
                                [](const auto& cell, std::uint32_t key) { return cell.first < key; });
    }

    std::size_t Find(std::uint32_t n) const
    {
        if (n >= m_size || m_cells.empty() || m_cells.back().first < n || n < m_cells.front().first) return kNone;
        // Consecutive set numbers (the usual script) sit at their offset from the first.
        const std::size_t guess = n - m_cells.front().first;
        if (guess < m_cells.size() && m_cells[guess].first == n) return guess;
        auto it = std::lower_bound(m_cells.begin(), m_cells.end(), n,
                                   [](const auto& cell, std::uint32_t key) { return cell.first < key; });
        return it != m_cells.end() && it->first == n ? static_cast<std::size_t>(it - m_cells.begin()) : kNone;
    }

    std::uint32_t m_size = 0;
    std::vector<std::pair<std::uint32_t, Slot>> m_cells;  // sorted by index
};
