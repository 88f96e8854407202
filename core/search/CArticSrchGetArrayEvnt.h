// Reading the shared event array of the rule container, copying it into array variables, and
// comparing and combining array variables.
//
// The shared event array holds notes by index, with holes; the steps here read it through the
// container (CArticRul) of their rule set and fail without one. CArticSrchGetArrayEvnt (index,
// &event) is callable and is also the one-input, one-output shape base of later families.
// Indexes are truncated toward zero; a negative index fails without a report. Event outputs
// end unbound when nothing is found or the step fails; value outputs get 0.0 on failure.
#pragma once

#include "base/List.h"
#include "search/CArticSrchShape.h"
#include "search/CArticSrchVelo.h"

// (index, &event): the note held at the index (the low 32 bits of the truncated index); no
// note there (beyond the array, a hole) leaves the event unbound and is no failure.
class CArticSrchGetArrayEvnt : public CArticSrchShape<CArticSrchEvnt, 1, 1> {
    QV_DECLARE_CLASS(CArticSrchGetArrayEvnt)

public:
    using CArticSrchShape::CArticSrchShape;
    int Search() override;
};

// (type, value, &event): the first (even type) or last (odd type) note of the array whose key
// (types 0, 1: the value's low byte), start (2, 3: the low 32 bits of the value truncated to
// 64 bits, a start above 32 bits never matches) or string number (4, 5: the low byte; notes
// without fingering never match) equals the value. Another type fails without a report; a
// negative value is reported.
class CArticSrchGetArrayEvntType : public CArticSrchShape<CArticSrchGetArrayEvnt, 1, 0> {
    QV_DECLARE_CLASS(CArticSrchGetArrayEvntType)

public:
    using CArticSrchShape::CArticSrchShape;
    int Search() override;
};

// The one-input, no-output shape base of the steps that change every member; not callable, its
// Search does nothing.
class CArticSrchAddArrayEvnt : public CArticSrchShape<CArticSrchEvnt, 1, 0> {
    QV_DECLARE_CLASS(CArticSrchAddArrayEvnt)

public:
    using CArticSrchShape::CArticSrchShape;
};

// (slot, amount): numbers the members in a note-info slot as a running total: in index order
// each member gets total += the truncated amount + its old value (32 bits, wrapping), so with
// amount 1 over empty slots the members are numbered 1, 2, 3, ... A slot outside 0-9 is
// reported.
class CArticSrchAddArrayEvntNoteInfo : public CArticSrchShape<CArticSrchAddArrayEvnt, 1, 0> {
    QV_DECLARE_CLASS(CArticSrchAddArrayEvntNoteInfo)

public:
    using CArticSrchShape::CArticSrchShape;
    int Search() override;
};

// (&array, &count): the array variable receives the members at 0, 1, ... (holes closed up),
// count their number. Also the no-input, two-output shape base of other steps.
class CArticSrchGetArrayEvntAry : public CArticSrchShape<CArticSrchEvnt, 0, 2> {
    QV_DECLARE_CLASS(CArticSrchGetArrayEvntAry)

public:
    using CArticSrchShape::CArticSrchShape;
    int Search() override;
};

// (&array, &count): each note standing more than once in the array, once, in the order of its
// first occurrence.
class CArticSrchGetDupArrayEvnt : public CArticSrchGetArrayEvntAry {
    QV_DECLARE_CLASS(CArticSrchGetDupArrayEvnt)

public:
    using CArticSrchGetArrayEvntAry::CArticSrchGetArrayEvntAry;
    int Search() override;
};

// (&start, &end): the start and end of the time range the container works on; 0 and 0 (status
// 1) for a container without one.
class CArticSrchProcArea : public CArticSrchGetArrayEvntAry {
    QV_DECLARE_CLASS(CArticSrchProcArea)

public:
    using CArticSrchGetArrayEvntAry::CArticSrchGetArrayEvntAry;
    int Search() override;
};

// (event, &array, &count): the members sounding at the note's start (start <= t < start +
// gate). An event that is not a note fails without a report and leaves the array as it was.
class CArticSrchGetHarmoArrayEvntAry : public CArticSrchShape<CArticSrchGetArrayEvntAry, 1, 0> {
    QV_DECLARE_CLASS(CArticSrchGetHarmoArrayEvntAry)

public:
    using CArticSrchShape::CArticSrchShape;
    int Search() override;
};

// (array A, array B, &equal): 1.0 when A and B, each event counted once, list the same events
// and are not empty; 0.0 otherwise.
class CArticSrchCmpAry : public CArticSrchVelo {
    QV_DECLARE_CLASS(CArticSrchCmpAry)

public:
    using CArticSrchVelo::CArticSrchVelo;
    int Search() override;
};

// (array A, array B, &array, &count): the events of A (each once) that are also in B, in A's
// order. The output is emptied before the inputs are read, so an output that is also an input
// reads as empty.
class CArticSrchGetDupAry : public CArticSrchShape<CArticSrchCmpAry, 0, 1> {
    QV_DECLARE_CLASS(CArticSrchGetDupAry)

public:
    using CArticSrchShape::CArticSrchShape;
    int Search() override;

protected:
    // The frame of both producing steps: finds the three arrays and the count, empties the
    // output, writes pick(A's events, B's events) and the count (0 on failure).
    template <class Pick>
    int Produce(Pick&& pick);
};

// (array A, array B, &array, &count): the events of A that are not in B, in A's order, as often
// as they stand in A.
class CArticSrchGetExvAry : public CArticSrchGetDupAry {
    QV_DECLARE_CLASS(CArticSrchGetExvAry)

public:
    using CArticSrchGetDupAry::CArticSrchGetDupAry;
    int Search() override;
};

// (switch, array A, array B, &array): the output becomes a copy of B when the switch is not 0.0,
// of A otherwise; copying an array onto itself leaves it as it is. An unreadable switch is
// reported and the step does nothing else (status 0).
class CArticSrchSelAry : public CArticSrchShape<CArticSrchEvnt, 3, 1> {
    QV_DECLARE_CLASS(CArticSrchSelAry)

public:
    using CArticSrchShape::CArticSrchShape;
    int Search() override;
};
