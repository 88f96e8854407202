/*
 * Records a walk of the model in flat vectors, where tracks and picks refer to blocks by index.
 * Reset comes first, since it sizes the pick lists; each AddTrk then opens a block range that the
 * following AddBlk calls extend. Same compares two finished records element by element, in order.
 */
#include "rules/CArticProbDrawIndex.h"

#include "work/CArticWrkTrk.h"

#include <algorithm>
#include <bit>

void CArticProbDrawIndex::Reset(const std::vector<std::uint32_t>& setNos)
{
    m_want.clear();
    m_picks.clear();
    m_trks.clear();
    m_blks.clear();
    for (std::uint32_t n : setNos) {
        if (n >= kMaxSetNo) continue;
        // Only grows, so unsorted or repeated numbers work: {4, 3} gives size 5 with 3 and 4 set.
        if (n >= m_want.size()) m_want.resize(n + 1, false);
        m_want[n] = true;
    }
    m_picks.resize(m_want.size());
}

void CArticProbDrawIndex::AddTrk(const CArticWrkTrk* trk)
{
    // The range starts empty, so a track without blocks keeps first == end.
    const auto at = static_cast<std::uint32_t>(m_blks.size());
    m_trks.push_back({trk->GetSelTrk() != 0, trk->GetCount() == 0, at, at});
}

void CArticProbDrawIndex::AddBlk(CArticWrkBlk* blk)
{
    m_blks.push_back({blk, 0, 0});
    // Needs an earlier AddTrk, as back() on an empty vector is undefined.
    m_trks.back().end = static_cast<std::uint32_t>(m_blks.size());
}

bool CArticProbDrawIndex::Same(const CArticProbDrawIndex& other) const
{
    const auto sameTrk = [](const Trk& a, const Trk& b) {
        return a.selected == b.selected && a.empty == b.empty && a.first == b.first && a.end == b.end;
    };
    const auto sameBlk = [](const Blk& a, const Blk& b) { return a.blk == b.blk && a.notes == b.notes && a.evnts == b.evnts; };
    const auto samePick = [](const Pick& a, const Pick& b) {
        // By bits, a NaN equals an identical NaN, while 0.0 and -0.0 differ.
        return a.blk == b.blk && a.notesBefore == b.notesBefore && a.evntsBefore == b.evntsBefore && a.evnt == b.evnt &&
               std::bit_cast<std::uint64_t>(a.prob) == std::bit_cast<std::uint64_t>(b.prob);
    };
    if (m_want != other.m_want || m_picks.size() != other.m_picks.size()) return false;
    if (!std::equal(m_trks.begin(), m_trks.end(), other.m_trks.begin(), other.m_trks.end(), sameTrk)) return false;
    if (!std::equal(m_blks.begin(), m_blks.end(), other.m_blks.begin(), other.m_blks.end(), sameBlk)) return false;
    for (std::size_t n = 0; n < m_picks.size(); ++n)
        if (!std::equal(m_picks[n].begin(), m_picks[n].end(), other.m_picks[n].begin(), other.m_picks[n].end(), samePick))
            return false;
    return true;
}
