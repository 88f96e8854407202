/*
 * Tests whether notes overlap and finds the first note past a chord. CArticSrchIsChord reads its
 * own inputs. The other steps differ only in the search function they pass to TestPartner or
 * BindNonChord.
 */
#include "search/CArticSrchHarmo.h"

#include "base/Numbers.h"
#include "edit/CArticWrkUtil.h"

#include <algorithm>

int CArticSrchIsChord::Search()
{
    CArticWrkEvnt* a = nullptr;
    CArticWrkEvnt* b = nullptr;
    double tol = 0.0;
    const bool ok = ReadInsI(1, &a, &b, &tol);
    return Put(FindValO(1), ok, [&] {
        // A tolerance of -30 becomes 0 and 239.9 becomes 239; an overlap of 240 ticks passes at
        // 239 but not at 240.
        const std::int64_t m = std::max(qv::Numbers::TruncToInt32(tol), 0);
        return CArticWrkUtil::GetIsChordWrkEvnt(a, b, m) == 1;
    });
}

namespace {

// Fixes the third argument at 1 to fit the function pointer BindNonChord takes.
int NonChord(CArticWrkEvnt* e, std::int64_t margin, CArticWrkEvnt** out)
{
    return CArticWrkUtil::GetNonChordWrkEvnt(e, margin, 1, out);
}

int WrkNonChord(CArticWrkEvnt* e, std::int64_t margin, CArticWrkEvnt** out)
{
    return CArticWrkUtil::GetWrkNonChordWrkEvnt(e, margin, 1, out);
}

} // namespace

int CArticSrchHarmoNext::Search() { return TestPartner(&CArticWrkUtil::GetNextChordWrkEvnt); }
int CArticSrchHarmoPre::Search() { return TestPartner(&CArticWrkUtil::GetPrevChordWrkEvnt); }
int CArticSrchHarmoWrkNext::Search() { return TestPartner(&CArticWrkUtil::GetWrkNextChordWrkEvnt); }
[[gnu::hot]] int CArticSrchHarmoWrkPre::Search() { return TestPartner(&CArticWrkUtil::GetWrkPrevChordWrkEvnt); }
int CArticSrchNonChord::Search() { return BindNonChord(&NonChord); }
int CArticSrchWrkNonChord::Search() { return BindNonChord(&WrkNonChord); }
