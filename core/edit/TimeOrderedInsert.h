// Time-ordered insertion of owned list entries.
//
// The song scans of the bank/program list (CPgBsel) and the velocity-sensitivity list
// (CVeloSens) keep their entries by time: a new entry goes before the first entry whose time is
// later, else at the end, so entries of equal time keep their insertion order.
#pragma once

#include "base/List.h"

namespace qv {

template <class T>
void InsertByTime(PtrList<T>& list, T* entry)
{
    if (!entry) return;
    for (Position p = list.GetHeadPosition(); p; p = p->next) {
        if (list.GetAt(p)->GetTime() > entry->GetTime()) {
            list.InsertBefore(p, entry);
            return;
        }
    }
    list.AddTail(entry);
}

} // namespace qv
