/*
 * Hands TestNote one comparison per step: the rest before the note against the truncated
 * threshold, unsigned 32-bit or signed 64-bit.
 */
#include "search/CArticSrchPreRest.h"

#include "edit/CArticWrkUtil.h"

int CArticSrchPreRest::Search()
{
    return TestNote([](CArticWrkEvnt& evnt, const Values& v) {
        return CArticWrkUtil::GetPrevRest(&evnt) >= std::int64_t{Ticks(v[0])};
    });
}

[[gnu::hot]] int CArticSrchWrkPreRest::Search()
{
    return TestNote([](CArticWrkEvnt& evnt, const Values& v) {
        return CArticWrkUtil::GetWrkPrevRest(&evnt) >= qv::Numbers::TruncToInt64(v[0]);
    });
}
