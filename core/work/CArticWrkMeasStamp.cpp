/*
 * Finds the measure block whose signatures a stamp reads, or none when SetMeas itself must be
 * asked.
 */
#include "work/CArticWrkMeasStamp.h"

#include "work/CArticWrk.h"
#include "work/CArticWrkBlk.h"

CArticWrkMeasStamp::CArticWrkMeasStamp(CArticWrkBlk* blk, CArticWrkMeasRun& run) : m_run(run)
{
    CArticWrk* wrk = blk ? blk->GetWrk() : nullptr;
    CArticWrkBlk* measBlk = wrk ? wrk->GetMeasBlk() : nullptr;
    m_measBlk = measBlk != blk ? measBlk : nullptr;
}
