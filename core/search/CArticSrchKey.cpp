/*
 * Answers note-number questions by handing TestNote a predicate. The three comparisons use one
 * Holds for both Search and the probe made by ProbeTest, so a changed rule reaches both paths
 * together. The summit step needs the neighbours as well, so it passes a lambda and declares no
 * probe of its own.
 */
#include "search/CArticSrchKey.h"

#include "work/CArticWrkEvnt.h"

bool CArticSrchKeyCmp::Holds(const CArticWrkEvnt& evnt, const Values& v) { return evnt.GetPost1() == Byte(v[0]); }
int CArticSrchKeyCmp::Search() { return TestNote(Holds); }
bool CArticSrchKeyCmp::GetProbe(CArticRulProbe* probe) const { return ProbeTest<Holds>(probe, CArticRulProbe::Reads::kKey); }

bool CArticSrchKeyLess::Holds(const CArticWrkEvnt& evnt, const Values& v) { return evnt.GetPost1() < Byte(v[0]); }
int CArticSrchKeyLess::Search() { return TestNote(Holds); }
bool CArticSrchKeyLess::GetProbe(CArticRulProbe* probe) const { return ProbeTest<Holds>(probe, CArticRulProbe::Reads::kKey); }

[[gnu::hot]] bool CArticSrchKeyMore::Holds(const CArticWrkEvnt& evnt, const Values& v) { return evnt.GetPost1() > Byte(v[0]); }
[[gnu::hot]] int CArticSrchKeyMore::Search() { return TestNote(Holds); }
bool CArticSrchKeyMore::GetProbe(CArticRulProbe* probe) const { return ProbeTest<Holds>(probe, CArticRulProbe::Reads::kKey); }

[[gnu::hot]] int CArticSrchKeySummit::Search()
{
    return TestNote([this](CArticWrkEvnt& evnt, const Values&) {
        CArticWrkEvnt* prev = nullptr;
        CArticWrkEvnt* next = nullptr;
        if (GetPrevWrkEvnt(&evnt, &prev) != 0 || GetNextWrkEvnt(&evnt, &next) != 0) return false;
        // Both comparisons are strict: keys 60, 64, 62 make the middle note a summit, 64, 64, 62
        // do not.
        return prev->GetPost1() < evnt.GetPost1() && next->GetPost1() < evnt.GetPost1();
    });
}
