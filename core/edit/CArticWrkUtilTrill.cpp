/*
 * Fills a time range with back-to-back notes of one unit that alternate between two keys, after
 * checking that the number of notes stays within the step bound.
 */
#include "edit/CArticWrkUtil.h"

#include <algorithm>

int CArticWrkUtilTrill::CheckTrillCount(std::int64_t t1, std::int64_t t2, std::int64_t unit)
{
    if (t1 >= t2) return 0;
    if (unit <= 0) return 1;
    const std::uint64_t span = static_cast<std::uint64_t>(t2) - static_cast<std::uint64_t>(t1);
    return span / static_cast<std::uint64_t>(unit) > kMaxStepEvnt ? 1 : 0;
}

int CArticWrkUtilTrill::CreTrillNote(CArticWrk* wrk, CArticWrkBlk* blk, std::int64_t t1, std::int64_t t2,
                                     std::uint8_t key, std::uint8_t velocity, std::int64_t unit, std::int8_t interval)
{
    // The range is tested first because CheckTrillCount answers 0 for an empty one, even with a
    // unit of 0; past this line unit is positive and can be divided by.
    if (t2 <= t1 || CheckTrillCount(t1, t2, unit) != 0) return 1;
    const std::uint64_t span = static_cast<std::uint64_t>(t2) - static_cast<std::uint64_t>(t1);
    const std::uint64_t count = span / static_cast<std::uint64_t>(unit);
    const auto remainder = static_cast<std::int64_t>(span % static_cast<std::uint64_t>(unit));
    std::int64_t t = t1;
    for (std::uint64_t i = 0; i < count; ++i) {
        int k = key;
        if (interval > 0 && i % 2 == 1) k = key + interval;
        if (interval <= 0 && i % 2 == 0) k = key - interval;
        // For 0 to 1000 in units of 120 there are 8 notes with 40 ticks over, so the last gate is
        // 160.
        const std::int64_t gate = i + 1 == count ? unit + remainder : unit;
        if (const int r = CArticWrkUtil::CreNoteTime(wrk, blk, t, static_cast<std::uint8_t>(std::clamp(k, 0, 127)),
                                                     velocity, gate))
            return r;
        t += gate;
    }
    return 0;
}
