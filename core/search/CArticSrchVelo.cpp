#include "search/CArticSrchVelo.h"

#include "work/CArticWrkEvnt.h"

#include <cmath>

int CArticSrchVeloCmp::Search()
{
    return TestNote([](CArticWrkEvnt& evnt, const Values& v) {
        const std::int32_t c = qv::Numbers::TruncToInt32(v[0]);
        const std::int32_t t = qv::Numbers::TruncToInt32(std::fabs(v[1]));
        const std::int32_t sum = Add32(c, t);
        const std::uint8_t low = c > t ? static_cast<std::uint8_t>(Sub32(c, t)) : 0;
        const std::uint8_t high = sum > 127 ? 127 : static_cast<std::uint8_t>(sum);
        return low <= evnt.GetPost2() && evnt.GetPost2() <= high;
    });
}

int CArticSrchVeloLess::Search()
{
    return TestNote([](CArticWrkEvnt& evnt, const Values& v) { return evnt.GetPost2() < Byte(v[0]); });
}

int CArticSrchVeloMore::Search()
{
    return TestNote([](CArticWrkEvnt& evnt, const Values& v) { return evnt.GetPost2() > Byte(v[0]); });
}
