/*
 * Compares a note's velocity byte, read with GetPost2, with script values; a step's static Holds
 * serves both TestNote in Search and ProbeTest in GetProbe, so the two share one rule.
 */
#include "search/CArticSrchVelo.h"

#include "work/CArticWrkEvnt.h"

#include <cmath>

bool CArticSrchVeloCmp::Holds(const CArticWrkEvnt& evnt, const Values& v)
{
    const std::int32_t c = qv::Numbers::TruncToInt32(v[0]);
    const std::int32_t t = qv::Numbers::TruncToInt32(std::fabs(v[1]));
    const std::int32_t sum = Add32(c, t);
    // The low end must stop at 0 before it is narrowed: 10 and 20 give -10, which as a byte is 246
    // and would shut out the notes from 0 to 30.
    const std::uint8_t low = c > t ? static_cast<std::uint8_t>(Sub32(c, t)) : 0;
    const std::uint8_t high = sum > 127 ? 127 : static_cast<std::uint8_t>(sum);
    return low <= evnt.GetPost2() && evnt.GetPost2() <= high;
}
int CArticSrchVeloCmp::Search() { return TestNote(Holds); }
bool CArticSrchVeloCmp::GetProbe(CArticRulProbe* probe) const { return ProbeTest<Holds>(probe, CArticRulProbe::Reads::kVelocity); }

bool CArticSrchVeloLess::Holds(const CArticWrkEvnt& evnt, const Values& v) { return evnt.GetPost2() < Byte(v[0]); }
int CArticSrchVeloLess::Search() { return TestNote(Holds); }
bool CArticSrchVeloLess::GetProbe(CArticRulProbe* probe) const { return ProbeTest<Holds>(probe, CArticRulProbe::Reads::kVelocity); }

bool CArticSrchVeloMore::Holds(const CArticWrkEvnt& evnt, const Values& v) { return evnt.GetPost2() > Byte(v[0]); }
int CArticSrchVeloMore::Search() { return TestNote(Holds); }
bool CArticSrchVeloMore::GetProbe(CArticRulProbe* probe) const { return ProbeTest<Holds>(probe, CArticRulProbe::Reads::kVelocity); }
