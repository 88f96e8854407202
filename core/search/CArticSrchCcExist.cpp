/*
 * Turns step arguments into a query of the editing toolkit and writes the answer to the output
 * variables. Each Search() reads its event and numbers, looks up its outputs, and queries only
 * when both succeeded. Value outputs that exist are written even after a failure, so no result of
 * an earlier run stays in them. The array step instead returns before touching its array.
 */
#include "search/CArticSrchCcExist.h"

#include "edit/CArticWrkUtil.h"

int CArticSrchCcExist::Search()
{
    CArticWrkEvnt* evnt = nullptr;
    double n[3] = {};
    const bool ok = ReadArgs(&evnt, n, 3);
    CArticRulDataVal* out = FindValO(1);
    int found = 0;
    const int r = ok && out ? CArticWrkUtil::GetAreaCcExist(evnt, Time(n[0]), Time(n[1]), Byte(n[2]), &found) : 1;
    if (out) out->Write(ok ? found : 0.0);
    return r;
}

int CArticSrchCcMaxMin::Search()
{
    CArticWrkEvnt* evnt = nullptr;
    double n[3] = {};
    const bool ok = ReadArgs(&evnt, n, 3);
    CArticRulDataVal* exists = FindValO(1);
    CArticRulDataVal* max = FindValO(2);
    CArticRulDataVal* min = FindValO(3);
    int found = 0;
    double hi = 0.0;
    double lo = 0.0;
    const int r = ok && exists && max && min
                      ? CArticWrkUtil::GetAreaCcMaxMin(evnt, Time(n[0]), Time(n[1]), Byte(n[2]), &found, &hi, &lo)
                      : 1;
    // One missing output cancels the search, so the others get 0.0: without min, both exists and
    // max read 0.
    const bool all = ok && exists && max && min;
    if (exists) exists->Write(all ? found : 0.0);
    if (max) max->Write(all ? hi : 0.0);
    if (min) min->Write(all ? lo : 0.0);
    return r;
}

int CArticSrchCcNonCycle::Search()
{
    CArticWrkEvnt* evnt = nullptr;
    double n[3] = {};
    const bool ok = ReadArgs(&evnt, n, 3);
    CArticRulDataVal* out = FindValO(1);
    // Preset to the no-change code, which is also what a failed argument writes.
    int direction = 3;
    const int r = ok && out ? CArticWrkUtil::GetAreaCcNonSycle(evnt, Time(n[0]), Time(n[1]), Byte(n[2]), &direction) : 1;
    if (out) out->Write(ok ? direction : 3.0);
    return r;
}

int CArticSrchGetCc::Search()
{
    CArticWrkEvnt* evnt = nullptr;
    double n[3] = {};
    const bool ok = ReadArgs(&evnt, n, 3);
    CArticRulDataAry* out = FindAryO(1);
    if (!ok || !out) return 1;
    qv::PtrList<CArticWrkEvnt> list;
    const int r = CArticWrkUtil::GetAreaCc(evnt, Time(n[0]), Time(n[1]), Byte(n[2]), &list);
    PutList(out, list);
    return r;
}

CArticSrchGetAfctCc::CArticSrchGetAfctCc(CArticRulSet* rulSet, std::uint32_t evntNo, const CArticRulElm* evnt,
                                         const CArticRulElm* controller, const CArticRulElm* time,
                                         const CArticRulElm* level)
    : CArticSrchCcExist(rulSet, evntNo, evnt, controller, time, nullptr, level)
{
    // The base constructor received a null in its fourth input place, so the count is cut to the
    // three real inputs.
    SetInNum(3);
}

int CArticSrchGetAfctCc::Search()
{
    CArticWrkEvnt* evnt = nullptr;
    double n[2] = {};  // controller, time
    const bool ok = ReadArgs(&evnt, n, 2);
    CArticRulDataVal* out = FindValO(1);
    // The controller precedes the time in this signature, so n[0] and n[1] swap places in the
    // call.
    if (out) out->Write(ok ? CArticWrkUtil::GetContCcLevel(evnt, Time(n[1]), Byte(n[0])) : 0.0);
    return ok && out ? 0 : 1;
}
