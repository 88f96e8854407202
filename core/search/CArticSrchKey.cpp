#include "search/CArticSrchKey.h"

#include "work/CArticWrkEvnt.h"

int CArticSrchKeyCmp::Search()
{
    return TestNote([](CArticWrkEvnt& evnt, const Values& v) { return evnt.GetPost1() == Byte(v[0]); });
}

int CArticSrchKeyLess::Search()
{
    return TestNote([](CArticWrkEvnt& evnt, const Values& v) { return evnt.GetPost1() < Byte(v[0]); });
}

int CArticSrchKeyMore::Search()
{
    return TestNote([](CArticWrkEvnt& evnt, const Values& v) { return evnt.GetPost1() > Byte(v[0]); });
}

int CArticSrchKeySummit::Search()
{
    return TestNote([this](CArticWrkEvnt& evnt, const Values&) {
        CArticWrkEvnt* prev = nullptr;
        CArticWrkEvnt* next = nullptr;
        if (GetPrevWrkEvnt(&evnt, &prev) != 0 || GetNextWrkEvnt(&evnt, &next) != 0) return false;
        return prev->GetPost1() < evnt.GetPost1() && next->GetPost1() < evnt.GetPost1();
    });
}
