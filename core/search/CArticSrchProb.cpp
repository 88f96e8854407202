/*
 * Finds the nearest note on which a given rule set fired and writes that note and a flag. Each
 * Search only picks a toolkit walk and a start; Lookup reads the arguments, runs the walk and
 * writes whichever outputs resolved, even after a failure, so they keep nothing from an earlier
 * run. Finding no note is not a failure.
 */
#include "search/CArticSrchProb.h"

#include "base/Numbers.h"
#include "edit/CArticWrkUtil.h"
#include "rules/CArticRulSet.h"

int CArticSrchProb::Lookup(Walk walk, bool fromCurrent, const CArticRulElm* start)
{
    double setNo = 0.0;
    bool ok = ReadNumI(1, &setNo);
    CArticWrkEvnt* from = nullptr;
    if (!fromCurrent && GetWrkEvnt(start, &from) != 0) {
        SetErrInfo(start);  // an event reports through the current note's mark
        ok = false;
    }
    CArticRulDataEvnt* evntOut = FindEvntO(1);
    CArticRulDataVal* flagOut = FindValO(2);
    ok = ok && evntOut && flagOut;

    CArticWrkEvnt* found = nullptr;
    if (ok && GetRulSet()) {
        // Truncation comes before the sign test: 4.7 looks up set 4, while -0.5 becomes 0 and is
        // accepted.
        const std::int32_t set = qv::Numbers::TruncToInt32(setNo);
        if (set < 0) ok = false;  // silently
        else {
            if (fromCurrent) from = GetRulSet()->GetWrkEvnt();
            if (from) found = walk(from, set);
        }
    }
    if (evntOut) evntOut->SetEvnt(found, 1);
    if (flagOut) flagOut->Write(found ? 1.0 : 0.0);
    return ok ? 0 : 1;
}

int CArticSrchProbPre::Search() { return Lookup(&CArticWrkUtil::GetPrevProbNote); }
int CArticSrchProbNext::Search() { return Lookup(&CArticWrkUtil::GetNextProbNote); }
int CArticSrchProbWrkPre::Search() { return Lookup(&CArticWrkUtil::GetWrkPrevProbNote); }
int CArticSrchProbWrkNext::Search() { return Lookup(&CArticWrkUtil::GetWrkNextProbNote); }
int CArticSrchProbPre2::Search() { return Lookup(&CArticWrkUtil::GetPrevProbNote, GetRulElmI2()); }
int CArticSrchProbNext2::Search() { return Lookup(&CArticWrkUtil::GetNextProbNote, GetRulElmI2()); }
int CArticSrchProbWrkPre2::Search() { return Lookup(&CArticWrkUtil::GetWrkPrevProbNote, GetRulElmI2()); }
int CArticSrchProbWrkNext2::Search() { return Lookup(&CArticWrkUtil::GetWrkNextProbNote, GetRulElmI2()); }
