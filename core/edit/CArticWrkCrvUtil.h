// Curve arithmetic for the two-point pitch slide.
//
// Static operations only: the shaped pitch interpolation (the same results as
// CArticWrkUtil::CalcPitchCrvLevel, from the same curve table) and an unrounded cents to
// pitch-bend conversion. Used by the pitch slides of the editing toolkit.
#pragma once

#include "base/Object.h"

#include <cstdint>

class CArticWrk;
class CArticWrkBlk;

class CArticWrkCrvUtil : public qv::Object {
    QV_DECLARE_CLASS(CArticWrkCrvUtil)

public:
    CArticWrkCrvUtil() = default;
    ~CArticWrkCrvUtil() override = default;

    static short CalcPitchCrvLevel(std::int64_t pos, std::int64_t len, std::int32_t range, std::int32_t start,
                                   std::int8_t curve);
    // cents / 100 semitones at 8192 / range units each; 0.0 for a null block or a range of 0.
    static double ConvToPBFromCent(CArticWrk* wrk, CArticWrkBlk* blk, std::int64_t t, std::int32_t cents);
    // The conversion clamped to -8192.0..8191.0.
    static double GetPitchAdd(CArticWrk* wrk, CArticWrkBlk* blk, std::int64_t t, short cents);
};
