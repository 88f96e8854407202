#include "rules/CArticProbDrawIndex.h"

#include "work/CArticWrkTrk.h"

void CArticProbDrawIndex::Reset(const std::vector<std::uint32_t>& setNos)
{
    m_want.clear();
    m_picks.clear();
    m_trks.clear();
    m_blks.clear();
    for (std::uint32_t n : setNos) {
        if (n >= kMaxSetNo) continue;
        if (n >= m_want.size()) m_want.resize(n + 1, false);
        m_want[n] = true;
    }
    m_picks.resize(m_want.size());
}

void CArticProbDrawIndex::AddTrk(const CArticWrkTrk* trk)
{
    const auto at = static_cast<std::uint32_t>(m_blks.size());
    m_trks.push_back({trk->GetSelTrk() != 0, trk->GetCount() == 0, at, at});
}

void CArticProbDrawIndex::AddBlk(CArticWrkBlk* blk)
{
    m_blks.push_back({blk, 0, 0});
    m_trks.back().end = static_cast<std::uint32_t>(m_blks.size());
}
