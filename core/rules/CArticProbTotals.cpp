/*
 * Walks a working model once, track by track and block by block, and sums the Prob cells of its
 * note-ons per set number. Cells go into a block's sums, which are emptied into the track's and
 * then into the model's, so the additions keep that grouping. Numbers below kDense index an array
 * directly, while larger ones sit in a sorted vector reached through a moving cursor. Total and
 * HasOut answer from the last Build, and the same walk can fill a draw index.
 */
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
    // Steps past the entry just used. With sums for 70000 and 70005, adding 70003 stops at 1,
    // inserts there and leaves the cursor at 2, on 70005.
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

} // namespace

[[gnu::always_inline]] inline void CArticProbTotals::Level::Add(std::uint32_t n, double value, std::size_t& at)
{
    if (n >= kDense) {
        AddTo(sparse, at, n, value);
        return;
    }
    if (n >= dense.size()) {
        dense.resize(std::size_t{n} + 1, 0.0);
        held.resize(std::size_t{n} + 1, 0);
    }
    // A flag, not a test for 0.0: a sum such as 1.5 - 1.5 is back at 0.0 and would be listed in
    // touched again.
    if (!held[n]) {
        held[n] = 1;
        touched.push_back(n);
    }
    dense[n] += value;
}

void CArticProbTotals::Level::MoveInto(Level& whole)
{
    for (const std::uint32_t n : touched) {
        // Numbers in touched lie below kDense, so Add returns without using this cursor.
        std::size_t unused = 0;
        whole.Add(n, dense[n], unused);
        // Places are zeroed, not removed, so the next block or track reuses the storage and pays
        // only for the numbers it touches.
        dense[n] = 0.0;
        held[n] = 0;
    }
    touched.clear();
    std::size_t at = 0;
    for (const auto& [n, sum] : sparse) AddTo(whole.sparse, at, n, sum);
    sparse.clear();
}

double CArticProbTotals::Level::Get(std::uint32_t n) const
{
    if (n < kDense) return n < dense.size() ? dense[n] : 0.0;
    const auto it = std::lower_bound(sparse.begin(), sparse.end(), n,
                                     [](const auto& sum, std::uint32_t k) { return sum.first < k; });
    return it == sparse.end() || it->first != n ? 0.0 : it->second;
}

void CArticProbTotals::Build(CArticWrk* wrk, CArticProbDrawIndex* picks)
{
    // Resetting before the null test makes a Build without model leave all totals at 0.0 and
    // HasOut false.
    m_totals = Level{};
    m_outs.clear();
    if (!wrk) return;
    const auto noteOut = [this](std::uint32_t n, std::int32_t out) {
        if (out == 0) return;
        // Keeps m_outs sorted and free of duplicates, as the binary search in HasOut needs.
        const auto it = std::lower_bound(m_outs.begin(), m_outs.end(), n);
        if (it == m_outs.end() || *it != n) m_outs.insert(it, n);
    };
    Level trkTotals;
    Level blkTotals;
    for (qv::Position tp = wrk->GetHeadPos(); tp;) {
        CArticWrkTrk* trk = wrk->GetNext(tp);
        if (!trk) continue;
        if (picks) picks->AddTrk(trk);
        for (qv::Position bp = trk->GetHeadPos(); bp;) {
            CArticWrkBlk* blk = trk->GetNext(bp);
            if (picks) picks->AddBlk(blk);
            if (!blk) continue;
            std::uint32_t notes = 0;
            std::uint32_t evnts = 0;
            // evnts counts every list entry, including those skipped below, while notes counts
            // note-ons only.
            for (qv::Position p = blk->GetHeadPos(); p; ++evnts) {
                CArticWrkEvnt* e = blk->GetNext(p);
                if (!CArticWrkOrder::IsNoteOn(e)) continue;
                if (const CArticWrkEvnt::IntCells* outs = e->GetOutArray()) outs->ForEach(noteOut);
                if (const CArticWrkEvnt::ProbCells* cells = e->GetProbCells()) {
                    // Each note's cells start again from the lowest number, so the cursor must
                    // too.
                    std::size_t at = 0;
                    cells->ForEach([&](std::uint32_t n, double prob) {
                        blkTotals.Add(n, prob, at);
                        if (picks) picks->AddPick(n, e, prob, notes, evnts);
                    });
                }
                ++notes;
            }
            if (picks) picks->EndBlk(notes, evnts);
            blkTotals.MoveInto(trkTotals);
        }
        trkTotals.MoveInto(m_totals);
    }
}

double CArticProbTotals::Total(std::uint32_t setNo) const { return m_totals.Get(setNo); }

bool CArticProbTotals::HasOut(std::uint32_t setNo) const { return std::binary_search(m_outs.begin(), m_outs.end(), setNo); }
