// Measure positions for new events of one block that a curve paste times in time order: each
// set as CArticWrkEvnt::SetMeas(t) sets it, read from the kept signature of an open measure run
// instead of asking the model for every event. Used by the editing toolkit's curve pipelines
// (their samples and pasted template events) inside the CArticWrkMeasRun they open.
#pragma once

#include "work/CArticWrkEvnt.h"
#include "work/CArticWrkMeasRun.h"

#include <cstdint>

class CArticWrkBlk;

class CArticWrkMeasStamp {
public:
    // For events of blk; run is open on blk's model for the stamp's lifetime.
    CArticWrkMeasStamp(CArticWrkBlk* blk, CArticWrkMeasRun& run);
    CArticWrkMeasStamp(const CArticWrkMeasStamp&) = delete;
    CArticWrkMeasStamp& operator=(const CArticWrkMeasStamp&) = delete;

    // e->SetMeas(t) for an event e of blk.
    void Set(CArticWrkEvnt* e, std::int64_t t)
    {
        if (!m_measBlk) return e->SetMeas(t);
        std::uint32_t meas = 0;
        std::uint32_t beat = 0;
        std::uint32_t tick = 0;
        CArticWrkMeasRun::Position(m_run.At(m_measBlk, t), t, &meas, &beat, &tick);
        e->SetMeasAt(meas, beat, tick);
    }

private:
    // blk's measure block; null when SetMeas itself is asked (no model or measure block, or blk
    // is that block, whose events follow another rule).
    CArticWrkBlk* m_measBlk = nullptr;
    CArticWrkMeasRun& m_run;
};
