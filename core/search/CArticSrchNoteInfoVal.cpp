#include "search/CArticSrchNoteInfoVal.h"

#include "base/Numbers.h"
#include "work/CArticWrkEvnt.h"

#include <cmath>
#include <cstdint>

namespace {

// Compares slot index of evnt with test; a bad index (outside 0..9 unsigned, NaN included)
// compares nothing, gives false and sets bad. GetNoteInfo does not check the index itself.
template <class Test>
bool SlotTest(const CArticWrkEvnt& evnt, double index, bool* bad, Test test)
{
    const auto i = static_cast<std::uint32_t>(qv::Numbers::TruncToInt32(index));
    if (i > 9) {
        *bad = true;
        return false;
    }
    return test(static_cast<double>(evnt.GetNoteInfo(static_cast<int>(i))));
}

} // namespace

int CArticSrchNoteInfoValCmp::Search()
{
    bool bad = false;
    const int r = TestNote([&](CArticWrkEvnt& evnt, const Values& v) {
        const double tol = std::fabs(v[2]);
        return SlotTest(evnt, v[0], &bad, [&](double slot) { return v[1] - tol <= slot && slot <= v[1] + tol; });
    });
    return bad ? 1 : r;
}

int CArticSrchNoteInfoValLess::Search()
{
    bool bad = false;
    const int r = TestNote([&](CArticWrkEvnt& evnt, const Values& v) {
        return SlotTest(evnt, v[0], &bad, [&](double slot) { return slot < v[1]; });
    });
    return bad ? 1 : r;
}

int CArticSrchNoteInfoValMore::Search()
{
    bool bad = false;
    const int r = TestNote([&](CArticWrkEvnt& evnt, const Values& v) {
        return SlotTest(evnt, v[0], &bad, [&](double slot) { return slot > v[1]; });
    });
    return bad ? 1 : r;
}
