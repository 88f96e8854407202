/*
 * Raises the rule set's break flag on a zero input and otherwise leaves it alone; ending the run
 * is up to the set.
 */
#include "search/CArticSrchBreak.h"

#include "rules/CArticRulSet.h"

[[gnu::hot]] int CArticSrchBreak::Search()
{
    double value = 0.0;
    if (!ReadNumI(1, &value)) return 1;
    // -0.0 compares equal and stops too.
    if (value == 0.0) {
        if (CArticRulSet* set = GetRulSet()) set->SetBreak(1);
    }
    return 0;
}

bool CArticSrchBreak::GetProbe(CArticRulProbe* probe) const
{
    if (!ProbeNumI(1, probe, 0, true)) return false;
    probe->inCount = 1;
    probe->fn = nullptr;
    return true;
}
