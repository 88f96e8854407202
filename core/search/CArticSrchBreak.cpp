#include "search/CArticSrchBreak.h"

#include "rules/CArticRulSet.h"

int CArticSrchBreak::Search()
{
    double value = 0.0;
    if (!ReadNumI(1, &value)) return 1;
    if (value == 0.0) {
        if (CArticRulSet* set = GetRulSet()) set->SetBreak(1);
    }
    return 0;
}
