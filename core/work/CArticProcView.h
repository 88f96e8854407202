// Progress hook of the running host procedure.
//
// The copy, renumber and restore loops of the working model call StepProgress(0) on the
// current view once more than 50 events have been counted since the last call. The host
// procedure derives from this class and the editor bridge sets it as the current view;
// tests set a small double. The editor bridge converts host times, measures and beats
// through the same view.
#pragma once

#include "work/MpRecords.h"

#include <cstdint>

class CArticProcView {
public:
    virtual ~CArticProcView() = default;

    // Called with 0 by the long loops of the working model.
    virtual void StepProgress(int step) = 0;

    // Converts a host time through the host's conversion service: 1 for a non-negative
    // result, 0 otherwise. A view without a host converts nothing.
    virtual int TimeConvert(std::int64_t, _MPTIME_FORMAT, std::uint32_t, std::int64_t*, _MPTIME_FORMAT,
                            std::uint32_t)
    {
        return 0;
    }
    // A host time to measure, beat and tick, and back, through the host's services: 1 done,
    // 0 otherwise. A view without a host converts nothing.
    virtual int TimeToMeas(std::int64_t, _MPTIME_FORMAT, std::uint32_t, std::uint32_t*, std::uint32_t*,
                           std::uint32_t*)
    {
        return 0;
    }
    virtual int MeasToTime(std::uint32_t, std::uint32_t, std::uint32_t, std::int64_t*, _MPTIME_FORMAT, std::uint32_t)
    {
        return 0;
    }

    // The process-wide current view; null when no procedure runs.
    static CArticProcView* GetCurrent();
    static void SetCurrent(CArticProcView* view);

protected:
    CArticProcView() = default;
};

// Counts the events of one loop and calls the current view's hook at the 51st, 102nd, ...
class CArticProgressCount {
public:
    void Step()
    {
        if (++count_ > 50) {
            count_ = 0;
            if (CArticProcView* view = CArticProcView::GetCurrent()) view->StepProgress(0);
        }
    }

private:
    std::uint32_t count_ = 0;
};
