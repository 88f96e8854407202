// Curve arithmetic: shaped interpolation, levels and pitch-bend units.
//
// One topic of the editing toolkit: callers reach it as CArticWrkUtil, which derives from
// every topic. Used by the expression classes, the search steps and the rule engine.
#pragma once

#include "edit/CArticWrkUtilBase.h"

#include <cstdint>

class CArticWrk;
class CArticWrkBlk;

class CArticWrkUtilCrv : public virtual CArticWrkUtilBase {
public:
    // Shaped interpolation from start (pos 0) to start + range (pos len) by the curve table.
    static std::int8_t CalcCrvLevel(std::int64_t pos, std::int64_t len, std::int32_t range, std::int32_t start,
                                    std::int8_t curve);
    static short CalcPitchCrvLevel(std::int64_t pos, std::int64_t len, std::int32_t range, std::int32_t start,
                                   std::int8_t curve);
    static std::int32_t CalcTempoCrvMag(std::int64_t pos, std::int64_t len, std::int32_t range, std::int32_t start,
                                        std::int8_t curve);

    // The shared step of the three above: shape / 127 x range, rounded half away from zero.
    static double CalcCrvOffset(std::int64_t pos, std::int64_t len, std::int32_t range, std::int8_t curve);
    static short CalcMagLevel(std::uint8_t mode, short level, std::uint16_t mag, std::int8_t add);
    static std::int32_t ConvToPBFromCent(CArticWrk* wrk, CArticWrkBlk* blk, std::int64_t t, std::int32_t cents);

    // unit 1: value in cents; otherwise pitch-bend units. Clamped to -8192..8191.
    static short GetPitchAdd(CArticWrk* wrk, CArticWrkBlk* blk, std::uint8_t unit, std::int64_t t, short value);
    static std::int32_t CalcPbLevel(CArticWrkBlk* blk, std::int64_t t, std::int8_t semitones, short base);
};
