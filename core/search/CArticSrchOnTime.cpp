/*
 * Tests where notes start, end or sound in time. The six on/off-time steps are single calls to
 * Compare, which take the start or the end and pass a third input only for a window.
 * CArticSrchWrkTime queries a whole range, while TestPartner and BindNonChord wrap a chord query
 * passed in by the caller.
 */
#include "search/CArticSrchOnTime.h"

#include "edit/CArticWrkUtil.h"

#include <algorithm>

int CArticSrchOnTimeCmp::Search() { return Compare(false, Cmp::Within, GetRulElmI3()); }
int CArticSrchOnTimeLess::Search() { return Compare(false, Cmp::Less); }
int CArticSrchOnTimeMore::Search() { return Compare(false, Cmp::More); }
int CArticSrchOffTimeCmp::Search() { return Compare(true, Cmp::Within, GetRulElmI3()); }
int CArticSrchOffTimeLess::Search() { return Compare(true, Cmp::Less); }
int CArticSrchOffTimeMore::Search() { return Compare(true, Cmp::More); }

int CArticSrchWrkTime::Search()
{
    double start = 0.0;
    double end = 0.0;
    const bool ok = ReadInsI(1, &start, &end);
    CArticRulDataVal* out = FindValO(1);
    if (!out) return 1;
    CArticRulSet* set = GetRulSet();
    CArticWrk* wrk = set ? set->GetWrk() : nullptr;
    if (!ok || start < 0.0 || end < 0.0 || !wrk) {
        out->Write(0.0);
        return 1;
    }
    // The negated test also catches a NaN bound. Bounds are compared before truncation, so 10.2
    // and 10.8 pass and are queried as 10 and 10.
    if (!(start < end)) {
        out->Write(0.0);
        return 0;
    }
    int flags = 0;
    const int r = CArticWrkUtil::CheckNoteWrkEvnt(wrk, qv::Numbers::TruncToInt32(start), qv::Numbers::TruncToInt32(end),
                                                  &flags);
    out->Write(r == 0 ? static_cast<double>(flags) : 0.0);
    return r;
}

[[gnu::hot]] int CArticSrchOffTime::TestPartner(ChordQuery partner)
{
    CArticWrkEvnt* evnt = nullptr;
    double tol = 0.0;
    const bool ok = ReadInsI(1, &evnt, &tol);
    CArticRulDataVal* out = FindValO(1);
    if (!out) return 1;
    // A tolerance of 0.5 passes and queries with 0 ticks; 0 itself is refused.
    if (!ok || !(tol > 0.0)) {
        out->Write(0.0);
        return 1;
    }
    CArticWrkEvnt* found = nullptr;
    partner(evnt, qv::Numbers::TruncToInt32(tol), &found);
    out->Write(found ? 1.0 : 0.0);
    return 0;
}

int CArticSrchOffTime::BindNonChord(ChordQuery find)
{
    CArticWrkEvnt* evnt = nullptr;
    double tol = 0.0;
    const bool ok = ReadInsI(1, &evnt, &tol);
    CArticRulDataEvnt* out = FindEvntO(1);
    if (!out) return 1;
    CArticWrkEvnt* found = nullptr;
    // Here a tolerance of 0 or less still runs the query, with 0 ticks.
    if (ok) find(evnt, std::max(qv::Numbers::TruncToInt32(tol), 0), &found);
    out->SetEvnt(found, 1);
    return ok ? 0 : 1;
}
