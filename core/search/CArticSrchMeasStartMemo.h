// The start of one measure of a work model, kept by a time-from-measure step
// (CArticSrchTimeFromMeas) for the runs after it that ask the same measure.
//
// A rule set walks its notes in time order and the step asks, for each note, the measure of
// its time and then the time of that measure's first beat; consecutive notes mostly share their
// measure, and the second question is then answered from here.
//
// Invariant: the kept start is what the step's GetTime(meas, 1, 0) answered (status 0) for the
// model wrk while rule loop L was in progress (CArticRulValCode::CurrentLoop) and wrk's
// measure block was blk at signature count c (CArticWrkBlk::GetSigChanges). It is given only
// for that model and measure while L is still in progress and the block and its count are
// still blk and c. The answer depends on the block's signatures alone: the count is raised by
// every change of them, their bytes included. Outside a loop nothing is given. Nobody
// notifies it; a copied step copies it, and it holds there too (the entry names its model).
#pragma once

#include "rules/CArticRulValCode.h"
#include "work/CArticWrkBlk.h"

#include <cstdint>

class CArticWrk;

class CArticSrchMeasStartMemo {
public:
    // The kept start of measure meas of wrk, whose measure block is blk; false when none is kept
    // for them.
    bool Find(const CArticWrk* wrk, const CArticWrkBlk* blk, std::uint32_t meas, std::int64_t* start) const
    {
        if (meas != m_meas || !blk || blk != m_blk || wrk != m_wrk || blk->GetSigChanges() != m_changes) return false;
        const std::uint64_t loop = CArticRulValCode::CurrentLoop();
        if (loop == 0 || loop != m_loop) return false;
        *start = m_start;
        return true;
    }
    // Keeps the start just answered for measure meas of wrk, whose measure block is blk.
    void Keep(const CArticWrk* wrk, const CArticWrkBlk* blk, std::uint32_t meas, std::int64_t start)
    {
        m_loop = CArticRulValCode::CurrentLoop();
        m_wrk = wrk;
        m_blk = blk;
        m_changes = blk ? blk->GetSigChanges() : 0;
        m_meas = meas;
        m_start = start;
    }

private:
    std::uint64_t m_loop = 0;  // 0: nothing kept
    const CArticWrk* m_wrk = nullptr;
    const CArticWrkBlk* m_blk = nullptr;
    std::uint64_t m_changes = 0;
    std::uint32_t m_meas = 0;
    std::int64_t m_start = 0;
};
