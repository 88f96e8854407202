#include "rules/CArticProbTotals.h"

#include "rules/CArticProbDrawIndex.h"

#include "work/CArticWrk.h"
#include "work/CArticWrkBlk.h"
#include "work/CArticWrkEvnt.h"
#include "work/CArticWrkOrder.h"
#include "work/CArticWrkTrk.h"

#include <algorithm>
#include <cstddef>

namespace {

using Sums = CArticProbTotals::Sums;

// Adds value to the sum of n (a new sum starts at +0.0). Calls come in rising n; at is where
// the previous call left off. A note's cells usually name the sets the sums already hold, so
// the walk runs alongside them.
void AddToSlow(Sums& sums, std::size_t& at, std::uint32_t n, double value)
{
    while (at < sums.size() && sums[at].first < n) ++at;
    if (at < sums.size() && sums[at].first == n)
        sums[at].second += value;
    else
        sums.emplace(sums.begin() + static_cast<std::ptrdiff_t>(at), n, 0.0 + value);
    ++at;
}

inline void AddTo(Sums& sums, std::size_t& at, std::uint32_t n, double value)
{
    if (at < sums.size() && sums[at].first == n) {
        sums[at++].second += value;
        return;
    }
    AddToSlow(sums, at, n, value);
}

// Adds each of part's sums to the matching one of whole, as GetProbAll adds a block's total to
// its track's and a track's to the model's (a sum of +0.0 changes nothing).
void AddInto(Sums& whole, const Sums& part)
{
    std::size_t at = 0;
    for (const auto& [n, sum] : part) AddTo(whole, at, n, sum);
}

} // namespace

void CArticProbTotals::Build(CArticWrk* wrk, CArticProbDrawIndex* picks)
{
    m_totals.clear();
    m_outs.clear();
    if (!wrk) return;
    const auto noteOut = [this](std::uint32_t n, std::int32_t out) {
        if (out == 0) return;
        const auto it = std::lower_bound(m_outs.begin(), m_outs.end(), n);
        if (it == m_outs.end() || *it != n) m_outs.insert(it, n);
    };
    Sums trkTotals;
    Sums blkTotals;
    for (qv::Position tp = wrk->GetHeadPos(); tp;) {
        CArticWrkTrk* trk = wrk->GetNext(tp);
        if (!trk) continue;
        trkTotals.clear();
        if (picks) picks->AddTrk(trk);
        for (qv::Position bp = trk->GetHeadPos(); bp;) {
            CArticWrkBlk* blk = trk->GetNext(bp);
            if (picks) picks->AddBlk(blk);
            if (!blk) continue;
            blkTotals.clear();
            std::uint32_t notes = 0;
            std::uint32_t evnts = 0;
            for (qv::Position p = blk->GetHeadPos(); p; ++evnts) {
                CArticWrkEvnt* e = blk->GetNext(p);
                if (!CArticWrkOrder::IsNoteOn(e)) continue;
                if (const CArticWrkEvnt::IntCells* outs = e->GetOutArray()) outs->ForEach(noteOut);
                if (const CArticWrkEvnt::ProbCells* cells = e->GetProbCells()) {
                    std::size_t at = 0;
                    cells->ForEach([&](std::uint32_t n, double prob) {
                        AddTo(blkTotals, at, n, prob);
                        if (picks) picks->AddPick(n, e, prob, notes, evnts);
                    });
                }
                ++notes;
            }
            if (picks) picks->EndBlk(notes, evnts);
            AddInto(trkTotals, blkTotals);
        }
        AddInto(m_totals, trkTotals);
    }
}

double CArticProbTotals::Total(std::uint32_t setNo) const
{
    const auto it = std::lower_bound(m_totals.begin(), m_totals.end(), setNo,
                                     [](const auto& sum, std::uint32_t n) { return sum.first < n; });
    return it == m_totals.end() || it->first != setNo ? 0.0 : it->second;
}

bool CArticProbTotals::HasOut(std::uint32_t setNo) const { return std::binary_search(m_outs.begin(), m_outs.end(), setNo); }
