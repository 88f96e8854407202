/*
 * Tests gate times of notes against a threshold or a window, giving 1.0 or 0.0. The three
 * single-note tests hand a predicate to TestNote, while the run test reads and checks its own
 * inputs, walks the string with GetNextNoteEvnt and returns its verdict to Put.
 */
#include "search/CArticSrchDur.h"

#include "edit/CArticWrkUtil.h"
#include "work/CArticWrkEvnt.h"

#include <cmath>

int CArticSrchDurCmp::Search()
{
    return TestNote([](CArticWrkEvnt& evnt, const Values& v) {
        const std::uint32_t d = Ticks(v[0]);
        const std::uint32_t t = static_cast<std::uint32_t>(qv::Numbers::TruncToInt32(std::fabs(v[1])));
        // Subtracting only when d > t keeps the unsigned difference from wrapping: 100 and 30 give
        // 70, while 20 and 30 give 0.
        const std::int64_t low = d > t ? d - t : 0;
        const std::int64_t high = static_cast<std::uint32_t>(d + t);
        return low <= evnt.GetGateTime() && evnt.GetGateTime() <= high;
    });
}

int CArticSrchDurLess::Search()
{
    return TestNote([](CArticWrkEvnt& evnt, const Values& v) { return evnt.GetGateTime() < std::int64_t{Ticks(v[0])}; });
}

int CArticSrchDurMore::Search()
{
    return TestNote([](CArticWrkEvnt& evnt, const Values& v) { return evnt.GetGateTime() > std::int64_t{Ticks(v[0])}; });
}

int CArticSrchDurCont::Search()
{
    CArticWrkEvnt* evnt = nullptr;
    double dur = 0.0;
    double count = 0.0;
    double tol = 0.0;
    const bool ok = ReadInsI(1, &evnt, &dur, NumIn{&count, [](double v) { return v >= 2.0; }},
                             NumIn{&tol, [](double v) { return v >= 0.0; }});
    return Put(FindValO(1), ok, [&] {
        const std::int32_t d = qv::Numbers::TruncToInt32(dur);
        const std::int32_t t = qv::Numbers::TruncToInt32(tol);
        const std::int32_t n = qv::Numbers::TruncToInt32(count);
        // Signed here, so the low end may fall below zero: 10 and 20 give -10 to 30.
        const std::int32_t low = Sub32(d, t);
        const std::int32_t high = Add32(d, t);
        std::int32_t counted = 0;
        // A missing note ends the walk: no later note could be counted.
        for (CArticWrkEvnt* e = evnt; e; e = CArticWrkUtil::GetNextNoteEvnt(e)) {
            const auto gate = static_cast<std::int32_t>(static_cast<std::uint64_t>(e->GetGateTime()));
            if (gate < low || gate > high) return false;
            // Succeeds at the nth match, so later notes are not looked at.
            if (++counted == n) return true;
        }
        return false;
    });
}
