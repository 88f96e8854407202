// Locale-free reading and writing of numbers in engine texts.
//
// Engine texts read numbers as the C library's strtol, strtoul and strtod do on a platform
// whose long is 32 bits, always in the "C" locale, whatever locale the program set:
// "0.5" always reads as one half and 0.75 always writes as "0.750000000".
#pragma once

#include <clocale>
#include <cmath>
#include <cstdint>
#include <limits>
#include <locale.h>
#include <string>

namespace qv {

class Numbers {
public:
    // A "C" locale object, made once.
    static locale_t CLocale();

    // As strtol with a 32-bit long: white space, sign and radix prefixes as strtol accepts
    // them; values beyond the 32-bit range saturate. end (when given) points past the number,
    // or at s when there is none.
    static std::int32_t StrToL(const char* s, const char** end = nullptr, int base = 10);
    // As strtoul with a 32-bit unsigned long: a leading "-" negates in 32 bits ("-1" gives
    // 0xFFFFFFFF); magnitudes beyond 32 bits give 0xFFFFFFFF.
    static std::uint32_t StrToUL(const char* s, const char** end = nullptr, int base = 10);
    // As strtod in the "C" locale.
    static double StrToD(const char* s, const char** end = nullptr);

    // printf's "%.*f" in the "C" locale.
    static std::string FormatFixed(double value, int decimals);

    // The engine's one conversion of a value to a 32-bit integer: truncation toward zero,
    // saturating at the 32-bit limits, NaN gives the lowest value.
    // In line: the rule steps take their integers through it.
    static std::int32_t TruncToInt32(double value)
    {
        // The values that truncate into the range; NaN is none of them and goes low.
        if (value > -2147483649.0 && value < 2147483648.0) return static_cast<std::int32_t>(value);
        return value > 0.0 ? std::numeric_limits<std::int32_t>::max() : std::numeric_limits<std::int32_t>::min();
    }
    // The same at 64 bits: saturating at the 64-bit limits, NaN gives the lowest value.
    static std::int64_t TruncToInt64(double value)
    {
        if (value >= -9223372036854775808.0 && value < 9223372036854775808.0) return static_cast<std::int64_t>(value);
        return value > 0.0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
    }
};

} // namespace qv
