// The leaves of one class of a navigation index, packed in cell order, with the rank of every
// cell. CArticWrkNavIndex keeps one for the selected note-ons, so that the nearest notes of a
// note by number (GetSelNotesNear), the rest before a note (GetWrkPrevRestInEvntPosArray) and
// the chord partner below a note (GetWrkPrevChordInEvntPosArray), asked a few times per note of
// a song, are read off in a step, a short search or a short walk down from the note instead of
// a walk over the cells in between.
//
// Invariant: while made, rank r holds the event, cell, time and end of the r-th leaf of the
// class in cell order; the rank of cell n is the number of those leaves in cells [0, n), for n
// from 0 to the index size; the latest end before rank r is the largest end of ranks [0, r);
// and the run is marked time-sorted exactly when the times do not fall from rank to rank. The
// index drops it when it rebuilds and when a refreshed leaf is or was of the class.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

class CArticWrkEvnt;

class CArticWrkNavRun {
public:
    struct Item {
        CArticWrkEvnt* evnt = nullptr;
        std::int64_t time = 0;
        std::int64_t end = 0;
    };

    bool Made() const { return m_made; }
    void Drop() { m_made = false; }

    // Makes it over cells [0, size): itemOf(n, item) fills item and returns true when the leaf
    // of cell n is of the class.
    template <class ItemOf>
    void Make(std::size_t size, ItemOf itemOf)
    {
        m_evnts.clear();
        m_cells.clear();
        m_times.clear();
        m_ends.clear();
        m_latestEnd.assign(1, 0);
        m_rank.resize(size + 1);
        m_timeSorted = true;
        for (std::size_t n = 0; n < size; ++n) {
            m_rank[n] = static_cast<std::uint32_t>(m_evnts.size());
            Item item;
            if (!itemOf(n, item)) continue;
            if (!m_times.empty() && item.time < m_times.back()) m_timeSorted = false;
            m_latestEnd.push_back(m_evnts.empty() ? item.end : std::max(m_latestEnd.back(), item.end));
            m_evnts.push_back(item.evnt);
            m_cells.push_back(static_cast<std::uint32_t>(n));
            m_times.push_back(item.time);
            m_ends.push_back(item.end);
        }
        m_rank[size] = static_cast<std::uint32_t>(m_evnts.size());
        m_made = true;
    }

    // The events of up to count leaves from cell *at on (forward) or down, nearest first, into
    // out; *at becomes the cell after (before) the last one taken, or the end passed (the size,
    // or -1) when fewer were found. Nothing, *at kept, for *at outside the cells.
    int Nearest(std::int64_t* at, bool forward, int count, CArticWrkEvnt** out) const
    {
        const std::int64_t i = *at;
        const auto size = static_cast<std::int64_t>(m_rank.size()) - 1;
        if (i < 0 || i >= size || count <= 0) return 0;
        const auto n = static_cast<std::size_t>(i);
        if (forward) {
            const std::uint32_t r = m_rank[n];
            const auto found = static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(count), m_evnts.size() - r));
            for (int k = 0; k < found; ++k) out[k] = m_evnts[r + static_cast<std::size_t>(k)];
            *at = found == count ? static_cast<std::int64_t>(m_cells[r + static_cast<std::size_t>(found) - 1]) + 1 : size;
            return found;
        }
        const std::uint32_t r = m_rank[n + 1];  // the leaves in cells [0, i]
        const auto found = static_cast<int>(std::min<std::uint32_t>(static_cast<std::uint32_t>(count), r));
        for (int k = 0; k < found; ++k) out[k] = m_evnts[r - 1 - static_cast<std::uint32_t>(k)];
        *at = found == count ? static_cast<std::int64_t>(m_cells[r - static_cast<std::uint32_t>(found)]) - 1 : -1;
        return found;
    }

    // Over the leaves in cells [0, top) that start before start: whether there is one (*any)
    // and their latest end (*latest, when there is). False, nothing written, when the run is
    // not time-sorted.
    bool LatestEndBefore(std::int64_t top, std::int64_t start, bool* any, std::int64_t* latest) const
    {
        if (!m_timeSorted) return false;
        const auto size = static_cast<std::int64_t>(m_rank.size()) - 1;
        const std::uint32_t k = m_rank[static_cast<std::size_t>(std::clamp<std::int64_t>(top, 0, size))];
        // Sorted: the leaves below k that start before start are the first j. The leaves next to
        // k mostly start before start already: the search widens down from k.
        std::size_t lo = k;
        for (std::size_t step = 1; lo > 0 && m_times[lo - 1] >= start; step *= 2) lo = lo > step ? lo - step : 0;
        const auto j = static_cast<std::size_t>(
            std::lower_bound(m_times.begin() + static_cast<std::ptrdiff_t>(lo), m_times.begin() + k, start) -
            m_times.begin());
        *any = j > 0;
        if (j > 0) *latest = m_latestEnd[j];
        return true;
    }

    // Over the leaves in cells [0, top), nearest first: the first whose time and end pass
    // hit(time, end), looked for while reach(latest end of the leaves left) says one of them
    // can pass. Null, *answered true, when none can; null, *answered false, when limit leaves
    // were looked at without an answer. *looked gets the number looked at.
    template <class Reach, class Hit>
    CArticWrkEvnt* LastBelow(std::int64_t top, Reach reach, Hit hit, std::size_t limit, bool* answered,
                             std::size_t* looked) const
    {
        const auto size = static_cast<std::int64_t>(m_rank.size()) - 1;
        std::size_t r = m_rank[static_cast<std::size_t>(std::clamp<std::int64_t>(top, 0, size))];
        *answered = true;
        *looked = 0;
        for (; r > 0 && reach(m_latestEnd[r]); --r) {
            if (*looked == limit) {
                *answered = false;
                return nullptr;
            }
            ++*looked;
            if (hit(m_times[r - 1], m_ends[r - 1])) return m_evnts[r - 1];
        }
        return nullptr;
    }

private:
    bool m_made = false;
    bool m_timeSorted = true;
    std::vector<CArticWrkEvnt*> m_evnts;
    std::vector<std::uint32_t> m_cells;
    std::vector<std::int64_t> m_times;
    std::vector<std::int64_t> m_ends;
    std::vector<std::int64_t> m_latestEnd;  // [r]: the largest end of ranks [0, r) ([0] unused)
    std::vector<std::uint32_t> m_rank;
};
