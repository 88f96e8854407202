#include "rules/CArticProbTotals.h"

#include "work/CArticWrk.h"
#include "work/CArticWrkBlk.h"
#include "work/CArticWrkEvnt.h"
#include "work/CArticWrkOrder.h"
#include "work/CArticWrkTrk.h"

namespace {

using Totals = std::unordered_map<std::uint32_t, double>;

// Adds each of part's sums to the matching one of whole, as GetProbAll adds a block's total to
// its track's and a track's to the model's (a sum of +0.0 changes nothing).
void AddInto(Totals& whole, const Totals& part)
{
    for (const auto& [n, sum] : part) whole[n] += sum;
}

} // namespace

void CArticProbTotals::Build(CArticWrk* wrk)
{
    m_totals.clear();
    if (!wrk) return;
    Totals trkTotals;
    Totals blkTotals;
    for (qv::Position tp = wrk->GetHeadPos(); tp;) {
        CArticWrkTrk* trk = wrk->GetNext(tp);
        if (!trk) continue;
        trkTotals.clear();
        for (qv::Position bp = trk->GetHeadPos(); bp;) {
            CArticWrkBlk* blk = trk->GetNext(bp);
            if (!blk) continue;
            blkTotals.clear();
            for (qv::Position p = blk->GetHeadPos(); p;) {
                const CArticWrkEvnt* e = blk->GetNext(p);
                if (!CArticWrkOrder::IsNoteOn(e)) continue;
                if (const CArticWrkEvnt::ProbCells* cells = e->GetProbCells())
                    cells->ForEach([&](std::uint32_t n, double prob) { blkTotals[n] += prob; });
            }
            AddInto(trkTotals, blkTotals);
        }
        AddInto(m_totals, trkTotals);
    }
}

double CArticProbTotals::Total(std::uint32_t setNo) const
{
    const auto it = m_totals.find(setNo);
    return it == m_totals.end() ? 0.0 : it->second;
}
