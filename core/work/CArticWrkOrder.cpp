/*
 * Both tests compare times first and differ only in how they place note-ons of one time.
 */
#include "work/CArticWrkOrder.h"

#include "work/CArticWrkEvnt.h"

bool CArticWrkOrder::SortGoesBefore(const CArticWrkEvnt* e, const CArticWrkEvnt* p)
{
    if (p->GetTime() != e->GetTime()) return p->GetTime() > e->GetTime();
    return IsNoteOn(e) && IsNoteOn(p) && e->GetPost1() < p->GetPost1();
}

bool CArticWrkOrder::TimeGoesBefore(const CArticWrkEvnt* e, const CArticWrkEvnt* q)
{
    if (q->GetTime() != e->GetTime()) return q->GetTime() > e->GetTime();
    // With both notes at 60 this is true, while the strict comparison in SortGoesBefore gives
    // false.
    return IsNoteOn(e) && IsNoteOn(q) && q->GetPost1() >= e->GetPost1();
}
