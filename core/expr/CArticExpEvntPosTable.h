// The expression tree's event-position table: one position record per expression event number,
// with the event each record was made for.
//
// CArticExp registers its events here and looks them up by number. The table answers as an
// array of GetSize() cells (null where no record is stored), grown by the tree's own rule, but
// stores only the records present: numbers below a dense bound sit in a vector indexed by
// number, the others in an ordered map. The dense bound only grows to a number that stays
// below twice the records present plus a margin, so a line naming event 16,777,215 stores one
// record, while the compact numbers of a song keep a plain index.
//
// Invariant: a number is stored in at most one of the two parts; every number below the dense
// bound is in the vector, every stored number at or above it in the map; each stored number is
// below GetSize().
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class CArticExpEvnt;
class CArticPos;

class CArticExpEvntPosTable {
public:
    CArticExpEvntPosTable();
    ~CArticExpEvntPosTable();
    CArticExpEvntPosTable(const CArticExpEvntPosTable&) = delete;
    CArticExpEvntPosTable& operator=(const CArticExpEvntPosTable&) = delete;

    // Cells the table answers for: records exist only below it.
    int GetSize() const { return m_size; }
    // Makes the table answer for size cells (new cells null). A smaller size is ignored.
    void SetSize(int size);
    // The record of cell no; null when the cell is empty or outside the table.
    CArticPos* GetAt(std::uint32_t no) const;
    // The event the record of cell no was stored with; null when none.
    const CArticExpEvnt* GetEvnt(std::uint32_t no) const;
    // Stores the record (owned from then on) with its event in cell no, which must lie inside
    // the table and be empty. False, with the record deleted, when memory runs out.
    bool Put(std::uint32_t no, std::unique_ptr<CArticPos> rec, const CArticExpEvnt* evnt);
    // Deletes the record of cell no and empties the cell.
    void Erase(std::uint32_t no);
    // Deletes every record; the table answers for 0 cells (the index keeps its room).
    void RemoveAll();

    // Records stored.
    std::size_t GetCount() const { return m_count; }
    // Slots the table holds memory for (vector capacity and map nodes), whatever GetSize says.
    std::size_t GetStoredSlots() const { return m_dense.capacity() + m_sparse.size(); }

private:
    struct Cell {
        std::unique_ptr<CArticPos> rec;
        const CArticExpEvnt* evnt = nullptr;
    };

    const Cell* Find(std::uint32_t no) const;
    // Widens the dense part to cover no when that keeps it proportional to the records, moving
    // the map's numbers it then covers; true when no is covered.
    bool CoverDense(std::uint32_t no);

    int m_size = 0;
    std::size_t m_count = 0;
    std::vector<Cell> m_dense;
    std::map<std::uint32_t, Cell> m_sparse;
};
