/*
 * Computes points on shaped ramps, scales single levels and turns pitch amounts into pitch-bend
 * units. CalcCrvOffset gives the rounded distance from the start value, and the three ramp
 * functions add that start, with the level and pitch versions clamping the sum. The pitch
 * conversions ask CArticWrkUtil::GetPbRange for the bend range at a time in the block. Nothing
 * here keeps state, so calls need no order.
 */
#include "edit/CArticWrkUtil.h"

#include "base/Numbers.h"
#include "work/CArticWrkBlk.h"
#include "work/CArticWrkEvnt.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// The ease-in curve: slow start, steep end.
constexpr std::array<std::uint8_t, 128> kCurve = {
    0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   //
    0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   //
    0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   //
    1,   1,   1,   1,   1,   1,   1,   2,   2,   2,   2,   2,   3,   3,   3,   3,   //
    4,   4,   4,   5,   5,   6,   6,   7,   7,   8,   8,   9,   9,   10,  11,  12,  //
    12,  13,  14,  15,  16,  17,  18,  19,  20,  21,  22,  24,  25,  27,  28,  30,  //
    31,  33,  35,  36,  38,  40,  42,  44,  47,  49,  51,  54,  56,  59,  62,  65,  //
    68,  71,  74,  77,  80,  84,  88,  91,  95,  99,  104, 108, 112, 117, 122, 127,
};

// Round half away from zero by the sign of the value.
double CurveRoundAway(double v) { return v >= 0.0 ? std::trunc(v + 0.5) : std::trunc(v - 0.5); }

} // namespace

double CArticWrkUtilCrv::CalcCrvOffset(std::int64_t pos, std::int64_t len, std::int32_t range, std::int8_t curve)
{
    // A zero len leaves x at 0, which gives offset 0 for either sign of curve, so the ramp stays
    // at its start.
    int x = 0;
    if (len != 0) {
        const long double xi = static_cast<long double>(pos) * 127.0L / static_cast<long double>(len) + 0.5L;
        // A position outside 0..len would index outside the table.
        x = xi <= 0.0L ? 0 : xi >= 127.0L ? 127 : static_cast<int>(xi);
    }
    const int c = curve;
    // curve weighs the table against a straight line in sixteenths: 0 is linear, 16 the pure
    // table. At x = 64, where the table holds 4, curve 8 gives (8 x 4 + 8 x 64) >> 4 = 34.
    // Negative values mirror the table at both ends, so -16 gives 127 - 3 = 124 there.
    int s = 0;
    if (c >= 0) s = (c * kCurve[x] + (16 - c) * x) >> 4;
    else s = 127 - (((127 - x) * (c + 16) - c * kCurve[127 - x]) >> 4);
    return CurveRoundAway(s / 127.0 * range);
}

std::int8_t CArticWrkUtilCrv::CalcCrvLevel(std::int64_t pos, std::int64_t len, std::int32_t range, std::int32_t start,
                                           std::int8_t curve)
{
    // The sum is a double, so a large start cannot overflow before the clamp, and the clamp keeps
    // the narrowing cast from wrapping.
    const double v = std::clamp(start + CalcCrvOffset(pos, len, range, curve), -128.0, 127.0);
    return static_cast<std::int8_t>(qv::Numbers::TruncToInt32(v));
}

short CArticWrkUtilCrv::CalcPitchCrvLevel(std::int64_t pos, std::int64_t len, std::int32_t range, std::int32_t start,
                                          std::int8_t curve)
{
    const double v = std::clamp(start + CalcCrvOffset(pos, len, range, curve), -8192.0, 8191.0);
    return static_cast<short>(qv::Numbers::TruncToInt32(v));
}

std::int32_t CArticWrkUtilCrv::CalcTempoCrvMag(std::int64_t pos, std::int64_t len, std::int32_t range,
                                               std::int32_t start, std::int8_t curve)
{
    return qv::Numbers::TruncToInt32(start + CalcCrvOffset(pos, len, range, curve));
}

short CArticWrkUtilCrv::CalcMagLevel(std::uint8_t mode, short level, std::uint16_t mag, std::int8_t add)
{
    if (mag == 100 && add == 0) return level;
    const double f = mag / 100.0;
    // Mode 1 scales the distance from the centre 64: level 96, mag 50, add 3 gives 16 + 3 + 64 =
    // 83. Other modes scale from 0 and give 48 + 3 = 51.
    if (mode == 1) {
        const double d = CurveRoundAway((level - 64) * f) + add;
        return static_cast<short>(qv::Numbers::TruncToInt32(std::clamp(d, -64.0, 63.0)) + 64);
    }
    const double v = std::trunc(level * f + 0.5) + add;
    return static_cast<short>(qv::Numbers::TruncToInt32(std::clamp(v, 0.0, 127.0)));
}

std::int32_t CArticWrkUtilCrv::ConvToPBFromCent(CArticWrk*, CArticWrkBlk* blk, std::int64_t t, std::int32_t cents)
{
    if (!blk) return 0;
    const std::int32_t range = CArticWrkUtil::GetPbRange(blk, t);
    // A range of 0 would divide by zero below. With range 2, 100 cents become 4096 units; with
    // range 12, 683.
    if (range == 0) return 0;
    return qv::Numbers::TruncToInt32(CurveRoundAway(cents * 4096.0 / 100.0 * (2.0 / range)));
}

short CArticWrkUtilCrv::GetPitchAdd(CArticWrk* wrk, CArticWrkBlk* blk, std::uint8_t unit, std::int64_t t, short value)
{
    // The conversion is not limited: 1000 cents at range 2 give 40960, which would wrap in a short
    // without the clamp.
    const std::int32_t v = unit == 1 ? ConvToPBFromCent(wrk, blk, t, value) : value;
    return static_cast<short>(std::clamp<std::int32_t>(v, -8192, 8191));
}

std::int32_t CArticWrkUtilCrv::CalcPbLevel(CArticWrkBlk* blk, std::int64_t t, std::int8_t semitones, short base)
{
    if (!blk) return 0;
    double offset = 0.0;
    if (semitones != 0) {
        const std::int32_t range = CArticWrkUtil::GetPbRange(blk, t);
        // Up and down use different full scales, so a bend of the whole range lands exactly on
        // 8191 or -8192. At range 12, 7 semitones give 4778 and -7 give -4779. A range of 0 leaves
        // just the clamped base.
        if (range != 0)
            offset = semitones > 0 ? std::trunc(8191.0 / range * semitones + 0.5)
                                   : std::trunc(8192.0 / range * semitones - 0.5);
    }
    const double v = std::clamp(base + offset, -8192.0, 8191.0);
    return qv::Numbers::TruncToInt32(v);
}
