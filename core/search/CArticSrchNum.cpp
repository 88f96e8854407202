/*
 * Finds the note a given number of places before or after another and binds it as a step's output.
 * The four Search methods differ only in the walk they pass to Neighbour, which reads the inputs,
 * runs the walk and sets or clears the output. Walk is a plain function pointer, so the lambdas
 * capture nothing and receive the step as a parameter.
 */
#include "search/CArticSrchNum.h"

#include "base/Numbers.h"
#include "edit/CArticWrkUtil.h"

int CArticSrchNum::Neighbour(Walk walk)
{
    CArticWrkEvnt* evnt = nullptr;
    double count = 0.0;
    const bool ok = ReadInsI(1, &evnt, &count);
    CArticRulDataEvnt* out = FindEvntO(1);
    if (!out) return 1;
    CArticWrkEvnt* found = nullptr;
    if (ok) {
        // NaN fails the > test and becomes 0. A count of 2.9 becomes 2, and 0.5 becomes 0, which
        // skips the walk.
        const std::int32_t n = count > 0.0 ? qv::Numbers::TruncToInt32(count) : 0;
        found = n > 0 ? walk(*this, evnt, static_cast<std::uint32_t>(n)) : nullptr;
        if (!found) SetErrInfo();
    }
    out->SetEvnt(found, 1);
    return ok ? 0 : 1;
}

int CArticSrchNextNum::Search()
{
    return Neighbour([](CArticSrchNum& step, CArticWrkEvnt* from, std::uint32_t n) {
        CArticWrkEvnt* found = nullptr;
        step.GetNextWrkEvnt(from, n, &found);
        return found;
    });
}

int CArticSrchPreNum::Search()
{
    return Neighbour([](CArticSrchNum& step, CArticWrkEvnt* from, std::uint32_t n) {
        CArticWrkEvnt* found = nullptr;
        step.GetPrevWrkEvnt(from, n, &found);
        return found;
    });
}

int CArticSrchWrkNextNum::Search()
{
    return Neighbour([](CArticSrchNum&, CArticWrkEvnt* from, std::uint32_t n) {
        return CArticWrkUtil::GetWrkNextNumNote(from, static_cast<int>(n));
    });
}

int CArticSrchWrkPreNum::Search()
{
    return Neighbour([](CArticSrchNum&, CArticWrkEvnt* from, std::uint32_t n) {
        return CArticWrkUtil::GetWrkPrevNumNote(from, static_cast<int>(n));
    });
}
