/*
 * Reads numbers or events, computes or chooses one result and writes it to a single output; no
 * step keeps a value between runs. Where a step has an Of, the formula lives there, and Search
 * and, if present, GetProbe both use it, so a change to Of reaches both. The steps differ mainly
 * in what a failing input does: some return before they look up the output, others go on and write
 * a fallback.
 */
#include "search/CArticSrchCalc.h"

#include "base/Numbers.h"
#include "work/CArticUtil.h"

#include <cmath>
#include <cstdint>

namespace {

// The integer part the arithmetic steps share: truncated to 32 bits (saturating), 0.0 for a
// value that is not finite.
double IntPart(double value)
{
    // 3e9 saturates to 2147483647; infinity and NaN are caught first and give 0.0.
    return std::isfinite(value) ? static_cast<double>(qv::Numbers::TruncToInt32(value)) : 0.0;
}

// The low 32 bits of the 64-bit truncation (-5 gives 2^32 - 5).
std::uint32_t Low32(double value) { return static_cast<std::uint32_t>(qv::Numbers::TruncToInt64(value)); }

// A bit number 0..31, or -1 when the truncated number lies outside.
int BitNo(double bit)
{
    const std::int32_t n = qv::Numbers::TruncToInt32(bit);
    // The number is truncated before the test, so 31.9 is bit 31 and -0.5 is bit 0.
    return n >= 0 && n <= 31 ? n : -1;
}

} // namespace

int CArticSrchCopy::Search()
{
    double value = 0.0;
    // Returning here leaves the output with its earlier value.
    if (!ReadNumI(1, &value)) return 1;
    CArticRulDataVal* out = FindValO(1);
    if (!out) return 1;
    out->Write(value);
    return 0;
}

double CArticSrchInt::Of(const double* in) { return IntPart(in[0]); }

[[gnu::hot]] int CArticSrchInt::Search()
{
    double value = 0.0;
    if (!ReadNumI(1, &value)) return 1;
    CArticRulDataVal* out = FindValO(1);
    if (!out) return 1;
    out->Write(Of(&value));
    return 0;
}

bool CArticSrchInt::GetProbe(CArticRulProbe* probe) const { return ProbeValues<Of>(probe); }

int CArticSrchFrac::Search()
{
    double value = 0.0;
    const bool ok = ReadNumI(1, &value);
    CArticRulDataVal* out = FindValO(1);
    // Beyond 32 bits the rest can exceed 1: 3e9 gives 852516353.
    if (out) out->Write(ok ? value - IntPart(value) : 0.0);
    return ok && out ? 0 : 1;
}

int CArticSrchRnd::Search()
{
    double range = 0.0;
    if (!ReadNumI(1, &range)) return 1;
    CArticRulDataVal* out = FindValO(1);
    if (!out) return 1;
    const double size = std::fabs(range);
    // The sign of the range does not matter: -5 and 5 both draw between -5 and 5.
    out->Write(size == 0.0 || !std::isfinite(size) ? 0.0 : CArticUtil::Rand3(-size, size));
    return 0;
}

// dividend, divisor.
double CArticSrchRem::Of(const double* in)
{
    // Both sides lose their fraction first: -7.9 and 3.2 give -7 % 3, which is -1, and a divisor
    // of 0.5 counts as 0.
    const std::int64_t a = qv::Numbers::TruncToInt32(in[0]);
    const std::int64_t b = qv::Numbers::TruncToInt32(in[1]);
    // In 64 bits the smallest 32-bit integer by -1 is an ordinary 0.
    return b == 0 ? 0.0 : static_cast<double>(a % b);
}

[[gnu::hot]] int CArticSrchRem::Search()
{
    double in[2] = {0.0, 0.0};
    if (!ReadInsI<NumRun::ToFail>(1, &in[0], &in[1])) return 1;
    CArticRulDataVal* out = FindValO(1);
    if (!out) return 1;
    out->Write(Of(in));
    return 0;
}

bool CArticSrchRem::GetProbe(CArticRulProbe* probe) const { return ProbeValues<Of>(probe); }

// base, exponent.
double CArticSrchPow::Of(const double* in) { return std::pow(in[0], in[1]); }

[[gnu::hot]] int CArticSrchPow::Search() { return SearchValues<Of>(); }

// value, bit.
double CArticSrchGetBit::Of(const double* in)
{
    const int n = BitNo(in[1]);
    // The bit number is tested before the shift, since shifting by -1 is undefined. Value 5 with
    // bit 2 gives 1.0, and -5 with the same bit gives 0.0.
    return n >= 0 && ((Low32(in[0]) >> n) & 1u) != 0 ? 1.0 : 0.0;
}

