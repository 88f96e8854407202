/*
 * Runs the number steps of a rule script: comparisons, conversion to hexadecimal text, and access
 * to the global table in the rule container. A comparison keeps its test in a static Of, which
 * Search and GetProbe both take as template argument, so the two rest on the same test. The other
 * steps read their inputs, then resolve an output if they have one, and return 1 when something
 * failed and 0 otherwise. The table is reached through the step's rule set, so the global steps
 * fail without one.
 */
#include "search/CArticSrchVal.h"

#include "base/ByteString.h"
#include "base/Numbers.h"
#include "rules/CArticRul.h"
#include "rules/CArticRulSet.h"

#include <cmath>
#include <cstdint>

namespace {

// The container of the step's rule set, or null.
CArticRul* RulOf(const CArticSrchEvnt& step)
{
    CArticRulSet* set = step.GetRulSet();
    return set ? set->GetRul() : nullptr;
}

// A global index: the truncated value, or -1 for a negative or NaN one.
std::int64_t GlobalIndex(double index)
{
    // The sign is tested before truncation, so -0.5 gives -1 and not entry 0.
    return index >= 0.0 ? qv::Numbers::TruncToInt32(index) : -1;
}

} // namespace

// value, centre, tolerance.
double CArticSrchValCmp::Of(const double* in)
{
    const double t = std::fabs(in[2]);
    return in[1] - t <= in[0] && in[0] <= in[1] + t ? 1.0 : 0.0;
}

[[gnu::hot]] int CArticSrchValCmp::Search() { return SearchValues<Of>(); }

bool CArticSrchValCmp::GetProbe(CArticRulProbe* probe) const { return ProbeValues<Of>(probe); }

double CArticSrchValLess::Of(const double* in) { return in[0] < in[1] ? 1.0 : 0.0; }

[[gnu::hot]] int CArticSrchValLess::Search() { return SearchValues<Of>(); }

bool CArticSrchValLess::GetProbe(CArticRulProbe* probe) const { return ProbeValues<Of>(probe); }

double CArticSrchValMore::Of(const double* in) { return in[0] > in[1] ? 1.0 : 0.0; }

[[gnu::hot]] int CArticSrchValMore::Search() { return SearchValues<Of>(); }

bool CArticSrchValMore::GetProbe(CArticRulProbe* probe) const { return ProbeValues<Of>(probe); }

int CArticSrchValToHexStr::Search()
{
    double value = 0.0;
    double bytes = 0.0;
    bool ok = ReadInsI(1, NumIn{&value, [](double v) { return v >= 0.0; }},
                       NumIn{&bytes, [](double v) { return v >= 1.0 && v < kMaxBytes + 1.0; }});
    CArticRulDataStr* out = FindStrO(1);
    if (!out) return 1;
    qv::ByteString text;
    if (ok) {
        const int digits = 2 * qv::Numbers::TruncToInt32(bytes);
        // The digit test guards the shift: 6 digits give 2^24 - 1 = 16777215, while 2048 digits
        // would shift by 8192, which is undefined for 64 bits.
        const std::int64_t largest = digits <= 6 ? (std::int64_t{1} << (4 * digits)) - 1 : 2147483647;
        // 64 bits let 4294967295 still compare as above 2147483647.
        std::int64_t n = qv::Numbers::TruncToInt64(value);
        if (n > largest) {
            SetErrInfo(RulElmO(1));
            ok = false;
            n = largest;
        }
        text = qv::Format("%0*x", digits, static_cast<unsigned>(n));
    }
    // Failing inputs come here too and replace the previous text with the empty one.
    out->SetData(&text);
    return ok ? 0 : 1;
}

[[gnu::hot]] int CArticSrchGetGlobal::Search()
{
    double index = 0.0;
    bool ok = ReadNumI(1, &index);
    const std::int64_t no = GlobalIndex(index);
    CArticRulDataVal* out = FindValO(1);
    if (!out) return 1;
    CArticRul* rul = RulOf(*this);
    ok = ok && no >= 0 && rul;
    out->Write(ok ? rul->GetGlobal(static_cast<std::uint32_t>(no)) : 0.0);
    return ok ? 0 : 1;
}

[[gnu::hot]] int CArticSrchPutGlobal::Search()
{
    double index = 0.0;
    double value = 0.0;
    if (!ReadInsI(1, &index, &value)) return 1;
    const std::int64_t no = GlobalIndex(index);
    CArticRul* rul = RulOf(*this);
    if (no < 0 || !rul) return 1;
    if (!rul->SetGlobal(static_cast<std::uint32_t>(no), value)) {
        SetErrInfo(RulElmI(1));
        return 1;
    }
    return 0;
}
