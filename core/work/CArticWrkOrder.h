// The two insertion orders of work events, each written once. The block's Sort and SortBefore,
// its time index, the model's sort of the block lists, and CArticWrkPrim::SortByTime with the
// block's merge into a time-ordered list all decide places with these tests.
#pragma once

#include "work/CArticWrkEvnt.h"

class CArticWrkOrder {
public:
    // A note-on of any channel (false for null).
    static bool IsNoteOn(const CArticWrkEvnt* e) { return e && (e->GetStatus() & 0xF0) == 0x90; }

    // Block order: a new event e goes in front of the listed p when p is later, or when both
    // are note-ons of one time and e's note number is lower. Equal note numbers and every other
    // event of the same time keep arrival order.
    // Inline: the block walks ask it once per node they pass.
    static bool SortGoesBefore(const CArticWrkEvnt* e, const CArticWrkEvnt* p)
    {
        if (p->GetTime() != e->GetTime()) return p->GetTime() > e->GetTime();
        return IsNoteOn(e) && IsNoteOn(p) && e->GetPost1() < p->GetPost1();
    }

    // SortByTime order: a new event e goes in front of the listed q when q is later, or when
    // both are note-ons of one time and q's note number is not below e's (a new note goes
    // before the notes of its own number).
    static bool TimeGoesBefore(const CArticWrkEvnt* e, const CArticWrkEvnt* q)
    {
        if (q->GetTime() != e->GetTime()) return q->GetTime() > e->GetTime();
        return IsNoteOn(e) && IsNoteOn(q) && q->GetPost1() >= e->GetPost1();
    }
};