[[gnu::hot]] int CArticSrchGetBit::Search() { return SearchValues<Of>(); }

bool CArticSrchGetBit::GetProbe(CArticRulProbe* probe) const { return ProbeValues<Of>(probe); }

// value, bit, state.
double CArticSrchPutBit::Of(const double* in)
{
    std::uint32_t bits = Low32(in[0]);
    const int n = BitNo(in[1]);
    if (n >= 0) {
        const std::uint32_t mask = std::uint32_t{1} << n;
        // A state of 0.5 truncates to 0 and clears the bit. Value -1 with bit 0 cleared gives
        // 4294967294, as the result is unsigned.
        bits = Low32(in[2]) != 0 ? (bits | mask) : (bits & ~mask);
    }
    return static_cast<double>(bits);
}

int CArticSrchPutBit::Search() { return SearchValues<Of>(); }

// value, min, max.
double CArticSrchLim::Of(const double* in)
{
    const double value = in[0];
    // Crossed limits are handled first, or the order of the two tests below would decide the
    // result. A NaN value fails each comparison and comes back unchanged.
    if (in[1] > in[2]) return value;
    if (value < in[1]) return in[1];
    if (value > in[2]) return in[2];
    return value;
}

[[gnu::hot]] int CArticSrchLim::Search()
{
    double in[3] = {0.0, 0.0, 0.0};
    // Value and limits are read separately, so that a failing limit can still let the value
    // through: 7 with an unreadable maximum writes 7 and returns 1.
    const bool okValue = ReadNumI(1, &in[0]);
    const bool okRange = ReadInsI(2, &in[1], &in[2]);
    CArticRulDataVal* out = FindValO(1);
    if (!out) return 1;
    out->Write(okValue && okRange ? Of(in) : (okValue ? in[0] : 0.0));
    return okValue && okRange ? 0 : 1;
}

bool CArticSrchLim::GetProbe(CArticRulProbe* probe) const { return ProbeValues<Of>(probe); }

[[gnu::hot]] int CArticSrchSelType::Search()
{
    double type = 0.0;
    double a = 0.0;
    double b = 0.0;
    if (!ReadInsI<NumRun::ToFail>(1, &type, &a, &b)) return 1;
    double result = 0.0;
    bool ok = true;
    switch (qv::Numbers::TruncToInt32(type)) {
    case 0: result = a > b ? a : b; break;
    case 1: result = a < b ? a : b; break;
    // NaN counts as not 0 and is taken; the last 0.0 also turns a -0.0 in b into a plain zero.
    case 2: result = a != 0.0 ? a : (b != 0.0 ? b : 0.0); break;
    default:
        // An unknown type does not return here, so the output still receives 0.0.
        SetErrInfo(RulElmI(1));
        ok = false;
        break;
    }
    CArticRulDataVal* out = FindValO(1);
    if (!out) return 1;
    out->Write(result);
    return ok ? 0 : 1;
}

[[gnu::hot]] int CArticSrchSelSw::Search()
{
    double sw = 0.0;
    if (!ReadNumI(1, &sw)) return 1;
    double a = 0.0;
    double b = 0.0;
    // Both candidates are read before the choice, so the one not chosen can fail the step as well:
    // with switch 1, a unreadable and b 5, the output is 5 and the return value 1.
    const bool okA = ReadNumI(2, &a);
    const bool okB = ReadNumI(3, &b);
    CArticRulDataVal* out = FindValO(1);
    if (!out) return 1;
    // The switch is not truncated, so 0.5 already selects b.
    if (sw != 0.0) out->Write(okB ? b : 0.0);
    else out->Write(okA ? a : 0.0);
    return okA && okB ? 0 : 1;
}

int CArticSrchSelEvntSw::Search()
{
    double sw = 0.0;
    if (!ReadNumI(1, &sw)) return 1;
    CArticWrkEvnt* a = nullptr;
    CArticWrkEvnt* b = nullptr;
    // As with the numbers, an absent event that was not chosen makes the step return 1 while the
    // chosen one is still bound.
    const bool okA = ReadEvntI(2, &a, true);
    const bool okB = ReadEvntI(3, &b, true);
    CArticRulDataEvnt* out = FindEvntO(1);
    if (!out) return 1;
    out->SetEvnt(sw != 0.0 ? b : a, 1);  // null, so unbound, when the chosen one is absent
    return okA && okB ? 0 : 1;
}
