// Sorting the shared event array of the rule container.
//
// A rule set sorts the array before it reads members by index: after a descending key sort
// index 0 is the highest note of a chord, after a descending off-time sort the note that sounds
// longest, after an event-number sort the first in song order. The container's sorts are
// stable, keep only the note-ons and store them at 0 .. n - 1; each step writes n (&count, its
// last argument). A failed step writes 0 and leaves the array as it was; without a container
// (or its array) a step fails, except that the four fixed sorts succeed when the step has no
// rule set at all.
//
// CArticSrchSortArrayEvnt is the no-input, one-output shape base (not callable; Search does
// nothing) of the sort steps and of the removal filters (CArticSrchRmvArrayEvnt...): its O1 is
// the last argument of every derived rule line, and derived classes add their inputs in front
// of it.
#pragma once

#include "search/CArticSrchShape.h"

class CArticRul;

// O1. Search does nothing.
class CArticSrchSortArrayEvnt : public CArticSrchShape<CArticSrchEvnt, 0, 1> {
    QV_DECLARE_CLASS(CArticSrchSortArrayEvnt)

public:
    using CArticSrchShape::CArticSrchShape;

protected:
    using SortOp = int (CArticRul::*)();
    // The fixed sorts' Search: finds O1 (reported when missing), sorts, writes the count.
    int SortFixed(SortOp sort);
    // Finds O1 (reported when missing: nothing is written, status 1); when ok and the container
    // holds its array writes sort(container) and returns 0, else writes 0 and returns 1.
    template <class Sort>
    int SortAndWrite(bool ok, Sort sort);
};

// (&count): note numbers ascending.
class CArticSrchSortArrayEvntFwdKey : public CArticSrchSortArrayEvnt {
    QV_DECLARE_CLASS(CArticSrchSortArrayEvntFwdKey)

public:
    using CArticSrchSortArrayEvnt::CArticSrchSortArrayEvnt;
    int Search() override;
};

// (&count): note numbers descending.
class CArticSrchSortArrayEvntRvsKey : public CArticSrchSortArrayEvnt {
    QV_DECLARE_CLASS(CArticSrchSortArrayEvntRvsKey)

public:
    using CArticSrchSortArrayEvnt::CArticSrchSortArrayEvnt;
    int Search() override;
};

// (&count): starts ascending.
class CArticSrchSortArrayEvntFwdTime : public CArticSrchSortArrayEvnt {
    QV_DECLARE_CLASS(CArticSrchSortArrayEvntFwdTime)

public:
    using CArticSrchSortArrayEvnt::CArticSrchSortArrayEvnt;
    int Search() override;
};

// (&count): starts descending.
class CArticSrchSortArrayEvntRvsTime : public CArticSrchSortArrayEvnt {
    QV_DECLARE_CLASS(CArticSrchSortArrayEvntRvsTime)

public:
    using CArticSrchSortArrayEvnt::CArticSrchSortArrayEvnt;
    int Search() override;
};

// (type, &count): the truncated type picks the key and direction, even types ascending, odd
// descending: 0/1 note number, 2/3 start, 4/5 event number, 6/7 gate, 8/9 off time, 10/11
// string. A type outside 0 to 11 is reported.
class CArticSrchSortArrayEvntType : public CArticSrchShape<CArticSrchSortArrayEvnt, 1, 0> {
    QV_DECLARE_CLASS(CArticSrchSortArrayEvntType)

public:
    using CArticSrchShape::CArticSrchShape;
    int Search() override;
};

// (direction, slot, &count): by note-information slot, direction 0 ascending, 1 descending. A
// slot outside 0 to 9 or another direction fails without a report.
class CArticSrchSortArrayEvntNoteInfoType : public CArticSrchShape<CArticSrchSortArrayEvntType, 1, 0> {
    QV_DECLARE_CLASS(CArticSrchSortArrayEvntNoteInfoType)

public:
    using CArticSrchShape::CArticSrchShape;
    int Search() override;
};
