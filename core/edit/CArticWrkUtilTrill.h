// The plain trill: alternating notes of one unit over a time range.
//
// One topic of the editing toolkit: callers reach it as CArticWrkUtil, which derives from
// every topic. Used by the expression classes, the search steps and the rule engine.
#pragma once

#include "edit/CArticWrkUtilBase.h"

#include <cstdint>

class CArticWrk;
class CArticWrkBlk;

class CArticWrkUtilTrill : public virtual CArticWrkUtilBase {
public:
    // 1 when [t1, t2) is not empty and, in notes of unit ticks, needs more than kMaxStepEvnt
    // notes (counted in unsigned 64-bit arithmetic) or unit is 0 or less; else 0.
    static int CheckTrillCount(std::int64_t t1, std::int64_t t2, std::int64_t unit);

    // Notes of unit ticks over [t1, t2) alternating between key and key + interval (interval
    // > 0: starting on key; otherwise starting on key - interval), keys clamped to 0..127, the
    // last note taking the remainder; created notes of blk with velocity. 1 for t2 <= t1 or a
    // count CheckTrillCount refuses (nothing made); 0 when no whole unit fits; else 0 or the
    // failure of a note (the notes before it stay).
    static int CreTrillNote(CArticWrk* wrk, CArticWrkBlk* blk, std::int64_t t1, std::int64_t t2, std::uint8_t key,
                            std::uint8_t velocity, std::int64_t unit, std::int8_t interval);
};
