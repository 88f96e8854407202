// Sparse per-rule-set cells of a work event.
//
// Index = rule-set number. A cell stays empty until a non-zero value is stored and an empty
// cell reads as zero. The table grows five cells at a time and owns what its cells hold.
// CArticWrkEvnt keeps its Exv, Search, Prob, Out, Err, expression-line and parameter-record
// tables in this form; the rule loop reads the Out table through CArticWrk::GetOutArray.
#pragma once

#include <climits>
#include <cstdint>
#include <memory>
#include <new>
#include <vector>

template <class T>
class CArticCells {
public:
    CArticCells() = default;
    CArticCells(const CArticCells&) = delete;
    CArticCells& operator=(const CArticCells&) = delete;

    std::uint32_t GetSize() const { return static_cast<std::uint32_t>(m_cells.size()); }

    // The value held at n; null when n is at or beyond the size or the cell is empty.
    T* GetAt(std::uint32_t n) const { return n < m_cells.size() ? m_cells[n].get() : nullptr; }

    // Number of cells that hold a value.
    int GetExist() const
    {
        int count = 0;
        for (const auto& cell : m_cells)
            if (cell) ++count;
        return count;
    }

    // Makes n a valid index: a size s below n + 1 becomes s + 5 * ceil((n + 1 - s) / 5), new
    // cells empty. False (nothing changed) when that size cannot be held or allocated.
    bool Grow(std::uint32_t n)
    {
        std::uint64_t size = m_cells.size();
        std::uint64_t need = static_cast<std::uint64_t>(n) + 1;
        if (size >= need) return true;
        std::uint64_t grown = size + (need - size + 4) / 5 * 5;
        if (grown > static_cast<std::uint64_t>(INT_MAX)) return false;
        try {
            m_cells.resize(static_cast<std::size_t>(grown));
        } catch (const std::bad_alloc&) {
            return false;
        }
        return true;
    }

    // The cell at n, which must lie inside the table.
    std::unique_ptr<T>& Cell(std::uint32_t n) { return m_cells[n]; }

    // Frees every cell; the size becomes 0.
    void Clear() { m_cells.clear(); }

    // Sizes the table to the size of src and fills each cell that src holds with copy(value).
    template <class CopyFn>
    void CopyFrom(const CArticCells& src, CopyFn copy)
    {
        if (&src == this) return;
        m_cells.clear();
        m_cells.resize(src.m_cells.size());
        for (std::size_t i = 0; i < src.m_cells.size(); ++i)
            if (src.m_cells[i]) m_cells[i] = copy(*src.m_cells[i]);
    }

private:
    std::vector<std::unique_ptr<T>> m_cells;
};
