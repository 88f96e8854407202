/*
 * Reads numbers through the C library's locale-taking functions with one shared "C" locale. The
 * integer readers parse at 64 bits and then narrow to 32, so their results do not depend on the
 * width of the platform's long.
 */
#include "base/Numbers.h"

#include "base/ByteString.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace qv {

locale_t Numbers::CLocale()
{
    // Made on first use and kept for the life of the program.
    static const locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return loc;
}

std::int32_t Numbers::StrToL(const char* s, const char** end, int base)
{
    char* e = const_cast<char*>(s);  // a radix strtol refuses leaves the end pointer unset
    long long v = strtoll_l(s, &e, base, CLocale());
    if (end) *end = e;
    // 3000000000 fits in 64 bits and is cut to 2147483647 here.
    if (v > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
    if (v < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(v);
}

static bool IsCSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

std::uint32_t Numbers::StrToUL(const char* s, const char** end, int base)
{
    const char* p = s;
    while (IsCSpace(*p)) ++p;
    // strtoull negates in 64 bits and hides the sign, so it is read from the text beforehand.
    const bool negative = *p == '-';
    char* e = const_cast<char*>(s);
    const int savedErrno = errno;
    // strtoull sets errno only on failure, so it is cleared first; the caller's value is put back
    // afterwards.
    errno = 0;
    unsigned long long v = strtoull_l(s, &e, base, CLocale());
    const bool overflow = errno == ERANGE;
    errno = savedErrno;
    if (end) *end = e;
    if (e == s) return 0;
    if (overflow) return 0xFFFFFFFFu;
    // Undoes the 64-bit negation to test the size: "-5" arrives as 2^64 - 5, gives magnitude 5,
    // and returns 0xFFFFFFFB.
    const unsigned long long magnitude = negative ? (0ULL - v) : v;
    if (magnitude > 0xFFFFFFFFULL) return 0xFFFFFFFFu;
    const auto m32 = static_cast<std::uint32_t>(magnitude);
    return negative ? static_cast<std::uint32_t>(0u - m32) : m32;
}

double Numbers::StrToD(const char* s, const char** end)
{
    char* e = const_cast<char*>(s);
    double v = strtod_l(s, &e, CLocale());
    if (end) *end = e;
    return v;
}

std::string Numbers::FormatFixed(double value, int decimals)
{
    return Format("%.*f", decimals, value);
}

} // namespace qv
