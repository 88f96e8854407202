#include "edit/CArticWrkCrvUtil.h"

#include "edit/CArticWrkUtil.h"

#include <algorithm>

short CArticWrkCrvUtil::CalcPitchCrvLevel(std::int64_t pos, std::int64_t len, std::int32_t range,
                                          std::int32_t start, std::int8_t curve)
{
    return CArticWrkUtil::CalcPitchCrvLevel(pos, len, range, start, curve);
}

double CArticWrkCrvUtil::ConvToPBFromCent(CArticWrk*, CArticWrkBlk* blk, std::int64_t t, std::int32_t cents)
{
    if (!blk) return 0.0;
    const std::int32_t range = CArticWrkUtil::GetPbRange(blk, t);
    if (range == 0) return 0.0;
    return cents * 4096.0 / 100.0 * (2.0 / range);
}

double CArticWrkCrvUtil::GetPitchAdd(CArticWrk* wrk, CArticWrkBlk* blk, std::int64_t t, short cents)
{
    return std::clamp(ConvToPBFromCent(wrk, blk, t, cents), -8192.0, 8191.0);
}
