/*
 * Answers pitch-bend questions about a time window by reading an event and two numbers and handing
 * them to CArticWrkUtil. The methods share one pattern but differ in what a failure writes, so an
 * output's value alone does not tell success; the return value does.
 */
#include "search/CArticSrchPbExist.h"

#include "edit/CArticWrkUtil.h"

int CArticSrchPbExist::Search()
{
    CArticWrkEvnt* evnt = nullptr;
    double n[2] = {};
    const bool ok = ReadArgs(&evnt, n, 2);
    CArticRulDataVal* out = FindValO(1);
    int found = 0;
    const int r = ok && out ? CArticWrkUtil::GetAreaPbExist(evnt, Time(n[0]), Time(n[1]), &found) : 1;
    // Only failed arguments force 0; when the search itself fails, whatever it left in found is
    // written.
    if (out) out->Write(ok ? found : 0.0);
    return r;
}

int CArticSrchPbMaxMin::Search()
{
    CArticWrkEvnt* evnt = nullptr;
    double n[2] = {};
    const bool ok = ReadArgs(&evnt, n, 2);
    CArticRulDataVal* exists = FindValO(1);
    CArticRulDataVal* max = FindValO(2);
    CArticRulDataVal* min = FindValO(3);
    // One missing output is enough to skip the search and set the outputs that do exist to 0.
    const bool all = ok && exists && max && min;
    int found = 0;
    double hi = 0.0;
    double lo = 0.0;
    const int r = all ? CArticWrkUtil::GetAreaPbMaxMin(evnt, Time(n[0]), Time(n[1]), &found, &hi, &lo) : 1;
    if (exists) exists->Write(all ? found : 0.0);
    if (max) max->Write(all ? hi : 0.0);
    if (min) min->Write(all ? lo : 0.0);
    return r;
}

int CArticSrchPbNonCycle::Search()
{
    CArticWrkEvnt* evnt = nullptr;
    double n[2] = {};
    const bool ok = ReadArgs(&evnt, n, 2);
    CArticRulDataVal* out = FindValO(1);
    int direction = 3;
    const int r = ok && out ? CArticWrkUtil::GetAreaPbNonSycle(evnt, Time(n[0]), Time(n[1]), &direction) : 1;
    if (out) out->Write(ok ? direction : 3.0);
    return r;
}

int CArticSrchGetPb::Search()
{
    CArticWrkEvnt* evnt = nullptr;
    double n[2] = {};
    const bool ok = ReadArgs(&evnt, n, 2);
    CArticRulDataAry* out = FindAryO(1);
    // Returning here leaves the array untouched, whereas a failed search below still stores the
    // bends it listed.
    if (!ok || !out) return 1;
    qv::PtrList<CArticWrkEvnt> list;
    const int r = CArticWrkUtil::GetAreaPb(evnt, Time(n[0]), Time(n[1]), &list);
    PutList(out, list);
    return r;
}

int CArticSrchGetAfctPb::Search()
{
    CArticWrkEvnt* evnt = nullptr;
    double n[2] = {};  // unit, time
    const bool ok = ReadArgs(&evnt, n, 2);
    CArticRulDataVal* out = FindValO(1);
    // The unit comes first in the arguments, so the time is n[1] here.
    if (out) out->Write(ok ? CArticWrkUtil::GetPbLevel(evnt, Time(n[1]), Byte(n[0])) : 0.0);
    return ok && out ? 0 : 1;
}
