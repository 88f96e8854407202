// Clearing the shared event array of the rule container.
//
// A rule set empties the array before it fills it, deletes single slots, keeps or drops the
// first n members, and removes repeated members or the members of an array variable. The slot
// steps (CArticSrchClrArrayEvnt, CArticSrchClrNumArrayEvnt) leave holes and keep the indexes
// of the other members; the repeat and array-variable steps move the survivors to 0 .. n - 1.
// Without a rule set or container a step changes nothing, writes 0 and returns 1 (the plain
// clear returns 0).
#pragma once

#include "search/CArticSrchShape.h"

// (): deletes every member; the array's size becomes 0.
class CArticSrchClrAllArrayEvnt : public CArticSrchShape<CArticSrchEvnt, 0, 0> {
    QV_DECLARE_CLASS(CArticSrchClrAllArrayEvnt)

public:
    using CArticSrchShape::CArticSrchShape;
    int Search() override;
};

// (switch): clears as above when the switch is not 0; status 0 whether or not it cleared. A
// failing switch is reported.
class CArticSrchClrAllArrayEvntType : public CArticSrchShape<CArticSrchClrAllArrayEvnt, 1, 0> {
    QV_DECLARE_CLASS(CArticSrchClrAllArrayEvntType)

public:
    using CArticSrchShape::CArticSrchShape;
    int Search() override;
};

// (index): deletes the member at the truncated index and leaves its slot empty. A failing
// index is reported; a negative one fails without a report. An index at or beyond the array's
// size changes nothing (the array does not grow).
class CArticSrchClrArrayEvnt : public CArticSrchShape<CArticSrchEvnt, 1, 0> {
    QV_DECLARE_CLASS(CArticSrchClrArrayEvnt)

public:
    using CArticSrchShape::CArticSrchShape;
    int Search() override;
};

// (mode, n, &remaining): over the occupied slots up to the last index (a member without an
// event counts), mode 0 (any mode below 1) keeps the first n and deletes the rest, mode 1
// deletes the first n; remaining = the occupied slots left. Nothing is renumbered. A mode
// outside [0, 1] or a negative n fails without a report and writes 0.
class CArticSrchClrNumArrayEvnt : public CArticSrchShape<CArticSrchClrArrayEvnt, 1, 1> {
    QV_DECLARE_CLASS(CArticSrchClrNumArrayEvnt)

public:
    using CArticSrchShape::CArticSrchShape;
    int Search() override;
};

// (&kept): drops the members without an event and the later repeats of an event; the
// survivors move to 0 .. kept - 1 in their order.
class CArticSrchClrDupArrayEvnt : public CArticSrchShape<CArticSrchEvnt, 0, 1> {
    QV_DECLARE_CLASS(CArticSrchClrDupArrayEvnt)

public:
    using CArticSrchShape::CArticSrchShape;
    int Search() override;
};

// (array, &kept): drops the members whose event the array variable holds and those without
// an event; the survivors move to 0 .. kept - 1 in their order. Takes the current note out of
// a collection.
class CArticSrchClrExvArrayEvnt : public CArticSrchShape<CArticSrchClrDupArrayEvnt, 1, 0> {
    QV_DECLARE_CLASS(CArticSrchClrExvArrayEvnt)

public:
    using CArticSrchShape::CArticSrchShape;
    int Search() override;
};
