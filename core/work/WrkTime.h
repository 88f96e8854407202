// Saturating arithmetic on the working model's tick times.
//
// Times and gates are signed 64-bit tick counts, and the greatest value stands for "no time";
// a sum or difference of extreme values is held at the end of the range it would pass instead
// of overflowing. Every time + gate (an event's end), time + offset and time difference of the
// model, the editing toolkit and the search steps goes through here.
#pragma once

#include <cstdint>
#include <limits>

class WrkTime {
public:
    static constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    static constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();

    // a + b, held at kMax / kMin.
    static constexpr std::int64_t Add(std::int64_t a, std::int64_t b)
    {
        std::int64_t r = 0;
        if (__builtin_add_overflow(a, b, &r)) return b > 0 ? kMax : kMin;
        return r;
    }
    // a - b, held at kMax / kMin.
    static constexpr std::int64_t Sub(std::int64_t a, std::int64_t b)
    {
        std::int64_t r = 0;
        if (__builtin_sub_overflow(a, b, &r)) return b < 0 ? kMax : kMin;
        return r;
    }
    // The end of an event: time + gate.
    static constexpr std::int64_t End(std::int64_t time, std::int64_t gate) { return Add(time, gate); }
};
