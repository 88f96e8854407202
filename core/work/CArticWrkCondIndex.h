// Time index of one condition list of CArticWrkCond, so that its lookups and inserts stay fast
// on long lists (every note of a part is a note condition). Entries sit in an array sorted by
// time: a list filled in time order appends, and a lookup is a binary search.
//
// Invariant: while Valid(count) holds for the list's count, the entries mirror the list one to
// one, in list order, with strictly ascending times, each the time its event had when it was
// entered. A list that is not in strictly ascending time (or holds null entries) has no valid
// index and is scanned. The owner drops the index (Drop) whenever it changes the list behind
// it; an entry whose event no longer has its time is found by the caller, who drops it too.
#pragma once

#include "base/List.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class CArticWrkEvnt;

class CArticWrkCondIndex {
public:
    using EvntList = qv::PtrList<CArticWrkEvnt>;
    struct Entry {
        std::int64_t time;
        qv::Position pos;
    };

    // Whether the index mirrors a list of count events.
    bool Valid(int count) const { return m_valid && m_entries.size() == static_cast<std::size_t>(count); }
    // Rebuilds the index from list; false (and no index) when the list is not strictly
    // ascending, holds a null entry or memory runs out.
    bool Build(const EvntList& list) noexcept;
    void Drop() noexcept;

    std::size_t Size() const { return m_entries.size(); }
    const Entry& operator[](std::size_t i) const { return m_entries[i]; }
    // The number of entries at or before t (before t).
    std::size_t UpperBound(std::int64_t t) const;
    std::size_t LowerBound(std::int64_t t) const;
    // UpperBound(t), without a search when every entry is before t (a list filled in time order).
    std::size_t PlaceOf(std::int64_t t) const;
    // Enters the event at pos with time t as entry at (a place PlaceOf gave); the index is
    // dropped when memory runs out.
    void Insert(std::size_t at, std::int64_t t, qv::Position pos) noexcept;
    // Removes the entries first to last - 1.
    void Erase(std::size_t first, std::size_t last);

private:
    std::vector<Entry> m_entries;
    bool m_valid = false;
};
